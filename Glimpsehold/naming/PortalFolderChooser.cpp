/*
 * Asks the desktop portal for a folder over D-Bus without blocking the GUI thread. An accepted
 * request goes from choose(), which reads the chooser's version, to open(), which sends OpenFile,
 * and its answer comes back later as a Response signal handled by response(). All ends of an
 * accepted request meet in finish(), which drops the signal subscription and hands over the
 * outcome. m_completion doubles as the busy mark: while it is set, a request is under way.
 */
#include "naming/PortalFolderChooser.h"

#include "platform/files/FileNames.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFile>
#include <QRandomGenerator>
#include <QUrl>

namespace glimpsehold {

namespace {
const QString portalService = u"org.freedesktop.portal.Desktop"_qs;
const QString portalPath = u"/org/freedesktop/portal/desktop"_qs;
const QString chooserInterface = u"org.freedesktop.portal.FileChooser"_qs;
const QString requestInterface = u"org.freedesktop.portal.Request"_qs;
constexpr uint firstVersionWithStartFolder = 4;

// The path the portal gives the request, known before asking so no answer is missed.
QString expectedRequestPath(const QDBusConnection &bus, const QString &token)
{
    // A bus name such as ":1.42" loses its colon and has its dots replaced, giving "1_42", so the
    // path ends in "/request/1_42/" and the token.
    QString sender = bus.baseService();
    sender.remove(0, 1).replace(u'.', u'_');
    return u"/org/freedesktop/portal/desktop/request/"_qs + sender + u'/' + token;
}
} // namespace

PortalFolderChooser::PortalFolderChooser(QDBusConnection bus, QObject *parent) : QObject(parent), m_bus(std::move(bus))
{
}

bool PortalFolderChooser::isRunning(const QDBusConnection &bus)
{
    // interface() is null without a connection, hence the tests before it is used.
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(portalService);
}

void PortalFolderChooser::choose(const Request &request, std::function<void(const Outcome &)> completion)
{
    // The second caller gets the default outcome, `unavailable`, before choose() returns; the
    // request under way keeps its own completion.
    if (m_completion) {
        completion({}); // one at a time
        return;
    }
    m_completion = std::move(completion);
    if (!isRunning(m_bus)) {
        finish({});
        return;
    }
    // A portal before version 4 ignores the start folder and opens on its
    // recent files: Qt's dialog then, which starts where asked and carries
    // the line that says what the folder is for.
    QDBusMessage get =
        QDBusMessage::createMethodCall(portalService, portalPath, u"org.freedesktop.DBus.Properties"_qs, u"Get"_qs);
    get << chooserInterface << u"version"_qs;
    // The request is captured by value because the caller's reference may be gone when the reply
    // comes. As a child of this object, the watcher dies with it.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, request](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        if (!m_completion)
            return;
        // A value that is no number converts to 0 and so counts as too old: 3 ends here, 4 goes on
        // to open().
        if (reply.isError() || reply.value().variant().toUInt() < firstVersionWithStartFolder) {
            finish({});
            return;
        }
        open(request);
    });
}

void PortalFolderChooser::open(const Request &request)
{
    const QString token = u"glimpsehold"_qs + QString::number(QRandomGenerator::global()->generate(), 16);
    QVariantMap options{{u"handle_token"_qs, token},
                        {u"accept_label"_qs, request.acceptLabel},
                        {u"modal"_qs, true},
                        {u"multiple"_qs, false},
                        {u"directory"_qs, true}};
    // A path is bytes, ending in a zero byte, as the portal reads it.
    if (!request.startFolder.isEmpty())
        options.insert(u"current_folder"_qs, QByteArray(QFile::encodeName(request.startFolder)).append('\0'));
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, chooserInterface, u"OpenFile"_qs);
    call << request.parentWindow << request.title << options;
    // Subscribing comes before the call is sent, since the answer is a signal and is not repeated
    // for a late listener.
    listen(expectedRequestPath(m_bus, token));
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *finished;
        // Response may have arrived before this reply and finished the request. Listening again
        // would then leave a subscription that nobody waits for.
        if (!m_completion)
            return;
        if (reply.isError()) {
            finish({});
            return;
        }
        // An older portal names the request its own way.
        if (const QString path = reply.value().path(); path != m_requestPath)
            listen(path);
    });
}

void PortalFolderChooser::listen(const QString &requestPath)
{
    // One path is subscribed at a time. The old one must go while m_requestPath still holds it,
    // because disconnecting needs the same path as connecting.
    stopListening();
    m_requestPath = requestPath;
    m_bus.connect(portalService, requestPath, requestInterface, u"Response"_qs, this,
                  SLOT(response(uint, QVariantMap)));
}

void PortalFolderChooser::stopListening()
{
    if (m_requestPath.isEmpty())
        return;
    m_bus.disconnect(portalService, m_requestPath, requestInterface, u"Response"_qs, this,
                     SLOT(response(uint, QVariantMap)));
    m_requestPath.clear();
}

void PortalFolderChooser::response(uint code, const QVariantMap &results)
{
    // 0: chosen; 1: cancelled; 2: ended another way, which the user also sees as a cancel.
    Outcome outcome{Outcome::Kind::cancelled, {}};
    // A success code alone is not enough: with an empty list value(0) gives an empty string, which
    // is no local file, and the outcome stays `cancelled`. The same goes for a remote address.
    if (code == 0) {
        const QStringList uris = results.value(u"uris"_qs).toStringList();
        const QUrl url(uris.value(0));
        if (url.isLocalFile())
            outcome = {Outcome::Kind::chosen, FileNames::fromUrl(url)};
    }
    finish(outcome);
}

void PortalFolderChooser::finish(const Outcome &outcome)
{
    stopListening();
    // m_completion is emptied before the call, so the callback can start another choose() without
    // being refused as busy, and a second finish() calls nobody.
    if (const auto completion = std::exchange(m_completion, nullptr))
        completion(outcome);
}

} // namespace glimpsehold
