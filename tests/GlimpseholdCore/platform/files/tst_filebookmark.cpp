/*
 * Checks that a file bookmark still leads to its file after renames, moves and replacement, and
 * that damaged bookmark bytes lead nowhere. The tests build a small folder tree in a temporary
 * directory, create a bookmark, change the tree or the bytes, and compare what resolve returns. A
 * result carries the path and a stale mark, which is expected when the file was moved or replaced.
 * The byte tests edit a good bookmark at fixed offsets, so they depend on its binary layout.
 */
#include "platform/files/FileBookmark.h"

#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace glimpsehold;

namespace glimpsehold::FileBookmark {
// QTest finds this by argument-dependent lookup, so it must stay in the namespace of Resolution.
// QTest frees the result with delete[], which is why qstrdup makes the copy.
char *toString(const Resolution &resolution)
{
    return qstrdup(qPrintable(resolution.path + (resolution.isStale ? u" (stale)"_qs : QString())));
}
} // namespace glimpsehold::FileBookmark

namespace {

// A folder tree made from relative paths; a path ending in "/" is a folder.
class Tree {
public:
    explicit Tree(const QStringList &paths)
    {
        for (const QString &path : paths) {
            if (path.endsWith(u'/')) {
                QDir().mkpath(at(path));
            } else {
                // Opening a file does not create its parent folders, so they are made first.
                QDir().mkpath(QFileInfo(at(path)).path());
                QFile file(at(path));
                file.open(QIODevice::NewOnly);
                file.write(path.toUtf8());
            }
        }
    }
    // Cleaning drops a trailing slash and doubled separators, so these paths can be compared as
    // strings with resolved ones.
    [[nodiscard]] QString at(const QString &relative) const { return QDir::cleanPath(m_root.filePath(relative)); }
    bool move(const QString &from, const QString &to) const
    {
        // The rename fails when the target folder does not exist, and several rows move into
        // folders the tree did not start with.
        QDir().mkpath(QFileInfo(at(to)).path());
        return QFile::rename(at(from), at(to));
    }

private:
    QTemporaryDir m_root;
};

} // namespace

class tst_FileBookmark : public QObject {
    Q_OBJECT
private slots:
    void followsTheFile_data();
    void followsTheFile();
    void fileReplacedInPlaceFollowsTheName();
    void damagedBytesResolveToNothing_data();
    void damagedBytesResolveToNothing();

private:
    // Kept as a member because the data function returns before the rows run. A local tree would
    // delete the file, and damaged bytes would then resolve to nothing for the wrong reason.
    std::unique_ptr<Tree> m_damaged; // the file the damaged bookmarks were made for stays
};

void tst_FileBookmark::followsTheFile_data()
{
    QTest::addColumn<QString>("movedTo"); // empty: left where it was
    QTest::addColumn<QString>("foundAt"); // empty: not found
    QTest::newRow("in place") << QString() << u"Pictures/Shots/Report.png"_qs;
    QTest::newRow("renamed") << u"Pictures/Shots/Final.png"_qs << u"Pictures/Shots/Final.png"_qs;
    QTest::newRow("moved into a sibling folder") << u"Pictures/Other/Report.png"_qs << u"Pictures/Other/Report.png"_qs;
    // The file ends up three folders below Pictures (Shots, 2026, Q1) and is still found; the row
    // with a/b/c/d, four folders below, is not.
    QTest::newRow("moved into a subfolder") << u"Pictures/Shots/2026/Q1/R.png"_qs << u"Pictures/Shots/2026/Q1/R.png"_qs;
    QTest::newRow("renamed hidden") << u"Pictures/Shots/.Report.png"_qs << u"Pictures/Shots/.Report.png"_qs;
    // Out of reach
    QTest::newRow("inside a hidden folder") << u"Pictures/.Trash-0/files/Report.png"_qs << QString();
    QTest::newRow("deeper than the search") << u"Pictures/a/b/c/d/Report.png"_qs << QString();
    QTest::newRow("far away") << u"Elsewhere/x/Report.png"_qs << QString();
    // Linked lies outside Pictures and is reachable from there through the link Pictures/Link,
    // which the search does not follow.
    QTest::newRow("behind a symbolic link") << u"Linked/Report.png"_qs << QString();
    // The dash is no path but tells the test to delete the file.
    QTest::newRow("deleted") << u"-"_qs << QString();
}

void tst_FileBookmark::followsTheFile()
{
    QFETCH(QString, movedTo);
    QFETCH(QString, foundAt);
    // Other.png and "Report (2).png" are decoys: resolving must not settle for a neighbour or a
    // similar name once the file is gone.
    Tree tree({u"Pictures/Shots/Report.png"_qs, u"Pictures/Shots/Other.png"_qs, u"Pictures/Other/Report (2).png"_qs,
               u"Linked/"_qs});
    QVERIFY(QFile::link(tree.at(u"Linked"_qs), tree.at(u"Pictures/Link"_qs)));
    const auto bookmark = FileBookmark::create(tree.at(u"Pictures/Shots/Report.png"_qs));
    QVERIFY(bookmark);
    if (movedTo == u"-"_qs)
        QVERIFY(QFile::remove(tree.at(u"Pictures/Shots/Report.png"_qs)));
    else if (!movedTo.isEmpty())
        QVERIFY(tree.move(u"Pictures/Shots/Report.png"_qs, movedTo));

    const auto resolved = FileBookmark::resolve(*bookmark);

    if (foundAt.isEmpty())
        QCOMPARE(resolved, std::nullopt);
    else
        QCOMPARE(resolved, (FileBookmark::Resolution{tree.at(foundAt), !movedTo.isEmpty()}));
}

void tst_FileBookmark::fileReplacedInPlaceFollowsTheName()
{
    // Editors often save through a new file renamed over the old one.
    Tree tree({u"Shots/Report.png"_qs, u"Shots/edited.tmp"_qs});
    const auto bookmark = FileBookmark::create(tree.at(u"Shots/Report.png"_qs));
    QVERIFY(bookmark);
    QVERIFY(QFile::remove(tree.at(u"Shots/Report.png"_qs)));
    QVERIFY(tree.move(u"Shots/edited.tmp"_qs, u"Shots/Report.png"_qs));

    // The path is unchanged, yet the result is stale, because a different file now stands under
    // that name.
    QCOMPARE(FileBookmark::resolve(*bookmark), (FileBookmark::Resolution{tree.at(u"Shots/Report.png"_qs), true}));
    QCOMPARE(FileBookmark::create(tree.at(u"Shots/missing.png"_qs)), std::nullopt);
}

void tst_FileBookmark::damagedBytesResolveToNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    m_damaged = std::make_unique<Tree>(QStringList{u"Report.png"_qs});
    const QByteArray good = FileBookmark::create(m_damaged->at(u"Report.png"_qs)).value();
    // Proves the unedited bytes resolve, so the failures in the rows come from the edits.
    QVERIFY(FileBookmark::resolve(good));
    // The fields before the path length add up to 36 bytes, so the length sits at offset 36 and
    // the path starts at 40. The version is at offset 4 and the flags at 6; inserting a field
    // means changing these offsets too.
    const qsizetype pathLengthAt = 4 + 2 + 2 + 4 + 4 + 8 + 8 + 4;

    QTest::newRow("empty") << QByteArray();
    // The explicit size keeps the zero bytes; without it the array would end after "book".
    QTest::newRow("other data") << QByteArray("book\0\0\0\0mark", 12);
    QTest::newRow("magic only") << good.left(4);
    QTest::newRow("truncated") << good.chopped(1);
    QTest::newRow("trailing byte") << good + 'x';
    QTest::newRow("newer version") << QByteArray(good).replace(4, 2, QByteArray::fromHex("0002"));
    QTest::newRow("unknown flag") << QByteArray(good).replace(6, 2, QByteArray::fromHex("0003"));
    // The largest 32-bit length with few bytes behind it: adding it to an offset in 32 bits would
    // wrap round, and the path must not be read past the end.
    QTest::newRow("huge path length") << QByteArray(good).replace(pathLengthAt, 4, QByteArray::fromHex("FFFFFFFF"));
    // Length 0 with nothing after it is consistent in itself, so the empty path has to be the
    // reason for refusal.
    QTest::newRow("zero path length") << good.left(pathLengthAt) + QByteArray(4, '\0');
    // The length is big-endian and matches the one byte that follows, leaving the missing leading
    // slash as the fault.
    QTest::newRow("relative path") << good.left(pathLengthAt) + QByteArray::fromHex("00000001") + "x";
    // Three bytes as announced, starting with a slash. A reader treating them as a C string would
    // see just "/", which exists.
    QTest::newRow("NUL in the path") << good.left(pathLengthAt) + QByteArray::fromHex("00000003") + QByteArray("/\0x", 3);
}

void tst_FileBookmark::damagedBytesResolveToNothing()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(FileBookmark::resolve(bytes), std::nullopt);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_FileBookmark)
#include "tst_filebookmark.moc"
