/*
 * Tests the recorder against a real X server and window manager, with separate xcb connections
 * playing other programs. Input comes from xdotool, so it passes through the server and obeys its
 * grabs and focus, which events posted inside Qt would not. Because those events arrive from
 * another process, each effect is awaited with a QTRY macro before the next step. One test has
 * another client hold the combination being recorded; the other leaves the settings window in
 * three ways and checks that the recording ends and the default shortcut is active again.
 */
#include "settings/ShortcutRecorderView.h"
#include "persistence/PreferenceStore.h"
#include "platform/x11/X11GlobalHotKey.h"
#include "services/shortcut/ShortcutCenter.h"

#include "RawDefaults.h"
#include "X11TestDisplay.h"

#include "TestMain.h"

#include <QProcess>
#include <QTest>
#include <QVBoxLayout>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

using namespace glimpsehold;

// The recorder under openbox, with a combination another program holds:
// the press must reach the recorder, which reports the clash and keeps the
// shortcut it had. And it holds the keyboard only while the user stays in
// Settings: typing into another program reaches that program.
class tst_ShortcutRecorderX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void combinationAnotherProgramHoldsIsRecordedAndRefused();
    void leavingSettingsLetsTheKeyboardGo_data();
    void leavingSettingsLetsTheKeyboardGo();

private:
    // Openbox is started on this display, so it must be stopped before the display goes.
    std::unique_ptr<test::X11TestDisplay> m_x;
    test::OpenboxProcess m_openbox;
};

namespace {

// Waits until the tool has exited, not until the application has handled the input. QCOMPARE
// returns from this helper alone: a failed call marks the test as failed, but its next line still
// runs.
void xdotool(const QStringList &arguments)
{
    QCOMPARE(QProcess::execute(u"xdotool"_qs, arguments), 0);
}

/// Another program holding Ctrl+Alt+T (in every lock state) on the root window.
class OtherProgram {
public:
    // A connection of its own makes this a separate client to the server; grabs conflict only
    // between clients. A null name means the display in DISPLAY.
    OtherProgram() : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
        // The list is allocated for the caller and may be null when no key gives this symbol.
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, XK_t);
        m_keycode = codes ? codes[0] : 0;
        std::free(codes);
        xcb_key_symbols_free(symbols);
    }
    ~OtherProgram()
    {
        // Closing the connection would end the grabs as well.
        xcb_ungrab_key(m_connection, XCB_GRAB_ANY, m_root, XCB_MOD_MASK_ANY);
        xcb_disconnect(m_connection);
    }
    // False as soon as the server refuses one grab, for example because another client has that
    // combination. Grabs made before the refusal stay until the destructor.
    bool grabControlAltT()
    {
        // Xvfb's keyboard: Alt on Mod1, Num Lock on Mod2.
        const std::initializer_list<quint16> locks{0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                                   XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
        // A key grab matches its modifier state exactly, so with Caps Lock on a plain Ctrl+Alt
        // grab would not fire. Two locks give four states: none, Caps, Num and both.
        for (const quint16 lock : locks) {
            const auto cookie = xcb_grab_key_checked(m_connection, 1, m_root,
                                                     XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | lock, m_keycode,
                                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            // The check waits for the server's answer, so on success the grab is in force when the
            // loop goes on.
            if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
                std::free(error);
                return false;
            }
        }
        return true;
    }
    /// Whether a press of its combination reached it.
    bool receivedAPress()
    {
        // Empties the queue without waiting, so a second call reports only presses that came after
        // the first.
        bool pressed = false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            // The mask drops the high bit, which marks events sent by another client.
            pressed = pressed || (event->response_type & 0x7f) == XCB_KEY_PRESS;
            std::free(event);
        }
        return pressed;
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_keycode_t m_keycode = 0;
};

/// A window of another program that counts the key presses it receives.
class TypingTarget {
public:
    /// `takesFocus` false: the window manager never gives it the keyboard (WM_HINTS).
    TypingTarget(const QRect &frame, bool takesFocus) : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        // The server reads these in the order of their mask bits: back pixel first, then event
        // mask. Without the key press mask the window would get no presses to count.
        const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, std::int16_t(frame.x()),
                          std::int16_t(frame.y()), std::uint16_t(frame.width()), std::uint16_t(frame.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const QByteArray title("Other program");
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            std::uint32_t(title.size()), title.constData());
        if (!takesFocus) {
            const std::uint32_t hints[9] = {1, 0}; // InputHint, input false
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_HINTS,
                                XCB_ATOM_WM_HINTS, 32, 9, hints);
        }
        // The properties are set before this because the window manager reads them when the window
        // asks to be mapped.
        xcb_map_window(m_connection, m_window);
        // Requests wait in a local buffer, and nothing after this would send them.
        xcb_flush(m_connection);
    }
    ~TypingTarget() { xcb_disconnect(m_connection); }
    [[nodiscard]] xcb_window_t window() const { return m_window; }
    /// The presses received so far.
    int presses()
    {
        // The total is kept across calls, so callers compare two readings.
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            m_presses += (event->response_type & 0x7f) == XCB_KEY_PRESS;
            std::free(event);
        }
        return m_presses;
    }

private:
    xcb_connection_t *m_connection;
    int m_presses = 0;
    xcb_window_t m_window = XCB_WINDOW_NONE;
};

} // namespace

void tst_ShortcutRecorderX11::initTestCase()
{
    // A skip here skips every test of the class.
    if (QGuiApplication::platformName() != u"xcb"_qs)
        QSKIP("needs an X server");
    m_x = std::make_unique<test::X11TestDisplay>();
    // Empty when openbox started, otherwise the reason, which becomes the failure text.
    const QString problem = m_openbox.start(*m_x);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void tst_ShortcutRecorderX11::cleanupTestCase()
{
    m_openbox.stop();
    m_x.reset();
}

void tst_ShortcutRecorderX11::combinationAnotherProgramHoldsIsRecordedAndRefused()
{
    // Grabs first, so that its hold on Ctrl+Alt+T exists before the recorder asks for it.
    OtherProgram other;
    QVERIFY(other.grabControlAltT());
    auto defaults = std::make_shared<test::RawDefaults>();
    // Declared before the settings window so that it outlives the recorder, which uses it by
    // reference.
    ShortcutCenter center(PreferenceStore(defaults), std::make_unique<X11GlobalHotKey>(),
                          [] { return QList<KeyCombo>(); });
    QVERIFY(center.isActive()); // Ctrl+Alt+Super+S

    QWidget settings;
    auto *recorder = new ShortcutRecorderView(center, &settings);
    (new QVBoxLayout(&settings))->addWidget(recorder);
    settings.setGeometry(700, 400, 300, 100);
    settings.show();
    QVERIFY(QTest::qWaitForWindowExposed(&settings));
    // The frame moves the window after it is shown. A position read earlier could send the click
    // beside the recorder.
    QTRY_VERIFY_WITH_TIMEOUT(test::isFramedAndPlaced(*settings.windowHandle()), 10000);
    const QPoint onRecorder = recorder->mapToGlobal(recorder->rect().center());
    xdotool({u"mousemove"_qs, QString::number(onRecorder.x()), QString::number(onRecorder.y()), u"click"_qs, u"1"_qs});
    QTRY_VERIFY(center.isRecording());
    QCOMPARE(recorder->text(), u"Type shortcut…"_qs);

    // The other program's grab would normally take this press; it must yield while the recorder
    // holds the keyboard.
    xdotool({u"key"_qs, u"ctrl+alt+t"_qs});
    QTRY_VERIFY(!center.isRecording());
    QVERIFY(center.problem());
    QCOMPARE(center.problem()->kind(), ShortcutProblem::Kind::inUseByAnotherApp);
    QCOMPARE(center.problem()->message(), u"Another app is already using that shortcut. Choose another."_qs);
    QCOMPARE(center.combo(), KeyCombo::defaultCapture());
    QVERIFY(center.isActive()); // the old one, grabbed again
    QVERIFY(!defaults->values.contains(u"captureShortcut"_qs)); // nothing saved
    QCOMPARE(recorder->text(), KeyCombo::defaultCapture().label());
    QVERIFY(!other.receivedAPress()); // the recorder had it, not the other program
}

void tst_ShortcutRecorderX11::leavingSettingsLetsTheKeyboardGo_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a click into the other program") << u"click"_qs;
    QTest::newRow("the other program activated") << u"activate"_qs;
    // Here the other window never gets the focus, so the click itself has to end the recording.
    QTest::newRow("a click on a window that takes no keyboard") << u"click, no focus"_qs;
}

void tst_ShortcutRecorderX11::leavingSettingsLetsTheKeyboardGo()
{
    QFETCH(QString, how);
    auto defaults = std::make_shared<test::RawDefaults>();
    ShortcutCenter center(PreferenceStore(defaults), std::make_unique<X11GlobalHotKey>(),
                          [] { return QList<KeyCombo>(); });
    // Spans x 0 to 400, clear of the settings window at x 700. The click at 200, 100 below lands
    // in its middle.
    TypingTarget other(QRect(0, 0, 400, 200), how != u"click, no focus"_qs); // where openbox places it
    QTRY_VERIFY_WITH_TIMEOUT(test::isFramed(other.window()), 10000);
    QWidget settings;
    auto *recorder = new ShortcutRecorderView(center, &settings);
    (new QVBoxLayout(&settings))->addWidget(recorder);
    settings.setGeometry(700, 400, 300, 100);
    settings.show();
    // Active, not just exposed: leaving the window means something only once it has the keyboard.
    QVERIFY(QTest::qWaitForWindowActive(&settings));
    QTRY_VERIFY_WITH_TIMEOUT(test::isFramedAndPlaced(*settings.windowHandle()), 10000);
    const QPoint onRecorder = recorder->mapToGlobal(recorder->rect().center());
    xdotool({u"mousemove"_qs, QString::number(onRecorder.x()), QString::number(onRecorder.y()), u"click"_qs, u"1"_qs});
    QTRY_VERIFY(center.isRecording());

    // Without a key, the user goes to the other program and types there.
    if (how == u"activate"_qs)
        xdotool({u"windowactivate"_qs, QString::number(other.window())});
    else
        xdotool({u"mousemove"_qs, u"--window"_qs, QString::number(other.window()), u"200"_qs, u"100"_qs, u"click"_qs,
                 u"1"_qs});
    // Awaited before typing, or the letters could still be taken as a shortcut.
    QTRY_VERIFY(!center.isRecording());
    QCOMPARE(recorder->text(), KeyCombo::defaultCapture().label());
    QVERIFY(center.isActive()); // the shortcut is back
    // Read after the recording has ended, so that just the typed text is counted: "ab1" is three
    // presses, hence before + 3 below.
    const int before = other.presses();
    xdotool({u"type"_qs, u"--delay"_qs, u"30"_qs, u"ab1"_qs});
    if (how != u"click, no focus"_qs)
        QTRY_COMPARE(other.presses(), before + 3);
    else
        QTest::qWait(200); // nothing to wait for: the keys go where the keyboard is, not to the recorder
    QCOMPARE(center.combo(), KeyCombo::defaultCapture());
    QVERIFY(!center.problem()); // nothing was offered as a shortcut
    QVERIFY(!defaults->values.contains(u"captureShortcut"_qs));
}

GLIMPSEHOLD_TEST_MAIN(tst_ShortcutRecorderX11)
#include "tst_shortcutrecorder_x11.moc"
