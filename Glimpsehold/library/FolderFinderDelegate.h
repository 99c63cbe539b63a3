#pragma once

#include "looks/ThumbnailView.h"

#include <QStyledItemDelegate>

#include <functional>

namespace glimpsehold {

class ThemeLook;
class ThumbnailRequests;

/// Draws the folder finder's rows: the listing's title in small capitals,
/// then each folder with its name (the query's words in bold), its path, its
/// newest screenshots and how many it holds; the highlighted row on a rounded
/// fill with a bar at its leading edge.
class FolderFinderDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    /// Thumbnails come from `loader`; without one, rows show none.
    explicit FolderFinderDelegate(ThumbnailView::Loader loader, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    /// Lets go of the thumbnails it holds and gives up the loads not yet
    /// started: the finder is closed, and the app stays in the tray for days.
    /// Rows painted later ask for theirs again.
    void releaseThumbnails();

    /// How far each row of the listing has come in, 0 to 1; all the way when unset.
    std::function<double(int row)> rowProgress;

    static constexpr QSize thumbnailSize{34, 24};
    static constexpr int thumbnailPixels = 120;

signals:
    /// A thumbnail came in: the rows that show it need painting.
    void thumbnailArrived();

private:
    void paintTitle(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintFolder(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    /// Lays the thumbnails out leftwards from `right`; returns their left edge.
    qreal paintThumbnails(QPainter &painter, const QStringList &paths, qreal right, qreal centreY,
                          const ThemeLook &look) const;

    ThumbnailRequests *m_thumbnails = nullptr; // none without a loader
};

} // namespace glimpsehold
