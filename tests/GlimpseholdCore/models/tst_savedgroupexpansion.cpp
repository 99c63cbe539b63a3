/*
 * Pins down how the set of collapsed folder paths is parsed from one stored string, changed and
 * written back. The table-driven test feeds in raw text, while the others build a set, alter it
 * and compare what storage() returns. The stored form is one path a line, sorted and without
 * repeats, and an empty text means that nothing is collapsed. Folders are told apart by exact
 * string.
 */
#include "models/SavedGroupExpansion.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;

class tst_SavedGroupExpansion : public QObject {
    Q_OBJECT
private slots:
    void readsAndWritesTheStoredText_data();
    void readsAndWritesTheStoredText();
    void expansionRoundTrip();
    void expandAndCollapseAllFollowTheStoredSet();
    void keepOnlyDropsVanishedFolders();
};

void tst_SavedGroupExpansion::readsAndWritesTheStoredText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("collapsed");
    QTest::addColumn<QString>("written");
    QTest::newRow("absent or empty: all expanded") << QString() << QStringList() << QString();
    // The input runs Beta, Alpha and the output Alpha, Beta, so keeping the order of reading would
    // fail.
    QTest::newRow("sorted, one a line") << u"/Volumes/Shared/Beta\n/Volumes/Shared/Alpha"_qs
                                        << QStringList{u"/Volumes/Shared/Alpha"_qs, u"/Volumes/Shared/Beta"_qs}
                                        << u"/Volumes/Shared/Alpha\n/Volumes/Shared/Beta"_qs;
    QTest::newRow("blank lines and outer line feeds ignored")
        << u"\n/a\n\n\n/b\n"_qs << QStringList{u"/a"_qs, u"/b"_qs} << u"/a\n/b"_qs;
    QTest::newRow("a path twice counts once") << u"/a\n/a"_qs << QStringList{u"/a"_qs} << u"/a"_qs;
    // Plain code-unit order, not the locale's: capitals first.
    QTest::newRow("plain string order") << u"/b\n/B\n/a"_qs << QStringList{u"/B"_qs, u"/a"_qs, u"/b"_qs}
                                        << u"/B\n/a\n/b"_qs;
    // Spaces and a trailing slash belong to the path; the line feed alone separates entries.
    QTest::newRow("no trimming") << u" /a \n/b/"_qs << QStringList{u" /a "_qs, u"/b/"_qs} << u" /a \n/b/"_qs;
}

void tst_SavedGroupExpansion::readsAndWritesTheStoredText()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, collapsed);
    QFETCH(QString, written);
    const SavedGroupExpansion expansion(stored);
    // Compared as sets because a set has no order; the order is checked through storage() on the
    // next line.
    QCOMPARE(expansion.collapsedPaths(), QSet<QString>(collapsed.cbegin(), collapsed.cend()));
    QCOMPARE(expansion.storage(), written);
    // Even where the stored and written texts differ, reading the written one must give an equal
    // object, so saving loses nothing.
    QCOMPARE(SavedGroupExpansion(written), expansion);
}

void tst_SavedGroupExpansion::expansionRoundTrip()
{
    SavedGroupExpansion expansion;
    // A folder that is not in the set counts as expanded, so the first toggle collapses it.
    expansion.toggle(u"/p/Beta"_qs);
    expansion.toggle(u"/p/Alpha"_qs);
    QVERIFY(expansion.isCollapsed(u"/p/Beta"_qs));
    const SavedGroupExpansion reread(expansion.storage());
    QVERIFY(reread.isCollapsed(u"/p/Alpha"_qs) && reread.isCollapsed(u"/p/Beta"_qs));
    // Exact strings: another case or a trailing slash is another folder.
    QVERIFY(!reread.isCollapsed(u"/p/alpha"_qs));
    QVERIFY(!reread.isCollapsed(u"/p/Alpha/"_qs));

    SavedGroupExpansion opened = reread;
    // The second toggle takes Alpha out again, leaving Beta as the whole text.
    opened.toggle(u"/p/Alpha"_qs);
    QCOMPARE(opened.storage(), u"/p/Beta"_qs);

    // A path holding a line feed reads back as two entries, neither of them the folder.
    SavedGroupExpansion odd;
    odd.toggle(u"/p/two\nlines"_qs);
    const SavedGroupExpansion oddReread(odd.storage());
    QVERIFY(!oddReread.isCollapsed(u"/p/two\nlines"_qs));
    QCOMPARE(oddReread.collapsedPaths().size(), 2);
}

void tst_SavedGroupExpansion::expandAndCollapseAllFollowTheStoredSet()
{
    const QStringList groups{u"/p/Beta"_qs, u"/p/Alpha"_qs};
    SavedGroupExpansion expansion;
    QVERIFY(!expansion.canExpandAll());
    // Collapse All depends on the groups passed in: it is on while one of them is still expanded,
    // here both.
    QVERIFY(expansion.canCollapseAll(groups));

    expansion.collapseAll(groups);
    QCOMPARE(expansion.storage(), u"/p/Alpha\n/p/Beta"_qs);
    QVERIFY(expansion.canExpandAll());
    QVERIFY(!expansion.canCollapseAll(groups));

    // A stored folder without a group keeps Expand All on; Collapse All adds to it.
    SavedGroupExpansion stale(u"/gone"_qs);
    QVERIFY(stale.canExpandAll());
    QVERIFY(stale.canCollapseAll(groups));
    stale.collapseAll(groups);
    QCOMPARE(stale.storage(), u"/gone\n/p/Alpha\n/p/Beta"_qs);
    stale.expandAll();
    QCOMPARE(stale.storage(), QString());
}

void tst_SavedGroupExpansion::keepOnlyDropsVanishedFolders()
{
    SavedGroupExpansion expansion(u"/gone\n/p/Alpha\n/p/Beta"_qs);
    // The argument filters the set and adds nothing to it: /p/New is allowed but was not
    // collapsed, so it stays out, while /gone and /p/Alpha are dropped.
    expansion.keepOnly({u"/p/Beta"_qs, u"/p/New"_qs});
    QCOMPARE(expansion.storage(), u"/p/Beta"_qs);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_SavedGroupExpansion)
#include "tst_savedgroupexpansion.moc"
