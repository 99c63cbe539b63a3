#pragma once

#include <optional>

namespace glimpsehold::ReduceMotion {

/// Whether the desktop asks for less motion: GNOME's "enable-animations"
/// switched off, or KDE's animation speed set to instant. The environment
/// variable GLIMPSEHOLD_REDUCE_MOTION ("1" or "0") overrides both.
[[nodiscard]] bool isOn();

/// The decision from what was read; none where a source has no answer.
[[nodiscard]] bool decide(std::optional<bool> override, std::optional<bool> gnomeAnimations,
                          std::optional<double> kdeAnimationFactor);

} // namespace glimpsehold::ReduceMotion
