/*
 * Builds the tray's root view as two stacked layers, open and closed, under a click-through
 * overlay, and keeps them in step with the controller's signals. A change of presentation rebuilds
 * the header and the closed form where their kind differs, then places the layers; opening or
 * closing only cross-fades them. Values that affect the tray's height are remembered, so the
 * controller is asked to refit when one of them differs and not at each signal. File drags set the
 * drop flag on the controller, and an accepted drop starts an import that holds the tray open
 * until it ends.
 */
#include "tray/TrayRootView.h"

#include "models/TrayColors.h"
#include "platform/files/FileNames.h"
#include "services/library/LibraryModel.h"
#include "services/tray/TrayController.h"
#include "services/tray/TrayLog.h"
#include "services/tray/TrayPresentation.h"
#include "tray/TrayFooter.h"
#include "tray/TrayHeader.h"
#include "tray/TrayHitTesting.h"
#include "tray/TrayInlineForm.h"
#include "looks/TrayLook.h"
#include "looks/TraySilhouette.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGraphicsOpacityEffect>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>

namespace glimpsehold {

namespace {

// Both notch measures apply only when the presentation is notched; otherwise rebuildBands uses 0
// for them.
constexpr int notchSidePadding = 12;
constexpr int notchContentGap = 8;
// The side both places the mark in the corner and sets the size it is painted at, so the two
// cannot drift apart.
constexpr qreal gripSide = 9;
constexpr qreal gripPadding = 6;

// The files go into the Inbox while the tray holds still: it neither
// collapses nor refits until they are in.
QCoro::Task<> importHoldingOpen(QPointer<TrayController> tray, QStringList files)
{
    // Reported before the import starts, so the tray is already held when the first file goes in.
    // Each true needs its matching false at the end.
    tray->interactionChanged(true);
    try {
        QCoro::Task<int> import = tray->importDropped(std::move(files));
        co_await std::move(import);
    } catch (const std::exception &failure) {
        // The caller drops the returned task, so nobody else would see the exception. Caught here,
        // it also lets the release below run after a failure.
        qCWarning(trayLog) << "importing dropped files failed:" << failure.what();
    }
    // The controller may have been destroyed while the import was awaited; the QPointer is null
    // then and there is nothing left to release.
    if (tray)
        tray->interactionChanged(false);
}

} // namespace

/// What lies over the layers: the rim, the outline of a file drag, the grip.
/// It takes no clicks.
class TrayChrome final : public QWidget {
public:
    TrayChrome(TrayView &view, TrayController &tray, const TrayPresentation &presentation)
        : QWidget(&view), m_view(view), m_tray(tray), m_presentation(presentation)
    {
        // The overlay covers the whole view and is raised above the layers, so without this it
        // would swallow the clicks meant for the tiles and buttons.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath outline = TraySilhouette{m_presentation.values().notchSize}.path(bounds);
        if (TrayRootRules::showsRim(m_tray.isCollapsed(), m_presentation.isNotched())) {
            QLinearGradient rim(bounds.topLeft(), bounds.bottomRight());
            rim.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.18f));
            rim.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.04f));
            painter.strokePath(outline, QPen(QBrush(rim), 0.75));
        }
        // Stroked after the rim on the same path, so the accent covers it when both are shown.
        if (m_view.showsDropHighlight()) {
            QColor accent = TrayLook::accent();
            accent.setAlphaF(0.75f);
            painter.strokePath(outline, QPen(accent, 1));
        }
        if (m_tray.isCollapsed())
            return;
        // The open panel can be resized from its corner.
        painter.translate(TraySilhouette{m_presentation.values().notchSize}.cornerMarkCentre(QRectF(rect()), gripSide,
                                                                                              gripPadding));
        // The origin now lies at the mark's centre, so the turn leaves the mark in place; painted
        // at (0, 0), it lands exactly there.
        painter.rotate(-45);
        TrayLook::paintSymbol(painter, QPointF(0, 0), gripSide, u"line.3.horizontal.decrease",
                              TrayColors::secondaryText());
    }

private:
    TrayView &m_view;
    TrayController &m_tray;
    const TrayPresentation &m_presentation;
};

// The two references are kept, not owned, so the controller and the presentation must outlive this
// view. The content widget is different: it is reparented into the body and is deleted along with
// the view.
TrayView::TrayView(TrayController &tray, const TrayPresentation &presentation, QWidget *content, Options options,
                   QWidget *parent)
    : QWidget(parent), m_tray(tray), m_presentation(presentation), m_options(options),
      m_expanded(new QWidget(this)), m_expandedLayout(new QVBoxLayout(m_expanded)), m_body(new QWidget(m_expanded)),
      m_bodyLayout(new QVBoxLayout(m_body)), m_content(content), m_footer(new TrayFooterView(tray, m_expanded)),
      m_compact(new QWidget(this)), m_compactLayout(new QVBoxLayout(m_compact)),
      m_chrome(new TrayChrome(*this, tray, presentation)), m_expandedOpacity(new QGraphicsOpacityEffect(m_expanded)),
      m_compactOpacity(new QGraphicsOpacityEffect(m_compact)), m_capturePulseTask(tray.services().clock)
{
    setAcceptDrops(true);
    m_expandedLayout->setContentsMargins(0, 0, 0, 0);
    m_expandedLayout->setSpacing(0);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    m_content->setParent(m_body);
    m_bodyLayout->addWidget(m_content);
    // The stretch of 1 gives the body the spare height, while the footer keeps its own.
    m_expandedLayout->addWidget(m_body, 1);
    // The footer's answers act on the selection: pressing them must not clear it first.
    TrayHitTesting::keepSelection(m_footer);
    m_expandedLayout->addWidget(m_footer);
    m_compactLayout->setContentsMargins(0, 0, 0, 0);
    m_compactLayout->setSpacing(0);
    // Each widget takes ownership of its effect. The effects stay installed for good and are
    // switched on and off by fadeLayer.
    m_expanded->setGraphicsEffect(m_expandedOpacity);
    m_compact->setGraphicsEffect(m_compactOpacity);
    m_chrome->raise();

    // The order matters: layoutLayers reads the size hint of the closed form, which rebuildBands
    // may just have replaced.
    connect(&presentation, &TrayPresentation::changed, this, [this] {
        rebuildBands();
        layoutLayers();
        m_chrome->update();
    });
    connect(&tray, &TrayController::isCollapsedChanged, this, &TrayView::collapsedChanged);
    connect(&tray, &TrayController::saveSessionChanged, this, &TrayView::saveSessionChanged);
    // Both signals feed showsDropHighlight, which is worked out anew at each paint, so a repaint
    // of the overlay is all they need.
    connect(&tray, &TrayController::isDropTargetedChanged, m_chrome, qOverload<>(&QWidget::update));
    connect(&tray, &TrayController::draggingCountChanged, m_chrome, qOverload<>(&QWidget::update));
    connect(&tray.library(), &LibraryModel::recordsChanged, this, &TrayView::inboxChanged);
    // What else sizes the tray: the trash confirmation, the message row.
    connect(&tray, &TrayController::pendingTrashIDsChanged, this, [this] {
        const qsizetype count = m_tray.pendingTrashIDs().size();
        // Only the number counts: going from two pending items to three refits, while swapping one
        // item for another does not.
        if (std::exchange(m_pendingTrashCount, count) != count)
            m_tray.refreshContentLayout();
    });
    connect(&tray, &TrayController::messageChanged, this, [this] { m_tray.refreshContentLayout(); });
    connect(&tray.library(), &LibraryModel::lastRemovalChanged, this, [this] {
        const bool hasRemoval = m_tray.library().lastRemoval().has_value();
        // Only the presence of a removal counts, so one that replaces another leaves the size
        // alone.
        if (std::exchange(m_hadRemoval, hasRemoval) != hasRemoval)
            m_tray.refreshContentLayout();
    });

    // Taken before any signal is handled, so captures already in the Inbox do not count as new
    // arrivals and set off a pulse.
    m_inboxIDs = tray.library().inboxIDs();
    m_hadRemoval = tray.library().lastRemoval().has_value();
    m_pendingTrashCount = tray.pendingTrashIDs().size();
    rebuildBands();
    saveSessionChanged();
    // The first state shows at once.
    const Options asGiven = m_options;
    // With fades off, collapsedChanged settles both layers at their end state without an
    // animation. The given options return right afterwards for later changes.
    m_options.fades = false;
    collapsedChanged();
    m_options = asGiven;
}

TrayView::~TrayView() = default;

bool TrayView::showsDropHighlight() const
{
    return TrayRootRules::showsDropHighlight(m_tray.isDropTargeted(), m_tray.draggingCount());
}

// Runs on each presentation change, so the widgets are replaced only when their kind differs from
// the one built last. Margins and the height of the drawn notch are set every time, as they can
// change within a kind.
void TrayView::rebuildBands()
{
    const TrayPresentation::Values &values = m_presentation.values();
    const qreal notchHeight = values.notchSize.height();
    const TrayRootRules::HeaderZone zone = TrayRootRules::headerZone(values.isArtificialNotch, notchHeight);
    // The built kind is empty at first, which equals no kind, so the first call always builds.
    if (zone != m_builtZone) {
        // Deleting a widget also takes it out of its layout, and deleting null on the first run
        // does nothing.
        delete m_headerZone;
        switch (zone) {
        case TrayRootRules::HeaderZone::drawnNotchThenHeader: {
            m_headerZone = new QWidget(m_expanded);
            auto *column = new QVBoxLayout(m_headerZone);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            column->addSpacing(0); // the drawn notch, sized below
            column->addWidget(new TrayPlainHeader(m_tray, m_presentation, false, m_headerZone));
            break;
        }
        case TrayRootRules::HeaderZone::notchWings:
            m_headerZone = new TrayNotchWings(m_tray, m_presentation, m_expanded);
            break;
        case TrayRootRules::HeaderZone::plainHeader:
            m_headerZone = new TrayPlainHeader(m_tray, m_presentation, false, m_expanded);
            break;
        }
        // Index 0 keeps a rebuilt header above the body and the footer, which are already in the
        // layout.
        m_expandedLayout->insertWidget(0, m_headerZone);
        m_builtZone = zone;
    }
    if (zone == TrayRootRules::HeaderZone::drawnNotchThenHeader) {
        // Relies on the spacer being the first item added to the column above. The fraction is cut
        // off: a notch 32.5 high gives a space of 32.
        auto *notchSpace = static_cast<QVBoxLayout *>(m_headerZone->layout())->itemAt(0)->spacerItem();
        notchSpace->changeSize(0, int(notchHeight), QSizePolicy::Minimum, QSizePolicy::Fixed);
        // A spacer does not tell its layout that it changed; without this the old height would
        // stay in the cached sizes.
        m_headerZone->layout()->invalidate();
    }

    const TrayRootRules::CompactForm form = TrayRootRules::compactForm(notchHeight, values.isMovable);
    if (form != m_builtForm) {
        delete m_compactForm;
        // The island pointer refers to the same widget as the closed form just deleted, so it must
        // be cleared before another kind is built.
        m_island = nullptr;
        switch (form) {
        case TrayRootRules::CompactForm::notch:
            m_compactForm = new TrayNotchCompact(m_tray, m_presentation, m_compact);
            break;
        case TrayRootRules::CompactForm::islandIcon:
            m_island = new TrayIslandIcon(m_tray, m_compact);
            m_compactForm = m_island;
            break;
        case TrayRootRules::CompactForm::plainHeader:
            m_compactForm = new TrayPlainHeader(m_tray, m_presentation, true, m_compact);
            break;
        }
        m_compactLayout->addWidget(m_compactForm, 0, Qt::AlignHCenter | Qt::AlignTop);
        m_builtForm = form;
    }
    m_compact->setToolTip(m_island ? u"Glimpsehold · Hover to open · Drag to move"_qs : QString());

    const int sides = m_presentation.isNotched() ? notchSidePadding : 0;
    m_expandedLayout->setContentsMargins(sides, 0, sides, 0);
    m_bodyLayout->setContentsMargins(0, m_presentation.isNotched() ? notchContentGap : 0, 0, 0);
}

// Each layer keeps its full size and is centred at the top, whatever the window's width. With an
// open layer 360 wide in a window 200 wide, x is (200 - 360) / 2 = -80: it is cut evenly on both
// sides, and its contents do not reflow while the window grows.
void TrayView::layoutLayers()
{
    const TrayPresentation::Values &values = m_presentation.values();
    const QSize open = values.expandedSize.toSize();
    m_expanded->setGeometry((width() - open.width()) / 2, 0, open.width(), open.height());
    const int compactWidth = int(values.collapsedSize.width());
    const int compactHeight = m_compactForm ? m_compactForm->sizeHint().height() : 0;
    m_compact->setGeometry((width() - compactWidth) / 2, 0, compactWidth, compactHeight);
    m_chrome->setGeometry(rect());
}

void TrayView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutLayers();
}

void TrayView::saveSessionChanged()
{
    const QSharedPointer<TraySaveSession> &session = m_tray.saveSession();
    // A form belongs to one session. It goes when the session ends, and also when another session
    // takes its place without a gap, in which case a new form is built below.
    if (m_form && m_form->session() != session) {
        delete m_form;
        m_form = nullptr;
    }
    if (session && !m_form) {
        TraySaveView::Actions actions{
            [this] { m_tray.cancelInlineSave(); },
            [this] { m_tray.saveInline(); },
            [this] { m_tray.chooseInlineSaveFolder(false); },
        };
        m_form = new TraySaveView(session, m_tray.library(), std::move(actions), m_body);
        TrayHitTesting::keepSelection(m_form);
        m_bodyLayout->addWidget(m_form);
        // Its height sizes the tray.
        auto heightMayChange = [this] {
            const auto &open = m_tray.saveSession();
            const std::optional<qreal> height = open ? std::optional(open->contentHeight()) : std::nullopt;
            if (std::exchange(m_formHeight, height) != height)
                m_tray.refreshContentLayout();
        };
        // The form is the context object, so deleting it ends these connections too.
        for (auto signal : {&TraySaveSession::nameChanged, &TraySaveSession::folderChoicesChanged,
                            &TraySaveSession::didSaveChanged, &TraySaveSession::errorChanged})
            connect(session.get(), signal, m_form, heightMayChange);
    }
    const TrayRootRules::Body body = TrayRootRules::body(session != nullptr);
    // The content is hidden, not destroyed, so it comes back as it was when the form closes.
    m_content->setVisible(!body.showsSaveForm);
    if (m_form)
        m_form->setVisible(body.showsSaveForm);
    m_footer->setVisible(body.showsFooter);

    const std::optional<qreal> height = session ? std::optional(session->contentHeight()) : std::nullopt;
    // An ended session has no height, which differs from any number: opening, closing and a
    // changed height each refit once, and a repeated value does not.
    if (std::exchange(m_formHeight, height) != height)
        m_tray.refreshContentLayout();
}

void TrayView::inboxChanged()
{
    QList<QUuid> ids = m_tray.library().inboxIDs();
    // The library also reports changes that leave the Inbox as it was. The lists are compared in
    // order, so a mere reordering goes on to refit.
    if (ids == m_inboxIDs)
        return;
    // Needs the old list as well as the new one, so it must come before the remembered list is
    // replaced.
    if (TrayRootRules::pulses(m_presentation.values().isMovable, m_inboxIDs, ids))
        startPulse();
    m_inboxIDs = std::move(ids);
    m_tray.pruneSelection();
    m_tray.refreshContentLayout();
}

void TrayView::startPulse()
{
    // The flag is kept even without an island, so isCapturePulsing answers the same for each form
    // of the tray; only an island shows it.
    setCapturePulsing(true);
    m_capturePulseTask.startAfter(pulseDuration, [this] { setCapturePulsing(false); });
}

void TrayView::setCapturePulsing(bool pulsing)
{
    m_capturePulsing = pulsing;
    if (m_island)
        m_island->setPulsing(pulsing, m_options.reduceMotion);
}

void TrayView::collapsedChanged()
{
    const bool collapsed = m_tray.isCollapsed();
    // The layers run in opposite directions on separate animations, so each can have its own
    // duration.
    fadeLayer(m_expandedOpacity, m_expandedFade, m_expanded, !collapsed,
              TrayRootRules::expandedFadeMilliseconds(collapsed));
    fadeLayer(m_compactOpacity, m_compactFade, m_compact, collapsed, TrayRootRules::compactFadeMilliseconds);
    m_chrome->raise();
    m_chrome->update();
}

void TrayView::fadeLayer(QGraphicsOpacityEffect *effect, QVariantAnimation &animation, QWidget *layer, bool shown,
                         int milliseconds)
{
    // Only the layer shown takes clicks, and only it is read out.
    layer->setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    animation.stop();
    // Drops the handlers of the previous run. Otherwise the old settle, which holds the opposite
    // target, would fire at the end of this run too and could hide the layer just shown.
    animation.disconnect();
    const qreal target = shown ? 1 : 0;
    auto settle = [effect, layer, shown, target] {
        effect->setOpacity(target);
        effect->setEnabled(!shown); // a whole layer need not be drawn through a buffer
        layer->setVisible(shown);
    };
    if (!m_options.fades || m_options.reduceMotion) {
        // Any running fade was stopped above, so nothing moves the opacity after this.
        settle();
        return;
    }
    // Starts from what is on screen. If the tray closes again when the open layer has reached 0.4,
    // the fade runs from 0.4 to 0 without a jump. A disabled effect means the layer is drawn
    // whole, hence 1, and a hidden layer starts at 0.
    const qreal from = layer->isVisible() ? (effect->isEnabled() ? effect->opacity() : 1.0) : 0.0;
    effect->setEnabled(true);
    effect->setOpacity(from);
    // Needed in both directions: a layer on its way out stays visible until settle hides it at the
    // end.
    layer->setVisible(true);
    animation.setDuration(milliseconds);
    animation.setEasingCurve(QEasingCurve::OutCubic);
    animation.setStartValue(from);
    animation.setEndValue(target);
    connect(&animation, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant &value) { effect->setOpacity(value.toReal()); });
    connect(&animation, &QVariantAnimation::finished, layer, settle);
    animation.start();
}

void TrayView::dragEnterEvent(QDragEnterEvent *event)
{
    // Text and links are no files: such a drag does not light the tray up.
    if (TrayRootRules::droppedFiles(event->mimeData()->urls(), FileNames::fromUrl).isEmpty()) {
        event->ignore();
        return;
    }
    // Qt sends the later leave or drop only to a widget that accepted the enter, so the flag set
    // here is sure to have a handler that clears it.
    event->acceptProposedAction();
    m_tray.setIsDropTargeted(true);
}

void TrayView::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_tray.setIsDropTargeted(false);
    QWidget::dragLeaveEvent(event);
}

void TrayView::dropEvent(QDropEvent *event)
{
    // A drop arrives in place of a leave, so the flag is cleared here too, before any refusal can
    // return.
    m_tray.setIsDropTargeted(false);
    QStringList files = TrayRootRules::droppedFiles(event->mimeData()->urls(), FileNames::fromUrl);
    // Highlighted while the form is open, but refused.
    if (!TrayRootRules::acceptsDrop(m_tray.saveSession() != nullptr, files)) {
        event->ignore();
        return;
    }
    // The answer must be given before this handler returns, while the import goes on after it.
    event->acceptProposedAction();
    importHoldingOpen(QPointer(&m_tray), std::move(files));
}

} // namespace glimpsehold
