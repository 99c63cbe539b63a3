/*
 * Checks that a two-level item model of saved screenshots, folders on top and their records below,
 * keeps matching the library's own grouping. Both sides are flattened into the same list of folder
 * paths and record ids, so one comparison covers rows, nesting and order. The first test changes
 * one open library in steps, and each step needs the files and rows the step before left behind.
 * The second reads roles and lookups from a library with a single record.
 */
#include "LibraryFixture.h"
#include "ModelChecks.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "services/library/SavedItemModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace glimpsehold;
using namespace glimpsehold::test;

namespace {

using Tree = QList<std::pair<QString, QList<QUuid>>>;

// Reads the model the way a view would, through row counts, indexes and roles. Top-level rows are
// folders, and their records are asked for with the folder's index as parent.
Tree treeOf(const SavedItemModel &model)
{
    Tree tree;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex folder = model.index(row, 0);
        QList<QUuid> ids;
        for (int child = 0; child < model.rowCount(folder); ++child)
            ids << model.index(child, 0, folder).data(LibraryItemModel::IdRole).toUuid();
        tree.append({folder.data(SavedItemModel::FolderPathRole).toString(), ids});
    }
    return tree;
}

Tree treeOf(const QList<SavedFolderGroup> &groups)
{
    Tree tree;
    for (const SavedFolderGroup &group : groups)
        tree.append({group.folderPath, recordIDs(group.records)});
    return tree;
}

} // namespace

class tst_SavedItemModel : public QObject {
    Q_OBJECT
private slots:
    void foldersAndRecordsFollowEveryChangeWithoutAReset();
    void rowsShowTheFolderAndTheRecord();
};

void tst_SavedItemModel::foldersAndRecordsFollowEveryChangeWithoutAReset()
{
    LibraryFixture library;
    const QString shots = library.dir.path() + u"/Shots"_qs;
    const QString archive = library.dir.path() + u"/Archive"_qs;
    // Not passed through saved(), so it has no folder until the export below: three records are
    // seeded, yet the tree starts with one folder row.
    const ScreenshotRecord inbox = LibraryFixture::capture(library.uuid(1), at(9, 0), 1);
    const ScreenshotRecord kept =
        LibraryFixture::saved(LibraryFixture::capture(library.uuid(2), at(8, 0), 2), shots + u"/Kept.png"_qs);
    const ScreenshotRecord other =
        LibraryFixture::saved(LibraryFixture::capture(library.uuid(3), at(8, 5), 3), shots + u"/Other.png"_qs);
    for (const ScreenshotRecord &record : {inbox, kept, other})
        QVERIFY(LibraryFixture::writeImage(library.originals() + u'/' + record.storedFilename));
    // The renames below work on real files, and QFile::rename fails when its source is missing.
    QVERIFY(LibraryFixture::writeImage(kept.exportInfo->filePath));
    QVERIFY(LibraryFixture::writeImage(other.exportInfo->filePath));
    library.seed({inbox, kept, other});
    QVERIFY(QDir().mkpath(archive));
    LibraryModel &model = library.open();

    // Kept for the whole test, so the later comparisons show that it followed the changes, not
    // that it can be built afresh.
    SavedItemModel saved(model);
    QAbstractItemModelTester tester(&saved, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Watches from before the first change. A reset could leave the trees equal and still cost a
    // view its selection and expanded folders.
    QSignalSpy resets(&saved, &QAbstractItemModel::modelReset);
    QSignalSpy folderChanges(&saved, &QAbstractItemModel::dataChanged);
    QCOMPARE(treeOf(saved), treeOf(model.savedGroups()));
    QCOMPARE(saved.rowCount(), 1);

    // a save into a new folder is a new folder row
    test::run(model.exportRecord(inbox.id, u"Report"_qs, archive));
    QCOMPARE(treeOf(saved), treeOf(model.savedGroups()));
    QCOMPARE(saved.rowCount(), 2);

    // a saved file found under another name in its folder changes that row and its folder, in place
    const QString renamed = shots + u"/Renamed.png"_qs;
    QVERIFY(QFile::rename(kept.exportInfo->filePath, renamed));
    // Drops what the export signalled, so that the set below holds the folders of this rename
    // alone.
    folderChanges.clear();
    model.locateExport(kept.id, renamed);
    QCOMPARE(treeOf(saved), treeOf(model.savedGroups()));
    QSet<QString> changedFolders;
    for (const QList<QVariant> &change : std::as_const(folderChanges)) {
        // The first argument of dataChanged is the top left index. A record's index leads to its
        // folder through parent(), while a folder's index has no valid parent and stands for
        // itself. These are plain indexes, not persistent ones, so they are read before the next
        // step moves rows.
        const QModelIndex first = change.at(0).toModelIndex();
        changedFolders << (first.parent().isValid() ? first.parent() : first).data(SavedItemModel::FolderPathRole).toString();
    }
    QCOMPARE(changedFolders, QSet<QString>{shots});

    // a file found in another folder moves its record there
    const QString moved = archive + u"/Moved.png"_qs;
    QVERIFY(QFile::rename(renamed, moved));
    model.locateExport(kept.id, moved);
    QCOMPARE(treeOf(saved), treeOf(model.savedGroups()));

    // the last record of a folder leaves it, and comes back
    const QString otherPath = other.exportInfo->filePath;
    const QString away = archive + u"/Other.png"_qs;
    QVERIFY(QFile::rename(otherPath, away));
    model.locateExport(other.id, away);
    QCOMPARE(treeOf(saved), treeOf(model.savedGroups()));
    // Kept.png has already moved, so Other.png was the last file in Shots and the folder's row
    // goes with it.
    QVERIFY(!saved.row(shots));
    QVERIFY(QFile::rename(away, otherPath));
    model.locateExport(other.id, otherPath);
    QCOMPARE(treeOf(saved), treeOf(model.savedGroups()));
    // Archive still holds two records and stays in row 0, so Shots comes back after it.
    QCOMPARE(saved.row(shots), 1);

    QCOMPARE(resets.count(), 0);
}

void tst_SavedItemModel::rowsShowTheFolderAndTheRecord()
{
    LibraryFixture library;
    const QString shots = library.dir.path() + u"/Shots"_qs;
    const ScreenshotRecord kept =
        LibraryFixture::saved(LibraryFixture::capture(library.uuid(1), at(8, 0), 7), shots + u"/Kept.png"_qs);
    library.seed({kept});
    LibraryModel &model = library.open();
    const SavedItemModel saved(model);

    const QModelIndex folder = saved.index(0, 0);
    QCOMPARE(folder.data().toString(), u"Shots"_qs);
    QCOMPARE(folder.data(SavedItemModel::GroupRole).value<SavedFolderGroup>(), model.savedGroups().first());
    QCOMPARE(saved.row(shots), 0);
    // The lookup takes whole folder paths: a path below a known folder does not count as that
    // folder.
    QCOMPARE(saved.row(shots + u"/Other"_qs), std::nullopt);
    const QModelIndex record = saved.index(0, 0, folder);
    QCOMPARE(record.parent(), folder);
    QCOMPARE(record.data(LibraryItemModel::RecordRole).value<ScreenshotRecord>(), model.savedGroups().first().records.first());
    QCOMPARE(record.data().toString(), model.displayName(kept));
    // the folder's own list model holds the same rows, for a view of one folder
    QCOMPARE(saved.records(0).id(0), kept.id);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_SavedItemModel)
#include "tst_saveditemmodel.moc"
