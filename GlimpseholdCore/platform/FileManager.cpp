#include "platform/FileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QUrl>

namespace glimpsehold::FileManager {

namespace {

Q_LOGGING_CATEGORY(fileManagerLog, "local.glimpsehold.native.filemanager")

// A file manager started by the call itself may take a moment to answer.
constexpr int callTimeout = 5000;

void openHoldingFolder(const QString &path)
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(fallbackFolder(path))))
        qCWarning(fileManagerLog) << "no file manager could show" << path;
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
        openHoldingFolder(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        u"org.freedesktop.FileManager1"_qs, u"/org/freedesktop/FileManager1"_qs, u"org.freedesktop.FileManager1"_qs,
        u"ShowItems"_qs);
    call << QStringList{QUrl::fromLocalFile(QDir::cleanPath(path)).toString(QUrl::FullyEncoded)} << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, callTimeout));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [path](QDBusPendingCallWatcher *finished) {
        if (finished->isError()) {
            qCInfo(fileManagerLog) << "file manager did not answer:" << finished->error().message();
            openHoldingFolder(path);
        }
        finished->deleteLater();
    });
}

} // namespace glimpsehold::FileManager
