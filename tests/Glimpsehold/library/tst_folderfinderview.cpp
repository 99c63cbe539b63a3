/*
 * Tests the folder finder at two levels: the view alone, with keys sent to its text field, and the
 * controller that shows, fades out and hides the panel around it. A view test compares what the
 * view's callbacks recorded with the highlighted row. A controller test runs on a virtual clock,
 * so posted work and timed hiding happen only when the test calls runDue or advance. What the
 * finder asks of the rest of the app is read from a real router and from a list of paths meant for
 * the file manager.
 */
#include "../../GlimpseholdCore/services/folderfinder/SavedFolders.h"

#include "library/FinderPanel.h"
#include "library/FolderFinderController.h"
#include "library/FolderFinderView.h"
#include "services/app/AppRouter.h"
#include "services/folderfinder/FolderFinderModel.h"

#include "TestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <stop_token>

using namespace glimpsehold;
using namespace glimpsehold::test;
using namespace std::chrono_literals;

namespace {

// Shared by every fixture in the program, because the loader is a plain function with no object to
// count in. A test that reads it sets it to zero first.
int thumbnailLoads = 0;

QCoro::Task<std::optional<QImage>> solidThumbnail(QString, int maxPixelSize, std::stop_token)
{
    ++thumbnailLoads;
    // The width is the size asked for and the height two thirds of it, so 90 gives 90 × 60. The
    // fill is needed because a new QImage starts with uninitialised pixels.
    QImage image(maxPixelSize, maxPixelSize * 2 / 3, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    co_return image;
}

/// A view over a library, with what its callbacks were told.
struct ViewFixture {
    explicit ViewFixture(const QStringList &folders, const QStringList &recent = {})
        : saved(folders, recent), view(model, *saved.model, {false, false, saved.library.dir.path(), &solidThumbnail})
    {
        // The callbacks only record. Nothing here hides the finder, so a test can go on sending
        // keys after a choice or a cancel.
        view.onChoose = [this](const QString &path) { chosen << path; };
        view.onReveal = [this](const QString &path) { revealed << path; };
        view.onCancel = [this] { ++cancels; };
        view.onToggle = [this] { ++toggles; };
        view.show();
    }
    // Arrows and Return go to the text field as well, not to the list, so the view has to act on
    // them while the field has the keyboard.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(view.field(), key, modifiers); }
    void type(const QString &text) { QTest::keyClicks(view.field(), text); }
    // Call it only while rows are listed: the result of pathAt is dereferenced without a check.
    [[nodiscard]] QString selectedPath() { return *view.rows().listing().pathAt(model.selection()); }

    // The view's constructor takes the model and the saved library, so both are declared before
    // it. Members are destroyed in reverse, so the view goes before either of them.
    SavedFolders saved;
    FolderFinderModel model;
    FolderFinderView view;
    QStringList chosen;
    QStringList revealed;
    int cancels = 0;
    int toggles = 0;
};

/// A controller over a library with one saved folder, on a virtual clock.
struct ControllerFixture {
    ControllerFixture() : saved({u"Work"_qs}, {}), controller(*saved.model, router, surroundings())
    {
        QObject::connect(&router, &AppRouter::libraryWindowRequested, &router, [this] { ++libraryOpens; });
        // The fixture answers the router's toggle request with the same toggle() that tests call
        // directly.
        QObject::connect(&router, &AppRouter::folderFinderToggleRequested, &router, [this] { toggle(); });
    }
    FolderFinderController::Surroundings surroundings()
    {
        FolderFinderController::Surroundings parts;
        parts.clock = &clock;
        // Records the path instead of opening a real file manager, so a test can also check that
        // nothing has been shown yet.
        parts.showInFileManager = [this](const QString &path) { fileManager << path; };
        parts.thumbnails = &solidThumbnail;
        return parts;
    }
    /// What the router's toggle does.
    void toggle()
    {
        // isShowing() is already false while a dismissal fades, so a toggle in that time shows the
        // finder again instead of dismissing it twice.
        if (controller.isShowing())
            controller.dismiss();
        else
            controller.show();
    }

    // Keep the controller last. Its initialiser calls surroundings(), which hands out the clock's
    // address and a callback that writes to fileManager, and on destruction the controller goes
    // before the clock and the router.
    SavedFolders saved;
    VirtualClock clock;
    AppRouter router;
    QStringList fileManager;
    int libraryOpens = 0;
    FolderFinderController controller;
};

} // namespace

// Qt Test runs each private slot as a test, in the order declared here. Each test builds its own
// fixture, so of the state in this file only thumbnailLoads carries over between them.
class tst_FolderFinderView : public QObject {
    Q_OBJECT
private slots:
    void arrowsEnterAndEscape();
    void typingAndThePointerMoveTheHighlight();
    void longListingsScrollToTheHighlight();
    void whatShowsUnderTheField();
    void showingStartsAfreshOnTheSamePanel();
    void dismissalFadesThenHides();
    void showDuringADismissalKeepsTheFinder();
    void choosingHidesTheFinderThenRevealsTheFolder();
    void showInFileManagerAfterTheFinderHides();
    void aHiddenFinderHoldsNoThumbnails();
};

void tst_FolderFinderView::arrowsEnterAndEscape()
{
    ViewFixture finder({u"Alpha"_qs, u"Beta"_qs, u"Gamma"_qs});
    QCOMPARE(finder.model.selection(), 0);
    finder.key(Qt::Key_Up); // no wrap at the top
    QCOMPARE(finder.model.selection(), 0);
    finder.key(Qt::Key_Down);
    finder.key(Qt::Key_Down);
    finder.key(Qt::Key_Down); // nor at the bottom
    QCOMPARE(finder.model.selection(), 2);
    QCOMPARE(finder.selectedPath(), finder.saved.folder(u"Gamma"_qs));
    // Three Downs from row 0 stopped at 2, the last of three rows. One Up makes it 1, which is
    // Beta, and both Return checks below rely on that.
    finder.key(Qt::Key_Up);

    finder.key(Qt::Key_Return);
    QCOMPARE(finder.chosen, QStringList{finder.saved.folder(u"Beta"_qs)});
    // With Ctrl held, Return goes to onReveal and not to onChoose as well, which is why chosen
    // must still hold one path.
    finder.key(Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(finder.revealed, QStringList{finder.saved.folder(u"Beta"_qs)});
    QCOMPARE(finder.chosen.size(), 1);
    finder.key(Qt::Key_Escape);
    QCOMPARE(finder.cancels, 1);
    finder.key(Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(finder.toggles, 1);
    QCOMPARE(finder.view.field()->text(), QString()); // none of those keys typed anything

    // Nothing listed: Return and the arrows do nothing.
    finder.type(u"zzz"_qs);
    QVERIFY(finder.view.rows().listing().rows.isEmpty());
    finder.key(Qt::Key_Down);
    finder.key(Qt::Key_Return);
    // The selection is 0 with an empty listing too, so 0 alone does not mean that a row exists.
    QCOMPARE(finder.model.selection(), 0);
    QCOMPARE(finder.chosen.size(), 1);
}

void tst_FolderFinderView::typingAndThePointerMoveTheHighlight()
{
    ViewFixture finder({u"Alpha"_qs, u"Beta"_qs, u"Gamma"_qs});
    QListView *list = finder.view.list();
    // "All Folders" heads the list: the first folder is its second row.
    const QModelIndex beta = finder.view.rows().indexOfListingRow(1);
    QCOMPARE(beta.row(), 2);

    // Emitting the list's own signal keeps the test independent of where the real pointer is.
    emit list->entered(beta); // the pointer over a row highlights it
    QCOMPARE(finder.model.selection(), 1);
    emit list->entered(finder.view.rows().index(0)); // the title is no row
    QCOMPARE(finder.model.selection(), 1);
    finder.key(Qt::Key_Return); // Return acts on the row under the pointer
    QCOMPARE(finder.chosen, QStringList{finder.saved.folder(u"Beta"_qs)});

    // Listing row 2 is the third folder. A single click chooses it at once, with no Return needed.
    const QRect gamma = list->visualRect(finder.view.rows().indexOfListingRow(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, gamma.center());
    QCOMPARE(finder.chosen.last(), finder.saved.folder(u"Gamma"_qs));

    // All three names contain an “a”, so the listing need not get shorter for the highlight to go
    // back to the top.
    finder.type(u"a"_qs); // typing goes back to the first row
    QCOMPARE(finder.model.query(), u"a"_qs);
    QCOMPARE(finder.model.selection(), 0);
}

void tst_FolderFinderView::longListingsScrollToTheHighlight()
{
    QStringList folders;
    for (int n = 1; n <= 9; ++n)
        folders << u"Folder %1"_qs.arg(n);
    ViewFixture finder(folders);
    // The height is 348 with nine folders listed. The checks below show that they do not all fit,
    // since the last one is reached by scrolling.
    QCOMPARE(finder.view.list()->height(), 6 * 52 + 24 + 12);
    QCOMPARE(finder.view.list()->verticalScrollBar()->value(), 0);
    // Eight Downs take the selection from 0 to 8, the ninth and last folder.
    for (int n = 0; n < 8; ++n)
        finder.key(Qt::Key_Down);
    QCOMPARE(finder.selectedPath(), finder.saved.folder(u"Folder 9"_qs));
    QVERIFY(finder.view.list()->verticalScrollBar()->value() > 0);
    const QRect last = finder.view.list()->visualRect(finder.view.rows().indexOfListingRow(8));
    // Asks for contains and not intersects: the highlighted row has to be in view whole, not just
    // by an edge.
    QVERIFY(finder.view.list()->viewport()->rect().contains(last));
}

void tst_FolderFinderView::whatShowsUnderTheField()
{
    {
        ViewFixture empty({});
        // isVisible() also needs every parent to be shown, which the fixture's constructor has
        // done. Otherwise these two checks would pass whatever the view decided.
        QVERIFY(!empty.view.listArea()->isVisible());
        QVERIFY(!empty.view.folderCount()->isVisible());
        empty.type(u"x"_qs);
        QVERIFY(empty.view.listArea()->isVisible());
        QVERIFY(empty.view.noRowsLine()->isVisible());
        // With no folder saved at all, the line explains how to get one, whatever was typed,
        // instead of reporting a failed match.
        QCOMPARE(empty.view.noRowsLine()->text(), u"Save a screenshot to a folder and it will appear here."_qs);
    }
    ViewFixture finder({u"Work"_qs, u"Shots"_qs}, {u"Shots"_qs});
    // Shots is both saved and recent but counts once, so the total is 2 and not 3.
    QCOMPARE(finder.view.folderCount()->text(), u"2 folders"_qs);
    QCOMPARE(finder.view.rows().index(0).data().toString(), u"RECENT"_qs);
    QVERIFY(finder.view.list()->isVisible());
    // Paths match too, and the temporary folder's name is random: '#' is never in it.
    finder.type(u"#z "_qs);
    QVERIFY(!finder.view.list()->isVisible());
    // The message repeats the query exactly as typed, its trailing space included.
    QCOMPARE(finder.view.noRowsLine()->text(), u"No folders match “#z ”"_qs);
    const int cardWithLine = finder.view.card()->height();
    // The sum is 136, the height of the card once one line has taken the place of the list.
    QCOMPARE(cardWithLine, 52 + 1 + 52 + 1 + 30);
}

void tst_FolderFinderView::showingStartsAfreshOnTheSamePanel()
{
    ControllerFixture finder;
    FolderFinderController &controller = finder.controller;
    // The panel is made by the first show, not with the controller.
    QVERIFY(!controller.panel());
    controller.show();
    FinderPanel *panel = controller.panel();
    QVERIFY(panel && panel->isVisible());
    QVERIFY(controller.isShowing());
    // A counter and not a flag: each show raises it by one, so the second show below gives 2 and
    // can be told from the first.
    QCOMPARE(controller.model().focusRequest(), 1);
    QVERIFY(!controller.model().isShown()); // drawn hidden first, then brought in
    finder.clock.runDue();
    QVERIFY(controller.model().isShown());

    controller.model().setQuery(u"wo"_qs);
    finder.toggle();
    // One second is well past the 130 ms a dismissal takes, so the next toggle starts from a
    // hidden panel and not from one still fading.
    finder.clock.advance(1s);
    finder.toggle();
    QCOMPARE(controller.panel(), panel);
    QCOMPARE(controller.model().query(), QString());
    QCOMPARE(controller.model().selection(), 0);
    QCOMPARE(controller.model().focusRequest(), 2);
}

void tst_FolderFinderView::dismissalFadesThenHides()
{
    ControllerFixture finder;
    FolderFinderController &controller = finder.controller;
    controller.dismiss(); // nothing to dismiss
    bool ran = false;
    // With nothing to dismiss, the completion still runs, and before dismiss returns. Callers can
    // put their next step there without asking whether the finder is open.
    controller.dismiss([&] { ran = true; });
    QVERIFY(ran);

    controller.show();
    finder.clock.runDue();
    int done = 0;
    controller.dismiss([&] { ++done; });
    QVERIFY(controller.isClosing());
    QVERIFY(!controller.isShowing());
    QVERIFY(!controller.model().isShown());
    QVERIFY(controller.panel()->isVisible()); // still fading
    controller.dismiss([&] { ++done; }); // already under way: runs at once
    QCOMPARE(done, 1);
    // A dismissal lasts 130 ms: at 129 the panel is still there, and one more millisecond hides
    // it.
    finder.clock.advance(129ms);
    QVERIFY(controller.panel()->isVisible());
    finder.clock.advance(1ms);
    QVERIFY(!controller.panel()->isVisible());
    QVERIFY(!controller.isClosing());
    // The second dismissal's completion had already made this 1. The first one waited for the
    // panel to hide and makes it 2.
    QCOMPARE(done, 2);

    // Esc, and the panel losing the keyboard, dismiss the same way.
    for (const auto &loseIt : {std::function<void()>([&] { controller.panel()->onCancel(); }),
                               std::function<void()>([&] { controller.panel()->onResignKey(); })}) {
        // Each round shows the finder afresh, since the round before left it hidden. Calling the
        // panel's callbacks directly avoids depending on the window system to take the focus away.
        controller.show();
        finder.clock.runDue();
        loseIt();
        QVERIFY(controller.isClosing());
        finder.clock.advance(130ms);
        QVERIFY(!controller.panel()->isVisible());
    }
}

void tst_FolderFinderView::showDuringADismissalKeepsTheFinder()
{
    ControllerFixture finder;
    FolderFinderController &controller = finder.controller;
    finder.toggle();
    finder.clock.runDue();
    finder.toggle(); // Ctrl+K: fading out
    finder.clock.advance(60ms);
    // Ctrl+K again before the panel went, in the finder itself: shown again.
    QTest::keyClick(controller.view()->field(), Qt::Key_K, Qt::ControlModifier);
    // The first dismissal had run for 60 of its 130 ms, so a hide left over from it would fall due
    // 70 ms into this second and take the panel away.
    finder.clock.advance(1s); // the first dismissal's time comes and goes
    QVERIFY(controller.panel()->isVisible());
    QVERIFY(controller.isShowing());
    QVERIFY(controller.model().isShown());

    // The next dismissal still hides it.
    finder.toggle();
    finder.clock.advance(130ms);
    QVERIFY(!controller.panel()->isVisible());

    // A dismissal that starts before the posted appear keeps the card hidden.
    controller.show();
    controller.dismiss();
    finder.clock.advance(130ms);
    QVERIFY(!controller.model().isShown());
    QVERIFY(!controller.panel()->isVisible());
}

void tst_FolderFinderView::choosingHidesTheFinderThenRevealsTheFolder()
{
    ControllerFixture finder;
    FolderFinderController &controller = finder.controller;
    const QString work = finder.saved.folder(u"Work"_qs);
    controller.show();
    finder.clock.runDue();
    bool hiddenFirst = false;
    // Looks at the panel while the router is announcing the path. A check made afterwards would
    // find the panel hidden in either order.
    connect(&finder.router, &AppRouter::revealFolderPathChanged, this,
            [&] { hiddenFirst = !controller.panel()->isVisible(); });

    QTest::keyClick(controller.view()->field(), Qt::Key_Return);
    // Return only starts the dismissal. The chosen folder waits until the panel has gone, 130 ms
    // later.
    QCOMPARE(finder.router.revealFolderPath(), std::nullopt);
    finder.clock.advance(130ms);
    QVERIFY(hiddenFirst);
    QCOMPARE(finder.router.revealFolderPath(), work);
    QCOMPARE(finder.router.librarySection(), LibrarySection::saved);
    QCOMPARE(finder.libraryOpens, 1);

    // With the finder hidden the folder is revealed at once, whether it still exists or not.
    finder.router.setRevealFolderPath(std::nullopt);
    controller.choose(u"/gone"_qs);
    QCOMPARE(finder.router.revealFolderPath(), u"/gone"_qs);
    QCOMPARE(finder.libraryOpens, 2);
}

void tst_FolderFinderView::showInFileManagerAfterTheFinderHides()
{
    ControllerFixture finder;
    FolderFinderController &controller = finder.controller;
    controller.show();
    finder.clock.runDue();
    QTest::keyClick(controller.view()->field(), Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(finder.fileManager.isEmpty());
    finder.clock.advance(130ms);
    QVERIFY(!controller.panel()->isVisible());
    QCOMPARE(finder.fileManager, QStringList{finder.saved.folder(u"Work"_qs)});
    // Ctrl+Return leaves the library alone: the path goes to the file manager and the router is
    // told nothing.
    QCOMPARE(finder.router.revealFolderPath(), std::nullopt);
}

void tst_FolderFinderView::aHiddenFinderHoldsNoThumbnails()
{
    // The app stays in the tray for days: a closed finder lets its
    // thumbnails go, and opened again reads them afresh.
    thumbnailLoads = 0;
    ViewFixture finder({u"Alpha"_qs, u"Beta"_qs});
    // Two folders make one load each. The loads may need the event loop, so the count is waited
    // for and not read at once.
    QTRY_COMPARE(thumbnailLoads, 2);
    finder.view.hide();
    finder.view.show();
    // Two loads before hiding and two after make 4. Had the hidden view kept its images, the count
    // would have stayed at 2.
    QTRY_COMPARE(thumbnailLoads, 4);
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code is included at
// the end, after the definition.
GLIMPSEHOLD_TEST_MAIN(tst_FolderFinderView)
#include "tst_folderfinderview.moc"
