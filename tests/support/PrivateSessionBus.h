#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace glimpsehold::test {

/// A session bus of the test's own: a dbus-daemon that knows no services to
/// start (so no real file manager or portal answers in place of a fake) and
/// that this process's QDBusConnection::sessionBus() reaches. Start it before
/// anything in the process has used the session bus; it ends with this object.
class PrivateSessionBus {
public:
    PrivateSessionBus() = default;
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    /// Starts the daemon and points DBUS_SESSION_BUS_ADDRESS at it; what went
    /// wrong, or an empty text.
    [[nodiscard]] QString start();
    [[nodiscard]] QString address() const { return m_address; }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};

} // namespace glimpsehold::test
