/*
 * Turns a folder group and three flags (expanded, hovered, reduced motion) into child thumbnails,
 * a badge text and painted content. A new group or expansion rebuilds the thumbnails and the
 * accessible texts, while hover, motion and resizing just place what is there. Widths and frames
 * are reckoned in content coordinates, which start focusRoom inside the widget: the painter is
 * shifted by that much, and the thumbnails get it added to their position. Placing and painting
 * share the same width methods, so the text, strip and chevron do not overlap.
 */
#include "library/SavedGroupHeader.h"

#include "library/SavedActions.h"
#include "looks/FocusRing.h"
#include "looks/Symbols.h"
#include "looks/TextStyles.h"
#include "looks/ThemeLook.h"
#include "looks/ThumbnailView.h"
#include "models/PathNames.h"
#include "models/Theme.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>

namespace glimpsehold {

namespace {
constexpr int headerSpacing = 14;
constexpr int iconSide = 38;
constexpr qreal iconRadius = 10;
constexpr int folderSymbolSide = 18;
constexpr int chevronSide = 12;
constexpr int minimumGap = 12;
constexpr int stripSpacing = 6;
constexpr QSize stripItem(44, 30);
constexpr qreal stripRadius = 6;
constexpr int stripPixelSize = 200;
constexpr int focusRoom = SavedGroupHeader::focusRoom;

QFont nameFont()
{
    return TextStyles::font(15, QFont::DemiBold);
}
} // namespace

SavedGroupHeader::SavedGroupHeader(std::function<QString(const ScreenshotRecord &)> originalPath, QWidget *parent)
    : QAbstractButton(parent), m_originalPath(std::move(originalPath))
{
    setCursor(Qt::ArrowCursor);
    // Tab reaches the header, but a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SavedGroupHeader::setGroup(const SavedFolderGroup &group)
{
    if (group == m_group)
        return;
    m_group = group;
    rebuildFilmstrip();
    describe();
    update();
}

void SavedGroupHeader::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    rebuildFilmstrip();
    describe();
    update();
}

void SavedGroupHeader::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    // The thumbnails are child widgets and have to be moved for the hover lift; the tile, the
    // shadows and the chevron follow from the repaint.
    placeFilmstrip();
    update();
}

void SavedGroupHeader::setReduceMotion(bool reduceMotion)
{
    m_reduceMotion = reduceMotion;
    placeFilmstrip();
    update();
}

QList<ThumbnailView *> SavedGroupHeader::filmstripThumbnails() const
{
    return m_thumbnails;
}

QString SavedGroupHeader::badgeText() const
{
    return m_badge;
}

QSize SavedGroupHeader::sizeHint() const
{
    // 38 + 14 + 200 + 10 = 262 wide and 38 + 10 = 48 high; the fixed vertical policy makes layouts
    // keep that height.
    return {iconSide + headerSpacing + 200 + 2 * focusRoom, iconSide + 2 * focusRoom};
}

QSize SavedGroupHeader::minimumSizeHint() const
{
    return {iconSide + headerSpacing + 40 + 2 * focusRoom, iconSide + 2 * focusRoom};
}

void SavedGroupHeader::describe()
{
    const QString name = m_group.displayName();
    setAccessibleName(SavedActions::groupAccessibleName(name, m_group.records.size()));
    // The full path, not abbreviated, and whether the group is open.
    setAccessibleDescription(SavedActions::groupState(m_expanded) + u". "_qs + m_group.folderPath);
    setToolTip(SavedActions::groupHelp(m_expanded));
}

void SavedGroupHeader::rebuildFilmstrip()
{
    qDeleteAll(m_thumbnails);
    m_thumbnails.clear();
    m_badge.clear();
    if (!m_expanded) {
        // strip.thumbnails must not exceed the number of records, since at() needs a valid index.
        const SavedActions::Filmstrip strip = SavedActions::filmstrip(m_group.records.size());
        for (qsizetype i = 0; i < strip.thumbnails; ++i) {
            auto *thumbnail =
                new ThumbnailView(m_originalPath(m_group.records.at(i)), stripPixelSize, true, this);
            thumbnail->setCornerRadius(stripRadius);
            // Lets a press on a thumbnail go to the header, so the whole strip acts as part of the
            // button.
            thumbnail->setAttribute(Qt::WA_TransparentForMouseEvents);
            thumbnail->resize(stripItem);
            thumbnail->show();
            m_thumbnails << thumbnail;
        }
        // No badge becomes an empty string, which the width and the painting read as none.
        m_badge = strip.badge.value_or(QString());
    }
    placeFilmstrip();
}

int SavedGroupHeader::contentWidth() const
{
    return width() - 2 * focusRoom;
}

int SavedGroupHeader::contentHeight() const
{
    return height() - 2 * focusRoom;
}

int SavedGroupHeader::fullFilmstripWidth() const
{
    // The badge counts as one more item: three thumbnails and a badge take 4 * 44 + 3 * 6 = 194.
    // The zero case avoids a negative spacing.
    const int items = int(m_thumbnails.size()) + (m_badge.isEmpty() ? 0 : 1);
    return items == 0 ? 0 : items * stripItem.width() + (items - 1) * stripSpacing;
}

// Has to ask for the full width: filmstripWidth() calls this method and would recurse. A header
// 500 wide has 490 of content and leaves 490 - 38 - 14 - 12 - 14 = 412 to share.
bool SavedGroupHeader::isFilmstripShown() const
{
    // The name and the strip share what the icon and the chevron leave.
    const int room = contentWidth() - iconSide - headerSpacing - chevronSide - headerSpacing;
    return SavedActions::filmstripFits(room, fullFilmstripWidth(), headerSpacing);
}

int SavedGroupHeader::filmstripWidth() const
{
    return isFilmstripShown() ? fullFilmstripWidth() : 0;
}

QRectF SavedGroupHeader::chevronFrame() const
{
    // Moved 2 px towards the trailing edge while a collapsed group is hovered.
    const qreal shift = (m_hovered && !m_expanded && !m_reduceMotion) ? 2 : 0;
    // In a header 500 by 48 the frame starts at 478, 13, or at 480 when shifted; its right edge
    // then lies 2 px inside the focus room.
    return QRectF(contentWidth() - chevronSide + shift, (contentHeight() - chevronSide) / 2.0, chevronSide,
                  chevronSide);
}

void SavedGroupHeader::placeFilmstrip()
{
    const int stripRight = contentWidth() - chevronSide - headerSpacing;
    // Laid out from the right: at 490 of content the strip ends at 464, and one of 194 starts at
    // 270, with items at 270, 320, 370 and 420.
    int x = stripRight - filmstripWidth();
    const int lift = (m_hovered && !m_reduceMotion) ? -1 : 0;
    const bool shown = isFilmstripShown();
    for (ThumbnailView *thumbnail : std::as_const(m_thumbnails)) {
        thumbnail->setVisible(shown);
        thumbnail->move(focusRoom + x, focusRoom + (contentHeight() - stripItem.height()) / 2 + lift);
        x += stripItem.width() + stripSpacing;
    }
}

void SavedGroupHeader::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // The width decides whether the strip fits, so resizing can show or hide thumbnails as well as
    // move them.
    placeFilmstrip();
}

void SavedGroupHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeLook look(this);
    const QColor accent = look.accent();
    const QColor secondary = look.secondaryText();

    // The folder icon on its tinted tile.
    // The content lies inside the room the focus ring takes.
    painter.translate(focusRoom, focusRoom);
    const QRectF icon(0, (contentHeight() - iconSide) / 2.0, iconSide, iconSide);
    QColor tile = accent;
    tile.setAlphaF(m_hovered ? 0.22 : 0.14);
    QPainterPath tileShape;
    tileShape.addRoundedRect(icon, iconRadius, iconRadius);
    painter.fillPath(tileShape, tile);
    QRectF symbol(0, 0, folderSymbolSide, folderSymbolSide);
    symbol.moveCenter(icon.center());
    Symbols::paint(painter, symbol, u"folder.fill", accent);

    // Name and path, which give way to the filmstrip and the chevron.
    const int textLeft = iconSide + headerSpacing;
    const int trailing = chevronSide + headerSpacing + (filmstripWidth() > 0 ? filmstripWidth() + headerSpacing : 0);
    // trailing includes a spacing of 14 before the strip, which is taken back so that minimumGap
    // replaces it. With 490 of content and a strip of 194 this is 490 - 52 - 234 - 12 + 14 = 206,
    // so the text ends at 258, 12 before the strip. A very narrow header is held at 0.
    const int textWidth = std::max(0, contentWidth() - textLeft - trailing - minimumGap + headerSpacing);
    const QFont name = nameFont();
    const QFont caption = TextStyles::font(TextStyle::caption);
    const QFontMetrics nameMetrics(name);
    const QFontMetrics captionMetrics(caption);
    const int textHeight = nameMetrics.height() + 3 + captionMetrics.height();
    const int top = (contentHeight() - textHeight) / 2;
    painter.setFont(name);
    painter.setPen(look.text());
    painter.drawText(QRect(textLeft, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     nameMetrics.elidedText(m_group.displayName(), Qt::ElideRight, textWidth));
    painter.setFont(caption);
    painter.setPen(secondary);
    const QString path = PathNames::abbreviatingHome(m_group.folderPath, QDir::homePath());
    painter.drawText(QRect(textLeft, top + nameMetrics.height() + 3, textWidth, captionMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, captionMetrics.elidedText(path, Qt::ElideMiddle, textWidth));

    // The filmstrip's frames, shadows and badge; the thumbnails draw themselves.
    const QColor border = look(Theme::Card::border);
    for (ThumbnailView *thumbnail : std::as_const(m_thumbnails)) {
        const QRectF frame =
            QRectF(thumbnail->geometry()).translated(-focusRoom, -focusRoom).adjusted(-0.5, -0.5, 0.5, 0.5);
        if (m_hovered) {
            QPainterPath shadow;
            shadow.addRoundedRect(frame.translated(0, 2), stripRadius, stripRadius);
            painter.fillPath(shadow, look(Theme::Card::shadow));
        }
    }
    // The badge is painted, not a child widget, so hiding the thumbnails does not hide it and the
    // fit is checked here. Its frame is the strip's last place.
    if (!m_badge.isEmpty() && isFilmstripShown()) {
        const QRectF badge(contentWidth() - chevronSide - headerSpacing - stripItem.width(),
                           (contentHeight() - stripItem.height()) / 2.0, stripItem.width(), stripItem.height());
        QPainterPath shape;
        shape.addRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), stripRadius, stripRadius);
        painter.fillPath(shape, look(Theme::Card::thumbnailBackdrop()));
        painter.strokePath(shape, QPen(border, 1));
        QFont badgeFont = caption;
        badgeFont.setWeight(QFont::DemiBold);
        badgeFont.setStyleHint(QFont::Monospace);
        painter.setFont(badgeFont);
        painter.setPen(secondary);
        painter.drawText(badge, Qt::AlignCenter, m_badge);
    }

    // The chevron: right while collapsed, down while expanded.
    const QRectF chevron = chevronFrame();
    // Rotating about the frame's centre needs the move there and back; 90 degrees turn clockwise,
    // as y grows downwards. save() and restore() keep the turn and the opacity from what follows.
    painter.save();
    painter.setOpacity(m_hovered ? 1.0 : 0.6);
    painter.translate(chevron.center());
    painter.rotate(m_expanded ? 90 : 0);
    painter.translate(-chevron.center());
    Symbols::paint(painter, chevron, u"chevron.right", secondary);
    painter.restore();

    if (FocusRing::isShown(this)) {
        // The ring follows the whole widget, so the shift by focusRoom is dropped first. A radius
        // of 10 + 5 = 15 keeps it parallel to the icon tile's corner.
        painter.resetTransform();
        FocusRing::paint(painter, QRectF(rect()), iconRadius + focusRoom, look);
    }
}

} // namespace glimpsehold
