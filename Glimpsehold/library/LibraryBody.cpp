/*
 * Keeps two numbers for the inspector, how far it has slid in and how far it has faded in, and
 * turns them into the geometry of the whole row. A request to show or hide starts one animation,
 * whose values pass through setProgress() into those numbers; place() then applies the result of
 * the pure frames(). Resizes and width changes call place() directly, so they fit into a slide
 * that is still running.
 */
#include "library/LibraryBody.h"

#include "library/ActivityRail.h"
#include "library/LibraryPanel.h"

#include <QGraphicsOpacityEffect>

#include <cmath>

namespace glimpsehold {

LibraryBody::LibraryBody(QWidget *rail, LibraryPanel *section, QWidget *handle, LibraryPanel *inspector,
                         bool reduceMotion, QWidget *parent)
    : QWidget(parent), m_rail(rail), m_section(section), m_handle(handle), m_inspector(inspector),
      m_reduceMotion(reduceMotion)
{
    for (QWidget *child : {rail, static_cast<QWidget *>(section), handle, static_cast<QWidget *>(inspector)}) {
        if (child)
            child->setParent(this);
    }
    // setGraphicsEffect() hands the effect to the inspector, which deletes it; m_fade only points
    // to it.
    m_fade = new QGraphicsOpacityEffect(m_inspector);
    m_inspector->setGraphicsEffect(m_fade);
    m_inspector->hide();
    if (m_handle)
        m_handle->hide();
    connect(&m_motion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setProgress(value.toReal()); });
}

LibraryBody::Frames LibraryBody::frames(QSize size, int railWidth, int inspectorWidth, qreal progress)
{
    const int height = size.height();
    const int end = size.width() - trailingPadding;
    const int sectionLeft = railWidth + railPadding;
    // At progress 1 the inspector's right edge lands exactly on `end`; at 0 nothing is taken and
    // the inspector starts handleGap past it. It keeps its full width throughout, so its content
    // is not squeezed while it slides.
    const int taken = int(std::lround(progress * (handleGap + inspectorWidth)));
    // A row too narrow for everything gives the section a width of 0, never a negative one.
    const int sectionRight = std::max(sectionLeft, end - taken);
    Frames frames;
    frames.rail = QRect(0, 0, railWidth, height);
    frames.section = QRect(sectionLeft, 0, sectionRight - sectionLeft, height);
    // The handle's strip reaches over both panels' edges.
    frames.handle = QRect(sectionRight - handleOverlap, 0, handleGap + 2 * handleOverlap, height);
    frames.inspector = QRect(sectionRight + handleGap, 0, inspectorWidth, height);
    return frames;
}

void LibraryBody::setInspectorShown(bool shown, const Animation &motion)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_motion.stop();
    const qreal target = shown ? 1 : 0;
    if (m_reduceMotion) {
        m_slide = target; // no offsets, only the fade: the panels take their places at once
        place();
    }
    // Starting from the current value lets a reversal continue in place: hiding at 0.4 runs from
    // 0.4 to 0.
    m_motion.setStartValue(m_reduceMotion ? m_opacity : m_slide);
    m_motion.setEndValue(target);
    m_motion.setEasingCurve(motion.easing);
    m_motion.setDuration(int(motion.duration.count()));
    if (motion.duration.count() <= 0) {
        setProgress(target);
        return;
    }
    m_motion.start();
}

void LibraryBody::setInspectorWidth(double width)
{
    const int rounded = int(std::lround(width));
    // Comparing whole pixels spares a layout pass: after 300, a width of 300.3 changes nothing.
    if (rounded == m_inspectorWidth)
        return;
    m_inspectorWidth = rounded;
    place();
}

void LibraryBody::setProgress(qreal progress)
{
    if (!m_reduceMotion)
        m_slide = progress;
    m_opacity = progress;
    place();
}

void LibraryBody::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void LibraryBody::place()
{
    const Frames placed = frames(size(), ActivityRail::railWidth, m_inspectorWidth, m_slide);
    m_rail->setGeometry(placed.rail);
    m_section->setGeometry(placed.section);
    // The pane stays visible until both the slide and the fade reach zero.
    const bool present = m_slide > 0 || m_opacity > 0;
    m_inspector->setGeometry(placed.inspector);
    m_inspector->setVisible(present);
    // The effect costs a repaint of the whole pane: only while it fades.
    m_fade->setOpacity(m_opacity);
    m_fade->setEnabled(m_opacity < 1);
    if (m_handle) {
        m_handle->setGeometry(placed.handle);
        // m_shown turns false as hiding begins, so the handle goes at once while the pane is still
        // leaving.
        m_handle->setVisible(present && m_shown);
        m_handle->raise();
    }
}

} // namespace glimpsehold
