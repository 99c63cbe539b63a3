#include "services/library/ExportLocator.h"

#include "platform/BookmarkMisses.h"
#include "platform/FileBookmark.h"

#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace glimpsehold;

namespace {

bool writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::NewOnly) && file.write("png") == 3;
}

bool move(const QString &from, const QString &to)
{
    QDir().mkpath(QFileInfo(to).path());
    return QFile::rename(from, to);
}

// A saved file in <temp>/Shots with its export; the home Trash is <temp>/data/Trash,
// within reach of the search around the file.
struct SavedFile {
    QTemporaryDir dir;
    QString shots = dir.path() + u"/Shots"_qs;
    QString path = shots + u"/Report.png"_qs;
    ExportInfo info;

    SavedFile()
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + u"/data"_qs));
        writeFile(path);
        info = ExportInfo{path, shots, QDateTime(QDate(2026, 3, 7), QTime(9, 0), Qt::UTC), FileBookmark::create(path)};
    }
    [[nodiscard]] QString at(const QString &relative) const { return dir.path() + u'/' + relative; }
};

} // namespace

class tst_ExportLocator : public QObject {
    Q_OBJECT
private slots:
    void followsTheSavedFile_data();
    void followsTheSavedFile();
    void staleBookmarkIsRenewed();
    void rememberedMissIsForgottenWhenASearchedFolderChanges();
    void missInTooLargeATreeIsNotRemembered();
};

void tst_ExportLocator::followsTheSavedFile_data()
{
    QTest::addColumn<QString>("movedTo"); // relative to the temporary folder; "-" deletes it
    QTest::addColumn<QString>("foundAt"); // empty: none
    QTest::newRow("renamed") << u"Shots/Final.png"_qs << u"Shots/Final.png"_qs;
    QTest::newRow("into another folder") << u"Other/Report.png"_qs << u"Other/Report.png"_qs;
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

    const std::optional<ExportInfo> found = ExportLocator::resolve(saved.info);
    if (foundAt.isEmpty()) {
        QCOMPARE(found, std::nullopt);
        return;
    }
    QVERIFY(found);
    QCOMPARE(found->filePath, saved.at(foundAt));
    QCOMPARE(found->folderPath, QFileInfo(saved.at(foundAt)).path());
    QCOMPARE(found->savedAt, saved.info.savedAt);
}

void tst_ExportLocator::staleBookmarkIsRenewed()
{
    SavedFile saved;
    QCOMPARE(ExportLocator::resolve(ExportInfo{saved.path, saved.shots, saved.info.savedAt, std::nullopt}),
             std::nullopt);
    const QString renamed = saved.shots + u"/Final.png"_qs;
    QVERIFY(move(saved.path, renamed));
    const std::optional<ExportInfo> found = ExportLocator::resolve(saved.info);
    QVERIFY(found && found->bookmark);
    QVERIFY(found->bookmark != saved.info.bookmark);
    // The new bookmark finds the file where it is now, without a search.
    QCOMPARE(FileBookmark::resolve(*found->bookmark), (FileBookmark::Resolution{renamed, false}));
}

void tst_ExportLocator::rememberedMissIsForgottenWhenASearchedFolderChanges()
{
    SavedFile saved;
    BookmarkMisses misses;
    const QString away = saved.at(u"Far/a/b/c/Report.png"_qs); // deeper than the search goes
    QVERIFY(move(saved.path, away));
    QVERIFY(QDir().mkpath(saved.at(u"Archive/2026/March"_qs)));

    QCOMPARE(ExportLocator::resolve(saved.info, &misses), std::nullopt);
    QVERIFY(misses.contains(*saved.info.bookmark));
    misses.revalidate();
    QVERIFY(misses.contains(*saved.info.bookmark));

    // Back deep in the parent's tree: neither the saved folder nor its parent changes.
    QVERIFY(move(away, saved.at(u"Archive/2026/March/Report.png"_qs)));
    misses.revalidate();
    QVERIFY(!misses.contains(*saved.info.bookmark));
    const std::optional<ExportInfo> found = ExportLocator::resolve(saved.info, &misses);
    QVERIFY(found);
    QCOMPARE(found->filePath, saved.at(u"Archive/2026/March/Report.png"_qs));
}

void tst_ExportLocator::missInTooLargeATreeIsNotRemembered()
{
    SavedFile saved;
    BookmarkMisses misses;
    QVERIFY(QFile::remove(saved.path));
    for (int n = 0; n <= FileBookmark::maxEntriesVisited; ++n)
        QVERIFY(writeFile(saved.shots + u"/File %1.png"_qs.arg(n)));
    QCOMPARE(ExportLocator::resolve(saved.info, &misses), std::nullopt);
    QCOMPARE(misses.size(), 0);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_ExportLocator)
#include "tst_exportlocator.moc"
