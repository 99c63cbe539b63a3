#include "capture/CaptureLooks.h"

#include <QPainter>
#include <QWidget>

namespace glimpsehold::CaptureLooks {

namespace {

bool isDark(const QWidget &widget)
{
    return widget.palette().color(QPalette::Window).lightness() < 128;
}

QColor white(qreal level, qreal alpha = 1)
{
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}

// The desktop offers no accent colour to read on Linux.
const QColor accent(0x1c, 0x71, 0xd8);

QString freedesktopName(QStringView symbol)
{
    if (symbol == u"menubar.dock.rectangle")
        return u"video-display-symbolic"_qs;
    if (symbol == u"macwindow")
        return u"focus-windows-symbolic"_qs;
    if (symbol == u"rectangle.dashed")
        return u"edit-select-all-symbolic"_qs;
    return {};
}

} // namespace

QColor color(Color color, const QWidget &widget)
{
    const bool dark = isDark(widget);
    switch (color) {
    case Color::panel: return dark ? white(0.135) : white(0.985);
    case Color::panelBorder: return dark ? white(1, 0.07) : white(0, 0.08);
    case Color::text: return widget.palette().color(QPalette::WindowText);
    case Color::secondaryText: return dark ? white(1, 0.55) : white(0, 0.5);
    case Color::keyBadge: return dark ? white(1, 0.06) : white(0, 0.06);
    case Color::divider: return dark ? white(1, 0.1) : white(0, 0.1);
    case Color::areaDim: return white(0, 0.28);
    case Color::windowDim: return white(0, 0.12);
    case Color::selectionBorder: return Qt::white;
    case Color::windowHighlight: {
        QColor fill = accent;
        fill.setAlphaF(0.25f);
        return fill;
    }
    case Color::windowBorder: return accent;
    case Color::sizeLabelText: return Qt::white;
    case Color::sizeLabelBackground: return white(0, 0.7);
    }
    return {};
}

QFont font(Text text)
{
    QFont font;
    switch (text) {
    case Text::headline:
        font.setPixelSize(13);
        font.setWeight(QFont::DemiBold);
        break;
    case Text::body: font.setPixelSize(13); break;
    case Text::keyLetter:
        font.setPixelSize(13);
        font.setWeight(QFont::DemiBold);
        break;
    case Text::caption: font.setPixelSize(10); break;
    case Text::sizeLabel:
        font.setPixelSize(11);
        font.setWeight(QFont::Medium);
        break;
    }
    return font;
}

QIcon symbol(QStringView name)
{
    return QIcon::fromTheme(freedesktopName(name));
}

void paintSymbol(QPainter &painter, const QRectF &frame, QStringView name, const QColor &color)
{
    const QIcon icon = symbol(name);
    if (icon.isNull())
        return;
    const qreal side = std::min(frame.width(), frame.height());
    QPixmap pixmap = icon.pixmap(QSize(int(side), int(side)), painter.device()->devicePixelRatioF());
    QPainter tint(&pixmap);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(pixmap.rect(), color);
    tint.end();
    const QRectF target(frame.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter.drawPixmap(target, pixmap, pixmap.rect());
}

} // namespace glimpsehold::CaptureLooks
