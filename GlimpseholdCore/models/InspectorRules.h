#pragma once

#include "models/Duration.h"
#include "models/ScreenshotRecord.h"

#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace glimpsehold {

/// What the library knows of a record beyond the record itself.
struct InspectorFacts {
    QString displayName;
    bool exportMissing = false;            // saved, and its saved PNG can't be found
    bool syncsDeletionsWithFinder = true;  // removing also trashes the saved PNG
    QString home;                          // abbreviated to "~" in paths
};

/// The one action the inspector offers first, by the record's state.
enum class InspectorPrimaryAction {
    nameAndSave,       // in the Inbox
    restoreOrLocate,   // saved, the saved PNG missing
    showInFileManager, // saved, the saved PNG present
};

/// One line of the inspector's details.
struct InspectorRow {
    enum class Kind { folder, file, app, source, captured, mode, size };

    Kind kind = Kind::captured;
    QString label;
    QString text;
    QString toolTip;                          // empty: none
    QString symbol;                           // empty: none
    bool isWarning = false;                   // in the destructive colour
    std::optional<QString> bundleIdentifier;  // the App row's icon

    friend bool operator==(const InspectorRow &, const InspectorRow &) = default;
};

/// Everything the inspector shows of one record that depends on it.
struct InspectorContent {
    QString title;
    QString state;
    InspectorPrimaryAction primaryAction = InspectorPrimaryAction::nameAndSave;
    QList<InspectorRow> details;
    std::optional<QString> note; // none: no note section
    QString trashTitle;
    QString trashToolTip;
    /// The saved PNGs the trash confirmation says go to the Trash too.
    int savedFilesTrashed = 0;

    friend bool operator==(const InspectorContent &, const InspectorContent &) = default;
};

/// The inspector's decisions, apart from its widgets: which rows, which
/// primary action, and the words.
namespace InspectorRules {

/// How long a feedback line stays.
inline constexpr Duration feedbackDuration{2500};

[[nodiscard]] InspectorContent content(const ScreenshotRecord &record, const InspectorFacts &facts,
                                       const QLocale &locale = QLocale());

/// "Dec 16, 2026 at 3:07 PM": month abbreviated, day, year, hour and minute
/// in the user's own form, in local time.
[[nodiscard]] QString capturedText(const QDateTime &createdAt, const QLocale &locale = QLocale());

// The fixed words.
[[nodiscard]] QString emptyTitle();
[[nodiscard]] QString emptyMessage();
[[nodiscard]] QString detailsTitle();
[[nodiscard]] QString noteTitle();
[[nodiscard]] QString nameAndSaveTitle();
[[nodiscard]] QString missingFileText();
[[nodiscard]] QString restoreTitle();
[[nodiscard]] QString locateTitle();
[[nodiscard]] QString showInFileManagerTitle();
[[nodiscard]] QString copyImageTitle();
[[nodiscard]] QString imageCopied();
[[nodiscard]] QString fileRestored();

} // namespace InspectorRules
} // namespace glimpsehold
