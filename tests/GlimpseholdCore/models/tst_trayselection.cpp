/*
 * Checks how clicks build the tray's selection and how that selection is read back for a drag. The
 * selection is an unordered set of ids, so click, dragItems and ordered are handed the Inbox list
 * by the caller, and the order of a result comes from that list. The tables use small numbers for
 * tiles, which tile and tiles turn into ids just before the calls. Key presses are mapped to a
 * Modifier separately, so the click rows need no keyboard state.
 */
#include "models/TraySelection.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;
using Modifier = TraySelection::Modifier;

namespace {

// Pads the number to the 12 digits of the last group, so 5 ends in 000000000005. QUuid::fromString
// returns a null id for malformed text, and with a wrong width different tiles would become equal.
QUuid tile(int n)
{
    return QUuid::fromString(u"00000000-0000-4000-8000-%1"_qs.arg(n, 12, 10, QChar(u'0')));
}

QList<QUuid> tiles(const QList<int> &numbers)
{
    QList<QUuid> ids;
    for (const int n : numbers)
        ids << tile(n);
    return ids;
}

// The numbers fall, so a result in ascending order or in click order can be told from one in Inbox
// order.
const QList<QUuid> inbox = tiles({5, 4, 3, 2, 1}); // newest first

} // namespace

class tst_TraySelection : public QObject {
    Q_OBJECT
private slots:
    void clicks_data();
    void clicks();
    void dragsCarryTheSelectionOrTheTile_data();
    void dragsCarryTheSelectionOrTheTile();
    void orderComesFromTheCaller();
    void ctrlStandsInForCommand_data();
    void ctrlStandsInForCommand();
};

void tst_TraySelection::clicks_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<Modifier>("modifier");
    QTest::addColumn<QList<int>>("after");
    // a plain click selects the tile alone
    QTest::newRow("plain on nothing") << QList<int>{} << 3 << Modifier::none << QList<int>{3};
    QTest::newRow("plain after several") << QList<int>{1, 2, 4} << 3 << Modifier::none << QList<int>{3};
    QTest::newRow("plain on the only one") << QList<int>{3} << 3 << Modifier::none << QList<int>{3};
    // command and shift toggle alike, without ranges
    QTest::newRow("command adds") << QList<int>{1} << 4 << Modifier::command << QList<int>{1, 4};
    QTest::newRow("command removes") << QList<int>{1, 4} << 4 << Modifier::command << QList<int>{1};
    // 5 and 1 are the two ends of the Inbox, so a range selection would have taken in 2, 3 and 4
    // as well.
    QTest::newRow("shift adds, no range") << QList<int>{5} << 1 << Modifier::shift << QList<int>{1, 5};
    QTest::newRow("shift removes") << QList<int>{1, 5} << 5 << Modifier::shift << QList<int>{1};
    // a tile not in the Inbox changes nothing
    QTest::newRow("unknown, plain") << QList<int>{2} << 9 << Modifier::none << QList<int>{2};
    // Without the check against the Inbox, a toggle would add 9 here.
    QTest::newRow("unknown, command") << QList<int>{2} << 9 << Modifier::command << QList<int>{2};
}

void tst_TraySelection::clicks()
{
    QFETCH(QList<int>, before);
    QFETCH(int, clicked);
    QFETCH(Modifier, modifier);
    QFETCH(QList<int>, after);
    TraySelection selection;
    const QList<QUuid> selected = tiles(before);
    selection.selected = QSet<QUuid>(selected.cbegin(), selected.cend());
    selection.click(tile(clicked), modifier, inbox);
    const QList<QUuid> expected = tiles(after);
    // Compared as sets, so the order of the numbers in the before and after columns has no
    // meaning.
    QCOMPARE(selection.selected, QSet<QUuid>(expected.cbegin(), expected.cend()));
}

void tst_TraySelection::dragsCarryTheSelectionOrTheTile_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("dragged");
    QTest::addColumn<QList<QUuid>>("order");
    QTest::addColumn<QList<int>>("carried");
    // The expected order 5, 3, 1 is the reverse of how the row lists the selection, and the
    // dragged tile 3 gets no special place.
    QTest::newRow("selected: the selection in Inbox order")
        << QList<int>{1, 3, 5} << 3 << inbox << QList<int>{5, 3, 1};
    QTest::newRow("unselected: itself alone") << QList<int>{1, 3} << 2 << inbox << QList<int>{2};
    // An unselected tile is carried without being looked up in the order, so even an id missing
    // from it comes back.
    QTest::newRow("unselected and unknown: itself alone") << QList<int>{1} << 9 << inbox << QList<int>{9};
    // A selected tile takes the other path, which filters the order by the selection. With an
    // empty order even the dragged tile drops out.
    QTest::newRow("selected, no order: nothing") << QList<int>{1, 3} << 3 << QList<QUuid>{} << QList<int>{};
    // The result follows the order entry by entry and does not remove duplicates: of 1, 2, 1 both
    // entries for 1 stay.
    QTest::newRow("listed twice: carried twice")
        << QList<int>{1} << 1 << tiles({1, 2, 1}) << QList<int>{1, 1};
}

void tst_TraySelection::dragsCarryTheSelectionOrTheTile()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, dragged);
    QFETCH(QList<QUuid>, order);
    QFETCH(QList<int>, carried);
    TraySelection selection;
    const QList<QUuid> ids = tiles(selected);
    selection.selected = QSet<QUuid>(ids.cbegin(), ids.cend());
    QCOMPARE(selection.dragItems(tile(dragged), order), tiles(carried));
}

void tst_TraySelection::orderComesFromTheCaller()
{
    TraySelection selection;
    selection.click(tile(1), Modifier::none, inbox);
    selection.click(tile(4), Modifier::command, inbox);
    selection.click(tile(2), Modifier::command, inbox);
    // Clicked as 1, 4, 2 but returned as 4, 2, 1, so the click order is not kept.
    QCOMPARE(selection.ordered(inbox), tiles({4, 2, 1}));
    QCOMPARE(selection.ordered(tiles({1, 3})), tiles({1})); // never what the list lacks
    QCOMPARE(selection.ordered({}), QList<QUuid>());

    // Pruning keeps what is both selected and listed. Tile 3 is listed but was not selected, and
    // it must not become selected by this call.
    selection.prune({tile(1), tile(3), tile(4)}); // 2 was saved meanwhile
    QCOMPARE(selection.ordered(inbox), tiles({4, 1}));
    selection.clear();
    QVERIFY(selection.selected.isEmpty());
}

void tst_TraySelection::ctrlStandsInForCommand_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("keys");
    QTest::addColumn<Modifier>("modifier");
    QTest::newRow("none") << Qt::KeyboardModifiers() << Modifier::none;
    // A single flag is wrapped by hand because a value's type must match its column's type
    // exactly, and Qt::ControlModifier alone has the enum's type. In the row with two flags the |
    // operator already gives the wrapped type.
    QTest::newRow("ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier) << Modifier::command;
    QTest::newRow("shift") << Qt::KeyboardModifiers(Qt::ShiftModifier) << Modifier::shift;
    QTest::newRow("ctrl and shift: command wins") << (Qt::ControlModifier | Qt::ShiftModifier) << Modifier::command;
    QTest::newRow("alt alone") << Qt::KeyboardModifiers(Qt::AltModifier) << Modifier::none;
    QTest::newRow("super alone") << Qt::KeyboardModifiers(Qt::MetaModifier) << Modifier::none;
}

void tst_TraySelection::ctrlStandsInForCommand()
{
    QFETCH(Qt::KeyboardModifiers, keys);
    QFETCH(Modifier, modifier);
    QCOMPARE(TraySelection::modifier(keys), modifier);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_TraySelection)
#include "tst_trayselection.moc"
