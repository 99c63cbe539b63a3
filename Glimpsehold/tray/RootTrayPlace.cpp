/*
 * Puts the root tray controller behind the TrayPlace interface: most calls pass straight through,
 * and the controller's signals are sent on as the place's own. make() assembles the controller
 * from the context and gives it a callback for its panel, which in turn makes a window controller
 * for a display. Choosing a display does more than forward, since listeners must hear of the move.
 */
#include "tray/RootTrayPlace.h"

#include "services/app/AppRouter.h"
#include "services/library/LibraryModel.h"
#include "services/tray/TrayController.h"
#include "services/tray/TrayDisplaysController.h"
#include "shared/AppContext.h"
#include "tray/TrayDisplayPanelController.h"
#include "platform/x11/X11TrayDesktop.h"

#include <QCursor>

namespace glimpsehold {

RootTrayPlace::RootTrayPlace(std::unique_ptr<TrayController> root) : m_root(std::move(root))
{
    // Uses the member, because the parameter was moved from and is null by now.
    connect(m_root.get(), &TrayController::expanded, this, &TrayPlace::expanded);
    connect(m_root.get(), &TrayController::modeChanged, this, &TrayPlace::modeChanged);
}

// Defined here, where TrayController is a complete type; the header only declares it, and
// unique_ptr can't delete an incomplete type.
RootTrayPlace::~RootTrayPlace() = default;

std::shared_ptr<TrayPlace> RootTrayPlace::make(const AppContext &context)
{
    // The displays, the pointer's position and the panel are given as functions, so each is
    // fetched when the controller asks and not fixed now.
    auto root = std::make_unique<TrayController>(TrayServices{
        .library = *context.library,
        .router = *context.router,
        .staging = context.dragStaging,
        .store = context.preferences(),
        .connectedDisplays = &TrayDisplayInfo::connected,
        .pointerLocation = [] { return QPointF(QCursor::pos()); },
        .clock = Clock::shared(),
        .makeRootPanel = [](TrayController &tray) { return makeRootPanel(tray, true); },
    });
    // Moving the unique_ptr below doesn't move the controller itself, so this connection stays
    // valid and ends with the controller.
    QObject::connect(context.library.get(), &LibraryModel::recordsRemoved, root.get(),
                     &TrayController::pruneSelection);
    return std::make_shared<RootTrayPlace>(std::move(root));
}

std::unique_ptr<TrayPanelController> RootTrayPlace::makeRootPanel(TrayController &root, bool observeScreens)
{
    // Each display's controller gets an X11TrayDesktop of its own, while the pointer source is the
    // one the root controller was given.
    return std::make_unique<TrayPanelController>(
        root,
        [](TrayController &displayTray, std::optional<std::uint32_t> displayID) {
            return std::make_unique<TrayDisplayPanelController>(displayTray, displayID,
                                                                std::make_unique<X11TrayDesktop>());
        },
        &TrayDisplayInfo::connected, root.services().pointerLocation, observeScreens);
}

bool RootTrayPlace::isEnabled() const
{
    return m_root->isEnabled();
}

void RootTrayPlace::setEnabled(bool enabled)
{
    m_root->setIsEnabled(enabled);
}

bool RootTrayPlace::isVisible() const
{
    return m_root->isVisible();
}

void RootTrayPlace::show()
{
    m_root->show();
}

void RootTrayPlace::hide()
{
    m_root->hide();
}

void RootTrayPlace::savePreferences()
{
    m_root->savePreferences();
}

TrayMode RootTrayPlace::mode() const
{
    return m_root->mode();
}

void RootTrayPlace::setMode(TrayMode mode)
{
    m_root->setMode(mode);
}

bool RootTrayPlace::hardwareNotchAvailable() const
{
    return m_root->hardwareNotchAvailable();
}

QList<TrayDisplayChoice> RootTrayPlace::displays() const
{
    QList<TrayDisplayChoice> choices;
    // Callers get only the id and name of a display, not its other details.
    for (const TrayDisplayInfo &display : m_root->displays())
        choices.append({display.id, display.name});
    return choices;
}

std::optional<std::uint32_t> RootTrayPlace::preferredDisplayID() const
{
    return m_root->preferredDisplayID();
}

void RootTrayPlace::setPreferredDisplay(std::optional<std::uint32_t> id)
{
    // The controller's value is compared before and after, not with `id`, so a call that leaves
    // the preference as it was sends no modeChanged().
    const std::optional<std::uint32_t> before = m_root->preferredDisplayID();
    m_root->setPreferredDisplay(id);
    // The tray stands on another display now, as after a change of its mode.
    if (m_root->preferredDisplayID() != before)
        emit modeChanged();
}

void RootTrayPlace::pruneSelection()
{
    m_root->pruneSelection();
}

void RootTrayPlace::activateAtLaunch()
{
    m_root->activateAtLaunch();
}

std::optional<QRectF> RootTrayPlace::noticeAnchor(std::optional<std::uint32_t> displayID) const
{
    return m_root->noticeAnchor(displayID);
}

} // namespace glimpsehold
