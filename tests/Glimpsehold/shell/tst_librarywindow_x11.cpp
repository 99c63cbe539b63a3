/*
 * Runs the library window's controller on a real display: its window is built once and reused, its
 * frame is saved and restored through the settings, and Ctrl+K reaches the find action even from a
 * text field. The controller is handed its content, find action, menu and settings, so the tests
 * pass in counters and settings held in memory. Moves and resizes take effect only after a round
 * trip to the window system, so geometry is mostly polled instead of compared at once.
 */
#include "library/LibraryAppWindow.h"
#include "library/LibraryWindowController.h"

#include "RawDefaults.h"
#include "TestMain.h"
#include "platform/time/Clock.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

using namespace glimpsehold;

class tst_LibraryWindow : public QObject {
    Q_OBJECT
private slots:
    void firstOpenIsCentredAndReusedAfterClose();
    void frameOfAnEarlierRunIsRestored();
    void frameIsSavedOnceTheMoveSettlesAndAtHideAndQuit();
    void findFolderKey_data();
    void findFolderKey();
    void ctrlKInsideALineEditOpensTheFinder();
};

namespace {
/// Settings in memory that count the writes of the window's frame.
class FrameWrites final : public UserDefaults {
public:
    QVariant object(const QString &key) const override { return values.value(key); }
    void remove(const QString &key) override { values.remove(key); }
    QVariantMap values;
    int frameWrites = 0;

protected:
    void store(const QString &key, const QVariant &value) override
    {
        // The comparison adds 0 or 1. A write counts even if the frame is unchanged, so needless
        // saves show up.
        frameWrites += key == LibraryWindowController::frameKey;
        values.insert(key, value);
    }
};

// The callbacks given to a controller capture this fixture, so it must be declared before the
// controller and outlive it. Controllers made from one fixture share its settings, which lets a
// second one play the next run.
struct Fixture {
    std::shared_ptr<test::RawDefaults> defaults = std::make_shared<test::RawDefaults>();
    int contentBuilds = 0;
    int finds = 0;
    // Turns null by itself when the window's content is destroyed.
    QPointer<QLineEdit> field;

    std::unique_ptr<LibraryWindowController> controller()
    {
        return std::make_unique<LibraryWindowController>(
            [this] {
                ++contentBuilds;
                auto *content = new QWidget;
                field = new QLineEdit(u"find me"_qs, content);
                (new QVBoxLayout(content))->addWidget(field);
                return content;
            },
            [this] { ++finds; }, [](QMenuBar *bar) { bar->addMenu(u"File"_qs); }, defaults);
    }
};
} // namespace

void tst_LibraryWindow::firstOpenIsCentredAndReusedAfterClose()
{
    Fixture fixture;
    auto controller = fixture.controller();
    // The window is built by the first open(), not by the constructor.
    QVERIFY(!controller->window());

    controller->open();
    auto *window = controller->window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // the content, under the menu bar, has the size; not the window
    QCOMPARE(window->centralWidget()->size(), QSize(1120, 720));
    QCOMPARE(window->windowTitle(), u"Glimpsehold"_qs);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // One pixel of slack, because the centre of an even-sized rectangle is rounded to a whole
    // pixel.
    QVERIFY(qAbs(window->geometry().center().x() - available.center().x()) <= 1);
    QVERIFY(qAbs(window->geometry().center().y() - available.center().y()) <= 1);
    // Asks for less than the minimum; the content must end up at 860 by 540.
    window->resize(200, 100);
    QTRY_COMPARE(window->centralWidget()->size(), QSize(860, 540));

    const WId onTheServer = window->winId();
    window->close();
    QTRY_VERIFY(!window->isVisible());
    // Leaves the closed window minimized, so open() has to clear that state as well as show it.
    window->showMinimized();
    controller->open();
    QCOMPARE(controller->window(), window);
    QCOMPARE(window->winId(), onTheServer); // the same X window, not a new one
    QVERIFY(!window->isMinimized());
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(fixture.contentBuilds, 1);
}

void tst_LibraryWindow::frameOfAnEarlierRunIsRestored()
{
    Fixture fixture;
    const QRect moved(140, 90, 900, 600);
    {
        // Leaving this scope destroys the first controller as the end of a run would, while the
        // settings stay in the fixture.
        auto controller = fixture.controller();
        controller->open();
        QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
        controller->window()->setGeometry(moved);
        QTRY_COMPARE(controller->window()->geometry(), moved);
        QTRY_VERIFY(fixture.defaults->values.contains(LibraryWindowController::frameKey));
    }
    auto nextRun = fixture.controller();
    nextRun->open();
    QVERIFY(QTest::qWaitForWindowExposed(nextRun->window()));
    QTRY_COMPARE(nextRun->window()->geometry(), moved);
}

void tst_LibraryWindow::frameIsSavedOnceTheMoveSettlesAndAtHideAndQuit()
{
    auto defaults = std::make_shared<FrameWrites>();
    VirtualClock clock;
    LibraryWindowController controller([] { return new QWidget; }, [] {}, [](QMenuBar *) {}, defaults, clock);
    controller.open();
    auto *window = controller.window();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Lets any save caused by opening the window happen first, so that the counts below start from
    // a settled number.
    clock.advance(LibraryWindowController::frameSettlePause);
    const int writesAtOpen = defaults->frameWrites;

    for (int step = 1; step <= 10; ++step) { // a drag: many moves in a row
        window->move(100 + 10 * step, 80 + 5 * step);
        QTRY_COMPARE(window->pos(), QPoint(100 + 10 * step, 80 + 5 * step));
        // Only half the pause passes after each move. Ten steps add up to five whole pauses, so a
        // wait that did not start again with each move would have saved by now.
        clock.advance(LibraryWindowController::frameSettlePause / 2);
    }
    QCOMPARE(defaults->frameWrites, writesAtOpen);
    // A full pause after the last move brings one save for the whole drag.
    clock.advance(LibraryWindowController::frameSettlePause);
    QCOMPARE(defaults->frameWrites, writesAtOpen + 1);

    window->move(300, 200);
    QTRY_COMPARE(window->pos(), QPoint(300, 200));
    // The clock has not advanced since the move, so this save comes from hiding. The advance that
    // follows shows that the pending wait does not save the same frame again.
    window->hide();
    QCOMPARE(defaults->frameWrites, writesAtOpen + 2); // at once, without waiting
    clock.advance(LibraryWindowController::frameSettlePause);
    QCOMPARE(defaults->frameWrites, writesAtOpen + 2);

    controller.open();
    window->move(320, 210);
    QTRY_COMPARE(window->pos(), QPoint(320, 210));
    // Emits the signal by name without ending the application, so the test can go on. The move
    // before it is still waiting to settle, and the save must not be lost.
    QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit")); // as quitting does
    QCOMPARE(defaults->frameWrites, writesAtOpen + 3);
    // A new controller on the same settings shows that the frame saved at quit is the last
    // position, not the one from the hide.
    LibraryWindowController restored([] { return new QWidget; }, [] {}, [](QMenuBar *) {}, defaults, clock);
    restored.open();
    QTRY_COMPARE(restored.window()->pos(), QPoint(320, 210));
}

void tst_LibraryWindow::findFolderKey_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("taken");
    QTest::newRow("ctrl+k") << Qt::KeyboardModifiers(Qt::ControlModifier) << int(Qt::Key_K) << true;
    // Qt adds the keypad flag to some key events; it must not stop a match, while Shift, Alt and
    // Super must.
    QTest::newRow("keypad flag ignored")
        << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier) << int(Qt::Key_K) << true;
    QTest::newRow("ctrl+shift+k") << (Qt::ControlModifier | Qt::ShiftModifier) << int(Qt::Key_K) << false;
    QTest::newRow("ctrl+alt+k") << (Qt::ControlModifier | Qt::AltModifier) << int(Qt::Key_K) << false;
    QTest::newRow("ctrl+super+k") << (Qt::ControlModifier | Qt::MetaModifier) << int(Qt::Key_K) << false;
    QTest::newRow("plain k") << Qt::KeyboardModifiers() << int(Qt::Key_K) << false;
    QTest::newRow("ctrl+j") << Qt::KeyboardModifiers(Qt::ControlModifier) << int(Qt::Key_J) << false;
}

void tst_LibraryWindow::findFolderKey()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, key);
    QFETCH(bool, taken);
    QCOMPARE(LibraryAppWindow::isFindFolderKey(modifiers, key), taken);
}

void tst_LibraryWindow::ctrlKInsideALineEditOpensTheFinder()
{
    Fixture fixture;
    auto controller = fixture.controller();
    controller->open();
    // Keyboard focus takes effect only in an active window, so being exposed is not enough here.
    QVERIFY(QTest::qWaitForWindowActive(controller->window()));
    fixture.field->setFocus();
    // On X11 a line edit takes Ctrl+K as deleting to the end of the line. From position 0 that
    // would empty the field, so the text below tells whether the key got through.
    fixture.field->setCursorPosition(0);

    // The key is sent to the field itself, so the window has to take it before the field acts on
    // it.
    QTest::keyClick(fixture.field, Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(fixture.finds, 1);
    QCOMPARE(fixture.field->text(), u"find me"_qs); // the field did not delete to the end of the line

    QTest::keyClick(fixture.field, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    // Still 1: with Shift held the finder does not open.
    QCOMPARE(fixture.finds, 1);
}

GLIMPSEHOLD_TEST_MAIN(tst_LibraryWindow)
#include "tst_librarywindow_x11.moc"
