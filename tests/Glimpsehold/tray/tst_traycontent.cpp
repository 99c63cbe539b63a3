/*
 * Checks the thumbnail grid twice: first its arithmetic, through the view's static functions, then
 * a live view over Inboxes of 3, 12 and 45 captures. The cases share one geometry: tiles of 132
 * with gaps of 8, so columns and rows are 140 apart, and a width of 436 that gives three columns.
 * Captures are shown newest first, so the highest fixture id stands at index 0.
 */
#include "../../GlimpseholdCore/services/tray/TrayFixture.h"

#include "tray/TrayContentView.h"
#include "tray/TrayTile.h"

#include "TestMain.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace glimpsehold;
using test::TrayFixture;

class tst_TrayContent : public QObject {
    Q_OBJECT
private slots:
    void columnsFollowTheWidth_data();
    void columnsFollowTheWidth();
    void tilesFillRowsLeftToRight();
    void tilesNearTheView_data();
    void tilesNearTheView();
    void showsTheInboxOrTheWelcome();
    void onlyTilesOnScreenLoadTheirThumbnails();
    void aLongInboxMakesTilesOnlyNearTheView();
};

void tst_TrayContent::columnsFollowTheWidth_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<int>("columns");
    // The sides take 24 and the last tile needs no gap of 8 after it, hence 16: (720 − 16) / 140
    // is 5.03, so 5 columns, and (435 − 16) / 140 is 2.99, so 2.
    QTest::newRow("narrowest open tray") << 380.0 << 2;
    QTest::newRow("widest open tray") << 720.0 << 5;
    QTest::newRow("exactly three") << 436.0 << 3; // 16 + 3 × 140
    QTest::newRow("a point short of three") << 435.0 << 2;
    QTest::newRow("narrower than a tile: still one") << 100.0 << 1;
}

void tst_TrayContent::columnsFollowTheWidth()
{
    QFETCH(qreal, width);
    QFETCH(int, columns);
    QCOMPARE(TrayContentView::columns(width), columns);
}

void tst_TrayContent::tilesFillRowsLeftToRight()
{
    // 436 wide: three tiles of 132 with 8 between them, 12 at each side.
    QCOMPARE(TrayContentView::tileFrame(0, 436), QRectF(12, 0, 132, 132));
    // Index 2 is the third column, 12 + 2 × 140 = 292; index 3 wraps to the second row.
    QCOMPARE(TrayContentView::tileFrame(2, 436), QRectF(292, 0, 132, 132));
    QCOMPARE(TrayContentView::tileFrame(3, 436), QRectF(12, 140, 132, 132));
    QCOMPARE(TrayContentView::gridHeight(0, 436), 0.0);
    QCOMPARE(TrayContentView::gridHeight(3, 436), 132.0 + 12);
    QCOMPARE(TrayContentView::gridHeight(4, 436), 2 * 132.0 + 8 + 12);
}

void tst_TrayContent::tilesNearTheView_data()
{
    // Rows are 140 apart; a view's height is kept above and below it.
    QTest::addColumn<qreal>("top");
    QTest::addColumn<int>("count");
    // first and end bound a half-open range of tile indexes, in whole rows until the count cuts it
    // off.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("end");
    QTest::newRow("all of a short Inbox") << 0.0 << 12 << 0 << 12;
    QTest::newRow("the top of a long one") << 0.0 << 300 << 0 << 15;          // rows 0–4
    // 1400 − 290 = 1110 falls in row 7 and 1400 + 2 × 290 = 1980 in row 14: tiles 7 × 3 = 21 up to
    // 15 × 3 = 45.
    QTest::newRow("scrolled ten rows down") << 1400.0 << 300 << 21 << 45;    // rows 7–14
    QTest::newRow("past the end") << 14000.0 << 300 << 291 << 300;
    QTest::newRow("empty") << 0.0 << 0 << 0 << 0;
}

void tst_TrayContent::tilesNearTheView()
{
    QFETCH(qreal, top);
    QFETCH(int, count);
    QFETCH(int, first);
    QFETCH(int, end);
    QCOMPARE(TrayContentView::tilesNear(top, 290, 436, count), std::pair(first, end));
}

void tst_TrayContent::showsTheInboxOrTheWelcome()
{
    TrayFixture fixture;
    TrayController &tray = fixture.open();
    TrayContentView content(tray);
    content.resize(480, 300);
    QCOMPARE(content.state(), TrayContentView::State::grid);
    QVERIFY(content.tiles().isEmpty()); // made once shown
    content.show();
    QList<QUuid> shown;
    for (const TrayTile *tile : content.tiles())
        shown << tile->id();
    QCOMPARE(shown, (QList{TrayFixture::id(3), TrayFixture::id(2), TrayFixture::id(1)})); // newest first
    // This is id 2, at index 1 for now. A QPointer turns null if its tile is deleted, so a rebuilt
    // tile would not match it below.
    QPointer<TrayTile> kept = content.tiles().at(1);

    // Captures leave the Inbox: their tiles go, the others stay as they are.
    tray.moveToTrash(QList{TrayFixture::id(3)});
    // moveToTrash() only leaves the captures pending; they go once this confirms it.
    tray.confirmPendingTrash();
    QTRY_COMPARE(content.tiles().size(), 2);
    QCOMPARE(content.tiles().at(0), kept.data());

    tray.moveToTrash(QList{TrayFixture::id(2), TrayFixture::id(1)});
    tray.confirmPendingTrash();
    QTRY_COMPARE(content.state(), TrayContentView::State::empty);
    QVERIFY(content.tiles().isEmpty());
}

void tst_TrayContent::onlyTilesOnScreenLoadTheirThumbnails()
{
    TrayFixture fixture(12);
    TrayController &tray = fixture.open();
    TrayContentView content(tray);
    content.resize(436, 290); // two rows of three in view
    content.show();
    QVERIFY(QTest::qWaitForWindowExposed(&content));
    const QList<TrayTile *> tiles = content.tiles();
    QCOMPARE(tiles.size(), 12);
    // Once the first tile has asked, the others are checked without waiting. Index 5 ends the
    // second row; index 11 is in the fourth, from y 420, so it exists but lies below the view.
    QTRY_VERIFY(tiles.first()->hasRequestedThumbnail());
    QVERIFY(tiles.at(5)->hasRequestedThumbnail());
    QVERIFY(!tiles.last()->hasRequestedThumbnail());
}

void tst_TrayContent::aLongInboxMakesTilesOnlyNearTheView()
{
    TrayFixture fixture(45);
    TrayController &tray = fixture.open();
    TrayContentView content(tray);
    content.resize(436, 290);
    content.show();
    QCOMPARE(content.tiles().size(), 15);
    QCOMPARE(content.tiles().first()->id(), TrayFixture::id(45)); // newest first
    QCOMPARE(content.tiles().first()->geometry().topLeft(), QPoint(12, 0));

    // Scrolled to the end: the oldest are made where they stand, the newest let go.
    QScrollBar *scroll = content.findChild<QScrollArea *>()->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    QTRY_COMPARE(content.tiles().size(), 12); // the last rows in view and a view's height above them
    QCOMPARE(content.tiles().last()->id(), TrayFixture::id(1));
    // Index 44 is row 14, column 2, both counted from 0: x 292, y 1960. The position is within the
    // scrolled content, so scrolling leaves it unchanged.
    QCOMPARE(content.tiles().last()->geometry(), TrayContentView::tileFrame(44, 436).toAlignedRect());
}

GLIMPSEHOLD_TEST_MAIN(tst_TrayContent)
#include "tst_traycontent.moc"
