#pragma once

#include <QProxyStyle>

namespace glimpsehold {

/// Fusion with the app's own marks where Fusion's are hard to see: every
/// control that has the keyboard focus wears the accent ring of FocusRing
/// (Fusion's faint outline and tinted focus box vanish on dark and coloured
/// windows), and a checkbox's box keeps an edge that stands off any window
/// colour, light or dark.
class GlimpseholdStyle final : public QProxyStyle {
    Q_OBJECT
public:
    GlimpseholdStyle();

    /// The name of the style underneath: "Fusion".
    [[nodiscard]] static QString baseName();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;

    /// The edge of an unchecked box: the window's text colour, half covered,
    /// so it stands off light and dark windows alike.
    [[nodiscard]] static QColor checkBoxEdge(const QPalette &palette, bool enabled);
};

} // namespace glimpsehold
