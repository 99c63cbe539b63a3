#pragma once

#include "models/ScreenshotRecord.h"

#include <QWidget>

#include <optional>

namespace glimpsehold {

class AppIcon;
class ThumbnailView;

/// One capsule under the preview: an optional icon and one line of text.
class NamingChip final : public QWidget {
    Q_OBJECT
public:
    explicit NamingChip(QWidget *parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    /// Plain text with a symbol before it, or none.
    void setSymbol(const QString &symbol, const QString &text);
    /// The application's icon and name.
    void setApplication(const SourceApp &app);
    /// Text alone.
    void setText(const QString &text);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    [[nodiscard]] bool hasIcon() const;
    [[nodiscard]] QRectF iconFrame() const;

    QString m_text;
    QString m_symbol;
    AppIcon *m_appIcon;
};

/// The top of the naming panel: the screenshot, fitted, and under it chips
/// for where it came from and its size. Shows; decides nothing and takes no focus.
class NamingPreview final : public QWidget {
    Q_OBJECT
public:
    static constexpr int pictureHeight = 230;
    static constexpr int maxPixelSize = 1200;
    static constexpr double pictureCornerRadius = 12;
    /// Room at the sides for the picture's shadow; the panel lays the preview out without a margin of its own.
    static constexpr int sideMargin = 16;

    /// The origin chip: the capture mode's symbol and title, "Imported" for
    /// an import, none for a capture that carries no mode.
    struct Origin {
        QString symbol;
        QString text;
        friend bool operator==(const Origin &, const Origin &) = default;
    };
    [[nodiscard]] static std::optional<Origin> origin(const ScreenshotRecord &record);
    /// "1920 × 1080": plain digits, no grouping.
    [[nodiscard]] static QString sizeText(const ScreenshotRecord &record);

    explicit NamingPreview(QWidget *parent = nullptr);

    /// Shows `record`, whose library image is at `imagePath`.
    void setRecord(const ScreenshotRecord &record, const QString &imagePath);

    [[nodiscard]] ThumbnailView *picture() const { return m_picture; }
    /// The chips shown, in order.
    [[nodiscard]] QList<NamingChip *> visibleChips() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyShadowColor();

    ThumbnailView *m_picture;
    NamingChip *m_appChip;
    NamingChip *m_originChip;
    NamingChip *m_sizeChip;
};

} // namespace glimpsehold
