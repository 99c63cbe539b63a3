#pragma once

#include "models/TrayHeaderRules.h"

#include <QAbstractButton>
#include <QHash>
#include <QImage>
#include <QUuid>
#include <QWidget>

namespace glimpsehold {

class LibraryModel;

/// A small icon button of the tray's headers (the pin): the symbol in a
/// 26 × 26 rounded square, its title as help text and accessible name.
class TrayHeaderButton final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 26;

    explicit TrayHeaderButton(QWidget *parent = nullptr);
    void setLabel(const TrayHeaderRules::Label &label);
    [[nodiscard]] const TrayHeaderRules::Label &label() const { return m_label; }
    [[nodiscard]] QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TrayHeaderRules::Label m_label;
};

/// The drop-status capsule that stands in a header's title line during a
/// file drag and after an import.
namespace TrayDropStatus {
/// Its size for `label`.
[[nodiscard]] QSizeF size(const TrayHeaderRules::Label &label);
/// Paints it with its top left at `origin`.
void paint(QPainter &painter, QPointF origin, const TrayHeaderRules::Label &label);
} // namespace TrayDropStatus

/// The count badge: text in a capsule, on the hover fill or, while tiles are
/// dragged out, on the accent.
namespace TrayCountBadge {
[[nodiscard]] QSizeF size(const QString &text, qreal horizontalPadding, qreal verticalPadding);
void paint(QPainter &painter, const QRectF &frame, const QString &text, bool onAccent);
} // namespace TrayCountBadge

/// The closed plain header's pile of the three newest Inbox thumbnails, each
/// leaning further back; the viewfinder symbol when the Inbox is empty.
class TrayThumbnailPile final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize pileSize{40, 32};

    explicit TrayThumbnailPile(LibraryModel &library, QWidget *parent = nullptr);
    [[nodiscard]] QSize sizeHint() const override { return pileSize; }
    /// The records shown, newest first.
    [[nodiscard]] const QList<QUuid> &shown() const { return m_shown; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    LibraryModel &m_library;
    QList<QUuid> m_shown;
    QHash<QUuid, QString> m_paths;
    /// Thumbnails by record; an entry with a null image failed to load.
    QHash<QUuid, QImage> m_images;
};

} // namespace glimpsehold
