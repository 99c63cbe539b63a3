/*
 * Turns a screenshot's state, names, size and time into the texts and badges shown for it, keeping
 * nothing between calls. The caller passes in the file flags and the recognition status, so no
 * file is looked at here. Times and dates are converted to local time before they are formatted.
 */
#include "shared/ScreenshotItemTexts.h"

namespace glimpsehold::ScreenshotItemTexts {

QList<CardBadge> cardBadges(bool savedFileMissing, bool libraryCopyMissing, const TextRecognitionStatus &recognition)
{
    using Kind = TextRecognitionStatus::Kind;
    const QString warning = u"exclamationmark.triangle.fill"_qs;
    QList<CardBadge> badges;
    // The file and text badges are chosen independently: with both files missing while text is
    // read, the list is "Saved file missing", then "Reading text".
    if (savedFileMissing)
        badges << CardBadge{u"Saved file missing"_qs, warning, CardBadge::Tint::destructive, {}};
    else if (libraryCopyMissing)
        badges << CardBadge{u"Library copy missing"_qs, warning, CardBadge::Tint::destructive, {}};
    if (recognition.kind == Kind::processing)
        badges << CardBadge{u"Reading text"_qs, u"text.viewfinder"_qs, CardBadge::Tint::secondary, {}};
    else if (recognition.kind == Kind::failed)
        badges << CardBadge{u"No text"_qs, u"text.badge.xmark"_qs, CardBadge::Tint::secondary,
                            recognition.failureReason};
    return badges;
}

QString pixelSize(int pixelWidth, int pixelHeight)
{
    return QString::number(pixelWidth) + u" × "_qs + QString::number(pixelHeight);
}

QString cardTooltip(const QString &displayName, const QString &note, int pixelWidth, int pixelHeight)
{
    if (!note.isEmpty())
        return displayName + u'\n' + note;
    return displayName + u" — "_qs + pixelSize(pixelWidth, pixelHeight);
}

QString cardMetaLine(const QString &captureType, const QDateTime &createdAt, const QLocale &locale)
{
    // Hour and minute only: some locales' short form (the C locale's) has seconds too.
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // "HH:mm:ss" becomes "HH:mm"; a format without ":ss" stays as it is.
    format.remove(u":ss"_qs);
    return captureType + u" · "_qs + locale.toString(createdAt.toLocalTime().time(), format);
}

QString rowDetail(bool savedFileMissing, const QString &captureType)
{
    return savedFileMissing ? u"Saved file missing"_qs : captureType;
}

QString rowDate(const QDateTime &createdAt, const QLocale &locale)
{
    // The pattern is fixed and the locale supplies only the month's name, so the month comes first
    // in every language.
    return locale.toString(createdAt.toLocalTime().date(), u"MMM d"_qs);
}

} // namespace glimpsehold::ScreenshotItemTexts
