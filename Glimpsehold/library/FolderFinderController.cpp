/*
 * Runs the finder as a series of timed steps. show() builds the panel on first use, presents it
 * with the card still hidden and lets the card in on a later turn; dismiss() lets the card out and
 * hides the panel after a delay. These timers are not cancelled: they compare the m_showings they
 * captured with the current one and skip their step when a newer show has come. choose() and
 * revealInFileManager() pass their work to dismiss() as what to do afterwards.
 */
#include "library/FolderFinderController.h"

#include "library/FinderPanel.h"
#include "library/FolderFinderView.h"
#include "looks/GlimpseholdThemeModifier.h"
#include "platform/time/Clock.h"
#include "services/app/AppRouter.h"
#include "services/folderfinder/FolderFinderPlacement.h"
#include "services/folderfinder/FolderFinderStyle.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace glimpsehold {

FolderFinderController::FolderFinderController(LibraryModel &library, AppRouter &router, Surroundings surroundings,
                                               QObject *parent)
    : QObject(parent), m_library(library), m_router(router), m_surroundings(std::move(surroundings))
{
}

// Defined here because destroying the unique_ptr needs the complete FinderPanel, which the header
// only declares.
FolderFinderController::~FolderFinderController() = default;

Clock &FolderFinderController::clock() const
{
    return m_surroundings.clock ? *m_surroundings.clock : Clock::shared();
}

bool FolderFinderController::isShowing() const
{
    // During the fade the panel is still visible, so visibility alone would count a finder on its
    // way out as showing.
    return m_panel && m_panel->isVisible() && !m_isClosing;
}

void FolderFinderController::makePanel()
{
    m_panel = std::make_unique<FinderPanel>(m_surroundings.translucent);
    FolderFinderView::Options options;
    options.translucent = m_surroundings.translucent;
    options.reduceMotion = m_surroundings.reduceMotion && m_surroundings.reduceMotion();
    options.home = m_surroundings.home;
    options.thumbnails = m_surroundings.thumbnails;
    m_view = new FolderFinderView(m_model, m_library, std::move(options), m_panel.get());
    GlimpseholdThemeModifier::apply(m_view);
    m_panel->resize(FolderFinderView::panelSize);
    // The panel is also the connection's context object, so the connection ends with it and the
    // captured raw pointer is not used after that.
    connect(m_view, &FolderFinderView::cardGeometryChanged, m_panel.get(),
            [panel = m_panel.get()](const QRect &card) {
                panel->setCardOutline(card, FolderFinderView::cornerRadius);
            });
    // The signal reports later changes only, so the outline is set once from the card's present
    // geometry.
    m_panel->setCardOutline(m_view->card()->geometry(), FolderFinderView::cornerRadius);

    const QPointer<FolderFinderController> self(this);
    m_view->onChoose = [self](const QString &path) {
        if (self)
            self->choose(path);
    };
    m_view->onReveal = [self](const QString &path) {
        if (self)
            self->revealInFileManager(path);
    };
    const auto dismissal = [self] {
        if (self)
            self->dismiss();
    };
    m_view->onCancel = dismissal;
    // Ctrl+K goes through the router's toggle, the one place that decides it.
    m_view->onToggle = [router = QPointer(&m_router)] {
        if (router)
            router->toggleFolderFinder();
    };
    m_panel->onCancel = dismissal;
    m_panel->onResignKey = dismissal;
}

void FolderFinderController::position()
{
    // The screen is the one holding the centre of the library window, then the one under the
    // pointer, then the primary one. With no screen at all the panel stays where it is.
    const std::optional<QRect> anchor = m_surroundings.anchorFrame ? m_surroundings.anchorFrame() : std::nullopt;
    QScreen *screen = anchor ? QGuiApplication::screenAt(anchor->center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    m_panel->move(FolderFinderPlacement::origin(anchor, screen->availableGeometry()));
}

void FolderFinderController::show()
{
    if (!m_panel)
        makePanel();
    // Makes the timers of earlier showings stale. If the first show counts 1 and a dismissal
    // captures 1, a show during the fade counts 2; when the delay ends, 1 and 2 differ and the
    // panel stays up.
    ++m_showings;
    m_isClosing = false;
    m_model.reset();
    // A panel used before must go back to the hidden state too, since the later change to true is
    // what brings the card in.
    m_model.setIsShown(false);
    m_view->settle();
    position();
    m_panel->present();
    m_model.requestFocus();
    // On a later turn, once the hidden state has been drawn, so the card moves in.
    clock().schedule(Duration::zero(), [self = QPointer(this), showing = m_showings] {
        // A dismissal between show() and this turn sets m_isClosing, and the card must then stay
        // hidden.
        if (self && self->m_showings == showing && !self->m_isClosing)
            self->m_model.setIsShown(true);
    });
}

void FolderFinderController::dismiss(std::function<void()> then)
{
    if (!m_panel || !m_panel->isVisible() || m_isClosing) {
        if (then)
            then();
        return;
    }
    // Set first, so that an Escape or a loss of activation during the fade does not start a second
    // one.
    m_isClosing = true;
    m_model.setIsShown(false);
    clock().schedule(FolderFinderStyle::dismissalDelay,
                     [self = QPointer(this), showing = m_showings, then = std::move(then)] {
                         if (!self)
                             return;
                         // A show since this dismissal began keeps the panel up.
                         if (self->m_showings == showing) {
                             self->m_panel->hide();
                             // Cleared only after hide(), so a deactivation that arrives while the
                             // window is being hidden still finds the closing under way and
                             // schedules nothing.
                             self->m_isClosing = false;
                         }
                         // Runs even when a newer show kept the panel up, so a chosen folder is
                         // still opened.
                         if (then)
                             then();
                     });
}

void FolderFinderController::choose(const QString &path)
{
    // The path is copied, because the caller's string may be gone when the delay ends. The router
    // is held weakly for the same reason.
    dismiss([router = QPointer(&m_router), path] {
        if (!router)
            return;
        // The path is set before the library is asked to show, so it is already in place when the
        // Saved section comes up.
        router->setRevealFolderPath(path);
        router->showLibrary(LibrarySection::saved);
    });
}

void FolderFinderController::revealInFileManager(const QString &path)
{
    dismiss([show = m_surroundings.showInFileManager, path] {
        if (show)
            show(path);
    });
}

} // namespace glimpsehold
