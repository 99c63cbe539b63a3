/*
 * Builds the menu entries, wording and filmstrip sizes of a section from plain values, keeping no
 * state of its own. actions() turns a record's state into an ordered list whose entries carry the
 * caller's commands. The text functions return fixed strings or assemble them, and
 * groupAccessibleName() reuses screenshotCount() for its count. filmstrip() decides how many
 * thumbnails to show, and filmstripFits() whether a strip leaves room for the name.
 */
#include "library/SavedActions.h"

namespace glimpsehold::SavedActions {

QList<CardAction> actions(const RecordState &state, const Commands &commands)
{
    QList<CardAction> list;
    list << CardAction{u"Open"_qs, CardAction::Role::normal, commands.open};
    list << CardAction{u"Show in File Manager"_qs, CardAction::Role::normal, commands.showInFileManager};
    list << CardAction{u"Copy Image"_qs, CardAction::Role::normal, commands.copyImage};
    // Neither absent nor empty text gets an entry, as there would be nothing to copy.
    if (state.recognizedText && !state.recognizedText->isEmpty()) {
        // The text is captured by value, so the entry copies what was known when the list was
        // built, even after state is gone.
        list << CardAction{u"Copy Text"_qs, CardAction::Role::normal,
                           [copy = commands.copyText, text = *state.recognizedText] { copy(text); }};
    }
    if (state.isFileMissing) {
        CardAction restore{u"Restore File"_qs, CardAction::Role::normal, commands.restore};
        // A second write of the same file would leave a copy beside it.
        restore.isEnabled = !state.isRestoring;
        list << restore;
        list << CardAction{u"Locate…"_qs, CardAction::Role::normal, commands.locate};
    }
    list << CardAction{state.syncsWithFileManager ? u"Move to Trash…"_qs : u"Remove from Library…"_qs,
                       CardAction::Role::destructive, commands.askToRemove};
    return list;
}

RemovalQuestion removalQuestion(const QString &name, bool syncsWithFileManager)
{
    if (syncsWithFileManager) {
        return {u"Move “"_qs + name + u"” to the Trash?"_qs, u"Move to Trash"_qs,
                u"The saved PNG and Glimpsehold’s copy go to the Trash, and you can undo for a few seconds. "
                u"(File manager sync is on in Settings.)"_qs};
    }
    return {u"Remove “"_qs + name + u"” from the library?"_qs, u"Remove from Library"_qs,
            u"Glimpsehold’s copy goes to the Trash. The saved PNG in its folder is not touched."_qs};
}

QString removalFailures(const QStringList &failures)
{
    return failures.join(u'\n');
}

QString alertTitle()
{
    return u"Glimpsehold"_qs;
}

QString imageCouldNotBeOpened()
{
    return u"The image couldn’t be opened."_qs;
}

QString folderUnavailable()
{
    return u"This folder is no longer available. It may have been moved or its drive disconnected."_qs;
}

QString folderCouldNotBeOpened()
{
    return u"The folder couldn’t be opened in the file manager."_qs;
}

QString emptyTitle()
{
    return u"Nothing Saved Yet"_qs;
}

QString emptyDescription()
{
    return u"Screenshots saved to a folder are grouped here by that folder."_qs;
}

QString screenshotCount(qsizetype count, const QString &kind)
{
    // Only exactly 1 takes the singular, so 0 reads “0 screenshots”. An empty kind adds no second
    // space.
    return QString::number(count) + u' ' + (kind.isEmpty() ? QString() : kind + u' ')
        + (count == 1 ? u"screenshot"_qs : u"screenshots"_qs);
}

QString groupAccessibleName(const QString &folderName, qsizetype count)
{
    return folderName + u", "_qs + screenshotCount(count);
}

QString groupState(bool isExpanded)
{
    return isExpanded ? u"Expanded"_qs : u"Collapsed"_qs;
}

QString groupHelp(bool isExpanded)
{
    return isExpanded ? u"Collapse folder"_qs : u"Expand folder"_qs;
}

QString folderButtonHelp()
{
    return u"Show folder in File Manager"_qs;
}

QString folderButtonName(const QString &folderName)
{
    return u"Show "_qs + folderName + u" in File Manager"_qs;
}

QString showFolderEntry()
{
    return u"Show in File Manager"_qs;
}

Filmstrip filmstrip(qsizetype count)
{
    constexpr qsizetype withoutBadge = 4;
    constexpr qsizetype besideBadge = 3;
    // A negative count is treated as none.
    if (count <= withoutBadge)
        return {std::max<qsizetype>(count, 0), std::nullopt};
    // 5 records give 3 thumbnails and “+2”, so the badge never reads “+1”.
    return {besideBadge, u"+%1"_qs.arg(count - besideBadge)};
}

bool filmstripFits(int room, int stripWidth, int gap)
{
    // With 200 of room and a gap of 8, a strip of 102 leaves exactly 90 and fits, while 103 does
    // not. A width of 0 means no strip and passes even in less room.
    return stripWidth == 0 || room - stripWidth - gap >= nameMinimumWidth;
}

} // namespace glimpsehold::SavedActions
