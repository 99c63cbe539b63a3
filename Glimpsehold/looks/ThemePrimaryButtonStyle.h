#pragma once

#include "looks/ThemeLook.h"

#include <QMarginsF>

namespace glimpsehold {

/// How large a control is drawn.
enum class ControlSize { mini, small, regular, large };

/// The accent-filled primary action button: what it looks like in each state.
namespace ThemePrimaryButtonStyle {

inline constexpr double cornerRadius = 8;
inline constexpr double pressedLineWidth = 1;

/// Space around the label: 14 by 9 for a large button, 12 by 6 otherwise.
[[nodiscard]] QMarginsF padding(ControlSize size);

struct Colors {
    QColor label;
    QColor fill;
    QColor line; // the inner line; transparent unless pressed
};
/// Enabled: onAccent on the accent. Disabled: the secondary text colour on
/// the field colour. Pressing only shows the inner line.
[[nodiscard]] Colors colors(const ThemeLook &look, bool enabled, bool pressed);

} // namespace ThemePrimaryButtonStyle
} // namespace glimpsehold
