#include "models/ShortcutProblem.h"
#include "platform/x11/X11GlobalHotKey.h"

#include "TestMain.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

using namespace glimpsehold;

namespace {

// Xvfb's keyboard: Alt on Mod1, Num Lock on Mod2, Super on Mod4.
constexpr quint16 defaultState = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
constexpr quint16 numLock = XCB_MOD_MASK_2;
constexpr quint16 lockVariants[] = {0, XCB_MOD_MASK_LOCK, numLock, XCB_MOD_MASK_LOCK | numLock};

void xdotool(const QStringList &arguments)
{
    QCOMPARE(QProcess::execute(u"xdotool"_qs, arguments), 0);
}

/// Another program on the same display: holds grabs and changes the keyboard.
class OtherClient {
public:
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr))
    {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }
    ~OtherClient()
    {
        for (const Move &move : std::as_const(m_moves)) {
            setKeySymbols(move.to, QList<xcb_keysym_t>(move.symbols.size(), XCB_NO_SYMBOL));
            setKeySymbols(move.from, move.symbols);
        }
        xcb_ungrab_key(m_connection, XCB_GRAB_ANY, m_root, XCB_MOD_MASK_ANY);
        if (m_window != XCB_WINDOW_NONE)
            xcb_destroy_window(m_connection, m_window);
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }

    xcb_keycode_t keycode(xcb_keysym_t symbol) const
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, symbol);
        const xcb_keycode_t first = codes ? codes[0] : 0;
        std::free(codes);
        return first;
    }

    bool grab(xcb_keycode_t keycode, quint16 modifiers)
    {
        const auto cookie = xcb_grab_key_checked(m_connection, 1, m_root, modifiers, keycode,
                                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t *error = xcb_request_check(m_connection, cookie);
        std::free(error);
        return error == nullptr;
    }

    void ungrabAll()
    {
        xcb_ungrab_key(m_connection, XCB_GRAB_ANY, m_root, XCB_MOD_MASK_ANY);
        xcb_aux_sync();
    }

    /// Whether the key is free in every lock state, so nobody else holds any of it.
    bool canGrabEveryVariant(xcb_keycode_t keycode, quint16 modifiers)
    {
        bool free = true;
        for (const quint16 lock : lockVariants)
            free = grab(keycode, modifiers | lock) && free;
        ungrabAll();
        return free;
    }

    /// The first key code that carries no symbol.
    xcb_keycode_t unusedKeycode() const
    {
        for (int code = 255; code >= 8; --code) {
            if (xcb_key_symbols_get_keysym(m_symbols, xcb_keycode_t(code), 0) == XCB_NO_SYMBOL)
                return xcb_keycode_t(code);
        }
        return 0;
    }

    QList<xcb_keysym_t> keySymbols(xcb_keycode_t keycode) const
    {
        auto *reply = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, keycode, 1), nullptr);
        const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(reply);
        QList<xcb_keysym_t> list(symbols, symbols + reply->keysyms_per_keycode);
        std::free(reply);
        return list;
    }

    void setKeySymbols(xcb_keycode_t keycode, const QList<xcb_keysym_t> &symbols)
    {
        xcb_change_keyboard_mapping(m_connection, 1, keycode, quint8(symbols.size()), symbols.constData());
        xcb_aux_sync();
        xcb_key_symbols_free(m_symbols);
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }

    /// Moves the symbols of one key to another, as a new keyboard layout
    /// would; put back when this client goes.
    void moveKey(xcb_keycode_t from, xcb_keycode_t to)
    {
        const QList<xcb_keysym_t> symbols = keySymbols(from);
        m_moves.append({from, to, symbols});
        setKeySymbols(from, QList<xcb_keysym_t>(symbols.size(), XCB_NO_SYMBOL));
        setKeySymbols(to, symbols);
    }

    /// Shows a window of its own with the keyboard focus, as the program in
    /// front; gone with this client.
    void takeFocus()
    {
        m_window = xcb_generate_id(m_connection);
        const std::uint32_t events = XCB_EVENT_MASK_KEY_PRESS;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_root, 0, 0, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        xcb_map_window(m_connection, m_window);
        xcb_aux_sync();
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_PARENT, m_window, XCB_CURRENT_TIME);
        xcb_aux_sync();
    }

    /// The keys pressed in its window so far.
    QList<xcb_keycode_t> keysTyped()
    {
        xcb_aux_sync();
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
                m_typed.append(reinterpret_cast<xcb_key_press_event_t *>(event)->detail);
            std::free(event);
        }
        return m_typed;
    }

private:
    struct Move {
        xcb_keycode_t from;
        xcb_keycode_t to;
        QList<xcb_keysym_t> symbols;
    };

    void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = 0;
    xcb_key_symbols_t *m_symbols = nullptr;
    QList<Move> m_moves;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    QList<xcb_keycode_t> m_typed;
};

} // namespace

class tst_GlobalHotKeyX11 : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pressRunsTheActionOnce();
    void pressRunsWithNumLockOn();
    void heldKeyDoesNotRepeat();
    void keysTypedRightAfterThePressWaitForTheAction();
    void aHeldShortcutLeavesTheKeyboardFree();
    void aWindowOfOursKeepsTheKeyboardWhileThePressWaits();
    void deliveryRunsTheActionStoredThen();
    void anotherProgramHoldsIt_data();
    void anotherProgramHoldsIt();
    void registeringAgainAndUnregisteringTwiceAreHarmless();
    void followsAKeyboardMappingChange();
    void reportsAGrabLostToAKeyboardChange();

private:
    void send(quint8 type, xcb_timestamp_t time, quint16 state = defaultState);

    std::unique_ptr<X11GlobalHotKey> m_hotKey;
    std::unique_ptr<OtherClient> m_other;
    int m_presses = 0;
    xcb_keycode_t m_s = 0;
};

void tst_GlobalHotKeyX11::init()
{
    m_other = std::make_unique<OtherClient>();
    m_s = m_other->keycode(XK_s);
    QVERIFY(m_s != 0);
    m_presses = 0;
    m_hotKey = std::make_unique<X11GlobalHotKey>();
    m_hotKey->setAction([this] { ++m_presses; });
}

void tst_GlobalHotKeyX11::cleanup()
{
    m_hotKey.reset();
    m_other.reset();
}

void tst_GlobalHotKeyX11::send(quint8 type, xcb_timestamp_t time, quint16 state)
{
    xcb_key_press_event_t event = {};
    event.response_type = type;
    event.detail = m_s;
    event.time = time;
    event.state = state;
    m_hotKey->nativeEventFilter("xcb_generic_event_t", &event, nullptr);
}

void tst_GlobalHotKeyX11::pressRunsTheActionOnce()
{
    m_hotKey->registerCombo(KeyCombo::defaultCapture());
    QCOMPARE(m_hotKey->registered(), KeyCombo::defaultCapture());
    xdotool({u"key"_qs, u"ctrl+alt+super+s"_qs});
    QTRY_COMPARE(m_presses, 1);
    QTest::qWait(50);
    QCOMPARE(m_presses, 1);
    // other modifiers are not the shortcut
    xdotool({u"key"_qs, u"ctrl+alt+s"_qs});
    QTest::qWait(50);
    QCOMPARE(m_presses, 1);
}

void tst_GlobalHotKeyX11::pressRunsWithNumLockOn()
{
    m_hotKey->registerCombo(KeyCombo::defaultCapture());
    xdotool({u"key"_qs, u"Num_Lock"_qs});
    const auto numLockOff = qScopeGuard([] { xdotool({u"key"_qs, u"Num_Lock"_qs}); });
    xdotool({u"key"_qs, u"ctrl+alt+super+s"_qs});
    QTRY_COMPARE(m_presses, 1);
}

void tst_GlobalHotKeyX11::heldKeyDoesNotRepeat()
{
    m_hotKey->registerCombo(KeyCombo::defaultCapture());
    send(XCB_KEY_PRESS, 100);
    // X repeats a held key as a release and a press with one time stamp
    send(XCB_KEY_RELEASE, 700);
    send(XCB_KEY_PRESS, 700);
    send(XCB_KEY_RELEASE, 740);
    send(XCB_KEY_PRESS, 740);
    send(XCB_KEY_RELEASE, 790);
    QCoreApplication::processEvents();
    QCOMPARE(m_presses, 1);
    // pressed again later: a new press, with Num Lock and Caps Lock on too
    send(XCB_KEY_PRESS, 900, defaultState | numLock | XCB_MOD_MASK_LOCK);
    QCoreApplication::processEvents();
    QCOMPARE(m_presses, 2);
}

// The keys typed before the event loop comes round to the press are held
// by the server until the action has run (which may take the keyboard),
// then go on where they would have gone, never lost.
void tst_GlobalHotKeyX11::keysTypedRightAfterThePressWaitForTheAction()
{
    m_other->takeFocus();
    const xcb_keycode_t x = m_other->keycode(XK_x);
    qsizetype typedBeforeTheAction = -1;
    m_hotKey->setAction([&] {
        ++m_presses;
        typedBeforeTheAction = m_other->keysTyped().count(x);
    });
    m_hotKey->registerCombo(KeyCombo::defaultCapture());
    // One run of xdotool, so the loop cannot turn between the two.
    xdotool({u"key"_qs, u"ctrl+alt+super+s"_qs, u"x"_qs});
    QTRY_COMPARE(m_presses, 1);
    QCOMPARE(typedBeforeTheAction, 0); // the modifiers before the shortcut went there, not the x
    QTRY_COMPARE(m_other->keysTyped().count(x), 1);
}

// A held shortcut comes back as a release and a press again and again; the
// keyboard goes on after each of them.
void tst_GlobalHotKeyX11::aHeldShortcutLeavesTheKeyboardFree()
{
    m_other->takeFocus();
    const xcb_keycode_t x = m_other->keycode(XK_x);
    m_hotKey->registerCombo(KeyCombo::defaultCapture());
    xdotool({u"keydown"_qs, u"ctrl+alt+super+s"_qs});
    QTRY_COMPARE(m_presses, 1);
    QTest::qWait(800); // past the keyboard's repeat delay
    xdotool({u"keyup"_qs, u"ctrl+alt+super+s"_qs});
    QCoreApplication::processEvents();
    xdotool({u"key"_qs, u"x"_qs});
    QTRY_COMPARE(m_other->keysTyped().count(x), 1);
    QCOMPARE(m_presses, 1);
}

// The grab the press activates takes the keyboard from the window that has
// it (a focus-out) until the action has run. A window of ours stays the
// active one meanwhile: Qt would take the app for left after a moment
// without a focus-in, and close the chooser the action opens.
void tst_GlobalHotKeyX11::aWindowOfOursKeepsTheKeyboardWhileThePressWaits()
{
    QWindow window;
    window.setGeometry(100, 100, 300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    std::optional<bool> activeAfterAWhile;
    m_hotKey->setAction([&] {
        ++m_presses;
        QTest::qWait(700); // a slow action, on a busy machine
        activeAfterAWhile = QGuiApplication::focusWindow() == &window;
    });
    m_hotKey->registerCombo(KeyCombo::defaultCapture());
    xdotool({u"key"_qs, u"ctrl+alt+super+s"_qs});
    QTRY_VERIFY(activeAfterAWhile);
    QVERIFY(*activeAfterAWhile);
    QCOMPARE(m_presses, 1);
}

void tst_GlobalHotKeyX11::deliveryRunsTheActionStoredThen()
{
    m_hotKey->registerCombo(KeyCombo::defaultCapture());
    send(XCB_KEY_PRESS, 100);
    QCOMPARE(m_presses, 0); // never inside the event handling
    int replaced = 0;
    m_hotKey->setAction([&] { ++replaced; });
    QCoreApplication::processEvents();
    QCOMPARE(replaced, 1);

    send(XCB_KEY_PRESS, 200);
    m_hotKey->setAction({});
    QCoreApplication::processEvents();
    QCOMPARE(replaced + m_presses, 1);
}

void tst_GlobalHotKeyX11::anotherProgramHoldsIt_data()
{
    QTest::addColumn<quint16>("heldVariant");
    QTest::newRow("the plain variant") << quint16(0);
    // ours are grabbed up to Num Lock, then refused: those made must go again
    QTest::newRow("only the Num Lock variant") << numLock;
}

void tst_GlobalHotKeyX11::anotherProgramHoldsIt()
{
    QFETCH(quint16, heldVariant);
    QVERIFY(m_other->grab(m_s, defaultState | heldVariant));
    QVERIFY_THROWS_EXCEPTION(ShortcutProblem, m_hotKey->registerCombo(KeyCombo::defaultCapture()));
    try {
        m_hotKey->registerCombo(KeyCombo::defaultCapture());
    } catch (const ShortcutProblem &problem) {
        QCOMPARE(problem.kind(), ShortcutProblem::Kind::inUseByAnotherApp);
    }
    QCOMPARE(m_hotKey->registered(), std::nullopt);
    m_other->ungrabAll();
    QVERIFY2(m_other->canGrabEveryVariant(m_s, defaultState), "a refused registration left a grab behind");
}

void tst_GlobalHotKeyX11::registeringAgainAndUnregisteringTwiceAreHarmless()
{
    m_hotKey->registerCombo(KeyCombo::defaultCapture());
    m_hotKey->registerCombo(KeyCombo::defaultCapture());
    QCOMPARE(m_hotKey->registered(), KeyCombo::defaultCapture());
    QVERIFY(!m_other->canGrabEveryVariant(m_s, defaultState));

    m_hotKey->unregister();
    m_hotKey->unregister();
    QCOMPARE(m_hotKey->registered(), std::nullopt);
    QVERIFY(m_other->canGrabEveryVariant(m_s, defaultState));
    xdotool({u"key"_qs, u"ctrl+alt+super+s"_qs});
    QTest::qWait(50);
    QCOMPARE(m_presses, 0);
}

void tst_GlobalHotKeyX11::followsAKeyboardMappingChange()
{
    m_hotKey->registerCombo(KeyCombo::defaultCapture());
    // S moves to another key
    const xcb_keycode_t moved = m_other->unusedKeycode();
    QVERIFY(moved != 0);
    m_other->moveKey(m_s, moved);

    QTRY_VERIFY2(!m_other->canGrabEveryVariant(moved, defaultState), "not grabbed on the key S moved to");
    QVERIFY(m_other->canGrabEveryVariant(m_s, defaultState));
    xdotool({u"key"_qs, u"ctrl+alt+super+s"_qs});
    QTRY_COMPARE(m_presses, 1);
}

void tst_GlobalHotKeyX11::reportsAGrabLostToAKeyboardChange()
{
    std::optional<ShortcutProblem> lost;
    m_hotKey->setOnRegistrationLost([&](const ShortcutProblem &problem) { lost = problem; });
    m_hotKey->registerCombo(KeyCombo::defaultCapture());
    // S moves to a key another program holds with our modifiers
    const xcb_keycode_t taken = m_other->unusedKeycode();
    QVERIFY(taken != 0);
    QVERIFY(m_other->grab(taken, defaultState));
    QTest::ignoreMessage(QtWarningMsg, "Could not register Ctrl+Alt+Super+S again after a keyboard change: inUseByAnotherApp");
    m_other->moveKey(m_s, taken);

    QTRY_VERIFY(lost.has_value());
    QCOMPARE(lost->kind(), ShortcutProblem::Kind::inUseByAnotherApp);
    QCOMPARE(m_hotKey->registered(), std::nullopt);
}

GLIMPSEHOLD_TEST_MAIN(tst_GlobalHotKeyX11)
#include "tst_globalhotkey_x11.moc"
