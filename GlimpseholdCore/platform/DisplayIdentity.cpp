/*
 * Derives identifiers for screens from what Qt reports about them, and finds screens by number or
 * by the pointer. The number is a hash of the screen's name alone, so nothing is stored to map it
 * back: screen() hashes each connected screen again and compares. The text identifier is a
 * name-based UUID, equal for equal input.
 */
#include "platform/DisplayIdentity.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QUuid>

namespace glimpsehold::DisplayIdentity {

namespace {

// Fixed for all time: changing it changes every stored display identity.
const QUuid displayNamespace{u"6E0F2C7A-3B8D-4F51-9A26-1D7C4E8B5F30"_qs};

} // namespace

std::uint32_t displayID(const QString &screenName)
{
    // FNV-1a: stable across runs, unlike qHash, whose seed changes per process.
    std::uint32_t hash = 2166136261u;
    for (const char byte : screenName.toUtf8()) {
        // Where char is signed, the byte 0xC3 would widen to 0xFFFFFFC3 and disturb the upper bits
        // without this cast.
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
    // Without a serial number, two monitors of one model differ only by connector, so the screen
    // name joins the key.
    const QString key = serialNumber.isEmpty()
        ? manufacturer + u'\n' + model + u'\n' + u"connector:"_qs + screenName
        : manufacturer + u'\n' + model + u'\n' + serialNumber;
    return QUuid::createUuidV5(displayNamespace, key).toString(QUuid::WithoutBraces).toUpper();
}

QString stableID(const QScreen &screen)
{
    return stableID(screen.manufacturer(), screen.model(), screen.serialNumber(), screen.name());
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
    // Reached when the pointer lies in no screen's geometry.
    return QGuiApplication::primaryScreen();
}

} // namespace glimpsehold::DisplayIdentity
