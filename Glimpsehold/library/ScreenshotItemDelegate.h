#pragma once

#include "library/LibraryWindowRules.h"
#include "library/ScreenshotGridRules.h"
#include "shared/ScreenshotItemTexts.h"

#include <QRegion>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

namespace glimpsehold {

class LibraryModel;
class PictureCache;
class TextRecognitionCoordinator;
class ThumbnailRequests;

/// Paints one screenshot of a grid: a card (thumbnail with badges, name,
/// capture type and time, lifted while hovered, ringed while selected) or a
/// compact list row (name, capture type or missing note, pixel size, date).
/// It only draws; the grid handles clicks, keys and menus.
class ScreenshotItemDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int cardPadding = 9;
    static constexpr int thumbnailHeight = 108;
    static constexpr int thumbnailPixelSize = 700;
    static constexpr int rowHeight = 46;
    /// Card frames and rounded thumbnails kept for repainting: a few screens of cards.
    static constexpr qint64 pictureByteLimit = qint64(24) * 1024 * 1024;

    /// `isSelected` tells whether a record is the window's selection.
    ScreenshotItemDelegate(LibraryModel &library, TextRecognitionCoordinator &textRecognition,
                           ThumbnailRequests &thumbnails, std::function<bool(const QUuid &)> isSelected,
                           QObject *parent = nullptr);
    ~ScreenshotItemDelegate() override;

    void setLayout(FileLayout layout) { m_layout = layout; }
    [[nodiscard]] FileLayout layout() const { return m_layout; }
    /// The width each item gets.
    void setItemWidth(int width) { m_itemWidth = width; }
    void setReduceMotion(bool reduce) { m_reduceMotion = reduce; }
    /// Items outside `region` are not painted (none would show: each is
    /// clipped to its cell); empty paints every item.
    void setPaintRegion(const QRegion &region) { m_paintRegion = region; }

    /// The shadow of the card under the pointer, as lifted as its cell allows.
    [[nodiscard]] static ScreenshotGridRules::Shadow hoverShadow();
    /// A card's height: the thumbnail and two lines of text.
    [[nodiscard]] static int cardHeight();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    /// The card's frame inside its grid cell, which holds half the spacing on
    /// every side.
    [[nodiscard]] static QRect cardFrame(const QRect &cell);
    /// The thumbnail's frame inside a card's grid cell.
    [[nodiscard]] static QRect thumbnailFrame(const QRect &cell);

    /// What the pointer at `pointer` over the item in `cell` shows: a row's
    /// name; a card's name with its note or its size, or the help of the
    /// badge under the pointer.
    [[nodiscard]] QString toolTip(const QModelIndex &index, const QRect &cell, const QPoint &pointer) const;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    /// Forgets the pictures kept for repainting; the next paint draws them again.
    void releasePictures();

private:
    [[nodiscard]] QList<ScreenshotItemTexts::CardBadge> badges(const QUuid &id) const;
    void paintCard(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintRow(QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    LibraryModel &m_library;
    TextRecognitionCoordinator &m_textRecognition;
    ThumbnailRequests &m_thumbnails;
    std::function<bool(const QUuid &)> m_isSelected;
    FileLayout m_layout = FileLayout::cards;
    int m_itemWidth = 180;
    bool m_reduceMotion = false;
    QRegion m_paintRegion;
    std::unique_ptr<PictureCache> m_pictures; // filled while painting
};

} // namespace glimpsehold
