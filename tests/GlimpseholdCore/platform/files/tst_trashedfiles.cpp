/*
 * Checks how trash folders are located, read and used to put a file back, working on real files in
 * temporary folders. The parseInfo rows need only bytes; the tests that read or restore items
 * first build a trash folder with trashByHand and then ask items, find or putBack about it. A
 * fingerprint ties a trashed item to the file that was saved, so it has to be taken while that
 * file still stands at its first path. The helper and the info text carry the same fixed date,
 * which lets whole items be compared.
 */
#include "platform/files/TrashedFiles.h"

#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <sys/stat.h>

using namespace glimpsehold;
using TrashedFiles::Fingerprint;
using TrashedFiles::Folder;
using TrashedFiles::Item;

namespace {

// Makes the parent folders first, so a test may name a path in a folder that is not there yet.
// WriteOnly empties an existing file before the bytes go in, and a short write counts as failure.
bool writeFile(const QString &path, const QByteArray &bytes = "png")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A time point five seconds ahead, passed to items and find as their last argument. It comes from
// the steady clock, so setting the wall clock during a run does not move it.
auto later()
{
    return std::chrono::steady_clock::now() + std::chrono::seconds(5);
}

// The path goes in exactly as given: the caller percent-encodes what needs it, and a row can pass
// %00 or a date that is no date.
QByteArray info(const QByteArray &path, const QByteArray &date = "2026-03-07T10:15:00")
{
    return "[Trash Info]\nPath=" + path + "\nDeletionDate=" + date + "\n";
}

// Trashes `file` by hand, as the freedesktop.org rules lay it out, under `name`.
Item trashByHand(const QString &file, const Folder &trash, const QString &name, const QByteArray &pathEntry)
{
    // The two halves belong together by name: files/Report.png goes with
    // info/Report.png.trashinfo. The date must stay equal to the default in info(), or the item
    // would no longer match what is read back from the disk.
    Item item{trash.path + u"/files/"_qs + name, trash.path + u"/info/"_qs + name + u".trashinfo"_qs,
              QDir::cleanPath(file), QDateTime(QDate(2026, 3, 7), QTime(10, 15))};
    // The rename below makes no folders, so files has to exist by then; writeFile makes info by
    // itself.
    QDir().mkpath(trash.path + u"/files"_qs);
    writeFile(item.info, info(pathEntry));
    // Moved and not copied, because a rename leaves the fingerprint equal, and find has to
    // recognise the file by it.
    QFile::rename(file, item.file);
    return item;
}

} // namespace

// Qt Test runs each slot that has a twin ending in _data once for every row the twin adds, and the
// other slots once.
class tst_TrashedFiles : public QObject {
    Q_OBJECT
private slots:
    void foldersOfAVolume();
    void infoFiles_data();
    void infoFiles();
    void itemsOfAVolumeTrashOnlyWhereItMayBeRead_data();
    void itemsOfAVolumeTrashOnlyWhereItMayBeRead();
    void fingerprintTellsAChangedFile();
    void putBackNeverReplacesAndLeavesNoInfo();
};

void tst_TrashedFiles::foldersOfAVolume()
{
    // The order is part of the result: the volume test below takes the shared folder at index 1
    // and the user's own at index 2. The slash that ends the mount path is dropped, or the names
    // would hold two in a row. The home Trash has an empty top folder, as its info files hold
    // absolute paths.
    QCOMPARE(TrashedFiles::foldersFor(u"/media/ann/USB/"_qs, u"/home/ann/.local/share/Trash"_qs, 1000),
             (QList<Folder>{{u"/home/ann/.local/share/Trash"_qs, {}},
                            {u"/media/ann/USB/.Trash/1000"_qs, u"/media/ann/USB"_qs},
                            {u"/media/ann/USB/.Trash-1000"_qs, u"/media/ann/USB"_qs}}));
    // Without a volume there is no place for the other two, so only the home Trash is left.
    QCOMPARE(TrashedFiles::foldersFor(QString(), u"/home/ann/.local/share/Trash"_qs, 1000).size(), 1);
}

void tst_TrashedFiles::infoFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("original"); // empty: not an info file
    QTest::addColumn<bool>("dated");

    QTest::newRow("absolute") << info("/home/ann/Shots/Report.png") << QString() << u"/home/ann/Shots/Report.png"_qs
                              << true;
    // %C3%A9 is one letter, é, as two UTF-8 bytes, so the escapes have to be turned into bytes
    // before the bytes are read as text.
    QTest::newRow("percent-encoded") << info("/home/ann/My%20Shots/R%C3%A9sum%C3%A9%20%282%29.png") << QString()
                                     << u"/home/ann/My Shots/Résumé (2).png"_qs << true;
    // On a volume the path starts from the top folder: /media/ann/USB and Shots/Report.png are
    // joined.
    QTest::newRow("relative, on a volume") << info("Shots/Report.png") << u"/media/ann/USB"_qs
                                           << u"/media/ann/USB/Shots/Report.png"_qs << true;
    // With no top folder a relative path has nothing to start from, so the info file is refused as
    // a whole.
    QTest::newRow("relative, in the home Trash") << info("Shots/Report.png") << QString() << QString() << false;
    // A name may start with a colon; Qt takes such a path for one of its resources.
    QTest::newRow("relative from a colon, on a volume") << info(":Shots/Report.png") << u"/media/ann/USB"_qs
                                                        << u"/media/ann/USB/:Shots/Report.png"_qs << true;
    QTest::newRow("relative from a colon, in the home Trash") << info(":Shots/Report.png") << QString() << QString()
                                                              << false;
    // The dot-dots are resolved, not refused: Shots/../../ann climbs to /home and comes down again
    // to /home/ann.
    QTest::newRow("climbing out") << info("/home/ann/Shots/../../ann/Report.png") << QString()
                                  << u"/home/ann/Report.png"_qs << true;
    // A missing or unreadable date does not cost the item, only its deletedAt.
    QTest::newRow("without a date") << QByteArray("[Trash Info]\nPath=/a/b.png\n") << QString() << u"/a/b.png"_qs
                                    << false;
    QTest::newRow("unreadable date") << info("/a/b.png", "yesterday") << QString() << u"/a/b.png"_qs << false;
    QTest::newRow("another group") << QByteArray("[Desktop Entry]\nPath=/a/b.png\n") << QString() << QString()
                                   << false;
    QTest::newRow("no path") << QByteArray("[Trash Info]\nDeletionDate=2026-03-07T10:15:00\n") << QString()
                             << QString() << false;
    // %00 decodes to a NUL, where a C string ends: a system call would take the path for /a/b.
    QTest::newRow("nul byte") << info("/a/b%00.png") << QString() << QString() << false;
}

void tst_TrashedFiles::infoFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, top);
    QFETCH(QString, original);
    QFETCH(bool, dated);

    const std::optional<Item> item = TrashedFiles::parseInfo(bytes, top);
    QCOMPARE(item.has_value(), !original.isEmpty());
    if (!item)
        return;
    QCOMPARE(item->originalPath, original);
    QCOMPARE(item->deletedAt.has_value(), dated);
    if (dated)
        QCOMPARE(*item->deletedAt, QDateTime(QDate(2026, 3, 7), QTime(10, 15)));
}

void tst_TrashedFiles::itemsOfAVolumeTrashOnlyWhereItMayBeRead_data()
{
    // The layout text steers the test: its start picks the folder, and "own link" and "shared
    // sticky" each add one step.
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("read");
    QTest::newRow("own Trash folder") << u"own"_qs << true;
    QTest::newRow("own Trash folder is a link") << u"own link"_qs << false;
    QTest::newRow("shared Trash, sticky") << u"shared sticky"_qs << true;
    QTest::newRow("shared Trash, not sticky") << u"shared"_qs << false;
}

// Anyone may write on a removable disk: a Trash folder there that is a link,
// or a shared one without the sticky bit, is not the user's.
void tst_TrashedFiles::itemsOfAVolumeTrashOnlyWhereItMayBeRead()
{
    QFETCH(QString, layout);
    QFETCH(bool, read);
    QTemporaryDir volume;
    const QString top = volume.path();
    const QString saved = top + u"/Shots/Report.png"_qs;
    QVERIFY(writeFile(saved));
    const QList<Folder> folders = TrashedFiles::foldersFor(top, volume.path() + u"/home-trash"_qs, 1000);
    // Index 0 is the home Trash, which this test does not read.
    const Folder shared = folders.at(1);
    const Folder own = folders.at(2);

    Folder trash = layout.startsWith(u"shared"_qs) ? shared : own;
    // The link has to stand before trashByHand runs. The item is then written through it into
    // elsewhere, so the Trash folder looks complete and the link alone is the reason to refuse it.
    if (layout == u"own link"_qs) {
        QVERIFY(QDir().mkpath(top + u"/elsewhere"_qs));
        QVERIFY(QFile::link(top + u"/elsewhere"_qs, own.path));
    }
    const Item item = trashByHand(saved, trash, u"Report.png"_qs, "Shots/Report.png");
    // 01777 is the sticky bit with full access for everyone. It goes on .Trash, the parent that
    // users share, and not on the folder 1000 inside it.
    if (layout == u"shared sticky"_qs)
        QCOMPARE(::chmod(QFile::encodeName(top + u"/.Trash"_qs).constData(), 01777), 0);

    const TrashedFiles::Listing listing = TrashedFiles::items(trash, later());
    QCOMPARE(listing.isReadable, read);
    // The relative entry has to come back as the full path on the volume. A refused folder gives
    // no items, and isReadable tells it from a Trash that is merely empty.
    QCOMPARE(listing.items, read ? QList<Item>{item} : QList<Item>{});
}

void tst_TrashedFiles::fingerprintTellsAChangedFile()
{
    QTemporaryDir dir;
    const QString path = dir.path() + u"/Report.png"_qs;
    QVERIFY(writeFile(path));
    const std::optional<Fingerprint> fingerprint = Fingerprint::of(path);
    QVERIFY(fingerprint);
    // A fingerprint survives being written out as text and read again. Text with a word where a
    // number belongs, or no text, gives none instead of a fingerprint with made-up fields.
    QCOMPARE(Fingerprint::decoded(fingerprint->encoded()), fingerprint);
    QCOMPARE(Fingerprint::decoded("file 1 2 three 4"), std::nullopt);
    QCOMPARE(Fingerprint::decoded(""), std::nullopt);

    QVERIFY(QFile::rename(path, dir.path() + u"/Moved.png"_qs));
    QCOMPARE(Fingerprint::of(dir.path() + u"/Moved.png"_qs), fingerprint); // a move is no change
    // "edited" has six bytes where "png" had three, so the change does not rest on the file's time
    // alone.
    QVERIFY(writeFile(dir.path() + u"/Moved.png"_qs, "edited"));
    QVERIFY(Fingerprint::of(dir.path() + u"/Moved.png"_qs) != fingerprint);
    // The first path is free since the rename, and the link leads to a file that exists, so a
    // missing target cannot be what makes the next check give none.
    QVERIFY(QFile::link(dir.path() + u"/Moved.png"_qs, path));
    QCOMPARE(Fingerprint::of(path), std::nullopt); // a link is never taken for the file
}

void tst_TrashedFiles::putBackNeverReplacesAndLeavesNoInfo()
{
    QTemporaryDir dir;
    const Folder home{dir.path() + u"/Trash"_qs, {}};
    const QString saved = dir.path() + u"/Shots/Report.png"_qs;
    QVERIFY(writeFile(saved));
    // Both trashed files will name the same path and the same date, so find needs the fingerprint
    // to tell them apart.
    const Fingerprint fingerprint = *Fingerprint::of(saved);
    // An older item from the same path comes first in the listing's way, and is not ours.
    QVERIFY(writeFile(dir.path() + u"/older.png"_qs, "older"));
    trashByHand(dir.path() + u"/older.png"_qs, home, u"Report.2.png"_qs, QFile::encodeName(saved));
    const Item item = trashByHand(saved, home, u"Report.png"_qs, QFile::encodeName(saved));

    // Path and fingerprint must both fit: the right fingerprint under another path finds nothing.
    QCOMPARE(TrashedFiles::find({home}, saved, fingerprint, later()), item);
    QCOMPARE(TrashedFiles::find({home}, dir.path() + u"/Other/Report.png"_qs, fingerprint, later()), std::nullopt);

    // Something stands at the path: nothing moves.
    QVERIFY(writeFile(saved, "the user's own"));
    QCOMPARE(TrashedFiles::putBack(item, FileCalls::system()), TrashedFiles::PutBack::nameTaken);
    // A refused put-back keeps both halves. Without its info file the item would no longer know
    // where it came from.
    QVERIFY(QFile::exists(item.file) && QFile::exists(item.info));

    // Its folder deleted meanwhile: made again.
    QVERIFY(QDir(dir.path() + u"/Shots"_qs).removeRecursively());
    QCOMPARE(TrashedFiles::putBack(item, FileCalls::system()), TrashedFiles::PutBack::done);
    // The trashed bytes are back, not the ones that stood at the path for a while.
    QCOMPARE(Fingerprint::of(saved), fingerprint);
    QVERIFY(!QFile::exists(item.file));
    QVERIFY(!QFile::exists(item.info));
    // Only the restored item's info is removed; the older item keeps its own, though it names the
    // same path.
    QCOMPARE(QDir(home.path + u"/info"_qs).entryList(QDir::Files), QStringList{u"Report.2.png.trashinfo"_qs});
}

// The .moc file below holds the code that moc makes for a Q_OBJECT class declared in a source
// file; without it the test does not link.
GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_TrashedFiles)
#include "tst_trashedfiles.moc"
