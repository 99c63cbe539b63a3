/*
 * Builds the status bar's wording from plain values, without keeping state or drawing. The capture
 * button's text takes two steps: chooserShortcut decides whether there is a shortcut to show, and
 * captureButton turns that optional into words. The undo message, symbol and help each switch on
 * the removal reason, so they agree when given the same one.
 */
#include "library/StatusBarTexts.h"

namespace glimpsehold::StatusBarTexts {

QString countChip(qsizetype count, const QString &label)
{
    return QString::number(count) + u' ' + label;
}

QString recognitionProgress(qsizetype pending)
{
    return u"Reading text · "_qs + QString::number(pending);
}

QString missingFiles(qsizetype count)
{
    return QString::number(count) + u" missing"_qs;
}

std::optional<QString> chooserShortcut(bool shortcutActive, const KeyCombo &combo)
{
    if (!shortcutActive)
        return std::nullopt;
    return combo.label();
}

QString captureButton(const std::optional<QString> &shortcut)
{
    return shortcut ? u"Capture "_qs + *shortcut : u"Capture"_qs;
}

QString themeMenuTitle(AppTheme theme, AppearancePreference preference)
{
    // The native theme yields the preference's title, any other theme its own.
    return theme == AppTheme::native ? title(preference) : title(theme);
}

QString themeMenuAccessibleName(AppTheme theme)
{
    return u"Color theme: "_qs + title(theme);
}

QString undoMessage(qsizetype count, LibraryModel::RemovalReason reason)
{
    // Just a count of 1 takes the singular, so zero reads "0 screenshots".
    const QString screenshots = QString::number(count) + (count == 1 ? u" screenshot"_qs : u" screenshots"_qs);
    switch (reason) {
    case LibraryModel::RemovalReason::user:
        return u"Removed "_qs + screenshots;
    case LibraryModel::RemovalReason::deletedInFinder:
        return screenshots + u" deleted in the file manager"_qs;
    }
    // Reaching this point is undefined behaviour, so a new reason needs its own case in each of
    // these switches.
    Q_UNREACHABLE();
}

QString undoSymbol(LibraryModel::RemovalReason reason)
{
    switch (reason) {
    case LibraryModel::RemovalReason::user:
        return u"trash"_qs;
    case LibraryModel::RemovalReason::deletedInFinder:
        return u"arrow.triangle.2.circlepath"_qs;
    }
    Q_UNREACHABLE();
}

QString undoHelp(LibraryModel::RemovalReason reason)
{
    switch (reason) {
    case LibraryModel::RemovalReason::user:
        return u"Moved to the Trash"_qs;
    case LibraryModel::RemovalReason::deletedInFinder:
        return u"Removed because the saved PNG was deleted in the file manager"_qs;
    }
    Q_UNREACHABLE();
}

QString undoFailedTitle()
{
    return u"Couldn’t Undo"_qs;
}

} // namespace glimpsehold::StatusBarTexts
