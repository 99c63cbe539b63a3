/*
 * Draws the current notice from the state in NotchNoticePresentation and repaints when that state
 * signals a change. A new notice passes through noticeChanged(), which starts the count or
 * greeting animation, and a change of visibility through presentedChanged(), which drives m_shown.
 * That one value sets the opacity, scale and offset of everything painted. The two buttons are
 * child widgets outside the painting, so setShown() and layoutButtons() have to keep them in step
 * with it. cardLayout() supplies the same measures to the painted card and to the buttons.
 */
#include "notices/NotchNoticeView.h"

#include "looks/GlimpseholdBrandIcon.h"
#include "looks/TextStyles.h"
#include "looks/ThemePrimaryButton.h"
#include "looks/ThemeRuntime.h"
#include "models/TrayColors.h"
#include "notices/NotchNoticePlacement.h"
#include "notices/NotchNoticeSymbols.h"
#include "looks/TrayGlassBackground.h"
#include "looks/TrayHoverButton.h"
#include "looks/TrayLook.h"
#include "looks/TraySilhouette.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace glimpsehold {

using namespace std::chrono_literals;
using Kind = NotchNotice::Kind;

namespace {

QString symbolFor(Kind kind)
{
    switch (kind) {
    case Kind::welcome:
        return NotchNoticeSymbols::viewfinder;
    case Kind::ready:
    case Kind::capture:
        return NotchNoticeSymbols::checkmark;
    case Kind::permission:
    case Kind::failure:
        return NotchNoticeSymbols::exclamation;
    }
    // Reached only by a value outside the enumerators; leaving out a default case lets the
    // compiler warn when a new kind is not handled.
    return NotchNoticeSymbols::exclamation;
}

// The startup card's measures.
constexpr qreal cardSidePadding = 20;
constexpr qreal cardBottomPadding = 12;
constexpr qreal cardSpacing = 8;
constexpr qreal cardSymbolSize = 16;
constexpr qreal badgeHorizontalPadding = 7;
constexpr qreal badgeVerticalPadding = 3;
// The greeting's measures.
constexpr qreal brandSize = 34;
constexpr qreal brandSpacing = 10;
constexpr auto revealDelay = 160ms;
// The capture wings' measures.
constexpr qreal wingPadding = 10;
constexpr qreal wingSymbolSize = 14;

const QString enableCaptureText = u"Enable capture"_qs;
const QString openLibraryText = u"Open library"_qs;
const QString menuBarHint = u"Capture from the menu bar"_qs;

} // namespace

// The measures of one startup card in the view's coordinates, computed afresh on each call. An
// empty optional means that part is not shown; badge and hint are never both set.
struct NotchNoticeView::CardLayout {
    QRectF symbol;
    QRectF title;
    QStringList detailLines;
    QPointF detailOrigin;
    qreal detailLineHeight = 0;
    std::optional<QRectF> badge;
    std::optional<QRectF> hint;
    std::optional<QRectF> button;
};

// Builds the buttons hidden and connects the animations and the presentation's signals. The
// presentation is held by reference and must outlive the view.
NotchNoticeView::NotchNoticeView(NotchNoticePresentation &presentation, std::function<void()> enableCapture,
                                 std::function<void()> openLibrary, Clock &clock, QWidget *parent)
    : QWidget(parent), m_presentation(presentation), m_revealDelay(clock),
      m_enableCapture(new ThemePrimaryButton(enableCaptureText, this)),
      m_openLibrary(new TrayHoverButton(openLibraryText, this)),
      m_enableCaptureOpacity(new QGraphicsOpacityEffect(m_enableCapture)),
      m_openLibraryOpacity(new QGraphicsOpacityEffect(m_openLibrary))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_enableCapture->setAccessibleName(enableCaptureText);
    m_enableCapture->setFocusPolicy(Qt::NoFocus);
    m_enableCapture->setFont(TextStyles::font(11, QFont::Medium));
    m_openLibrary->setFont(TextStyles::font(11, QFont::Medium));
    m_openLibrary->setFocusPolicy(Qt::NoFocus);
    // The painter's opacity does not reach child widgets, so each button fades through its own
    // effect, which setShown() updates.
    m_enableCapture->setGraphicsEffect(m_enableCaptureOpacity);
    m_openLibrary->setGraphicsEffect(m_openLibraryOpacity);
    m_enableCapture->hide();
    m_openLibrary->hide();
    // The callback is moved into the connection and may be empty, in which case a click does
    // nothing.
    connect(m_enableCapture, &QAbstractButton::clicked, this, [enableCapture = std::move(enableCapture)] {
        if (enableCapture)
            enableCapture();
    });
    connect(m_openLibrary, &QAbstractButton::clicked, this, [openLibrary = std::move(openLibrary)] {
        if (openLibrary)
            openLibrary();
    });

    connect(&m_shownAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setShown(v.toReal()); });
    m_revealAnimation.setDuration(1000);
    QEasingCurve reveal(QEasingCurve::BezierSpline);
    // The two control points give a quick start and a long, soft finish; the segment has to end at
    // (1, 1) for the curve to be complete.
    reveal.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1.0, 1.0));
    m_revealAnimation.setEasingCurve(reveal);
    connect(&m_revealAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_brandReveal = v.toReal();
        update();
    });
    m_countAnimation.setDuration(280);
    m_countAnimation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_countAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_countProgress = v.toReal();
        update();
    });

    connect(&m_presentation, &NotchNoticePresentation::noticeChanged, this, &NotchNoticeView::noticeChanged);
    connect(&m_presentation, &NotchNoticePresentation::geometryChanged, this, [this] {
        layoutButtons();
        update();
    });
    connect(&m_presentation, &NotchNoticePresentation::isPresentedChanged, this, &NotchNoticeView::presentedChanged);
    connect(&ThemeRuntime::shared(), &ThemeRuntime::selectedChanged, this, qOverload<>(&QWidget::update));
    // The signals report only later changes, so the state already in the presentation is taken
    // over here, once the buttons, effects and animations are ready.
    noticeChanged();
    setShown(m_presentation.isPresented() ? 1 : 0);
}

// The scale, offset and brandReveal() read the flag directly, so the repaint shows their resting
// values at once. A fade that is already running goes on to its end.
void NotchNoticeView::setReduceMotion(bool on)
{
    m_reduceMotion = on;
    m_openLibrary->setReduceMotion(on);
    update();
}

qreal NotchNoticeView::contentScale() const
{
    // Grows from 0.98 when hidden to 1 when shown; halfway it is 0.99.
    return m_reduceMotion ? 1.0 : 0.98 + 0.02 * m_shown;
}

qreal NotchNoticeView::contentOffset() const
{
    // Starts 3 above the resting place and settles at 0; halfway it is -1.5.
    return m_reduceMotion ? 0.0 : -3.0 * (1.0 - m_shown);
}

// The one place that changes m_shown, so the buttons' opacity and position never lag behind the
// painted content.
void NotchNoticeView::setShown(qreal shown)
{
    m_shown = shown;
    m_enableCaptureOpacity->setOpacity(shown);
    m_openLibraryOpacity->setOpacity(shown);
    layoutButtons();
    update();
}

// Compares the new kind with m_lastKind to choose the animation, so m_lastKind may be updated only
// after those checks.
void NotchNoticeView::noticeChanged()
{
    const auto &notice = m_presentation.notice();
    const std::optional<Kind> kind = notice ? std::optional(notice->kind) : std::nullopt;
    if (kind == Kind::capture) {
        // The number rolls only between two captures in a row with different counts. Going from 3
        // to 4 stores 3 as the previous count and rolls; the first capture after another kind
        // shows its number at once.
        const bool counted = m_lastKind == Kind::capture && notice->count != m_countTarget;
        m_previousCount = m_countTarget;
        m_countTarget = notice->count;
        m_countAnimation.stop();
        m_countProgress = 1;
        if (counted && !m_reduceMotion) {
            m_countProgress = 0;
            m_countAnimation.setStartValue(0.0);
            m_countAnimation.setEndValue(1.0);
            m_countAnimation.start();
        }
    }
    // A greeting replaced by another greeting does not start its reveal again.
    if (kind == Kind::ready && m_lastKind != Kind::ready)
        restartReveal();
    // A reveal still waiting for its delay is dropped once another kind has taken over.
    if (kind != Kind::ready)
        m_revealDelay.cancel();
    m_lastKind = kind;

    QString name;
    if (notice && notice->kind == Kind::capture)
        name = u"Added to Inbox. %1."_qs.arg(notice->detail);
    else if (notice)
        name = notice->title;
    // With no notice the name is empty, which clears what the last notice left for screen readers.
    setAccessibleName(name);
    layoutButtons();
    update();
}

// Moves m_shown to its target, at once when there is no motion or motion is reduced, otherwise
// with the presentation's duration and easing.
void NotchNoticeView::presentedChanged()
{
    const bool presented = m_presentation.isPresented();
    const qreal target = presented ? 1.0 : 0.0;
    m_shownAnimation.stop();
    const auto &motion = m_presentation.presentedMotion();
    if (!motion || m_reduceMotion) {
        setShown(target);
    } else {
        m_shownAnimation.setDuration(int(motion->duration.count()));
        m_shownAnimation.setEasingCurve(motion->easing);
        // Starts from the present value, so a fade reversed at 0.6 runs from 0.6 down to 0 without
        // a jump.
        m_shownAnimation.setStartValue(m_shown);
        m_shownAnimation.setEndValue(target);
        m_shownAnimation.start();
    }
    // Showing the greeting plays its reveal from the beginning; hiding it stops the reveal.
    if (m_lastKind == Kind::ready)
        restartReveal();
}

// Ends any reveal under way first, so two can't overlap. When the notice is hidden it returns
// without touching m_brandReveal, and the greeting fades out as it last looked.
void NotchNoticeView::restartReveal()
{
    m_revealDelay.cancel();
    m_revealAnimation.stop();
    if (!m_presentation.isPresented())
        return;
    if (m_reduceMotion) {
        m_brandReveal = 1;
        update();
        return;
    }
    m_brandReveal = 0;
    update();
    m_revealDelay.startAfter(revealDelay, [this] {
        // Checked again because the notice may have been hidden during the delay.
        if (!m_presentation.isPresented())
            return;
        m_revealAnimation.setStartValue(0.0);
        m_revealAnimation.setEndValue(1.0);
        m_revealAnimation.start();
    });
}

// Breaks the text into lines with QTextLayout. With a limit of 2 and text that needs three lines,
// the first is kept as it is and the second receives everything that remains, shortened to the
// width. Empty text or a limit below 1 gives no lines.
QStringList NotchNoticeView::wrappedLines(const QString &text, const QFont &font, qreal width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty() || maxLines <= 0)
        return lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width has to be set before the line's length is read, since only then does the
        // layout decide where the line breaks.
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            // The last allowed line takes the rest of the text, elided.
            const QString rest = text.mid(line.textStart()).simplified();
            // Text that fits is returned whole, so the ellipsis appears only when something is
            // left over.
            lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// Stacks a title row, the detail lines and an action row, and centres them in the height below the
// notch. There must be a notice, since it is dereferenced unchecked; both callers make sure of
// that.
NotchNoticeView::CardLayout NotchNoticeView::cardLayout() const
{
    CardLayout layout;
    const auto &notice = *m_presentation.notice();
    const QSizeF size = m_presentation.size();
    const qreal notchHeight = m_presentation.notchSize().height();
    const qreal width = size.width() - 2 * cardSidePadding;

    const QFontMetricsF titleMetrics(TextStyles::font(13, QFont::DemiBold));
    const QFont detailFont = TextStyles::font(11, QFont::Normal);
    const QFontMetricsF detailMetrics(detailFont);
    // A permission request or a welcome may use three lines and has the taller card; the others
    // have two.
    const int maxLines = notice.needsPermission || notice.kind == Kind::welcome ? 3 : 2;
    layout.detailLines = wrappedLines(notice.detail, detailFont, width, maxLines);
    layout.detailLineHeight = detailMetrics.lineSpacing();

    const qreal titleRow = std::max(cardSymbolSize, titleMetrics.height());
    const qreal detailHeight = layout.detailLines.size() * layout.detailLineHeight;
    // The default QSize is invalid, with a height of -1. The action row then takes the badge's
    // height, and the isValid() check below leaves the button unset.
    const QSize buttonSize = notice.needsPermission ? m_enableCapture->sizeHint()
                             : notice.kind == Kind::failure ? m_openLibrary->sizeHint()
                                                            : QSize();
    const QFont badgeFont = TextStyles::font(11, QFont::DemiBold);
    const qreal badgeHeight = QFontMetricsF(badgeFont).height() + 2 * badgeVerticalPadding;
    const qreal actionRow = std::max<qreal>(buttonSize.height(), badgeHeight);
    const qreal column = notchHeight + titleRow + cardSpacing + detailHeight + cardSpacing + actionRow +
                         cardBottomPadding;
    // The column includes the notch, so only spare height is shared out. With a height of 180, a
    // notch of 32 and a column of 142, the content starts at 19 + 32 = 51. A column that is too
    // tall starts right under the notch.
    qreal y = std::max(0.0, (size.height() - column) / 2) + notchHeight;
    if (notchHeight > 0)
        y = std::max(y, notchHeight);

    const qreal left = cardSidePadding;
    layout.symbol = QRectF(left, y + (titleRow - cardSymbolSize) / 2, cardSymbolSize, cardSymbolSize);
    layout.title = QRectF(layout.symbol.right() + cardSpacing, y, width - cardSymbolSize - cardSpacing, titleRow);
    y += titleRow + cardSpacing;
    layout.detailOrigin = QPointF(left, y);
    y += detailHeight + cardSpacing;

    if (notice.shortcut) {
        const qreal badgeWidth =
            QFontMetricsF(badgeFont).horizontalAdvance(*notice.shortcut) + 2 * badgeHorizontalPadding;
        // Both the badge and the button are centred in the action row, so they line up whichever
        // is taller.
        layout.badge = QRectF(left, y + (actionRow - badgeHeight) / 2, std::ceil(badgeWidth), badgeHeight);
    } else if (notice.kind != Kind::failure) {
        const QFontMetricsF hintMetrics(TextStyles::font(10, QFont::Normal));
        // The extra 1 leaves room for a fractional text width.
        layout.hint = QRectF(left, y, hintMetrics.horizontalAdvance(menuBarHint) + 1, actionRow);
    }
    if (buttonSize.isValid())
        layout.button = QRectF(left + width - buttonSize.width(), y + (actionRow - buttonSize.height()) / 2,
                               buttonSize.width(), buttonSize.height());
    return layout;
}

// Shows at most one button and places it. The permission request comes first: a failure that needs
// permission offers to enable capture, not to open the library. cardLayout() picks the button size
// in the same order, and the two choices must stay alike.
void NotchNoticeView::layoutButtons()
{
    const auto &notice = m_presentation.notice();
    const bool startupCard = notice && notice->kind != Kind::ready && notice->kind != Kind::capture;
    const bool wantsEnable = startupCard && notice->needsPermission;
    const bool wantsLibrary = startupCard && !notice->needsPermission && notice->kind == Kind::failure;
    m_enableCapture->setVisible(wantsEnable);
    m_openLibrary->setVisible(wantsLibrary);
    if (!wantsEnable && !wantsLibrary)
        return;
    const auto layout = cardLayout();
    if (!layout.button)
        return;
    QWidget *button = wantsEnable ? static_cast<QWidget *>(m_enableCapture) : m_openLibrary;
    // The painter's translation does not move child widgets, so the offset is added here; toRect()
    // rounds to the whole coordinates a widget needs.
    const QRectF at = layout.button->translated(0, contentOffset());
    button->setGeometry(at.toRect());
}

void NotchNoticeView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

// Paints from back to front: glass, then the notice's content, then the border. The area comes
// from the presentation's size, and nothing is drawn while that is empty.
void NotchNoticeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF area(QPointF(0, 0), m_presentation.size());
    if (area.isEmpty())
        return;
    painter.setOpacity(m_shown);
    // Scaled about the top centre, and lifted a little while hidden.
    painter.translate(area.center().x(), contentOffset());
    // With a width of 380 and a scale of 0.98 the left edge lands at 190 - 186.2 = 3.8, while the
    // top edge stays at the offset.
    painter.scale(contentScale(), contentScale());
    painter.translate(-area.center().x(), 0);

    const QPainterPath outline = TraySilhouette{m_presentation.notchSize()}.path(area);
    painter.save();
    // Keeps the glass and the content inside the silhouette, whose shape depends on the notch
    // size.
    painter.setClipPath(outline);
    TrayGlassBackground::paint(painter, area, m_translucent);
    if (const auto &notice = m_presentation.notice()) {
        switch (notice->kind) {
        case Kind::capture:
            paintWings(painter, *notice);
            break;
        case Kind::ready:
            paintReadyCard(painter, *notice);
            break;
        case Kind::welcome:
        case Kind::permission:
        case Kind::failure:
            paintStartupCard(painter, *notice);
            break;
        }
    }
    painter.restore();
    // Drawn after the clip is lifted, because the line lies half outside the outline and that half
    // would be cut off.
    painter.strokePath(outline, QPen(TrayColors::border(), 0.5));
}

// Splits the width into a left wing for the symbol, a middle, and a right wing for the count.
void NotchNoticeView::paintWings(QPainter &painter, const NotchNotice &notice)
{
    const QSizeF size = m_presentation.size();
    const QSizeF notch = m_presentation.notchSize();
    const QFont titleFont = TextStyles::font(12, QFont::Medium);
    // The middle is the notch itself when there is one; otherwise it is made wide enough for the
    // title.
    const qreal middle =
        notch.height() > 0 ? notch.width() : std::ceil(QFontMetricsF(titleFont).horizontalAdvance(notice.title));
    // A panel 300 wide around a notch of 200 leaves (300 - 20 - 200) / 2 = 40 for each wing. The
    // lower limit of 0 covers a panel too narrow for its middle.
    const qreal wing = std::max(0.0, (size.width() - 2 * wingPadding - middle) / 2);
    const QRectF left(wingPadding, 0, wing, size.height());
    const QRectF centre(left.right(), 0, middle, size.height());
    const QRectF right(centre.right(), 0, wing, size.height());

    NotchNoticeSymbols::paint(painter, symbolFor(notice.kind),
                              QRectF(left.center() - QPointF(wingSymbolSize / 2, wingSymbolSize / 2),
                                     QSizeF(wingSymbolSize, wingSymbolSize)),
                              TrayLook::accent());
    painter.setPen(TrayColors::text());
    // Text behind a notch could not be seen, so the title is drawn only on a free panel.
    if (!(notch.height() > 0)) {
        painter.setFont(titleFont);
        painter.drawText(centre, Qt::AlignCenter, notice.title);
    }
    painter.setFont(TextStyles::font(12, QFont::DemiBold));
    if (m_countProgress >= 1) {
        painter.drawText(right, Qt::AlignCenter, QString::number(notice.count));
        return;
    }
    // The old number rises away as the new one rises into place.
    const qreal travel = size.height() * 0.5;
    painter.save();
    painter.setClipRect(right);
    // setOpacity() replaces the painter's value, so the present one is kept and multiplied in;
    // without it the numbers would ignore the fade of the whole notice.
    const qreal opacity = painter.opacity();
    painter.setOpacity(opacity * (1 - m_countProgress));
    // At a progress of 0.25 and a height of 38 the old number stands 4.75 higher at 75% opacity,
    // and the new one 14.25 lower at 25%.
    painter.drawText(right.translated(0, -travel * m_countProgress), Qt::AlignCenter,
                     QString::number(m_previousCount));
    painter.setOpacity(opacity * m_countProgress);
    painter.drawText(right.translated(0, travel * (1 - m_countProgress)), Qt::AlignCenter,
                     QString::number(notice.count));
    painter.restore();
}

// Lays out the brand mark and the title as one centred row and uses brandReveal() to slide the
// mark aside while the title appears.
void NotchNoticeView::paintReadyCard(QPainter &painter, const NotchNotice &notice)
{
    const QSizeF size = m_presentation.size();
    const qreal notchHeight = m_presentation.notchSize().height();
    const qreal titleWidth = NotchNoticePlacement::readyTitleWidth(notice.title);
    const qreal reveal = brandReveal();
    // Centres the row in the space below the notch; at the height the placement gives, none is
    // spare and the row starts right under the notch.
    const qreal rowTop = notchHeight + std::max(0.0, (size.height() - notchHeight - NotchNoticePlacement::readyBodyHeight) / 2);
    const qreal rowHeight = NotchNoticePlacement::readyBodyHeight;
    const qreal rowWidth = brandSize + brandSpacing + titleWidth;
    const qreal rowLeft = (size.width() - rowWidth) / 2;

    // At 0 the mark stands alone in the centre. For a title 150 wide the row is 194 wide and the
    // shift is 80, so the mark's middle is at 80 + 17 = 97, half the row. At 1 the shift is gone.
    const qreal shift = (1 - reveal) * (brandSpacing + titleWidth) * 0.5;
    const QRectF brand(rowLeft + shift, rowTop + (rowHeight - brandSize) / 2, brandSize, brandSize);
    // When the brand icon reports that it painted nothing, the viewfinder takes its place.
    if (!GlimpseholdBrandIcon::paint(painter, brand))
        NotchNoticeSymbols::paint(painter, NotchNoticeSymbols::viewfinder, brand, TrayLook::accent());

    const QRectF title(rowLeft + brandSize + brandSpacing, rowTop, titleWidth, rowHeight);
    painter.save();
    // Uncovers the title from its left edge; IntersectClip keeps the silhouette's clip in force as
    // well.
    painter.setClipRect(QRectF(title.left(), title.top(), title.width() * reveal, title.height()),
                        Qt::IntersectClip);
    painter.setOpacity(painter.opacity() * reveal);
    painter.setFont(NotchNoticePlacement::readyTitleFont());
    painter.setPen(TrayColors::text());
    painter.drawText(title, Qt::AlignVCenter | Qt::AlignLeft, notice.title);
    painter.restore();
}

// Paints the parts cardLayout() measured, with the same fonts used there; a font changed in one
// place only would no longer fit its box. The button is a widget and paints itself.
void NotchNoticeView::paintStartupCard(QPainter &painter, const NotchNotice &notice)
{
    const CardLayout layout = cardLayout();
    NotchNoticeSymbols::paint(painter, symbolFor(notice.kind), layout.symbol, TrayLook::accent());

    const QFont titleFont = TextStyles::font(13, QFont::DemiBold);
    painter.setFont(titleFont);
    painter.setPen(TrayColors::text());
    painter.drawText(layout.title, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetricsF(titleFont).elidedText(notice.title, Qt::ElideRight, layout.title.width()));

    painter.setFont(TextStyles::font(11, QFont::Normal));
    painter.setPen(TrayColors::secondaryText());
    // Drawing text at a point sets its baseline, so the ascent is added to reach it from the top
    // of each line.
    const qreal ascent = QFontMetricsF(painter.font()).ascent();
    for (qsizetype i = 0; i < layout.detailLines.size(); ++i)
        painter.drawText(layout.detailOrigin + QPointF(0, ascent + i * layout.detailLineHeight), layout.detailLines[i]);

    if (layout.badge) {
        QPainterPath capsule;
        capsule.addRoundedRect(*layout.badge, layout.badge->height() / 2, layout.badge->height() / 2);
        painter.fillPath(capsule, TrayColors::hover());
        painter.setFont(TextStyles::font(11, QFont::DemiBold));
        painter.setPen(TrayColors::text());
        // The shortcut can be dereferenced here because cardLayout() sets a badge only when the
        // notice has one.
        painter.drawText(*layout.badge, Qt::AlignCenter, *notice.shortcut);
    } else if (layout.hint) {
        painter.setFont(TextStyles::font(10, QFont::Normal));
        painter.setPen(TrayColors::secondaryText());
        painter.drawText(*layout.hint, Qt::AlignVCenter | Qt::AlignLeft, menuBarHint);
    }
}

} // namespace glimpsehold
