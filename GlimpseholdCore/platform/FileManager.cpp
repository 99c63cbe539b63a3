/*
 * Asks the desktop's file manager over the session bus to show an item, and falls back to opening
 * its folder through QDesktopServices. The fallback runs at once when there is no bus, or later,
 * from the event loop, when the call answers with an error.
 */
#include "platform/FileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace glimpsehold::FileManager {

namespace {

void openContainingFolder(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).path()));
}

} // namespace

void showItem(const QString &path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openContainingFolder(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_qs,
                                                       u"/org/freedesktop/FileManager1"_qs,
                                                       u"org.freedesktop.FileManager1"_qs, u"ShowItems"_qs);
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Asked without waiting: a file manager that starts slowly must not hold up the app.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The path is captured by value because the reply arrives after showItem() has returned.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [path](QDBusPendingCallWatcher *finished) {
        if (QDBusPendingReply<>(*finished).isError())
            openContainingFolder(path);
        // The watcher has no parent, so it must delete itself; deferred because its own signal is
        // still being delivered.
        finished->deleteLater();
    });
}

} // namespace glimpsehold::FileManager
