/*
 * Covers one screen with a frozen, dimmed picture of itself and lets the user pick a window or
 * drag an area on it. The panels share one State: mouse handlers write the hovered window or the
 * drag into it in global coordinates and call onChange, and refresh() then repaints what differs
 * on a panel. Painting derives everything from that state through hole(), translated to the
 * panel's own coordinates. A selection or a cancel leaves through finish().
 */
#include "capture/OverlayPanel.h"

#include "capture/CaptureLooks.h"
#include "models/ScreenshotRecord.h"
#include "platform/x11/DisplayIdentity.h"
#include "services/capture/OverlayGeometry.h"
#include "services/capture/ScreenGeometry.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace glimpsehold {

namespace {

using CaptureLooks::Color;

// Room kept around the lit area for the outline and anti-aliasing.
constexpr int repaintMargin = 3;

// The part of the snapshot that shows `screen`, without a copy, at the
// screen's scale so it paints pixel for pixel.
QImage screenImage(const ScreenSnapshot &snapshot, const QScreen &screen)
{
    const QRect pixels = snapshot.pixels({screen.geometry(), screen.devicePixelRatio()});
    if (pixels.isEmpty())
        return {};
    const QImage &image = snapshot.image;
    // Points into the snapshot's own pixels: y full rows down, then x pixels along. At x = 1920
    // and 32 bits per pixel the second part is 1920 × 32 / 8 = 7680 bytes. The stride stays that
    // of the whole image, since each row continues beyond this screen. The view owns nothing, so
    // the snapshot's pixels must outlive it.
    QImage view(image.constBits() + qsizetype(pixels.y()) * image.bytesPerLine()
                    + qsizetype(pixels.x()) * image.depth() / 8,
                pixels.width(), pixels.height(), image.bytesPerLine(), image.format());
    view.setDevicePixelRatio(screen.devicePixelRatio());
    return view;
}

} // namespace

// m_image is made from m_state, because `state` has been moved from by then; m_state must
// therefore be declared before it. Sharing the state also keeps the snapshot alive that m_image
// points into.
OverlayPanel::OverlayPanel(QScreen *screen, std::shared_ptr<SelectionOverlay::State> state)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
                           | Qt::NoDropShadowWindowHint),
      m_screen(screen),
      m_state(std::move(state)),
      m_image(screenImage(m_state->snapshot, *screen))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Promises Qt that paintEvent() fills the whole panel itself, which is why it paints black
    // when there is no picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Picking a window follows the pointer with no button held, and Qt reports such moves only
    // with tracking on.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(isWindowMode() ? title(CaptureMode::window) : title(CaptureMode::area));
    setCursor(isWindowMode() ? Qt::PointingHandCursor : Qt::CrossCursor);
    setScreen(screen);
    setGeometry(screen->geometry());
}

bool OverlayPanel::isWindowMode() const
{
    return m_state->mode.kind == SelectionOverlay::Mode::Kind::window;
}

// The lit part in this panel's coordinates. On a screen at (1920, 0), a drag from (2000, 100) to
// (2300, 300) gives x 80, y 100, 300 × 200. A hovered window is answered by every panel and may
// reach past its edges; a drag is answered only by the panel of the screen where it began.
std::optional<QRectF> OverlayPanel::hole() const
{
    const QPointF origin = m_screen->geometry().topLeft();
    if (isWindowMode()) {
        if (!m_state->hovered)
            return std::nullopt;
        return m_state->hovered->frame.translated(-origin);
    }
    if (!m_state->dragStart || !m_state->dragCurrent || m_state->dragScreen != m_screen)
        return std::nullopt;
    return ScreenGeometry::rect(*m_state->dragStart, *m_state->dragCurrent).translated(-origin);
}

// Measures the text that paintEvent() draws, with the same font and pixel ratio; if the two
// differed, the background would no longer fit and refresh() would repaint the wrong area.
QRectF OverlayPanel::sizeLabelFrame(const QRectF &hole) const
{
    const QFontMetricsF metrics(CaptureLooks::font(CaptureLooks::Text::sizeLabel));
    const QString text = OverlayGeometry::sizeLabelText(hole, m_screen->devicePixelRatio());
    return OverlayGeometry::sizeLabelFrame(hole, QSizeF(metrics.horizontalAdvance(text), metrics.height()), height());
}

QRect OverlayPanel::litArea() const
{
    const std::optional<QRectF> lit = hole();
    if (!lit)
        return {};
    QRectF area = *lit;
    if (!isWindowMode())
        area = area.united(sizeLabelFrame(*lit));
    // Rounded outwards to whole pixels first, then widened by 3: a left edge at 80.5 becomes 80
    // and then 77, a right edge at 380.2 becomes 381 and then 384.
    return area.toAlignedRect().adjusted(-repaintMargin, -repaintMargin, repaintMargin, repaintMargin);
}

void OverlayPanel::refresh()
{
    const QRect lit = litArea();
    // The old area needs painting as well as the new one, or the former outline and label would
    // stay on the screen. With nothing lit the new part is empty and only the old one is dimmed
    // again.
    update(QRegion(m_lastLit).united(lit));
    m_lastLit = lit;
}

void OverlayPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_image.isNull())
        painter.drawImage(QPointF(0, 0), m_image);
    else
        painter.fillRect(rect(), Qt::black);
    painter.fillRect(rect(), CaptureLooks::color(isWindowMode() ? Color::windowDim : Color::areaDim, *this));

    std::optional<QRectF> lit = hole();
    if (!lit)
        return;
    // A window reaching onto another screen is lit there too, each panel its part.
    lit = lit->intersected(QRectF(rect()));
    // The hole shows the frozen screen as it is.
    const qreal scale = m_image.devicePixelRatio();
    // The target is in logical units, the source in image pixels. At scale 2 a hole at (80, 100)
    // of 300 × 200 reads 600 × 400 pixels from (160, 200).
    if (!m_image.isNull())
        painter.drawImage(*lit, m_image, QRectF(lit->topLeft() * scale, lit->size() * scale));
    painter.setRenderHint(QPainter::Antialiasing);
    if (isWindowMode()) {
        painter.fillRect(*lit, CaptureLooks::color(Color::windowHighlight, *this));
        painter.setPen(QPen(CaptureLooks::color(Color::windowBorder, *this), 3));
        // Half the pen's width of 3 is taken off each side, so the border stays inside the
        // window's frame.
        painter.drawRect(lit->adjusted(1.5, 1.5, -1.5, -1.5));
        return;
    }
    painter.setPen(QPen(CaptureLooks::color(Color::selectionBorder, *this), 1));
    // Here the outline goes half a pixel outwards instead, leaving the selected pixels uncovered.
    painter.drawRect(lit->adjusted(-0.5, -0.5, 0.5, 0.5));

    const QRectF label = sizeLabelFrame(*lit);
    QPainterPath background;
    background.addRoundedRect(label, 4, 4);
    painter.fillPath(background, CaptureLooks::color(Color::sizeLabelBackground, *this));
    painter.setPen(CaptureLooks::color(Color::sizeLabelText, *this));
    painter.setFont(CaptureLooks::font(CaptureLooks::Text::sizeLabel));
    painter.drawText(QRectF(label.topLeft() + OverlayGeometry::sizeLabelTextOffset, label.size()),
                     Qt::AlignLeft | Qt::AlignTop, OverlayGeometry::sizeLabelText(*lit, m_screen->devicePixelRatio()));
}

void OverlayPanel::updateHovered(const QPointF &point)
{
    const std::optional<WindowCandidate> found = OverlayGeometry::hoveredCandidate(m_state->mode.candidates, point);
    // Most moves stay over the same window; leaving here spares the repaint. Moving off all
    // candidates counts as a change and clears the highlight.
    if (found == m_state->hovered)
        return;
    m_state->hovered = found;
    if (onChange)
        onChange();
}

// A right click cancels in both modes. With the left button, a window is chosen on the press
// itself, and a press over no candidate leaves the overlay open; an area only begins here, with
// start and current point equal, and is settled on release.
void OverlayPanel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        finish(std::nullopt);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (isWindowMode()) {
        // A click without a move before it still picks the window under it.
        updateHovered(event->globalPosition());
        if (m_state->hovered)
            finish(SelectionOverlay::Selection::ofWindow(*m_state->hovered));
        return;
    }
    m_state->dragScreen = m_screen;
    m_state->dragStart = event->globalPosition();
    m_state->dragCurrent = event->globalPosition();
    if (onChange)
        onChange();
}

void OverlayPanel::mouseMoveEvent(QMouseEvent *event)
{
    if (isWindowMode()) {
        updateHovered(event->globalPosition());
        return;
    }
    // Without a press on an overlay there is no drag to extend, and a move after the button is up
    // must not stretch the last one.
    if (!m_state->dragScreen || !(event->buttons() & Qt::LeftButton))
        return;
    // The drag stays on the screen where it began.
    m_state->dragCurrent = ScreenGeometry::clamp(event->globalPosition(), QRectF(m_state->dragScreen->geometry()));
    if (onChange)
        onChange();
}

void OverlayPanel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || isWindowMode() || !m_state->dragScreen)
        return;
    // The drag ends where the button went up, even without a move to there first.
    m_state->dragCurrent = ScreenGeometry::clamp(event->globalPosition(), QRectF(m_state->dragScreen->geometry()));
    endDrag();
}

void OverlayPanel::endDrag()
{
    if (!m_state->dragStart || !m_state->dragCurrent || !m_state->dragScreen)
        return;
    if (const auto area = OverlayGeometry::acceptedArea(*m_state->dragStart, *m_state->dragCurrent)) {
        finish(SelectionOverlay::Selection::area(*area, DisplayIdentity::displayID(*m_state->dragScreen)));
        return;
    }
    // The area was not accepted, so the overlay stays open for another try. dragScreen may keep
    // its value: hole() shows nothing without a start point, and the next press sets all three
    // again.
    m_state->dragStart.reset();
    m_state->dragCurrent.reset();
    if (onChange)
        onChange();
}

void OverlayPanel::keyPressEvent(QKeyEvent *event)
{
    // Only Escape does something; no other key reaches anything else.
    event->accept();
    if (event->key() == Qt::Key_Escape)
        finish(std::nullopt);
}

// An empty selection means cancelled. The callback is copied before the call, so a handler that
// clears or replaces onFinish doesn't destroy the function that is running. The mouse and key
// handlers touch no member after finish(), a rule to keep, since the handler may take the panel
// down.
void OverlayPanel::finish(std::optional<SelectionOverlay::Selection> selection)
{
    if (const auto finishing = onFinish)
        finishing(std::move(selection));
}

} // namespace glimpsehold
