#pragma once

#include "models/AppTheme.h"
#include "models/DynamicColor.h"
#include "models/Animation.h"

namespace glimpsehold {

/// The named colours and motions every themed view draws with. Each colour is
/// a function of the selected theme and resolves for a window's look when it
/// is painted; nothing here keeps state. Widgets reach them through ThemeLook,
/// which supplies the selected theme and the window's look.
namespace Theme {

/// The theme's palette colour for `key`, or `fallback` under the native theme.
[[nodiscard]] DynamicColor color(AppTheme theme, PaletteKey key, const DynamicColor &fallback);
/// Text on accent fills: the palette's onAccent; under the native theme black
/// or white, whichever reads better on the desktop accent in that look.
[[nodiscard]] DynamicColor onAccent(AppTheme theme);

namespace Shell {
[[nodiscard]] DynamicColor panel(AppTheme theme);        // floating panels and the main content
[[nodiscard]] DynamicColor sidebarPanel(AppTheme theme); // the inspector
[[nodiscard]] DynamicColor panelBorder(AppTheme theme);
[[nodiscard]] DynamicColor statusText(AppTheme theme);
[[nodiscard]] DynamicColor hover(AppTheme theme);
[[nodiscard]] DynamicColor chrome(AppTheme theme);       // window background
[[nodiscard]] DynamicColor field(AppTheme theme);
} // namespace Shell

namespace Group {
[[nodiscard]] DynamicColor hoverBackground(AppTheme theme);
[[nodiscard]] DynamicColor background(AppTheme theme);
[[nodiscard]] DynamicColor hoverBorder(AppTheme theme);
[[nodiscard]] DynamicColor border(AppTheme theme);
/// Ease-out over 0.15 s.
[[nodiscard]] const Animation &hoverAnimation();
} // namespace Group

namespace Card {
[[nodiscard]] DynamicColor border(AppTheme theme);
[[nodiscard]] DynamicColor background(AppTheme theme);
/// The same in every theme: only the look changes it.
[[nodiscard]] DynamicColor thumbnailBackdrop();
[[nodiscard]] DynamicColor shadow(AppTheme theme);
[[nodiscard]] DynamicColor hoverShadow(AppTheme theme);
} // namespace Card

namespace Motion {
/// Spring, response 0.18 s, damping fraction 0.85.
[[nodiscard]] const Animation &hover();
/// Spring, response 0.38 s, damping fraction 0.92.
[[nodiscard]] const Animation &disclosure();
} // namespace Motion

} // namespace Theme
} // namespace glimpsehold
