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

    /// Takes the lock and listens when no other instance runs; true when this
    /// process is the one. False after telling the running one to reopen.
    [[nodiscard]] bool claimOrReopen();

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
