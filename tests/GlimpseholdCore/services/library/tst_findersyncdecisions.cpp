// What FinderSync decides about a record from what became of its files,
// against a small list of records of the test's own: no library model, no
// document, no removal machinery. The files are real (the saved file, the
// Trash, the library copy), so the decision is made on what a user's disk holds.

#include "FakeMountTable.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "models/GlimpseholdError.h"
#include "platform/time/Clock.h"
#include "platform/files/FileBookmark.h"
#include "platform/files/SystemTrasher.h"
#include "services/app/WorkPools.h"
#include "services/library/BusyRecords.h"
#include "services/library/FinderSync.h"
#include "services/library/LibraryFiles.h"
#include "services/library/LibraryRecords.h"

#include <QImage>
#include <QTest>

#include <cstdio>

using namespace glimpsehold;

namespace {

// The process's own disk: <temp> stands for the top of the file system, with
// the home folder (and its Trash) inside. GLib reads the data folder once per
// process, so the home is set in main().
QTemporaryDir &disk()
{
    static QTemporaryDir dir;
    return dir;
}

QString home()
{
    return disk().path() + u"/home"_qs;
}

/// Records in memory; each commit counts, and may be refused as a full disk would.
class FakeRecords final : public LibraryRecords {
public:
    QList<ScreenshotRecord> list;
    bool readOnly = false;
    bool refusesWrites = false;
    int commits = 0;

    const QList<ScreenshotRecord> &records() const override { return list; }
    std::optional<qsizetype> position(const QUuid &id) const override
    {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list.at(i).id == id)
                return i;
        }
        return std::nullopt;
    }
    void commit(QList<ScreenshotRecord> next) override
    {
        requireWritable();
        if (refusesWrites)
            throw GlimpseholdError::saveFailed(u"No space left on device"_qs);
        ++commits;
        list = std::move(next);
    }
    QCoro::Task<> commitDetached(Change change) override
    {
        commit(change(list));
        co_return;
    }
    bool isReadOnly() const override { return readOnly; }
    void requireWritable() const override
    {
        if (readOnly)
            throw GlimpseholdError::libraryReadOnly(u"written by a newer version"_qs);
    }
};

/// The removal FinderSync is given: notes what it was asked and takes the
/// records out at once.
QCoro::Task<QList<QUuid>> removeAtOnce(FakeRecords &records, QList<QUuid> &asked, QList<QUuid> ids)
{
    asked += ids;
    QList<ScreenshotRecord> next = records.list;
    next.removeIf([&](const ScreenshotRecord &record) { return ids.contains(record.id); });
    records.commit(std::move(next));
    co_return ids;
}

void writePng(const QString &path)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QDir().mkpath(QFileInfo(path).path());
    QVERIFY(image.save(path, "PNG"));
}

bool move(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).path());
    return QFile::rename(from, to);
}

/// One library on the test's disk: its copies in "Originals", saved files
/// below the home folder, a mount table that bounds any search to the disk.
struct Library {
    QTemporaryDir farAway; // on the same disk, outside the file system's top: no search reaches it
    std::shared_ptr<test::FakeMountTable> mounts = std::make_shared<test::FakeMountTable>();
    LibraryFiles files{LibraryDirectory(disk().path() + u"/library"_qs)};
    FakeRecords records;
    BusyRecords busy;
    VirtualClock clock;
    bool syncs = true;
    QList<QUuid> removalsAsked;

    Library()
    {
        mounts->mount(disk().path());
        files.mounts = mounts;
    }

    ScreenshotRecord saved(int n, const QString &name, const QString &folder)
    {
        ScreenshotRecord record;
        record.id = QUuid::fromString(u"6A2B1C3D-0000-4000-8000-%1"_qs.arg(n, 12, 10, QChar(u'0')));
        record.createdAt = QDateTime(QDate(2026, 3, 7), QTime(9, n), Qt::UTC);
        record.origin = ScreenshotOrigin::captured(CaptureMode::area);
        record.storedFilename = record.id.toString(QUuid::WithoutBraces).toUpper() + u".png"_qs;
        record.pixelWidth = 4;
        record.pixelHeight = 3;
        record.name = name;
        const QString path = home() + u'/' + folder + u'/' + name + u".png"_qs;
        writePng(files.directory.originalURL(record));
        writePng(path);
        record.exportInfo = ExportInfo{path, QFileInfo(path).path(), record.createdAt, FileBookmark::create(path)};
        return record;
    }

    std::unique_ptr<FinderSync> makeSync()
    {
        return std::make_unique<FinderSync>(
            records, busy, files, clock, [this] { return syncs; },
            [this](QList<QUuid> ids) { return removeAtOnce(records, removalsAsked, std::move(ids)); });
    }

    /// Until the look, the search for missing files and what follows them are through.
    static void settle()
    {
        for (int round = 0; round < 20; ++round) {
            QTest::qWait(5);
            WorkPools::userInitiated()->waitForDone();
        }
    }
};

} // namespace

class tst_FinderSyncDecisions : public QObject {
    Q_OBJECT
private slots:
    void init();
    void reconciliationDecidesFromWhatBecameOfTheFiles_data();
    void reconciliationDecidesFromWhatBecameOfTheFiles();
};

void tst_FinderSyncDecisions::init()
{
    QDir(home()).removeRecursively();
    QDir(disk().path() + u"/library"_qs).removeRecursively();
    QVERIFY(QDir().mkpath(home() + u"/.local/share/Trash/files"_qs));
}

void tst_FinderSyncDecisions::reconciliationDecidesFromWhatBecameOfTheFiles_data()
{
    QTest::addColumn<QString>("fate");      // of the record's files before the look
    QTest::addColumn<QString>("condition"); // what else holds then; empty: nothing
    QTest::addColumn<QString>("outcome");   // removed, missing, followed, kept, unrecorded or copy missing

    QTest::newRow("saved file in place") << u"none"_qs << QString() << u"kept"_qs;
    // only a file found in a Trash is deleted
    QTest::newRow("trashed") << u"trashed"_qs << QString() << u"removed"_qs;
    QTest::newRow("trashed, sync off") << u"trashed"_qs << u"sync off"_qs << u"missing"_qs;
    QTest::newRow("trashed while a save or removal is at it") << u"trashed"_qs << u"busy"_qs << u"missing"_qs;
    QTest::newRow("trashed, its removal undone before") << u"trashed"_qs << u"kept after undo"_qs << u"missing"_qs;
    QTest::newRow("trashed from a drive now unplugged") << u"trashed on a drive"_qs << QString() << u"missing"_qs;
    QTest::newRow("trashed from a plugged drive") << u"trashed on a drive"_qs << u"plugged"_qs << u"removed"_qs;
    QTest::newRow("found in the Trash, then its drive unplugged")
        << u"trashed on a drive"_qs << u"unplugged once found"_qs << u"missing"_qs;
    QTest::newRow("trashed, library read-only") << u"trashed"_qs << u"read-only"_qs << u"missing"_qs;
    QTest::newRow("deleted outright") << u"deleted"_qs << QString() << u"missing"_qs;
    QTest::newRow("moved where no search reaches") << u"far"_qs << QString() << u"missing"_qs;
    // moved files are followed, never taken for deleted
    QTest::newRow("renamed in its folder") << u"renamed"_qs << QString() << u"followed"_qs;
    QTest::newRow("moved elsewhere on its disk") << u"moved"_qs << QString() << u"followed"_qs;
    QTest::newRow("renamed, the document refuses the write") << u"renamed"_qs << u"refuses writes"_qs
                                                             << u"unrecorded"_qs;
    // the library's own copy
    QTest::newRow("library copy gone") << u"copy deleted"_qs << QString() << u"copy missing"_qs;
}

void tst_FinderSyncDecisions::reconciliationDecidesFromWhatBecameOfTheFiles()
{
    QFETCH(QString, fate);
    QFETCH(QString, condition);
    QFETCH(QString, outcome);
    Library library;
    // A drive stands for any volume that comes and goes: a share listed in fstab, mounted or not.
    const QString drive = home() + u"/Drive"_qs;
    library.mounts->snapshot.configured << MountTable::Mount{drive, u"nfs"_qs};
    if (condition == u"plugged"_qs || condition == u"unplugged once found"_qs)
        library.mounts->mount(drive, u"nfs"_qs);
    const ScreenshotRecord subject =
        library.saved(1, u"Report"_qs, fate == u"trashed on a drive"_qs ? u"Drive/Shots"_qs : u"Shots"_qs);
    const ScreenshotRecord bystander = library.saved(2, u"Notes"_qs, u"Shots"_qs);
    library.records.list = {subject, bystander};
    const QString path = subject.exportInfo->filePath;
    QString movedTo;

    if (fate.startsWith(u"trashed"_qs))
        SystemTrasher().trash(path);
    else if (fate == u"deleted"_qs)
        QVERIFY(QFile::remove(path));
    else if (fate == u"far"_qs)
        QVERIFY(move(path, library.farAway.path() + u"/Report.png"_qs));
    else if (fate == u"renamed"_qs)
        movedTo = home() + u"/Shots/Final.png"_qs;
    else if (fate == u"moved"_qs)
        movedTo = disk().path() + u"/elsewhere/2026/Report.png"_qs;
    else if (fate == u"copy deleted"_qs)
        QVERIFY(QFile::remove(library.files.directory.originalURL(subject)));
    if (!movedTo.isEmpty())
        QVERIFY(move(path, movedTo));

    library.syncs = condition != u"sync off"_qs;
    library.records.readOnly = condition == u"read-only"_qs;
    library.records.refusesWrites = condition == u"refuses writes"_qs;
    // Busy while the first look finds it in the Trash, when the drive goes after that.
    std::list<IDClaim> busy;
    if (condition == u"busy"_qs || condition == u"unplugged once found"_qs)
        busy = library.busy.claimAll({subject.id});
    const std::unique_ptr<FinderSync> sync = library.makeSync();
    if (condition == u"kept after undo"_qs)
        sync->keepAfterUndo({subject});

    test::run(sync->reconcileWithFinder());
    Library::settle();
    if (condition == u"unplugged once found"_qs) {
        busy.clear();
        library.mounts->unmount(drive);
    }
    sync->reconcileWithFinder(); // as when the library window comes to the front
    Library::settle();

    // Whatever became of the subject, the other record is left as it was.
    QVERIFY(library.records.record(bystander.id) == bystander);
    QVERIFY(!sync->missingExports().contains(bystander.id));
    if (outcome == u"removed"_qs) {
        QCOMPARE(library.removalsAsked, QList<QUuid>{subject.id});
        QVERIFY(!library.records.record(subject.id));
        return;
    }
    QVERIFY(library.removalsAsked.isEmpty());
    const std::optional<ScreenshotRecord> now = library.records.record(subject.id);
    QVERIFY(now);
    QCOMPARE(sync->missingExports().contains(subject.id), outcome == u"missing"_qs);
    QCOMPARE(sync->missingOriginals().contains(subject.id), outcome == u"copy missing"_qs);
    if (outcome == u"followed"_qs) {
        QCOMPARE(now->exportInfo->filePath, movedTo);
        QCOMPARE(now->exportInfo->folderPath, QFileInfo(movedTo).path());
        QCOMPARE(now->exportInfo->savedAt, subject.exportInfo->savedAt);
    } else {
        // Missing, kept or not recorded: names and where it was saved stay.
        QVERIFY(*now == subject);
    }
}

int main(int argc, char **argv)
{
    if (!disk().isValid()) {
        std::fputs("no temporary folder\n", stderr);
        return 1;
    }
    qputenv("HOME", QFile::encodeName(home()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home() + u"/.local/share"_qs));
    QCoreApplication application(argc, argv);
    tst_FinderSyncDecisions decisions;
    return test::exec(&decisions, argc, argv);
}

#include "tst_findersyncdecisions.moc"
