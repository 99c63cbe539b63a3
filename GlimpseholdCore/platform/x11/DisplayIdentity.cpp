#include "platform/x11/DisplayIdentity.h"

#include "platform/x11/X11Connection.h"

#include <QCursor>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QUuid>

namespace glimpsehold::DisplayIdentity {

namespace {

// Asked once: the server's extensions do not change while we are connected.
bool serverHasRandR()
{
    static const bool present = [] {
        X11Connection &x11 = X11Connection::shared();
        if (!x11.isOpen())
            return false;
        const X11Reply<xcb_query_extension_reply_t> reply(
            xcb_query_extension_reply(x11.get(), xcb_query_extension(x11.get(), 5, "RANDR"), X11Error()));
        return reply && reply->present;
    }();
    return present;
}

// Fixed for all time: changing it changes every stored display identity.
const QUuid displayNamespace{u"6E0F2C7A-3B8D-4F51-9A26-1D7C4E8B5F30"_qs};

} // namespace

std::uint32_t displayID(const QString &screenName)
{
    // FNV-1a: stable across runs, unlike qHash, whose seed changes per process.
    std::uint32_t hash = 2166136261u;
    for (const char byte : screenName.toUtf8()) {
        hash ^= std::uint8_t(byte);
        hash *= 16777619u;
    }
    return hash == 0 ? 1 : hash; // 0 means "no display" to the tray
}

std::uint32_t displayID(const QScreen &screen)
{
    return displayID(screen.name());
}

QString stableID(const QString &manufacturer, const QString &model, const QString &serialNumber,
                 const QString &screenName)
{
    const QString key = serialNumber.isEmpty()
        ? manufacturer + u'\n' + model + u'\n' + u"connector:"_qs + screenName
        : manufacturer + u'\n' + model + u'\n' + serialNumber;
    return QUuid::createUuidV5(displayNamespace, key).toString(QUuid::WithoutBraces).toUpper();
}

QString stableID(const QScreen &screen)
{
    return stableID(screen.manufacturer(), screen.model(), screen.serialNumber(), screen.name());
}

bool isPlaceholder(const QString &screenName, bool serverHasRandR)
{
    // [host]:display.screen, as xcb names a screen that has no output. With
    // RandR every real screen is named by its output; without it, the one
    // screen of the display is named so and is real.
    static const QRegularExpression displayName(u"^[^:]*:\\d+\\.\\d+$"_qs);
    return serverHasRandR && displayName.match(screenName).hasMatch();
}

QList<QScreen *> connectedScreens()
{
    QList<QScreen *> screens = QGuiApplication::screens();
    screens.removeIf([](const QScreen *screen) { return isPlaceholder(screen->name(), serverHasRandR()); });
    return screens;
}

QScreen *screen(std::uint32_t id)
{
    for (QScreen *candidate : QGuiApplication::screens()) {
        if (displayID(*candidate) == id)
            return candidate;
    }
    return nullptr;
}

QScreen *underMouse()
{
    const QPoint pointer = QCursor::pos();
    for (QScreen *candidate : QGuiApplication::screens()) {
        if (candidate->geometry().contains(pointer))
            return candidate;
    }
    return QGuiApplication::primaryScreen();
}

} // namespace glimpsehold::DisplayIdentity
