#include "TestMain.h"
#include "TestSupport.h"
#include "X11TestDisplay.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11ScreenGrabber.h"
#include "platform/x11/X11WindowList.h"
#include "services/library/LibraryModel.h"
#include "services/naming/NamingCoordinator.h"
#include "services/shortcut/ShortcutCenter.h"
#include "shell/ApplicationMain.h"
#include "shared/CapturePlace.h"
#include "shell/GlimpseholdApp.h"
#include "library/LibraryAppWindow.h"
#include "library/LibraryWindowController.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QWidget>

using namespace glimpsehold;

// The whole road under a real X server and openbox, through the app as
// start-up builds it: the shortcut and a key (and a click or a drag) as a
// person would give them, through xdotool, to a PNG and its record in the
// library. Without a tray the library window opens at launch, centred, right
// where the chooser opens.

namespace {

constexpr QRgb desktop = 0xff405060; // the root window's own colour, painted by the X server

void xdotool(const QStringList &arguments)
{
    QCOMPARE(QProcess::execute(u"xdotool"_qs, arguments), 0);
}

QWidget *shown(const char *className)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits(className) && widget->isVisible())
            return widget;
    }
    return nullptr;
}

/// The X window that holds the keyboard.
xcb_window_t keyboardFocus()
{
    xcb_connection_t *x = X11Connection::shared().get();
    const X11Reply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    return focus ? focus->focus : xcb_window_t(XCB_WINDOW_NONE);
}

/// Makes a window the active one, as a click on it would: openbox may not
/// focus a new window when input came a moment ago.
void giveTheKeyboardTo(xcb_window_t window)
{
    X11WindowList list;
    QTRY_VERIFY_WITH_TIMEOUT(list.facts(window) && list.facts(window)->isViewable, 10000);
    xdotool({u"windowactivate"_qs, u"--sync"_qs, QString::number(window)});
    QTRY_COMPARE_WITH_TIMEOUT(keyboardFocus(), window, 10000);
    // And Qt has heard it: it takes the app for left a moment after its window
    // loses the keyboard, and a chooser opened meanwhile would close then.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), QWidget::find(WId(window)), 10000);
}

} // namespace

class tst_Capture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void theShortcutThenSTakesTheScreenWithoutOurWindows();
    void theShortcutThenATakesTheAreaDraggedWhereTheChooserWas();
    void theShortcutThenWTakesTheWindowClicked();
    void ourWindowsComeBackAsTheyWere();
    void aMaximizedWindowComesBackMaximized();
    void escapeCancelsAtEveryStep();
    void theOverlayTakesTheKeyboardOnceAnotherClientLetsGo();
    void theWindowOfOursThatWasActiveHasTheKeyboardAgain_data();
    void theWindowOfOursThatWasActiveHasTheKeyboardAgain();
    void aKeyTypedRightAfterTheShortcutIsTheChoosers_data();
    void aKeyTypedRightAfterTheShortcutIsTheChoosers();

private:
    /// Presses the shortcut and waits for the chooser, then presses `key`.
    void choose(const QString &key);
    /// Waits until the overlay shows on the screen.
    void waitForOverlay();
    /// Waits until the run that is going on has ended.
    void waitForTheRun();
    /// The image of the record added last, as saved.
    [[nodiscard]] QImage lastImage() const;
    [[nodiscard]] LibraryAppWindow *libraryWindow() const { return m_app->libraryWindow().window(); }
    /// The library window's geometry once the window manager is done with it.
    [[nodiscard]] QRect settledGeometry() const;
    /// An item of the library window's menus.
    [[nodiscard]] QAction *menuItem(const QString &text) const;

    std::unique_ptr<test::X11TestDisplay> m_x;
    test::OpenboxProcess m_openbox;
    std::unique_ptr<GlimpseholdApp> m_app;
};

void tst_Capture::initTestCase()
{
    if (QGuiApplication::platformName() != u"xcb"_qs)
        QSKIP("needs an X server");
    m_x = std::make_unique<test::X11TestDisplay>();
    const std::uint32_t background = desktop & 0xffffff;
    xcb_connection_t *x = X11Connection::shared().get();
    xcb_change_window_attributes(x, m_x->root(), XCB_CW_BACK_PIXEL, &background);
    xcb_clear_area(x, 0, m_x->root(), 0, 0, 0, 0);
    xcb_flush(x);
    const QString problem = m_openbox.start(*m_x);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    m_app = std::make_unique<GlimpseholdApp>(ShellParts::standard());
    QVERIFY(m_app->shortcuts().isActive());
    m_app->showMenuBarItem();
    QVERIFY(libraryWindow());
    QVERIFY(QTest::qWaitForWindowExposed(libraryWindow()));
    QTRY_VERIFY_WITH_TIMEOUT(test::isFramedAndPlaced(*libraryWindow()->windowHandle()), 10000);
}

void tst_Capture::cleanupTestCase()
{
    m_app.reset();
    m_openbox.stop();
    m_x.reset();
}

void tst_Capture::choose(const QString &key)
{
    xdotool({u"key"_qs, u"ctrl+alt+super+s"_qs});
    // Generous: on a busy machine the last capture's work may still hold the thread.
    QTRY_VERIFY_WITH_TIMEOUT(shown("glimpsehold::ChooserPanel"), 15000);
    // A chooser that closes again fails the test, not the test program.
    const QPointer<QWidget> chooser = shown("glimpsehold::ChooserPanel");
    QTRY_VERIFY(chooser && chooser->windowHandle() && chooser->windowHandle()->isExposed());
    // No pause: from the shortcut's press on, the keyboard is the chooser's.
    xdotool({u"key"_qs, key});
}

void tst_Capture::waitForOverlay()
{
    QTRY_VERIFY(shown("glimpsehold::OverlayPanel"));
    QVERIFY(QTest::qWaitForWindowExposed(shown("glimpsehold::OverlayPanel")));
}

void tst_Capture::waitForTheRun()
{
    QTRY_VERIFY_WITH_TIMEOUT(!m_app->capture().isCapturing(), 10000);
}

QRect tst_Capture::settledGeometry() const
{
    QRect last;
    for (int check = 0; check < 50 && libraryWindow()->geometry() != last; ++check) {
        last = libraryWindow()->geometry();
        QTest::qWait(100);
    }
    return last;
}

QAction *tst_Capture::menuItem(const QString &text) const
{
    for (QAction *menu : libraryWindow()->menuBar()->actions()) {
        for (QAction *item : menu->menu() ? menu->menu()->actions() : QList<QAction *>()) {
            if (item->text() == text)
                return item;
        }
    }
    qFatal("no menu item %s", qPrintable(text));
}

QImage tst_Capture::lastImage() const
{
    const QList<ScreenshotRecord> &records = m_app->library().records();
    return records.isEmpty() ? QImage() : QImage(m_app->library().directory().originalURL(records.last()));
}

void tst_Capture::theShortcutThenSTakesTheScreenWithoutOurWindows()
{
    const QRect window = libraryWindow()->frameGeometry();
    const qsizetype before = m_app->library().records().size();
    choose(u"s"_qs);
    QTRY_COMPARE(m_app->library().records().size(), before + 1);
    waitForTheRun();
    const ScreenshotRecord record = m_app->library().records().last();
    QCOMPARE(record.origin, ScreenshotOrigin::captured(CaptureMode::entireScreen));
    const QImage image = lastImage();
    QCOMPARE(image.size(), X11ScreenGrabber().rootGeometry().size());
    // neither the library window nor the chooser: the desktop beneath them
    QCOMPARE(test::uniformColour(image.copy(window)), desktop);
    QVERIFY(QFile::exists(m_app->library().directory().libraryFile()));
}

void tst_Capture::theShortcutThenATakesTheAreaDraggedWhereTheChooserWas()
{
    // The chooser opens centred on the screen under the pointer, over the
    // middle of the library window.
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    const QRect area(centre - QPoint(200, 150), QSize(401, 301));
    QVERIFY(libraryWindow()->frameGeometry().contains(area));
    const qsizetype before = m_app->library().records().size();
    xdotool({u"mousemove"_qs, QString::number(area.left()), QString::number(area.top())});
    choose(u"a"_qs);
    waitForOverlay();
    xdotool({u"mousedown"_qs, u"1"_qs});
    xdotool({u"mousemove"_qs, QString::number(centre.x()), QString::number(centre.y())});
    xdotool({u"mousemove"_qs, QString::number(area.right() + 1), QString::number(area.bottom() + 1)});
    xdotool({u"mouseup"_qs, u"1"_qs});
    QTRY_COMPARE(m_app->library().records().size(), before + 1);
    waitForTheRun();
    QCOMPARE(m_app->library().records().last().origin, ScreenshotOrigin::captured(CaptureMode::area));
    const QImage image = lastImage();
    QCOMPARE(image.size(), area.size());
    // no frozen chooser card, no library window: the desktop
    QCOMPARE(test::uniformColour(image), desktop);
}

void tst_Capture::theShortcutThenWTakesTheWindowClicked()
{
    test::FixtureWindowProcess other("viewer", "FixtureViewer", {500, 300, 320, 240});
    QVERIFY(other.isRunning());
    X11WindowList list;
    QTRY_VERIFY_WITH_TIMEOUT(list.facts(other.window()) && list.facts(other.window())->isViewable, 10000);
    const QRect frame = list.facts(other.window())->nativeFrame;
    QVERIFY2(frame.height() > 240, "openbox frames the window");
    // Openbox gives a new window the keyboard, but not when input came a
    // moment ago, and on a busy machine only after the chooser had taken it
    // (which closes when it loses it): activated, as a click would.
    giveTheKeyboardTo(other.window());
    const QImage expected = X11ScreenGrabber().grab(frame).copy();

    const qsizetype before = m_app->library().records().size();
    xdotool({u"mousemove"_qs, QString::number(frame.center().x()), QString::number(frame.center().y())});
    choose(u"w"_qs);
    waitForOverlay();
    xdotool({u"click"_qs, u"1"_qs});
    QTRY_COMPARE(m_app->library().records().size(), before + 1);
    waitForTheRun();
    const ScreenshotRecord record = m_app->library().records().last();
    QCOMPARE(record.origin, ScreenshotOrigin::captured(CaptureMode::window));
    QCOMPARE(record.sourceApp->name, u"FixtureViewer"_qs); // the window's owner
    // The whole frame is taken; the window manager repaints its title bar and
    // border when focus moves, so only the window's own pixels must match.
    const QImage taken = lastImage();
    QCOMPARE(taken.size(), expected.size());
    const QRect inside = QRect(QPoint(0, 0), frame.size()).adjusted(8, 40, -8, -8);
    QCOMPARE(taken.copy(inside).convertToFormat(QImage::Format_RGB32),
             expected.copy(inside).convertToFormat(QImage::Format_RGB32));
}

void tst_Capture::ourWindowsComeBackAsTheyWere()
{
    // Another program's window over part of ours, and in front.
    test::FixtureWindowProcess other("viewer", "FixtureViewer", {300, 250, 320, 240});
    QVERIFY(other.isRunning());
    X11Connection &x = X11Connection::shared();
    giveTheKeyboardTo(other.window());
    const QRect before = libraryWindow()->geometry();
    const auto stacking = [&x] {
        const auto list = x.property(x.root(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
        return list ? X11Property::cardinals(*list) : QList<std::uint32_t>();
    };
    const auto ours = std::uint32_t(libraryWindow()->winId());
    QVERIFY(stacking().indexOf(ours) < stacking().indexOf(other.window()));

    const qsizetype records = m_app->library().records().size();
    choose(u"s"_qs);
    QTRY_COMPARE(m_app->library().records().size(), records + 1);
    waitForTheRun();
    QTRY_VERIFY(libraryWindow()->isVisible());
    QTRY_VERIFY(stacking().contains(ours));
    QTRY_COMPARE(libraryWindow()->geometry(), before);
    QTRY_VERIFY2(stacking().indexOf(ours) < stacking().indexOf(other.window()), "still below the other window");
    QTRY_COMPARE(x.rootWindowProperty("_NET_ACTIVE_WINDOW"), std::optional<xcb_window_t>(other.window()));

    // From our own menu, with our window in front: in front again after.
    libraryWindow()->raise();
    libraryWindow()->activateWindow();
    QTRY_COMPARE(x.rootWindowProperty("_NET_ACTIVE_WINDOW"), std::optional<xcb_window_t>(ours));
    menuItem(u"Capture Entire Screen"_qs)->trigger();
    QTRY_COMPARE(m_app->library().records().size(), records + 2);
    waitForTheRun();
    QTRY_COMPARE(x.rootWindowProperty("_NET_ACTIVE_WINDOW"), std::optional<xcb_window_t>(ours));
    QVERIFY(stacking().indexOf(ours) > stacking().indexOf(other.window()));
}

void tst_Capture::aMaximizedWindowComesBackMaximized()
{
    const QRect normal = libraryWindow()->geometry();
    libraryWindow()->showMaximized();
    QTRY_VERIFY(libraryWindow()->isMaximized());
    const QRect maximized = settledGeometry();
    const qsizetype records = m_app->library().records().size();
    choose(u"s"_qs);
    QTRY_COMPARE(m_app->library().records().size(), records + 1);
    waitForTheRun();
    QCOMPARE(settledGeometry(), maximized);
    QVERIFY(libraryWindow()->isMaximized());
    libraryWindow()->showNormal();
    QTRY_COMPARE(libraryWindow()->geometry(), normal);
}

void tst_Capture::escapeCancelsAtEveryStep()
{
    const qsizetype before = m_app->library().records().size();
    choose(u"Escape"_qs);
    QTRY_VERIFY(!shown("glimpsehold::ChooserPanel"));
    for (const QString &mode : {u"w"_qs, u"a"_qs}) {
        choose(mode);
        waitForOverlay();
        xdotool({u"key"_qs, u"Escape"_qs});
        waitForTheRun();
    }
    QCOMPARE(m_app->library().records().size(), before);
    QTRY_VERIFY(libraryWindow()->isVisible());
}

void tst_Capture::theOverlayTakesTheKeyboardOnceAnotherClientLetsGo()
{
    X11Connection other;
    QVERIFY(other.isOpen());
    X11Reply<xcb_grab_keyboard_reply_t> grabbed(xcb_grab_keyboard_reply(
        other.get(),
        xcb_grab_keyboard(other.get(), 0, other.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr));
    QVERIFY(grabbed && grabbed->status == XCB_GRAB_STATUS_SUCCESS);

    menuItem(u"Capture Selected Area"_qs)->trigger(); // as from the library window's menu
    waitForOverlay();
    xdotool({u"key"_qs, u"Escape"_qs}); // reaches the other client
    QTest::qWait(100); // nothing to wait for: nothing must happen
    QVERIFY(m_app->capture().isCapturing());

    xcb_ungrab_keyboard(other.get(), XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(other.get(), xcb_get_input_focus(other.get()), nullptr));
    QTRY_VERIFY(test::isKeyboardGrabbed()); // the overlay asked again and has it
    xdotool({u"key"_qs, u"Escape"_qs});
    waitForTheRun();
}

void tst_Capture::theWindowOfOursThatWasActiveHasTheKeyboardAgain_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("fromTheLibrary");
    QTest::newRow("an entire screen") << u"s"_qs << false << false;
    QTest::newRow("a cancelled chooser") << u"Escape"_qs << true << false;
    QTest::newRow("a cancelled area") << u"a"_qs << true << false;
    QTest::newRow("a cancelled window") << u"w"_qs << true << false;
    QTest::newRow("an entire screen, then a save, from the library") << u"s"_qs << false << true;
}

// The naming window in front, typing into its name field, another program's
// window behind: after the capture, typing goes on in the name field. Opened
// from the library window and saved, the naming window leaves the keyboard
// to the library window, not to the other program.
void tst_Capture::theWindowOfOursThatWasActiveHasTheKeyboardAgain()
{
    QFETCH(QString, mode);
    QFETCH(bool, cancelled);
    QFETCH(bool, fromTheLibrary);
    test::FixtureWindowProcess other("behind", "FixtureBehind", {20, 500, 480, 280});
    QVERIFY(other.isRunning());
    X11Connection &x = X11Connection::shared();
    giveTheKeyboardTo(other.window());
    const auto library = xcb_window_t(libraryWindow()->winId());
    if (fromTheLibrary)
        giveTheKeyboardTo(library);

    const qsizetype records = m_app->library().records().size();
    QVERIFY(records > 0);
    m_app->naming().open(m_app->library().records().first().id);
    auto *panel = shown("glimpsehold::NamingPanel");
    QVERIFY(panel);
    const auto ours = xcb_window_t(panel->winId());
    QTRY_COMPARE_WITH_TIMEOUT(x.rootWindowProperty("_NET_ACTIVE_WINDOW"), std::optional(ours), 10000);
    QTRY_COMPARE(keyboardFocus(), ours);
    QTRY_VERIFY2(qobject_cast<QLineEdit *>(QApplication::focusWidget())
                     && QApplication::focusWidget()->window() == panel,
                 "the name field has the focus");
    auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    field->clear();

    choose(mode);
    if (mode != u"Escape"_qs && mode != u"s"_qs) {
        waitForOverlay();
        xdotool({u"key"_qs, u"Escape"_qs});
    }
    QTRY_VERIFY(!shown("glimpsehold::ChooserPanel"));
    waitForTheRun();
    QCOMPARE(m_app->library().records().size(), cancelled ? records : records + 1);
    QTRY_COMPARE_WITH_TIMEOUT(x.rootWindowProperty("_NET_ACTIVE_WINDOW"), std::optional(ours), 5000);
    QTRY_COMPARE(keyboardFocus(), ours);
    QCOMPARE(QApplication::focusWidget(), field);
    xdotool({u"type"_qs, u"After"_qs});
    QTRY_COMPARE(field->text(), u"After"_qs);
    if (!fromTheLibrary) {
        panel->close();
        return;
    }
    const QString shots = QDir::home().filePath(u"Shots"_qs);
    QVERIFY(QDir().mkpath(shots));
    m_app->naming().chooseDestination(shots);
    xdotool({u"key"_qs, u"Return"_qs});
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(shots + u"/After.png"_qs), 10000);
    QTRY_VERIFY(!panel->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(x.rootWindowProperty("_NET_ACTIVE_WINDOW"), std::optional(library), 5000);
    QTRY_COMPARE(keyboardFocus(), library);
}

void tst_Capture::aKeyTypedRightAfterTheShortcutIsTheChoosers_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("S") << u"s"_qs;
    QTest::newRow("A") << u"a"_qs;
    QTest::newRow("Esc") << u"Escape"_qs;
}

// The shortcut and the key in one run of xdotool: the key is typed before
// this process can even see the shortcut, let alone show the chooser (a busy
// machine took a second for it). It is the chooser's all the same, and
// never reaches the program in front.
void tst_Capture::aKeyTypedRightAfterTheShortcutIsTheChoosers()
{
    QFETCH(QString, key);
    test::FixtureWindowProcess other("front", "FixtureFront", {600, 200, 400, 300});
    QVERIFY(other.isRunning());
    giveTheKeyboardTo(other.window());
    X11Connection watcher;
    const std::uint32_t keyPresses = XCB_EVENT_MASK_KEY_PRESS;
    xcb_change_window_attributes(watcher.get(), other.window(), XCB_CW_EVENT_MASK, &keyPresses);
    std::free(xcb_get_input_focus_reply(watcher.get(), xcb_get_input_focus(watcher.get()), nullptr));
    const auto leaveNoChooser = qScopeGuard([] {
        if (shown("glimpsehold::ChooserPanel"))
            xdotool({u"key"_qs, u"Escape"_qs});
    });

    const qsizetype before = m_app->library().records().size();
    xdotool({u"key"_qs, u"ctrl+alt+super+s"_qs, key});
    if (key == u"s"_qs) {
        QTRY_COMPARE(m_app->library().records().size(), before + 1);
    } else if (key == u"a"_qs) {
        waitForOverlay();
        xdotool({u"key"_qs, u"Escape"_qs});
    }
    waitForTheRun();
    QTRY_VERIFY(!shown("glimpsehold::ChooserPanel"));
    QCOMPARE(m_app->library().records().size(), key == u"s"_qs ? before + 1 : before);

    // The program in front saw the modifiers go down before the shortcut; no key after them.
    QList<xcb_keycode_t> reached;
    std::free(xcb_get_input_focus_reply(watcher.get(), xcb_get_input_focus(watcher.get()), nullptr));
    while (xcb_generic_event_t *event = xcb_poll_for_event(watcher.get())) {
        if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
            reached.append(reinterpret_cast<xcb_key_press_event_t *>(event)->detail);
        std::free(event);
    }
    QCOMPARE(reached.size(), 3); // Ctrl, Alt, Super
}

int main(int argc, char **argv)
{
    if (const auto fixture = test::runFixtureWindowIfAsked(argc, argv))
        return *fixture;
    const auto home = test::useTemporaryHome();
    QApplication app(argc, argv);
    configureApplication();
    tst_Capture test;
    return glimpsehold::test::exec(&test, argc, argv);
}

#include "tst_capture_x11.moc"
