/*
 * Paints the rows of a folder list and tells the view how tall they are. Each paint asks the model
 * for the row's kind and goes to the title or the folder painter. A folder row is filled from both
 * ends inwards: symbol at the left, count and thumbnails at the right, name and path in what
 * remains. Thumbnails are asked for while painting, so a row can first appear without its images;
 * thumbnailArrived then tells the view to paint again. Colours are looked up on each paint, so a
 * theme change needs nothing more than a repaint.
 */
#include "library/FolderFinderDelegate.h"

#include "library/ThumbnailRequests.h"
#include "looks/Symbols.h"
#include "looks/TextStyles.h"
#include "looks/ThemeLook.h"
#include "models/SystemColors.h"
#include "services/folderfinder/FolderFinderListModel.h"
#include "services/folderfinder/FolderFinderStyle.h"
#include "services/library/TextFolding.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

namespace glimpsehold {

namespace {

using FinderRoles = FolderFinderListModel;

// Names kept apart from other files': the library compiles in unity batches.
struct FinderRowMetrics {
    static constexpr int inset = 12; // left and right inside a row
    static constexpr int gap = 2;    // above and below each row's fill
    static constexpr int cornerRadius = 11;
    static constexpr int symbolWidth = 24;
    static constexpr int symbolSide = 18;
    static constexpr int columnSpacing = 12;
    static constexpr int thumbnailOverlap = 12;
    // Counts narrower than this share one column width, so the thumbnails before them line up from
    // row to row.
    static constexpr int countMinWidth = 18;
};

QFont finderNameFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(14);
    return font;
}

} // namespace

FolderFinderDelegate::FolderFinderDelegate(ThumbnailView::Loader loader, QObject *parent)
    : QStyledItemDelegate(parent)
{
    // Without a loader m_thumbnails stays null, which paintThumbnails() and releaseThumbnails()
    // both check. The test has to come before the loader is moved from.
    if (!loader)
        return;
    m_thumbnails = new ThumbnailRequests(thumbnailPixels, std::move(loader), this);
    connect(m_thumbnails, &ThumbnailRequests::arrived, this, &FolderFinderDelegate::thumbnailArrived);
}

QSize FolderFinderDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const bool title = index.data(FinderRoles::KindRole).value<FinderRoles::Kind>() == FinderRoles::Kind::title;
    // The width of 0 leaves the row's breadth to the view; only the height counts here.
    return {0, title ? FolderFinderListing::titleHeight : FolderFinderListing::rowHeight};
}

void FolderFinderDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // paintFolder() changes the opacity and the transform and does not put them back, so this pair
    // of save and restore keeps them from leaking into the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.data(FinderRoles::KindRole).value<FinderRoles::Kind>() == FinderRoles::Kind::title)
        paintTitle(*painter, option, index);
    else
        paintFolder(*painter, option, index);
    painter->restore();
}

void FolderFinderDelegate::paintTitle(QPainter &painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    const ThemeLook look(option.widget);
    QFont font = TextStyles::font(TextStyle::caption2, option.font);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(look.color(&ThemePalette::secondary, SystemColors::secondaryLabel()));
    painter.drawText(option.rect.adjusted(FinderRowMetrics::inset, 0, -FinderRowMetrics::inset, 0),
                     Qt::AlignLeft | Qt::AlignBottom, index.data().toString());
}

void FolderFinderDelegate::paintFolder(QPainter &painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index) const
{
    if (rowProgress) {
        // At a progress of 0.25 the row is a quarter opaque and stands three quarters of
        // hiddenRowDrop away from its place. Only the opacity is clamped; the offset follows the
        // progress even outside 0 to 1.
        const double progress = rowProgress(index.data(FinderRoles::ListingRowRole).toInt());
        painter.setOpacity(std::clamp(progress, 0.0, 1.0));
        painter.translate(0, FolderFinderStyle::hiddenRowDrop * (1 - progress));
    }
    const ThemeLook look(option.widget);
    const QColor accent = look.color(&ThemePalette::accent, SystemColors::accent());
    const QColor secondary = look.color(&ThemePalette::secondary, SystemColors::secondaryLabel());
    const QRectF row = QRectF(option.rect).adjusted(0, FinderRowMetrics::gap, 0, -FinderRowMetrics::gap);
    const qreal centreY = row.center().y();

    if (index.data(FinderRoles::SelectedRole).toBool()) {
        // The accent at 16 % is used when the theme has no selection colour of its own.
        QColor fallback = look(SystemColors::accent());
        fallback.setAlphaF(0.16f);
        QPainterPath fill;
        fill.addRoundedRect(row, FinderRowMetrics::cornerRadius, FinderRowMetrics::cornerRadius);
        painter.fillPath(fill, look.color(&ThemePalette::selected, fallback));
        QPainterPath bar;
        // Half of the bar's 22 px height is taken off the centre, which keeps it centred in rows
        // of any height.
        bar.addRoundedRect(QRectF(row.left() + 2, centreY - 11, 3, 22), 1.5, 1.5);
        painter.fillPath(bar, accent);
    }

    qreal left = row.left() + FinderRowMetrics::inset;
    qreal right = row.right() - FinderRowMetrics::inset;
    constexpr qreal side = FinderRowMetrics::symbolSide;
    // The 18 px symbol is centred in its 24 px column, so it starts 3 px in; the text then begins
    // 12 + 24 + 12 = 48 px from the row's left edge.
    Symbols::paint(painter,
                   QRectF(left + (FinderRowMetrics::symbolWidth - side) / 2.0, centreY - side / 2.0, side, side),
                   u"folder.fill", accent);
    left += FinderRowMetrics::symbolWidth + FinderRowMetrics::columnSpacing;

    // The count at the trailing edge, then the thumbnails before it.
    const QFont captionFont = TextStyles::font(TextStyle::caption, option.font);
    const QFontMetricsF captionMetrics(captionFont);
    const QString count = QString::number(index.data(FinderRoles::CountRole).value<qsizetype>());
    const qreal countWidth =
        std::max<qreal>(FinderRowMetrics::countMinWidth, captionMetrics.horizontalAdvance(count));
    painter.setFont(captionFont);
    painter.setPen(secondary);
    painter.drawText(QRectF(right - countWidth, row.top(), countWidth, row.height()),
                     Qt::AlignRight | Qt::AlignVCenter, count);
    right -= countWidth + FinderRowMetrics::columnSpacing;
    const QStringList thumbnails = index.data(FinderRoles::ThumbnailPathsRole).toStringList();
    // From here `right` is the edge still free for text. With a count 18 px wide it stands 42 px
    // from the row's right edge; three thumbnails take 78 px and a 12 px gap, making 132. The
    // check also matters to paintThumbnails(), whose arithmetic needs at least one path.
    if (!thumbnails.isEmpty())
        right = paintThumbnails(painter, thumbnails, right, centreY, look) - FinderRowMetrics::columnSpacing;
    right -= 8; // the least room between the text and what follows it

    // The name over its path.
    const QFont name = finderNameFont(option.font);
    const QFontMetricsF nameMetrics(name);
    const qreal textHeight = nameMetrics.height() + 2 + captionMetrics.height();
    // A narrow row could leave less than nothing between the two edges, so the width stops at 0.
    const qreal width = std::max<qreal>(0, right - left);
    const QRectF nameFrame(left, centreY - textHeight / 2, width, nameMetrics.height());
    const QRectF pathFrame(left, nameFrame.bottom() + 2, width, captionMetrics.height());

    QTextLayout layout(index.data().toString(), name);
    QList<QTextLayout::FormatRange> formats;
    // The ranges count characters of the display text laid out above, so the model must compute
    // them on that same string.
    for (const TextRange &range : index.data(FinderRoles::MatchRangesRole).value<QList<TextRange>>()) {
        QTextLayout::FormatRange format;
        format.start = int(range.start);
        format.length = int(range.length);
        format.format.setFontWeight(QFont::Bold);
        format.format.setForeground(look(SystemColors::accent()));
        formats << format;
    }
    layout.setFormats(formats);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e6); // one line: what does not fit is clipped
    layout.endLayout();
    painter.save();
    // The clip lies within its own save and restore, or it would cut off the path drawn below the
    // name.
    painter.setClipRect(nameFrame);
    painter.setPen(look.color(&ThemePalette::text, SystemColors::label()));
    layout.draw(&painter, nameFrame.topLeft());
    painter.restore();

    painter.setFont(captionFont);
    painter.setPen(secondary);
    painter.drawText(pathFrame, Qt::AlignLeft | Qt::AlignVCenter,
                     captionMetrics.elidedText(index.data(FinderRoles::ShownPathRole).toString(), Qt::ElideMiddle,
                                               pathFrame.width()));
}

qreal FolderFinderDelegate::paintThumbnails(QPainter &painter, const QStringList &paths, qreal right, qreal centreY,
                                            const ThemeLook &look) const
{
    const QColor edge = look(SystemColors::windowBackground());
    const qreal step = thumbnailSize.width() - FinderRowMetrics::thumbnailOverlap;
    // Each further thumbnail shows 34 - 12 = 22 px of itself. Three of them span 34 + 2 × 22 = 78
    // px, with left edges at 0, 22 and 44 from `left`, and the last one ends exactly at `right`.
    const qreal left = right - thumbnailSize.width() - step * qreal(paths.size() - 1);
    // The newest lies on top: drawn last.
    for (qsizetype n = paths.size() - 1; n >= 0; --n) {
        const QRectF frame(left + step * qreal(n), centreY - thumbnailSize.height() / 2.0, thumbnailSize.width(),
                           thumbnailSize.height());
        QPainterPath shape;
        shape.addRoundedRect(frame, 4, 4);
        // A missing image is passed on as a null QImage, so the frame keeps its place in the row
        // until the image arrives.
        const std::optional<QImage> image = m_thumbnails ? m_thumbnails->thumbnail(paths.at(n)).image : std::nullopt;
        painter.save();
        painter.setClipPath(shape);
        ThumbnailView::paint(painter, frame, image.value_or(QImage()), false, false, look);
        painter.restore();
        painter.setPen(QPen(edge, 1.5));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path: moving in by half of 1.5 px keeps the edge inside the
        // frame, and the radius shrinks from 4 to 3.25 to stay parallel with the clip.
        painter.drawRoundedRect(frame.adjusted(0.75, 0.75, -0.75, -0.75), 3.25, 3.25);
    }
    return left;
}

void FolderFinderDelegate::releaseThumbnails()
{
    if (!m_thumbnails)
        return;
    // Only the contents go; the request object stays, so painting can use it again.
    m_thumbnails->keepOnly({});
    m_thumbnails->keepImagesOnly({});
}

} // namespace glimpsehold
