/*
 * Draws one theme card by hand; the button base only supplies clicks, focus and the stored title
 * text. The layout is computed twice from the same constants and font helpers: cardHeight() adds
 * up the rows and paintEvent() places them from the top down, so a row changed in one must change
 * in the other. A click does not select the card: the mark changes only through
 * setSelectedTheme(), which also keeps the spoken description in step.
 */
#include "settings/ThemeCard.h"

#include "looks/FocusRing.h"
#include "looks/Symbols.h"
#include "looks/TextStyles.h"
#include "looks/ThemeLook.h"
#include "models/Theme.h"
#include "models/ThemePickerRules.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace glimpsehold {

namespace {

constexpr int titleRowSpacing = 5;
constexpr int checkMarkSide = 14;
// Also taken off the corner radius, 12 - 3 = 9, so the ring's corners follow the card's.
constexpr double focusInset = 3; // inside the chosen card's 2-pixel border

QFont cardTitleFont()
{
    return TextStyles::font(12, QFont::Medium);
}

QFont cardNoteFont()
{
    return TextStyles::font(11);
}

// The check mark counts even while it is hidden, so selecting a card never changes its height.
int titleRowHeight()
{
    return std::max(QFontMetrics(cardTitleFont()).height(), checkMarkSide);
}

void fillRounded(QPainter &painter, const QRectF &frame, double radius, const QColor &color)
{
    QPainterPath shape;
    shape.addRoundedRect(frame, radius, radius);
    painter.fillPath(shape, color);
}

} // namespace

ThemeCard::ThemeCard(AppTheme theme, QWidget *parent) : QAbstractButton(parent), m_theme(theme)
{
    setText(title(theme));
    setAccessibleName(ThemePickerRules::accessibleName(theme));
    setAccessibleDescription(ThemePickerRules::accessibleValue(false));
    setToolTip(ThemePickerRules::helpText(theme));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ThemeCard::setSelectedTheme(bool selected)
{
    // An unchanged state costs no repaint, so the owner can call this on all its cards after each
    // theme change.
    if (selected == m_isSelected)
        return;
    m_isSelected = selected;
    setAccessibleDescription(ThemePickerRules::accessibleValue(selected));
    update();
}

int ThemeCard::cardHeight()
{
    // Fixed parts come to 2 * 9 + 56 + 8 + 8 = 90 pixels; with a title row of 15 and a note of 14
    // the card is 119 high.
    return 2 * padding + previewHeight + spacing + titleRowHeight() + spacing + QFontMetrics(cardNoteFont()).height();
}

QSize ThemeCard::sizeHint() const
{
    return {int(ThemePickerRules::minimumColumnWidth), cardHeight()};
}

void ThemeCard::paintEvent(QPaintEvent *)
{
    const ThemeLook look(this);
    const QColor accent = look.accent();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The border lies inside the shape: half its width in from the edge.
    const double borderWidth = m_isSelected ? 2 : 1;
    // A pen straddles its path: the 2-pixel border on a path 1 pixel in covers pixels 0 to 2, and
    // none of it is cut off at the widget's edge.
    const QRectF bounds = QRectF(rect()).adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2);
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.fillPath(shape, look(Theme::Shell::field));
    const QColor border = m_isSelected ? accent : look(Theme::Shell::panelBorder);
    painter.strokePath(shape, QPen(border, borderWidth));
    // Focus shows as a second ring inside the border, also on the chosen card.
    if (FocusRing::isShown(this))
        FocusRing::paint(painter, QRectF(rect()).adjusted(focusInset, focusInset, -focusInset, -focusInset),
                         cornerRadius - focusInset, look);

    const QRectF content = QRectF(rect()).adjusted(padding, padding, -padding, -padding);
    paintPreview(painter, QRectF(content.left(), content.top(), content.width(), previewHeight));

    const QRectF titleRow(content.left(), content.top() + previewHeight + spacing, content.width(), titleRowHeight());
    // A selected card's title gives up 14 + 5 = 19 pixels on the right, so a long one ends before
    // the check mark.
    const double checkSpace = m_isSelected ? checkMarkSide + titleRowSpacing : 0;
    painter.setFont(cardTitleFont());
    painter.setPen(look.text());
    painter.drawText(titleRow.adjusted(0, 0, -checkSpace, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (m_isSelected) {
        const QRectF mark(titleRow.right() - checkMarkSide, titleRow.center().y() - checkMarkSide / 2.0, checkMarkSide,
                          checkMarkSide);
        Symbols::paint(painter, mark, u"checkmark.circle.fill", accent);
    }

    const QRectF note(content.left(), titleRow.bottom() + spacing, content.width(),
                      QFontMetrics(cardNoteFont()).height());
    painter.setFont(cardNoteFont());
    painter.setPen(look.secondaryText());
    painter.drawText(note, Qt::AlignLeft | Qt::AlignVCenter, ThemePickerRules::note(m_theme));
}

void ThemeCard::paintPreview(QPainter &painter, const QRectF &frame) const
{
    const ThemeLook look(this);
    const ThemePickerRules::PreviewColors colors = ThemePickerRules::previewColors(m_theme);
    fillRounded(painter, frame, 7, look(colors.background));

    // The 56-pixel preview leaves 56 - 2 * 9 = 38 pixels of height inside its padding.
    const QRectF inner = frame.adjusted(padding, padding, -padding, -padding);
    constexpr double sideBarWidth = 7;
    constexpr double gap = 7;
    fillRounded(painter, QRectF(inner.left(), inner.top(), sideBarWidth, inner.height()), 3, look(colors.sideBar));

    const QRectF stack = inner.adjusted(sideBarWidth + gap, 0, 0, 0);
    QColor titleLine = look(colors.titleLine);
    // Scales the colour's own alpha instead of replacing it, so a translucent colour stays
    // proportionally fainter.
    titleLine.setAlphaF(titleLine.alphaF() * 0.75);
    constexpr double titleLineHeight = 4;
    constexpr double stackSpacing = 6;
    fillRounded(painter, QRectF(stack.left(), stack.top(), std::min(42.0, stack.width()), titleLineHeight), 2,
                titleLine);

    constexpr double cardGap = 5;
    const double cardTop = stack.top() + titleLineHeight + stackSpacing;
    // In a stack 110 wide each card gets (110 - 5) / 2 = 52.5 and the second starts at 57.5. The
    // lower bound of 0 keeps a very narrow preview from giving a negative width.
    const double cardWidth = std::max(0.0, (stack.width() - cardGap) / 2);
    const double cardHeight = std::max(0.0, stack.bottom() - cardTop);
    for (int index = 0; index < 2; ++index)
        fillRounded(painter, QRectF(stack.left() + index * (cardWidth + cardGap), cardTop, cardWidth, cardHeight), 4,
                    look(colors.cards));
}

} // namespace glimpsehold
