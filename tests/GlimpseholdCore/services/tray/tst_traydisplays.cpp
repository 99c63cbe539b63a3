/*
 * Checks how tray displays are chosen, measured, identified and watched, using two simulated
 * screens instead of real monitors. The choice, notch and placeholder tests are table-driven: a
 * data slot fills rows with inputs and the expected answer, and its partner runs once per row on
 * plain values. The last two tests depend on the live application, because they read Qt's screen
 * list and need its event loop. The entry point therefore sets up the screen layout before it
 * constructs the application, and the sizes it picks there reappear as expected values in the
 * tests.
 */
#include "OffscreenScreens.h"
#include "TestMain.h"

#include "platform/x11/DisplayIdentity.h"
#include "platform/x11/ScreenChanges.h"
#include "services/tray/TrayDisplayPolicy.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace glimpsehold;

namespace {

// Ids must start at 1, since the frame is placed at 1920 * (id - 1): id 1 sits at x = 0 and id 2
// at x = 1920. The subtraction is unsigned, so id 0 would wrap and land far to the right.
TrayDisplayInfo display(std::uint32_t id, const QString &stableID)
{
    const QRectF frame(1920.0 * (id - 1), 0, 1920, 1080);
    return TrayDisplayInfo{id, stableID, u"Display %1"_qs.arg(id), frame, frame, std::nullopt};
}

// The order matters: rows that expect "the first" display rely on id 1 leading the list.
const QList<TrayDisplayInfo> twoDisplays{display(1, u"UUID-A"_qs), display(2, u"UUID-B"_qs)};

} // namespace

// Qt Test runs the private slots as tests and calls a slot with the _data suffix first to supply
// rows to the slot of the same name.
class tst_TrayDisplays : public QObject {
    Q_OBJECT
private slots:
    void targets_data();
    void targets();
    void notchIsTheGapBetweenTheTopStrips_data();
    void notchIsTheGapBetweenTheTopStrips();
    void placeholderScreenIsNoScreen_data();
    void placeholderScreenIsNoScreen();
    void connectedDisplaysAreQtsScreens();
    void screenSignalsBecomeOneChange();
};

void tst_TrayDisplays::targets_data()
{
    // Column names and types must match the QFETCH calls in the test exactly, and each row streams
    // its values in this column order.
    QTest::addColumn<QList<TrayDisplayInfo>>("displays");
    QTest::addColumn<std::optional<std::uint32_t>>("preferred");
    QTest::addColumn<bool>("floating");
    QTest::addColumn<std::optional<QString>>("uuid");
    QTest::addColumn<QList<std::uint32_t>>("targets");
    using Number = std::optional<std::uint32_t>;
    using UUID = std::optional<QString>;
    // a stored identity decides alone
    QTest::newRow("identity found") << twoDisplays << Number() << false << UUID(u"UUID-B"_qs) << QList<std::uint32_t>{2};
    // A stored identity that matches nothing does not fall back to the number: UUID-X is absent,
    // so display 1 is expected although number 2 exists.
    QTest::newRow("identity missing, number found: the first")
        << twoDisplays << Number(2) << false << UUID(u"UUID-X"_qs) << QList<std::uint32_t>{1};
    // then a stored number
    QTest::newRow("number found") << twoDisplays << Number(2) << true << UUID() << QList<std::uint32_t>{2};
    QTest::newRow("number missing: the first") << twoDisplays << Number(9) << false << UUID() << QList<std::uint32_t>{1};
    // no preference
    QTest::newRow("attached: every display") << twoDisplays << Number() << false << UUID() << QList<std::uint32_t>{1, 2};
    QTest::newRow("floating: the first") << twoDisplays << Number() << true << UUID() << QList<std::uint32_t>{1};
    // no display, whatever was asked
    QTest::newRow("none, identity") << QList<TrayDisplayInfo>() << Number(1) << true << UUID(u"UUID-A"_qs)
                                    << QList<std::uint32_t>{};
    // With no displays there is no first one to fall back on, so the result must be empty.
    QTest::newRow("none, number") << QList<TrayDisplayInfo>() << Number(1) << false << UUID() << QList<std::uint32_t>{};
    QTest::newRow("none, floating") << QList<TrayDisplayInfo>() << Number() << true << UUID() << QList<std::uint32_t>{};
    QTest::newRow("none, attached") << QList<TrayDisplayInfo>() << Number() << false << UUID() << QList<std::uint32_t>{};
}

void tst_TrayDisplays::targets()
{
    QFETCH(QList<TrayDisplayInfo>, displays);
    QFETCH(std::optional<std::uint32_t>, preferred);
    QFETCH(bool, floating);
    QFETCH(std::optional<QString>, uuid);
    QFETCH(QList<std::uint32_t>, targets);
    QList<std::uint32_t> ids;
    for (const TrayDisplayInfo &target : TrayDisplayPolicy::targets(displays, preferred, floating, uuid))
        ids << target.id;
    // Comparing lists checks order as well as membership, so {2, 1} would fail where {1, 2} is
    // expected.
    QCOMPARE(ids, targets);
}

void tst_TrayDisplays::notchIsTheGapBetweenTheTopStrips_data()
{
    QTest::addColumn<qreal>("topInset");
    QTest::addColumn<std::optional<QRectF>>("left");
    QTest::addColumn<std::optional<QRectF>>("right");
    QTest::addColumn<std::optional<QRectF>>("notch");
    using Area = std::optional<QRectF>;
    // The left strip ends at 0 + 660 = 660 and the right one starts at 852, leaving a notch 852 -
    // 660 = 192 wide and as tall as the 32 inset.
    QTest::newRow("camera housing") << 32.0 << Area(QRectF(0, 0, 660, 32)) << Area(QRectF(852, 0, 660, 32))
                                    << Area(QRectF(660, 0, 192, 32));
    // The strips are the same as above, so the zero inset alone must rule out a notch.
    QTest::newRow("no inset") << 0.0 << Area(QRectF(0, 0, 660, 32)) << Area(QRectF(852, 0, 660, 32)) << Area();
    QTest::newRow("one strip") << 32.0 << Area(QRectF(0, 0, 660, 32)) << Area() << Area();
    // The gap is 660 - 660 = 0 wide, which must give no value rather than an empty rectangle.
    QTest::newRow("strips touch") << 32.0 << Area(QRectF(0, 0, 660, 32)) << Area(QRectF(660, 0, 852, 32)) << Area();
}

void tst_TrayDisplays::notchIsTheGapBetweenTheTopStrips()
{
    QFETCH(qreal, topInset);
    QFETCH(std::optional<QRectF>, left);
    QFETCH(std::optional<QRectF>, right);
    QFETCH(std::optional<QRectF>, notch);
    const QRectF frame(0, 0, 1512, 982);
    const TrayDisplayInfo built =
        TrayDisplayInfo::measured(3, u"UUID"_qs, u"Built-in"_qs, frame, frame.adjusted(0, 32, 0, 0), topInset, left, right);
    QCOMPARE(built.notch, notch);

    // Taken again after the panels moved, the same display counts as changed.
    const TrayDisplayInfo again =
        TrayDisplayInfo::measured(3, u"UUID"_qs, u"Built-in"_qs, frame, frame.adjusted(0, 32, 0, -60), topInset, left, right);
    // Only the visible frame differs, 950 high before and 890 now, so equality has to take it into
    // account.
    QVERIFY(again != built);
}

void tst_TrayDisplays::placeholderScreenIsNoScreen_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("randr");
    QTest::addColumn<bool>("placeholder");
    QTest::newRow("local display") << u":0.0"_qs << true << true;
    QTest::newRow("remote display") << u"localhost:10.0"_qs << true << true;
    QTest::newRow("second X screen") << u":1.1"_qs << true << true;
    // The same name as the first row gives the opposite answer, so the name alone cannot decide.
    QTest::newRow("no RandR: the display's one real screen") << u":0.0"_qs << false << false;
    QTest::newRow("connector") << u"DP-1"_qs << true << false;
    QTest::newRow("virtual output") << u"screen"_qs << true << false;
    QTest::newRow("offscreen") << u"Screen1"_qs << false << false;
}

void tst_TrayDisplays::placeholderScreenIsNoScreen()
{
    QFETCH(QString, name);
    QFETCH(bool, randr);
    QFETCH(bool, placeholder);
    QCOMPARE(DisplayIdentity::isPlaceholder(name, randr), placeholder);
}

void tst_TrayDisplays::connectedDisplaysAreQtsScreens()
{
    const QList<TrayDisplayInfo> displays = TrayDisplayInfo::connected();
    const QList<QScreen *> screens = QGuiApplication::screens();
    // A failed QCOMPARE leaves the test, so the loop below runs only when both simulated screens
    // were reported.
    QCOMPARE(displays.size(), 2);
    for (qsizetype i = 0; i < displays.size(); ++i) {
        const QScreen &screen = *screens[i];
        QCOMPARE(displays[i].id, DisplayIdentity::displayID(screen));
        QCOMPARE(displays[i].stableID, DisplayIdentity::stableID(screen));
        QCOMPARE(displays[i].frame, QRectF(screen.geometry()));
        QCOMPARE(displays[i].visibleFrame, QRectF(screen.availableGeometry()));
        QCOMPARE(displays[i].notch, std::nullopt);
    }
    // Fixed numbers tie the result to the layout set in main, independently of what Qt reports.
    QCOMPARE(displays[1].frame, QRectF(1280, 0, 1024, 768));
}

void tst_TrayDisplays::screenSignalsBecomeOneChange()
{
    ScreenChanges changes;
    // The spy has to be connected before the signals are emitted, or it would miss them.
    QSignalSpy told(&changes, &ScreenChanges::changed);
    QScreen *screen = QGuiApplication::screens().last();
    // What plugging a monitor in sends, in one burst.
    emit qGuiApp->screenAdded(screen); // announced again: followed once all the same
    emit screen->geometryChanged(screen->geometry());
    emit screen->availableGeometryChanged(screen->availableGeometry());
    emit qGuiApp->primaryScreenChanged(screen);
    // Nothing may be announced synchronously; the notice waits for the event loop, which lets the
    // whole burst collapse into one.
    QCOMPARE(told.count(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(told.count(), 1);

    // A later signal must start a new round after the first was delivered. The spy's count is
    // cumulative, hence 2.
    emit screen->geometryChanged(screen->geometry());
    QCoreApplication::processEvents();
    QCOMPARE(told.count(), 2);
}

int main(int argc, char **argv)
{
    // This must precede the application, whose constructor loads the platform plugin and its
    // screens. The result is held in a variable declared first, so it is destroyed after the
    // application. The second screen starts at x = 1280, the right edge of the first.
    const auto screens = test::useOffscreenScreens({QRect(0, 0, 1280, 800), QRect(1280, 0, 1024, 768)});
    QGuiApplication application(argc, argv);
    tst_TrayDisplays test;
    return glimpsehold::test::exec(&test, argc, argv);
}

#include "tst_traydisplays.moc"
