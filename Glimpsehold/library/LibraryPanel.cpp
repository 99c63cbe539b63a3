#include "library/LibraryPanel.h"

#include "looks/ThemeLook.h"
#include "models/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace glimpsehold {

namespace {

QPainterPath panelShape(const QRectF &frame)
{
    QPainterPath shape;
    shape.addRoundedRect(frame, LibraryPanel::cornerRadius, LibraryPanel::cornerRadius);
    return shape;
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
    void paintEvent(QPaintEvent *) override
    {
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

void LibraryPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(panelShape(QRectF(rect())), ThemeLook(this)(m_fill));
}

} // namespace glimpsehold
