// A process killed after any step of a removal, an undo or an import must
// leave the library as it was before or as it is after, once the next launch
// has run. Every file the model changes goes through its file calls and its
// trasher; here both stop for good after a given number of steps, as a crash
// would, and a new model over the same folder is the next launch.

#include "RemovalFixture.h"
#include "TestMain.h"
#include "TestSupport.h"

#include "services/app/Detached.h"
#include "services/images/ImageInfo.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>

using namespace glimpsehold;
using test::at;
using test::LibraryFixture;
using test::readFile;
using test::RemovalLibrary;
using Reason = LibraryModel::RemovalReason;

namespace {

/// Counts the steps that change files; once `steps` have run, every later
/// one fails without doing anything. Steps may come from worker threads.
class Crash {
public:
    explicit Crash(int steps) : m_left(steps) {}
    /// Whether the next step may run.
    bool allows()
    {
        if (m_crashed.load())
            return false;
        if (m_left.fetch_sub(1) > 0)
            return true;
        m_crashed.store(true);
        return false;
    }
    [[nodiscard]] bool happened() const { return m_crashed.load(); }

private:
    std::atomic<int> m_left;
    std::atomic<bool> m_crashed{false};
};

/// The real calls until a crash is set, then only the steps it allows.
class CrashingFileCalls final : public FileCalls {
public:
    Crash *crash = nullptr;
    /// Syncs count as steps but skip the disk: what a crash leaves does not
    /// depend on them here, and hundreds of crash points stay quick.
    bool skipsSyncs = false;

    int renameNoReplace(const QByteArray &from, const QByteArray &to) override
    {
        return allows() ? FileCalls::renameNoReplace(from, to) : -EIO;
    }
    int rename(const QByteArray &from, const QByteArray &to) override
    {
        return allows() ? FileCalls::rename(from, to) : -EIO;
    }
    int link(const QByteArray &from, const QByteArray &to) override
    {
        return allows() ? FileCalls::link(from, to) : -EIO;
    }
    int unlink(const QByteArray &path) override { return allows() ? FileCalls::unlink(path) : -EIO; }
    int mkdir(const QByteArray &path, mode_t mode) override { return allows() ? FileCalls::mkdir(path, mode) : -EIO; }
    int rmdir(const QByteArray &path) override { return allows() ? FileCalls::rmdir(path) : -EIO; }
    int openExclusive(const QByteArray &path, mode_t mode) override
    {
        return allows() ? FileCalls::openExclusive(path, mode) : -EIO;
    }
    int openToAppend(const QByteArray &path, mode_t mode) override
    {
        return allows() ? FileCalls::openToAppend(path, mode) : -EIO;
    }
    ssize_t write(int fd, const char *data, size_t size) override
    {
        return allows() ? FileCalls::write(fd, data, size) : -EIO;
    }
    int fsync(int fd) override
    {
        if (!allows())
            return -EIO;
        return skipsSyncs ? 0 : FileCalls::fsync(fd);
    }
    int fdatasync(int fd) override
    {
        if (!allows())
            return -EIO;
        return skipsSyncs ? 0 : FileCalls::fdatasync(fd);
    }

private:
    bool allows() const { return !crash || crash->allows(); }
};

/// The test's Trash until a crash is set; sending a file there is a step.
class CrashingTrasher final : public FileTrasher {
public:
    explicit CrashingTrasher(std::shared_ptr<FileTrasher> trash) : m_trash(std::move(trash)) {}
    Crash *crash = nullptr;
    std::optional<QString> trash(const QString &path) override
    {
        if (crash && !crash->allows())
            throw std::runtime_error("the process has ended");
        return m_trash->trash(path);
    }

private:
    std::shared_ptr<FileTrasher> m_trash;
};

/// Lets every write started off the GUI thread finish and report back.
void settle()
{
    for (int round = 0; round < 20; ++round) {
        WorkPools::userInitiated()->waitForDone();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

/// A record as the library shows it: what a crash must never lose.
struct Kept {
    QString name;
    std::optional<QString> savedFile;
    friend bool operator==(const Kept &, const Kept &) = default;
};

/// The library after the next launch: its records, each with its image and
/// its saved file on disk, and what is left staged or hidden.
struct LibraryState {
    QHash<QUuid, Kept> records;
    QStringList problems;
};

/// `files`: the calls the launch writes through; `decodesImages`: whether
/// each record's image is decoded to its end (else only its presence counts).
LibraryState stateOf(RemovalLibrary &removal, FileCalls *files = nullptr, bool decodesImages = true)
{
    LibraryModel &model = removal.library.open([files](LibraryModel &launched) {
        if (files)
            launched.setFileCalls(*files);
    });
    settle(); // saved files the launch writes again
    LibraryState state;
    for (const ScreenshotRecord &record : model.records()) {
        state.records.insert(record.id, {record.name, record.exportInfo ? std::optional(record.exportInfo->filePath)
                                                                        : std::nullopt});
        if (decodesImages ? !ImageInfo::decodesWhole(model.originalURL(record))
                          : !QFileInfo(model.originalURL(record)).isFile())
            state.problems << u"no whole image for "_qs + record.name;
        if (record.exportInfo && !QFileInfo::exists(record.exportInfo->filePath))
            state.problems << u"no saved file for "_qs + record.name;
    }
    if (QFileInfo::exists(removal.trashing()))
        state.problems << u"left in Trashing: "_qs
                + QDir(removal.trashing()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).join(u", "_qs);
    // Every file in "Originals" is a record's image: nothing cut, hidden or stray.
    QStringList strays = QDir(removal.library.originals()).entryList(QDir::Files | QDir::Hidden);
    for (const ScreenshotRecord &record : model.records())
        strays.removeOne(record.storedFilename);
    if (!strays.isEmpty())
        state.problems << u"files no record names in Originals: "_qs + strays.join(u", "_qs);
    return state;
}

QHash<QUuid, Kept> kept(const QList<ScreenshotRecord> &records)
{
    QHash<QUuid, Kept> result;
    for (const ScreenshotRecord &record : records)
        result.insert(record.id, {record.name, record.exportInfo ? std::optional(record.exportInfo->filePath)
                                                                 : std::nullopt});
    return result;
}

QString describe(const QHash<QUuid, Kept> &records)
{
    QStringList parts;
    for (const Kept &record : records)
        parts << record.name + u" → "_qs + record.savedFile.value_or(u"Inbox"_qs);
    parts.sort();
    return parts.join(u", "_qs);
}

enum class Operation { removal, undo };

} // namespace

Q_DECLARE_METATYPE(Operation)

class tst_CrashPoints : public QObject {
    Q_OBJECT
private slots:
    void removalAndUndoLeaveBeforeOrAfter_data();
    void removalAndUndoLeaveBeforeOrAfter();
    void importLeavesOnlyWholeImages();
    void importKeepsTheNamesOfWhatItCopiedBefore();
};

void tst_CrashPoints::removalAndUndoLeaveBeforeOrAfter_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::newRow("removal") << Operation::removal;
    QTest::newRow("undo") << Operation::undo;
}

// A saved record (its saved file goes to the Trash with it, sync being on) and
// an Inbox one, removed together; or that removal undone.
void tst_CrashPoints::removalAndUndoLeaveBeforeOrAfter()
{
    QFETCH(Operation, operation);
    int crashes = 0;
    for (int steps = 0;; ++steps) {
        RemovalLibrary removal;
        auto trasher = std::make_shared<CrashingTrasher>(removal.trash);
        removal.library.trasher = trasher;
        const ScreenshotRecord saved = removal.savedRecord(1, u"Report"_qs);
        const ScreenshotRecord inbox = LibraryFixture::capture(LibraryFixture::uuid(2), at(9, 5), 2, u"Notes"_qs);
        LibraryModel &model = removal.open({saved, inbox});
        CrashingFileCalls files;
        model.setFileCalls(files);
        model.setSyncsDeletionsWithFinder(true);
        // Undo starts from the removal; the launch after a crash before the
        // undo is written finishes that removal, as its window would have.
        const QHash<QUuid, Kept> whole = kept({saved, inbox});
        const QHash<QUuid, Kept> before = operation == Operation::removal ? whole : QHash<QUuid, Kept>();
        const QHash<QUuid, Kept> after = operation == Operation::removal ? QHash<QUuid, Kept>() : whole;
        if (operation == Operation::undo)
            test::run(model.moveToTrash({saved.id, inbox.id}, Reason::user));

        Crash crash(steps);
        files.crash = &crash;
        trasher->crash = &crash;
        try {
            if (operation == Operation::removal)
                test::run(model.moveToTrash({saved.id, inbox.id}, Reason::user));
            else
                test::run(model.undoLastRemoval());
        } catch (const std::exception &) {
            // what the user would have seen, had the process lived
        }
        settle();
        removal.library.model.reset();
        trasher->crash = nullptr;

        const LibraryState state = stateOf(removal);
        QVERIFY2(state.problems.isEmpty(),
                 qPrintable(u"crash after %1 steps: "_qs.arg(steps) + state.problems.join(u"; "_qs)));
        QVERIFY2(state.records == before || state.records == after,
                 qPrintable(u"crash after %1 steps: neither the state before nor after: %2"_qs.arg(steps).arg(
                     describe(state.records))));
        if (!crash.happened())
            break;
        ++crashes;
    }
    QVERIFY2(crashes > 3, "the operation ran without any crash point");
}

// An import that a crash cuts short leaves no cut image the library would
// take in, and no hidden file: what has its name is whole, and returns to
// the Inbox at the next launch when the document did not record it.
void tst_CrashPoints::importLeavesOnlyWholeImages()
{
    // Each larger than one write of the copy, so a crash can cut it.
    QTemporaryDir source;
    const QStringList sources{source.filePath(u"Photo.jpg"_qs), source.filePath(u"Shot.png"_qs)};
    QImage noise(1200, 1000, QImage::Format_RGB32);
    quint32 seed = 1;
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u; // no compression gets far with it
            noise.setPixel(x, y, QRgb(seed >> 8));
        }
    }
    QVERIFY(noise.save(sources[0], "JPEG", 100) && noise.save(sources[1], "PNG"));
    QVERIFY(QFileInfo(sources[0]).size() > (1 << 20) && QFileInfo(sources[1]).size() > (1 << 20));

    int crashes = 0;
    for (int steps = 0;; ++steps) {
        RemovalLibrary removal;
        LibraryModel &model = removal.open({});
        CrashingFileCalls files;
        model.setFileCalls(files);
        Crash crash(steps);
        files.crash = &crash;
        (void)test::run(model.importImages(sources));
        settle();
        removal.library.model.reset();

        const LibraryState state = stateOf(removal);
        QVERIFY2(state.problems.isEmpty(),
                 qPrintable(u"crash after %1 steps: "_qs.arg(steps) + state.problems.join(u"; "_qs)));
        QVERIFY(state.records.size() <= 2);
        if (!crash.happened()) {
            QCOMPARE(state.records.size(), 2);
            break;
        }
        ++crashes;
    }
    QVERIFY2(crashes > 3, "the import ran without any crash point");
}

// An import of 30 files cut short at any step keeps the name and the date of
// every file whose copy is in the library, also those its last batch had
// not recorded yet; and nothing is taken back twice.
void tst_CrashPoints::importKeepsTheNamesOfWhatItCopiedBefore()
{
    QTemporaryDir source;
    QStringList sources;
    for (int i = 1; i <= 30; ++i) {
        sources << source.filePath(u"Photo %1.png"_qs.arg(i, 2, 10, QChar(u'0')));
        QVERIFY(LibraryFixture::writeImage(sources.last()));
    }

    int crashes = 0;
    for (int steps = 0;; ++steps) {
        RemovalLibrary removal;
        LibraryModel &model = removal.open({});
        CrashingFileCalls files;
        files.skipsSyncs = true;
        model.setFileCalls(files);
        const QDateTime importedAt = removal.library.clock.now();
        Crash crash(steps);
        files.crash = &crash;
        (void)test::run(model.importImages(sources));
        settle();
        removal.library.model.reset();

        CrashingFileCalls launchFiles;
        launchFiles.skipsSyncs = true;
        // Whole images at every step are importLeavesOnlyWholeImages' to check.
        const LibraryState state = stateOf(removal, &launchFiles, false);
        QVERIFY2(state.problems.isEmpty(),
                 qPrintable(u"crash after %1 steps: "_qs.arg(steps) + state.problems.join(u"; "_qs)));
        QStringList names;
        for (const Kept &record : state.records)
            names << record.name;
        names.sort();
        QVERIFY2(names == sources.mid(0, names.size()).replaceInStrings(source.path() + u'/', QString())
                              .replaceInStrings(u".png"_qs, QString()),
                 qPrintable(u"crash after %1 steps: %2"_qs.arg(steps).arg(names.join(u", "_qs))));
        for (const ScreenshotRecord &record : removal.library.model->records()) {
            QCOMPARE(record.origin.kind, ScreenshotOrigin::Kind::imported);
            QCOMPARE(record.createdAt, QDateTime::fromSecsSinceEpoch(importedAt.toSecsSinceEpoch(), Qt::UTC));
        }
        removal.library.model.reset();
        QVERIFY(!QFile::exists(removal.library.root() + u"/pending-imports.json-seq"_qs)); // read and gone
        if (!crash.happened()) {
            QCOMPARE(names.size(), sources.size());
            break;
        }
        ++crashes;
    }
    QVERIFY(crashes > 30 * 3);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_CrashPoints)
#include "tst_crashpoints.moc"
