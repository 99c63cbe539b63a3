/*
 * Sends hand-made mouse, hover and context-menu events to single tiles and checks what they change
 * in the tray controller: its selection, save session, pending trash and interaction counts. The
 * tiles are made directly over a TrayFixture's records, without a content view around them. Drags
 * and menus go through runner callbacks set on the tile beforehand, so a test can read the tray's
 * state while the drag or menu is under way and again once the event returns. The remaining tests
 * check the drag preview's geometry and how a tile shortens its detail line.
 */
#include "../../GlimpseholdCore/services/tray/TrayFixture.h"

#include "looks/ThemeLook.h"
#include "models/TrayStyle.h"
#include "tray/TrayContentView.h"
#include "tray/TrayDragPreview.h"
#include "tray/TrayTile.h"

#include "TestMain.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

using namespace glimpsehold;
using test::TrayFixture;

class tst_TrayTile : public QObject {
    Q_OBJECT
private slots:
    void clicksSelectAndASecondPressOpensTheForm();
    void dragStartsBeyondFourPointsWithStagedCopies();
    void aDragThatDeletesItsTileEndsCleanly();
    void menuOnASelectedTileActsOnTheWholeSelection();
    void hoverOnlyWhileTheTrayIsOpen();
    void dragPreviewStacksAtMostThreeCards();
    void narrowTileCutsTheKindButNotTheTime();
};

namespace {

// Plays the left button on one tile. Events go through sendEvent, so the tile has finished
// handling one when send() returns. The tile is not owned: once it is deleted, nothing more may be
// sent.
struct Pointer {
    QWidget *tile;
    // Milliseconds stamped on the events. Only click() moves it on, so a press and its release
    // share one stamp.
    qint64 time = 1000;

    void send(QEvent::Type type, QPointF at, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        // As in Qt's own events, a move names no changed button though the left one is held, while
        // a release names the left button with none held any more.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, tile->mapToGlobal(at), button, held, keys);
        event.setTimestamp(quint64(time));
        QApplication::sendEvent(tile, &event);
    }
    // Events sent directly are not turned into double-clicks by Qt, so a caller who wants one
    // passes MouseButtonDblClick as `press`.
    void click(QPointF at = {20, 20}, Qt::KeyboardModifiers keys = Qt::NoModifier, QEvent::Type press = QEvent::MouseButtonPress)
    {
        send(press, at, keys);
        send(QEvent::MouseButtonRelease, at, keys);
        time += 50;
    }
};

/// A tile of capture `n` in a 140 × 132 window of its own.
std::unique_ptr<TrayTile> tileOf(TrayController &tray, TrayFixture &fixture, int n)
{
    // The record is dereferenced unchecked, so `n` must be a capture the fixture holds. The tile
    // has no parent: the returned pointer is its only owner.
    auto tile = std::make_unique<TrayTile>(tray, *fixture.model().record(TrayFixture::id(n)));
    tile->resize(140, 132);
    return tile;
}

} // namespace

void tst_TrayTile::clicksSelectAndASecondPressOpensTheForm()
{
    TrayFixture fixture;
    TrayController &tray = fixture.open();
    auto tile = tileOf(tray, fixture, 2);
    auto other = tileOf(tray, fixture, 1);
    Pointer pointer{tile.get()};

    pointer.click();
    QCOMPARE(tray.selection().selected, QSet{TrayFixture::id(2)});
    Pointer{other.get(), 5000}.click({20, 20}, Qt::ControlModifier); // Ctrl stands in for ⌘: adds
    QCOMPARE(tray.selection().selected, (QSet{TrayFixture::id(2), TrayFixture::id(1)}));

    // A double-click: a plain click first (this tile alone), then the form for it alone.
    pointer.time = 9000;
    pointer.click();
    QCOMPARE(tray.selection().selected, QSet{TrayFixture::id(2)});
    QVERIFY(!tray.saveSession());
    // Follows the plain click stamped 9000 at 9050, one point to the right. The session must come
    // from this second press, as there was none just before it.
    pointer.click({21, 20}, Qt::NoModifier, QEvent::MouseButtonDblClick);
    QVERIFY(tray.saveSession());
    QCOMPARE(tray.saveSession()->activeIDs(), QList{TrayFixture::id(2)});
    // Ends the session, so that one opened by the third press would show below.
    tray.cancelInlineSave();
    // A third press in the row reports nothing, not even a click.
    pointer.send(QEvent::MouseButtonPress, {20, 20});
    pointer.send(QEvent::MouseButtonRelease, {20, 20});
    QVERIFY(!tray.saveSession());
    QCOMPARE(tray.selection().selected, QSet{TrayFixture::id(2)});
}

void tst_TrayTile::dragStartsBeyondFourPointsWithStagedCopies()
{
    TrayFixture fixture;
    TrayController &tray = fixture.open();
    tray.click(TrayFixture::id(3), TraySelection::Modifier::none);
    // The selection is now 3 and 1, and the tile pressed below is 1, so its drag has to carry
    // both.
    tray.click(TrayFixture::id(1), TraySelection::Modifier::command);
    auto tile = tileOf(tray, fixture, 1);
    QList<QUrl> carried;
    // No real count is -1, so a runner that was never called fails the checks below.
    int draggingDuring = -1, interactionsDuring = -1;
    Qt::DropActions offered;
    // Stands in for the real drag. The values are copied out here, as the counts fall back to 0
    // once the drag is over.
    tile->setDragRunner([&](QDrag &drag, Qt::DropActions supported) {
        carried = drag.mimeData()->urls();
        offered = supported;
        draggingDuring = tray.draggingCount();
        interactionsDuring = tray.interactionCount();
    });
    Pointer pointer{tile.get()};

    pointer.send(QEvent::MouseButtonPress, {20, 20});
    pointer.send(QEvent::MouseMove, {24, 20}); // exactly 4 points: no drag yet
    QVERIFY(carried.isEmpty());
    // 24.1 - 20 = 4.1 points from the press, just past the limit. The runner is called inside this
    // send, so `carried` is filled when it returns.
    pointer.send(QEvent::MouseMove, {24.1, 20});
    // The whole selection, in Inbox order, as readable-named copies outside the library.
    QCOMPARE(carried.size(), 2);
    QVERIFY(carried[0].toLocalFile().startsWith(fixture.stagingRoot()));
    QCOMPARE(carried[0].fileName(), fixture.model().displayName(*fixture.model().record(TrayFixture::id(3))) + u".png"_qs);
    // Looked at after the drag has returned: the copies outlast it.
    QVERIFY(QFileInfo::exists(carried[1].toLocalFile()));
    QCOMPARE(offered, Qt::DropActions(Qt::CopyAction));
    QCOMPARE(draggingDuring, 2);
    // One drag is one interaction, however many captures it carries; the dragging count above has
    // one for each capture.
    QCOMPARE(interactionsDuring, 1);
    QCOMPARE(tray.draggingCount(), 0);
    QCOMPARE(tray.interactionCount(), 0);
    // The release after a drag is no click: the selection stays.
    pointer.send(QEvent::MouseButtonRelease, {24.1, 20});
    QCOMPARE(tray.selection().selected.size(), 2);
}

void tst_TrayTile::aDragThatDeletesItsTileEndsCleanly()
{
    TrayFixture fixture;
    TrayController &tray = fixture.open();
    // Released from its unique_ptr because the runner deletes it; keeping the owner would delete
    // it twice.
    auto *tile = tileOf(tray, fixture, 1).release();
    tile->setDragRunner([&](QDrag &, Qt::DropActions) { delete tile; }); // as if the Inbox changed under the drag
    Pointer pointer{tile};
    pointer.send(QEvent::MouseButtonPress, {20, 20});
    pointer.send(QEvent::MouseMove, {40, 20});
    // Both counts must come back to 0 although the tile was destroyed in the middle of its own
    // drag.
    QCOMPARE(tray.interactionCount(), 0);
    QCOMPARE(tray.draggingCount(), 0);
}

void tst_TrayTile::menuOnASelectedTileActsOnTheWholeSelection()
{
    TrayFixture fixture;
    TrayController &tray = fixture.open();
    tray.click(TrayFixture::id(3), TraySelection::Modifier::none);
    tray.click(TrayFixture::id(2), TraySelection::Modifier::command);
    auto selected = tileOf(tray, fixture, 2);
    auto outside = tileOf(tray, fixture, 1);
    QStringList titles;
    int interactionsDuring = -1;
    // Opens the tile's context menu, notes all its titles and triggers the one that matches. A
    // title that is not in the menu triggers nothing.
    auto choose = [&](TrayTile &tile, const QString &title) {
        // `title` is captured by value because the runner stays on the tile after this call, when
        // the caller's temporary string is gone.
        tile.setMenuRunner([&, title](QMenu &menu, const QPoint &) {
            titles.clear();
            interactionsDuring = tray.interactionCount();
            for (QAction *action : menu.actions()) {
                // Qt takes a single & as a mnemonic mark and writes a literal one as &&: "Name &&
                // Save…" is compared as "Name & Save…".
                const QString shown = QString(action->text()).replace(u"&&"_qs, u"&"_qs); // no mnemonics
                titles << shown;
                if (shown == title)
                    action->trigger();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), tile.mapToGlobal(QPoint(20, 20)));
        QApplication::sendEvent(&tile, &event);
    };

    choose(*selected, u"Move to Trash…"_qs);
    QCOMPARE(titles, (QStringList{u"Name & Save…"_qs, u"Copy Image"_qs, u"Show in Inbox"_qs, u"Move to Trash…"_qs}));
    QCOMPARE(interactionsDuring, 1); // the open menu holds the tray open
    QCOMPARE(tray.interactionCount(), 0);
    QCOMPARE(tray.pendingTrashIDs(), (QList{TrayFixture::id(3), TrayFixture::id(2)}));
    // Emptied, so the next choice's pending IDs are its own.
    tray.cancelPendingTrash();

    // Tile 1 is not in the selection of 3 and 2, so its menu acts on it alone.
    choose(*outside, u"Move to Trash…"_qs);
    QCOMPARE(tray.pendingTrashIDs(), QList{TrayFixture::id(1)});
    QCOMPARE(tray.selection().selected.size(), 2); // the selection stays as it was
    tray.cancelPendingTrash();

    choose(*selected, u"Name & Save…"_qs);
    QVERIFY(tray.saveSession());
    QCOMPARE(tray.saveSession()->activeIDs(), (QList{TrayFixture::id(3), TrayFixture::id(2)}));
    tray.cancelInlineSave();

    // A capture whose image is gone: its own failure in the tray, not "Copied".
    QFile::remove(fixture.original(1));
    choose(*outside, u"Copy Image"_qs);
    QVERIFY(tray.message());
    QVERIFY(*tray.message() != u"Copied"_qs);
}

void tst_TrayTile::hoverOnlyWhileTheTrayIsOpen()
{
    TrayFixture fixture;
    QPointF pointer;
    TrayServices services = fixture.services();
    // Reads the variable at each call, so the position set below, once the tile is on screen, is
    // what the tray sees. It has to be in the services before the controller is made from them.
    services.pointerLocation = [&] { return pointer; };
    fixture.tray = std::make_unique<TrayController>(services, TrayController::Options());
    TrayController &tray = *fixture.tray;
    tray.show();
    QVERIFY(tray.isCollapsed());
    auto tile = tileOf(tray, fixture, 1);
    tile->move(100, 100);
    tile->show();
    // The tile's place on the screen is mapped to global coordinates next, so its window must be
    // up first.
    QVERIFY(QTest::qWaitForWindowExposed(tile.get()));
    pointer = QPointF(tile->mapToGlobal(QPoint(30, 30)));

    QEnterEvent enter(QPointF(30, 30), QPointF(30, 30), pointer);
    QApplication::sendEvent(tile.get(), &enter);
    QVERIFY(!tile->isHovered()); // a closed tray marks no tile

    tray.hoverChanged(true); // opens, with the pointer resting on the tile
    QVERIFY(!tray.isCollapsed());
    QVERIFY(!tile->isHovered());
    QTRY_VERIFY(tile->isHovered()); // on the next turn, without any pointer movement

    // No leave event is sent and the pointer stays on the tile: closing the tray alone has to
    // clear the mark.
    tray.toggleCollapsed();
    QVERIFY(tray.isCollapsed());
    QTRY_VERIFY(!tile->isHovered());
}

void tst_TrayTile::dragPreviewStacksAtMostThreeCards()
{
    QCOMPARE(TrayDragPreview::cardCount(1), 1);
    QCOMPARE(TrayDragPreview::cardCount(7), 3);
    QCOMPARE(TrayDragPreview::badgeText(1), QString());
    // The badge gives the full number even though only three cards are drawn; a single capture has
    // none.
    QCOMPARE(TrayDragPreview::badgeText(7), u"7 captures"_qs);
    // y down: the front card lowest and leftmost, each next 7 up and 7 right.
    QCOMPARE(TrayDragPreview::cardRect(0), QRectF(12, 30, 152, 104));
    // Two steps behind the front card: 12 + 2 × 7 = 26 across and 30 - 2 × 7 = 16 down.
    QCOMPARE(TrayDragPreview::cardRect(2), QRectF(26, 16, 152, 104));

    // A file that gives no picture still gets its card, filled and outlined.
    const QImage preview =
        TrayDragPreview::image({u"/nonexistent/a.png"_qs}, ThemeLook(AppTheme::native, ColorScheme::light), 1);
    QCOMPARE(preview.size(), QSize(194, 152));
    // The front card's centre is (12 + 76, 30 + 52) = (88, 82), and must be opaque; (2, 2) lies
    // outside the cards and must stay clear.
    QCOMPARE(preview.pixelColor(TrayDragPreview::cardRect(0).center().toPoint()).alpha(), 255);
    QCOMPARE(preview.pixelColor(2, 2).alpha(), 0);
}

void tst_TrayTile::narrowTileCutsTheKindButNotTheTime()
{
    TrayFixture fixture;
    TrayController &tray = fixture.open();
    ScreenshotRecord imported = *fixture.model().record(TrayFixture::id(1));
    // Changes a copy of the record; the fixture's model keeps its own origin.
    imported.origin = ScreenshotOrigin::imported(u"/home/ana/diagram.jpg"_qs);
    TrayTile tile(tray, imported);
    // The widest tray holds five columns, the narrowest tiles there are.
    QCOMPARE(TrayContentView::columns(TrayStyle::maximumWidth), 5);
    // Takes the size from the content view's own layout, so the test follows any change to columns
    // or margins.
    tile.resize(TrayContentView::tileFrame(0, TrayStyle::maximumWidth).size().toSize());

    const QString detail = tile.detailText();
    // The piece after the last separator, which is the part that must survive the cut.
    const QString time = detail.section(u" · "_qs, -1);
    QVERIFY(detail.startsWith(u"Imported image · "_qs));
    QVERIFY2(tile.shownDetail() != detail, "the whole line is too long for the tile");
    // The ellipsis has to stand just before the separator and the time, so the cut falls in the
    // kind.
    QVERIFY2(tile.shownDetail().endsWith(u"… · "_qs + time), qPrintable(tile.shownDetail()));

    // A wide tile shows it all.
    tile.resize(400, TrayTile::tileHeight);
    QCOMPARE(tile.shownDetail(), detail);
}

// The class is declared in this .cpp with Q_OBJECT, so its moc output has to be included here,
// after the class, for the test to link.
GLIMPSEHOLD_TEST_MAIN(tst_TrayTile)
#include "tst_traytile.moc"
