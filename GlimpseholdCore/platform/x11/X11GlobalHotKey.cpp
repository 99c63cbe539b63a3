#include "platform/x11/X11GlobalHotKey.h"

#include "models/KeyMapping.h"
#include "models/ShortcutProblem.h"
#include "platform/x11/X11Connection.h"
#include "services/shortcut/ShortcutLog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QList>
#include <QSet>
#include <QtGui/qguiapplication_platform.h>

#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>

namespace glimpsehold {

namespace {

constexpr quint8 badAccess = 10;    // X error: another client holds the grab
constexpr qint32 noKeyStatus = -1;  // not on X11, or the key isn't on this keyboard
constexpr quint16 modifierStateMask = 0xff; // the eight modifiers; the rest are buttons

struct Grab {
    xcb_window_t root;
    xcb_keycode_t keycode;
    quint16 modifiers;
};

struct ModifierMasks {
    quint16 numLock = 0;
    quint16 alt = XCB_MOD_MASK_1;
    quint16 super = XCB_MOD_MASK_4;
};

xcb_connection_t *applicationConnection()
{
    const auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    const auto *x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

struct X11GlobalHotKey::Display {
    xcb_connection_t *connection = nullptr;
    xcb_key_symbols_t *symbols = nullptr;
    ModifierMasks masks;

    QList<Grab> grabs;
    QSet<xcb_keycode_t> keycodes; // of the registered combination
    quint16 modifiers = 0;        // its X modifier state, locks left out
    QHash<xcb_keycode_t, xcb_timestamp_t> lastRelease;

    explicit Display(xcb_connection_t *connection) : connection(connection)
    {
        loadKeyboard();
    }

    ~Display()
    {
        release();
        if (symbols != nullptr)
            xcb_key_symbols_free(symbols);
    }

    void loadKeyboard()
    {
        if (symbols != nullptr)
            xcb_key_symbols_free(symbols);
        symbols = xcb_key_symbols_alloc(connection);
        masks = readMasks();
    }

    // Num Lock, Alt and Super sit on whichever modifier the keyboard maps them to.
    ModifierMasks readMasks() const
    {
        ModifierMasks found;
        auto *reply = xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
        if (reply == nullptr)
            return found;
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(reply);
        const int perModifier = reply->keycodes_per_modifier;
        bool altSeen = false;
        bool superSeen = false;
        for (int modifier = 0; modifier < 8; ++modifier) {
            const auto mask = static_cast<quint16>(1 << modifier);
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keysym_t symbol = xcb_key_symbols_get_keysym(symbols, codes[modifier * perModifier + i], 0);
                if (symbol == XK_Num_Lock) {
                    found.numLock = mask;
                } else if ((symbol == XK_Alt_L || symbol == XK_Alt_R) && !altSeen) {
                    found.alt = mask;
                    altSeen = true;
                } else if ((symbol == XK_Super_L || symbol == XK_Super_R) && !superSeen) {
                    found.super = mask;
                    superSeen = true;
                }
            }
        }
        std::free(reply);
        return found;
    }

    quint16 modifierState(KeyCombo::Modifiers modifiers) const
    {
        using M = KeyCombo::Modifiers;
        quint16 state = 0;
        if (modifiers.contains(M::command))
            state |= XCB_MOD_MASK_CONTROL;
        if (modifiers.contains(M::shift))
            state |= XCB_MOD_MASK_SHIFT;
        if (modifiers.contains(M::option))
            state |= masks.alt;
        if (modifiers.contains(M::control))
            state |= masks.super;
        return state;
    }

    QList<quint16> lockVariants() const
    {
        QList<quint16> variants{0, XCB_MOD_MASK_LOCK};
        if (masks.numLock != 0)
            variants << masks.numLock << quint16(masks.numLock | XCB_MOD_MASK_LOCK);
        return variants;
    }

    QList<xcb_keycode_t> keycodesOf(quint32 keySymbol) const
    {
        QList<xcb_keycode_t> found;
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keySymbol);
        for (xcb_keycode_t *code = codes; code != nullptr && *code != XCB_NO_SYMBOL; ++code) {
            if (!found.contains(*code))
                found.append(*code);
        }
        std::free(codes);
        return found;
    }

    QList<xcb_window_t> roots() const
    {
        QList<xcb_window_t> windows;
        for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem > 0; xcb_screen_next(&it))
            windows.append(it.data->root);
        return windows;
    }

    // All grabs or none: a refused one releases those already made.
    void grab(const KeyCombo &combo)
    {
        const auto keySymbol = KeyMapping::keySymbol(combo.keyCode);
        const QList<xcb_keycode_t> codes = keySymbol ? keycodesOf(*keySymbol) : QList<xcb_keycode_t>();
        if (codes.isEmpty())
            throw ShortcutProblem::registrationFailed(noKeyStatus);
        const quint16 state = modifierState(combo.modifiers);

        QList<std::pair<Grab, xcb_void_cookie_t>> requests;
        for (const xcb_window_t root : roots()) {
            for (const xcb_keycode_t code : codes) {
                for (const quint16 lock : lockVariants()) {
                    const Grab grab{root, code, quint16(state | lock)};
                    // The keyboard freezes at the press: what is typed next waits in the
                    // server until the action has run (see nativeEventFilter).
                    requests.append({grab, xcb_grab_key_checked(connection, 1, root, grab.modifiers, code,
                                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC)});
                }
            }
        }
        quint8 refusal = 0;
        for (const auto &[grab, cookie] : requests) {
            if (xcb_generic_error_t *error = xcb_request_check(connection, cookie)) {
                if (refusal == 0)
                    refusal = error->error_code;
                std::free(error);
            } else {
                grabs.append(grab);
            }
        }
        if (refusal != 0) {
            release();
            throw refusal == badAccess ? ShortcutProblem::inUseByAnotherApp()
                                       : ShortcutProblem::registrationFailed(refusal);
        }
        keycodes = QSet<xcb_keycode_t>(codes.cbegin(), codes.cend());
        modifiers = state;
    }

    // Lets the keyboard go on after a press froze it. Harmless when it is not
    // frozen, or when a grab of ours already let it go on.
    void thaw()
    {
        xcb_allow_events(connection, XCB_ALLOW_ASYNC_KEYBOARD, XCB_CURRENT_TIME);
        xcb_flush(connection);
    }

    // Returns once the server has let go, so another program may take the key at once.
    void release()
    {
        thaw();
        for (const Grab &grab : std::as_const(grabs))
            xcb_ungrab_key(connection, grab.keycode, grab.root, grab.modifiers);
        if (!grabs.isEmpty())
            std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        grabs.clear();
        keycodes.clear();
        lastRelease.clear();
    }

    bool matches(const xcb_key_press_event_t *event) const
    {
        const auto locks = static_cast<quint16>(XCB_MOD_MASK_LOCK | masks.numLock);
        return keycodes.contains(event->detail) && (event->state & modifierStateMask & ~locks) == modifiers;
    }

    // Whether a key of the registered combination is down now. While a press
    // of ours holds the keyboard frozen, it stays down until the action has run.
    bool isPressed() const
    {
        const X11Reply<xcb_query_keymap_reply_t> keymap(
            xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr));
        return keymap && std::any_of(keycodes.cbegin(), keycodes.cend(), [&](xcb_keycode_t code) {
                   return (keymap->keys[code / 8] & (1 << (code % 8))) != 0;
               });
    }
};

X11GlobalHotKey::X11GlobalHotKey(QObject *parent) : QObject(parent)
{
    if (xcb_connection_t *connection = applicationConnection())
        m_display = std::make_unique<Display>(connection);
}

X11GlobalHotKey::~X11GlobalHotKey()
{
    unregister();
    if (m_filterInstalled && QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11GlobalHotKey::registerCombo(const KeyCombo &combo)
{
    unregister();
    if (!m_display)
        throw ShortcutProblem::registrationFailed(noKeyStatus);
    if (!m_filterInstalled) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filterInstalled = true;
    }
    m_display->grab(combo);
    m_registered = combo;
}

void X11GlobalHotKey::unregister()
{
    if (m_display)
        m_display->release();
    m_registered.reset();
}

bool X11GlobalHotKey::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!m_display || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const quint8 type = event->response_type & 0x7f;

    if (type == XCB_MAPPING_NOTIFY) {
        if (reinterpret_cast<const xcb_mapping_notify_event_t *>(event)->request != XCB_MAPPING_POINTER)
            keyboardChanged();
        return false; // Qt follows the mapping too
    }
    if (type == XCB_FOCUS_OUT) {
        // The grab a press of ours activates takes the keyboard from the
        // window that has it, with a focus-out, and keeps it frozen until the
        // action has run. When that window is ours, Qt takes the app for left
        // once no focus-in has followed for a moment, and closes the chooser
        // that has just opened. That focus-out says nothing: the keyboard is
        // ours all along, so Qt never sees it.
        const auto *focus = reinterpret_cast<const xcb_focus_out_event_t *>(event);
        return m_registered && focus->mode == XCB_NOTIFY_MODE_GRAB && m_display->isPressed();
    }
    if (!m_registered || (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE))
        return false;

    const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
    if (type == XCB_KEY_RELEASE) {
        if (m_display->keycodes.contains(key->detail))
            m_display->lastRelease.insert(key->detail, key->time);
        return false;
    }
    if (!m_display->matches(key))
        return false;
    // The press froze the keyboard: what the user types next waits in the
    // server, however long the event loop takes to come round, and goes
    // where the keyboard is once the action has run. The chooser it opens
    // takes the keyboard as it shows (a popup's grab), which lets the keys
    // go on to it; otherwise they go on to the program in front.
    // A held key repeats as a release and a press with one time stamp.
    const auto released = m_display->lastRelease.constFind(key->detail);
    if (released != m_display->lastRelease.cend() && *released == key->time) {
        m_display->thaw();
        return true;
    }
    QMetaObject::invokeMethod(
        this,
        [this] {
            deliverPress();
            m_display->thaw();
        },
        Qt::QueuedConnection);
    return true;
}

void X11GlobalHotKey::keyboardChanged()
{
    m_display->loadKeyboard();
    if (!m_registered)
        return;
    const KeyCombo combo = *m_registered;
    m_display->release();
    try {
        m_display->grab(combo);
    } catch (const ShortcutProblem &problem) {
        m_registered.reset();
        qCWarning(lcShortcut, "Could not register %s again after a keyboard change: %s",
                  qUtf8Printable(combo.label()), qUtf8Printable(problem.description()));
        QMetaObject::invokeMethod(this, [this, problem] { reportLoss(problem); }, Qt::QueuedConnection);
    }
}

} // namespace glimpsehold
