#pragma once

#include "library/CardAction.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace glimpsehold {

/// The commands the Saved section offers on a screenshot and on a folder,
/// and every word it shows: group headers, the removal question, the alert.
namespace SavedActions {

/// What the commands do to the record they are built for.
struct Commands {
    std::function<void()> open;
    std::function<void()> showInFileManager;
    std::function<void()> copyImage;
    std::function<void(const QString &text)> copyText;
    std::function<void()> restore;
    std::function<void()> locate;
    std::function<void()> askToRemove;
};

/// What the list depends on, read when it is built.
struct RecordState {
    bool isFileMissing = false;   // its saved file cannot be found
    bool isRestoring = false;     // its saved file is being written again
    bool syncsWithFileManager = false;
    std::optional<QString> recognizedText;
};

/// "Open", "Show in File Manager", "Copy Image", "Copy Text" (only with text),
/// "Restore File" and "Locate…" (only while the file is missing; "Restore
/// File" disabled while a restore runs) and the destructive removal, worded
/// after the file-manager sync.
[[nodiscard]] QList<CardAction> actions(const RecordState &state, const Commands &commands);

/// The question before a saved screenshot leaves the library.
struct RemovalQuestion {
    QString title;
    QString button;
    QString message;
    friend bool operator==(const RemovalQuestion &, const RemovalQuestion &) = default;
};
[[nodiscard]] RemovalQuestion removalQuestion(const QString &name, bool syncsWithFileManager);
/// The failures of a removal, one a line.
[[nodiscard]] QString removalFailures(const QStringList &failures);

/// The title of every alert of the section.
[[nodiscard]] QString alertTitle();
[[nodiscard]] QString imageCouldNotBeOpened();
[[nodiscard]] QString folderUnavailable();
[[nodiscard]] QString folderCouldNotBeOpened();

/// The section with nothing saved.
[[nodiscard]] QString emptyTitle();
[[nodiscard]] QString emptyDescription();

/// "1 screenshot", "3 saved screenshots" (`kind` "saved"): the count in plain digits.
[[nodiscard]] QString screenshotCount(qsizetype count, const QString &kind = {});
/// A group header: "Alpha, 1 screenshot", "Beta, 12 screenshots".
[[nodiscard]] QString groupAccessibleName(const QString &folderName, qsizetype count);
[[nodiscard]] QString groupState(bool isExpanded);
[[nodiscard]] QString groupHelp(bool isExpanded);
/// The folder button: "Show folder in File Manager", "Show Alpha in File Manager".
[[nodiscard]] QString folderButtonHelp();
[[nodiscard]] QString folderButtonName(const QString &folderName);
/// The group card's own menu entry.
[[nodiscard]] QString showFolderEntry();

/// What a collapsed group's filmstrip shows: its newest records, and a
/// badge counting the rest when they would not fit.
struct Filmstrip {
    qsizetype thumbnails = 0;
    std::optional<QString> badge; // "+2"
    friend bool operator==(const Filmstrip &, const Filmstrip &) = default;
};
/// Up to 4 thumbnails for fewer than 5 records; else 3 and "+" the rest.
[[nodiscard]] Filmstrip filmstrip(qsizetype count);
/// The least width a header leaves the folder's name: a filmstrip that would
/// take it is left out, so the name never vanishes in a narrow window.
inline constexpr int nameMinimumWidth = 90;
/// Whether a filmstrip `stripWidth` wide has room beside the name when the
/// name and the strip share `room` (with the gap between them).
[[nodiscard]] bool filmstripFits(int room, int stripWidth, int gap);

} // namespace SavedActions
} // namespace glimpsehold
