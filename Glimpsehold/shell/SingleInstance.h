#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace glimpsehold {

/// One running Glimpsehold per user: two processes must never write one
/// library. The first holds a lock file and listens on a local socket in the
/// user's runtime folder (private to the user); a later launch finds the lock
/// held, sends "reopen" and leaves.
class SingleInstance final : public QObject {
    Q_OBJECT
public:
    /// `folder` holds the lock and the socket: the user's runtime folder.
    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);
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
    void readRequest();

    QString m_socketPath;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server;
};

} // namespace glimpsehold
