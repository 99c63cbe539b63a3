#pragma once

#include <QColor>
#include <QRectF>

class QPainter;
class QWidget;

namespace glimpsehold {

class ThemeLook;

/// How a control shows that it has the keyboard focus, the same in every
/// widget that paints itself and in the app's style: a ring in the accent
/// colour, shown once the focus has moved by the keyboard in that window, as
/// the desktop's own controls do (a click alone shows none).
namespace FocusRing {

inline constexpr qreal width = 2;

/// Whether `widget` shows its focus now.
[[nodiscard]] bool isShown(const QWidget *widget);
/// Whether focus shown in `widget`'s window would show now (the keyboard moved it there).
[[nodiscard]] bool isKeyboardFocusShown(const QWidget *widget);
/// The ring's colour: the theme's accent, or the palette's highlight.
[[nodiscard]] QColor color(const ThemeLook &look);
/// Draws the ring just inside `frame`, a rounded rectangle of `radius`.
void paint(QPainter &painter, const QRectF &frame, qreal radius, const QColor &color);
void paint(QPainter &painter, const QRectF &frame, qreal radius, const ThemeLook &look);

} // namespace FocusRing
} // namespace glimpsehold
