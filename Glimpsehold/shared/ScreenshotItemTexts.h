#pragma once

#include "services/text/TextRecognitionCoordinator.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>

namespace glimpsehold {

/// What a screenshot's card and list row say, decided apart from drawing.
/// Numbers are plain digits, never grouped: "12000 × 800".
namespace ScreenshotItemTexts {

/// One badge in a card's top corner.
struct CardBadge {
    enum class Tint { destructive, secondary };

    QString title;
    QString symbol;
    Tint tint = Tint::secondary;
    QString help; // empty: none

    friend bool operator==(const CardBadge &, const CardBadge &) = default;
};

/// At most one file badge ("Saved file missing" wins over "Library copy
/// missing"), then at most one text badge ("Reading text" while it is read,
/// "No text" with the reason after a failure).
[[nodiscard]] QList<CardBadge> cardBadges(bool savedFileMissing, bool libraryCopyMissing,
                                          const TextRecognitionStatus &recognition);

/// The name and the note on two lines, or without a note
/// "Capture 03 — 1920 × 1080".
[[nodiscard]] QString cardTooltip(const QString &displayName, const QString &note, int pixelWidth,
                                  int pixelHeight);
/// "Selected area · 3:07 PM": the hour and minute in the user's own form.
[[nodiscard]] QString cardMetaLine(const QString &captureType, const QDateTime &createdAt,
                                   const QLocale &locale = QLocale());

/// "1920 × 1080".
[[nodiscard]] QString pixelSize(int pixelWidth, int pixelHeight);
/// A row's second line: "Saved file missing" in place of the capture type.
[[nodiscard]] QString rowDetail(bool savedFileMissing, const QString &captureType);
/// "Dec 15": month and day, never the year or the time.
[[nodiscard]] QString rowDate(const QDateTime &createdAt, const QLocale &locale = QLocale());

} // namespace ScreenshotItemTexts
} // namespace glimpsehold
