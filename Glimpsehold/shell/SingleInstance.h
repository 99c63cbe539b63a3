#pragma once

#include "platform/time/Clock.h"

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace glimpsehold {

/// One running Glimpsehold per user: two processes must never write one
/// library. The first holds a lock file and listens on a local socket in the
/// user's runtime folder (private to the user); a later launch finds the lock
/// held, sends "reopen" and leaves. A client is heard for one short line:
/// one that sends more, or says nothing for a while, is let go, so no other
/// program can make the running one hold its bytes or its connection.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    /// The most a client may send before its line ends.
    static constexpr qint64 maxRequestBytes = 4096;
    /// How long a client may take to send its line.
    static constexpr Duration clientTimeout = std::chrono::seconds(5);

    /// `folder` holds the lock and the socket: the user's runtime folder.
    /// `clock` times the clients out.
    explicit SingleInstance(const QString &folder, Clock &clock = Clock::shared(), QObject *parent = nullptr);
    ~SingleInstance() override;

    [[nodiscard]] static QString defaultFolder();

    enum class Claim {
        claimed,    // this process is the one instance
        reopened,   // the running one was told to reopen
        unanswered, // one runs but did not take the request
    };
    /// Takes the lock and listens when no other instance runs; otherwise asks
    /// the running one to reopen.
    [[nodiscard]] Claim claimOrReopen();

signals:
    /// Another launch asked this instance to reopen.
    void reopenRequested();

private:
    [[nodiscard]] bool sendReopen() const;
    void acceptClients();
    void readRequest(QLocalSocket *client);

    Clock &m_clock;
    QString m_socketPath;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace glimpsehold
