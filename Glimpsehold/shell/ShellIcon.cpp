#include "shell/ShellIcon.h"

#include <QPainter>
#include <QPixmap>

namespace glimpsehold::ShellIcon {

namespace {
QIcon drawnViewfinder()
{
    QIcon icon;
    for (const int size : {16, 22, 32, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(u"#d8dde3"_qs), size / 11.0, Qt::SolidLine, Qt::RoundCap));
        const qreal inset = size * 0.14;
        const qreal arm = size * 0.24;
        const QRectF frame(inset, inset, size - 2 * inset, size - 2 * inset);
        // four corner brackets
        for (const auto &[corner, dx, dy] :
             {std::tuple{frame.topLeft(), 1.0, 1.0}, std::tuple{frame.topRight(), -1.0, 1.0},
              std::tuple{frame.bottomLeft(), 1.0, -1.0}, std::tuple{frame.bottomRight(), -1.0, -1.0}}) {
            painter.drawLine(corner, corner + QPointF(dx * arm, 0));
            painter.drawLine(corner, corner + QPointF(0, dy * arm));
        }
        painter.drawEllipse(frame.center(), size * 0.12, size * 0.12);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
} // namespace

QIcon menuBarIcon()
{
    return QIcon::fromTheme(u"glimpsehold"_qs, drawnViewfinder());
}

} // namespace glimpsehold::ShellIcon
