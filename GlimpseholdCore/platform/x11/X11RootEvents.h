#pragma once

#include <QObject>

#include <cstdint>
#include <memory>

class QSocketNotifier;

namespace glimpsehold {

class X11Connection;

/// One kind of event anywhere on the X display, selected on the root window
/// of a connection of its own and only while something watches it, since
/// each one wakes the process:
///   - pointerMotion: XInput 2 raw motion, sent whoever holds a grab
///     (from XInput 2.1 on); it carries no position: ask the pointer;
///   - windowChanges: top-level windows mapped, unmapped, moved, resized,
///     restacked or asked to change their state (SubstructureNotify), and the
///     root's own properties changing (the current desktop, the stacking
///     list).
/// Each batch of events read at once is one happened(). Without an X server
/// (or, for motion, XInput 2.1), nothing is reported.
class X11RootEvents final : public QObject {
    Q_OBJECT
public:
    enum class Kind { pointerMotion, windowChanges };

    /// Keeps the kind's events selected while it lives.
    class Watch {
    public:
        explicit Watch(X11RootEvents &events);
        ~Watch();
        Watch(const Watch &) = delete;
        Watch &operator=(const Watch &) = delete;

    private:
        X11RootEvents &m_events;
    };

    explicit X11RootEvents(Kind kind, QObject *parent = nullptr);
    ~X11RootEvents() override;

    /// The one listener of each kind in the process, made on first use on the GUI thread.
    static X11RootEvents &shared(Kind kind);

    [[nodiscard]] std::unique_ptr<Watch> watch() { return std::make_unique<Watch>(*this); }
    /// Whether the events are selected now.
    [[nodiscard]] bool isSelected() const { return m_isSelected; }

signals:
    void happened();

private:
    void select(bool selected);
    void readEvents();

    Kind m_kind;
    std::unique_ptr<X11Connection> m_x;
    std::uint8_t m_inputOpcode = 0;
    bool m_canSelect = false;
    bool m_isSelected = false;
    int m_watches = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace glimpsehold
