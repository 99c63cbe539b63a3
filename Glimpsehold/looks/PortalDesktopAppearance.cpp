#include "looks/PortalDesktopAppearance.h"

#include "platform/desktop/GnomeInterfaceSettings.h"

#include "models/AppearanceRules.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QLoggingCategory>


namespace glimpsehold {

namespace {

Q_LOGGING_CATEGORY(appearanceLog, "local.glimpsehold.native.appearance")

const QString portalService = u"org.freedesktop.portal.Desktop"_qs;
const QString portalPath = u"/org/freedesktop/portal/desktop"_qs;
const QString settingsInterface = u"org.freedesktop.portal.Settings"_qs;
const QString appearanceGroup = u"org.freedesktop.appearance"_qs;
const QString colorSchemeKey = u"color-scheme"_qs;

// A start-up read must not hang the app on a bus that does not answer.
constexpr int portalTimeoutMs = 500;

// The portal wraps the value in one or two variants, depending on its version.
QVariant unwrapped(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

std::optional<std::uint32_t> asSchemeNumber(const QVariant &value)
{
    const QVariant plain = unwrapped(value);
    bool ok = false;
    const uint number = plain.toUInt(&ok);
    return ok ? std::optional<std::uint32_t>(number) : std::nullopt;
}

} // namespace

PortalDesktopAppearance::PortalDesktopAppearance(QObject *parent)
    : DesktopAppearance(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCInfo(appearanceLog) << "no session bus: the desktop's colour scheme is read at launch only";
        return;
    }
    // The slot's argument types are looked up by name; Qt 6.4 knows
    // QDBusVariant's only once registered, and refuses the connection
    // without a word before that.
    qRegisterMetaType<QDBusVariant>();
    // Follows the portal by name: it may start, or start again, after us.
    if (!bus.connect(portalService, portalPath, settingsInterface, u"SettingChanged"_qs, this,
                     SLOT(settingChanged(QString, QString, QDBusVariant)))) {
        qCWarning(appearanceLog) << "cannot follow the desktop portal's settings:" << bus.lastError().message();
    }
}

ColorScheme PortalDesktopAppearance::colorScheme() const
{
    const std::optional<std::uint32_t> portal = portalValue();
    // GNOME is asked only when the portal leaves the choice open.
    if (portal == 1u || portal == 2u)
        return AppearanceRules::desktopScheme(portal, std::nullopt);
    return AppearanceRules::desktopScheme(portal, gnomeValue());
}

void PortalDesktopAppearance::settingChanged(const QString &group, const QString &key, const QDBusVariant &)
{
    if (group == appearanceGroup && key == colorSchemeKey)
        emit colorSchemeChanged();
}

std::optional<std::uint32_t> PortalDesktopAppearance::portalValue()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Asking a portal that is not running would start it and wait for it.
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(portalService))
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, u"Read"_qs);
    call << appearanceGroup << colorSchemeKey;
    const QDBusMessage reply = bus.call(call, QDBus::Block, portalTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return asSchemeNumber(reply.arguments().constFirst());
}

std::optional<QString> PortalDesktopAppearance::gnomeValue()
{
    return GnomeInterfaceSettings::string("color-scheme");
}

} // namespace glimpsehold
