/*
 * Lays a real SelectionOverlay over two offscreen screens, sends made-up mouse and key events to
 * its panels and checks what select() answers. A test calls present(), which puts the panels up
 * and leaves a task waiting, then acts on the panels, and takes the answer with result().
 * Positions are global desktop coordinates, which mouse() turns into those of the panel.
 */
#include "OffscreenScreens.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "capture/OverlayPanel.h"
#include "capture/SelectionOverlay.h"
#include "platform/x11/DisplayIdentity.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

using namespace glimpsehold;
using Selection = SelectionOverlay::Selection;

namespace {

// The screens share the edge at x = 800, so global (900, 300) is (100, 300) on the second panel.
const QRect leftScreen(0, 0, 800, 600);
const QRect rightScreen(800, 0, 800, 600);
// A grey, so red and blue are equal until something tints it. The highlight test depends on that.
const QRgb snapshotColour = 0xffc0c0c0;

// The front window spans x 100–400 and y 100–300, the other x 200–600 and y 150–450. They overlap
// from (200, 150) to (400, 300), where the one listed first must win.
const WindowCandidate front{1, QRectF(100, 100, 300, 200), 20};
const WindowCandidate behind{2, QRectF(200, 150, 400, 300), 30};

std::uint32_t displayOf(int index)
{
    return DisplayIdentity::displayID(*QGuiApplication::screens().at(index));
}

// The whole desktop in one colour, as the capture service would hand it over.
ScreenSnapshot plainSnapshot()
{
    ScreenSnapshot snapshot;
    // QRect::right() is the last column inside, 1599, so one is added to get the width of 1600.
    snapshot.image = QImage(rightScreen.right() + 1, 600, QImage::Format_RGB32);
    snapshot.image.fill(snapshotColour);
    return snapshot;
}

} // namespace

namespace QTest {
// Lets QCOMPARE print a selection when it fails. It has to stand before the first comparison of
// this type, and the text must come from qstrdup(), as QTest frees it with delete[].
template <> inline char *toString(const std::optional<Selection> &selection)
{
    if (!selection)
        return qstrdup("none");
    if (selection->kind == Selection::Kind::window)
        return qstrdup(qPrintable(u"window "_qs + QString::number(selection->window.id)));
    return qstrdup(qPrintable(u"area "_qs + QDebug::toString(selection->rect) + u" on "_qs
                              + QString::number(selection->displayID)));
}
} // namespace QTest

class tst_SelectionOverlay : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void coversEveryScreen();
    void aDragSelectsAnAreaOnItsScreen();
    void aDragStopsAtItsScreensEdge();
    void tooSmallADragIsDiscarded();
    void cancelling_data();
    void cancelling();
    void otherKeysLeaveItUp();
    void theWindowUnderThePointerIsLitAtOnce();
    void aClickPicksTheWindowUnderIt();
    void aSecondSelectAnswersNoneAtOnce();
    void destroyingItEndsAWaitingSelectWithNone();

private:
    QCoro::Task<std::optional<Selection>> present(SelectionOverlay::Mode mode);
    std::optional<Selection> result(QCoro::Task<std::optional<Selection>> &task);
    OverlayPanel *panel(int index) const { return m_overlay->panels().at(index); }
    /// A mouse event as X delivers it to the panel the button went down on.
    void mouse(QEvent::Type type, int panelIndex, const QPointF &global, Qt::MouseButton button,
               Qt::MouseButtons buttons);
    void drag(const QPointF &from, const QPointF &to);

    VirtualClock m_clock;
    std::unique_ptr<SelectionOverlay> m_overlay;
};

void tst_SelectionOverlay::init()
{
    m_overlay = std::make_unique<SelectionOverlay>(m_clock);
    // Outside both test windows, so a pointer left by an earlier test lights nothing.
    QCursor::setPos(10, 10);
}

void tst_SelectionOverlay::cleanup()
{
    m_overlay.reset();
    // Lets posted events, deferred deletes among them, run out before the next test puts up its
    // panels.
    QTest::qWait(0);
}

// The task starts at once, so the panels are there when this returns, before anyone awaits the
// answer.
QCoro::Task<std::optional<Selection>> tst_SelectionOverlay::present(SelectionOverlay::Mode mode)
{
    return m_overlay->select(std::move(mode), plainSnapshot());
}

std::optional<Selection> tst_SelectionOverlay::result(QCoro::Task<std::optional<Selection>> &task)
{
    // Moves the task out, so take its result only once.
    return test::run(std::move(task));
}

void tst_SelectionOverlay::mouse(QEvent::Type type, int panelIndex, const QPointF &global, Qt::MouseButton button,
                                 Qt::MouseButtons buttons)
{
    OverlayPanel *target = panel(panelIndex);
    // The event goes straight to the chosen panel without a hit test, so the position may lie
    // outside it, as it does while X holds the pointer for a drag.
    QMouseEvent event(type, global - QPointF(target->geometry().topLeft()), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void tst_SelectionOverlay::drag(const QPointF &from, const QPointF &to)
{
    mouse(QEvent::MouseButtonPress, 0, from, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, 0, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, 0, to, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, 0, to, Qt::LeftButton, Qt::NoButton);
}

void tst_SelectionOverlay::coversEveryScreen()
{
    auto task = present(SelectionOverlay::Mode::area());
    QCOMPARE(m_overlay->panels().size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(panel(i)->geometry(), QGuiApplication::screens().at(i)->geometry());
        QVERIFY(panel(i)->isVisible());
        QVERIFY(panel(i)->windowFlags().testFlag(Qt::X11BypassWindowManagerHint));
        QVERIFY(panel(i)->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }
    // the frozen screen shows through the dim
    const QImage shown = panel(1)->grab().toImage();
    const QColor dimmed = shown.pixelColor(50, 50);
    // 192 × 0.72 is about 138; the bounds leave room for rounding.
    QVERIFY2(dimmed.red() > 120 && dimmed.red() < 150, qPrintable(dimmed.name())); // 192 × 0.72
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(panel(0), &escape);
    QCOMPARE(result(task), std::nullopt);
    QVERIFY(m_overlay->panels().isEmpty());
}

// Dragged up and to the left, from (300, 250) to (100, 150), yet the area comes out with its
// corner at (100, 150) and a positive size of 200 by 100. The right panel is probed at the same
// local point, which would catch a panel that ignores its own offset.
void tst_SelectionOverlay::aDragSelectsAnAreaOnItsScreen()
{
    auto task = present(SelectionOverlay::Mode::area());
    mouse(QEvent::MouseButtonPress, 0, QPointF(300, 250), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, 0, QPointF(100, 150), Qt::NoButton, Qt::LeftButton);
    // lit on the screen it is dragged on, and only there
    const QImage left = panel(0)->grab().toImage();
    const QImage right = panel(1)->grab().toImage();
    QCOMPARE(left.pixel(200, 200), snapshotColour);
    QVERIFY(left.pixel(50, 50) != snapshotColour);
    QVERIFY(right.pixel(200, 200) != snapshotColour);
    mouse(QEvent::MouseButtonRelease, 0, QPointF(100, 150), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(result(task), std::optional<Selection>(Selection::area(QRectF(100, 150, 200, 100), displayOf(0))));
}

void tst_SelectionOverlay::aDragStopsAtItsScreensEdge()
{
    auto task = present(SelectionOverlay::Mode::area());
    // X keeps sending the motion to the panel the drag began on
    drag(QPointF(700, 100), QPointF(1200, 700));
    // The end at (1200, 700) is cut to (800, 600), which leaves 100 by 500.
    QCOMPARE(result(task), std::optional<Selection>(Selection::area(QRectF(700, 100, 100, 500), displayOf(0))));
}

void tst_SelectionOverlay::tooSmallADragIsDiscarded()
{
    auto task = present(SelectionOverlay::Mode::area());
    // A width of 2 is too little even with a height of 50, while 3 by 3 below is enough.
    drag(QPointF(100, 100), QPointF(102, 150));
    QCOMPARE(m_overlay->panels().size(), 2); // still up for another drag
    drag(QPointF(100, 100), QPointF(103, 103));
    QCOMPARE(result(task), std::optional<Selection>(Selection::area(QRectF(100, 100, 3, 3), displayOf(0))));
}

void tst_SelectionOverlay::cancelling_data()
{
    QTest::addColumn<bool>("windowMode");
    QTest::addColumn<bool>("rightClick");
    QTest::newRow("escape, area") << false << false;
    QTest::newRow("right click, area") << false << true;
    QTest::newRow("escape, window") << true << false;
    QTest::newRow("right click, window") << true << true;
}

void tst_SelectionOverlay::cancelling()
{
    QFETCH(bool, windowMode);
    QFETCH(bool, rightClick);
    auto task = present(windowMode ? SelectionOverlay::Mode::window({front}) : SelectionOverlay::Mode::area());
    if (rightClick) {
        // Sent to the other panel than Escape, since either one can end the selection. The press
        // alone cancels.
        mouse(QEvent::MouseButtonPress, 1, QPointF(900, 300), Qt::RightButton, Qt::RightButton);
    } else {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(panel(0), &escape);
    }
    QCOMPARE(result(task), std::nullopt);
    QVERIFY(m_overlay->panels().isEmpty());
}

void tst_SelectionOverlay::otherKeysLeaveItUp()
{
    auto task = present(SelectionOverlay::Mode::area());
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_S), int(Qt::Key_Space)}) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(panel(0), &event);
        // QWidget's own handler would ignore the key, so an accepted event shows that the panel
        // kept it.
        QVERIFY(event.isAccepted()); // and goes no further
    }
    QCOMPARE(m_overlay->panels().size(), 2);
    drag(QPointF(10, 10), QPointF(50, 50));
    QVERIFY(result(task).has_value());
}

void tst_SelectionOverlay::theWindowUnderThePointerIsLitAtOnce()
{
    // Set before the overlay opens, as no move event follows: the highlight has to come from where
    // the pointer already is.
    QCursor::setPos(250, 200); // where the front window lies over the other one
    auto task = present(SelectionOverlay::Mode::window({front, behind}));
    const QImage shown = panel(0)->grab().toImage();
    const QColor lit = shown.pixelColor(150, 150);      // inside the front window only
    const QColor elsewhere = shown.pixelColor(50, 50);
    QVERIFY2(lit.blue() > lit.red(), qPrintable(lit.name())); // the accent's tint
    QVERIFY2(elsewhere.red() == elsewhere.blue(), qPrintable(elsewhere.name()));
    QCOMPARE(shown.pixelColor(450, 400), elsewhere);    // the window behind is not lit
    mouse(QEvent::MouseButtonPress, 0, QPointF(250, 200), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(result(task), std::optional<Selection>(Selection::ofWindow(front)));
}

void tst_SelectionOverlay::aClickPicksTheWindowUnderIt()
{
    auto task = present(SelectionOverlay::Mode::window({front, behind}));
    // a click where no window lies does nothing
    mouse(QEvent::MouseButtonPress, 1, QPointF(1500, 550), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(m_overlay->panels().size(), 2);
    // no move before it: the click itself finds the window
    mouse(QEvent::MouseButtonPress, 0, QPointF(500, 400), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(result(task), std::optional<Selection>(Selection::ofWindow(behind)));
}

void tst_SelectionOverlay::aSecondSelectAnswersNoneAtOnce()
{
    auto first = present(SelectionOverlay::Mode::area());
    auto second = present(SelectionOverlay::Mode::window({front}));
    // Ready without an event loop, so a refused caller never waits. The drag below then yields an
    // area, which shows that the second call's window mode did not take over.
    QVERIFY(second.isReady());
    QCOMPARE(result(second), std::nullopt);
    QCOMPARE(m_overlay->panels().size(), 2); // the first goes on
    drag(QPointF(10, 10), QPointF(50, 50));
    QCOMPARE(result(first), std::optional<Selection>(Selection::area(QRectF(10, 10, 40, 40), displayOf(0))));
}

void tst_SelectionOverlay::destroyingItEndsAWaitingSelectWithNone()
{
    auto waiting = present(SelectionOverlay::Mode::area());
    QVERIFY(!waiting.isReady());
    // The waiting task must be answered during this call, or its caller would hang. From here on
    // panel() can't be used, as m_overlay is null.
    m_overlay.reset();
    QVERIFY(waiting.isReady());
    QCOMPARE(result(waiting), std::nullopt);
    const auto panels = QApplication::topLevelWidgets();
    // Only visibility counts, so a panel that is hidden but not yet deleted passes.
    QVERIFY(std::none_of(panels.cbegin(), panels.cend(), [](QWidget *widget) {
        return qobject_cast<OverlayPanel *>(widget) && widget->isVisible();
    }));
}

int main(int argc, char **argv)
{
    // Has to come before QApplication, which sets up the screens as it is constructed. The result
    // is kept until main() ends and so outlives the application.
    const auto screens = test::useOffscreenScreens({leftScreen, rightScreen});
    QApplication app(argc, argv);
    tst_SelectionOverlay test;
    return glimpsehold::test::exec(&test, argc, argv);
}

#include "tst_selectionoverlay.moc"
