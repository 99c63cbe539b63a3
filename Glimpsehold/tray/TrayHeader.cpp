/*
 * Paints the tray's headers, closed notch and floating icon, and passes their clicks to the tray
 * controller. The two headers cache no counts or drop state: a change signal relabels the pin and
 * asks for a repaint, and paintEvent reads the current values again. Notch sizes come from the
 * presentation, which three of the widgets hold by reference, so it has to outlive them. Children
 * are placed by hand in resizeEvent, and the wings' badge is painted relative to where that put
 * the pin.
 */
#include "tray/TrayHeader.h"

#include "looks/GlimpseholdBrandIcon.h"
#include "looks/TextStyles.h"
#include "models/TrayColors.h"
#include "models/TrayHeaderRules.h"
#include "services/library/LibraryModel.h"
#include "services/tray/TrayController.h"
#include "services/tray/TrayPresentation.h"
#include "tray/TrayHeaderParts.h"
#include "looks/TrayLook.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace glimpsehold {

namespace {

// The plain header's spacing; paintEvent and resizeEvent both use headerPadding, so painted
// content and child widgets keep the same distance from the edges.
constexpr qreal headerPadding = 16;
constexpr qreal headerSpacing = 8;
constexpr qreal headerSymbol = 14;
constexpr qreal wingPadding = 10;
constexpr qreal wingSymbol = 11;

// Repaints `widget` whenever something a header shows changes.
void followTray(QWidget *widget, TrayController &tray, const std::function<void()> &refresh)
{
    // The list deduces one element type, so a signal added here needs the same signature as the
    // others. `widget` is the connection's context: the connections end with it, and a `this`
    // captured in `refresh` is not called after its widget is gone.
    for (auto signal : {&TrayController::isPinnedChanged, &TrayController::draggingCountChanged,
                        &TrayController::isDropTargetedChanged, &TrayController::dropFeedbackChanged})
        QObject::connect(&tray, signal, widget, refresh);
    // The Inbox count comes from the library and not from the controller, so the library has to be
    // followed too.
    QObject::connect(&tray.library(), &LibraryModel::recordsChanged, widget, refresh);
}

int inboxCount(const TrayController &tray)
{
    return int(tray.library().inboxCount());
}

TrayHeaderRules::Label dropStatusOf(const TrayController &tray)
{
    return TrayHeaderRules::dropStatus(tray.isDropTargeted(), tray.dropFeedback());
}

} // namespace

// --- the plain header

TrayPlainHeader::TrayPlainHeader(TrayController &tray, const TrayPresentation &presentation, bool compact,
                                 QWidget *parent)
    : QWidget(parent), m_tray(tray), m_presentation(presentation), m_compact(compact)
{
    // In this class `height` is the constant 54, which hides QWidget::height(). The centring sums
    // below use the constant.
    setFixedHeight(height);
    // A header gets either the pile or the pin. The other pointer stays null, so the other methods
    // test it before use, and pinButton() returns null on a compact header.
    if (compact) {
        m_pile = new TrayThumbnailPile(tray.library(), this);
    } else {
        m_pin = new TrayHeaderButton(this);
        connect(m_pin, &QAbstractButton::clicked, &tray, &TrayController::togglePinned);
    }
    followTray(this, tray, [this] { refresh(); });
    // The signals report later changes, so the first label and accessible name are set here.
    refresh();
}

QSize TrayPlainHeader::sizeHint() const
{
    return {m_compact ? 250 : 480, height};
}

void TrayPlainHeader::refresh()
{
    if (m_pin)
        m_pin->setLabel(TrayHeaderRules::pinButton(m_tray.isPinned()));
    // The text is painted and not held in a label, so assistive technologies learn the count from
    // this name.
    if (m_compact)
        setAccessibleName(u"Glimpsehold, "_qs + TrayHeaderRules::statusLine(inboxCount(m_tray)));
    update();
}

void TrayPlainHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Vertical centring: the pile is 32 high, so it sits at (54 - 32) / 2 = 11.
    if (m_pile)
        m_pile->move(int(headerPadding), (height - m_pile->height()) / 2);
    // The pin is set from the right edge: in a header 480 wide, the 26-wide button starts at 480 -
    // 16 - 26 = 438, with its top at 14.
    if (m_pin)
        m_pin->move(width() - int(headerPadding) - m_pin->width(), (height - m_pin->height()) / 2);
}

void TrayPlainHeader::mousePressEvent(QMouseEvent *event)
{
    // Open, the header does nothing; the island's presses move it.
    if (m_compact && !m_presentation.values().isMovable && event->button() == Qt::LeftButton) {
        m_tray.toggleCollapsed();
        event->accept();
        return;
    }
    // An ignored press goes on to the parent widget, which is how a press on a movable tray or on
    // the open header gets past this one.
    event->ignore();
}

void TrayPlainHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal middle = height / 2.0;
    qreal x = headerPadding;
    if (m_compact) {
        // The pile is a child widget that paints itself; here its width is just skipped.
        x += TrayThumbnailPile::pileSize.width();
    } else {
        TrayLook::paintSymbol(painter, QPointF(x + headerSymbol / 2, middle), headerSymbol, u"square.stack.3d.up",
                              TrayColors::secondaryText());
        x += headerSymbol;
    }
    // The text column starts at 16 + 40 + 8 = 64 beside the pile and at 16 + 14 + 8 = 38 beside
    // the symbol.
    x += headerSpacing;

    const int count = inboxCount(m_tray);
    const TrayHeaderRules::TitleLine title = TrayHeaderRules::plainTitle(
        m_compact, m_tray.draggingCount(), m_tray.isDropTargeted(), m_tray.dropFeedback().has_value());
    const QFont titleFont = TextStyles::font(13, QFont::DemiBold);
    const QFont statusFont = TextStyles::font(10, QFont::Medium);
    // The capsule is taller than a bare line of the same font because of its padding, so the
    // height of what will really be drawn is taken before anything is placed.
    const qreal titleHeight = title.showsDropStatus ? TrayDropStatus::size(dropStatusOf(m_tray)).height()
                                                    : QFontMetricsF(titleFont).height();
    // Closed, the column is the title, a gap of 2 and the status line. With lines of 16 and 12 it
    // is 30 high, so y becomes 27 - 15 = 12 and the pair is centred as one block.
    const qreal columnHeight = m_compact ? titleHeight + 2 + QFontMetricsF(statusFont).height() : titleHeight;
    qreal y = middle - columnHeight / 2;
    qreal columnWidth = 0;
    if (title.showsDropStatus) {
        const TrayHeaderRules::Label status = dropStatusOf(m_tray);
        TrayDropStatus::paint(painter, QPointF(x, y), status);
        columnWidth = TrayDropStatus::size(status).width();
    } else {
        painter.setFont(titleFont);
        painter.setPen(TrayColors::text());
        painter.drawText(QRectF(x, y, width() - x, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, title.title);
        // The width is kept because the badge is placed right after the title, wherever the title
        // ends.
        columnWidth = QFontMetricsF(titleFont).horizontalAdvance(title.title);
    }
    if (m_compact) {
        const QString status = TrayHeaderRules::statusLine(count);
        painter.setFont(statusFont);
        painter.setPen(TrayColors::secondaryText());
        painter.drawText(QRectF(x, y + titleHeight + 2, width() - x, QFontMetricsF(statusFont).height()),
                         Qt::AlignLeft | Qt::AlignVCenter, status);
        // The closed header stops here: its status line already gives the count that the badge
        // would show.
        return;
    }
    // The badge text depends on the Inbox count and on how many tiles are being dragged; during a
    // drag the capsule also turns to the accent colour.
    const QString badge = TrayHeaderRules::countBadge(count, m_tray.draggingCount());
    const QSizeF badgeSize = TrayCountBadge::size(badge, 8, 4);
    TrayCountBadge::paint(painter, QRectF(QPointF(x + columnWidth + headerSpacing, middle - badgeSize.height() / 2),
                                          badgeSize),
                          badge, m_tray.draggingCount() > 0);
}

// --- the notch wings

TrayNotchWings::TrayNotchWings(TrayController &tray, const TrayPresentation &presentation, QWidget *parent)
    : QWidget(parent), m_tray(tray), m_presentation(presentation), m_pin(new TrayHeaderButton(this))
{
    connect(m_pin, &QAbstractButton::clicked, &tray, &TrayController::togglePinned);
    // Each connection keeps its own copy of this lambda, which captures nothing but `this`.
    auto refresh = [this] {
        m_pin->setLabel(TrayHeaderRules::pinButton(m_tray.isPinned()));
        update();
    };
    followTray(this, tray, refresh);
    // The height is fixed, but the width is just a hint, so the layout has to be told with
    // updateGeometry() to ask sizeHint() again when the expanded size changes.
    connect(&presentation, &TrayPresentation::changed, this, [this] {
        setFixedHeight(int(m_presentation.values().notchSize.height()));
        updateGeometry();
    });
    // `changed` covers later changes, so the first height is taken from the presentation directly.
    setFixedHeight(int(presentation.values().notchSize.height()));
    refresh();
}

QSize TrayNotchWings::sizeHint() const
{
    return {int(m_presentation.values().expandedSize.width()), int(m_presentation.values().notchSize.height())};
}

qreal TrayNotchWings::wingWidth() const
{
    return TrayHeaderRules::wingWidth(m_presentation.values().expandedSize.width(),
                                      m_presentation.values().notchSize.width());
}

void TrayNotchWings::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const qreal w = wingWidth();
    // The right wing ends after both wings and the notch between them. With wings of 150 and a
    // notch of 180 that is 480, and the 26-wide pin starts at 480 - 10 - 26 = 444.
    const qreal rightWingEnd = 2 * w + m_presentation.values().notchSize.width();
    m_pin->move(int(rightWingEnd - wingPadding) - m_pin->width(), (height() - m_pin->height()) / 2);
}

void TrayNotchWings::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = wingWidth();
    const qreal middle = height() / 2.0;

    // The left wing: the title, or the capsule.
    const TrayHeaderRules::TitleLine title =
        TrayHeaderRules::wingTitle(m_tray.draggingCount(), m_tray.isDropTargeted(), m_tray.dropFeedback().has_value());
    qreal x = wingPadding;
    painter.save();
    // The capsule is not shortened to fit, so the clip keeps it from running under the notch. The
    // save and restore around it keep the clip from cutting off the badge in the right wing.
    painter.setClipRect(QRectF(0, 0, w, height()));
    if (title.showsDropStatus) {
        const TrayHeaderRules::Label status = dropStatusOf(m_tray);
        TrayDropStatus::paint(painter, QPointF(x, middle - TrayDropStatus::size(status).height() / 2), status);
    } else {
        // A wing too narrow for the symbol gives that room to the title, which then starts at 10
        // and not at 10 + 11 + 6 = 27.
        if (TrayHeaderRules::wingShowsSymbol(w)) {
            TrayLook::paintSymbol(painter, QPointF(x + wingSymbol / 2, middle), wingSymbol, u"square.stack.3d.up",
                                  TrayColors::secondaryText());
            x += wingSymbol + 6;
        }
        const QFont font = TextStyles::font(11, QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(TrayColors::text());
        // What is left between the title's start and the wing's right padding: 100 - 10 - 27 = 63
        // in a wing of 100 with the symbol. A wing narrower than 20 would make it negative, so it
        // stops at 0.
        const qreal room = std::max(0.0, w - wingPadding - x);
        painter.drawText(QRectF(x, 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(font).elidedText(title.title, Qt::ElideRight, room));
    }
    painter.restore();

    // The right wing: the badge before the pin.
    if (!TrayHeaderRules::wingShowsBadge(w))
        return;
    const QString badge = TrayHeaderRules::wingBadge(int(m_tray.library().inboxCount()), m_tray.draggingCount());
    const QSizeF size = TrayCountBadge::size(badge, 6, 3);
    // The badge is measured back from the pin's left edge with a gap of 4, so longer text grows
    // towards the notch. This reads the position set in resizeEvent. Unlike in the plain header,
    // the badge keeps the hover fill during a drag.
    const qreal right = m_pin->geometry().left() - 4;
    TrayCountBadge::paint(painter, QRectF(QPointF(right - size.width(), middle - size.height() / 2), size), badge,
                          false);
}

// --- the closed notch

TrayNotchCompact::TrayNotchCompact(TrayController &tray, const TrayPresentation &presentation, QWidget *parent)
    : QAbstractButton(parent), m_presentation(presentation)
{
    setAccessibleName(u"Glimpsehold. Open screenshot tray"_qs);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, &tray, &TrayController::toggleCollapsed);
    // The widget is exactly as large as the notch, so it has to be resized whenever the
    // presentation changes; toSize() rounds fractions to whole pixels.
    connect(&presentation, &TrayPresentation::changed, this, [this] {
        setFixedSize(m_presentation.values().notchSize.toSize());
        update();
    });
    setFixedSize(presentation.values().notchSize.toSize());
}

QSize TrayNotchCompact::sizeHint() const
{
    return m_presentation.values().notchSize.toSize();
}

// Nothing is painted for a real notch, but the widget keeps its full size.
void TrayNotchCompact::paintEvent(QPaintEvent *)
{
    // Over a camera notch the hardware is the picture.
    if (m_presentation.values().isArtificialNotch)
        QPainter(this).fillRect(rect(), Qt::black);
}

// --- the island

TrayIslandIcon::TrayIslandIcon(TrayController &tray, QWidget *parent) : QAbstractButton(parent)
{
    setFixedSize(side, side);
    setAccessibleName(u"Glimpsehold tray"_qs);
    setAccessibleDescription(u"Open the screenshot tray"_qs);
    setFocusPolicy(Qt::NoFocus);
    // The panel tells a click from a drag of the island; assistive
    // technologies still press the button.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QAbstractButton::clicked, &tray, &TrayController::revealFromMenu);
    m_pulseAnimation.setDuration(220);
    m_pulseAnimation.setEasingCurve(QEasingCurve::InOutCubic);
    // The animation just moves m_pulse; paintEvent derives both the size of the mark and the
    // ring's opacity from it.
    connect(&m_pulseAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pulse = value.toReal();
        update();
    });
}

void TrayIslandIcon::setPulsing(bool pulsing, bool reduceMotion)
{
    // Asking again for the current state does not restart the animation. A changed `reduceMotion`
    // therefore takes effect at the next switch of `pulsing`.
    if (pulsing == m_pulsing)
        return;
    m_pulsing = pulsing;
    m_scales = !reduceMotion;
    // Stopped before the jump below, or a running animation would go on to overwrite m_pulse.
    m_pulseAnimation.stop();
    const qreal target = pulsing ? 1 : 0;
    if (reduceMotion) {
        m_pulse = target;
        update();
        return;
    }
    // Starting from the current value lets a pulse turn back halfway without a jump: stopped at
    // 0.4, it runs from 0.4 down to 0.
    m_pulseAnimation.setStartValue(m_pulse);
    m_pulseAnimation.setEndValue(target);
    m_pulseAnimation.start();
}

void TrayIslandIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF center = QRectF(rect()).center();
    // This local `side` hides the widget's 44. The mark is 32 at rest and 32 × 1.06 = 33.92 at
    // full pulse; under reduced motion it stays at 32.
    const qreal side = 32 * (m_scales ? 1 + 0.06 * m_pulse : 1);
    const QRectF mark(center.x() - side / 2, center.y() - side / 2, side, side);
    // When the brand icon reports that it could not paint, a symbol takes its place, at a size
    // that does not pulse.
    if (!GlimpseholdBrandIcon::paint(painter, mark))
        TrayLook::paintSymbol(painter, center, 23, u"camera.viewfinder", TrayLook::accent());
    if (m_pulse <= 0)
        return;
    QColor ring = TrayLook::accent();
    // The ring fades with the pulse, from nothing through 0.425 halfway to 0.85.
    ring.setAlphaF(float(0.85 * m_pulse));
    QPainterPath shape;
    // The inset is half the 1.5 pen, so the whole stroke lies within the widget and its outer half
    // is not cut off.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 14, 14);
    painter.strokePath(shape, QPen(ring, 1.5));
}

} // namespace glimpsehold
