#include "LibraryWindowFixture.h"
#include "NamingDoubles.h"

#include "library/ActivityRail.h"
#include "library/InboxView.h"
#include "library/InspectorView.h"
#include "library/LibraryBody.h"
#include "library/LibraryPanes.h"
#include "library/LibraryStatusBar.h"
#include "library/LibraryTopBar.h"
#include "library/MissingFilesBanner.h"
#include "library/SavedGroupCard.h"
#include "library/SavedGroupHeader.h"
#include "library/SavedView.h"
#include "library/ScreenshotGridRules.h"
#include "library/ShellIconButton.h"
#include "looks/AppearanceController.h"
#include "models/InspectorRules.h"
#include "looks/ThumbnailView.h"
#include "shared/AlertSize.h"

#include "TestSupport.h"

#include "PictureDifference.h"
#include "TestMain.h"

#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

using namespace glimpsehold;
using namespace glimpsehold::test;

namespace {

/// A mouse as the window system reports it, with timestamps of the test's
/// own: two clicks at one place less than the double-click interval apart are
/// a double-click, whatever the app did between them.
class RealMouse {
public:
    /// A click `after` ms after the last one; 1000 or more makes it a click of its own.
    void click(QWidget *widget, QPoint at, int after = 1000)
    {
        m_time += after;
        send(widget, at, Qt::LeftButton, QEvent::MouseButtonPress);
        m_time += 30;
        send(widget, at, Qt::NoButton, QEvent::MouseButtonRelease);
        QTest::lastMouseTimestamp = m_time + 1000; // QTest's own clicks stay apart from these
    }

private:
    void send(QWidget *widget, QPoint at, Qt::MouseButtons state, QEvent::Type type)
    {
        QWindow *window = widget->window()->windowHandle();
        const QPoint global = widget->mapToGlobal(at);
        qt_handleMouseEvent(window, window->mapFromGlobal(global), global, state, Qt::LeftButton, type,
                            Qt::NoModifier, m_time);
        QCoreApplication::processEvents();
    }

    int m_time = QTest::lastMouseTimestamp + 10000;
};

/// The whole library window with its real sections, inspector and naming
/// window coordinator (its window a fake), shown and active; a removal clears
/// the selection as start-up connects it.
struct WindowInUse {
    LibraryWindowFixture fixture;
    FakeNamingPanel namingPanel;
    RealMouse mouse;

    /// `syncWithFileManager` off keeps a record whose saved file is gone (the banner's).
    LibraryWindow &open(const QList<ScreenshotRecord> &records, QSize size, bool syncWithFileManager = true)
    {
        fixture.adjustPanes = [this](LibraryPanes &panes) {
            if (!fixture.context.naming)
                fixture.context.naming =
                    std::make_shared<NamingCoordinator>(fixture.library(), namingPanel.factory());
            panes = LibraryPanes::standard(fixture.context);
        };
        LibraryWindow &window = fixture.open(records);
        fixture.library().setSyncsDeletionsWithFinder(syncWithFileManager);
        AppRouter &router = fixture.router();
        const auto clearRemoved = [&router](const QList<QUuid> &ids) {
            if (router.selectedRecordID() && ids.contains(*router.selectedRecordID()))
                router.setSelectedRecordID(std::nullopt);
        };
        QObject::connect(&fixture.library(), &LibraryModel::recordsRemoved, &router, clearRemoved);
        window.resize(size);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the window did not become active");
        return window;
    }
    [[nodiscard]] LibraryWindow &window() const { return *fixture.window; }
    [[nodiscard]] ScreenshotGrid &inboxGrid() const
    {
        return *qobject_cast<InboxView *>(window().sectionView())->grid();
    }
    [[nodiscard]] SavedView &saved() const { return *qobject_cast<SavedView *>(window().sectionView()); }
    [[nodiscard]] std::optional<QUuid> named() const
    {
        const std::optional<ScreenshotRecord> &current = fixture.context.naming->currentRecord();
        return current ? std::optional(current->id) : std::nullopt;
    }
};

QPoint centreOf(const ScreenshotGrid &grid, int row)
{
    return grid.visualRect(grid.itemModel()->index(row)).center();
}

std::optional<QUuid> recordAt(const ScreenshotGrid &grid, QPoint point)
{
    const QModelIndex index = grid.indexAt(point);
    return index.isValid() ? std::optional(grid.itemModel()->id(index.row())) : std::nullopt;
}

/// Where `widget` lies in `area`'s viewport.
QRect inViewport(const QWidget *widget, const QScrollArea &area)
{
    return QRect(widget->mapTo(area.viewport(), QPoint(0, 0)), widget->size());
}

/// The parts of the window a widget belongs to, as Tab goes through them.
QString partOf(const LibraryWindow &window, const QWidget *widget)
{
    if (window.topBar()->isAncestorOf(widget))
        return u"top bar"_qs;
    if (window.rail()->isAncestorOf(widget))
        return u"rail"_qs;
    if (window.statusBar()->isAncestorOf(widget))
        return u"status bar"_qs;
    if (window.sectionView() && (window.sectionView() == widget || window.sectionView()->isAncestorOf(widget)))
        return u"section"_qs;
    if (window.inspectorView() && window.inspectorView()->isAncestorOf(widget))
        return u"inspector"_qs;
    return u"elsewhere"_qs;
}

} // namespace

class tst_LibraryWindowUse : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void doubleClickOpensTheRecordItBeganOn();
    void selectionMovesOnlyByAClickOrANavigationKey();
    void narrowWindowKeepsTwoColumnsOfCards();
    void savedSectionFitsTheNarrowestWindow();
    void tabReachesTheCardsInTheOrderOnScreen();
    void everyTabStopShowsItsFocus();
    void focusStandsOutOnEveryButtonInEveryLook_data();
    void focusStandsOutOnEveryButtonInEveryLook();
    void alertsAreSizedToTheirWords();

private:
    std::optional<ScriptedDialogs> m_dialogs;
};

void tst_LibraryWindowUse::initTestCase()
{
    // The inspector comes in at once (it still fades): the grid's new layout is there to click on.
    qputenv("GLIMPSEHOLD_REDUCE_MOTION", "1");
}

void tst_LibraryWindowUse::init()
{
    m_dialogs.emplace();
}

void tst_LibraryWindowUse::cleanup()
{
    m_dialogs.reset();
}

void tst_LibraryWindowUse::doubleClickOpensTheRecordItBeganOn()
{
    WindowInUse use;
    use.open(LibraryWindowFixture::captures(15), QSize(1120, 720));
    ScreenshotGrid &grid = use.inboxGrid();
    AppRouter &router = use.fixture.router();
    // Five cards to a row.
    QCOMPARE(grid.visualRect(grid.itemModel()->index(4)).top(), grid.visualRect(grid.itemModel()->index(0)).top());
    QVERIFY(grid.visualRect(grid.itemModel()->index(5)).top() > grid.visualRect(grid.itemModel()->index(0)).top());

    // The first click brings the inspector in and the cards reflow: the
    // second click lands on another card. It still opens the first one.
    const QPoint second = centreOf(grid, 7); // row 2, column 3
    const QUuid aimed = grid.itemModel()->id(7);
    use.mouse.click(grid.viewport(), second);
    QCOMPARE(router.selectedRecordID(), aimed);
    QVERIFY(use.window().isInspectorShown());
    QVERIFY(recordAt(grid, second) != aimed); // the layout moved under the pointer
    use.mouse.click(grid.viewport(), second, 100);
    QCOMPARE(use.named(), aimed);
    QCOMPARE(router.selectedRecordID(), aimed); // the second press selected nothing else

    // The second click lands in the inspector that came in over the card,
    // below its buttons: still that card.
    router.setSelectedRecordID(std::nullopt);
    QVERIFY(!use.window().isInspectorShown());
    const QPoint last = grid.viewport()->mapTo(&use.window(), centreOf(grid, 14)); // row 3, column 5
    const QUuid lastID = grid.itemModel()->id(14);
    use.mouse.click(&use.window(), last);
    QWidget *under = use.window().childAt(last);
    QVERIFY(use.window().inspectorView()->isAncestorOf(under));
    QVERIFY(!qobject_cast<QAbstractButton *>(under));
    use.mouse.click(&use.window(), last, 100);
    QCOMPARE(use.named(), lastID);
    QCOMPARE(router.selectedRecordID(), lastID);
    QCOMPARE(m_dialogs->alerts.size(), 0); // nothing in the inspector acted on the press

    // An ordinary double-click on a card that stays put opens it.
    const QPoint still = centreOf(grid, 0);
    use.mouse.click(grid.viewport(), still);
    use.mouse.click(grid.viewport(), still, 100);
    QCOMPARE(use.named(), grid.itemModel()->id(0));
}

void tst_LibraryWindowUse::selectionMovesOnlyByAClickOrANavigationKey()
{
    WindowInUse use;
    use.open(LibraryWindowFixture::captures(4), QSize(1120, 720));
    ScreenshotGrid &grid = use.inboxGrid();
    AppRouter &router = use.fixture.router();
    LibraryModel &library = use.fixture.library();

    // The selected card goes to the Trash: nothing is selected, not its neighbour.
    use.mouse.click(grid.viewport(), centreOf(grid, 1));
    const QUuid trashed = grid.itemModel()->id(1);
    QCOMPARE(router.selectedRecordID(), trashed);
    run(library.moveToTrash({trashed}, LibraryModel::RemovalReason::user));
    QCOMPARE(router.selectedRecordID(), std::nullopt);
    QCOMPARE(grid.focusedID(), std::nullopt);
    QVERIFY(!use.window().isInspectorShown());

    // The selected card is saved: it leaves the Inbox and stays selected, its inspector now "Saved".
    use.mouse.click(grid.viewport(), centreOf(grid, 0));
    const QUuid saved = grid.itemModel()->id(0);
    const QString folder = use.fixture.files.folder(u"Shots"_qs);
    QDir().mkpath(folder);
    run(library.exportRecord(saved, u"Kept"_qs, folder));
    QVERIFY(!grid.itemModel()->row(saved));
    QCOMPARE(router.selectedRecordID(), saved);
    QCOMPARE(grid.focusedID(), std::nullopt);

    // Focus comes to the grid by the keyboard: it shows on the first card,
    // which the first arrow key selects; Return opens it.
    router.setSelectedRecordID(std::nullopt);
    grid.clearFocus();
    grid.setFocus(Qt::TabFocusReason);
    QCOMPARE(router.selectedRecordID(), std::nullopt);
    QCOMPARE(grid.focusedID(), grid.itemModel()->id(0));
    QTest::keyClick(&grid, Qt::Key_Right);
    QCOMPARE(router.selectedRecordID(), grid.itemModel()->id(0));
    QTest::keyClick(&grid, Qt::Key_Right); // now it moves
    QCOMPARE(router.selectedRecordID(), grid.itemModel()->id(1));
    QTest::keyClick(&grid, Qt::Key_Return);
    QCOMPARE(use.named(), grid.itemModel()->id(1));
}

void tst_LibraryWindowUse::narrowWindowKeepsTwoColumnsOfCards()
{
    // At the least size with the inspector in, three cards stand two to a row.
    WindowInUse use;
    use.open(LibraryWindowFixture::captures(3), QSize(860, 540));
    ScreenshotGrid &grid = use.inboxGrid();
    use.mouse.click(grid.viewport(), centreOf(grid, 0));
    QVERIFY(use.window().isInspectorShown());
    QCOMPARE(grid.visualRect(grid.itemModel()->index(1)).top(), grid.visualRect(grid.itemModel()->index(0)).top());
    QVERIFY(grid.visualRect(grid.itemModel()->index(2)).top() > grid.visualRect(grid.itemModel()->index(0)).top());
    // Each card's cell lies inside the grid.
    for (int row = 0; row < 3; ++row)
        QVERIFY(grid.viewport()->rect().contains(grid.visualRect(grid.itemModel()->index(row)).topRight()));
}

void tst_LibraryWindowUse::savedSectionFitsTheNarrowestWindow()
{
    WindowInUse use;
    RemovalLibrary &files = use.fixture.files;
    const QString alpha = files.folder(u"Alpha with a rather long name for a folder"_qs);
    const QString beta = files.folder(u"Beta"_qs);
    const QList<ScreenshotRecord> records{files.savedRecord(1, u"One"_qs, alpha),
                                          files.savedRecord(2, u"Two"_qs, alpha),
                                          files.savedRecord(3, u"Three"_qs, beta)};
    QFile::remove(records.at(0).exportInfo->filePath); // the banner shows
    LibraryWindow &window = use.open(records, QSize(860, 540), false);
    window.settings().setInspectorWidth(480);
    use.fixture.library().refreshFileStatus();
    use.fixture.router().setLibrarySection(LibrarySection::saved);
    use.fixture.router().setSelectedRecordID(records.at(2).id);
    QVERIFY(window.isInspectorShown());
    // The section keeps what the body's geometry gives it next to a 480 inspector.
    const LibraryBody::Frames frames = LibraryBody::frames(window.body()->size(), ActivityRail::railWidth, 480, 1);
    QCOMPARE(window.sectionView()->width(), frames.section.width());

    SavedView &saved = use.saved();
    QScrollArea &area = *saved.scrollArea();
    QVERIFY(saved.banner());
    QTRY_VERIFY(saved.banner()->arrangement() != LibraryWindowRules::BannerButtons::beside);
    area.widget()->layout()->activate();
    const QRect visible = area.viewport()->rect();
    QVERIFY2(area.widget()->width() <= visible.width(), "the column is wider than the section");
    QList<QWidget *> controls{saved.banner()->restoreButton(), saved.banner()->removeButton(),
                              saved.expandAllButton(), saved.collapseAllButton()};
    for (SavedGroupCard *card : saved.cards())
        controls << card->header() << card->folderButton();
    for (QWidget *control : controls) {
        const QRect frame = inViewport(control, area);
        QVERIFY2(frame.left() >= 0 && frame.right() <= visible.right(),
                 qPrintable(control->accessibleName() + u" is cut off"_qs));
    }
    // The header gives way: its name is cut short, its chevron stays inside.
    SavedGroupHeader *header = saved.card(alpha)->header();
    QVERIFY(header->width() < header->sizeHint().width());

    // Collapsed, its filmstrip stands back for the name while the window is this narrow.
    saved.collapseAll(); // which also clears the selection
    QVERIFY(!window.isInspectorShown());
    use.fixture.router().setSelectedRecordID(records.at(2).id);
    QVERIFY(window.isInspectorShown());
    QCOMPARE(header->filmstripThumbnails().size(), 2);
    for (const ThumbnailView *thumbnail : header->filmstripThumbnails())
        QVERIFY(!thumbnail->isVisible());
    use.fixture.router().setSelectedRecordID(std::nullopt); // the section widens again
    for (const ThumbnailView *thumbnail : header->filmstripThumbnails())
        QVERIFY(thumbnail->isVisible());
}

void tst_LibraryWindowUse::tabReachesTheCardsInTheOrderOnScreen()
{
    WindowInUse use;
    QList<ScreenshotRecord> records = LibraryWindowFixture::captures(30);
    LibraryWindow &window = use.open(records, QSize(1120, 720));
    ScreenshotGrid &grid = use.inboxGrid();
    AppRouter &router = use.fixture.router();

    // From the first control, Tab goes through the top bar, the rail, the
    // cards and the status bar, part by part, and reaches the grid.
    window.topBar()->findChildren<QAbstractButton *>().first()->setFocus(Qt::TabFocusReason);
    QStringList parts;
    for (int step = 0; step < 40 && QApplication::focusWidget() != &grid; ++step) {
        parts << partOf(window, QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget(), &grid);
    parts.removeDuplicates();
    QCOMPARE(parts, (QStringList{u"top bar"_qs, u"rail"_qs}));
    QCOMPARE(router.selectedRecordID(), std::nullopt); // focus alone selects nothing
    QTest::keyClick(&grid, Qt::Key_Tab);
    QCOMPARE(partOf(window, QApplication::focusWidget()), u"status bar"_qs);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), &grid);

    // The focused card is the selected one when it is here, and it is brought into view.
    const QUuid far = grid.itemModel()->id(29);
    router.setSelectedRecordID(far);
    grid.clearFocus();
    grid.selectionModel()->clearCurrentIndex();
    grid.scrollToTop();
    QVERIFY(!grid.viewport()->rect().intersects(grid.visualRect(grid.itemModel()->index(29))));
    grid.setFocus(Qt::BacktabFocusReason);
    QCOMPARE(grid.focusedID(), far);
    QVERIFY(grid.viewport()->rect().intersects(grid.visualRect(grid.itemModel()->index(29))));
}

void tst_LibraryWindowUse::everyTabStopShowsItsFocus()
{
    WindowInUse use;
    LibraryWindow &window = use.open(LibraryWindowFixture::captures(3), QSize(1120, 720));
    use.fixture.context.appearance->apply(); // the app's style
    QWidget *first = window.topBar()->findChildren<QAbstractButton *>().first();
    first->setFocus(Qt::TabFocusReason);
    // A Tab marks the window as one whose focus the keyboard moves, as a person's first Tab does.
    QTest::keyClick(first, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QSet<QWidget *> seen;
    while (!seen.contains(QApplication::focusWidget()) && seen.size() < 40) {
        QWidget *stop = QApplication::focusWidget();
        seen << stop;
        const QImage focused = window.grab().toImage();
        stop->clearFocus();
        const QImage unfocused = window.grab().toImage();
        stop->setFocus(Qt::TabFocusReason);
        QVERIFY2(plainlyApart(focused, unfocused),
                 qPrintable(u"no visible focus on "_qs + stop->metaObject()->className() + u" “"_qs +
                            stop->accessibleName() + u"”"_qs));
        QTest::keyClick(stop, Qt::Key_Tab);
    }
    QVERIFY(seen.size() >= 10); // the top bar's, the rail's, the grid and the status bar's
}

void tst_LibraryWindowUse::focusStandsOutOnEveryButtonInEveryLook_data()
{
    QTest::addColumn<AppearancePreference>("preference");
    QTest::addColumn<AppTheme>("theme");
    QTest::newRow("light") << AppearancePreference::light << AppTheme::native;
    QTest::newRow("dark") << AppearancePreference::dark << AppTheme::native;
    QTest::newRow("Espresso") << AppearancePreference::system << AppTheme::espresso;
}

void tst_LibraryWindowUse::focusStandsOutOnEveryButtonInEveryLook()
{
    QFETCH(AppearancePreference, preference);
    QFETCH(AppTheme, theme);
    WindowInUse use;
    RemovalLibrary &files = use.fixture.files;
    const QString shots = files.folder(u"Shots"_qs);
    const QList<ScreenshotRecord> records{LibraryWindowFixture::captures(1).first(),
                                          files.savedRecord(2, u"Gone"_qs, shots)};
    QFile::remove(records.at(1).exportInfo->filePath); // "Restore File"
    LibraryWindow &window = use.open(records, QSize(1120, 720), false);
    use.fixture.library().refreshFileStatus();
    AppearanceController &appearance = *use.fixture.context.appearance;
    appearance.setPreference(preference);
    appearance.setTheme(theme);
    appearance.apply();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget *first = window.topBar()->findChildren<QAbstractButton *>().first();
    first->setFocus(Qt::TabFocusReason);
    QTest::keyClick(first, Qt::Key_Tab); // the keyboard moves the focus in this window

    const auto focusShows = [&window](QWidget *control) {
        control->setFocus(Qt::TabFocusReason);
        const QImage focused = window.grab().toImage();
        control->clearFocus();
        return plainlyApart(focused, window.grab().toImage());
    };
    // The inspector's accent-filled primary actions.
    for (const auto &[record, title] : {std::pair(records.at(0).id, InspectorRules::nameAndSaveTitle()),
                                        std::pair(records.at(1).id, InspectorRules::restoreTitle())}) {
        use.fixture.router().setSelectedRecordID(record);
        QAbstractButton *button = qobject_cast<InspectorView *>(window.inspectorView())->button(title);
        QVERIFY2(button, qPrintable(title));
        QTRY_VERIFY2(focusShows(button), qPrintable(title)); // once the inspector has faded in
    }
    // The status bar's plain buttons: the ring goes around their words, not through them.
    const QStringList plain{u"Open the capture chooser"_qs, u"Choose a color theme"_qs};
    for (QAbstractButton *button : window.statusBar()->findChildren<QAbstractButton *>()) {
        if (!plain.contains(button->toolTip()))
            continue;
        QTRY_COMPARE(button->size(), button->sizeHint()); // laid out for the theme's name
        button->setFocus(Qt::TabFocusReason);
        const QImage focused = button->grab().toImage();
        button->clearFocus();
        const QImage unfocused = button->grab().toImage();
        const QRgb background = unfocused.pixel(unfocused.width() / 2, 0);
        const auto near = [](QRgb one, QRgb other) {
            return qAbs(qRed(one) - qRed(other)) + qAbs(qGreen(one) - qGreen(other))
                       + qAbs(qBlue(one) - qBlue(other)) <= 24;
        };
        int through = 0;
        for (int y = 0; y < focused.height(); ++y)
            for (int x = 0; x < focused.width(); ++x)
                through += focused.pixel(x, y) != unfocused.pixel(x, y) && !near(unfocused.pixel(x, y), background);
        QVERIFY2(through == 0, qPrintable(button->text() + u": the ring crosses "_qs + QString::number(through)
                                          + u" pixels of its content"_qs));
    }
}

void tst_LibraryWindowUse::alertsAreSizedToTheirWords()
{
    QMessageBox box(QMessageBox::Warning, u"Glimpsehold"_qs, u"Glimpsehold"_qs, QMessageBox::Ok);
    box.setInformativeText(u"This folder is no longer available. It may have been moved or its drive disconnected."_qs);
    AlertSize::fit(box);
    box.show();
    const QFontMetrics metrics(box.font());
    QVERIFY(box.width() >= AlertSize::minimumWidth(metrics.horizontalAdvance(u"Glimpsehold"_qs),
                                                   metrics.horizontalAdvance(box.informativeText())));
    box.close();
}

GLIMPSEHOLD_TEST_MAIN(tst_LibraryWindowUse)
#include "tst_librarywindowuse.moc"
