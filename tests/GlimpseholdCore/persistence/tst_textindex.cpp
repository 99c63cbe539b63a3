/*
 * Checks how recognised text gets to disk and back, first through TextIndexStore and then through
 * TextIndexWriter, which gathers changes and passes on the latest index. The store tests use real
 * temporary folders: they compare saved bytes, or load hand-built documents to see which are
 * accepted and which are set aside. The writer tests run on a virtual clock, so an interval passes
 * only when a test advances it. After an advance they call waitForWrites before looking at the
 * file, so that a write under way has ended.
 */
#include "persistence/TextIndexStore.h"
#include "persistence/TextIndexWriter.h"
#include "models/GlimpseholdError.h"
#include "persistence/LibraryFileError.h"

#include "TestFiles.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace glimpsehold;
using namespace std::chrono_literals;
using test::readFile;

namespace {

const QUuid first = QUuid::fromString(u"0C7E5C1A-0000-4000-8000-000000000001"_qs);
const QUuid second = QUuid::fromString(u"0C7E5C1A-0000-4000-8000-000000000002"_qs);
// A whole second in UTC, because the file keeps no fractions and a time with one would not come
// back equal.
const QDateTime noon = QDateTime(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC);

TextIndexEntry doneEntry(const QUuid &id, const QDateTime &updatedAt, const QString &text = u"Hello"_qs)
{
    // The values are matched to the members by position. The 3 is the recognizer revision and the
    // 1 the number of attempts; swapping them would still compile.
    return {id, TextIndexEntry::State::done, text, 2048, noon, QString(64, u'b'), 3, 1, std::nullopt, updatedAt};
}

// A stored entry as the file holds it; `line` takes the place of `member` (empty: left out).
QByteArray storedEntry(const QUuid &id, const QString &member = {}, const QString &line = {})
{
    QStringList members{u"\"attempts\": 1"_qs,
                        u"\"fileSize\": 2048"_qs,
                        u"\"modifiedAt\": \"2026-03-04T12:00:00Z\""_qs,
                        u"\"recognizerRevision\": 3"_qs,
                        u"\"recordID\": \"%1\""_qs.arg(id.toString(QUuid::WithoutBraces).toUpper()),
                        u"\"sha256\": \"%1\""_qs.arg(QString(64, u'b')),
                        u"\"state\": \"done\""_qs,
                        u"\"text\": \"Hello\""_qs,
                        u"\"updatedAt\": \"2026-03-04T12:00:00Z\""_qs};
    for (QString &text : members) {
        // The name is compared with both its quotes, so a longer name that begins the same way
        // doesn't match. The replacement may hold several members, which is how a test adds an
        // unknown key.
        if (!member.isEmpty() && text.startsWith(u'"' + member + u'"'))
            text = line;
    }
    // Takes out the emptied member before joining. Otherwise a stray comma would make the text
    // invalid JSON, and a test for a missing key would fail to parse instead.
    members.removeAll(QString());
    return (u"    {\n      "_qs + members.join(u",\n      "_qs) + u"\n    }"_qs).toUtf8();
}

QByteArray document(const QList<QByteArray> &entries, int version = 1)
{
    return "{\n  \"entries\": [\n" + entries.join(",\n") + "\n  ],\n  \"schemaVersion\": "
        + QByteArray::number(version) + "\n}";
}

QStringList setAsideFiles(const QString &root)
{
    return QDir(root).entryList({u"text-index.unreadable-*"_qs}, QDir::Files);
}

} // namespace

// The tests can run in any order: those that touch the disk make their own QTemporaryDir, and each
// writer test has its own clock.
class tst_TextIndex : public QObject {
    Q_OBJECT
private slots:
    void savesInTheLibraryFormOldestFirst();
    void savingAnEmptyIndexCreatesTheFolders();
    void readsBackWhatItSaved();
    void readingTakesTheLaterDuplicateAndIgnoresUnknownKeys();
    void missingOrUnreadableFileGivesAnEmptyIndex();
    void damagedFileIsSetAside_data();
    void damagedFileIsSetAside();
    void failedSaveLeavesThePreviousFile();
    void writerCoalescesChangesIntoOneWrite();
    void writerFlushesAtQuitAndSurvivesFailures();
    void writerSurvivesAnUnexpectedException();
};

void tst_TextIndex::savesInTheLibraryFormOldestFirst()
{
    QTemporaryDir dir;
    const TextIndexStore store{LibraryDirectory(dir.path())};
    // This entry has the higher ID but the earlier update time, noon against 12:01, so it comes
    // first in the file only if the order follows updatedAt. Its modification time of 12:00:00.7
    // is written as 12:00:00Z.
    TextIndexEntry failed{second, TextIndexEntry::State::failed, {}, 10,
                          noon.addMSecs(700), {}, 3, 2, u"“a.png” could not be read as an image."_qs, noon};
    TextIndexStore::Index index{{first, doneEntry(first, noon.addSecs(60), u"Line one\nLine two"_qs)},
                                {second, failed}};
    store.save(index);
    // The comparison is byte for byte: keys in alphabetical order, two spaces per level and no
    // line break at the end. An absent failure reason is left out, while an empty text or hash is
    // written as "".
    const QByteArray expected = "{\n  \"entries\": [\n"
                                "    {\n"
                                "      \"attempts\": 2,\n"
                                "      \"failureReason\": \"“a.png” could not be read as an image.\",\n"
                                "      \"fileSize\": 10,\n"
                                "      \"modifiedAt\": \"2026-03-04T12:00:00Z\",\n"
                                "      \"recognizerRevision\": 3,\n"
                                "      \"recordID\": \"0C7E5C1A-0000-4000-8000-000000000002\",\n"
                                "      \"sha256\": \"\",\n"
                                "      \"state\": \"failed\",\n"
                                "      \"text\": \"\",\n"
                                "      \"updatedAt\": \"2026-03-04T12:00:00Z\"\n"
                                "    },\n"
                                "    {\n"
                                "      \"attempts\": 1,\n"
                                "      \"fileSize\": 2048,\n"
                                "      \"modifiedAt\": \"2026-03-04T12:00:00Z\",\n"
                                "      \"recognizerRevision\": 3,\n"
                                "      \"recordID\": \"0C7E5C1A-0000-4000-8000-000000000001\",\n"
                                "      \"sha256\": \"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb\",\n"
                                "      \"state\": \"done\",\n"
                                "      \"text\": \"Line one\\nLine two\",\n"
                                "      \"updatedAt\": \"2026-03-04T12:01:00Z\"\n"
                                "    }\n"
                                "  ],\n  \"schemaVersion\": 1\n}";
    QCOMPARE(readFile(store.file()), expected);
    QCOMPARE(store.file(), dir.path() + u"/text-index.json"_qs);
}

void tst_TextIndex::savingAnEmptyIndexCreatesTheFolders()
{
    QTemporaryDir dir;
    const TextIndexStore store{LibraryDirectory(dir.filePath(u"Library"_qs))};
    // Loading from a library that doesn't exist gives an empty index and creates nothing; the
    // folders appear with the first save.
    QVERIFY(store.load().isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath(u"Library"_qs)));

    store.save({});
    // An empty list is written as [] on one line, unlike a filled one.
    QCOMPARE(readFile(store.file()), QByteArray("{\n  \"entries\": [],\n  \"schemaVersion\": 1\n}"));
    // Saving creates the library's Originals folder as well, not just the one that holds the
    // index.
    QVERIFY(QFileInfo(dir.filePath(u"Library/Originals"_qs)).isDir());
}

void tst_TextIndex::readsBackWhatItSaved()
{
    QTemporaryDir dir;
    const TextIndexStore store{LibraryDirectory(dir.path())};
    TextIndexEntry failed = doneEntry(second, noon);
    failed.state = TextIndexEntry::State::failed;
    failed.text.clear();
    failed.failureReason = u"No luck"_qs;
    failed.attempts = 3;
    // This entry can't come back equal because of its 700 milliseconds, so it is checked field by
    // field below. The failed one has whole seconds and is compared as a whole.
    TextIndexEntry fraction = doneEntry(first, noon.addMSecs(700));
    fraction.modifiedAt = noon.addMSecs(700);
    store.save({{first, fraction}, {second, failed}});

    const TextIndexStore::Index loaded = store.load();
    QCOMPARE(loaded.value(second), failed);
    // The fraction of a second is not kept.
    QCOMPARE(loaded.value(first).modifiedAt, noon);
    QCOMPARE(loaded.value(first).updatedAt, noon);
    QCOMPARE(loaded.value(first).failureReason, std::nullopt);
}

void tst_TextIndex::readingTakesTheLaterDuplicateAndIgnoresUnknownKeys()
{
    QTemporaryDir dir;
    const TextIndexStore store{LibraryDirectory(dir.path())};
    QVERIFY(test::writeFile(
        store.file(),
        document({storedEntry(first, u"text"_qs, u"\"text\": \"early\""_qs),
                  storedEntry(first, u"text"_qs, u"\"text\": \"late\", \"colour\": \"blue\""_qs),
                  storedEntry(second, u"attempts"_qs, u"\"attempts\": 2, \"failureReason\": null"_qs)})));
    const TextIndexStore::Index loaded = store.load();
    // Three stored entries give two, since an ID that appears again replaces the earlier one. An
    // explicit null for failureReason reads the same as a missing key.
    QCOMPARE(loaded.size(), 2);
    QCOMPARE(loaded.value(first).text, u"late"_qs);
    QCOMPARE(loaded.value(second).failureReason, std::nullopt);
    QCOMPARE(loaded.value(second).attempts, 2);
    // Duplicates and unknown keys don't count as damage, so the file stays in place.
    QVERIFY(setAsideFiles(dir.path()).isEmpty());
}

void tst_TextIndex::missingOrUnreadableFileGivesAnEmptyIndex()
{
    QTemporaryDir dir;
    const TextIndexStore store{LibraryDirectory(dir.path())};
    QVERIFY(store.load().isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    // A folder in the file's place cannot be read: it is left where it is.
    QVERIFY(QDir(dir.path()).mkdir(u"text-index.json"_qs));
    QVERIFY(store.load().isEmpty());
    QVERIFY(QFileInfo(store.file()).isDir());
    QVERIFY(setAsideFiles(dir.path()).isEmpty());
}

void tst_TextIndex::damagedFileIsSetAside_data()
{
    QTest::addColumn<QByteArray>("contents");
    // One fault condemns the whole file, even when other entries are readable: the "unknown state"
    // row has a good first entry and still expects an empty index.
    QTest::newRow("schema version 2") << document({storedEntry(first)}, 2);
    // The nine bytes cut off are the brace, the line break, the 1, the space, the colon, the quote
    // and "ion". The text ends inside the key schemaVersion, after the complete entries.
    QTest::newRow("truncated") << document({storedEntry(first)}).chopped(9);
    QTest::newRow("not JSON") << QByteArray("PNG\x89 not an index");
    QTest::newRow("unknown state") << document({storedEntry(first), storedEntry(second, u"state"_qs, u"\"state\": \"pending\""_qs)});
    // The hash may be empty, as it is in a saved failed entry, but its key has to be there.
    QTest::newRow("required key missing") << document({storedEntry(first, u"sha256"_qs, QString())});
    // A number in quotes is not converted.
    QTest::newRow("wrong type") << document({storedEntry(first, u"fileSize"_qs, u"\"fileSize\": \"2048\""_qs)});
    QTest::newRow("unparsable date") << document({storedEntry(first, u"updatedAt"_qs, u"\"updatedAt\": \"yesterday\""_qs)});
    QTest::newRow("no schema version") << QByteArray("{\"entries\": []}");
}

void tst_TextIndex::damagedFileIsSetAside()
{
    QFETCH(QByteArray, contents);
    QTemporaryDir dir;
    const TextIndexStore store{LibraryDirectory(dir.path())};
    QVERIFY(test::writeFile(store.file(), contents));
    QVERIFY(store.load().isEmpty());

    // The file is moved, not copied. A later save then can't overwrite the damaged contents, which
    // stay readable under the new name.
    QVERIFY(!QFileInfo::exists(store.file()));
    const QStringList aside = setAsideFiles(dir.path());
    QCOMPARE(aside.size(), 1);
    QVERIFY2(QRegularExpression(u"^text-index\\.unreadable-[0-9A-F]{8}\\.json$"_qs).match(aside.first()).hasMatch(),
             qPrintable(aside.first()));
    QCOMPARE(readFile(dir.filePath(aside.first())), contents);
}

void tst_TextIndex::failedSaveLeavesThePreviousFile()
{
    QTemporaryDir dir;
    // A file where the library folder must be.
    QVERIFY(test::writeFile(dir.filePath(u"Library"_qs), "not a folder"));
    const TextIndexStore blocked{LibraryDirectory(dir.filePath(u"Library"_qs))};
    // The folder can't be created because a plain file has its name, and the caller learns of it
    // by an exception.
    QVERIFY_THROWS_EXCEPTION(LibraryFileError, blocked.save({{first, doneEntry(first, noon)}}));

    const TextIndexStore store{LibraryDirectory(dir.path())};
    store.save({{first, doneEntry(first, noon)}});
    const QByteArray before = readFile(store.file());
    TextIndexEntry unwritable = doneEntry(second, noon);
    unwritable.updatedAt = QDateTime(); // no date the file can hold
    // An invalid date gives a different error type from a file problem. It has to be raised before
    // the previous file is replaced, or the comparison below would fail.
    QVERIFY_THROWS_EXCEPTION(GlimpseholdError, store.save({{second, unwritable}}));
    QCOMPARE(readFile(store.file()), before);
}

void tst_TextIndex::writerCoalescesChangesIntoOneWrite()
{
    QTemporaryDir dir;
    VirtualClock clock;
    const TextIndexStore store{LibraryDirectory(dir.path())};
    TextIndexWriter writer(store, clock, 2s);
    writer.save({{first, doneEntry(first, noon)}});
    clock.advance(1500ms);
    // A second change within the interval replaces the waiting index but doesn't restart the wait.
    // The write stays due at 2 seconds, not at 3.5.
    writer.save({{first, doneEntry(first, noon)}, {second, doneEntry(second, noon)}});
    // Nothing should be written yet. Waiting first means a write started too early would be
    // finished and seen by the next check.
    writer.waitForWrites();
    QVERIFY(!QFileInfo::exists(store.file()));

    // One write, two seconds after the first change, with the latest index.
    clock.advance(500ms);
    writer.waitForWrites();
    QCOMPARE(store.load().size(), 2);
    QVERIFY(!writer.hasPending());

    // The next change waits its own interval.
    writer.save({});
    // One millisecond short of the interval, the file still has the two old entries; the last
    // millisecond below brings the write.
    clock.advance(1999ms);
    writer.waitForWrites();
    QCOMPARE(store.load().size(), 2);
    clock.advance(1ms);
    writer.waitForWrites();
    QCOMPARE(store.load().size(), 0);
}

void tst_TextIndex::writerFlushesAtQuitAndSurvivesFailures()
{
    QTemporaryDir dir;
    VirtualClock clock;
    const TextIndexStore store{LibraryDirectory(dir.path())};
    {
        // The inner block ends the writer's life before the final check. The clock is declared
        // outside it, since the writer uses the clock and has to go first.
        TextIndexWriter writer(store, clock, 2s);
        writer.save({{first, doneEntry(first, noon)}});
        writer.flush();
        QCOMPARE(store.load().size(), 1);
        // Flushing also takes the waiting timer off the clock, so the same change isn't written
        // again when the interval ends.
        QCOMPARE(clock.pendingCount(), std::size_t(0));

        // A folder in the file's place: the write fails quietly and the next one succeeds.
        QVERIFY(QFile::remove(store.file()));
        QVERIFY(QDir(dir.path()).mkdir(u"text-index.json"_qs));
        writer.save({{second, doneEntry(second, noon)}});
        // The expected warning has to be announced before flush causes it. QTest fails the test if
        // the message doesn't come, so this also checks that the failure is reported.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"text-index.json” could not be written. Is a directory"_qs));
        writer.flush();
        QVERIFY(QDir(dir.path()).rmdir(u"text-index.json"_qs));
        // Saved without a flush, so it is still waiting when the block closes and the destructor
        // runs.
        writer.save({{second, doneEntry(second, noon)}});
    }
    // Destroying the writer wrote what was pending.
    QCOMPARE(store.load().keys(), QList<QUuid>{second});
}

void tst_TextIndex::writerSurvivesAnUnexpectedException()
{
    VirtualClock clock;
    int writes = 0;
    // Here the writer gets a function in place of a store. The counter and the clock are declared
    // before it and so outlive it, as both are still in use if it writes while being destroyed.
    TextIndexWriter writer(
        [&writes](const TextIndexStore::Index &index) {
            // Counted before the throw, so a failed attempt counts too.
            ++writes;
            if (index.isEmpty())
                throw std::runtime_error("not one of ours");
        },
        clock, 2s);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"not one of ours"_qs));
    writer.save({});
    writer.flush();
    writer.save({{first, doneEntry(first, noon)}});
    writer.flush();
    // Two saves make two calls: the exception neither stopped the later write nor led to a second
    // try of the first.
    QCOMPARE(writes, 2);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_TextIndex)
#include "tst_textindex.moc"
