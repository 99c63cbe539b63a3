#include "../../GlimpseholdCore/services/tray/TrayFixture.h"

#include "X11TestDisplay.h"

#include "services/tray/TraySaveSession.h"
#include "shell/LibraryAlerts.h"
#include "tray/TrayContentView.h"
#include "tray/TrayDisplayPanelController.h"
#include "tray/TrayInlineForm.h"
#include "tray/TrayPanelWindow.h"
#include "tray/TrayTile.h"
#include "platform/x11/X11TrayDesktop.h"

#include "TestMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace glimpsehold;
using test::xdotool;
using test::TrayFixture;

// The tray under openbox with real input (xdotool): presses anywhere on the
// desktop, the inline form's keyboard, and the tray held open by a trash the
// user confirmed. Beside the tray stands a managed window that had the
// keyboard, as the library window would.
class tst_TrayFocus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void shortPressesOutsideCloseTheTray_data();
    void shortPressesOutsideCloseTheTray();
    void formTakesTypingAgainWhenPressedAfterAnOutsidePress();
    void formKeepsTheKeyboardAfterTheFolderChooser();
    void formFromATilesMenuTakesTheKeyboard();
    void confirmedTrashKeepsTheTrayOpenUnderThePointer();
    void alertOfTheOpenTrayOpensBesideIt();

private:
    /// A top-centre tray over `captures` Inbox captures.
    void makeTray(int captures);
    void openByHover();
    /// Lets the pointer be sampled `count` times, on the tray's clock.
    void sample(int count = 1);
    /// Waits until the panel's frame and fade have run to their end.
    void waitForTheFrame() const;
    [[nodiscard]] TrayPanelWindow &window() const;
    [[nodiscard]] TraySaveView *form() const { return window().findChild<TraySaveView *>(); }
    [[nodiscard]] QPoint onTile(int index) const;
    void openFormByDoubleClick();
    /// Waits for the form's save, then lets its success card end.
    void finishSaving();

    std::unique_ptr<test::X11TestDisplay> m_x;
    test::OpenboxProcess m_openbox;
    std::unique_ptr<QWidget> m_other;
    std::unique_ptr<TrayFixture> m_fixture;
    std::unique_ptr<TrayController> m_tray;
};

namespace {

// Runs while the event loop turns, as a person's input comes in.
QStringList at(const QPoint &point)
{
    return {u"mousemove"_qs, QString::number(point.x()), QString::number(point.y())};
}

QPoint centreOf(const QWidget *widget)
{
    return widget->mapToGlobal(widget->rect().center());
}

void clickAt(const QPoint &point, int button = 1)
{
    xdotool(at(point) << u"click"_qs << QString::number(button));
}

QAbstractButton *buttonNamed(const QWidget &in, const QString &name)
{
    const QList<QAbstractButton *> buttons = in.findChildren<QAbstractButton *>();
    for (QAbstractButton *button : buttons) {
        if ((button->accessibleName() == name || button->text() == name) && button->isVisible())
            return button;
    }
    return nullptr;
}

// Away from the tray, over the other window.
const QPoint outside(400, 700);

} // namespace

void tst_TrayFocus::initTestCase()
{
    if (QGuiApplication::platformName() != u"xcb"_qs)
        QSKIP("needs an X server");
    m_x = std::make_unique<test::X11TestDisplay>();
    const QString problem = m_openbox.start(*m_x);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void tst_TrayFocus::cleanupTestCase()
{
    m_openbox.stop();
    m_x.reset();
}

void tst_TrayFocus::init()
{
    m_other = std::make_unique<QWidget>();
    m_other->setWindowTitle(u"Library"_qs);
    m_other->setGeometry(200, 500, 600, 400);
    m_other->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_other.get()));
    QTRY_VERIFY_WITH_TIMEOUT(test::isFramedAndPlaced(*m_other->windowHandle()), 10000);
    clickAt(outside); // it has the keyboard, as a window the user worked in
    QTRY_VERIFY(m_other->isActiveWindow());

    makeTray(3);
}

void tst_TrayFocus::makeTray(int captures)
{
    m_tray.reset();
    m_fixture = std::make_unique<TrayFixture>(captures);
    TrayServices services = m_fixture->services();
    services.connectedDisplays = &TrayDisplayInfo::connected;
    services.pointerLocation = [] { return QPointF(QCursor::pos()); };
    m_fixture->tray = std::make_unique<TrayController>(services, TrayController::Options());
    m_tray = m_fixture->tray->makeDisplayTray(TrayMode::topCenter, false, [](TrayController &displayTray) {
        return std::make_unique<TrayDisplayPanelController>(displayTray, TrayDisplayInfo::connected().first().id,
                                                            std::make_unique<X11TrayDesktop>());
    });
    m_tray->show();
    QVERIFY(QTest::qWaitForWindowExposed(&window()));
}

void tst_TrayFocus::cleanup()
{
    m_tray.reset();
    m_fixture.reset();
    m_other.reset();
    xdotool(at(outside));
}

TrayPanelWindow &tst_TrayFocus::window() const
{
    return *static_cast<TrayPanelWindow *>(dynamic_cast<TrayDisplayPanelController &>(m_tray->panel()).window());
}

void tst_TrayFocus::sample(int count)
{
    for (int sample = 0; sample < count; ++sample)
        m_fixture->library.clock.advance(TrayPanelPolicy::sampleInterval);
}

void tst_TrayFocus::waitForTheFrame() const
{
    const auto moving = [this] {
        return std::ranges::any_of(window().findChildren<QPropertyAnimation *>(), [](const auto *animation) {
            return animation->state() == QAbstractAnimation::Running;
        });
    };
    // Still, and still at the last look: a new frame is set out as the content's layout settles.
    QRect lastLook;
    QTRY_VERIFY_WITH_TIMEOUT(!moving() && std::exchange(lastLook, window().geometry()) == window().geometry(), 10000);
}

void tst_TrayFocus::openByHover()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    xdotool(at(QPoint(screen.center().x(), screen.top() + 5)));
    QVERIFY(QTest::qWaitFor([&] {
        sample();
        return !m_tray->isCollapsed();
    }));
    QTRY_VERIFY(window().height() > 200);
    waitForTheFrame(); // all the way open
}

QPoint tst_TrayFocus::onTile(int index) const
{
    return centreOf(window().content()->tiles().at(index));
}

void tst_TrayFocus::openFormByDoubleClick()
{
    openByHover();
    xdotool(at(onTile(0)) << u"click"_qs << u"--repeat"_qs << u"2"_qs << u"--delay"_qs << u"80"_qs << u"1"_qs);
    QTRY_VERIFY(m_tray->saveSession());
    QTRY_VERIFY(form() && form()->isVisible());
    QTRY_VERIFY(form()->nameField()->hasFocus());
    m_tray->saveSession()->chooseDestination(m_fixture->shots());
}

void tst_TrayFocus::finishSaving()
{
    QTRY_VERIFY(m_tray->saveSession() && m_tray->saveSession()->didSave());
    m_fixture->library.clock.advance(std::chrono::seconds(1));
    QTRY_VERIFY(!m_tray->saveSession());
}

void tst_TrayFocus::shortPressesOutsideCloseTheTray_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("closes");
    // xdotool's click holds the button for well under a sample's 33 ms.
    QTest::newRow("left") << 1 << true;
    QTest::newRow("right") << 3 << true;
    QTest::newRow("middle") << 2 << true;
    QTest::newRow("a step of the wheel") << 4 << false;
}

void tst_TrayFocus::shortPressesOutsideCloseTheTray()
{
    QFETCH(int, button);
    QFETCH(bool, closes);
    for (int tap = 0; tap < 3; ++tap) {
        openByHover();
        m_tray->moveToTrash(QList{TrayFixture::id(1)}); // holds it open with the pointer away
        xdotool(at(outside));
        sample();
        QVERIFY(!m_tray->isCollapsed());
        clickAt(outside, button);
        if (!closes) {
            QTest::qWait(300); // nothing to wait for: nothing must happen
            QVERIFY(!m_tray->isCollapsed());
            QCOMPARE(m_tray->pendingTrashIDs().size(), 1);
            m_tray->cancelPendingTrash();
            QTRY_VERIFY(m_tray->isCollapsed());
            continue;
        }
        QTRY_VERIFY(m_tray->isCollapsed());
        QVERIFY(m_tray->pendingTrashIDs().isEmpty());
    }
}

void tst_TrayFocus::formTakesTypingAgainWhenPressedAfterAnOutsidePress()
{
    openFormByDoubleClick();
    xdotool({u"type"_qs, u"Rec"_qs});
    QTRY_COMPARE(m_tray->saveSession()->name(), u"Rec"_qs);

    // A press on the other window closes the tray and keeps the form.
    xdotool(at(outside) << u"mousedown"_qs << u"1"_qs << u"sleep"_qs << u"0.1"_qs << u"mouseup"_qs << u"1"_qs);
    QTRY_VERIFY(m_tray->isCollapsed());
    QVERIFY(m_tray->saveSession());
    QTRY_VERIFY(m_other->isActiveWindow());

    // Opened again, a press into the name gives it the keys.
    openByHover();
    clickAt(centreOf(form()->nameField()));
    QTRY_VERIFY(form()->nameField()->hasFocus());
    xdotool({u"type"_qs, u"eipt"_qs});
    QTRY_COMPARE(m_tray->saveSession()->name(), u"Receipt"_qs);
    xdotool({u"key"_qs, u"Return"_qs});
    finishSaving();
    QVERIFY(QFile::exists(m_fixture->shots() + u"/Receipt.png"_qs));
}

void tst_TrayFocus::formKeepsTheKeyboardAfterTheFolderChooser()
{
    openFormByDoubleClick();
    xdotool({u"type"_qs, u"A"_qs});
    QTRY_COMPARE(m_tray->saveSession()->name(), u"A"_qs);
    const auto chooser = [this]() -> QFileDialog * { return window().findChild<QFileDialog *>(); };
    const auto openChooser = [&] {
        QAbstractButton *addFolder = buttonNamed(*form(), u"Choose another folder"_qs);
        QVERIFY(addFolder);
        clickAt(centreOf(addFolder));
        QTRY_VERIFY(chooser() && chooser()->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(chooser()));
        QTRY_VERIFY(chooser()->isActiveWindow()); // openbox gave it the keyboard
    };

    // Cancelled with Escape: the window manager would hand the keyboard to the
    // other window; the form keeps it.
    openChooser();
    xdotool({u"key"_qs, u"Escape"_qs});
    QTRY_VERIFY(!chooser());
    QTRY_VERIFY(form()->nameField()->hasFocus());
    QTest::qWait(200); // nothing to wait for: should the window manager move the keyboard late, it would by now
    xdotool({u"type"_qs, u"B"_qs});
    QTRY_COMPARE(m_tray->saveSession()->name(), u"AB"_qs);

    // A folder chosen: it is checked, typing goes on in the name and Return saves.
    const QString other = m_fixture->library.dir.path() + u"/Other"_qs;
    QVERIFY(QDir().mkpath(other));
    openChooser();
    xdotool({u"type"_qs, other});
    xdotool({u"key"_qs, u"Return"_qs});
    QTRY_VERIFY(!chooser());
    QTRY_COMPARE(m_tray->saveSession()->destinationURL(), std::optional(other));
    QTRY_VERIFY(form()->nameField()->hasFocus());
    QTest::qWait(200); // nothing to wait for, as above
    xdotool({u"type"_qs, u"C"_qs});
    QTRY_COMPARE(m_tray->saveSession()->name(), u"ABC"_qs);
    xdotool({u"key"_qs, u"Return"_qs});
    finishSaving();
    QVERIFY(QFile::exists(other + u"/ABC.png"_qs));
}

void tst_TrayFocus::formFromATilesMenuTakesTheKeyboard()
{
    openByHover();
    clickAt(onTile(0));
    xdotool({u"keydown"_qs, u"ctrl"_qs});
    clickAt(onTile(1));
    clickAt(onTile(2));
    xdotool({u"keyup"_qs, u"ctrl"_qs});
    QTRY_COMPARE(m_tray->selection().selected.size(), 3);

    // The menu runs an event loop of its own: its item is chosen from inside it.
    QTimer chooser;
    bool chosen = false;
    connect(&chooser, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible() || chosen)
            return;
        const QList<QAction *> actions = menu->actions();
        const auto nameAndSave = std::find_if(actions.cbegin(), actions.cend(), [](const QAction *action) {
            return action->text() == u"Name && Save…"_qs; // "&&" shows one "&"
        });
        if (nameAndSave == actions.cend())
            return;
        if (!menu->windowHandle() || !menu->windowHandle()->isExposed())
            return; // a person clicks what is drawn
        chosen = true;
        clickAt(menu->mapToGlobal(menu->actionGeometry(*nameAndSave).center()));
    });
    chooser.start(50);
    clickAt(onTile(1), 3);
    QTRY_VERIFY(m_tray->saveSession());
    QVERIFY(chosen);
    QCOMPARE(m_tray->saveSession()->recordIDs().size(), 3);
    QTRY_VERIFY(form() && form()->isVisible());
    m_tray->saveSession()->chooseDestination(m_fixture->shots());
    QTRY_VERIFY(form()->nameField()->hasFocus());
    xdotool({u"type"_qs, u"Login"_qs});
    QTRY_COMPARE(m_tray->saveSession()->name(), u"Login"_qs);

    // The keyboard taken from the panel without a press (a window manager's
    // doing): a press into the name brings it back.
    xdotool({u"windowfocus"_qs, QString::number(m_other->winId())});
    QTRY_VERIFY(m_other->isActiveWindow());
    QVERIFY(!m_tray->isCollapsed());
    clickAt(centreOf(form()->nameField()));
    QTRY_VERIFY(form()->nameField()->hasFocus());
    xdotool({u"type"_qs, u" flow"_qs});
    QTRY_COMPARE(m_tray->saveSession()->name(), u"Login flow"_qs);
    xdotool({u"key"_qs, u"Return"_qs});
    finishSaving();
    QCOMPARE(QDir(m_fixture->shots()).entryList(QDir::Files).size(), 3);
}

void tst_TrayFocus::confirmedTrashKeepsTheTrayOpenUnderThePointer()
{
    openByHover();
    QAbstractButton *clearAll = buttonNamed(window(), u"Move all to Trash"_qs);
    QVERIFY(clearAll);
    clickAt(centreOf(clearAll));
    QTRY_COMPARE(m_tray->pendingTrashIDs().size(), 3);
    QAbstractButton *confirm = nullptr;
    QTRY_VERIFY((confirm = buttonNamed(window(), u"Move to Trash"_qs)));
    waitForTheFrame(); // the footer's new height is in
    const QPoint pointer = centreOf(confirm);
    const int withTheQuestion = window().height();
    clickAt(pointer);

    // Without the three captures and with the message, the tray is shorter
    // than with the question, but still under the pointer: it stays open.
    QTRY_COMPARE(m_tray->message(), std::optional(u"Moved 3 to the Trash."_qs));
    QTRY_VERIFY(window().height() < withTheQuestion);
    waitForTheFrame();
    sample(3); // against the frame it ends in
    QVERIFY(!m_tray->isCollapsed());
    QVERIFY2(window().geometry().contains(pointer), "the pointer is inside the frame the tray ends in");
}

void tst_TrayFocus::alertOfTheOpenTrayOpensBesideIt()
{
    makeTray(9); // two rows: the tray reaches far down
    openByHover();
    LibraryAlerts alerts(m_fixture->model());
    // As a drop of a dozen files that are no images would end: one line each.
    QStringList failures;
    for (int file = 1; file <= 12; ++file)
        failures << u"“notes %1.txt” isn’t an image Glimpsehold can open."_qs.arg(file);
    m_fixture->model().setPresentedError(PresentableError(u"Import Failed"_qs, failures.join(u'\n')));
    QTRY_VERIFY(alerts.alert() && alerts.alert()->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(alerts.alert()));
    QTRY_VERIFY_WITH_TIMEOUT(test::isFramedAndPlaced(*alerts.alert()->windowHandle()), 10000);
    const QRect alert = alerts.alert()->frameGeometry();
    QVERIFY2(!alert.intersects(window().geometry()), "the tray, above every window, hides none of it");
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(alert));
}

GLIMPSEHOLD_TEST_MAIN(tst_TrayFocus)
#include "tst_trayfocus_x11.moc"
