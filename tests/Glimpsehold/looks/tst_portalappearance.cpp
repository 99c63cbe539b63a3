/*
 * Plays the desktop portal's settings service on a private session bus and checks that the colour
 * scheme follows it, first in PortalDesktopAppearance alone and then through AppearanceController
 * to the application's palette. FakePortal::change() stores a value and sends it as a signal over
 * the bus, so the tests wait for the effect instead of comparing at once. The bus is started once
 * for the whole class, and each test makes a FakePortal of its own. Its destructor takes the
 * service name off the bus again, so the next test starts without a portal.
 */
#include "looks/AppearanceController.h"
#include "looks/PortalDesktopAppearance.h"
#include "looks/ThemeLook.h"
#include "platform/settings/MemoryUserDefaults.h"

#include "PrivateSessionBus.h"

#include "TestMain.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace glimpsehold;

namespace {

const QString portalService = u"org.freedesktop.portal.Desktop"_qs;
const QString portalPath = u"/org/freedesktop/portal/desktop"_qs;
const QString settingsInterface = u"org.freedesktop.portal.Settings"_qs;
const QString appearanceGroup = u"org.freedesktop.appearance"_qs;

// The desktop portal's Settings interface as xdg-desktop-portal offers it:
// Read answers a variant inside a variant; SettingChanged carries a variant.
class FakePortalSettings final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Atomic because change() writes it from the test's thread while Read() runs in the portal's
    // thread.
    std::atomic<uint> colorScheme = 2; // light

public slots:
    QDBusVariant Read(const QString &group, const QString &key)
    {
        if (group == appearanceGroup && key == u"color-scheme"_qs)
            return QDBusVariant(QVariant::fromValue(QDBusVariant(uint(colorScheme))));
        // Another setting gets an empty string in the same double wrapping, not a D-Bus error.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QString())));
    }
};

// The portal on a connection of its own to the test's bus. It answers from a
// thread of its own: the app reads the setting with a blocking call.
class FakePortal {
public:
    explicit FakePortal(const QString &address)
        : m_connection(QDBusConnection::connectToBus(address, u"fake-portal"_qs))
    {
        // Calls to the object now run in m_thread. In the test's own thread they could not be
        // answered while the app blocks there waiting for the reply.
        m_settings->moveToThread(&m_thread);
        // The object belongs to the other thread, so it is deleted there as that thread ends, not
        // by this class's destructor.
        QObject::connect(&m_thread, &QThread::finished, m_settings, &QObject::deleteLater);
        m_thread.start();
    }
    ~FakePortal()
    {
        // The portal leaves the bus first, so that no new call arrives while its thread is
        // stopping.
        m_connection.unregisterObject(portalPath);
        m_connection.unregisterService(portalService);
        QDBusConnection::disconnectFromBus(u"fake-portal"_qs);
        m_thread.quit();
        // The wait is needed: destroying a QThread that still runs ends the program.
        m_thread.wait();
    }

    bool registerOnBus()
    {
        // The object comes before the name, because a client may call as soon as the name appears.
        return m_connection.registerObject(portalPath, m_settings, QDBusConnection::ExportAllSlots)
            && m_connection.registerService(portalService);
    }

    void change(const QString &key, uint value)
    {
        // The value is stored before the signal goes out, so a client that reads again on the
        // signal gets the new one.
        if (key == u"color-scheme"_qs)
            m_settings->colorScheme = value;
        QDBusMessage signal = QDBusMessage::createSignal(portalPath, settingsInterface, u"SettingChanged"_qs);
        signal << appearanceGroup << key << QVariant::fromValue(QDBusVariant(value));
        m_connection.send(signal);
    }

private:
    QDBusConnection m_connection;
    QThread m_thread;
    // It has no parent because moveToThread() refuses an object that has one.
    FakePortalSettings *m_settings = new FakePortalSettings;
};

ColorScheme applicationScheme()
{
    return ThemeLook::schemeOf(QApplication::palette());
}

} // namespace

class tst_PortalAppearance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readsAndFollowsThePortalOverTheBus();
    void followsAPortalThatStartsLater();
    void runningAppSwitchesToDarkWhileFollowingTheDesktop();

private:
    test::PrivateSessionBus m_bus;
};

void tst_PortalAppearance::initTestCase()
{
    // GNOME's own setting, asked when no portal answers, stays out of the test.
    qputenv("GSETTINGS_BACKEND", "memory");
    // start() answers with the reason for a failure; an empty text means that the bus is up.
    const QString failed = m_bus.start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

void tst_PortalAppearance::readsAndFollowsThePortalOverTheBus()
{
    FakePortal portal(m_bus.address());
    // Registered before the appearance is made, so its first reading already finds a portal, which
    // answers 2 for light.
    QVERIFY(portal.registerOnBus());
    PortalDesktopAppearance appearance;
    QCOMPARE(appearance.colorScheme(), ColorScheme::light);
    QSignalSpy changes(&appearance, &DesktopAppearance::colorSchemeChanged);

    // Another setting of the same group is no change of the scheme.
    portal.change(u"accent-color"_qs, 0);
    portal.change(u"color-scheme"_qs, 1);
    QVERIFY(changes.wait(5000));
    QCOMPARE(appearance.colorScheme(), ColorScheme::dark);
    // Gives a second emission time to arrive. Both signals travel in order on one connection, so a
    // count of 1 shows that the accent colour caused none.
    QTest::qWait(50);
    QCOMPARE(changes.size(), 1);
}

void tst_PortalAppearance::followsAPortalThatStartsLater()
{
    PortalDesktopAppearance appearance;
    QCOMPARE(appearance.colorScheme(), ColorScheme::light); // no portal, no GNOME setting
    QSignalSpy changes(&appearance, &DesktopAppearance::colorSchemeChanged);

    FakePortal portal(m_bus.address());
    QVERIFY(portal.registerOnBus());
    // The signal and a fresh Read() would both give 1, so the test passes whichever way the late
    // portal is noticed.
    portal.change(u"color-scheme"_qs, 1);
    QVERIFY(changes.wait(5000));
    QCOMPARE(appearance.colorScheme(), ColorScheme::dark);
}

void tst_PortalAppearance::runningAppSwitchesToDarkWhileFollowingTheDesktop()
{
    FakePortal portal(m_bus.address());
    QVERIFY(portal.registerOnBus());
    auto defaults = std::make_shared<MemoryUserDefaults>();
    // A runtime of the test's own instead of the shared one; the palette it is judged by still
    // belongs to the whole application.
    ThemeRuntime runtime;
    AppearanceController controller(PreferenceStore(defaults), &runtime);
    controller.setPreference(AppearancePreference::system);
    QCOMPARE(applicationScheme(), ColorScheme::light);

    portal.change(u"color-scheme"_qs, 1);
    QTRY_COMPARE_WITH_TIMEOUT(applicationScheme(), ColorScheme::dark, 5000);
    // Going back to light shows that the app keeps following and does not stop after one change.
    portal.change(u"color-scheme"_qs, 2);
    QTRY_COMPARE_WITH_TIMEOUT(applicationScheme(), ColorScheme::light, 5000);
}

GLIMPSEHOLD_TEST_MAIN(tst_PortalAppearance)
#include "tst_portalappearance.moc"
