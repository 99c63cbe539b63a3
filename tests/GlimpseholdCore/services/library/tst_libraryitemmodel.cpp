/*
 * Holds the row model over a LibraryModel to the library's own lists while records are edited,
 * captured, saved, relocated, trashed and restored. Each test seeds a LibraryFixture, opens its
 * LibraryModel and builds LibraryItemModel views on it for the Inbox, the saved records or a
 * single folder. The views follow the live library, so a change to it has to show up in the views
 * concerned as row or data signals, not as a reset. Qt's model tester watches the views of the
 * larger test and turns a broken signal sequence into a failure.
 */
#include "LibraryFixture.h"
#include "ModelChecks.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "services/library/LibraryItemModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace glimpsehold;
using namespace glimpsehold::test;

namespace {

QList<QUuid> rowIDs(const LibraryItemModel &model)
{
    QList<QUuid> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.index(row).data(LibraryItemModel::IdRole).toUuid();
    return ids;
}

/// A model with Qt's own checker on it, counting resets.
struct Checked {
    // Members are built in the order they are declared, so the model exists before the tester and
    // the spies that point at it. Signals from its construction are not counted.
    Checked(LibraryModel &library, LibraryItemModel::Rows rows)
        : model(library, rows), tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest),
          resets(&model, &QAbstractItemModel::modelReset), changes(&model, &QAbstractItemModel::dataChanged)
    {
    }
    LibraryItemModel model;
    QAbstractItemModelTester tester;
    QSignalSpy resets;
    QSignalSpy changes;
};

} // namespace

class tst_LibraryItemModel : public QObject {
    Q_OBJECT
private slots:
    void rowsFollowEveryChangeWithoutAReset();
    void rowsShowTheRecord();
};

void tst_LibraryItemModel::rowsFollowEveryChangeWithoutAReset()
{
    LibraryFixture library;
    const ScreenshotRecord a = LibraryFixture::capture(library.uuid(1), at(9, 0), 1);
    const ScreenshotRecord b = LibraryFixture::capture(library.uuid(2), at(9, 5), 2);
    const ScreenshotRecord c = LibraryFixture::capture(library.uuid(3), at(9, 10), 3);
    // Saved from the start, so it belongs to the folder view and never to the Inbox.
    const ScreenshotRecord kept =
        LibraryFixture::saved(LibraryFixture::capture(library.uuid(4), at(8, 0), 4), library.dir.path() + u"/Shots/Kept.png"_qs);
    for (const ScreenshotRecord &record : {a, b, c, kept})
        QVERIFY(LibraryFixture::writeImage(library.originals() + u'/' + record.storedFilename));
    QVERIFY(LibraryFixture::writeImage(kept.exportInfo->filePath));
    library.seed({a, b, c, kept});
    LibraryModel &model = library.open();
    const QString shots = library.dir.path() + u"/Shots"_qs;

    Checked inbox(model, LibraryItemModel::Rows::inbox());
    Checked saved(model, LibraryItemModel::Rows::saved());
    Checked folder(model, LibraryItemModel::Rows::savedIn(shots));
    QCOMPARE(rowIDs(folder.model), QList<QUuid>{kept.id});
    // The library's lists are the reference. Saved rows are the folder groups laid end to end, so
    // both the order of groups and the order inside each one count.
    const auto inStep = [&] {
        QCOMPARE(rowIDs(inbox.model), recordIDs(model.inboxRecords()));
        QList<ScreenshotRecord> allSaved;
        for (const SavedFolderGroup &group : model.savedGroups())
            allSaved << group.records;
        QCOMPARE(rowIDs(saved.model), recordIDs(allSaved));
    };
    inStep();
    QCOMPARE(rowIDs(inbox.model), (QList<QUuid>{c.id, b.id, a.id}));

    // a draft changes one row's data
    model.updateDraft(b.id, u"Draft"_qs, std::nullopt, LibraryModel::DraftDestination::unchanged());
    // The Inbox reads c, b, a, so b is row 1, and the first argument of dataChanged is the
    // top-left index of what changed.
    QCOMPARE(inbox.changes.count(), 1);
    QCOMPARE(inbox.changes.first().at(0).toModelIndex().row(), 1);
    QCOMPARE(inbox.model.index(1).data().toString(), u"Draft"_qs);

    // a capture is a new first row
    QImage screen(4, 3, QImage::Format_RGB32);
    screen.fill(Qt::darkCyan);
    test::run(model.addCapture(screen, CaptureMode::window, std::nullopt, at(9, 20)));
    inStep();

    // a save moves a record from the Inbox to its folder
    test::run(model.exportRecord(b.id, u"Report"_qs, shots));
    inStep();
    QCOMPARE(folder.model.rowCount(), 2);
    QVERIFY(!inbox.model.row(b.id));

    // a saved file found in another folder moves its row to that folder's place
    const QString moved = library.dir.path() + u"/Archive/Moved.png"_qs;
    QVERIFY(LibraryFixture::writeImage(moved));
    // Attached only now, so row signals from the earlier save do not count.
    QSignalSpy moves(&saved.model, &QAbstractItemModel::rowsMoved);
    model.locateExport(b.id, moved);
    QCOMPARE(rowIDs(saved.model).first(), b.id);
    // A removal plus an insertion would end in the same rows, but a view would lose its selection
    // of b.
    QCOMPARE(moves.count(), 1);
    QCOMPARE(folder.model.rowCount(), 1);
    QCOMPARE(rowIDs(folder.model).first(), kept.id);

    // removal and undo
    QCOMPARE(test::run(model.moveToTrash({a.id, c.id}, LibraryModel::RemovalReason::user)).removed.size(), 2);
    inStep();
    test::run(model.undoLastRemoval());
    inStep();

    // A reset makes a view forget its selection and current row, so the whole sequence above has
    // to arrive without one.
    QCOMPARE(inbox.resets.count(), 0);
    QCOMPARE(saved.resets.count(), 0);
    QCOMPARE(folder.resets.count(), 0);
}

void tst_LibraryItemModel::rowsShowTheRecord()
{
    LibraryFixture library;
    const ScreenshotRecord unnamed = LibraryFixture::capture(library.uuid(1), at(9, 0), 7);
    library.seed({unnamed});
    LibraryModel &model = library.open();
    const LibraryItemModel inbox(model, LibraryItemModel::Rows::inbox());

    const QModelIndex first = inbox.index(0);
    QCOMPARE(first.data().toString(), u"Capture 07"_qs);
    QCOMPARE(first.data(LibraryItemModel::RecordRole).value<ScreenshotRecord>(), unnamed);
    QCOMPARE(first.data(LibraryItemModel::OriginalPathRole).toString(), model.originalURL(unnamed));
    QCOMPARE(inbox.row(unnamed.id), 0);
    // The answer is an optional, which keeps an unknown id apart from row 0.
    QCOMPARE(inbox.row(library.uuid(9)), std::nullopt);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_LibraryItemModel)
#include "tst_libraryitemmodel.moc"
