#include "library/LibraryPanel.h"

#include "looks/ThemeLook.h"
#include "models/Theme.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace glimpsehold {

namespace {

QPainterPath panelShape(const QRectF &frame)
{
    QPainterPath shape;
    shape.addRoundedRect(frame, LibraryPanel::cornerRadius, LibraryPanel::cornerRadius);
    return shape;
}

// The pixels a corner's curve, its smoothing or the border may touch.
constexpr int edgeWidth = int(LibraryPanel::cornerRadius) + 1;

// The panel less its four corner squares.
QRegion insideCorners(const QRect &frame)
{
    return QRegion(frame.adjusted(edgeWidth, 0, -edgeWidth, 0)) + QRegion(frame.adjusted(0, edgeWidth, 0, -edgeWidth));
}

// Lies over the content: cuts its corners and draws the border above it.
class PanelEdge final : public QWidget {
public:
    explicit PanelEdge(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // Repaints of what lies under the edge's inside (cards of the grid)
        // reach it too; they have nothing of the edge to draw.
        if (rect().adjusted(edgeWidth, edgeWidth, -edgeWidth, -edgeWidth).contains(event->region().boundingRect()))
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ThemeLook look(this);
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        painter.fillPath(outside.subtracted(panelShape(QRectF(rect()))), look(Theme::Shell::chrome));
        const QRectF inner = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath border;
        border.addRoundedRect(inner, LibraryPanel::cornerRadius - 0.5, LibraryPanel::cornerRadius - 0.5);
        painter.strokePath(border, QPen(look(Theme::Shell::panelBorder), 1));
    }
};

} // namespace

LibraryPanel::LibraryPanel(Fill fill, QWidget *parent) : QWidget(parent), m_fill(fill)
{
    m_edge = new PanelEdge(this);
}

void LibraryPanel::setContent(QWidget *content)
{
    delete m_content;
    m_content = content;
    if (content) {
        content->setParent(this);
        content->setGeometry(rect());
        content->show();
    }
    m_edge->raise();
}

void LibraryPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(rect());
    m_edge->setGeometry(rect());
    m_edge->raise();
}

void LibraryPanel::paintEvent(QPaintEvent *event)
{
    // Only the corners are round: the rest of what needs painting is a plain
    // fill. The smooth fill of the whole shape, redone under every repaint of
    // a few cards, goes down Qt's path for large shapes, which splits the
    // blend across its thread pool and waits for it.
    QPainter painter(this);
    const QColor fill = ThemeLook(this)(m_fill);
    const QRegion inside = insideCorners(rect());
    for (const QRect &plain : event->region() & inside)
        painter.fillRect(plain, fill);
    const QRegion corners = event->region() - inside;
    if (corners.isEmpty())
        return;
    painter.setClipRegion(corners);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(panelShape(QRectF(rect())), fill);
}

} // namespace glimpsehold
