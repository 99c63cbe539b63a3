#include "persistence/ExportJournal.h"
#include "models/GlimpseholdError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QDir>
#include <QFileInfo>
#include "TestFiles.h"
#include "TestMain.h"

#include <QTest>

#include <sys/stat.h>

using namespace glimpsehold;
using test::readFile;

namespace {

const QUuid first = QUuid::fromString(u"6A2B1C3D-0000-4000-8000-000000000001"_qs);
const QUuid second = QUuid::fromString(u"6A2B1C3D-0000-4000-8000-000000000002"_qs);

PendingExport entry(const QUuid &id, const QString &stem, const QDateTime &writtenAt)
{
    return {id, u"/home/ann/Shots/"_qs + stem + u".png"_qs, u"/home/ann/Shots"_qs,
            QString(64, u'a'), stem, writtenAt};
}

const QDateTime nine = QDateTime(QDate(2026, 1, 2), QTime(9, 0), Qt::UTC);

// One stored entry with its members as written, and any of them left out.
QByteArray storedEntry(const QUuid &id, const QString &stem, const QString &omitted = {})
{
    QStringList members{u"\"filePath\": \"\\/home\\/ann\\/Shots\\/%1.png\""_qs.arg(stem),
                        u"\"folderPath\": \"\\/home\\/ann\\/Shots\""_qs,
                        u"\"recordID\": \"%1\""_qs.arg(id.toString(QUuid::WithoutBraces).toUpper()),
                        u"\"sha256\": \"%1\""_qs.arg(QString(64, u'a')), u"\"stem\": \"%1\""_qs.arg(stem),
                        u"\"writtenAt\": \"2026-01-02T09:00:00Z\""_qs};
    members.removeIf([&](const QString &member) { return !omitted.isEmpty() && member.startsWith(u'"' + omitted); });
    return (u"  {\n    "_qs + members.join(u",\n    "_qs) + u"\n  }"_qs).toUtf8();
}

} // namespace

class tst_ExportJournal : public QObject {
    Q_OBJECT
private slots:
    void savesInTheLibraryFormOldestFirst();
    void roundTrips();
    void emptySaveRemovesTheFile();
    void saveFailuresAreThrown();
    void unreadableJournalsLoadAsEmpty_data();
    void unreadableJournalsLoadAsEmpty();
    void laterEntryForARecordWins();
    void aPipeInTheJournalsPlaceLoadsAsEmpty();
    void seedCorpus_data();
    void seedCorpus();
};

void tst_ExportJournal::savesInTheLibraryFormOldestFirst()
{
    QTemporaryDir library;
    const ExportJournal journal(library.path());
    journal.save({{second, entry(second, u"Later"_qs, nine.addSecs(60))}, {first, entry(first, u"Report"_qs, nine)}});

    QCOMPARE(journal.filePath(), library.filePath(u"pending-exports.json"_qs));
    QByteArray later = storedEntry(second, u"Later"_qs).replace("09:00:00Z", "09:01:00Z");
    QCOMPARE(QString::fromUtf8(readFile(journal.filePath())),
             QString::fromUtf8("[\n" + storedEntry(first, u"Report"_qs) + ",\n" + later + "\n]"));
}

void tst_ExportJournal::roundTrips()
{
    QTemporaryDir library;
    const ExportJournal journal(library.path());
    ExportJournal::Entries entries{{first, entry(first, u"Report / “Q1”"_qs, nine)},
                                   {second, entry(second, u"Später"_qs, nine)}};
    journal.save(entries);
    QCOMPARE(journal.load(), entries);
    QCOMPARE(ExportJournal(library.filePath(u"elsewhere"_qs)).load(), ExportJournal::Entries());
}

void tst_ExportJournal::emptySaveRemovesTheFile()
{
    QTemporaryDir library;
    const ExportJournal journal(library.path());
    journal.save({});
    QVERIFY(!QFile::exists(journal.filePath()));
    journal.save({{first, entry(first, u"Report"_qs, nine)}});
    QVERIFY(QFile::exists(journal.filePath()));
    journal.save({});
    QVERIFY(!QFile::exists(journal.filePath()));
}

void tst_ExportJournal::saveFailuresAreThrown()
{
    QTemporaryDir root;
    // The library folder is not created by the journal.
    const ExportJournal missingLibrary(root.filePath(u"Library"_qs));
    QVERIFY_THROWS_EXCEPTION(GlimpseholdError, missingLibrary.save({{first, entry(first, u"Report"_qs, nine)}}));
    QVERIFY(!QFile::exists(root.filePath(u"Library"_qs)));

    // A folder standing where the file must go can be neither replaced nor removed.
    const ExportJournal blocked(root.path());
    QVERIFY(QDir(root.path()).mkdir(u"pending-exports.json"_qs));
    QVERIFY_THROWS_EXCEPTION(GlimpseholdError, blocked.save({{first, entry(first, u"Report"_qs, nine)}}));
    QVERIFY_THROWS_EXCEPTION(GlimpseholdError, blocked.save({}));
    QVERIFY(QFileInfo(blocked.filePath()).isDir());
}

void tst_ExportJournal::unreadableJournalsLoadAsEmpty_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("missing sha256") << "[\n" + storedEntry(first, u"A"_qs) + ",\n" + storedEntry(second, u"B"_qs, u"sha256"_qs) + "\n]";
    QTest::newRow("missing writtenAt") << "[\n" + storedEntry(first, u"A"_qs, u"writtenAt"_qs) + "\n]";
    QTest::newRow("record id not a UUID") << "[\n" + storedEntry(first, u"A"_qs).replace("6A2B1C3D-", "6A2B1C3D") + "\n]";
    QTest::newRow("date with fraction") << "[\n" + storedEntry(first, u"A"_qs).replace(":00Z", ":00.5Z") + "\n]";
    QTest::newRow("object, not array") << storedEntry(first, u"A"_qs);
    QTest::newRow("truncated") << "[\n" + storedEntry(first, u"A"_qs).chopped(3);
    QTest::newRow("empty file") << QByteArray();
}

void tst_ExportJournal::unreadableJournalsLoadAsEmpty()
{
    QFETCH(QByteArray, contents);
    QTemporaryDir library;
    const ExportJournal journal(library.path());
    QVERIFY(test::writeFile(journal.filePath(), contents));
    QCOMPARE(journal.load(), ExportJournal::Entries());
    QCOMPARE(readFile(journal.filePath()), contents); // left in place until the next save
}

void tst_ExportJournal::laterEntryForARecordWins()
{
    QTemporaryDir library;
    const ExportJournal journal(library.path());
    QVERIFY(test::writeFile(journal.filePath(), "[\n" + storedEntry(first, u"Old"_qs) + ",\n" + storedEntry(first, u"New"_qs) + "\n]"));
    const auto entries = journal.load();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.value(first).stem, u"New"_qs);
}

void tst_ExportJournal::aPipeInTheJournalsPlaceLoadsAsEmpty()
{
    QTemporaryDir library;
    const ExportJournal journal(library.path());
    QCOMPARE(::mkfifo(QFile::encodeName(journal.filePath()).constData(), 0600), 0);
    QCOMPARE(journal.load(), ExportJournal::Entries()); // returns instead of blocking on the pipe
}

// The fuzzer's seeds: "damaged-" ones read as no entries, the others read and
// survive being written again.
void tst_ExportJournal::seedCorpus_data()
{
    QTest::addColumn<QString>("path");
    const QDir corpus(QStringLiteral(GLIMPSEHOLD_TEST_DATA "/export-journals"));
    for (const QString &name : corpus.entryList({u"*.json"_qs}, QDir::Files, QDir::Name))
        QTest::newRow(qPrintable(name)) << corpus.filePath(name);
}

void tst_ExportJournal::seedCorpus()
{
    QFETCH(QString, path);
    const ExportJournal::Entries entries = ExportJournal::decode(readFile(path));
    if (QFileInfo(path).fileName().startsWith(u"damaged-"_qs)) {
        QVERIFY(entries.isEmpty());
        return;
    }
    QVERIFY(!entries.isEmpty());
    QCOMPARE(ExportJournal::decode(ExportJournal::encode(entries)), entries);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_ExportJournal)
#include "tst_exportjournal.moc"
