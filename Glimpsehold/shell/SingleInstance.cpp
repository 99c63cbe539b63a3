#include "shell/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>

namespace glimpsehold {

namespace {
const QByteArray reopenRequest = "reopen\n";
constexpr int handoverMilliseconds = 3000;
} // namespace

SingleInstance::SingleInstance(const QString &folder, Clock &clock, QObject *parent)
    : QObject(parent), m_clock(clock), m_socketPath(QDir(folder).filePath(u"glimpsehold.socket"_qs)),
      m_lock(QDir(folder).filePath(u"glimpsehold.lock"_qs))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultFolder()
{
    // $XDG_RUNTIME_DIR, or a private folder Qt makes for the user.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

SingleInstance::Claim SingleInstance::claimOrReopen()
{
    // A lock left by a process that died is taken over.
    if (m_lock.tryLock(0)) {
        QLocalServer::removeServer(m_socketPath); // a socket file left by a crash
        m_server = std::make_unique<QLocalServer>();
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptClients);
        if (!m_server->listen(m_socketPath))
            qWarning("Glimpsehold can’t listen for a second launch: %s", qPrintable(m_server->errorString()));
        return Claim::claimed;
    }
    return sendReopen() ? Claim::reopened : Claim::unanswered;
}

bool SingleInstance::sendReopen() const
{
    // The running instance may hold the lock a moment before it listens.
    const QDeadlineTimer deadline(handoverMilliseconds);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(m_socketPath);
        if (socket.waitForConnected(200)) {
            socket.write(reopenRequest);
            return socket.waitForBytesWritten(int(deadline.remainingTime()));
        }
        QThread::msleep(50);
    }
    return false;
}

void SingleInstance::acceptClients()
{
    while (QLocalSocket *client = m_server->nextPendingConnection()) {
        // Qt stops reading from the client once this much waits unread.
        client->setReadBufferSize(maxRequestBytes);
        const Clock::TimerId timeout = m_clock.schedule(clientTimeout, [client = QPointer(client)] {
            if (client)
                client->abort();
        });
        connect(client, &QObject::destroyed, this, [this, timeout] { m_clock.cancel(timeout); });
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QLocalSocket::readyRead, this, [this, client] { readRequest(client); });
    }
}

void SingleInstance::readRequest(QLocalSocket *client)
{
    if (client->canReadLine()) {
        // Anything but the one request is ignored.
        if (client->readLine(maxRequestBytes + 1) == reopenRequest)
            emit reopenRequested();
        client->disconnectFromServer();
    } else if (client->bytesAvailable() >= maxRequestBytes) {
        client->abort(); // no request is this long
    }
}

} // namespace glimpsehold
