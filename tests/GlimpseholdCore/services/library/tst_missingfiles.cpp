/*
 * These tests follow saved files after they are moved, trashed, deleted or cut off with their
 * drive, and check how the model finds, relinks or rewrites them. SavedLibrary lays out originals,
 * saved files and bookmarks in a temporary folder and gives the model a fake mount table that a
 * test can change while it runs. A test then disturbs the files, calls refreshFileStatus,
 * locateExport, restoreExport or existingExportURL, and compares the record with the disk. Several
 * tests block the document to separate what was done to the files from what could be recorded, and
 * some reopen the library to show that a change was stored.
 */
#include "FakeMountTable.h"
#include "LibraryFixture.h"
#include "ModelChecks.h"
#include "TestMain.h"

#include "TestSupport.h"

#include "platform/files/FileBookmark.h"

#include <QSignalSpy>
#include <QTest>

using namespace glimpsehold;
using test::at;
using test::failureOf;
using test::filesIn;
using test::LibraryFixture;

namespace {

// Creates the target's parent folders first, because QFile::rename does not. It returns false when
// the rename fails, which includes a target that already exists.
bool move(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).path());
    return QFile::rename(from, to);
}

QSet<QUuid> ids(std::initializer_list<int> numbers)
{
    QSet<QUuid> set;
    for (const int n : numbers)
        set.insert(LibraryFixture::uuid(n));
    return set;
}

// A library whose records 1, 2, … were saved at the given paths (relative to the
// test folder, absolute when they start with "/"), each with its image and a
// bookmark; the saved files exist unless a path is marked "missing:". The home
// Trash is <test folder>/data/Trash, within reach of the search around "Shots".
class SavedLibrary {
public:
    LibraryFixture library;
    // Shared with the model, so mounts a test adds later take effect without setting the table
    // again.
    std::shared_ptr<test::FakeMountTable> mounts = std::make_shared<test::FakeMountTable>();

    // documentOrder lists record numbers, counted from 1, in the order the document should hold
    // them; left empty, they stay in the order of the paths.
    explicit SavedLibrary(const QStringList &savedPaths, const QList<int> &documentOrder = {})
    {
        // Set before the library opens. The variable belongs to the whole process, so each new
        // SavedLibrary points it at its own folder.
        qputenv("XDG_DATA_HOME", QFile::encodeName(at(u"data"_qs)));
        QList<ScreenshotRecord> records;
        int n = 0;
        for (QString path : savedPaths) {
            // Must be read before the next line strips the marker from the path.
            const bool exists = !path.startsWith(u"missing:"_qs);
            path = at(path.remove(u"missing:"_qs));
            ++n;
            // The class's own at() hides the imported time helper, hence the qualified test::at.
            ScreenshotRecord record = LibraryFixture::capture(LibraryFixture::uuid(n), test::at(9, n), n);
            record.name = u"Shot %1"_qs.arg(n);
            LibraryFixture::writeImage(library.originals() + u'/' + record.storedFilename, {4 + n, 3});
            if (exists)
                LibraryFixture::writeImage(path);
            record = LibraryFixture::saved(record, path);
            // A bookmark can be made only once the file exists. Records marked "missing:" get
            // none, so nothing but their path says where the file was.
            record.exportInfo->bookmark = exists ? FileBookmark::create(path) : std::nullopt;
            records << record;
        }
        if (!documentOrder.isEmpty()) {
            QList<ScreenshotRecord> ordered;
            for (const int index : documentOrder)
                ordered << records.at(index - 1);
            records = ordered;
        }
        library.seed(records);
        library.open().setMountTable(mounts);
    }

    // Absolute paths pass unchanged, which lets a test name places outside its folder such as
    // /mnt/X.
    [[nodiscard]] QString at(const QString &relative) const
    {
        return relative.startsWith(u'/') ? relative : library.dir.path() + u'/' + relative;
    }
    LibraryModel &model() { return *library.model; }
    // Returns a copy, so a value taken before a change stays usable for comparison after it. The
    // record must exist and be saved, since neither optional is checked.
    [[nodiscard]] ExportInfo exportOf(int n) const { return *library.model->record(LibraryFixture::uuid(n))->exportInfo; }
    [[nodiscard]] QString original(int n) const
    {
        return library.originals() + u'/' + LibraryFixture::idText(LibraryFixture::uuid(n)) + u".png"_qs;
    }
    QString restore(int n) { return test::run(model().restoreExport(LibraryFixture::uuid(n))); }
    std::optional<GlimpseholdError> restoreFailure(int n)
    {
        return failureOf([&] { restore(n); });
    }
};

} // namespace

class tst_MissingFiles : public QObject {
    Q_OBJECT
private slots:
    void refreshFollowsMovedFilesAndListsMissingOnes();
    void followedMoveThatCannotBeRecordedDoesNotCountAsMissing();
    void locatingPointsTheRecordAtTheChosenImage();
    void restoreWritesAPNGUnderAFreeNameAndRemakesTheFolder();
    void restoreFailuresLeaveTheRecordAsItWas();
    void restoreNeverWritesUnderAnEmptyMountPoint();
    void restoringAllGoesInIdOrderAndCollectsFailures();
    void oneRestorePerRecordAtATime();
    void existingExportFollowsAMoveOrNamesTheMissingFile();
};

void tst_MissingFiles::refreshFollowsMovedFilesAndListsMissingOnes()
{
    SavedLibrary saved({u"Shots/One.png"_qs, u"Shots/Two.png"_qs, u"Shots/Three.png"_qs, u"Shots/Four.png"_qs,
                        u"Shots/Five.png"_qs});
    LibraryModel &model = saved.model();
    QCOMPARE(model.missingExports(), QSet<QUuid>());
    // The five files now meet five fates: renamed in place, moved to another folder, put in the
    // Trash, deleted, and left alone while only the library's original is deleted.
    const ExportInfo one = saved.exportOf(1);
    QVERIFY(move(saved.at(u"Shots/One.png"_qs), saved.at(u"Shots/Renamed.png"_qs)));
    QVERIFY(move(saved.at(u"Shots/Two.png"_qs), saved.at(u"Other/Two.png"_qs)));
    QVERIFY(move(saved.at(u"Shots/Three.png"_qs), saved.at(u"data/Trash/files/Three.png"_qs)));
    QVERIFY(QFile::remove(saved.at(u"Shots/Four.png"_qs)));
    QVERIFY(QFile::remove(saved.original(5)));
    QSignalSpy missingExports(&model, &LibraryModel::missingExportsChanged);

    model.refreshFileStatus();
    // Record 3 still exists in the Trash, within reach of the search, but a trashed file counts as
    // missing and is not followed there.
    QCOMPARE(model.missingExports(), ids({3, 4}));
    QCOMPARE(model.missingOriginals(), ids({5}));
    QCOMPARE(saved.exportOf(1).filePath, saved.at(u"Shots/Renamed.png"_qs));
    QCOMPARE(saved.exportOf(1).folderPath, one.folderPath);
    QCOMPARE(saved.exportOf(1).savedAt, one.savedAt);
    QCOMPARE(saved.exportOf(2).folderPath, saved.at(u"Other"_qs));
    QCOMPARE(model.records().size(), 5);
    // Records 1, 3, 4 and 5 stay grouped under "Shots", and record 2 moves to a group for "Other".
    QCOMPARE(model.savedGroups().size(), 2);

    model.refreshFileStatus();
    // The second refresh finds the same set, so the signal has still been sent just once.
    QCOMPARE(missingExports.count(), 1);
    const QList<ScreenshotRecord> records = model.records();
    // Loading from disk gives the same records, so the followed paths were written to the document
    // and not only kept in memory.
    QCOMPARE(saved.library.open().records(), records);
}

void tst_MissingFiles::followedMoveThatCannotBeRecordedDoesNotCountAsMissing()
{
    SavedLibrary saved({u"Shots/One.png"_qs});
    const ExportInfo before = saved.exportOf(1);
    QVERIFY(move(saved.at(u"Shots/One.png"_qs), saved.at(u"Shots/Renamed.png"_qs)));
    saved.library.blockDocument();
    saved.model().refreshFileStatus();
    // The file was found under its new name, but that could not be stored. The record keeps the
    // old path, and the model does not report a file missing that it has just found.
    QCOMPARE(saved.exportOf(1), before);
    QVERIFY(saved.model().missingExports().isEmpty());

    saved.library.unblockDocument();
    // Nothing has to be remembered from the failed attempt: the old bookmark is still in the
    // record, and the next refresh follows it again.
    saved.model().refreshFileStatus();
    QCOMPARE(saved.exportOf(1).filePath, saved.at(u"Shots/Renamed.png"_qs));
}

void tst_MissingFiles::locatingPointsTheRecordAtTheChosenImage()
{
    SavedLibrary saved({u"missing:Shots/One.png"_qs});
    LibraryModel &model = saved.model();
    // Missing files are known as soon as the library is open, without a call to refreshFileStatus.
    QCOMPARE(model.missingExports(), ids({1}));
    const QString photo = saved.at(u"Elsewhere/Photo.jpg"_qs);
    QVERIFY(LibraryFixture::writeImage(photo));
    const QString notes = saved.at(u"Elsewhere/Notes.png"_qs);
    // The name ends in .png but the content is no image, so the extension alone must not be enough
    // to accept it.
    QVERIFY(LibraryFixture::writeFile(notes));

    const std::optional<GlimpseholdError> text =
        failureOf([&] { model.locateExport(LibraryFixture::uuid(1), saved.at(u"Elsewhere/../Elsewhere/Notes.png"_qs)); });
    // The error carries the cleaned path, without the "Elsewhere/.." detour it was given.
    QCOMPARE(text, GlimpseholdError::notAnImageFile(notes));
    QCOMPARE(failureOf([&] { model.locateExport(LibraryFixture::uuid(1), saved.at(u"Elsewhere/None.png"_qs)); })->kind(),
             GlimpseholdError::Kind::notAnImageFile);
    QCOMPARE(failureOf([&] { model.locateExport(LibraryFixture::uuid(7), photo); }),
             GlimpseholdError::recordUnavailable());

    const ExportInfo before = saved.exportOf(1);
    model.locateExport(LibraryFixture::uuid(1), photo);
    const ExportInfo located = saved.exportOf(1);
    QCOMPARE(located.filePath, photo);
    QCOMPARE(located.folderPath, saved.at(u"Elsewhere"_qs));
    // Pointing a record at another file does not count as a new save: the time of the first one
    // stays, and so does the record's name below.
    QCOMPARE(located.savedAt, before.savedAt);
    QCOMPARE(FileBookmark::resolve(*located.bookmark), (FileBookmark::Resolution{photo, false}));
    QCOMPARE(model.record(LibraryFixture::uuid(1))->name, u"Shot 1"_qs);
    QCOMPARE(model.savedGroups().constFirst().folderPath, saved.at(u"Elsewhere"_qs));
    QVERIFY(model.missingExports().isEmpty());
    // The chosen image is used where it lies, under its own name and as a JPEG; nothing is copied
    // or converted.
    QCOMPARE(filesIn(saved.at(u"Elsewhere"_qs)), (QStringList{u"Notes.png"_qs, u"Photo.jpg"_qs}));
}

void tst_MissingFiles::restoreWritesAPNGUnderAFreeNameAndRemakesTheFolder()
{
    SavedLibrary saved({u"missing:Shots/Report.jpg"_qs, u"missing:Gone/Deeper/Chart.png"_qs, u"Shots/Kept.png"_qs});
    // The missing file was a .jpg, but a restore writes PNG, so the name it wants is "Report.png".
    // This file already has that name and must survive, which leads to "Report (2).png".
    QVERIFY(LibraryFixture::writeFile(saved.at(u"Shots/Report.png"_qs), "someone else's"));
    LibraryModel &model = saved.model();
    QCOMPARE(model.missingExports(), ids({1, 2}));
    const ExportInfo before = saved.exportOf(1);

    const QString report = saved.restore(1);
    QCOMPARE(report, saved.at(u"Shots/Report (2).png"_qs));
    // 5×3 is the size of record 1's original, so the restored image came from the library's copy.
    QCOMPARE(QImage(report).size(), QSize(5, 3));
    QCOMPARE(saved.exportOf(1).filePath, report);
    QCOMPARE(saved.exportOf(1).folderPath, before.folderPath);
    QCOMPARE(saved.exportOf(1).savedAt, before.savedAt);
    QVERIFY(saved.exportOf(1).bookmark);

    // Neither "Gone" nor "Deeper" exists at this point; the restore creates both.
    QCOMPARE(saved.restore(2), saved.at(u"Gone/Deeper/Chart.png"_qs));
    QVERIFY(model.missingExports().isEmpty());
    // A file where it belongs is left alone.
    QCOMPARE(saved.restore(3), saved.at(u"Shots/Kept.png"_qs));
    QCOMPARE(filesIn(saved.at(u"Shots"_qs)), (QStringList{u"Kept.png"_qs, u"Report (2).png"_qs, u"Report.png"_qs}));
    const QList<ScreenshotRecord> records = model.records();
    QCOMPARE(saved.library.open().records(), records);
}

void tst_MissingFiles::restoreFailuresLeaveTheRecordAsItWas()
{
    SavedLibrary saved({u"missing:Shots/One.png"_qs, u"missing:Blocked/Two.png"_qs, u"missing:Shots/Three.png"_qs});
    QVERIFY(QFile::remove(saved.original(1)));
    QVERIFY(LibraryFixture::writeFile(saved.at(u"Blocked"_qs))); // a file where the folder goes
    const QList<ScreenshotRecord> before = saved.model().records();

    // Each record fails at a different stage: record 1 has no original to read, record 2 cannot
    // get its folder because a file has that name, and id 9 is not in the library.
    QCOMPARE(saved.restoreFailure(1), GlimpseholdError::unreadableImage(saved.original(1)));
    QCOMPARE(saved.restoreFailure(2)->kind(), GlimpseholdError::Kind::writeFailed);
    QCOMPARE(saved.restoreFailure(9), GlimpseholdError::recordUnavailable());

    saved.library.blockDocument();
    const std::optional<GlimpseholdError> unrecorded = saved.restoreFailure(3);
    QCOMPARE(unrecorded->kind(), GlimpseholdError::Kind::exportNotRecorded);
    QCOMPARE(unrecorded->path(), saved.at(u"Shots/Three.png"_qs));
    // The write itself succeeded, so the error names a file that really exists, while the record
    // below is unchanged.
    QVERIFY(QFile::exists(unrecorded->path()));
    QCOMPARE(saved.model().records(), before);
}

void tst_MissingFiles::restoreNeverWritesUnderAnEmptyMountPoint()
{
    // A drive mounted at /mnt/X, and "Backup", a network share in /etc/fstab; neither is mounted now.
    const QString drive = u"/mnt/X"_qs;
    // The test needs this path to be absent, and it lies outside the temporary folder, so the test
    // cannot clear it away itself.
    if (QFileInfo::exists(drive))
        QSKIP("/mnt/X exists on this machine");
    SavedLibrary saved({u"missing:Backup/Shots/One.png"_qs, u"missing:/mnt/X/Shots/Two.png"_qs});
    const QString share = saved.at(u"Backup"_qs);
    // Listed as configured but not as mounted, like a share that is offline. Creating folders at
    // its path would put the file on the local disk, hidden once the share is mounted over it.
    saved.mounts->snapshot.configured << MountTable::Mount{share, u"nfs4"_qs};

    QCOMPARE(saved.restoreFailure(1), GlimpseholdError::destinationMissing(saved.at(u"Backup/Shots"_qs)));
    QCOMPARE(saved.restoreFailure(2), GlimpseholdError::destinationMissing(u"/mnt/X/Shots"_qs));
    QVERIFY(!QFileInfo::exists(share));
    QVERIFY(!QFileInfo::exists(drive));
    QCOMPARE(saved.model().missingExports(), ids({1, 2}));

    QVERIFY(QDir().mkpath(share));
    // With the share mounted, the same restore goes through and may create the "Shots" folder
    // beneath it.
    saved.mounts->mount(share, u"nfs4"_qs);
    QCOMPARE(saved.restore(1), saved.at(u"Backup/Shots/One.png"_qs));
}

void tst_MissingFiles::oneRestorePerRecordAtATime()
{
    SavedLibrary saved({u"missing:Shots/One.png"_qs, u"missing:Shots/Two.png"_qs});
    LibraryModel &model = saved.model();
    QSignalSpy restoring(&model, &LibraryModel::restoringIDsChanged);
    const QUuid one = LibraryFixture::uuid(1);

    // The first write runs off the GUI thread; until it is recorded, the name it takes looks free.
    QCoro::Task<QString> first = model.restoreExport(one);
    QVERIFY(model.isRestoring(one));
    QVERIFY(!model.isRestoring(LibraryFixture::uuid(2)));
    QCOMPARE(restoring.count(), 1);
    // A second restore of the same record is no error: it returns an empty path and leaves the
    // work to the first.
    QCOMPARE(saved.restore(1), QString());
    // Restoring all leaves it to the running write and counts it neither way.
    const LibraryModel::RestoreOutcome all = test::run(model.restoreMissingExports());
    QCOMPARE(all, (LibraryModel::RestoreOutcome{1, {}}));

    QCOMPARE(test::run(std::move(first)), saved.at(u"Shots/One.png"_qs));
    QVERIFY(!model.isRestoring(one));
    // One change when record 1 starts, two when record 2 starts and ends within the restore of
    // all, and one when record 1 ends.
    QCOMPARE(restoring.count(), 4);
    // No "One (2).png" appears, so record 1 was written only once despite three requests.
    QCOMPARE(filesIn(saved.at(u"Shots"_qs)), (QStringList{u"One.png"_qs, u"Two.png"_qs}));
    QVERIFY(model.missingExports().isEmpty());

    // A restore that fails lets go of the record too.
    QVERIFY(QFile::remove(saved.at(u"Shots/One.png"_qs)));
    model.refreshFileStatus();
    saved.library.blockDocument();
    QCOMPARE(saved.restoreFailure(1)->kind(), GlimpseholdError::Kind::exportNotRecorded);
    // If a failed restore kept its claim, every later attempt on this record would return an empty
    // path without doing anything.
    QVERIFY(!model.isRestoring(one));
}

void tst_MissingFiles::restoringAllGoesInIdOrderAndCollectsFailures()
{
    // Records 1 and 3 both miss a "Report" in Shots; the document lists 3 first.
    SavedLibrary saved({u"missing:Shots/Report.jpg"_qs, u"missing:Shots/Two.png"_qs, u"missing:Shots/Report.png"_qs},
                       {3, 2, 1});
    // Record 2 now has no original to restore from; its failure must not keep record 3, which
    // comes after it, from being handled.
    QVERIFY(QFile::remove(saved.original(2)));
    const LibraryModel::RestoreOutcome outcome = test::run(saved.model().restoreMissingExports());
    // Record 3 counts as restored although no second file was written for it.
    QCOMPARE(outcome.restored, 2);
    QCOMPARE(outcome.failures, QStringList{GlimpseholdError::unreadableImage(saved.original(2)).message()});
    // Record 1 came first and took the free name; record 3 then found its file in place.
    QCOMPARE(saved.exportOf(1).filePath, saved.at(u"Shots/Report.png"_qs));
    QCOMPARE(saved.exportOf(3).filePath, saved.at(u"Shots/Report.png"_qs));
    QCOMPARE(saved.model().missingExports(), ids({2}));
}

void tst_MissingFiles::existingExportFollowsAMoveOrNamesTheMissingFile()
{
    SavedLibrary saved({u"Shots/One.png"_qs, u"Shots/Two.png"_qs});
    LibraryModel &model = saved.model();
    QCOMPARE(model.existingExportURL(LibraryFixture::uuid(1)), saved.at(u"Shots/One.png"_qs));

    QVERIFY(move(saved.at(u"Shots/One.png"_qs), saved.at(u"Shots/2026/One.png"_qs)));
    // The lookup follows the move and stores the new path by itself; no refresh is called in
    // between.
    QCOMPARE(model.existingExportURL(LibraryFixture::uuid(1)), saved.at(u"Shots/2026/One.png"_qs));
    QCOMPARE(saved.exportOf(1).filePath, saved.at(u"Shots/2026/One.png"_qs));

    QVERIFY(QFile::remove(saved.at(u"Shots/Two.png"_qs)));
    QCOMPARE(failureOf([&] { model.existingExportURL(LibraryFixture::uuid(2)); }),
             GlimpseholdError::exportMissing(u"Two.png"_qs));
    QCOMPARE(failureOf([&] { model.existingExportURL(LibraryFixture::uuid(9)); }),
             GlimpseholdError::recordUnavailable());
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_MissingFiles)
#include "tst_missingfiles.moc"
