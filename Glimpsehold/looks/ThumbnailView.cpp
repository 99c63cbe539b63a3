#include "looks/ThumbnailView.h"

#include "looks/Symbols.h"
#include "looks/TextStyles.h"
#include "looks/ThemeLook.h"
#include "models/SystemColors.h"
#include "models/Theme.h"
#include "services/images/ThumbnailLoader.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>

namespace glimpsehold {

namespace {

Q_LOGGING_CATEGORY(lcThumbnails, "local.glimpsehold.native.thumbnails")

QCoro::Task<std::optional<QImage>> fromSharedLoader(QString path, int maxPixelSize)
{
    return ThumbnailLoader::shared().thumbnail(std::move(path), maxPixelSize);
}

// Nobody awaits a view's load: what escapes it would be lost, so it ends here
// as a failed load.
QCoro::Task<std::optional<QImage>> guarded(ThumbnailView::Loader loader, QString path, int maxPixelSize)
{
    try {
        // Made outside co_await: g++ 12 may destroy an argument temporary twice there.
        QCoro::Task<std::optional<QImage>> answer = loader(std::move(path), maxPixelSize);
        co_return co_await std::move(answer);
    } catch (const std::exception &error) {
        qCWarning(lcThumbnails) << "thumbnail failed:" << error.what();
        co_return std::nullopt;
    }
}

} // namespace

ThumbnailView::ThumbnailView(QString path, int maxPixelSize, bool fill, QWidget *parent, Loader loader)
    : QWidget(parent)
    , m_path(std::move(path))
    , m_maxPixelSize(maxPixelSize)
    , m_fill(fill)
    , m_loader(loader ? std::move(loader) : Loader(&fromSharedLoader))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&ThemeRuntime::shared(), &ThemeRuntime::selectedChanged, this, qOverload<>(&QWidget::update));
}

QString ThumbnailView::missingText()
{
    return u"Image file is missing"_qs;
}

void ThumbnailView::setPath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    if (isVisible())
        load();
}

void ThumbnailView::setFill(bool fill)
{
    if (fill == m_fill)
        return;
    m_fill = fill;
    update();
}

void ThumbnailView::setCornerRadius(double radius)
{
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    // Rounded corners leave what lies behind them showing.
    setAttribute(Qt::WA_OpaquePaintEvent, radius <= 0);
    update();
}

void ThumbnailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_requestedPath != m_path)
        load();
}

void ThumbnailView::load()
{
    m_requestedPath = m_path;
    const QString path = m_path;
    // The answer reaches the view only while it exists: connect() watches it
    // through a QPointer, and apply() drops an answer for another file.
    QCoro::connect(guarded(m_loader, path, m_maxPixelSize), this,
                   [this, path](std::optional<QImage> answer) { apply(path, std::move(answer)); });
}

void ThumbnailView::apply(const QString &path, std::optional<QImage> answer)
{
    // An answer for a file the view no longer shows is dropped.
    if (path != m_path)
        return;
    m_failed = !answer || answer->isNull();
    m_image = m_failed ? QImage() : std::move(*answer);
    setToolTip(m_failed ? missingText() : QString());
    update();
}

QRectF ThumbnailView::imageFrame() const
{
    const QSizeF frame = size();
    QSizeF scaled = m_image.size();
    scaled.scale(frame, m_fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    // Filling keeps the top edge, so tall screenshots show their top part.
    const double x = (frame.width() - scaled.width()) / 2;
    const double y = m_fill ? 0 : (frame.height() - scaled.height()) / 2;
    return {QPointF(x, y), scaled};
}

void ThumbnailView::paintEvent(QPaintEvent *)
{
    if (m_cornerRadius <= 0) {
        QPainter painter(this);
        paintContent(painter);
        return;
    }
    // A clip path has hard edges: the content is drawn apart and filled into
    // the rounded shape, whose edge is smoothed.
    const qreal ratio = devicePixelRatioF();
    QImage content((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    content.setDevicePixelRatio(ratio);
    {
        QPainter contentPainter(&content);
        paintContent(contentPainter);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.fillPath(shape, QBrush(content));
}

void ThumbnailView::paintContent(QPainter &painter) const
{
    const ThemeLook look(this);
    painter.fillRect(rect(), look(Theme::Card::thumbnailBackdrop()));
    if (!m_image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipRect(rect());
        painter.drawImage(imageFrame(), m_image);
    } else if (m_failed) {
        const double side = QFontMetricsF(TextStyles::font(TextStyle::title2)).height();
        QRectF symbol(0, 0, side, side);
        symbol.moveCenter(QRectF(rect()).center());
        Symbols::paint(painter, symbol, u"photo.badge.exclamationmark",
                       look.color(&ThemePalette::secondary, SystemColors::secondaryLabel()));
    }
}

} // namespace glimpsehold
