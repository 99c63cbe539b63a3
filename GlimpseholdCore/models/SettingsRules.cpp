/*
 * Works out the captions, notes and enabled states of the settings from the values passed in. The
 * functions keep no state, so they must be asked again whenever a setting, the shortcut's problem
 * or the pending count changes.
 */
#include "models/SettingsRules.h"

namespace glimpsehold::SettingsRules {

QString selectedThemeCaption(AppTheme theme)
{
    return u"Selected: "_qs + title(theme) + u". Changes apply immediately and are remembered."_qs;
}

bool appearancePickerEnabled(AppTheme theme)
{
    return theme == AppTheme::native;
}

QString appearanceCaption(AppTheme theme)
{
    // Asks the same function that enables the picker, so the caption and the picker's state cannot
    // disagree.
    return appearancePickerEnabled(theme)
               ? u"System follows your desktop. Light and Dark override it."_qs
               : u"This palette includes its own light or dark appearance. Choose Native to follow your desktop."_qs;
}

bool resetEnabled(const KeyCombo &combo, const std::optional<ShortcutProblem> &problem)
{
    // The default combination with a problem still allows a reset; any other combination allows it
    // with or without a problem.
    return combo != KeyCombo::defaultCapture() || problem.has_value();
}

ShortcutNote shortcutNote(bool isEnabled, const KeyCombo &combo, const std::optional<ShortcutProblem> &problem)
{
    // Checked before isEnabled, so a problem shows even while the shortcut is turned off.
    if (problem)
        return {ShortcutNote::Kind::problem, problem->message()};
    // Off and without a problem: the default note, Kind::none with empty text.
    if (!isEnabled)
        return {};
    return {ShortcutNote::Kind::instruction,
            u"Press "_qs + combo.label()
                + u" anywhere, release it, then press S (entire screen), W (window) or A (area). Esc cancels. "
                  u"The desktop’s own screenshot shortcuts keep working. If nothing happens, another app may be "
                  u"using the same shortcut; choose a different one."_qs};
}

QString textRecognitionStatus(int pendingCount)
{
    QString status = u"Runs on this computer with Tesseract, in the background, so search can find words inside "
                     u"screenshots. Images are never changed or uploaded."_qs;
    // Zero and negative counts leave out the waiting line.
    if (pendingCount <= 0)
        return status;
    // A count of 1 adds "1 screenshot waiting." on a line of its own, 2 adds "2 screenshots
    // waiting."
    return status + u"\n"_qs + QString::number(pendingCount) + u" screenshot"_qs
           + (pendingCount == 1 ? QString() : u"s"_qs) + u" waiting."_qs;
}

PermissionRow permissionRow(bool hasScreenRecording)
{
    if (hasScreenRecording)
        return {u"Allowed"_qs, u"checkmark.circle.fill"_qs, false, QString()};
    // No desktop setting grants it: the session itself decides.
    return {u"Not allowed"_qs, u"exclamationmark.triangle.fill"_qs, true,
            u"This desktop session doesn’t let Glimpsehold read the screen. Screenshots need a session that allows "
            u"screen capture, such as an X11 session."_qs};
}

} // namespace glimpsehold::SettingsRules
