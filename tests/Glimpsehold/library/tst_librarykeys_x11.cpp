#include "LibraryWindowFixture.h"

#include "X11TestDisplay.h"

#include "library/CardActionMenu.h"
#include "library/InboxActions.h"
#include "library/InboxView.h"
#include "library/InspectorView.h"
#include "library/LibraryPanes.h"
#include "library/ScreenshotGrid.h"
#include "naming/NamingPanelController.h"
#include "platform/settings/MemoryUserDefaults.h"
#include "models/InspectorRules.h"
#include "services/naming/NamingCoordinator.h"

#include "TestSupport.h"

#include "TestMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QTest>

using namespace glimpsehold;
using namespace glimpsehold::test;

// The library window and the naming window under openbox with real input
// (xdotool): the keys act on the screenshot the user chose, whatever the
// item view's own current index says, and a click between two cards chooses
// none of them.
class tst_LibraryKeys : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void keysAfterASaveActOnNothingUnchosen();
    void keysActOnTheSelectedRecord();
    void inspectorKeepsTheKeyboardWhileTheNameIsTyped();
    void shiftF10OpensTheSelectedCardsMenu();
    void clickBetweenTwoCardsClearsTheSelection();

private:
    std::unique_ptr<X11TestDisplay> m_x;
    OpenboxProcess m_openbox;
};

namespace {

// Runs while the event loop turns, as a person's input comes in.
void clickAt(const QPoint &point)
{
    xdotool({u"mousemove"_qs, QString::number(point.x()), QString::number(point.y()), u"click"_qs, u"1"_qs});
}

void key(const QString &keys)
{
    xdotool({u"key"_qs, keys});
}

/// The library window with its real Inbox and inspector, and the app's own
/// naming window; alerts are answered "Cancel" and kept.
struct KeysInUse {
    ScriptedDialogs dialogs;
    LibraryWindowFixture fixture;
    std::shared_ptr<MemoryUserDefaults> panelSettings = std::make_shared<MemoryUserDefaults>();
    NamingPanelController *namingWindow = nullptr;

    KeysInUse() { dialogs.answer = 1; }

    LibraryWindow &open(int captures)
    {
        fixture.adjustPanes = [this](LibraryPanes &panes) {
            if (!fixture.context.naming)
                fixture.context.naming = std::make_shared<NamingCoordinator>(
                    fixture.library(), [this](NamingCoordinator &coordinator) {
                        auto made = std::make_unique<NamingPanelController>(coordinator, panelSettings);
                        made->isPortalRunning = [] { return false; };
                        namingWindow = made.get();
                        return made;
                    });
            panes = LibraryPanes::standard(fixture.context);
        };
        LibraryWindow &window = fixture.open(LibraryWindowFixture::captures(captures));
        window.setGeometry(200, 100, 1120, 720);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the library window did not become active");
        if (!QTest::qWaitFor([&window] { return test::isFramedAndPlaced(*window.windowHandle()); }, 10000))
            qWarning("openbox did not frame the library window");
        return window;
    }
    [[nodiscard]] ScreenshotGrid &grid() const
    {
        return *qobject_cast<InboxView *>(fixture.window->sectionView())->grid();
    }
    [[nodiscard]] QPoint onCard(int row) const
    {
        return grid().viewport()->mapToGlobal(grid().visualRect(grid().itemModel()->index(row)).center());
    }
    [[nodiscard]] QString nameOf(const QUuid &id) const
    {
        return fixture.library().displayName(*fixture.library().record(id));
    }
    [[nodiscard]] QStringList alertsAsked() const
    {
        QStringList messages;
        for (const AlertRequest &alert : dialogs.alerts)
            messages << alert.message;
        return messages;
    }
    [[nodiscard]] std::optional<QUuid> named() const
    {
        const std::optional<ScreenshotRecord> &current = fixture.context.naming->currentRecord();
        return current ? std::optional(current->id) : std::nullopt;
    }
};

QString trashQuestion(const QString &name)
{
    return InboxActions::trashConfirmationTitle(name);
}

} // namespace

void tst_LibraryKeys::initTestCase()
{
    if (QGuiApplication::platformName() != u"xcb"_qs)
        QSKIP("needs an X server");
    qputenv("GLIMPSEHOLD_REDUCE_MOTION", "1");
    m_x = std::make_unique<X11TestDisplay>();
    const QString problem = m_openbox.start(*m_x);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void tst_LibraryKeys::cleanupTestCase()
{
    m_openbox.stop();
    m_x.reset();
}

void tst_LibraryKeys::keysAfterASaveActOnNothingUnchosen()
{
    KeysInUse use;
    LibraryWindow &window = use.open(15);
    ScreenshotGrid &grid = use.grid();
    AppRouter &router = use.fixture.router();
    LibraryModel &library = use.fixture.library();

    // A card in the middle, opened with Return, named and saved with Return.
    const QUuid chosen = grid.itemModel()->id(10);
    clickAt(use.onCard(10));
    QTRY_COMPARE(router.selectedRecordID(), chosen);
    key(u"Return"_qs);
    QTRY_VERIFY(use.namingWindow && use.namingWindow->panel()
                && QApplication::activeWindow() == use.namingWindow->panel());
    const QString shots = use.fixture.files.folder(u"Shots"_qs);
    QDir().mkpath(shots);
    use.fixture.context.naming->chooseDestination(shots);
    xdotool({u"type"_qs, u"--delay"_qs, u"20"_qs, u"Before"_qs});
    key(u"Return"_qs);
    QTRY_VERIFY_WITH_TIMEOUT(!library.isInInbox(chosen), 10000);
    QTRY_VERIFY(!use.namingWindow->panel()->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    QCOMPARE(router.selectedRecordID(), chosen); // the inspector shows it, saved

    // Delete and Return reach the grid, which no longer shows that record:
    // they ask about, trash and open nothing.
    QTRY_VERIFY(grid.hasFocus());
    key(u"Delete"_qs);
    key(u"Return"_qs);
    QTest::qWait(300); // nothing to wait for: nothing must happen
    QCOMPARE(use.alertsAsked(), QStringList());
    QCOMPARE(use.named(), std::nullopt);
    QVERIFY(!use.namingWindow->panel()->isVisible());
    QCOMPARE(library.records().size(), 15);
}

void tst_LibraryKeys::keysActOnTheSelectedRecord()
{
    KeysInUse use;
    use.open(6);
    ScreenshotGrid &grid = use.grid();
    AppRouter &router = use.fixture.router();

    clickAt(use.onCard(1));
    QTRY_COMPARE(router.selectedRecordID(), grid.itemModel()->id(1));
    // The selection moves elsewhere (the inspector now shows another record):
    // the keys follow it, and so does the focus.
    const QUuid shown = grid.itemModel()->id(4);
    router.setSelectedRecordID(shown);
    key(u"Delete"_qs);
    QTRY_COMPARE(use.alertsAsked(), QStringList{trashQuestion(use.nameOf(shown))});
    QCOMPARE(grid.focusedID(), shown);
    key(u"Return"_qs);
    QTRY_COMPARE(use.named(), shown);
    QTRY_VERIFY(QApplication::activeWindow() == use.namingWindow->panel());

    // "Name Later" hands the keyboard back to the grid, on the selected card.
    key(u"Escape"_qs);
    QTRY_COMPARE(QApplication::activeWindow(), use.fixture.window.get());
    QTRY_VERIFY(grid.hasFocus());
    QCOMPARE(grid.focusedID(), shown);
    key(u"Delete"_qs);
    QTRY_COMPARE(use.alertsAsked().size(), 2);
    QCOMPARE(use.alertsAsked().last(), trashQuestion(use.nameOf(shown)));
}

void tst_LibraryKeys::inspectorKeepsTheKeyboardWhileTheNameIsTyped()
{
    KeysInUse use;
    LibraryWindow &window = use.open(3);
    ScreenshotGrid &grid = use.grid();
    const QUuid chosen = grid.itemModel()->id(1);
    clickAt(use.onCard(1));
    QTRY_COMPARE(use.fixture.router().selectedRecordID(), chosen);
    // "Name & Save…" by the keyboard, a name typed, then "Name Later".
    key(u"Tab"_qs);
    const auto nameAndSave = [&window] {
        return static_cast<QWidget *>(
            qobject_cast<InspectorView *>(window.inspectorView())->button(InspectorRules::nameAndSaveTitle()));
    };
    QTRY_COMPARE(QApplication::focusWidget(), nameAndSave());
    key(u"space"_qs);
    QTRY_VERIFY(use.namingWindow && QApplication::activeWindow() == use.namingWindow->panel());
    xdotool({u"type"_qs, u"--delay"_qs, u"20"_qs, u"Draft"_qs});
    QTRY_COMPARE(use.fixture.library().record(chosen)->name, u"Draft"_qs); // the pane shows it
    key(u"Escape"_qs);
    QTRY_COMPARE(QApplication::activeWindow(), &window);
    // The keyboard is back on the pane's action, and Space opens it again.
    QTRY_COMPARE(QApplication::focusWidget(), nameAndSave());
    key(u"space"_qs);
    QTRY_VERIFY(QApplication::activeWindow() == use.namingWindow->panel());
    QCOMPARE(use.named(), chosen);
}

void tst_LibraryKeys::shiftF10OpensTheSelectedCardsMenu()
{
    KeysInUse use;
    use.open(4);
    ScreenshotGrid &grid = use.grid();
    clickAt(use.onCard(2));
    QTRY_COMPARE(use.fixture.router().selectedRecordID(), grid.itemModel()->id(2));

    for (const QString &keys : {u"shift+F10"_qs, u"Menu"_qs}) {
        key(keys);
        QTRY_VERIFY2(qobject_cast<CardActionMenu *>(QApplication::activePopupWidget()), qPrintable(keys));
        QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // At the selected card.
        const QRect card = grid.visualRect(grid.itemModel()->index(2));
        QVERIFY(QRect(grid.viewport()->mapToGlobal(card.topLeft()), card.size()).contains(menu->geometry().topLeft()));
        key(u"Escape"_qs);
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }
}

void tst_LibraryKeys::clickBetweenTwoCardsClearsTheSelection()
{
    KeysInUse use;
    use.open(4);
    ScreenshotGrid &grid = use.grid();
    AppRouter &router = use.fixture.router();
    clickAt(use.onCard(0));
    QTRY_COMPARE(router.selectedRecordID(), grid.itemModel()->id(0));

    // In the visible gap between the second and the third card, on either side of its middle.
    const QRect second = grid.visualRect(grid.itemModel()->index(1));
    const QRect third = grid.visualRect(grid.itemModel()->index(2));
    QCOMPARE(second.top(), third.top());
    const int middle = (second.right() + third.left()) / 2;
    for (const int x : {middle - 3, middle + 3}) {
        router.setSelectedRecordID(grid.itemModel()->id(0));
        clickAt(grid.viewport()->mapToGlobal(QPoint(x, second.center().y())));
        QTRY_COMPARE(router.selectedRecordID(), std::nullopt);
    }
    // The card itself still selects, to its edge.
    clickAt(grid.viewport()->mapToGlobal(QPoint(third.left() + 9, third.center().y())));
    QTRY_COMPARE(router.selectedRecordID(), grid.itemModel()->id(2));
}

GLIMPSEHOLD_TEST_MAIN(tst_LibraryKeys)
#include "tst_librarykeys_x11.moc"
