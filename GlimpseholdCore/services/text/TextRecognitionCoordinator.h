#pragma once

#include "models/ScreenshotRecord.h"
#include "persistence/LibraryDirectory.h"
#include "persistence/TextIndexStore.h"
#include "persistence/TextIndexWriter.h"
#include "persistence/PreferenceStore.h"
#include "platform/time/Clock.h"
#include "services/text/TextRecognizer.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QSet>
#include <QUuid>

#include <coroutine>

#include <functional>
#include <memory>
#include <optional>

namespace glimpsehold {

class LibraryModel;

/// Where a record stands in text recognition, as its badges show it.
struct TextRecognitionStatus {
    enum class Kind { notStarted, queued, processing, done, failed };

    Kind kind = Kind::notStarted;
    QString failureReason; // for `failed` only

    [[nodiscard]] static TextRecognitionStatus failed(QString reason) { return {Kind::failed, std::move(reason)}; }
    friend bool operator==(const TextRecognitionStatus &, const TextRecognitionStatus &) = default;
};

/// Reads the text of every screenshot in the library in the background, one
/// image at a time, newest first, and keeps it in "text-index.json". Lives on
/// the GUI thread; hashing and recognition run on WorkPools::utility().
///
/// Two lanes feed that one thread. What the library adds now (captures,
/// imports, undone removals) is read next, newest first: a user looks at the
/// newest capture first. The backlog (every record queued at start-up or
/// when switched on) waits, before each image, for a moment when a core
/// would otherwise idle, seen by a no-op on WorkPools::background(); on a
/// machine that stays busy it goes ahead after backlogPatience all the same,
/// so it is never starved for long, and never more than one image keeps a
/// new capture waiting.
///
/// Start-up connects it to the library: new records go to enqueue(), removed
/// ones to recordsRemoved(), and start() runs on the next turn of the event loop.
class TextRecognitionCoordinator final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(std::optional<QUuid> processingID READ processingID NOTIFY processingIDChanged)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY pendingCountChanged)
    Q_PROPERTY(std::optional<QString> unavailableReason READ unavailableReason NOTIFY unavailableReasonChanged)

public:
    /// What the coordinator reads of the library: its records, one record by
    /// id, and the folder that holds the images and the index.
    struct Library {
        std::function<QList<ScreenshotRecord>()> records;
        std::function<std::optional<ScreenshotRecord>(const QUuid &)> record;
        LibraryDirectory directory;

        /// Reads `model`, which must outlive the coordinator.
        [[nodiscard]] static Library of(const LibraryModel &model);
    };

    /// Failed runs on the same content and revision after which a record is left alone.
    static constexpr qint64 maxAttempts = 3;
    /// How long a backlog image waits for an idle core before it is read anyway.
    static constexpr Duration backlogPatience = std::chrono::seconds(10);

    /// Idle, with an empty index; takes the switch from `preferences`.
    /// `clock` dates entries and paces the index writes.
    TextRecognitionCoordinator(Library library, std::shared_ptr<TextRecognizer> recognizer,
                               PreferenceStore preferences, Clock &clock = Clock::shared(),
                               QObject *parent = nullptr);
    /// Writes what is still unwritten.
    ~TextRecognitionCoordinator() override;

    /// Where the backlog looks for an idle core (tests): WorkPools::background() unless set.
    void setIdlePool(QThreadPool *pool) { m_idlePool = pool; }

    /// Loads the index, drops the entries of records that have left the
    /// library and queues every record whose image needs reading. Called
    /// once, at start-up. The index and the images' attributes are read off
    /// the GUI thread; isLooking() until the results are in.
    void start();
    /// Queues the records that need a look, in the given order, ahead of
    /// everything waiting (new records), and starts the worker.
    void enqueue(const QList<QUuid> &ids);
    /// Forgets records that have left the library.
    void recordsRemoved(const QList<QUuid> &ids);
    /// Queues every record of the library whose image needs reading, newest
    /// first, behind what waits (the backlog). Which ones is found off the
    /// GUI thread; isLooking() until they are queued.
    void scheduleAll();
    /// Whether start() or scheduleAll() is still reading files off the GUI thread.
    [[nodiscard]] bool isLooking() const { return m_looks > 0; }

    [[nodiscard]] bool isEnabled() const { return m_isEnabled; }
    /// Stores the switch; on queues everything, off empties the queue (the
    /// record in hand is finished).
    void setEnabled(bool enabled);

    /// The record's recognised text; none unless recognition found some.
    [[nodiscard]] std::optional<QString> text(const QUuid &id) const;
    [[nodiscard]] TextRecognitionStatus status(const QUuid &id) const;
    /// Records waiting, plus the one in hand.
    [[nodiscard]] int pendingCount() const;

    [[nodiscard]] const TextIndexStore::Index &entries() const { return m_entries; }
    [[nodiscard]] std::optional<QUuid> processingID() const { return m_processingID; }
    /// Set once when the recognizer cannot run at all (for Settings to show);
    /// recognition then stops for the rest of the session.
    [[nodiscard]] const std::optional<QString> &unavailableReason() const { return m_unavailableReason; }

    /// Writes the index now if a change is unwritten, and waits (quit).
    void finishWriting();

signals:
    void isEnabledChanged();
    void entriesChanged();
    void processingIDChanged();
    void queueChanged();
    void pendingCountChanged();
    void unavailableReasonChanged();

private:
    struct FileState {
        qint64 size = 0;
        QDateTime modifiedAt;
    };

    // Suspends the worker until wake().
    struct Wakeup {
        TextRecognitionCoordinator *self;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { self->m_sleepingWorker = handle; }
        void await_resume() const noexcept {}
    };

    static QCoro::Task<> drain(QPointer<TextRecognitionCoordinator> self);
    static QCoro::Task<> lookForIdleCore(QPointer<TextRecognitionCoordinator> self, QThreadPool *pool);
    static QCoro::Task<> process(QPointer<TextRecognitionCoordinator> self, ScreenshotRecord record);
    [[nodiscard]] static std::optional<FileState> fileState(const QString &path);
    [[nodiscard]] static bool isUnchanged(const TextIndexEntry &entry, const FileState &file, qint64 revision);
    // Whether the record's image is to be hashed and read: what process() would do.
    [[nodiscard]] bool needsReading(const ScreenshotRecord &record) const;
    [[nodiscard]] static bool needsReading(const ScreenshotRecord &record, const LibraryDirectory &directory,
                                           const TextIndexStore::Index &entries, qint64 revision);
    // The ids of `records` whose images need reading, newest first. Reads files: off the GUI thread.
    [[nodiscard]] static QList<QUuid> needingReading(const QList<ScreenshotRecord> &records,
                                                     const LibraryDirectory &directory,
                                                     const TextIndexStore::Index &entries, qint64 revision);
    static QCoro::Task<> load(QPointer<TextRecognitionCoordinator> self);
    static QCoro::Task<> lookAndQueue(QPointer<TextRecognitionCoordinator> self);

    void startWorkerIfNeeded();
    void addToQueue(const QList<QUuid> &ids, bool isNew);
    void askForBacklogTurn();
    void grantBacklogTurn();
    void wake();
    void saveEntry(const TextIndexEntry &entry);
    void saveIndex();
    void setProcessingID(std::optional<QUuid> id);
    void becomeUnavailable(const QString &reason);
    // Applies a change to the queue and tells observers what changed.
    void changeQueue(const std::function<void()> &change);

    Library m_library;
    TextIndexStore m_store;
    std::shared_ptr<TextRecognizer> m_recognizer;
    PreferenceStore m_preferences;
    Clock *m_clock;
    TextIndexWriter m_writer;

    bool m_isEnabled;
    TextIndexStore::Index m_entries;
    int m_looks = 0; // reads of files off the GUI thread still under way
    // Until the index is loaded: it is saved only then, with what came meanwhile.
    bool m_isLoading = false;
    bool m_savesWaitForLoad = false;
    QSet<QUuid> m_removedWhileLoading;
    std::optional<QUuid> m_processingID;
    QList<QUuid> m_queue;
    QSet<QUuid> m_queued; // the ids of m_queue, for quick look-ups
    qsizetype m_newCount = 0; // how many of m_queue's first ids the library added now
    bool m_hasWorker = false;
    std::coroutine_handle<> m_sleepingWorker;
    QThreadPool *m_idlePool;
    bool m_isLookingForIdleCore = false;
    bool m_wantsBacklogTurn = false;
    bool m_hasBacklogTurn = false;
    Clock::TimerId m_patience = 0;
    std::optional<QString> m_unavailableReason;
};

} // namespace glimpsehold
