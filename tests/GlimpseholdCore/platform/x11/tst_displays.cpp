#include "platform/x11/DisplayIdentity.h"
#include "platform/x11/X11Coordinates.h"

#include "TestMain.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

using namespace glimpsehold;

class tst_Displays : public QObject {
    Q_OBJECT
private slots:
    void displayNumbersStayTheSameAcrossRuns();
    void stableIdentityFollowsTheMonitor();
    void screenLookups();
    void nativeAndLogical_data();
    void nativeAndLogical();
    void screenOfANativeRectangle();
};

void tst_Displays::displayNumbersStayTheSameAcrossRuns()
{
    // Stored by the tray: these values must never change.
    QCOMPARE(DisplayIdentity::displayID(u"DP-1"_qs), 498784119u);
    QCOMPARE(DisplayIdentity::displayID(u"HDMI-1"_qs), 494947269u);
    QVERIFY(DisplayIdentity::displayID(QString()) != 0);
}

void tst_Displays::stableIdentityFollowsTheMonitor()
{
    const QString dell = DisplayIdentity::stableID(u"DEL"_qs, u"DELL U2720Q"_qs, u"ABC123"_qs, u"DP-1"_qs);
    QCOMPARE(dell, u"965AB6AF-D406-533C-B2FD-A0C772E3D943"_qs); // stored by the tray: fixed for good
    // the same monitor on another connector
    QCOMPARE(DisplayIdentity::stableID(u"DEL"_qs, u"DELL U2720Q"_qs, u"ABC123"_qs, u"HDMI-1"_qs), dell);
    QVERIFY(DisplayIdentity::stableID(u"DEL"_qs, u"DELL U2720Q"_qs, u"XYZ789"_qs, u"DP-1"_qs) != dell);
    // twins without a serial number are told apart by their connectors
    QVERIFY(DisplayIdentity::stableID(u"DEL"_qs, u"DELL U2720Q"_qs, {}, u"DP-1"_qs)
            != DisplayIdentity::stableID(u"DEL"_qs, u"DELL U2720Q"_qs, {}, u"DP-2"_qs));
    // nothing but a name, as on a virtual display
    const QString virtualDisplay = DisplayIdentity::stableID({}, {}, {}, u"screen"_qs);
    QCOMPARE(virtualDisplay, DisplayIdentity::stableID({}, {}, {}, u"screen"_qs));
    QCOMPARE(virtualDisplay.size(), 36);
    QCOMPARE(virtualDisplay, virtualDisplay.toUpper());
    QCOMPARE(virtualDisplay.at(14), u'5'); // a name-based UUID
}

void tst_Displays::screenLookups()
{
    QScreen *primary = QGuiApplication::primaryScreen();
    QVERIFY(primary);
    QCOMPARE(DisplayIdentity::screen(DisplayIdentity::displayID(*primary)), primary);
    QCOMPARE(DisplayIdentity::screen(DisplayIdentity::displayID(*primary) ^ 1), nullptr);
    QCOMPARE(DisplayIdentity::stableID(*primary),
             DisplayIdentity::stableID(primary->manufacturer(), primary->model(), primary->serialNumber(),
                                       primary->name()));
    QVERIFY(DisplayIdentity::underMouse()); // the pointer's screen, else the primary one
}

namespace {

// A 1920 × 1080 screen, and right of it a 2560 × 1440 panel at scale 2.
const QList<ScreenScale> twoScreens{{{0, 0, 1920, 1080}, 1}, {{1920, 0, 1280, 720}, 2}};

} // namespace

void tst_Displays::nativeAndLogical_data()
{
    QTest::addColumn<QRect>("native");
    QTest::addColumn<QRectF>("logical");
    QTest::newRow("first screen, scale 1") << QRect(100, 50, 400, 300) << QRectF(100, 50, 400, 300);
    // scaled about the second screen's origin, which stays where it is
    QTest::newRow("second screen, scale 2") << QRect(2020, 100, 400, 300) << QRectF(1970, 50, 200, 150);
    QTest::newRow("its corner") << QRect(1920, 0, 2560, 1440) << QRectF(1920, 0, 1280, 720);
    QTest::newRow("odd pixels") << QRect(1921, 1, 3, 3) << QRectF(1920.5, 0.5, 1.5, 1.5);
}

void tst_Displays::nativeAndLogical()
{
    QFETCH(QRect, native);
    QFETCH(QRectF, logical);
    QCOMPARE(X11Coordinates::toLogical(native, twoScreens), logical);
    const ScreenScale *screen = X11Coordinates::screenFor(native, twoScreens);
    QVERIFY(screen);
    QCOMPARE(X11Coordinates::toNative(logical, *screen), native);
}

void tst_Displays::screenOfANativeRectangle()
{
    // by its centre, then by the larger overlap, then the first screen
    QCOMPARE(X11Coordinates::screenFor({1800, 0, 400, 100}, twoScreens), &twoScreens[1]);
    QCOMPARE(X11Coordinates::screenFor({1700, 1000, 300, 200}, twoScreens), &twoScreens[0]);
    QCOMPARE(X11Coordinates::screenFor({5000, 5000, 10, 10}, twoScreens), &twoScreens[0]);
    QCOMPARE(X11Coordinates::screenFor({0, 0, 10, 10}, {}), nullptr);
    // a fractional scale rounds to whole pixels without growing by one
    const ScreenScale third{{0, 0, 1280, 720}, 1.5};
    QCOMPARE(X11Coordinates::toNative(QRectF(10.0 / 1.5, 20.0 / 1.5, 100.0 / 1.5, 100.0 / 1.5), third),
             QRect(10, 20, 100, 100));
}

GLIMPSEHOLD_TEST_MAIN(tst_Displays)
#include "tst_displays.moc"
