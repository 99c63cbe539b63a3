#pragma once

#include "services/shortcut/GlobalHotKey.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <memory>

namespace glimpsehold {

/// The global hot key on X11: passive key grabs on the root window, one for
/// each key code of the key and each state of Caps Lock and Num Lock, and a
/// native event filter that turns a matching press into one queued action.
/// The press freezes the keyboard until that action has run, so keys typed
/// right after the shortcut go to the window the action opens, or on to the
/// program in front, never lost. Held keys don't repeat the action; a
/// keyboard mapping change re-grabs.
class X11GlobalHotKey final : public QObject, public QAbstractNativeEventFilter, public GlobalHotKey {
    Q_OBJECT
public:
    /// Works on the application's own X connection, so the grabbed presses
    /// reach the event filter. Off X11 every registration fails.
    explicit X11GlobalHotKey(QObject *parent = nullptr);
    ~X11GlobalHotKey() override;

    void registerCombo(const KeyCombo &combo) override;
    void unregister() override;
    [[nodiscard]] std::optional<KeyCombo> registered() const override { return m_registered; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Display;

    void keyboardChanged();

    std::unique_ptr<Display> m_display;
    std::optional<KeyCombo> m_registered;
    bool m_filterInstalled = false;
};

} // namespace glimpsehold
