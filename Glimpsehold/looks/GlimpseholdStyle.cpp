/*
 * Draws the check box indicator by itself and leaves most other drawing to the base style, adding
 * a ring where the option's state flags call for one. Colours come from the option's palette and
 * not from the widget, so the drawing follows whatever palette the caller passes. In drawControl()
 * and drawComplexControl() the base runs first, because the ring must land on top of its drawing.
 * The two primitives handled in drawPrimitive() return without reaching the base.
 */
#include "looks/GlimpseholdStyle.h"

#include "looks/FocusRing.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

namespace glimpsehold {

namespace {

constexpr qreal boxRadius = 3;
constexpr qreal buttonRadius = 4;

// Both flags are needed: State_HasFocus is also set after a mouse click, while
// State_KeyboardFocusChange tells how focus moved in the window, not that this control has it.
bool showsFocus(const QStyleOption *option)
{
    return option->state.testFlag(QStyle::State_HasFocus) && option->state.testFlag(QStyle::State_KeyboardFocusChange);
}

// Mixes each channel linearly, with `share` as the weight of `top`: black over white at 0.55 gives
// 0.45 per channel. Alpha is not carried over, so the result is opaque.
QColor blended(const QColor &top, const QColor &bottom, qreal share)
{
    return QColor::fromRgbF(float(top.redF() * share + bottom.redF() * (1 - share)),
                            float(top.greenF() * share + bottom.greenF() * (1 - share)),
                            float(top.blueF() * share + bottom.blueF() * (1 - share)));
}

void paintCheckBox(const QStyleOption *option, QPainter *painter)
{
    const bool enabled = option->state.testFlag(QStyle::State_Enabled);
    const bool on = option->state.testFlag(QStyle::State_On);
    const bool partly = option->state.testFlag(QStyle::State_NoChange);
    const QPalette &palette = option->palette;
    // Half a pixel in on each side puts the one-pixel edge on pixel centres. The box is then cut
    // to a square of its shorter side and centred again, so a 20 by 16 rect gives a 15 by 15 box.
    QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal side = std::min(box.width(), box.height());
    box.setSize({side, side});
    box.moveCenter(QRectF(option->rect).center());

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(box, boxRadius, boxRadius);
    if (on || partly) {
        QColor fill = palette.color(QPalette::Highlight);
        if (!enabled)
            fill.setAlphaF(0.45f);
        painter->fillPath(shape, fill);
        QPen mark(palette.color(QPalette::HighlightedText), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->setPen(mark);
        const QRectF inner = box.adjusted(side * 0.22, side * 0.22, -side * 0.22, -side * 0.22);
        // Tested before the tick, so an option with both flags set gets the dash.
        if (partly) {
            painter->drawLine(QPointF(inner.left(), inner.center().y()), QPointF(inner.right(), inner.center().y()));
        } else {
            QPainterPath tick;
            tick.moveTo(inner.left(), inner.center().y() + inner.height() * 0.05);
            tick.lineTo(inner.left() + inner.width() * 0.38, inner.bottom() - inner.height() * 0.08);
            tick.lineTo(inner.right(), inner.top() + inner.height() * 0.08);
            painter->drawPath(tick);
        }
    } else {
        painter->fillPath(shape, palette.color(QPalette::Base));
        painter->strokePath(shape, QPen(GlimpseholdStyle::checkBoxEdge(palette, enabled), 1));
    }
    painter->restore();
}

} // namespace

// QProxyStyle takes ownership of the base style created here.
GlimpseholdStyle::GlimpseholdStyle() : QProxyStyle(QStyleFactory::create(baseName())) {}

QString GlimpseholdStyle::baseName()
{
    return u"Fusion"_qs;
}

QColor GlimpseholdStyle::checkBoxEdge(const QPalette &palette, bool enabled)
{
    const QColor text = palette.color(QPalette::WindowText);
    const QColor window = palette.color(QPalette::Window);
    // The lower share moves a disabled edge towards the window colour: black text on white gives a
    // grey of 0.45 when enabled and 0.7 when disabled.
    return blended(text, window, enabled ? 0.55 : 0.3);
}

void GlimpseholdStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                     const QWidget *widget) const
{
    switch (element) {
    case PE_IndicatorCheckBox:
        paintCheckBox(option, painter);
        return;
    case PE_FrameFocusRect: {
        // Returning here skips the base style's focus rectangle too, so nothing is drawn.
        if (!option->state.testFlag(State_KeyboardFocusChange))
            return;
        // A selected row already shows where the keyboard is; a ring on its fill adds a glaring frame.
        const auto *focus = qstyleoption_cast<const QStyleOptionFocusRect *>(option);
        // The cast gives null for another option type, and the ring is then drawn.
        if (focus && focus->backgroundColor.isValid()
            && focus->backgroundColor == option->palette.color(QPalette::Highlight))
            return;
        FocusRing::paint(*painter, QRectF(option->rect), buttonRadius, option->palette.color(QPalette::Highlight));
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void GlimpseholdStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    // Fusion marks a focused push button with an outline of its own, hard to see.
    if (element == CE_PushButtonBevel && showsFocus(option))
        FocusRing::paint(*painter, QRectF(option->rect), buttonRadius, option->palette.color(QPalette::Highlight));
}

void GlimpseholdStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                          QPainter *painter, const QWidget *widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    // A combo box shows no focus of its own in Fusion (tool buttons draw a focus rectangle).
    if (control == CC_ComboBox && showsFocus(option))
        FocusRing::paint(*painter, QRectF(option->rect), buttonRadius, option->palette.color(QPalette::Highlight));
}

} // namespace glimpsehold
