/*
 * Draws a ring of spokes whose darkest one is moved on by a looping animation, started on show and
 * stopped on hide. A repaint is requested only when the leading spoke changes, and painting
 * derives every fade from it.
 */
#include "library/MiniSpinner.h"

#include "looks/ThemeLook.h"
#include "models/Theme.h"

#include <QPainter>

#include <cmath>

namespace glimpsehold {

namespace {
constexpr int spokeCount = 8;
constexpr int turnMilliseconds = 800;
} // namespace

MiniSpinner::MiniSpinner(QWidget *parent) : QWidget(parent)
{
    setFixedSize(side, side);
    setAccessibleName(u"In progress"_qs);
    m_turn.setStartValue(0);
    // The end value is the same position as 0, hence the remainder below. Each spoke leads for 800
    // / 8 = 100 ms.
    m_turn.setEndValue(spokeCount);
    m_turn.setDuration(turnMilliseconds);
    m_turn.setLoopCount(-1);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const int spoke = value.toInt() % spokeCount;
        if (spoke == m_leadingSpoke)
            return;
        m_leadingSpoke = spoke;
        update();
    });
}

void MiniSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_turn.start();
}

void MiniSpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_turn.stop();
}

void MiniSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor base = ThemeLook(this)(Theme::Shell::statusText);
    const QPointF centre = QRectF(rect()).center();
    // The inset leaves room for the round cap, which reaches 0.7 past the line's end.
    const qreal outer = side / 2.0 - 0.75;
    const qreal inner = outer * 0.45;
    for (int index = 0; index < spokeCount; ++index) {
        // The leading spoke is darkest; those behind it fade.
        const int behind = (m_leadingSpoke - index + spokeCount) % spokeCount;
        QColor color = base;
        // With spoke 2 leading, spoke 1 is 1 behind and keeps 90% of the alpha; spoke 3 is 7
        // behind and keeps 30%.
        color.setAlphaF(float(base.alphaF() * (1.0 - behind * 0.1)));
        const qreal angle = 2 * M_PI * index / spokeCount - M_PI / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.setPen(QPen(color, 1.4, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(centre + direction * inner, centre + direction * outer);
    }
}

} // namespace glimpsehold
