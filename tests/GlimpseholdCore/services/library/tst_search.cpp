/*
 * Tests the search over saved folders and over library records on data built in memory, without
 * opening a library. Most cases are rows of a _data function, which Qt Test feeds one by one to
 * the test of the same name through QFETCH. The folder cases settle ranking, ties, recent folders
 * and the ranges matched in a name; the record cases settle which fields count and that each word
 * of a query must be found. Small helpers build the entries and records and reduce results to one
 * text field, so that order is easy to compare.
 */
#include "services/library/FolderSearch.h"
#include "services/library/LibrarySearch.h"
#include "services/library/TextFolding.h"

#include "TestMain.h"

#include <QTest>

using namespace glimpsehold;
using Entry = FolderSearch::Entry;

namespace QTest {
// Prints a range when a comparison fails, {7, 4} as 7+4. Qt Test releases the text with delete[],
// so it has to be a qstrdup copy and not a pointer into the temporary byte array.
template <>
char *toString(const TextRange &range)
{
    return qstrdup(QByteArray::number(range.start) + "+" + QByteArray::number(range.length));
}
} // namespace QTest

namespace {

// The name is what follows the last slash, so /x/Work gives Work. A path ending in a slash would
// get an empty name here; entriesNameEachGroupByItsFolder() covers that shape through
// FolderSearch::entries instead.
Entry entry(const QString &path, qsizetype count = 1)
{
    return {path, path.mid(path.lastIndexOf(u'/') + 1), count};
}

// The fresh id tells records apart even when their names are equal, as with the two called Invoice
// in filter().
ScreenshotRecord record(const QString &name)
{
    ScreenshotRecord record;
    record.id = QUuid::createUuid();
    record.name = name;
    return record;
}

/// One text field of each item, e.g. the names of the entries found.
template <typename T>
QStringList each(const QList<T> &items, QString T::*field)
{
    QStringList list;
    for (const T &item : items)
        list << item.*field;
    return list;
}

} // namespace

class tst_Search : public QObject {
    Q_OBJECT
private slots:
    void entriesNameEachGroupByItsFolder();
    void results_data();
    void results();
    void equalNamesGoByPath();
    void recentKeepsTheRecentOrder_data();
    void recentKeepsTheRecentOrder();
    void matchRanges_data();
    void matchRanges();
    void tokensSplitAtAnyWhiteSpace();
    void searchableFields();
    void filter_data();
    void filter();
};

// A trailing slash stays in the path but not in the name, while the root keeps its slash as name
// because nothing else would be left. The count is the number of records, and a group with none
// still gives an entry.
void tst_Search::entriesNameEachGroupByItsFolder()
{
    SavedFolderGroup work{u"/home/ana/Client-Work 2024"_qs, {record(u"a"_qs), record(u"b"_qs)}};
    SavedFolderGroup slash{u"/home/ana/Shots/"_qs, {}};
    SavedFolderGroup root{u"/"_qs, {record(u"c"_qs)}};
    const QList<Entry> expected{{u"/home/ana/Client-Work 2024"_qs, u"Client-Work 2024"_qs, 2},
                                {u"/home/ana/Shots/"_qs, u"Shots"_qs, 0},
                                {u"/"_qs, u"/"_qs, 1}};
    QCOMPARE(FolderSearch::entries({work, slash, root}), expected);
}

// The rows fix how one word ranks a folder: a name that starts with it, then a later word of the
// name that starts with it, then a name that merely contains it, then a match in the path alone.
// Equal ranks go by name.
void tst_Search::results_data()
{
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("expected");   // names, best first

    // Given out of name order, so handing the input back unsorted fails even the rows without
    // words.
    const QList<Entry> three{entry(u"/Users/a/Screenshots"_qs), entry(u"/Users/a/Old screenshots"_qs),
                             entry(u"/Users/a/shots/Receipts"_qs)};
    // no words: every folder, in file-manager order
    QTest::newRow("empty") << three << QString() << QStringList{u"Old screenshots"_qs, u"Receipts"_qs, u"Screenshots"_qs};
    QTest::newRow("only spaces") << three << u" \t "_qs << QStringList{u"Old screenshots"_qs, u"Receipts"_qs, u"Screenshots"_qs};
    // contained in both names (equal, so by name), then in a path only
    QTest::newRow("substring, then path") << three << u"shots"_qs
                                          << QStringList{u"Old screenshots"_qs, u"Screenshots"_qs, u"Receipts"_qs};
    // name prefix beats word prefix; a folder with no trace of the word is dropped
    QTest::newRow("prefix before word") << three << u"scr"_qs << QStringList{u"Screenshots"_qs, u"Old screenshots"_qs};
    QTest::newRow("case ignored") << three << u"SCR"_qs << QStringList{u"Screenshots"_qs, u"Old screenshots"_qs};
    // every word must match: old is nowhere in Screenshots
    QTest::newRow("all words") << three << u"scr  old"_qs << QStringList{u"Old screenshots"_qs};
    QTest::newRow("nothing") << three << u"zzz"_qs << QStringList{};

    // words are split at anything but letters and digits
    const QList<Entry> work{entry(u"/x/Artwork"_qs), entry(u"/x/Client-Work 2024"_qs), entry(u"/x/Work"_qs),
                            entry(u"/x/A2024"_qs)};
    // Client-Work 2024 has a word that starts with the query, whereas Artwork only holds it inside
    // one. A2024 has it in neither name nor path and drops out.
    QTest::newRow("prefix, word, substring") << work << u"work"_qs
                                             << QStringList{u"Work"_qs, u"Client-Work 2024"_qs, u"Artwork"_qs};
    // In A2024 the letter and the digits form one word, so 2024 is merely contained there. By name
    // alone A2024 would come first.
    QTest::newRow("digits make a word") << work << u"2024"_qs << QStringList{u"Client-Work 2024"_qs, u"A2024"_qs};
    const QList<Entry> log{entry(u"/x/Old Work-Log"_qs), entry(u"/x/Homework-Log"_qs)};
    // The hyphen ends the word Work, so no word of Old Work-Log starts with work-l. Both names
    // just contain the query and tie, and Homework-Log sorts first.
    QTest::newRow("a word prefix ends with its word") << log << u"work-l"_qs
                                                      << QStringList{u"Homework-Log"_qs, u"Old Work-Log"_qs};
    // scores add up over the words: 3 + 2 beats 2 + 2
    const QList<Entry> sums{entry(u"/x/Tax 2023 tax"_qs), entry(u"/x/Old tax 2023"_qs)};
    // In Tax 2023 tax the first word starts the name for 3 and 2023 starts a word for 2, which
    // makes 5. Old tax 2023 has two word starts, which make 4. By name it would come first, so the
    // sum decides.
    QTest::newRow("scores add up") << sums << u"tax 2023"_qs << QStringList{u"Tax 2023 tax"_qs, u"Old tax 2023"_qs};

    // accents and case fold away, in the query and in the name
    const QList<Entry> cafe{entry(u"/x/Old café"_qs), entry(u"/x/Cafe"_qs), entry(u"/x/Cafe\u0301 Noir"_qs)};
    // Two names start with the word and tie, so they go by name; Old café has it as a later word
    // and comes last. One order serves both rows, since folding turns the two queries into the
    // same word.
    const QStringList cafeOrder{u"Cafe"_qs, u"Cafe\u0301 Noir"_qs, u"Old café"_qs};
    QTest::newRow("accent typed in capitals") << cafe << u"CAFÉ"_qs << cafeOrder;
    QTest::newRow("accent not typed") << cafe << u"cafe"_qs << cafeOrder;
    // numbers in names go by value
    const QList<Entry> numbered{entry(u"/x/Shots 10"_qs), entry(u"/x/Shots 2"_qs), entry(u"/x/shots 3"_qs)};
    // All three names start with the word, so name order decides. Plain text order would put 10
    // before 2, and the small s of shots 3 does not move it either.
    QTest::newRow("numbers by value") << numbered << u"shots"_qs
                                      << QStringList{u"Shots 2"_qs, u"shots 3"_qs, u"Shots 10"_qs};
}

// Names are enough to compare, because no row holds two entries of the same name.
void tst_Search::results()
{
    QFETCH(QList<Entry>, entries);
    QFETCH(QString, query);
    QFETCH(QStringList, expected);
    QCOMPARE(each(FolderSearch::results(entries, query), &Entry::name), expected);
}

// The input has /b before /a, so keeping its order would fail. Other comes first although its path
// sorts last: the name is compared before the path. With a query, the path still settles the tie
// between equal matches.
void tst_Search::equalNamesGoByPath()
{
    const QList<Entry> entries{entry(u"/b/Shots"_qs), entry(u"/a/Shots"_qs), entry(u"/c/Other"_qs)};
    QCOMPARE(each(FolderSearch::results(entries, {}), &Entry::path),
             (QStringList{u"/c/Other"_qs, u"/a/Shots"_qs, u"/b/Shots"_qs}));
    QCOMPARE(each(FolderSearch::results(entries, u"sho"_qs), &Entry::path),
             (QStringList{u"/a/Shots"_qs, u"/b/Shots"_qs}));
}

void tst_Search::recentKeepsTheRecentOrder_data()
{
    QTest::addColumn<QStringList>("recentPaths");
    QTest::addColumn<qsizetype>("limit");
    QTest::addColumn<QList<Entry>>("expected");
    // Whole entries are compared, so path and count must agree with those in
    // recentKeepsTheRecentOrder(). There /a appears with counts 1 and 99, and the 1 here picks the
    // first.
    const Entry a = entry(u"/a"_qs, 1), c = entry(u"/c"_qs, 3), d = entry(u"/d"_qs, 4);
    // No entry has the path /gone. Skipping it must not use up a place: a limit of 3 still yields
    // /a, /c and /d, and /e is cut off.
    const QStringList five{u"/a"_qs, u"/gone"_qs, u"/c"_qs, u"/d"_qs, u"/e"_qs};
    QTest::newRow("skips a folder without saved screenshots") << five << qsizetype(3) << QList<Entry>{a, c, d};
    QTest::newRow("fewer than the limit") << QStringList{u"/d"_qs, u"/a"_qs} << qsizetype(5) << QList<Entry>{d, a};
    QTest::newRow("limit 0") << five << qsizetype(0) << QList<Entry>{};
    // A negative limit gives nothing, just like 0; it does not mean no limit.
    QTest::newRow("negative limit") << five << qsizetype(-1) << QList<Entry>{};
}

void tst_Search::recentKeepsTheRecentOrder()
{
    QFETCH(QStringList, recentPaths);
    QFETCH(qsizetype, limit);
    QFETCH(QList<Entry>, expected);
    // a second entry for /a must not stand in for the first
    const QList<Entry> entries{entry(u"/a"_qs, 1), entry(u"/b"_qs, 2), entry(u"/c"_qs, 3), entry(u"/d"_qs, 4),
                               entry(u"/e"_qs, 5), entry(u"/a"_qs, 99)};
    QCOMPARE(FolderSearch::recent(entries, recentPaths, limit), expected);
}

// A range is a start and a length in UTF-16 units of the name. Each word that is found adds one,
// in the order of the query.
void tst_Search::matchRanges_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<TextRange>>("ranges");
    // Work starts at 7, after the six letters of Client and the hyphen. The result is not sorted
    // by position, so code that walks a name from left to right has to sort it first.
    QTest::newRow("query order") << u"Client-Work"_qs << u"work cli"_qs << QList<TextRange>{{7, 4}, {0, 3}};
    QTest::newRow("first occurrence only") << u"Shots shots"_qs << u"SHOTS"_qs << QList<TextRange>{{0, 5}};
    QTest::newRow("missing word adds nothing") << u"Work"_qs << u"zzz work"_qs << QList<TextRange>{{0, 4}};
    // The range of scr lies within that of screen, and the two are not merged.
    QTest::newRow("overlaps kept") << u"Screenshots"_qs << u"screen shots scr"_qs
                                   << QList<TextRange>{{0, 6}, {6, 5}, {0, 3}};
    QTest::newRow("no words") << u"Work"_qs << u"  "_qs << QList<TextRange>{};
    // ranges index the name as given, whatever folding did to it
    QTest::newRow("precomposed accent") << u"Café Crème"_qs << u"creme"_qs << QList<TextRange>{{5, 5}};
    // Each combining accent is a unit of its own and belongs to the range of its letter. The first
    // word takes units 0 to 4, the space is unit 5, and the second word starts at 6 with six
    // units.
    QTest::newRow("combining accents") << u"Cafe\u0301 Cre\u0300me"_qs << u"cafe crème"_qs
                                       << QList<TextRange>{{0, 5}, {6, 6}};
    // The camera takes two UTF-16 units and the space one, so the word starts at 3, not 2.
    QTest::newRow("after a surrogate pair") << u"📷 Shots"_qs << u"shots"_qs << QList<TextRange>{{3, 5}};
    // Folding leaves nothing of a lone accent. An empty word would be found at the start of any
    // name, so it must not be looked up.
    QTest::newRow("only an accent typed") << u"Café"_qs << u"\u0301"_qs << QList<TextRange>{};
}

void tst_Search::matchRanges()
{
    QFETCH(QString, name);
    QFETCH(QString, query);
    QFETCH(QList<TextRange>, ranges);
    QCOMPARE(FolderSearch::matchRanges(name, query), ranges);
}

// The no-break space and the em space split words like a tab or a line break does. Runs of white
// space and those at either end give no empty tokens, and ACME keeps its capitals, as splitting
// does not fold.
void tst_Search::tokensSplitAtAnyWhiteSpace()
{
    QCOMPARE(TextFolding::tokens(u"\u00A0 Invoice\tACME\n\u2003 2024 "_qs),
             (QStringList{u"Invoice"_qs, u"ACME"_qs, u"2024"_qs}));
}

void tst_Search::searchableFields()
{
    ScreenshotRecord full = record(u"Invoice"_qs);
    full.note = u"March"_qs;
    full.exportInfo = ExportInfo{u"/home/ana/Bills/Invoice (2).png"_qs, u"/home/ana/Bills"_qs, {}, {}};
    full.draftDestinationPath = u"/home/ana/Drafts"_qs;
    full.sourceApp = SourceApp{u"Acme Mail"_qs, u"com.acme.mail"_qs};
    // The saved file counts as two fields, its file name and its folder, and not as one full path.
    // The list has a fixed order, so moving a field breaks this comparison.
    QCOMPARE(LibrarySearch::searchableFields(full),
             (QStringList{u"Invoice"_qs, u"March"_qs, u"Invoice (2).png"_qs, u"/home/ana/Bills"_qs,
                          u"/home/ana/Drafts"_qs, u"Acme Mail"_qs, u"com.acme.mail"_qs}));

    ScreenshotRecord bare = record({});
    bare.sourceApp = SourceApp{u"Terminal"_qs, std::nullopt};
    // Name and note keep their places even when unset, while a missing export, draft destination
    // or bundle identifier adds no field at all.
    QCOMPARE(LibrarySearch::searchableFields(bare), (QStringList{QString(), QString(), u"Terminal"_qs}));
}

void tst_Search::filter_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("withText");
    QTest::addColumn<QStringList>("expected");   // names, in the given order
    QTest::newRow("no words keeps all") << u" "_qs << false
                                        << QStringList{u"Invoice"_qs, u"Invoice"_qs, u"Résumé"_qs, u"Plan"_qs};
    // each word may come from another field
    QTest::newRow("name and source app") << u"invoice acme"_qs << false << QStringList{u"Invoice"_qs};
    QTest::newRow("case and accents") << u"RESUME"_qs << false << QStringList{u"Résumé"_qs};
    // The record itself is named Résumé, so this text can come only from the name of its saved
    // file.
    QTest::newRow("saved file name") << u"(2).png"_qs << false << QStringList{u"Résumé"_qs};
    QTest::newRow("bundle identifier") << u"com.acme"_qs << false << QStringList{u"Invoice"_qs};
    // recognised text counts only when asked for
    QTest::newRow("recognised text") << u"total"_qs << true << QStringList{u"Invoice"_qs, u"Plan"_qs};
    // The query of the row above, without the lookup: total stands in no field of the records
    // themselves.
    QTest::newRow("recognised text not given") << u"total"_qs << false << QStringList{};
    // The name Plan satisfies the first word, but a single word found nowhere drops the record.
    QTest::newRow("every word must match") << u"plan zzz"_qs << true << QStringList{};
}

void tst_Search::filter()
{
    QFETCH(QString, query);
    QFETCH(bool, withText);
    QFETCH(QStringList, expected);

    ScreenshotRecord acme = record(u"Invoice"_qs);
    acme.sourceApp = SourceApp{u"Acme Mail"_qs, u"com.acme.mail"_qs};
    const ScreenshotRecord plain = record(u"Invoice"_qs);
    ScreenshotRecord resume = record(u"Résumé"_qs);
    resume.exportInfo = ExportInfo{u"/home/ana/CV/Résumé (2).png"_qs, u"/home/ana/CV"_qs, {}, {}};
    const ScreenshotRecord plan = record(u"Plan"_qs);

    // The other two records have no text, so the lookup below answers nullopt for them.
    const QHash<QUuid, QString> text{{acme.id, u"TOTAL due"_qs}, {plan.id, u"Total: 3"_qs}};
    // Holds text by reference, so it may be called only while this function runs, as the filter
    // call below does.
    const LibrarySearch::RecognizedText recognized = [&](const QUuid &id) -> std::optional<QString> {
        if (!text.contains(id))
            return std::nullopt;
        return text.value(id);
    };
    const QList<ScreenshotRecord> found =
        LibrarySearch::filter({acme, plain, resume, plan}, query, withText ? recognized : nullptr);
    QCOMPARE(each(found, &ScreenshotRecord::name), expected);
    // Both Invoice records would pass the comparison of names. Only acme has a source app to match
    // the second word, and its id shows that the right one was found.
    if (query == u"invoice acme"_qs)
        QCOMPARE(found.first().id, acme.id);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_Search)
#include "tst_search.moc"
