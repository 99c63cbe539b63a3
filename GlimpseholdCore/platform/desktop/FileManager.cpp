#include "platform/desktop/FileManager.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

namespace glimpsehold::FileManager {

namespace {

Q_LOGGING_CATEGORY(fileManagerLog, "local.glimpsehold.native.filemanager")

const QString service = u"org.freedesktop.FileManager1"_qs;

// A file manager started by the call itself may take a moment to answer.
constexpr int callTimeout = 5000;

bool openFolder(const QString &folder)
{
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        return true;
    qCWarning(fileManagerLog) << "no file manager could show" << folder;
    return false;
}

QString uri(const QString &path)
{
    return QUrl::fromLocalFile(QDir::cleanPath(path)).toString(QUrl::FullyEncoded);
}

// Asks the file manager to show `path` with `method`; when it answers with an
// error (none is on the bus, or it failed), `folder` is opened instead.
void call(QDBusConnection &bus, const QString &method, const QString &path, const QString &folder)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(service, u"/org/freedesktop/FileManager1"_qs, service, method);
    message << QStringList{uri(path)} << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, callTimeout));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher *finished) {
        if (finished->isError()) {
            qCInfo(fileManagerLog) << "file manager did not answer:" << finished->error().message();
            openFolder(folder);
        }
        finished->deleteLater();
    });
}

// Whether a file manager runs, or the bus can start one.
bool isOnBus(const QDBusConnection &bus)
{
    const QDBusConnectionInterface *daemon = bus.interface();
    if (!daemon)
        return false;
    if (daemon->isServiceRegistered(service))
        return true;
    const QDBusReply<QStringList> startable = daemon->activatableServiceNames();
    return startable.isValid() && startable.value().contains(service);
}

} // namespace

QString fallbackFolder(const QString &path)
{
    return QFileInfo(QDir::cleanPath(path)).absolutePath();
}

void reveal(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(fallbackFolder(path));
        return;
    }
    call(bus, u"ShowItems"_qs, path, fallbackFolder(path));
}

bool showFolder(const QString &folder)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Asked first, so that a desktop without any file manager still gets
    // the answer of its default handler.
    if (!bus.isConnected() || !isOnBus(bus))
        return openFolder(QDir::cleanPath(folder));
    call(bus, u"ShowFolders"_qs, folder, QDir::cleanPath(folder));
    return true;
}

} // namespace glimpsehold::FileManager
