#pragma once

#include <QCoro/QCoroTask>
#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>
#include <stop_token>

class QPainter;

namespace glimpsehold {

class ThemeLook;

/// A screenshot's image at small or medium size, wherever one is shown (tray
/// tiles, the naming preview, the library's cards and rows). It asks the
/// thumbnail loader for a reduced image off the GUI thread, shows the backdrop
/// while it waits and a warning symbol when the file cannot be read. It has no
/// size of its own: its user gives it one.
class ThumbnailView : public QWidget {
    Q_OBJECT
public:
    /// Where thumbnails come from: the shared ThumbnailLoader unless a test
    /// passes its own. A load whose `giveUp` is stopped before it starts may
    /// be skipped (ThumbnailLoader::thumbnail).
    using Loader =
        std::function<QCoro::Task<std::optional<QImage>>(QString path, int maxPixelSize, std::stop_token giveUp)>;

    /// `fill` crops the image to cover the frame (keeping its top edge);
    /// otherwise the whole image is fitted inside it.
    ThumbnailView(QString path, int maxPixelSize, bool fill, QWidget *parent = nullptr, Loader loader = {});

    /// The shared ThumbnailLoader as a Loader.
    [[nodiscard]] static Loader sharedLoader();
    /// Runs `loader`; whatever it throws is logged and ends as no image, since
    /// nobody awaits a view's load.
    [[nodiscard]] static QCoro::Task<std::optional<QImage>> guardedLoad(Loader loader, QString path,
                                                                        int maxPixelSize,
                                                                        std::stop_token giveUp = {});

    [[nodiscard]] QString path() const { return m_path; }
    /// Loads the new file once shown; the old image stays until the answer comes.
    void setPath(const QString &path);
    [[nodiscard]] int maxPixelSize() const { return m_maxPixelSize; }
    /// Used by the next load; does not reload by itself.
    void setMaxPixelSize(int maxPixelSize) { m_maxPixelSize = maxPixelSize; }
    [[nodiscard]] bool fill() const { return m_fill; }
    void setFill(bool fill);

    [[nodiscard]] double cornerRadius() const { return m_cornerRadius; }
    /// Rounds the frame's corners (smoothly); 0, the default, keeps it square.
    void setCornerRadius(double radius);

    [[nodiscard]] bool hasImage() const { return !m_image.isNull(); }
    /// The last load gave no image: the file is missing or no image.
    [[nodiscard]] bool isFailed() const { return m_failed; }

    /// "Image file is missing".
    static QString missingText();

    /// Draws a thumbnail into `frame` as the view does: the backdrop, then the
    /// image, or the missing-file symbol once a load `failed`. For lists that
    /// paint their items themselves.
    static void paint(QPainter &painter, const QRectF &frame, const QImage &image, bool fill, bool failed,
                      const ThemeLook &look);
    /// The same inside a rounded frame with a smooth edge, drawn at `ratio`
    /// device pixels per pixel.
    static void paintRounded(QPainter &painter, const QRectF &frame, qreal radius, qreal ratio, const QImage &image,
                             bool fill, bool failed, const ThemeLook &look);

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void load();
    void apply(const QString &path, std::optional<QImage> answer);
    [[nodiscard]] static QRectF imageFrame(const QRectF &frame, QSizeF image, bool fill);
    void paintContent(QPainter &painter) const;

    QString m_path;
    int m_maxPixelSize;
    bool m_fill;
    double m_cornerRadius = 0;
    Loader m_loader;
    QImage m_image;
    bool m_failed = false;
    std::optional<QString> m_requestedPath; // the path of the last load started
};

} // namespace glimpsehold
