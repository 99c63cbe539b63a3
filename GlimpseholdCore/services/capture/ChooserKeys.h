#pragma once

#include "models/KeyCombo.h"
#include "models/ScreenshotRecord.h"

#include <QString>

#include <optional>

namespace glimpsehold {

/// What one key press means to the open capture chooser.
struct ChooserKeyAction {
    enum class Kind { choose, cancel, ignore };

    Kind kind = Kind::ignore;
    std::optional<CaptureMode> mode; // set for `choose`

    [[nodiscard]] static ChooserKeyAction choose(CaptureMode mode) { return {Kind::choose, mode}; }
    [[nodiscard]] static ChooserKeyAction cancel() { return {Kind::cancel, std::nullopt}; }
    [[nodiscard]] static ChooserKeyAction ignore() { return {}; }
    friend bool operator==(const ChooserKeyAction &, const ChooserKeyAction &) = default;
};

namespace ChooserKeys {

/// Escape always cancels, held or with any modifier. Otherwise a first press
/// of S, W or A, by the character the keyboard layout gives (Shift allowed),
/// chooses its mode; everything else, and any press with Ctrl, Alt or Super
/// held, is left alone so the panel handles it as usual.
[[nodiscard]] ChooserKeyAction action(const std::optional<QString> &characters, quint32 keyCode,
                                      KeyCombo::Modifiers modifiers, bool isRepeat);

} // namespace ChooserKeys
} // namespace glimpsehold
