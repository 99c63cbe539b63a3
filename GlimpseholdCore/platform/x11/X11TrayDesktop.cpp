/*
 * Forwards X11 event sources to the signals of a tray's desktop and answers whether a full-screen
 * window covers a given screen. watch() connects a shared source to this object and returns a
 * handle whose lifetime is the subscription: destroying it ends the connection, then drops the
 * root event selection if it holds one. Off the xcb platform the handle is a plain Watch and the
 * coverage answer is false, so the X11 sources stay untouched.
 */
#include "platform/x11/X11TrayDesktop.h"

#include "platform/x11/X11ButtonPresses.h"
#include "platform/x11/X11Coordinates.h"
#include "platform/x11/X11FullScreen.h"
#include "platform/x11/X11RootEvents.h"

#include <QGuiApplication>

namespace glimpsehold {

namespace {

bool onX11()
{
    return QGuiApplication::platformName() == u"xcb"_qs;
}

// Reports one kind while it lives: its connection, and for the root's
// events their selection.
class X11Watch final : public TrayDesktop::Watch {
public:
    X11Watch(QMetaObject::Connection connection, std::unique_ptr<X11RootEvents::Watch> selection)
        : m_connection(connection), m_selection(std::move(selection))
    {
    }
    ~X11Watch() override { QObject::disconnect(m_connection); }

private:
    QMetaObject::Connection m_connection;
    // Null for presses. As a member it is destroyed after the destructor's body has run, so the
    // signal is disconnected before the selection goes.
    std::unique_ptr<X11RootEvents::Watch> m_selection;
};

} // namespace

std::unique_ptr<TrayDesktop::Watch> X11TrayDesktop::watch(Events kind)
{
    if (!onX11())
        return std::make_unique<Watch>();
    switch (kind) {
    case Events::presses:
        // Always selected: raw presses take no grab and cost a wake-up only when they happen.
        return std::make_unique<X11Watch>(
            connect(&X11ButtonPresses::shared(), &X11ButtonPresses::pressed, this, &TrayDesktop::pressed), nullptr);
    case Events::pointerMotion: {
        X11RootEvents &motion = X11RootEvents::shared(X11RootEvents::Kind::pointerMotion);
        return std::make_unique<X11Watch>(connect(&motion, &X11RootEvents::happened, this, &TrayDesktop::pointerMoved),
                                          motion.watch());
    }
    case Events::windowChanges: {
        X11RootEvents &windows = X11RootEvents::shared(X11RootEvents::Kind::windowChanges);
        return std::make_unique<X11Watch>(
            connect(&windows, &X11RootEvents::happened, this, &TrayDesktop::windowsChanged), windows.watch());
    }
    }
    return std::make_unique<Watch>();
}

bool X11TrayDesktop::isCoveredByFullScreen(const QRectF &screenFrame) const
{
    if (!onX11())
        return false;
    // The frame comes in logical coordinates but coversScreen() gets native ones, so the screen is
    // looked up by its exact logical rectangle; a frame that matches none counts as not covered.
    for (const ScreenScale &screen : X11Coordinates::screens())
        if (QRectF(screen.logical) == screenFrame)
            return X11FullScreen::coversScreen(screen.native());
    return false;
}

} // namespace glimpsehold
