/*
 * Checks which windows are offered for capture and with what frames. Each test builds a list of
 * WindowFacts in native pixels, top-most first, and passes it with two screens and our own pid to
 * WindowCandidates::select(). A window is judged both by its own facts and by the other windows of
 * its process, which is why some rows add a second window. The remaining tests check that the
 * order survives the filter and that frames come out in points.
 */
#include "services/capture/WindowCandidates.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;
using Type = WindowFacts::Type;

namespace {

// Windows of this process are never candidates; the editor's pid is the owner that window()
// assumes.
constexpr qint32 ownPID = 100;
constexpr qint32 editorPID = 200;

// An editor's window, on screen, as most windows are.
WindowFacts window(std::uint32_t id, QRect frame = {100, 100, 400, 300}, qint32 pid = editorPID)
{
    // Type, opacity, desktop and taskbar facts keep the defaults of WindowFacts. The first filter
    // row expects a window built this way to pass, so each other row shows the effect of what it
    // changes.
    WindowFacts facts;
    facts.id = id;
    facts.ownerPID = pid;
    facts.isViewable = true;
    facts.nativeFrame = frame;
    return facts;
}

// Takes the facts by value and changes the copy, so calls can be nested and a window never carries
// over from one row to another.
template <typename Change>
WindowFacts with(WindowFacts facts, Change change)
{
    change(facts);
    return facts;
}

// Two screens side by side: a 1920 × 1080 one, and right of it a 2560 × 1440
// panel at scale 2 (1280 × 720 points).
const QList<ScreenScale> screens{{{0, 0, 1920, 1080}, 1}, {{1920, 0, 1280, 720}, 2}};

} // namespace

class tst_WindowCandidates : public QObject {
    Q_OBJECT
private slots:
    void filters_data();
    void filters();
    void keepsTheStackingOrder();
    void framesAreInPoints();
};

// The expected value concerns the first window alone; a second one is there only for what it says
// about its application. Rows that expect false differ from a passing window in one respect where
// possible, so a failure points at one rule.
void tst_WindowCandidates::filters_data()
{
    QTest::addColumn<QList<WindowFacts>>("windows");
    QTest::addColumn<bool>("isCandidate"); // of the first window

    QTest::newRow("an ordinary window") << QList{window(1)} << true;
    // on screen
    QTest::newRow("unmapped") << QList{with(window(1), [](auto &w) { w.isViewable = false; })} << false;
    QTest::newRow("minimized") << QList{with(window(1), [](auto &w) { w.isHidden = true; })} << false;
    QTest::newRow("other desktop") << QList{with(window(1), [](auto &w) { w.isOnCurrentDesktop = false; })} << false;
    // owner
    // no process known (a remote client): the window itself must be an application's
    const auto ownerless = [](WindowFacts facts) { return with(facts, [](auto &w) { w.ownerPID.reset(); }); };
    QTest::newRow("no owner known") << QList{ownerless(window(1))} << true;
    QTest::newRow("no owner known, skips the taskbar")
        << QList{with(ownerless(window(1)), [](auto &w) { w.skipsTaskbar = true; })} << false;
    QTest::newRow("no owner known, a dialog")
        << QList{with(ownerless(window(1)), [](auto &w) { w.type = Type::dialog; })} << false;
    QTest::newRow("our own window") << QList{window(1, {100, 100, 400, 300}, ownPID)} << false;
    // the layer of ordinary windows
    QTest::newRow("dialog of a regular app") << QList{with(window(1), [](auto &w) { w.type = Type::dialog; }), window(2)} << true;
    // Other types are refused outright, whereas a dialog passes when its application also has a
    // normal window.
    QTest::newRow("dock, menu, desktop…") << QList{with(window(1), [](auto &w) { w.type = Type::other; })} << false;
    // opacity
    QTest::newRow("fully transparent") << QList{with(window(1), [](auto &w) { w.opacity = 0; })} << false;
    // Any opacity above 0 is enough.
    QTest::newRow("barely opaque") << QList{with(window(1), [](auto &w) { w.opacity = 1; })} << true;
    // size, in points
    QTest::newRow("40 × 40") << QList{window(1, {10, 10, 40, 40})} << true;
    // The limit is 40 points for each side separately, so a long side does not make up for a short
    // one.
    QTest::newRow("39 wide") << QList{window(1, {10, 10, 39, 400})} << false;
    QTest::newRow("39 high") << QList{window(1, {10, 10, 400, 39})} << false;
    // The minimum applies after scaling: on the second screen 79 pixels are 39.5 points, just too
    // few, and 80 are exactly 40.
    QTest::newRow("79 pixels at scale 2") << QList{window(1, {2000, 100, 79, 400})} << false;
    QTest::newRow("80 pixels at scale 2") << QList{window(1, {2000, 100, 80, 400})} << true;
    // on a screen
    QTest::newRow("below every screen") << QList{window(1, {100, 1200, 400, 300})} << false;
    // The overlap with the first screen is its top left 100 × 100; one visible part is enough.
    QTest::newRow("partly on a screen") << QList{window(1, {-300, -200, 400, 300})} << true;
    // a regular application shows a normal window in the taskbar
    QTest::newRow("app with only a dialog") << QList{with(window(1), [](auto &w) { w.type = Type::dialog; })} << false;
    QTest::newRow("app that skips the taskbar") << QList{with(window(1), [](auto &w) { w.skipsTaskbar = true; })} << false;
    // Window 2 is normal and belongs to the same pid, which makes the application regular and lets
    // its window 1 pass although it skips the taskbar.
    QTest::newRow("skipping window of a regular app")
        << QList{with(window(1), [](auto &w) { w.skipsTaskbar = true; }), window(2)} << true;
    // Window 2 is no candidate itself while hidden, yet it still counts when its application is
    // judged. Dropping hidden windows before that step would lose the dialog.
    QTest::newRow("a minimized normal window makes it regular")
        << QList{with(window(1), [](auto &w) { w.type = Type::dialog; }), with(window(2), [](auto &w) { w.isHidden = true; })}
        << true;
    // Window 2 belongs to pid 300, so it says nothing about the editor with pid 200.
    QTest::newRow("another app's normal window does not")
        << QList{with(window(1), [](auto &w) { w.type = Type::dialog; }), window(2, {100, 100, 400, 300}, 300)} << false;
}

void tst_WindowCandidates::filters()
{
    QFETCH(QList<WindowFacts>, windows);
    QFETCH(bool, isCandidate);
    // Looks for the first window's id instead of counting results, since a second window may be
    // selected as well.
    const QList<WindowCandidate> candidates = WindowCandidates::select(windows, screens, ownPID);
    const bool found = std::any_of(candidates.cbegin(), candidates.cend(),
                                   [&](const WindowCandidate &c) { return c.id == windows.first().id; });
    QCOMPARE(found, isCandidate);
}

void tst_WindowCandidates::keepsTheStackingOrder()
{
    // Window 10 is dropped for being 30 × 30. The ids 30 and 20 run downwards, so sorting by id
    // would show up as a failure.
    const QList<WindowFacts> windows{window(30), window(10, {50, 50, 30, 30}), window(20, {0, 0, 800, 600}, 300)};
    const QList<WindowCandidate> candidates = WindowCandidates::select(windows, screens, ownPID);
    QCOMPARE(candidates.size(), 2);
    QCOMPARE(candidates[0].id, 30u); // top-most first, as the list came
    QCOMPARE(candidates[1].id, 20u);
    QCOMPARE(candidates[1].ownerPID, std::optional<qint32>(300));
}

void tst_WindowCandidates::framesAreInPoints()
{
    // The second window lies 200 pixels right of x 1920, so its x is 1920 + 200 / 2 = 2020; y 100
    // becomes 50 and the size is halved too. The first screen has scale 1 and leaves its window
    // unchanged.
    const QList<WindowCandidate> candidates =
        WindowCandidates::select({window(1, {100, 50, 400, 300}), window(2, {2120, 100, 800, 600})}, screens, ownPID);
    QCOMPARE(candidates.size(), 2);
    QCOMPARE(candidates[0].frame, QRectF(100, 50, 400, 300));
    // halved about the scaled screen's own origin (1920, 0)
    QCOMPARE(candidates[1].frame, QRectF(2020, 50, 400, 300));
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_WindowCandidates)
#include "tst_windowcandidates.moc"
