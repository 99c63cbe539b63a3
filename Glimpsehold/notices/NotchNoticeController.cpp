/*
 * Turns the state of the permission, the library and the latest capture into a notice and puts it
 * on screen in a single panel. The public calls change m_state, whose didChange callback leads to
 * update(); that waits for a screen and calls present(), or fades the panel out when there is no
 * notice. Placing, revealing and the delayed hide share m_transition, which update() cancels first
 * so that a step for an older notice cannot act on a newer one. m_presentation carries the content
 * and geometry to the view and the panel.
 */
#include "notices/NotchNoticeController.h"

#include "models/Animation.h"
#include "platform/x11/DisplayIdentity.h"
#include "platform/desktop/ReduceMotion.h"
#include "platform/x11/X11WorkArea.h"
#include "services/tray/NotchTrayLayout.h"
#include "services/library/LibraryModel.h"
#include "services/shortcut/ShortcutCenter.h"
#include "shared/CapturePlace.h"
#include "notices/NotchNoticePanel.h"
#include "notices/NotchNoticePlacement.h"
#include "notices/NotchNoticeTray.h"
#include "notices/NotchNoticeView.h"
#include "looks/TrayGlassBackground.h"

#include <QGuiApplication>
#include <QScreen>

namespace glimpsehold {

using namespace std::chrono_literals;

namespace {
// Thirty tries 50 ms apart wait about 1.5 seconds for a screen; after that the notice stays in
// m_state without being placed.
constexpr int placementAttempts = 30;
constexpr auto placementRetry = 50ms;
constexpr Spring revealSpring{0.32, 0.94};
constexpr auto fadeOut = 180ms;
} // namespace

// The functions hold references, so the shortcut centre, the library and the capture place must
// outlive every controller made from these sources.
NotchNoticeController::Sources NotchNoticeController::Sources::from(ShortcutCenter &shortcuts, LibraryModel &library,
                                                                    CapturePlace &capture)
{
    Sources sources;
    sources.shortcutText = [&shortcuts]() -> std::optional<QString> {
        if (!shortcuts.isActive())
            return std::nullopt;
        return shortcuts.combo().label();
    };
    sources.inboxCount = [&library] { return int(library.inboxCount()); };
    sources.libraryIsHealthy = [&library] {
        return !libraryNeedsAttention(library.isReadOnly(), library.presentedError());
    };
    sources.hasPermission = [&capture] { return capture.hasPermission(); };
    sources.requestPermission = [&capture] { return capture.requestPermission(); };
    sources.reduceMotion = [] { return ReduceMotion::isOn(); };
    return sources;
}

NotchNoticeController::NotchNoticeController(Sources sources, NotchNoticeTray &tray, std::function<void()> openLibrary,
                                             UserDefaults &defaults, Clock &clock, QObject *parent)
    : QObject(parent), m_sources(std::move(sources)), m_tray(tray), m_openLibrary(std::move(openLibrary)),
      m_clock(clock), m_state(defaults, clock), m_transition(clock)
{
    m_state.didChange = [this](const std::optional<NotchNotice> &notice) { update(notice); };
    // reduceMotion may be left empty, which keeps motion on. The other sources are called without
    // a test and must be set.
    m_reduceMotion = m_sources.reduceMotion && m_sources.reduceMotion();

    // Under a plain QCoreApplication the cast gives null and no screen or activation signals are
    // followed.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                applicationBecameActive();
        });
        connect(app, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
            watchScreen(screen);
            screensChanged();
        });
        connect(app, &QGuiApplication::screenRemoved, this, &NotchNoticeController::screensChanged);
        connect(app, &QGuiApplication::primaryScreenChanged, this, &NotchNoticeController::screensChanged);
        // Screens present now are watched here, later ones through screenAdded.
        for (QScreen *screen : QGuiApplication::screens())
            watchScreen(screen);
        if (X11WorkArea *workArea = X11WorkArea::shared())
            connect(workArea, &X11WorkArea::changed, this, &NotchNoticeController::screensChanged);
    }
}

// Pending steps and the state's callback are cut off first, so neither reaches a controller that
// is being taken apart. The panel refers to m_presentation, which is declared before it and
// therefore destroyed after it.
NotchNoticeController::~NotchNoticeController()
{
    m_transition.cancel();
    m_state.didChange = nullptr;
}

NotchNoticePanel *NotchNoticeController::panel() const
{
    return m_panel.get();
}

// Library trouble comes before a missing permission. With a healthy library and no permission, a
// first-time user gets the welcome card and one who completed the introduction gets the permission
// card. With both in order there is no card, and the introduction is marked complete.
void NotchNoticeController::showStartup()
{
    const bool permitted = m_sources.hasPermission();
    // Set even when the storage card wins, so that applicationBecameActive() still notices a later
    // grant.
    m_awaitingPermission = !permitted;
    const auto shortcut = m_sources.shortcutText();
    const int inbox = m_sources.inboxCount();
    std::optional<NotchNotice> card;
    if (!m_sources.libraryIsHealthy())
        card = NotchNotice::storage(inbox);
    else if (!permitted && m_state.didCompleteIntroduction())
        card = NotchNotice::permission(shortcut, inbox);
    else if (!permitted)
        card = NotchNotice::welcome(shortcut, inbox, m_tray.mode());
    else
        m_state.completeIntroduction();
    m_state.showGreeting(card);
}

void NotchNoticeController::permissionRequired()
{
    m_awaitingPermission = true;
    const auto shortcut = m_sources.shortcutText();
    const int inbox = m_sources.inboxCount();
    m_state.show(m_state.didCompleteIntroduction() ? NotchNotice::permission(shortcut, inbox)
                                                   : NotchNotice::welcome(shortcut, inbox, m_tray.mode()));
}

void NotchNoticeController::captured(std::optional<std::uint32_t> displayID)
{
    // The visible floating tray shows the new capture itself.
    if (m_tray.mode() == TrayMode::floating && m_tray.isVisible()) {
        // This also takes down a notice of another kind that is still showing.
        m_state.dismiss();
        return;
    }
    // Stored before the state changes, because placing the capture notice reads it through
    // anchorDisplay().
    m_captureDisplayID = displayID;
    m_state.captured(m_sources.inboxCount());
}

void NotchNoticeController::applicationBecameActive()
{
    if (m_sources.reduceMotion) {
        m_reduceMotion = m_sources.reduceMotion();
        // Without a panel there is no view to tell; ensurePanel() passes the stored value on when
        // it makes one.
        if (m_panel)
            m_panel->view()->setReduceMotion(m_reduceMotion);
    }
    // The permission is queried here only while a grant is awaited. Clearing the flag keeps later
    // activations from reporting the same grant again.
    if (m_awaitingPermission && m_sources.hasPermission()) {
        m_awaitingPermission = false;
        m_state.permissionGranted();
    }
}

void NotchNoticeController::enableCapture()
{
    // The card goes before the question is asked, so it is gone after a refusal too. After a
    // grant, showStartup() reads the facts afresh and may still show the storage card.
    m_state.dismiss();
    // Refused: the session decides, and no desktop setting grants it, so
    // there is nowhere to send the user; the card has said what is needed.
    if (m_sources.requestPermission()) {
        m_awaitingPermission = false;
        showStartup();
    }
}

void NotchNoticeController::openLibraryFromNotice()
{
    m_state.dismiss();
    if (m_openLibrary)
        m_openLibrary();
}

void NotchNoticeController::update(const std::optional<NotchNotice> &notice)
{
    // Needed for a new notice as much as for none: a hide left over from a fade-out would
    // otherwise close the panel under the new notice.
    m_transition.cancel();
    if (!notice) {
        hidePanel();
        return;
    }
    // A copy, since the state may change during the waits below; comparing the two after each wait
    // tells whether this notice is still wanted.
    const NotchNotice wanted = *notice;
    m_transition.start([this, wanted](CancellationToken token) -> QCoro::Task<> {
        // Let the rest of this turn run first: of several notices set at once,
        // only the last is placed.
        co_await m_clock.sleep(Duration::zero());
        for (int attempt = 0; attempt < placementAttempts; ++attempt) {
            if (token.isCancelled() || m_state.notice() != wanted)
                co_return;
            if (QScreen *screen = screenFor(wanted)) {
                // present() starts the reveal in the same slot, so this task has to end right
                // after it.
                present(wanted, screen);
                co_return;
            }
            co_await m_clock.sleep(placementRetry); // no screen yet, as while displays reconnect
        }
    });
}

std::optional<std::uint32_t> NotchNoticeController::anchorDisplay(const NotchNotice &notice) const
{
    // Only a capture belongs to a display; other notices ask the tray for an anchor without naming
    // one.
    return notice.kind == NotchNotice::Kind::capture ? m_captureDisplayID : std::nullopt;
}

QScreen *NotchNoticeController::screenFor(const NotchNotice &notice) const
{
    // The anchor's centre picks the screen: with two 1920-wide screens side by side, a centre at x
    // = 2000 picks the right-hand one. With no anchor, or a centre outside all screens, the
    // pointer decides.
    if (const auto anchor = m_tray.noticeAnchor(anchorDisplay(notice))) {
        for (QScreen *screen : QGuiApplication::screens()) {
            if (QRectF(screen->geometry()).contains(anchor->center()))
                return screen;
        }
    }
    // underMouse already falls back to the primary screen.
    return DisplayIdentity::underMouse();
}

void NotchNoticeController::present(const NotchNotice &notice, QScreen *screen)
{
    const auto anchor = m_tray.noticeAnchor(anchorDisplay(notice));
    NotchNoticeScreen described;
    described.visibleFrame = X11WorkArea::visibleFrame(*screen);
    // Like the tray, a notice hangs below a top panel.
    described.frame = NotchTrayLayout::belowTopPanels(screen->geometry(), described.visibleFrame);
    described.isDescribed = !screen->name().isEmpty();
    const NotchNoticeFrame placed = NotchNoticePlacement::place(notice, described, m_tray.mode(), anchor,
                                                                NotchNoticePlacement::readyTitleWidth(notice.title));

    NotchNoticePanel &panel = ensurePanel();
    // Set for each notice because the panel is reused: a capture lets clicks through, while the
    // others must take them for the view's actions.
    panel.setPassesInput(notice.kind == NotchNotice::Kind::capture);
    if (!panel.isVisible())
        m_presentation.setIsPresented(false, std::nullopt); // always reveal from hidden
    m_presentation.setNotice(notice);
    // The sizes are set before showAt(), because the panel cuts its outline from the notch size
    // when it is resized.
    m_presentation.setNotchSize(placed.notchSize);
    m_presentation.setSize(placed.frame.size());
    panel.showAt(placed.frame.toAlignedRect());

    // The reveal waits for the next turn, so that the panel is shown in its unrevealed state first
    // and the motion has a start. No motion is passed when motion is reduced.
    m_transition.start([this](CancellationToken token) -> QCoro::Task<> {
        co_await m_clock.sleep(Duration::zero());
        if (token.isCancelled())
            co_return;
        std::optional<NotchNoticeMotion> motion;
        if (!m_reduceMotion) {
            const Animation reveal = Animations::spring<revealSpring>();
            motion = NotchNoticeMotion{reveal.duration, reveal.easing};
        }
        m_presentation.setIsPresented(true, motion);
    });
}

void NotchNoticeController::hidePanel()
{
    if (!m_panel)
        return;
    if (m_reduceMotion) {
        m_presentation.setIsPresented(false, std::nullopt);
        m_panel->hide();
        return;
    }
    // The view fades for 180 ms and the window is hidden after the same time. A notice arriving in
    // between cancels that hide through update(), and the still visible panel is reused.
    m_presentation.setIsPresented(false, NotchNoticeMotion{fadeOut, QEasingCurve(QEasingCurve::OutCubic)});
    // The panel may be destroyed before the delay ends; the guarded pointer is then null.
    QPointer<NotchNoticePanel> panel = m_panel.get();
    m_transition.startAfter(fadeOut, [panel] {
        if (panel)
            panel->hide();
    });
}

// Made for the first placed notice and kept from then on. The translucency is read once, here, and
// the panel becomes the view's parent and so its owner.
NotchNoticePanel &NotchNoticeController::ensurePanel()
{
    if (!m_panel) {
        auto *view = new NotchNoticeView(
            m_presentation, [this] { enableCapture(); }, [this] { openLibraryFromNotice(); }, m_clock);
        view->setReduceMotion(m_reduceMotion);
        m_panel = std::make_unique<NotchNoticePanel>(m_presentation, view, TrayGlassBackground::isTranslucent());
    }
    return *m_panel;
}

void NotchNoticeController::watchScreen(QScreen *screen)
{
    connect(screen, &QScreen::geometryChanged, this, &NotchNoticeController::screensChanged);
    connect(screen, &QScreen::availableGeometryChanged, this, &NotchNoticeController::screensChanged);
}

// Goes through the whole placement again, as the screen, the anchor or the free area may differ
// now. With no notice it does nothing, so a running fade-out is left alone.
void NotchNoticeController::screensChanged()
{
    if (const auto &notice = m_state.notice())
        update(*notice);
}

} // namespace glimpsehold
