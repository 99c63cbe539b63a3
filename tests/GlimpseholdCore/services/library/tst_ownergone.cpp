// Work handed off the GUI thread by an owner that is gone by the time the work
// ends never resumes: the library model closed while a capture's PNG is
// written, the text recognition ended while the index is read. One row per
// operation that awaits such work. Run in the sanitizer build too (label
// `lifetime`), where any read of the freed owner stops the test.

#include "FakeMountTable.h"
#include "HeldPool.h"
#include "RemovalFixture.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "platform/settings/MemoryUserDefaults.h"
#include "services/app/WorkPools.h"
#include "services/text/TextRecognitionCoordinator.h"

#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <memory>
#include <optional>

using namespace glimpsehold;
using test::at;
using test::LibraryFixture;
using test::RemovalLibrary;
using Reason = LibraryModel::RemovalReason;

namespace {

enum class Operation {
    capture,
    import,
    save,
    restore,
    reconciliation,
    lostFileSearch,
    removal,
    undo,
    savedFileOutOfTheTrash,
    textIndexLoad,
    lookAtImages,
    imageHash,
    idleCore,
};

/// The next rename of each kind waits on its thread until let go.
class HeldRenames final : public FileCalls {
public:
    std::atomic<bool> holdsReplacing = false; // the document's write
    std::atomic<bool> holdsExclusive = false; // staging a library copy
    QSemaphore held;
    QSemaphore letGo;

    int rename(const QByteArray &from, const QByteArray &to) override
    {
        if (holdsReplacing.exchange(false))
            hold();
        return FileCalls::rename(from, to);
    }
    int renameNoReplace(const QByteArray &from, const QByteArray &to) override
    {
        if (holdsExclusive.exchange(false))
            hold();
        return FileCalls::renameNoReplace(from, to);
    }

private:
    void hold()
    {
        held.release();
        letGo.acquire();
    }
};

/// Never asked: the rows end before any image is read.
class UnusedRecognizer final : public TextRecognizer {
public:
    [[nodiscard]] int revision() const override { return 3; }
    QCoro::Task<QString> recognizeText(QString) override { co_return QString(); }
};

void turnEventLoop()
{
    for (int turn = 0; turn < 5; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

Q_DECLARE_METATYPE(Operation)

class tst_OwnerGone : public QObject {
    Q_OBJECT
private slots:
    void modelWorkNeverResumesOnceTheModelIsGone_data();
    void modelWorkNeverResumesOnceTheModelIsGone();
    void recognitionWorkNeverResumesOnceTheCoordinatorIsGone_data();
    void recognitionWorkNeverResumesOnceTheCoordinatorIsGone();
};

void tst_OwnerGone::modelWorkNeverResumesOnceTheModelIsGone_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::newRow("capture intake: the PNG's write") << Operation::capture;
    QTest::newRow("import: a file's copy") << Operation::import;
    QTest::newRow("save: the PNG's preparation") << Operation::save;
    QTest::newRow("restore: the saved file's write") << Operation::restore;
    QTest::newRow("reconciliation: the look at every file") << Operation::reconciliation;
    QTest::newRow("missing file: the search for it") << Operation::lostFileSearch;
    QTest::newRow("removal: staging the copies") << Operation::removal;
    QTest::newRow("undo: the document's write") << Operation::undo;
    QTest::newRow("undo: a saved file taken out of the Trash") << Operation::savedFileOutOfTheTrash;
}

void tst_OwnerGone::modelWorkNeverResumesOnceTheModelIsGone()
{
    QFETCH(Operation, operation);
    HeldRenames files; // outlives the model
    RemovalLibrary removal;
    const ScreenshotRecord inbox = LibraryFixture::capture(LibraryFixture::uuid(1), at(9, 0), 1, u"Inbox"_qs);
    const ScreenshotRecord saved = removal.savedRecord(2, u"Saved"_qs);
    LibraryModel &model = removal.open({inbox, saved});
    model.setFileCalls(files);
    // No search reaches further than the test's Trash.
    auto mounts = std::make_shared<test::FakeMountTable>();
    mounts->snapshot.mounted = {{u"/"_qs, u"nfs4"_qs}};
    model.setMountTable(mounts);
    const QString source = removal.folder(u"Downloads/Photo.png"_qs);
    QVERIFY(LibraryFixture::writeImage(source));
    if (operation == Operation::restore || operation == Operation::lostFileSearch)
        QVERIFY(QFile::remove(saved.exportInfo->filePath));
    if (operation == Operation::undo || operation == Operation::savedFileOutOfTheTrash) {
        model.setSyncsDeletionsWithFinder(operation == Operation::savedFileOutOfTheTrash);
        test::run(model.moveToTrash({saved.id}, Reason::user));
    }

    // What each operation awaits is held until its owner is gone.
    std::optional<test::HeldPool> held;
    if (operation != Operation::removal && operation != Operation::undo)
        held.emplace(WorkPools::userInitiated());
    std::optional<QCoro::Task<>> running;
    const auto start = [&running](auto task) {
        running = [](auto task) -> QCoro::Task<> { (void)co_await std::move(task); }(std::move(task));
    };
    switch (operation) {
    case Operation::capture: {
        QImage image(4, 3, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        start(model.addCapture(image, CaptureMode::area, std::nullopt, at(10, 0)));
        break;
    }
    case Operation::import:
        start(model.importImages({source}));
        break;
    case Operation::save:
        start(model.exportRecord(inbox.id, u"Named"_qs, removal.folder(u"Shots"_qs)));
        break;
    case Operation::restore:
        start(model.restoreExport(saved.id));
        break;
    case Operation::reconciliation:
        start(model.reconcileWithFinder());
        break;
    case Operation::lostFileSearch:
        // The look first; the search it starts then waits behind the pool held again.
        start(model.reconcileWithFinder());
        held.reset();
        held.emplace(WorkPools::userInitiated());
        QTRY_VERIFY(model.missingExports().contains(saved.id));
        break;
    case Operation::removal:
        files.holdsExclusive = true;
        start(model.moveToTrash({inbox.id}, Reason::user));
        files.held.acquire();
        break;
    case Operation::undo:
        files.holdsReplacing = true;
        start(model.undoLastRemoval());
        files.held.acquire();
        break;
    case Operation::savedFileOutOfTheTrash:
        start(model.undoLastRemoval());
        QTRY_VERIFY(model.isRestoring(saved.id));
        break;
    default:
        QFAIL("not an operation of the model");
    }
    // The work may end now; its result waits for the event loop, and the model goes first.
    const QByteArray document = removal.library.document();
    files.letGo.release();
    removal.library.model.reset();
    held.reset();
    WorkPools::userInitiated()->waitForDone();
    turnEventLoop();
    // Nothing was recorded for it (the undo's own work is the document's write).
    if (operation != Operation::undo)
        QCOMPARE(removal.library.document(), document);
}

void tst_OwnerGone::recognitionWorkNeverResumesOnceTheCoordinatorIsGone_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::newRow("start: reading the text index") << Operation::textIndexLoad;
    QTest::newRow("the look at which images need reading") << Operation::lookAtImages;
    QTest::newRow("an image's hash") << Operation::imageHash;
    QTest::newRow("the backlog's wait for an idle core") << Operation::idleCore;
}

void tst_OwnerGone::recognitionWorkNeverResumesOnceTheCoordinatorIsGone()
{
    QFETCH(Operation, operation);
    RemovalLibrary removal;
    const ScreenshotRecord record = LibraryFixture::capture(LibraryFixture::uuid(1), at(9, 0), 1, u"Text"_qs);
    LibraryModel &model = removal.open({record});
    QThreadPool idlePool;
    idlePool.setMaxThreadCount(1);
    auto coordinator = std::make_unique<TextRecognitionCoordinator>(
        TextRecognitionCoordinator::Library::of(model), std::make_shared<UnusedRecognizer>(),
        PreferenceStore(std::make_shared<MemoryUserDefaults>()), removal.library.clock);
    coordinator->setIdlePool(&idlePool);

    std::optional<test::HeldPool> held;
    switch (operation) {
    case Operation::textIndexLoad:
        held.emplace(WorkPools::userInitiated());
        coordinator->start();
        break;
    case Operation::lookAtImages:
        held.emplace(WorkPools::userInitiated());
        coordinator->scheduleAll();
        break;
    case Operation::imageHash:
        held.emplace(WorkPools::utility());
        coordinator->enqueue({record.id});
        QCOMPARE(coordinator->processingID(), std::optional(record.id));
        break;
    case Operation::idleCore:
        // A backlog image waits for a core that is idle, which the held pool never has.
        held.emplace(&idlePool);
        coordinator->scheduleAll();
        QTRY_COMPARE(coordinator->pendingCount(), 1);
        QTRY_VERIFY(!coordinator->isLooking());
        break;
    default:
        QFAIL("not an operation of the text recognition");
    }
    coordinator.reset();
    held.reset();
    WorkPools::userInitiated()->waitForDone();
    WorkPools::utility()->waitForDone();
    turnEventLoop();
    QVERIFY(!QFile::exists(removal.library.root() + u"/text-index.json"_qs)); // nothing was written for it
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_OwnerGone)
#include "tst_ownergone.moc"
