/*
 * Checks how a saved export is found again after its file has been moved, trashed or deleted.
 * ExportLocator::resolve follows one export through its bookmark and can note a failure in a
 * BookmarkMisses. For lost files, placesFor first turns them and a mount table into folders to
 * search, and lookFor then reports which were found or trashed. The tests build real files under a
 * QTemporaryDir, take a bookmark while the file still stands at its saved path, and only then
 * change the disk. Mount tables are written by hand, so one temporary folder can play several file
 * systems.
 */
#include "services/library/ExportLocator.h"

#include "platform/files/BookmarkMisses.h"
#include "platform/files/FileBookmark.h"
#include "platform/files/MountTable.h"

#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <unistd.h>

using namespace glimpsehold;

namespace {

// NewOnly makes this fail when the file already exists, so a test cannot overwrite a file it meant
// to keep. True means that the three bytes were accepted.
bool writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::NewOnly) && file.write("png") == 3;
}

// WriteOnly truncates, so an existing file is replaced, unlike in writeFile. A short write returns
// false.
bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Works for folders as well as files. Within one temporary folder this is a plain rename: the file
// keeps its identity, which is what a bookmark can follow. QFile::rename refuses a target that
// exists and returns false.
bool move(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).path());
    return QFile::rename(from, to);
}

// A saved file in <temp>/Shots with its export; the home Trash is <temp>/data/Trash,
// within reach of the search around the file.
struct SavedFile {
    // Must stay the first member: shots is built from dir, and path from shots, in the order of
    // declaration.
    QTemporaryDir dir;
    QString shots = dir.path() + u"/Shots"_qs;
    QString path = shots + u"/Report.png"_qs;
    ExportInfo info;

    SavedFile()
    {
        // Points the data folder into the temporary folder, so the user's real Trash plays no
        // part. The variable outlives the fixture, and the next SavedFile overwrites it.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + u"/data"_qs));
        writeFile(path);
        // The bookmark describes an existing file, so it is taken after writeFile and before a
        // test moves anything.
        info = ExportInfo{path, shots, QDateTime(QDate(2026, 3, 7), QTime(9, 0), Qt::UTC), FileBookmark::create(path)};
    }
    [[nodiscard]] QString at(const QString &relative) const { return dir.path() + u'/' + relative; }
};

} // namespace

// Qt Test pairs a slot with the slot of the same name ending in _data and runs it once for each
// row that slot adds.
class tst_ExportLocator : public QObject {
    Q_OBJECT
private slots:
    void followsTheSavedFile_data();
    void followsTheSavedFile();
    void staleBookmarkIsRenewed();
    void rememberedMissIsForgottenWhenASearchedFolderChanges();
    void missInTooLargeATreeIsNotRemembered();
    void placesToLookForLostFiles();
    void lostFileIsFoundOrKnownTrashedOnlyOnEvidence_data();
    void lostFileIsFoundOrKnownTrashedOnlyOnEvidence();
    void fileMovedToAnotherFileSystemIsFoundByNameAndBytes_data();
    void fileMovedToAnotherFileSystemIsFoundByNameAndBytes();
};

void tst_ExportLocator::followsTheSavedFile_data()
{
    QTest::addColumn<QString>("movedTo"); // relative to the temporary folder; "-" deletes it
    QTest::addColumn<QString>("foundAt"); // empty: none
    QTest::newRow("renamed") << u"Shots/Final.png"_qs << u"Shots/Final.png"_qs;
    QTest::newRow("into another folder") << u"Other/Report.png"_qs << u"Other/Report.png"_qs;
    // The trashed file still exists and its bookmark still fits it, yet the export must count as
    // gone. A plain search by identity would return the path inside the Trash here.
    QTest::newRow("into the Trash") << u"data/Trash/files/Report.png"_qs << QString();
    QTest::newRow("deleted") << u"-"_qs << QString();
}

void tst_ExportLocator::followsTheSavedFile()
{
    QFETCH(QString, movedTo);
    QFETCH(QString, foundAt);
    SavedFile saved;
    if (movedTo == u"-"_qs)
        QVERIFY(QFile::remove(saved.path));
    else
        QVERIFY(move(saved.path, saved.at(movedTo)));

    // resolve gets the old paths and the old bookmark; nothing tells it where the file went.
    const std::optional<ExportInfo> found = ExportLocator::resolve(saved.info);
    if (foundAt.isEmpty()) {
        // Leaves before the checks below, which dereference the result.
        QCOMPARE(found, std::nullopt);
        return;
    }
    QVERIFY(found);
    QCOMPARE(found->filePath, saved.at(foundAt));
    // The folder has to follow the file: in the row "into another folder" it changes from
    // <temp>/Shots to <temp>/Other.
    QCOMPARE(found->folderPath, QFileInfo(saved.at(foundAt)).path());
    // The time of the save belongs to the export, not to the file's place, so a move leaves it as
    // it was.
    QCOMPARE(found->savedAt, saved.info.savedAt);
}

void tst_ExportLocator::staleBookmarkIsRenewed()
{
    SavedFile saved;
    // Without a bookmark there is no result, even though the file still stands at its saved path.
    // This has to run before the move below, or the missing file alone would explain the empty
    // result.
    QCOMPARE(ExportLocator::resolve(ExportInfo{saved.path, saved.shots, saved.info.savedAt, std::nullopt}),
             std::nullopt);
    const QString renamed = saved.shots + u"/Final.png"_qs;
    QVERIFY(move(saved.path, renamed));
    const std::optional<ExportInfo> found = ExportLocator::resolve(saved.info);
    QVERIFY(found && found->bookmark);
    // The old bookmark was made at Report.png. The caller gets one made for Final.png and can
    // store it in place of the old one.
    QVERIFY(found->bookmark != saved.info.bookmark);
    // The new bookmark finds the file where it is now, without a search.
    QCOMPARE(FileBookmark::resolve(*found->bookmark), (FileBookmark::Resolution{renamed, false}));
}

void tst_ExportLocator::rememberedMissIsForgottenWhenASearchedFolderChanges()
{
    SavedFile saved;
    BookmarkMisses misses;
    // The file survives out of reach, so the first resolve fails without the file being deleted,
    // and the same file can come back later.
    const QString away = saved.at(u"Far/a/b/c/Report.png"_qs); // deeper than the search goes
    QVERIFY(move(saved.path, away));
    // These folders must exist before the miss is recorded. Created later, Archive would change
    // the parent folder, and the test would no longer show that a change deep in the tree is
    // noticed.
    QVERIFY(QDir().mkpath(saved.at(u"Archive/2026/March"_qs)));

    QCOMPARE(ExportLocator::resolve(saved.info, &misses), std::nullopt);
    QVERIFY(misses.contains(*saved.info.bookmark));
    // With nothing changed on disk, revalidating keeps the miss. Without this step, a revalidate
    // that simply dropped everything would pass the check further down.
    misses.revalidate();
    QVERIFY(misses.contains(*saved.info.bookmark));

    // Back deep in the parent's tree: neither the saved folder nor its parent changes.
    QVERIFY(move(away, saved.at(u"Archive/2026/March/Report.png"_qs)));
    // The move changed the folder March, which the failed search had passed through. That is
    // enough to drop the miss.
    misses.revalidate();
    QVERIFY(!misses.contains(*saved.info.bookmark));
    // The same BookmarkMisses is passed again: with the miss gone, resolve searches anew and
    // reaches the file three folders down.
    const std::optional<ExportInfo> found = ExportLocator::resolve(saved.info, &misses);
    QVERIFY(found);
    QCOMPARE(found->filePath, saved.at(u"Archive/2026/March/Report.png"_qs));
}

void tst_ExportLocator::missInTooLargeATreeIsNotRemembered()
{
    SavedFile saved;
    BookmarkMisses misses;
    QVERIFY(QFile::remove(saved.path));
    // The loop includes its upper bound, so it makes one file more than the search may visit. The
    // search has to stop before it has seen the whole tree.
    for (int n = 0; n <= FileBookmark::maxEntriesVisited; ++n)
        QVERIFY(writeFile(saved.shots + u"/File %1.png"_qs.arg(n)));
    QCOMPARE(ExportLocator::resolve(saved.info, &misses), std::nullopt);
    // A search cut short does not prove that the file is absent, so its failure must not be
    // remembered as a miss.
    QCOMPARE(misses.size(), 0);
}

void tst_ExportLocator::placesToLookForLostFiles()
{
    // One system disk, one removable drive and one network share. A path belongs to the deepest
    // mount above it: /media/ann/USB/Shots is on the drive, while /home/ann/Shots is on the mount
    // "/".
    MountTable::Snapshot mounts{{{u"/"_qs, u"ext4"_qs}, {u"/media/ann/USB"_qs, u"vfat"_qs},
                                 {u"/srv/share"_qs, u"nfs4"_qs}},
                                {}};
    // Makes a lost file without bookmark, time of save or library copy, since the choice of places
    // is judged here by folder and searchFar.
    const auto lost = [](const QString &folder, bool searchFar) {
        return ExportLocator::LostFile{QUuid::createUuid(), ExportInfo{folder + u"/R.png"_qs, folder, {}, {}},
                                       searchFar, {}};
    };
    const QString home = u"/home/ann"_qs;
    const QString homeTrash = u"/home/ann/.local/share/Trash"_qs;
    using Folder = TrashedFiles::Folder;

    const ExportLocator::SearchPlaces places = ExportLocator::placesFor(
        {lost(u"/media/ann/USB/Shots"_qs, true), lost(u"/home/ann/Shots"_qs, true), lost(u"/srv/share/Shots"_qs, true)},
        home, homeTrash, 1000, mounts);
    // Each local file system adds two folders, .Trash/<uid> and .Trash-<uid>, here with user id
    // 1000. The second part of a pair is the volume's top folder; it is empty for the home Trash.
    // The comparison also fixes the order, with the home Trash first.
    QCOMPARE(places.trashes, (QList<Folder>{{homeTrash, {}},
                                            {u"/media/ann/USB/.Trash/1000"_qs, u"/media/ann/USB"_qs},
                                            {u"/media/ann/USB/.Trash-1000"_qs, u"/media/ann/USB"_qs},
                                            {u"/.Trash/1000"_qs, u"/"_qs},
                                            {u"/.Trash-1000"_qs, u"/"_qs}}));
    // The home folder first; nothing on a network share.
    QCOMPARE(places.roots, (QStringList{home, u"/media/ann/USB"_qs, u"/"_qs}));
    // By name: the home folder and the drive, which hold some of the files but not all of them.
    QCOMPARE(places.byName, (QStringList{home, u"/media/ann/USB"_qs}));
    // Every file on the system disk: what it moved to is another file system.
    MountTable::Snapshot withShared = mounts;
    // Works on a copy, because the last check below needs the original mounts again.
    withShared.mounted << MountTable::Mount{u"/dev/shm"_qs, u"tmpfs"_qs} << MountTable::Mount{u"/data"_qs, u"xfs"_qs};
    // The one lost file is on "/", so the home folder and "/" drop out and the other three local
    // mounts remain. The network share stays out here too.
    QCOMPARE(ExportLocator::placesFor({lost(u"/home/ann/Shots"_qs, true)}, home, homeTrash, 1000, withShared).byName,
             (QStringList{u"/media/ann/USB"_qs, u"/dev/shm"_qs, u"/data"_qs}));
    // Files not searched far: their Trash folders only.
    QCOMPARE(ExportLocator::placesFor({lost(u"/home/ann/Shots"_qs, false)}, home, homeTrash, 1000, mounts).roots,
             QStringList());
}

// Each row states what happens to the file, what is known about it, and the verdict that this
// evidence allows. "unknown" means that the file is reported neither as found nor as trashed.
void tst_ExportLocator::lostFileIsFoundOrKnownTrashedOnlyOnEvidence_data()
{
    QTest::addColumn<QString>("fate");
    QTest::addColumn<bool>("bookmarked");
    QTest::addColumn<bool>("searchFar");
    QTest::addColumn<QString>("verdict"); // trashed, found, or unknown

    QTest::newRow("home Trash: its own file") << u"home trash"_qs << true << false << u"trashed"_qs;
    // Path and date in the info file would fit, but the bookmark shows that the trashed file is a
    // different one.
    QTest::newRow("home Trash: another file from its path") << u"home trash, other file"_qs << true << false
                                                            << u"unknown"_qs;
    // Here the bookmark alone is the evidence: it recognises the file although nothing records
    // where it came from.
    QTest::newRow("home Trash without an info file") << u"home trash, no info"_qs << true << false
                                                     << u"trashed"_qs;
    QTest::newRow("home Trash: its folder") << u"folder in home trash"_qs << true << false << u"trashed"_qs;
    QTest::newRow("volume Trash, relative path") << u"volume trash"_qs << true << false << u"trashed"_qs;
    QTest::newRow("volume Trash that is a link") << u"volume trash link"_qs << true << false << u"unknown"_qs;
    // Without a bookmark, path and date decide. The save was 3600 seconds ago and the deletion 60
    // seconds ago, so the trashed file can be the saved one.
    QTest::newRow("no bookmark, trashed after the save") << u"home trash"_qs << false << false << u"trashed"_qs;
    // Trashed 7200 seconds ago, an hour before the save: whatever lies in the Trash from that path
    // was an earlier file.
    QTest::newRow("no bookmark, trashed before the save") << u"home trash, before"_qs << false << false
                                                          << u"unknown"_qs;
    QTest::newRow("moved far, searched far") << u"far"_qs << true << true << u"found"_qs;
    // The same move as in the row above, but without searchFar there are no roots to search, so
    // the file stays unknown.
    QTest::newRow("moved far, searched before") << u"far"_qs << true << false << u"unknown"_qs;
    QTest::newRow("moved far, into a hidden folder") << u"hidden"_qs << true << true << u"unknown"_qs;
    QTest::newRow("deleted") << u"deleted"_qs << true << true << u"unknown"_qs;
}

// <temp> is the file system's top, <temp>/home the home folder with its Trash.
void tst_ExportLocator::lostFileIsFoundOrKnownTrashedOnlyOnEvidence()
{
    QFETCH(QString, fate);
    QFETCH(bool, bookmarked);
    QFETCH(bool, searchFar);
    QFETCH(QString, verdict);
    QTemporaryDir dir;
    const QString top = dir.path();
    const QString home = top + u"/home"_qs;
    const QString homeTrash = home + u"/.local/share/Trash"_qs;
    const QString shots = home + u"/Shots"_qs;
    const QString path = shots + u"/Report.png"_qs;
    QVERIFY(writeFile(path));
    const QDateTime savedAt = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // Built before the file's fate is carried out, because the bookmark needs the file at its
    // saved path.
    const ExportLocator::LostFile lost{QUuid::createUuid(),
                                       ExportInfo{path, shots, savedAt,
                                                  bookmarked ? FileBookmark::create(path) : std::nullopt},
                                       searchFar, {}};
    // Trashes a file or folder as a desktop does: the item goes to files/, and info/ gets a record
    // under the same name with the ending .trashinfo. The deletion date is written in local time
    // without an offset, as the Trash format has it, while savedAt is in UTC.
    const auto trash = [&](const QString &from, const QString &trashFolder, const QByteArray &pathEntry,
                           qint64 secondsAgo = 60) {
        const QString name = QFileInfo(from).fileName();
        QVERIFY(move(from, trashFolder + u"/files/"_qs + name));
        const QByteArray date = QDateTime::currentDateTime().addSecs(-secondsAgo).toString(Qt::ISODate).toLatin1();
        QVERIFY(writeFileBytes(trashFolder + u"/info/"_qs + name + u".trashinfo"_qs,
                               "[Trash Info]\nPath=" + pathEntry + "\nDeletionDate=" + date + "\n"));
    };
    // Slashes are exempt from the encoding, so the entry remains a readable absolute path.
    const QByteArray encodedPath = QUrl::toPercentEncoding(path, "/");
    // The user id has to be the one given to placesFor below, or this folder would not be among
    // the places searched.
    const QString volumeTrash = top + u"/.Trash-"_qs + QString::number(::getuid());

    if (fate == u"home trash"_qs) {
        trash(path, homeTrash, encodedPath);
    } else if (fate == u"home trash, before"_qs) {
        trash(path, homeTrash, encodedPath, 2 * 3600);
    } else if (fate == u"home trash, other file"_qs) {
        // The original is moved away rather than deleted. While it exists, the new file at the
        // same path cannot be given its inode number and be mistaken for it.
        QVERIFY(move(path, top + u"/Elsewhere/.hidden/Report.png"_qs));
        QVERIFY(writeFile(path));
        trash(path, homeTrash, encodedPath);
    } else if (fate == u"home trash, no info"_qs) {
        QVERIFY(move(path, homeTrash + u"/files/Report.png"_qs));
    } else if (fate == u"folder in home trash"_qs) {
        // Only the folder has a record, Shots.trashinfo. The saved file now lies at
        // files/Shots/Report.png, so its origin has to be worked out from the folder's path.
        trash(shots, homeTrash, QUrl::toPercentEncoding(shots, "/"));
    } else if (fate == u"volume trash"_qs) {
        // In a volume's Trash the path is relative to the volume's top: home/Shots/Report.png
        // under <temp> gives the saved path again.
        trash(path, volumeTrash, "home/Shots/Report.png");
    } else if (fate == u"volume trash link"_qs) {
        QVERIFY(QDir().mkpath(top + u"/Planted"_qs));
        // The Trash folder's name becomes a link to Planted, and the helper then writes through
        // it. The content equals that of the row before, so the link alone makes the difference in
        // the verdict.
        QVERIFY(QFile::link(top + u"/Planted"_qs, volumeTrash));
        trash(path, volumeTrash, "home/Shots/Report.png");
    } else if (fate == u"far"_qs) {
        QVERIFY(move(path, top + u"/Elsewhere/2026/March/Report.png"_qs));
    } else if (fate == u"hidden"_qs) {
        QVERIFY(move(path, top + u"/Elsewhere/.cache/Report.png"_qs));
    } else {
        QVERIFY(QFile::remove(path));
    }

    // Listing <temp> as a mount makes it the top of a volume, which is where the volume's Trash is
    // looked for.
    MountTable::Snapshot mounts{{{u"/"_qs, u"ext4"_qs}, {top, u"ext4"_qs}}, {}};
    const ExportLocator::SearchPlaces places = ExportLocator::placesFor({lost}, home, homeTrash, ::getuid(), mounts);
    const ExportLocator::LostFileSearch result = ExportLocator::lookFor({lost}, places);
    // Both memberships are compared in every row, so "unknown" requires that both are false, and a
    // trashed file may not be reported as found too.
    QCOMPARE(result.trashed.contains(lost.id), verdict == u"trashed"_qs);
    QCOMPARE(result.found.contains(lost.id), verdict == u"found"_qs);
    if (verdict == u"found"_qs)
        QCOMPARE(result.found.value(lost.id), top + u"/Elsewhere/2026/March/Report.png"_qs);
}

// A match needs both the name and the bytes. The last rows each spoil one condition: other bytes,
// a hidden folder, or another name.
void tst_ExportLocator::fileMovedToAnotherFileSystemIsFoundByNameAndBytes_data()
{
    QTest::addColumn<QString>("copy"); // what stands on the other file system
    QTest::addColumn<bool>("found");
    QTest::newRow("the saved PNG") << u"same"_qs << true;
    QTest::newRow("deep in folders") << u"deep"_qs << true;
    QTest::newRow("another picture of that name") << u"other bytes"_qs << false;
    QTest::newRow("in a hidden folder") << u"hidden"_qs << false;
    QTest::newRow("renamed") << u"renamed"_qs << false;
}

// A move to another file system is a copy: a file of its own, with the
// saved file's name and the very bytes saved from the library copy.
void tst_ExportLocator::fileMovedToAnotherFileSystemIsFoundByNameAndBytes()
{
    QFETCH(QString, copy);
    QFETCH(bool, found);
    QTemporaryDir dir;
    const QString home = dir.path() + u"/home"_qs;
    const QString shots = home + u"/Shots"_qs;
    const QString drive = dir.path() + u"/drive"_qs;
    const QString libraryCopy = dir.path() + u"/Library/Originals/ABC.png"_qs;
    // A small real picture, written once as the library copy; its bytes are read back below to
    // serve as the exported file.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QVERIFY(QDir().mkpath(QFileInfo(libraryCopy).path()) && image.save(libraryCopy, "PNG"));
    QFile original(libraryCopy);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray png = original.readAll();
    const QString savedPath = shots + u"/Report.png"_qs;
    // There is no bookmark, and no file is ever made at savedPath. What remains to go by is the
    // name Report.png and the content of libraryCopy.
    const ExportLocator::LostFile lost{QUuid::createUuid(), ExportInfo{savedPath, shots, {}, {}}, true, libraryCopy};

    QString destination = drive + u"/Report.png"_qs;
    QByteArray bytes = png;
    if (copy == u"deep"_qs)
        destination = drive + u"/Backup/2026/March/Report.png"_qs;
    else if (copy == u"other bytes"_qs)
        bytes = png + "tail";
    else if (copy == u"hidden"_qs)
        destination = drive + u"/.cache/Report.png"_qs;
    else if (copy == u"renamed"_qs)
        destination = drive + u"/Final.png"_qs;
    QVERIFY(writeFileBytes(destination, bytes));

    // The drive is a file system of its own, the home folder on the system's.
    const MountTable::Snapshot mounts{{{u"/"_qs, u"ext4"_qs}, {drive, u"vfat"_qs}}, {}};
    const ExportLocator::SearchPlaces places =
        ExportLocator::placesFor({lost}, home, home + u"/.local/share/Trash"_qs, ::getuid(), mounts);
    // The saved path falls under "/" in this table, so the drive is the one other file system to
    // search by name.
    QCOMPARE(places.byName, QStringList{drive});
    const ExportLocator::LostFileSearch result = ExportLocator::lookFor({lost}, places);
    QVERIFY(result.trashed.isEmpty());
    // value() gives an empty string for an absent id, so one comparison covers both the rows with
    // a match and those without.
    QCOMPARE(result.found.value(lost.id), found ? destination : QString());
}

// The .moc include below is needed because a class with Q_OBJECT is defined in this .cpp instead
// of a header.
GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_ExportLocator)
#include "tst_exportlocator.moc"
