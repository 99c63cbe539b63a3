/*
 * Paints one of three small symbols with plain painter calls. All measures are fractions of the
 * largest square that fits the box, so a symbol keeps its proportions at any size. A name that is
 * neither the checkmark nor the exclamation gets the viewfinder.
 */
#include "notices/NotchNoticeSymbols.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace glimpsehold::NotchNoticeSymbols {

void paint(QPainter &painter, const QString &name, const QRectF &box, const QColor &color)
{
    const qreal side = std::min(box.width(), box.height());
    const QRectF square(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    // The floor keeps thin lines visible: a side of 14 gives 1.26, while a side of 10 would give
    // 0.9 and gets 1.2.
    const qreal stroke = std::max(1.2, side * 0.09);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (name == checkmark) {
        QPainterPath circle;
        circle.addEllipse(square.adjusted(side * 0.04, side * 0.04, -side * 0.04, -side * 0.04));
        QPainterPath tick;
        tick.moveTo(square.left() + side * 0.29, square.top() + side * 0.52);
        tick.lineTo(square.left() + side * 0.44, square.top() + side * 0.67);
        tick.lineTo(square.left() + side * 0.72, square.top() + side * 0.36);
        QPainterPathStroker stroker;
        stroker.setWidth(stroke * 1.2);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        // The tick is cut out of the disc, as the filled symbol is.
        painter.fillPath(circle.subtracted(stroker.createStroke(tick)), color);
    } else if (name == exclamation) {
        painter.setPen(QPen(color, stroke));
        painter.setBrush(Qt::NoBrush);
        // The inset of one stroke keeps the whole outline inside the square, since a pen paints
        // half its width on each side of the path.
        painter.drawEllipse(square.adjusted(stroke, stroke, -stroke, -stroke));
        painter.setPen(QPen(color, stroke * 1.1, Qt::SolidLine, Qt::RoundCap));
        const qreal x = square.center().x();
        painter.drawLine(QPointF(x, square.top() + side * 0.27), QPointF(x, square.top() + side * 0.56));
        // With a round cap a single point paints as a round dot as wide as the pen.
        painter.drawPoint(QPointF(x, square.top() + side * 0.72));
    } else {
        painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        const QRectF frame = square.adjusted(stroke, stroke, -stroke, -stroke);
        const qreal arm = side * 0.26;
        // dx and dy are signs that turn both arms inward from the corner: the top right one uses
        // -1 and 1, so its arms run left and down.
        const auto corner = [&](QPointF at, qreal dx, qreal dy) {
            painter.drawPolyline(QList<QPointF>{at + QPointF(0, dy * arm), at, at + QPointF(dx * arm, 0)});
        };
        corner(frame.topLeft(), 1, 1);
        corner(frame.topRight(), -1, 1);
        corner(frame.bottomLeft(), 1, -1);
        corner(frame.bottomRight(), -1, -1);
        const qreal lens = side * 0.17;
        painter.drawEllipse(square.center(), lens, lens);
    }
    // Gives the caller back its own pen, brush and render hints.
    painter.restore();
}

} // namespace glimpsehold::NotchNoticeSymbols
