#pragma once

#include <QObject>
#include <QRectF>

#include <memory>

namespace glimpsehold {

/// The desktop around one display's tray, beyond the tray's own window:
/// presses anywhere, the pointer's moves, windows changing, and whether a
/// full-screen window covers a screen. The application's comes from the X
/// server (X11TrayDesktop); tests give their own. Each kind of event is
/// reported only while it is watched, since every one wakes the app.
class TrayDesktop : public QObject {
    Q_OBJECT
public:
    enum class Events { presses, pointerMotion, windowChanges };

    /// Keeps one kind of event reported while it lives.
    class Watch {
    public:
        virtual ~Watch() = default;
    };

    using QObject::QObject;

    /// Reports `kind` through its signal while the watch lives.
    [[nodiscard]] virtual std::unique_ptr<Watch> watch(Events kind) = 0;
    /// Whether a full-screen window covers the screen standing at
    /// `screenFrame` (global coordinates).
    [[nodiscard]] virtual bool isCoveredByFullScreen(const QRectF &screenFrame) const = 0;

signals:
    /// A button went down somewhere (a wheel step is none); it carries no
    /// position: ask the pointer.
    void pressed();
    /// The pointer moved somewhere.
    void pointerMoved();
    /// Windows were mapped, unmapped, moved, restacked or changed their
    /// state, or the current desktop changed.
    void windowsChanged();
};

} // namespace glimpsehold
