#include "looks/ThumbnailView.h"

#include "looks/Symbols.h"
#include "looks/TextStyles.h"
#include "looks/ThemeLook.h"
#include "models/Theme.h"
#include "services/images/ThumbnailLoader.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>

namespace glimpsehold {

namespace {

Q_LOGGING_CATEGORY(lcThumbnails, "local.glimpsehold.native.thumbnails")

// Clears what lies outside rounded corners of `radius` pixels, smoothly; only
// the four corner squares are touched.
void cutCorners(QImage &content, qreal radius)
{
    const qreal width = content.width();
    const qreal height = content.height();
    radius = std::min({radius, width / 2, height / 2});
    if (radius <= 0)
        return;
    QPainterPath corner;
    corner.moveTo(0, 0);
    corner.lineTo(radius, 0);
    corner.arcTo(QRectF(0, 0, 2 * radius, 2 * radius), 90, 90);
    corner.closeSubpath();
    QPainter painter(&content);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    for (const QTransform &place : {QTransform(), QTransform(-1, 0, 0, 1, width, 0), QTransform(1, 0, 0, -1, 0, height),
                                    QTransform(-1, 0, 0, -1, width, height)})
        painter.fillPath(place.map(corner), Qt::black);
}

} // namespace

ThumbnailView::Loader ThumbnailView::sharedLoader()
{
    return [](QString path, int maxPixelSize, std::stop_token giveUp) {
        return ThumbnailLoader::shared().thumbnail(std::move(path), maxPixelSize, std::move(giveUp));
    };
}

QCoro::Task<std::optional<QImage>> ThumbnailView::guardedLoad(Loader loader, QString path, int maxPixelSize,
                                                              std::stop_token giveUp)
{
    try {
        // Made outside co_await: g++ 12 may destroy an argument temporary twice there.
        QCoro::Task<std::optional<QImage>> answer = loader(std::move(path), maxPixelSize, std::move(giveUp));
        co_return co_await std::move(answer);
    } catch (const std::exception &error) {
        qCWarning(lcThumbnails) << "thumbnail failed:" << error.what();
        co_return std::nullopt;
    }
}

ThumbnailView::ThumbnailView(QString path, int maxPixelSize, bool fill, QWidget *parent, Loader loader)
    : QWidget(parent)
    , m_path(std::move(path))
    , m_maxPixelSize(maxPixelSize)
    , m_fill(fill)
    , m_loader(loader ? std::move(loader) : sharedLoader())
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
    QCoro::connect(guardedLoad(m_loader, path, m_maxPixelSize), this,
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

QRectF ThumbnailView::imageFrame(const QRectF &frame, QSizeF image, bool fill)
{
    image.scale(frame.size(), fill ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    // Filling keeps the top edge, so tall screenshots show their top part.
    const double x = (frame.width() - image.width()) / 2;
    const double y = fill ? 0 : (frame.height() - image.height()) / 2;
    return {frame.topLeft() + QPointF(x, y), image};
}

void ThumbnailView::paint(QPainter &painter, const QRectF &frame, const QImage &image, bool fill, bool failed,
                          const ThemeLook &look)
{
    painter.save();
    painter.fillRect(frame, look(Theme::Card::thumbnailBackdrop()));
    if (!image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setClipRect(frame, Qt::IntersectClip);
        painter.drawImage(imageFrame(frame, image.size(), fill), image);
    } else if (failed) {
        const double side = QFontMetricsF(TextStyles::font(TextStyle::title2)).height();
        QRectF symbol(0, 0, side, side);
        symbol.moveCenter(frame.center());
        Symbols::paint(painter, symbol, u"photo.badge.exclamationmark", look.secondaryText());
    }
    painter.restore();
}

void ThumbnailView::paintEvent(QPaintEvent *)
{
    if (m_cornerRadius <= 0) {
        QPainter painter(this);
        paintContent(painter);
        return;
    }
    QPainter painter(this);
    paintRounded(painter, QRectF(rect()), m_cornerRadius, devicePixelRatioF(), m_image, m_fill, m_failed,
                 ThemeLook(this));
}

void ThumbnailView::paintRounded(QPainter &painter, const QRectF &frame, qreal radius, qreal ratio,
                                 const QImage &image, bool fill, bool failed, const ThemeLook &look)
{
    // A clip path has hard edges: the content is drawn apart at the device's
    // pixels, its corners are cut away smoothly, and it is copied as it is.
    // Each step keeps to Qt's plain paths: a smooth draw of a scaled image or a
    // textured fill of the whole shape splits its blend across Qt's thread pool
    // and waits for it; on a busy machine, a wait for other threads to be
    // scheduled with every thumbnail that arrived in the library's grid.
    const QSize pixels = (frame.size() * ratio).toSize();
    if (pixels.isEmpty())
        return;
    QImage content(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        content.setDevicePixelRatio(ratio);
        {
            QPainter contentPainter(&content);
            paint(contentPainter, QRectF(QPointF(), frame.size()), image, fill, failed, look);
        }
        content.setDevicePixelRatio(1);
    } else {
        content.fill(look(Theme::Card::thumbnailBackdrop()));
        // Only the part shown is scaled, by itself (area averaging on this
        // thread), and then copied pixel for pixel.
        const QRectF bounds{QPointF(), QSizeF(pixels)};
        const QRectF target = imageFrame(bounds, image.size(), fill);
        const QRectF shown = target.intersected(bounds);
        const qreal scale = target.width() / image.width();
        const QRect source =
            QRectF((shown.topLeft() - target.topLeft()) / scale, shown.size() / scale).toAlignedRect() & image.rect();
        const QSize size = shown.size().toSize();
        if (!source.isEmpty() && !size.isEmpty()) {
            const QImage part = source == image.rect() ? image : image.copy(source);
            QPainter contentPainter(&content);
            contentPainter.drawImage(shown.topLeft().toPoint(),
                                     part.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
    }
    cutCorners(content, radius * ratio);
    content.setDevicePixelRatio(ratio);
    painter.drawImage(frame.topLeft(), content);
}

void ThumbnailView::paintContent(QPainter &painter) const
{
    paint(painter, QRectF(rect()), m_image, m_fill, m_failed, ThemeLook(this));
}

} // namespace glimpsehold
