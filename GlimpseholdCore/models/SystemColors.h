#pragma once

#include "models/DynamicColor.h"

namespace glimpsehold {

/// The desktop's own colours under the native theme. Linux desktops name no
/// accent or label colours an application can read, so these are ours, chosen
/// once here; the light and dark window palettes are built from them.
namespace SystemColors {

/// The control accent: one blue dark enough to carry white text in both looks.
[[nodiscard]] DynamicColor accent();
/// Primary and secondary text.
[[nodiscard]] DynamicColor label();
[[nodiscard]] DynamicColor secondaryLabel();
/// Window background, and the background of fields and lists.
[[nodiscard]] DynamicColor windowBackground();
[[nodiscard]] DynamicColor controlBackground();
/// Warnings and destructive actions.
[[nodiscard]] DynamicColor red();
/// Cautions: files that went missing.
[[nodiscard]] DynamicColor orange();

} // namespace SystemColors
} // namespace glimpsehold
