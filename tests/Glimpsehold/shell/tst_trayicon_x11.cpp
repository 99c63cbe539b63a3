#include "TestMain.h"
#include "TestSupport.h"
#include "platform/x11/X11Connection.h"
#include "shell/ApplicationMain.h"
#include "shell/GlimpseholdApp.h"
#include "library/LibraryAppWindow.h"
#include "library/LibraryWindowController.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QTest>

#include <unistd.h>

using namespace glimpsehold;

namespace {

/// A system tray as a desktop panel runs one: it owns the tray selection,
/// announces itself, and notes the icons that ask to be docked.
class FakeSystemTray {
public:
    // The window has to exist before it can own the selection, and it owns it before the
    // announcement, because a client that hears MANAGER may look up the owner at once.
    FakeSystemTray()
    {
        xcb_connection_t *c = m_x.get();
        m_window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, m_x.root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t selection = m_x.atom("_NET_SYSTEM_TRAY_S0");
        xcb_set_selection_owner(c, m_window, selection, XCB_CURRENT_TIME);
        xcb_client_message_event_t manager = {};
        manager.response_type = XCB_CLIENT_MESSAGE;
        manager.format = 32;
        manager.window = m_x.root();
        manager.type = m_x.atom("MANAGER");
        manager.data.data32[0] = XCB_CURRENT_TIME;
        manager.data.data32[1] = selection;
        manager.data.data32[2] = m_window;
        // Goes to whoever selected structure events on the root window, which is how an app
        // already running hears of a new tray.
        xcb_send_event(c, 0, m_x.root(), XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char *>(&manager));
        xcb_flush(c);
    }
    ~FakeSystemTray()
    {
        // The server drops a selection whose owner window is destroyed, so a later case starts
        // with no tray.
        xcb_destroy_window(m_x.get(), m_window);
        xcb_flush(m_x.get());
    }

    /// The windows that asked to be docked so far.
    QList<xcb_window_t> docked()
    {
        const xcb_atom_t opcode = m_x.atom("_NET_SYSTEM_TRAY_OPCODE");
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_x.get())) {
            // The top bit marks an event sent by another client: a docking request arrives as 33 +
            // 128 = 161, and 161 & 0x7f gives 33 again.
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
                if (message->type == opcode && message->data.data32[1] == 0) // SYSTEM_TRAY_REQUEST_DOCK
                    m_docked.append(message->data.data32[2]);
            }
            std::free(event);
        }
        return m_docked;
    }

private:
    X11Connection m_x;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    QList<xcb_window_t> m_docked;
};

std::optional<qint64> ownerPID(xcb_window_t window)
{
    const auto pid = X11Property::cardinal(X11Connection::shared().property(window, "_NET_WM_PID", XCB_ATOM_CARDINAL));
    return pid ? std::optional<qint64>(*pid) : std::nullopt;
}

} // namespace

// The real app, as start-up builds it, over a library in a temporary home.
class tst_TrayIcon : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void theIconDocksInATrayThatStartsAfterTheApp();
    void aTrayAtLaunchLeavesTheWindowClosed();
};

void tst_TrayIcon::initTestCase()
{
    if (QGuiApplication::platformName() != u"xcb"_qs)
        QSKIP("needs an X server");
}

void tst_TrayIcon::theIconDocksInATrayThatStartsAfterTheApp()
{
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    GlimpseholdApp app(ShellParts::standard());
    app.showMenuBarItem();
    // no tray yet: the window is the way in
    LibraryAppWindow *window = app.libraryWindow().window();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(app.menuBarItem());

    // The desktop's windows are the brand's, of the class the desktop entry names.
    const xcb_window_t id = xcb_window_t(window->winId());
    // WM_CLASS holds the instance name, then the class, so index 1 is the class; value() gives an
    // empty string if it is absent.
    const auto wmClass = X11Connection::shared().property(id, "WM_CLASS", XCB_ATOM_STRING);
    QVERIFY(wmClass);
    QCOMPARE(X11Property::strings(*wmClass).value(1), u"Glimpsehold"_qs);
    QVERIFY(X11Connection::shared().property(id, "_NET_WM_ICON", XCB_ATOM_CARDINAL));

    FakeSystemTray tray;
    QTRY_VERIFY_WITH_TIMEOUT(!tray.docked().isEmpty(), 10000);
    QCOMPARE(ownerPID(tray.docked().first()), qint64(getpid()));
}

void tst_TrayIcon::aTrayAtLaunchLeavesTheWindowClosed()
{
    FakeSystemTray tray;
    // Waits until Qt itself sees the tray, or the app could start as if there were none and open
    // its window.
    QTRY_VERIFY(QSystemTrayIcon::isSystemTrayAvailable());
    GlimpseholdApp app(ShellParts::standard());
    app.showMenuBarItem();
    QTRY_VERIFY_WITH_TIMEOUT(!tray.docked().isEmpty(), 10000);
    QVERIFY(!app.libraryWindow().window() || !app.libraryWindow().window()->isVisible());
}

int main(int argc, char **argv)
{
    // Comes before QApplication and configureApplication(), so that neither starts on the real
    // home.
    const auto home = test::useTemporaryHome();
    QApplication app(argc, argv);
    configureApplication();
    tst_TrayIcon test;
    return glimpsehold::test::exec(&test, argc, argv);
}

#include "tst_trayicon_x11.moc"
