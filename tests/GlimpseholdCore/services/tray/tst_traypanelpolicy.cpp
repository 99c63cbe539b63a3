#include "FakeTrayDesktop.h"
#include "TestMain.h"

#include "platform/time/Clock.h"
#include "services/tray/TrayPanelPolicy.h"

#include <QSignalSpy>
#include <QTest>

using namespace glimpsehold;
using test::FakeTrayDesktop;
using Events = TrayDesktop::Events;

namespace {

const QRectF screen(0, 0, 1920, 1080);
// The closed top-centre tray is its drawn notch; open, it hangs from it.
const QRectF notch(890, 0, 140, 22);
const QRectF open(720, 0, 480, 300);
const QPointF away(100, 900);
const QPointF onNotch(960, 10);

/// One panel's policy on a virtual clock, with the window, the pointer and
/// the desktop in the test's hands. The outline is the frame's rectangle.
struct Policy {
    VirtualClock clock;
    QPointF pointer = away;
    std::optional<QRectF> window = notch;
    bool windowVisible = true;
    FakeTrayDesktop *desktop = nullptr;
    std::unique_ptr<TrayPanelPolicy> policy;
    std::unique_ptr<QSignalSpy> samples;

    explicit Policy(TrayMode mode = TrayMode::topCenter)
    {
        auto made = std::make_unique<FakeTrayDesktop>();
        desktop = made.get();
        policy = std::make_unique<TrayPanelPolicy>(
            clock, [this] { return pointer; },
            TrayPanelPolicy::Panel{
                .windowFrame = [this] { return window; },
                .isWindowVisible = [this] { return windowVisible; },
                .screenFrame = [] { return std::optional(screen); },
                .isOverOutline = [](const QPointF &point, const QRectF &frame,
                                    const std::optional<QRectF> &cut) {
                    return frame.contains(point) || (cut && cut->contains(point));
                },
            },
            std::move(made));
        samples = std::make_unique<QSignalSpy>(policy.get(), &TrayPanelPolicy::sampled);
        policy->setMode(mode);
        policy->setCollapsed(true);
        // As the panel shows: its frame placed, then shown and sampled once.
        policy->frameChanging(notch, mode == TrayMode::topCenter ? std::optional(notch) : std::nullopt);
        policy->frameSettled();
        policy->shown();
        policy->samplePointer();
    }
    /// Samples since the last look: true where the pointer was over the tray.
    QList<bool> takeSamples()
    {
        QList<bool> over;
        for (const QList<QVariant> &sample : *samples)
            over << sample.first().toBool();
        samples->clear();
        return over;
    }
    void advance(Duration by) { clock.advance(by); }
};

} // namespace

class tst_TrayPanelPolicy : public QObject {
    Q_OBJECT
private slots:
    void pointerIsSampledOnlyWhileASampleCanDiffer();
    void movingOrDraggedPanelIsFollowedWherever();
    void pressesOutsideTheFrameCloseIt_data();
    void pressesOutsideTheFrameCloseIt();
    void fullScreenWindowHidesTheClosedTopCentreTray();
    void hiddenTrayOpensOnlyFromTheScreensTopEdge();
    void hidingLetsGoOfTheDesktop();
};

void tst_TrayPanelPolicy::pointerIsSampledOnlyWhileASampleCanDiffer()
{
    Policy policy;
    QCOMPARE(policy.takeSamples(), QList<bool>{false});
    QVERIFY(!policy.policy->isSamplingPointer());
    policy.advance(std::chrono::seconds(10)); // a still pointer away: never looked at again
    QVERIFY(policy.takeSamples().isEmpty());

    // Coming over the window: sampled at once, then 30 times a second.
    policy.pointer = onNotch;
    policy.policy->pointerEntered();
    QCOMPARE(policy.takeSamples(), QList<bool>{true});
    policy.advance(TrayPanelPolicy::sampleInterval * 3);
    QCOMPARE(policy.takeSamples(), (QList<bool>{true, true, true}));
    policy.policy->pointerEntered(); // already followed: no extra sample
    QVERIFY(policy.takeSamples().isEmpty());

    // Right beside the notch, a sample may differ soon: still followed.
    policy.pointer = QPointF(notch.right() + 0.5, 5);
    policy.advance(TrayPanelPolicy::sampleInterval);
    QCOMPARE(policy.takeSamples(), QList<bool>{false});
    QVERIFY(policy.policy->isSamplingPointer());

    // Away: the sample that finds it there is the last.
    policy.pointer = away;
    policy.advance(std::chrono::seconds(1));
    QCOMPARE(policy.takeSamples(), QList<bool>{false});
    QVERIFY(!policy.policy->isSamplingPointer());
}

void tst_TrayPanelPolicy::movingOrDraggedPanelIsFollowedWherever()
{
    Policy policy;
    policy.takeSamples();

    // Opening: followed while it moves and once after, even with the pointer away.
    policy.policy->setCollapsed(false);
    policy.policy->frameChanging(open, notch);
    policy.advance(TrayPanelPolicy::sampleInterval * 2);
    QCOMPARE(policy.takeSamples().size(), 2);
    policy.window = open;
    policy.policy->frameSettled();
    policy.advance(std::chrono::seconds(1));
    QCOMPARE(policy.takeSamples(), QList<bool>{false});

    // The pointer moving into where the panel is going counts as over it.
    policy.policy->frameChanging(notch, notch);
    policy.pointer = QPointF(700, 200);
    policy.advance(TrayPanelPolicy::sampleInterval);
    QCOMPARE(policy.takeSamples(), QList<bool>{false});
    policy.policy->frameChanging(open, notch);
    policy.advance(TrayPanelPolicy::sampleInterval);
    QCOMPARE(policy.takeSamples(), QList<bool>{false}); // 700 is left of the open tray
    policy.pointer = QPointF(800, 200);
    policy.advance(TrayPanelPolicy::sampleInterval);
    QCOMPARE(policy.takeSamples(), QList<bool>{true});
    policy.policy->frameSettled();

    // A dragged edge or island: followed out past the tray, until the drag ends.
    policy.pointer = away;
    policy.advance(std::chrono::seconds(1));
    policy.takeSamples();
    policy.policy->setDragged(true);
    policy.advance(TrayPanelPolicy::sampleInterval * 4);
    QCOMPARE(policy.takeSamples(), (QList<bool>{false, false, false, false}));
    policy.policy->setDragged(false);
    policy.advance(std::chrono::seconds(1));
    QCOMPARE(policy.takeSamples().size(), 1);
    QVERIFY(!policy.policy->isSamplingPointer());
}

void tst_TrayPanelPolicy::pressesOutsideTheFrameCloseIt_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("windowVisible");
    QTest::addColumn<bool>("moving"); // from the closed notch to the open tray
    QTest::addColumn<QPointF>("pointer");
    QTest::addColumn<bool>("outside");
    // the frame the panel stands at
    QTest::newRow("in the notch") << true << true << false << onNotch << false;
    QTest::newRow("away") << true << true << false << away << true;
    QTest::newRow("below the notch, in no frame") << true << true << false << QPointF(960, 100) << true;
    // while it moves, the frame it is going to
    QTest::newRow("moving, in the frame to come") << true << true << true << QPointF(960, 100) << false;
    QTest::newRow("moving, away") << true << true << true << away << true;
    // presses elsewhere are none of a hidden tray's business
    QTest::newRow("hidden") << false << true << false << away << false;
    QTest::newRow("window put away") << true << false << false << away << false;
}

void tst_TrayPanelPolicy::pressesOutsideTheFrameCloseIt()
{
    QFETCH(bool, shown);
    QFETCH(bool, windowVisible);
    QFETCH(bool, moving);
    QFETCH(QPointF, pointer);
    QFETCH(bool, outside);
    Policy policy;
    QSignalSpy pressedOutside(policy.policy.get(), &TrayPanelPolicy::pressedOutside);
    if (moving)
        policy.policy->frameChanging(open, notch);
    if (!shown)
        policy.policy->hidden();
    QCOMPARE(policy.desktop->isWatching(Events::presses), shown);
    policy.windowVisible = windowVisible;
    policy.pointer = pointer;
    emit policy.desktop->pressed();
    QCOMPARE(pressedOutside.count(), outside ? 1 : 0);
}

void tst_TrayPanelPolicy::fullScreenWindowHidesTheClosedTopCentreTray()
{
    Policy policy;
    QSignalSpy hidden(policy.policy.get(), &TrayPanelPolicy::hiddenByFullScreenChanged);
    QVERIFY(policy.desktop->isWatching(Events::windowChanges));
    QCOMPARE(policy.desktop->looks, 1); // as it was shown

    // Looked at when windows change, at most once a pause: changes meanwhile
    // are looked at once, at its end.
    policy.desktop->fullScreen = true;
    emit policy.desktop->windowsChanged();
    emit policy.desktop->windowsChanged();
    QCOMPARE(policy.desktop->looks, 1);
    policy.advance(TrayPanelPolicy::fullScreenCheckPause);
    QCOMPARE(policy.desktop->looks, 2);
    QCOMPARE(hidden.count(), 1);
    QVERIFY(policy.policy->isHiddenByFullScreen());
    QVERIFY(policy.desktop->isWatching(Events::pointerMotion)); // no crossing reaches the hidden window
    policy.advance(TrayPanelPolicy::fullScreenCheckPause * 4);
    QCOMPARE(policy.desktop->looks, 2); // a quiet desktop is not looked at
    emit policy.desktop->windowsChanged();
    QCOMPARE(policy.desktop->looks, 3);

    // Opening: not followed while open; the sample after the move shows it.
    policy.policy->frameChanging(open, notch);
    policy.policy->setCollapsed(false);
    QVERIFY(!policy.desktop->isWatching(Events::windowChanges));
    policy.advance(TrayPanelPolicy::sampleInterval);
    QVERIFY(policy.policy->isHiddenByFullScreen()); // still moving
    policy.window = open;
    policy.policy->frameSettled();
    policy.advance(TrayPanelPolicy::sampleInterval);
    QVERIFY(!policy.policy->isHiddenByFullScreen());
    QCOMPARE(hidden.count(), 2);
    QVERIFY(!policy.desktop->isWatching(Events::pointerMotion));

    // Closed again: looked at once more, and hidden once it stands still.
    policy.policy->frameChanging(notch, notch);
    policy.policy->setCollapsed(true);
    QCOMPARE(policy.desktop->looks, 4);
    QVERIFY(!policy.policy->isHiddenByFullScreen());
    policy.window = notch;
    policy.policy->frameSettled();
    policy.advance(TrayPanelPolicy::sampleInterval);
    QVERIFY(policy.policy->isHiddenByFullScreen());

    // Floating or below a camera notch, the windows are never looked at.
    for (const TrayMode mode : {TrayMode::floating, TrayMode::notch}) {
        Policy other(mode);
        other.desktop->fullScreen = true;
        emit other.desktop->windowsChanged();
        other.advance(TrayPanelPolicy::fullScreenCheckPause);
        QCOMPARE(other.desktop->looks, 0);
        QVERIFY(!other.policy->isHiddenByFullScreen());
    }
}

void tst_TrayPanelPolicy::hiddenTrayOpensOnlyFromTheScreensTopEdge()
{
    Policy policy;
    policy.desktop->fullScreen = true;
    emit policy.desktop->windowsChanged();
    policy.advance(TrayPanelPolicy::fullScreenCheckPause);
    QVERIFY(policy.policy->isHiddenByFullScreen());
    policy.takeSamples();

    // No crossing comes: the pointer's moves do, sampled at once and while it keeps moving.
    policy.pointer = onNotch; // under the hidden notch, below the edge
    emit policy.desktop->pointerMoved();
    QCOMPARE(policy.takeSamples(), QList<bool>{false});
    policy.pointer = QPointF(300, 5); // along the top, beside the tray
    emit policy.desktop->pointerMoved();
    policy.advance(TrayPanelPolicy::sampleInterval);
    QCOMPARE(policy.takeSamples(), QList<bool>{false});
    QVERIFY(policy.policy->isSamplingPointer());
    policy.advance(TrayPanelPolicy::sampleInterval);
    QCOMPARE(policy.takeSamples(), QList<bool>{false});
    QVERIFY(!policy.policy->isSamplingPointer()); // still, and away

    policy.pointer = QPointF(960, 1);
    emit policy.desktop->pointerMoved();
    QCOMPARE(policy.takeSamples(), QList<bool>{true});

    // In sight, the pointer's moves elsewhere are nothing to the tray.
    Policy inSight;
    inSight.takeSamples();
    inSight.pointer = onNotch;
    emit inSight.desktop->pointerMoved();
    QVERIFY(inSight.takeSamples().isEmpty());
    QVERIFY(!inSight.desktop->isWatching(Events::pointerMotion));
}

void tst_TrayPanelPolicy::hidingLetsGoOfTheDesktop()
{
    Policy policy;
    policy.desktop->fullScreen = true;
    emit policy.desktop->windowsChanged();
    policy.advance(TrayPanelPolicy::fullScreenCheckPause);
    policy.pointer = onNotch;
    emit policy.desktop->pointerMoved();
    QVERIFY(policy.policy->isSamplingPointer());

    policy.policy->hidden();
    for (const Events kind : {Events::presses, Events::pointerMotion, Events::windowChanges})
        QVERIFY(!policy.desktop->isWatching(kind));
    QVERIFY(!policy.policy->isSamplingPointer());
    policy.takeSamples();
    policy.advance(std::chrono::seconds(1));
    QVERIFY(policy.takeSamples().isEmpty());

    // A window made anew starts in sight.
    policy.policy->windowDisposed();
    QVERIFY(!policy.policy->isHiddenByFullScreen());
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_TrayPanelPolicy)
#include "tst_traypanelpolicy.moc"
