/*
 * Runs a TextRecognitionCoordinator against a fake recognizer, a temporary library folder and a
 * clock the tests move by hand, and checks what is read, in what order, and what reaches the
 * index. A test adds images and, where it needs a past, saves an index built from them; then
 * make() builds a coordinator and start() loads that index and queues what is missing or stale.
 * Results show first in the coordinator's memory, and on disk once the clock passes the save
 * interval or written() forces it. Calling make() a second time on the same folder plays a
 * relaunch.
 */
#include "services/text/TextRecognitionCoordinator.h"
#include "models/GlimpseholdError.h"
#include "platform/settings/MemoryUserDefaults.h"
#include "services/app/Detached.h"
#include "services/app/WorkPools.h"
#include "services/library/ExportWriter.h"

#include "HeldPool.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace glimpsehold;
using namespace std::chrono_literals;
using test::readFile;

namespace {

// Base of the fixtures' times: records count minutes from it and prepared entries carry it as
// their update time. The clock starts a day later, so a time taken from the clock can be told from
// a prepared one.
const QDateTime morning = QDateTime(QDate(2026, 2, 3), QTime(8, 0), Qt::UTC);
const QString unknownError = u"Unknown error"_qs;

/// Answers "Text of <file name>" for each image; can be held inside a run,
/// made to fail for one file, or to be unavailable altogether.
class FakeRecognizer final : public QObject, public TextRecognizer {
    Q_OBJECT
public:
    // Same as entryFor()'s default revision, so prepared entries count as current unless a test
    // passes an older one.
    int currentRevision = 3;
    bool isHolding = false;
    bool isUnavailable = false;
    // File names with their extension, such as "b.png", since they are compared with the path's
    // last part.
    QSet<QString> failingFiles;
    QSet<QString> cancelledFiles; // given up as a quit does
    QStringList calls; // the file names asked for, in order

    [[nodiscard]] int revision() const override { return currentRevision; }
    // The call is noted before the wait, so a test can see in `calls` which image is in hand while
    // the run is held. The flags after the wait are read on resuming. The path is taken by value
    // because the coroutine can outlive the caller's argument.
    QCoro::Task<QString> recognizeText(QString path) override
    {
        const QString name = QFileInfo(path).fileName();
        calls << name;
        if (isHolding)
            co_await qCoro(this, &FakeRecognizer::released);
        if (isUnavailable)
            throw TextRecognizerUnavailable(u"No engine."_qs);
        if (failingFiles.contains(name))
            throw GlimpseholdError::unreadableImage(path);
        if (cancelledFiles.contains(name))
            throw WorkCancelled();
        co_return u"Text of "_qs + name;
    }
    void release()
    {
        // Cleared before the signal: emitting it can resume the run and let the next image in,
        // which would otherwise be held with no release to follow.
        isHolding = false;
        emit released();
    }

signals:
    void released();
};

/// A library folder with records whose images are a few bytes each.
struct Library {
    QTemporaryDir dir;
    QList<ScreenshotRecord> records;

    [[nodiscard]] LibraryDirectory directory() const { return LibraryDirectory(dir.path()); }
    [[nodiscard]] QString imagePath(const QString &name) const { return directory().originals() + u'/' + name; }

    // A record `name`.png made `minutes` after the morning, with its image.
    QUuid add(const QString &name, int minutes)
    {
        // The image is written into this folder, so it has to exist first.
        directory().createIfNeeded();
        // The bytes are the name itself, so differently named images differ in hash: "a" gives a
        // file of one byte.
        writeImage(name, name.toUtf8());
        ScreenshotRecord record;
        record.id = QUuid::createUuid();
        record.createdAt = morning.addSecs(60 * minutes);
        record.storedFilename = name + u".png"_qs;
        records.append(record);
        return record.id;
    }
    // A failed QVERIFY returns from this helper alone: the test is marked as failed, but add()
    // still goes on to append its record.
    void writeImage(const QString &name, const QByteArray &bytes)
    {
        QVERIFY(test::writeFile(imagePath(name + u".png"_qs), bytes));
    }
    // Takes out the record but leaves the image on disk. The coordinator hears nothing of it until
    // the test calls recordsRemoved() or starts a new one.
    void remove(const QUuid &id)
    {
        records.removeIf([&](const ScreenshotRecord &record) { return record.id == id; });
    }
    // Both functions look at `records` at the time of the call, so later add() and remove() calls
    // show without a new reader. They hold a pointer to this Library, which must therefore outlive
    // the coordinator.
    [[nodiscard]] TextRecognitionCoordinator::Library reader() const
    {
        return {[this] { return records; },
                [this](const QUuid &id) -> std::optional<ScreenshotRecord> {
                    for (const ScreenshotRecord &record : records) {
                        if (record.id == id)
                            return record;
                    }
                    return std::nullopt;
                },
                directory()};
    }
    // An entry as a run on `name`'s current image would have written it.
    [[nodiscard]] TextIndexEntry entryFor(const QUuid &id, const QString &name, TextIndexEntry::State state,
                                          qint64 attempts, qint64 revision = 3) const
    {
        // Size, time and hash are taken from the file on disk, so the image must have been added
        // before its entry is made.
        const QString path = imagePath(name + u".png"_qs);
        const QFileInfo info(path);
        // Text goes with a done entry alone and a reason with a failed one. For "a" and done the
        // text is "Text of a.png", just what the fake would answer, so such an entry looks like a
        // real earlier run.
        return {id, state, state == TextIndexEntry::State::done ? u"Text of "_qs + name + u".png"_qs : QString(),
                info.size(), info.lastModified().toUTC(), ExportWriter::sha256OfFile(path).value(), revision,
                attempts, state == TextIndexEntry::State::failed ? std::optional(u"Blurry."_qs) : std::nullopt,
                morning};
    }
};

// Sets the image's modification time, with a fraction of a second as Linux keeps it.
void setModified(const QString &path, const QDateTime &at, long nanoseconds)
{
    // The two elements are access and modification time. The whole seconds come from `at`, whose
    // own milliseconds are dropped, and the fraction from `nanoseconds`: 700'000'000 is 0.7 s past
    // the second.
    const timespec times[2] = {{time_t(at.toSecsSinceEpoch()), nanoseconds}, {time_t(at.toSecsSinceEpoch()), nanoseconds}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
}

using Kind = TextRecognitionStatus::Kind;
const TextRecognitionStatus queued{Kind::queued, {}};
const TextRecognitionStatus processing{Kind::processing, {}};
const TextRecognitionStatus done{Kind::done, {}};
const TextRecognitionStatus notStarted{Kind::notStarted, {}};

} // namespace

// Qt Test runs the slots on one object. init() replaces the library, the recognizer and the
// settings for each, but the clock and the idle pool carry over: time moved in one test stays
// moved in the next, so tests compare with m_clock.now() or advance by steps.
class tst_TextRecognition : public QObject {
    Q_OBJECT
private slots:
    void init();
    void queuesNewestFirstOnceEachAndStopsAfterThreeFailures();
    void relaunchOverUnchangedImagesRecognisesAndWritesNothing();
    void startReadsOffTheGuiThreadAndKeepsWhatCameMeanwhile();
    void touchedImageKeepsItsTextAndChangedImageIsReadAgain();
    void newRevisionReadsStaleEntriesAgain();
    void removalDuringARunDropsItsResult();
    void switchingOffFinishesTheRunInHand();
    void statusAndTextFollowTheIndex();
    void savesAreCoalescedAndFailuresRecorded();
    void unavailableRecognizerStopsWithoutMarkingImages();
    void imageGivenUpAtQuitIsNotMarked();
    void newRecordsGoFirstAndTheBacklogWaitsForAnIdleCore();

private:
    void make(bool enabled = true);
    void waitUntilIdle();
    [[nodiscard]] TextIndexStore::Index written();

    std::unique_ptr<Library> m_library;
    VirtualClock m_clock{morning.addDays(1)};
    std::shared_ptr<FakeRecognizer> m_recognizer;
    std::shared_ptr<MemoryUserDefaults> m_defaults;
    QThreadPool m_idlePool; // an idle core at once, unless a test keeps it busy
    // Declared last so that it is destroyed first, while the library, clock and idle pool it was
    // given still exist.
    std::unique_ptr<TextRecognitionCoordinator> m_coordinator;
};

void tst_TextRecognition::init()
{
    // The old coordinator goes first because its reader points into the library replaced on the
    // next line.
    m_coordinator.reset();
    m_library = std::make_unique<Library>();
    m_recognizer = std::make_shared<FakeRecognizer>();
    m_defaults = std::make_shared<MemoryUserDefaults>();
}

void tst_TextRecognition::make(bool enabled)
{
    // Stored before the coordinator is built, so that it finds the switch off from its first
    // moment. With `enabled` true nothing is stored and the preference's default applies.
    if (!enabled)
        PreferenceStore(m_defaults).setValue(Preferences::recognizeText, false);
    // The new coordinator is built before the assignment destroys the previous one. The library,
    // recognizer and settings stay, as they would across a relaunch.
    m_coordinator = std::make_unique<TextRecognitionCoordinator>(
        m_library->reader(), m_recognizer, PreferenceStore(m_defaults), m_clock);
    m_coordinator->setIdlePool(&m_idlePool);
}

void tst_TextRecognition::waitUntilIdle()
{
    // Generous: under ThreadSanitizer hashing the images takes several seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!m_coordinator->isLooking() && m_coordinator->pendingCount() == 0, 30000);
}

TextIndexStore::Index tst_TextRecognition::written()
{
    // Brings results not yet saved to disk without moving the clock. The index is then loaded from
    // the file, so callers check what a relaunch would find and not the coordinator's memory.
    m_coordinator->finishWriting();
    return TextIndexStore(m_library->directory()).load();
}

void tst_TextRecognition::queuesNewestFirstOnceEachAndStopsAfterThreeFailures()
{
    // By creation time the order is d, b, c, a, e. The newest, d, has failed three times and is
    // left out, so b is first; e has failed twice and has one try left.
    const QUuid a = m_library->add(u"a"_qs, 1), b = m_library->add(u"b"_qs, 3), c = m_library->add(u"c"_qs, 2);
    const QUuid outOfTries = m_library->add(u"d"_qs, 4), twice = m_library->add(u"e"_qs, 0);
    TextIndexStore(m_library->directory())
        .save({{outOfTries, m_library->entryFor(outOfTries, u"d"_qs, TextIndexEntry::State::failed, 3)},
               {twice, m_library->entryFor(twice, u"e"_qs, TextIndexEntry::State::failed, 2)}});
    m_recognizer->isHolding = true;
    make();
    m_coordinator->start();
    QTRY_COMPARE(m_recognizer->calls, QStringList{u"b.png"_qs});
    QCOMPARE(m_coordinator->processingID(), b);
    QCOMPARE(m_coordinator->status(b), processing);
    QCOMPARE(m_coordinator->status(c), queued);
    QCOMPARE(m_coordinator->status(outOfTries), TextRecognitionStatus::failed(u"Blurry."_qs));
    // The image in hand counts too: b being read, and c, a and e waiting.
    QCOMPARE(m_coordinator->pendingCount(), 4);

    // Queued ids, repeats and the record in hand are not queued again.
    QSignalSpy pending(m_coordinator.get(), &TextRecognitionCoordinator::pendingCountChanged);
    m_coordinator->enqueue({b, c, c, a, outOfTries});
    QCOMPARE(m_coordinator->pendingCount(), 4);
    QCOMPARE(pending.count(), 0);

    m_recognizer->release();
    waitUntilIdle();
    QCOMPARE(m_recognizer->calls, (QStringList{u"b.png"_qs, u"c.png"_qs, u"a.png"_qs, u"e.png"_qs}));
    const TextIndexStore::Index index = written();
    // The four images read now, and the entry of d, kept as it was.
    QCOMPARE(index.size(), 5);
    QCOMPARE(index.value(b).text, u"Text of b.png"_qs);
    QCOMPARE(index.value(b).attempts, 1);
    // A success after two failures on the same content counts three attempts.
    QCOMPARE(index.value(twice).state, TextIndexEntry::State::done);
    QCOMPARE(index.value(twice).attempts, 3);
    QCOMPARE(index.value(outOfTries).attempts, 3);
    QCOMPARE(m_coordinator->text(a), u"Text of a.png"_qs);
}

void tst_TextRecognition::relaunchOverUnchangedImagesRecognisesAndWritesNothing()
{
    const QUuid a = m_library->add(u"a"_qs, 1), b = m_library->add(u"b"_qs, 2);
    // File times carry fractions of a second; the index keeps whole seconds.
    setModified(m_library->imagePath(u"a.png"_qs), morning, 700'000'000);
    // The largest fraction there is: if one side were rounded and the other cut, the two times
    // would differ by a second and the image would look changed.
    setModified(m_library->imagePath(u"b.png"_qs), morning, 999'999'999);
    make();
    m_coordinator->start();
    waitUntilIdle();
    QCOMPARE(written().size(), 2);
    const QString file = TextIndexStore(m_library->directory()).file();
    const QByteArray before = readFile(file);
    // A marker: a later write would give the file the current time, so finding this time again
    // shows that nothing was written.
    setModified(file, morning.addDays(-1), 0);

    make();
    m_coordinator->start();
    waitUntilIdle();
    // Long enough for a delayed save to come due, had the relaunch asked for one; finishWriting()
    // then flushes whatever is left.
    m_clock.advance(1min);
    m_coordinator->finishWriting();
    QCOMPARE(m_recognizer->calls.size(), 2);
    QCOMPARE(QFileInfo(file).lastModified(), morning.addDays(-1));
    QCOMPARE(m_coordinator->status(a), done);

    // Entries of records that left the library are dropped at the next start.
    m_library->remove(b);
    make();
    m_coordinator->start();
    waitUntilIdle();
    QCOMPARE(written().keys(), QList<QUuid>{a});
    QCOMPARE(m_recognizer->calls.size(), 2);
    QVERIFY(readFile(file) != before);
}

void tst_TextRecognition::startReadsOffTheGuiThreadAndKeepsWhatCameMeanwhile()
{
    const QUuid a = m_library->add(u"a"_qs, 1), b = m_library->add(u"b"_qs, 2);
    TextIndexStore(m_library->directory())
        .save({{a, m_library->entryFor(a, u"a"_qs, TextIndexEntry::State::done, 1)},
               {b, m_library->entryFor(b, u"b"_qs, TextIndexEntry::State::done, 1)}});
    make();
    // Keeps the index from being loaded until `held` is reset, which opens a window for changes
    // that arrive before the coordinator knows its past.
    auto held = std::make_unique<test::HeldPool>(WorkPools::userInitiated());
    m_coordinator->start();
    // Nothing read on the GUI thread: the index arrives later.
    QVERIFY(m_coordinator->isLooking());
    QVERIFY(m_coordinator->entries().isEmpty());

    // Meanwhile one record leaves the library and a new capture is read.
    m_library->remove(b);
    // The index still to be loaded contains b, so the removal has to be remembered and applied
    // when it arrives; the final set of a and c checks this.
    m_coordinator->recordsRemoved({b});
    const QUuid c = m_library->add(u"c"_qs, 3);
    m_coordinator->enqueue({c});
    QTRY_COMPARE(m_coordinator->entries().keys(), QList<QUuid>{c});
    // Well past the time a save would be due. Writing now would leave c alone in the file and lose
    // the text of a.
    m_clock.advance(TextIndexWriter::defaultInterval * 2);
    // The index on disk is not replaced by what little is known before it is loaded.
    QCOMPARE(TextIndexStore(m_library->directory()).load().size(), 2);

    held.reset();
    waitUntilIdle();
    QCOMPARE(m_recognizer->calls, QStringList{u"c.png"_qs});
    const TextIndexStore::Index index = written();
    // Compared as sets, since the ids are random and their order says nothing.
    QCOMPARE(QSet<QUuid>(index.keyBegin(), index.keyEnd()), (QSet<QUuid>{a, c}));
    QCOMPARE(index.value(c).text, u"Text of c.png"_qs);
    QCOMPARE(m_coordinator->status(a), done);
}

void tst_TextRecognition::touchedImageKeepsItsTextAndChangedImageIsReadAgain()
{
    const QUuid a = m_library->add(u"a"_qs, 1);
    make();
    m_coordinator->start();
    waitUntilIdle();
    const TextIndexEntry first = m_coordinator->entries().value(a);

    // Time moves on so that an entry written anew would show a later update time. The comparison
    // below allows a difference in `modifiedAt` alone.
    m_clock.advance(1h);
    setModified(m_library->imagePath(u"a.png"_qs), morning.addSecs(90), 0);
    m_coordinator->scheduleAll();
    waitUntilIdle();
    // The file's time differs but its hash does not, so the text is kept without another run.
    QCOMPARE(m_recognizer->calls.size(), 1);
    TextIndexEntry touched = first;
    touched.modifiedAt = morning.addSecs(90);
    QCOMPARE(written().value(a), touched);

    // Ten bytes where there was one, so both size and hash change.
    m_library->writeImage(u"a"_qs, "new pixels");
    m_coordinator->scheduleAll();
    waitUntilIdle();
    QCOMPARE(m_recognizer->calls.size(), 2);
    const TextIndexEntry changed = m_coordinator->entries().value(a);
    QCOMPARE(changed.fileSize, qint64(10));
    // Attempts count per content: new pixels start again at one instead of going on to two.
    QCOMPARE(changed.attempts, 1);
    QCOMPARE(changed.updatedAt, m_clock.now());
    QVERIFY(changed.sha256 != first.sha256);
}

void tst_TextRecognition::newRevisionReadsStaleEntriesAgain()
{
    const QUuid a = m_library->add(u"a"_qs, 3), b = m_library->add(u"b"_qs, 2), c = m_library->add(u"c"_qs, 1);
    // All three entries come from revision 2 while the recognizer is at 3: one done, one failed
    // twice, one failed three times.
    TextIndexStore(m_library->directory())
        .save({{a, m_library->entryFor(a, u"a"_qs, TextIndexEntry::State::done, 1, 2)},
               {b, m_library->entryFor(b, u"b"_qs, TextIndexEntry::State::failed, 2, 2)},
               {c, m_library->entryFor(c, u"c"_qs, TextIndexEntry::State::failed, 3, 2)}});
    make();
    m_coordinator->start();
    waitUntilIdle();
    // The two with tries left are read again, newest first. Three failures keep c out even under a
    // new revision, so its entry stays at revision 2.
    QCOMPARE(m_recognizer->calls, (QStringList{u"a.png"_qs, u"b.png"_qs}));
    const TextIndexStore::Index index = written();
    for (const QUuid &id : {a, b}) {
        QCOMPARE(index.value(id).recognizerRevision, 3);
        // The count starts again with the revision: b had two failures and now stands at one.
        // Under an unchanged revision a success after two failures gives three.
        QCOMPARE(index.value(id).attempts, 1);
        QCOMPARE(index.value(id).state, TextIndexEntry::State::done);
    }
    QCOMPARE(index.value(c).recognizerRevision, 2);
}

void tst_TextRecognition::removalDuringARunDropsItsResult()
{
    const QUuid a = m_library->add(u"a"_qs, 1), b = m_library->add(u"b"_qs, 2), c = m_library->add(u"c"_qs, 3);
    m_recognizer->isHolding = true;
    make();
    m_coordinator->start();
    QTRY_COMPARE(m_recognizer->calls.size(), 1);

    // The records leave the library before the coordinator is told, so a lookup it makes on being
    // told no longer finds them.
    m_library->remove(c);
    m_library->remove(b);
    m_coordinator->recordsRemoved({c, b});
    // A run in hand is not broken off: c stays in processing until it ends, and its result is
    // dropped then. The waiting b leaves the queue at once, so the count is two, c and a.
    QCOMPARE(m_coordinator->status(c), processing);
    QCOMPARE(m_coordinator->status(b), notStarted);
    QCOMPARE(m_coordinator->pendingCount(), 2);

    m_recognizer->release();
    waitUntilIdle();
    QCOMPARE(m_recognizer->calls, (QStringList{u"c.png"_qs, u"a.png"_qs}));
    QCOMPARE(written().keys(), QList<QUuid>{a});
    QCOMPARE(m_coordinator->status(c), notStarted);
}

void tst_TextRecognition::switchingOffFinishesTheRunInHand()
{
    const QUuid a = m_library->add(u"a"_qs, 1), b = m_library->add(u"b"_qs, 3), c = m_library->add(u"c"_qs, 2);
    m_recognizer->isHolding = true;
    make();
    m_coordinator->start();
    QTRY_COMPARE(m_recognizer->calls.size(), 1);

    m_coordinator->setEnabled(false);
    // Read through a second store over the same defaults, which shows that the choice was saved
    // and not just kept in the coordinator.
    QCOMPARE(PreferenceStore(m_defaults).value(Preferences::recognizeText), false);
    // From three to one: c and a leave the queue, while b, already being read, is finished and its
    // result kept.
    QCOMPARE(m_coordinator->pendingCount(), 1);
    QCOMPARE(m_coordinator->status(c), notStarted);
    m_recognizer->release();
    waitUntilIdle();
    QCOMPARE(m_coordinator->status(b), done);
    QCOMPARE(m_recognizer->calls, QStringList{u"b.png"_qs});

    // Nothing is queued while off, new captures included.
    m_coordinator->enqueue({a, c});
    QCOMPARE(m_coordinator->pendingCount(), 0);

    // Switching on looks through the library again, so c and a are found without being enqueued; b
    // is done and is not read twice.
    m_coordinator->setEnabled(true);
    waitUntilIdle();
    QCOMPARE(m_recognizer->calls, (QStringList{u"b.png"_qs, u"c.png"_qs, u"a.png"_qs}));

    // Switched off at launch, the index is still read, but nothing is queued.
    m_library->remove(a);
    make(false);
    m_coordinator->start();
    QTRY_VERIFY(!m_coordinator->isLooking());
    QCOMPARE(m_coordinator->pendingCount(), 0);
    // The entries of b and c, with a gone from the library. They come from disk, so this also
    // relies on the earlier coordinator's results having been saved by the time this one loads,
    // though the test neither moves the clock nor calls written().
    QCOMPARE(m_coordinator->entries().size(), 2);
}

void tst_TextRecognition::statusAndTextFollowTheIndex()
{
    const QUuid blank = m_library->add(u"blank"_qs, 1), failed = m_library->add(u"failed"_qs, 2);
    const QUuid other = m_library->add(u"other"_qs, 3);
    TextIndexEntry empty = m_library->entryFor(blank, u"blank"_qs, TextIndexEntry::State::done, 1);
    // A finished run that found no words, as for a blank picture.
    empty.text.clear();
    // Three attempts keep this image out of the queue, so its failed status stays to be checked.
    // Without a stored reason the status falls back to the general message.
    TextIndexEntry noReason = m_library->entryFor(failed, u"failed"_qs, TextIndexEntry::State::failed, 3);
    noReason.failureReason.reset();
    TextIndexStore(m_library->directory()).save({{blank, empty}, {failed, noReason}});
    m_recognizer->isHolding = true;
    make();
    QCOMPARE(m_coordinator->status(blank), notStarted); // nothing is loaded before start()
    m_coordinator->start();
    QTRY_COMPARE(m_recognizer->calls.size(), 1);

    // A done entry that is queued again reads as queued until its turn.
    QCOMPARE(m_coordinator->status(other), processing);
    QCOMPARE(m_coordinator->status(blank), done);
    m_coordinator->enqueue({blank});
    QCOMPARE(m_coordinator->status(blank), queued);
    QCOMPARE(m_coordinator->status(failed), TextRecognitionStatus::failed(unknownError));
    m_recognizer->release();
    waitUntilIdle();
    QCOMPARE(m_coordinator->status(blank), done);
    // An empty text is reported as none. It also shows that enqueueing the unchanged image caused
    // no second run, since the fake would have answered "Text of blank.png".
    QCOMPARE(m_coordinator->text(blank), std::nullopt);
    QCOMPARE(m_coordinator->text(failed), std::nullopt);
    QCOMPARE(m_coordinator->text(other), u"Text of other.png"_qs);
}

void tst_TextRecognition::savesAreCoalescedAndFailuresRecorded()
{
    const QUuid a = m_library->add(u"a"_qs, 1), b = m_library->add(u"b"_qs, 2);
    m_library->add(u"c"_qs, 3);
    m_recognizer->failingFiles = {u"b.png"_qs};
    make();
    m_coordinator->start();
    waitUntilIdle();
    const QString file = TextIndexStore(m_library->directory()).file();
    // All three results are in memory, but the clock has stood still, so the delayed save is not
    // yet due.
    QVERIFY(!QFileInfo::exists(file));
    const QString reason = u"“b.png” could not be read as an image."_qs;
    QCOMPARE(m_coordinator->status(b), TextRecognitionStatus::failed(reason));

    // One write for the three results, a couple of seconds later.
    m_clock.advance(TextIndexWriter::defaultInterval);
    // Waits, since the file may appear a little after the clock reaches the moment.
    QTRY_VERIFY(QFileInfo::exists(file));
    const TextIndexStore::Index index = TextIndexStore(m_library->directory()).load();
    QCOMPARE(index.size(), 3);
    QCOMPARE(index.value(b).failureReason, reason);
    // One attempt: the failed image is not tried again in the same pass, and a, which comes after
    // it, is still read.
    QCOMPARE(index.value(b).attempts, 1);
    QCOMPARE(index.value(a).state, TextIndexEntry::State::done);
}

void tst_TextRecognition::unavailableRecognizerStopsWithoutMarkingImages()
{
    const QUuid a = m_library->add(u"a"_qs, 1), b = m_library->add(u"b"_qs, 2);
    m_recognizer->isUnavailable = true;
    make();
    QSignalSpy reported(m_coordinator.get(), &TextRecognitionCoordinator::unavailableReasonChanged);
    // Has to be set before start(). It also makes the warning a requirement: Qt Test fails the
    // test if the message does not come.
    QTest::ignoreMessage(QtWarningMsg, "No engine.");
    m_coordinator->start();
    waitUntilIdle();
    // The engine is at fault and not the image, so the worker stops at the first one instead of
    // trying a as well.
    QCOMPARE(m_recognizer->calls, QStringList{u"b.png"_qs});
    QCOMPARE(m_coordinator->unavailableReason(), u"No engine."_qs);
    QCOMPARE(reported.count(), 1);
    // No entry means no attempt counted, so b keeps its three tries for a launch where the engine
    // works.
    QVERIFY(m_coordinator->entries().isEmpty());
    QCOMPARE(m_coordinator->status(b), notStarted);

    // Once the recognizer is known to be unavailable, neither a new capture nor a full look
    // through the library queues anything.
    m_coordinator->enqueue({a});
    m_coordinator->scheduleAll();
    QCOMPARE(m_coordinator->pendingCount(), 0);
    QCOMPARE(m_recognizer->calls.size(), 1);
    QVERIFY(written().isEmpty());
}

// A quit stops the pool under the image in hand: no failure is counted for
// it, so it is read again at the next launch, and the worker ends.
void tst_TextRecognition::imageGivenUpAtQuitIsNotMarked()
{
    const QUuid a = m_library->add(u"a"_qs, 1), b = m_library->add(u"b"_qs, 2);
    m_recognizer->cancelledFiles << u"b.png"_qs;
    make();
    m_coordinator->enqueue({b, a});
    // Hashing may finish before enqueue() returns, and the rest with it.
    QTRY_COMPARE_WITH_TIMEOUT(m_coordinator->processingID(), std::nullopt, 30000);
    // The worker ended with b and did not take the next image. As a stays queued, the pending
    // count does not fall to zero, so waitUntilIdle() would not do here.
    QCOMPARE(m_recognizer->calls, QStringList{u"b.png"_qs});
    QCOMPARE(m_coordinator->status(b), notStarted);
    QCOMPARE(m_coordinator->status(a), queued);
    QVERIFY(written().isEmpty());
}

void tst_TextRecognition::newRecordsGoFirstAndTheBacklogWaitsForAnIdleCore()
{
    const QUuid a = m_library->add(u"a"_qs, 1), b = m_library->add(u"b"_qs, 2);
    const QUuid current = m_library->add(u"current"_qs, 3);
    TextIndexStore(m_library->directory())
        .save({{current, m_library->entryFor(current, u"current"_qs, TextIndexEntry::State::done, 1)}});
    // No core is idle: the idle pool's one thread is taken.
    QSemaphore busy;
    // With one thread, and that one blocked on the semaphore, work given to the idle pool cannot
    // start until the test releases it.
    m_idlePool.setMaxThreadCount(1);
    m_idlePool.start([&busy] { busy.acquire(); });
    // A failed check returns early, and the blocked thread would then outlive `busy` and keep the
    // pool from finishing. Declared after the semaphore, the guard runs before it is destroyed. On
    // the normal path the semaphore is released twice, which merely leaves a permit over.
    const auto freeTheCore = qScopeGuard([&] {
        busy.release();
        m_idlePool.waitForDone();
    });
    make();
    m_coordinator->start();
    // An image whose text is current needs no turn; the others wait for one.
    QTRY_COMPARE(m_coordinator->pendingCount(), 2);
    // Gives a read that was wrongly started the chance to show before the check that none was.
    QCoreApplication::processEvents();
    QVERIFY(m_recognizer->calls.isEmpty());
    QCOMPARE(m_coordinator->status(b), queued);

    // New captures are read at once, the newest first, ahead of the backlog.
    const QUuid c = m_library->add(u"c"_qs, 10), d = m_library->add(u"d"_qs, 11), e = m_library->add(u"e"_qs, 12);
    // Holding c in hand lets d and e both queue up behind it, so that their order can be seen: e
    // is newer and goes before d although it came later.
    m_recognizer->isHolding = true;
    m_coordinator->enqueue({c});
    QTRY_COMPARE(m_recognizer->calls, QStringList{u"c.png"_qs});
    m_coordinator->enqueue({d});
    m_coordinator->enqueue({e});
    m_recognizer->release();
    // What remains is the backlog, a and b, still without an idle core.
    QTRY_COMPARE(m_coordinator->pendingCount(), 2);
    QCOMPARE(m_recognizer->calls, (QStringList{u"c.png"_qs, u"e.png"_qs, u"d.png"_qs}));
    QCOMPARE(m_coordinator->status(d), done);

    // A machine that stays busy still reads the backlog, one image each time its patience runs out.
    m_clock.advance(TextRecognitionCoordinator::backlogPatience - 1ms);
    // One millisecond short of the limit nothing may start; the next step reaches it exactly.
    QCoreApplication::processEvents();
    QCOMPARE(m_recognizer->calls.size(), 3);
    m_clock.advance(1ms);
    QTRY_COMPARE(m_recognizer->calls.size(), 4);
    QCOMPARE(m_recognizer->calls.last(), u"b.png"_qs);
    // One image alone was let through: a waits again although the time had run out for b.
    QTRY_COMPARE(m_coordinator->pendingCount(), 1);

    // An idle core gives the next one its turn at once.
    busy.release();
    waitUntilIdle();
    QCOMPARE(m_recognizer->calls.last(), u"a.png"_qs);
    // Three new captures and two from the backlog. With `current`, whose entry was up to date and
    // needed no run, this makes six in the index.
    QCOMPARE(m_recognizer->calls.size(), 5);
    QCOMPARE(m_coordinator->status(a), done);
    QCOMPARE(written().size(), 6);
}

GLIMPSEHOLD_TEST_GUILESS_MAIN(tst_TextRecognition)
#include "tst_textrecognition.moc"
