/*
 * Turns drags, double-clicks and accessibility steps into writes through the width binding; the
 * width itself is not kept here. A press stores the pointer's x, a move past the threshold stores
 * the starting width, and the release clears both before it may ask for the collapse. The hover
 * delay and the drag together decide whether the line is wanted; updateLine() starts the fade,
 * whose values set the opacity that paintEvent() uses. The accessible object reads shownWidth()
 * and changes it through step().
 */
#include "library/PanelResizeHandle.h"

#include "looks/ThemeLook.h"
#include "models/PanelResizeRules.h"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace glimpsehold {

namespace {

// The strip as an adjustable value: its width in points, stepped by 20.
// QAccessibleWidget is already its own action interface.
class PanelResizeAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit PanelResizeAccessible(PanelResizeHandle *handle) : QAccessibleWidget(handle, QAccessible::Slider) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The object has two interface bases, so the pointer handed out must be converted to the
        // value base; Qt uses it as that type.
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text which) const override
    {
        if (which == QAccessible::Value)
            return PanelResizeRules::accessibleValue(handle()->shownWidth());
        return QAccessibleWidget::text(which);
    }

    // Cut to whole points, as in the event step() sends: 299.8 is reported as 299.
    QVariant currentValue() const override { return std::trunc(handle()->shownWidth()); }
    void setCurrentValue(const QVariant &) override {} // only steps, as the pointer does in whole strides
    QVariant maximumValue() const override { return PanelResizeRules::maximumWidth; }
    QVariant minimumValue() const override { return PanelResizeRules::minimumWidth; }
    QVariant minimumStepSize() const override { return PanelResizeRules::accessibilityStep; }

    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
    void doAction(const QString &name) override
    {
        if (name == increaseAction())
            handle()->step(true);
        else if (name == decreaseAction())
            handle()->step(false);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    PanelResizeHandle *handle() const { return static_cast<PanelResizeHandle *>(widget()); }
};

// The name must match the class's meta-object name, namespace included, or the handle is not given
// this interface. Null leaves other objects to other factories.
QAccessibleInterface *panelResizeAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("glimpsehold::PanelResizeHandle") && object && object->isWidgetType())
        return new PanelResizeAccessible(static_cast<PanelResizeHandle *>(object));
    return nullptr;
}

} // namespace

PanelResizeHandle::PanelResizeHandle(WidthBinding width, bool panelOnTrailingEdge, std::function<void()> onCollapse,
                                     Clock &clock, QWidget *parent)
    : QWidget(parent), m_width(std::move(width)), m_panelOnTrailingEdge(panelOnTrailingEdge),
      m_onCollapse(std::move(onCollapse)), m_hoverDelay(clock)
{
    static const bool installed = (QAccessible::installFactory(&panelResizeAccessible), true);
    Q_UNUSED(installed);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    // The widget's own cursor stays while the button is held, even off the
    // strip, and goes when the drag ends elsewhere: the cursor stack's rule.
    setCursor(Qt::SizeHorCursor);
    setToolTip(PanelResizeRules::toolTip());
    setAccessibleName(PanelResizeRules::accessibleName());
    m_lineFade.setDuration(int(PanelResizeRules::lineFade.count()));
    m_lineFade.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_lineFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_lineOpacity = value.toReal();
        update();
    });
}

double PanelResizeHandle::shownWidth() const
{
    return PanelResizeRules::shownWidth(m_width.get());
}

// Starts from the width shown, not the stored one, which may lie outside the bounds. The event is
// sent after the write, so it carries the new value.
void PanelResizeHandle::step(bool increment)
{
    m_width.set(PanelResizeRules::steppedWidth(shownWidth(), increment));
    QAccessibleValueChangeEvent changed(this, std::trunc(shownWidth()));
    QAccessible::updateAccessibility(&changed);
}

void PanelResizeHandle::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    m_hoverDelay.startAfter(PanelResizeRules::hoverDelay, [this] {
        m_showLine = true;
        updateLine();
    });
}

void PanelResizeHandle::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // Without this, a delay begun on entering could still show the line after the pointer has
    // left. During a drag the line stays, since isLineShown() also looks at m_dragStart.
    m_hoverDelay.cancel();
    m_showLine = false;
    updateLine();
}

void PanelResizeHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressX = event->globalPosition().x();
}

void PanelResizeHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressX || !(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    // Measured on the screen: the strip itself moves while the panel resizes.
    const double translation = event->globalPosition().x() - *m_pressX;
    // Below the threshold the width is untouched. Once begun, the drag goes on even if the pointer
    // comes back near the press. Each width comes from the starting width and the whole distance,
    // so small moves do not add up errors.
    if (!m_dragStart) {
        if (std::abs(translation) < PanelResizeRules::dragStartDistance)
            return;
        m_dragStart = shownWidth();
        updateLine();
    }
    m_width.set(PanelResizeRules::widthWhileDragging(*m_dragStart, translation, m_panelOnTrailingEdge));
}

void PanelResizeHandle::mouseReleaseEvent(QMouseEvent *event)
{
    // The second press of a double-click arrives as a double-click event and stores no x, so its
    // release ends here.
    if (event->button() != Qt::LeftButton || !m_pressX)
        return QWidget::mouseReleaseEvent(event);
    const double translation = event->globalPosition().x() - *m_pressX;
    m_pressX.reset();
    if (!m_dragStart)
        return; // a click without movement changes nothing
    // The drag is over before m_onCollapse runs, so a callback that hides the strip finds
    // isDragging() false.
    const double start = *m_dragStart;
    m_dragStart.reset();
    updateLine();
    // Decided on where the pointer went, not on the width shown (at least 240):
    // the width keeps its last value, so the panel comes back at it.
    if (PanelResizeRules::collapses(PanelResizeRules::draggedWidth(start, translation, m_panelOnTrailingEdge))
        && m_onCollapse)
        m_onCollapse();
}

void PanelResizeHandle::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    m_width.set(PanelResizeRules::defaultWidth);
}

void PanelResizeHandle::updateLine()
{
    const qreal target = isLineShown() ? PanelResizeRules::lineOpacity : 0;
    // A fade already heading for this value is left to finish. Otherwise the new one starts at the
    // present opacity, so leaving halfway through a fade-in does not jump.
    if (m_lineFade.state() == QAbstractAnimation::Running && m_lineFade.endValue().toReal() == target)
        return;
    m_lineFade.stop();
    m_lineFade.setStartValue(m_lineOpacity);
    m_lineFade.setEndValue(target);
    m_lineFade.start();
}

void PanelResizeHandle::paintEvent(QPaintEvent *)
{
    if (m_lineOpacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_lineOpacity);
    const double width = PanelResizeRules::lineWidth;
    // Centred across the strip; max() keeps the height from going negative when the strip is
    // shorter than both insets.
    const QRectF line((this->width() - width) / 2, PanelResizeRules::lineInset, width,
                      std::max(0.0, height() - 2 * PanelResizeRules::lineInset));
    QPainterPath capsule;
    capsule.addRoundedRect(line, width / 2, width / 2);
    painter.fillPath(capsule, ThemeLook(this).accent());
}

} // namespace glimpsehold
