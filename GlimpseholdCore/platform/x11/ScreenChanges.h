#pragma once

#include <QObject>

class QScreen;

namespace glimpsehold {

/// The desktop's screens changed: one was plugged in or out, the primary
/// one moved, or one's geometry or free area changed (a panel came, moved or
/// went: X11WorkArea). A burst of Qt's screen
/// signals (plugging a monitor sends several) becomes one changed() on the
/// next turn of the event loop.
class ScreenChanges final : public QObject {
    Q_OBJECT
public:
    /// Follows every screen from now on; needs a QGuiApplication.
    explicit ScreenChanges(QObject *parent = nullptr);

signals:
    void changed();

private:
    void follow(QScreen *screen);
    void noteChange();

    bool m_isPending = false;
};

} // namespace glimpsehold
