/*
 * Holds the library's records in memory, answers questions about them and hands file operations to
 * its parts for saving, file-manager sync and removal. Changes come back from m_recordStore
 * through setRecords(), which swaps the list, drops the derived lists, rebuilds the look-up table
 * and then sends the signals. The parts see the records through PartsView and report back by the
 * signals joined in connectParts(). The Inbox and the saved groups are built on first request and
 * kept until the records change, so a reference to either must not be held across a change.
 */
#include "services/library/LibraryModel.h"

#include "models/AssignIfChanged.h"
#include "models/CaptureNumbering.h"
#include "models/PathNames.h"
#include "models/RecordChanges.h"
#include "platform/files/FileTrasher.h"
#include "services/library/ExportService.h"
#include "services/library/FinderSync.h"
#include "services/library/LibraryRecords.h"
#include "services/library/RemovalService.h"


#include <algorithm>
#include <limits>
#include <vector>

namespace glimpsehold {

// The model's records as its parts see them: the list, its look-up table and
// the document's commits. Nothing else of the model.
class LibraryModel::PartsView final : public LibraryRecords {
public:
    explicit PartsView(LibraryModel &model) : m_model(model) {}

    const QList<ScreenshotRecord> &records() const override { return m_model.m_records; }
    // The index belongs to the current list and may be wrong after the next setRecords(); look it
    // up again after a commit or an await.
    std::optional<qsizetype> position(const QUuid &id) const override
    {
        const auto position = m_model.m_positions.constFind(id);
        if (position == m_model.m_positions.cend())
            return std::nullopt;
        return *position;
    }
    void commit(QList<ScreenshotRecord> next) override { m_model.commit(std::move(next)); }
    QCoro::Task<> commitDetached(Change change) override
    {
        return m_model.m_recordStore.commitDetached(std::move(change));
    }
    bool isReadOnly() const override { return m_model.m_recordStore.isReadOnly(); }
    void requireWritable() const override { m_model.requireWritable(); }

private:
    LibraryModel &m_model;
};

// Members are set in the order the header declares them, so both settings are read before
// `preferences` is moved into m_preferences. The store and the parts get lambdas, not values, and
// so see the records and the sync setting as they are at each call. The removal callback given to
// FinderSync uses m_removal, which is made later, so it must not run before construction is done.
LibraryModel::LibraryModel(std::shared_ptr<FileTrasher> trasher, LibraryDirectory directory,
                           PreferenceStore preferences, Clock &clock, QObject *parent)
    : QObject(parent),
      m_files{directory},
      m_folderPreferences(preferences.folderPreferences()),
      m_syncsDeletionsWithFinder(preferences.value(Preferences::syncDeletionsWithFinder)),
      m_importer(directory),
      m_preferences(std::move(preferences)),
      m_clock(&clock),
      m_recordStore(
          directory, clock, m_fileWork, *this, [this]() -> const QList<ScreenshotRecord> & { return m_records; },
          [this](QList<ScreenshotRecord> next) { setRecords(std::move(next)); }),
      m_partsView(std::make_unique<PartsView>(*this)),
      m_exports(std::make_unique<ExportService>(*m_partsView, m_busy, m_files, clock)),
      m_finderSync(std::make_unique<FinderSync>(
          *m_partsView, m_busy, m_files, clock, [this] { return m_syncsDeletionsWithFinder; },
          [this](QList<QUuid> ids) { return m_removal->removeDeletedInFileManager(std::move(ids)); })),
      m_removal(std::make_unique<RemovalService>(*m_partsView, m_busy, m_files, *m_exports, std::move(trasher),
                                                 m_fileWork, clock, [this] { return m_syncsDeletionsWithFinder; }))
{
    connectParts();
}

// Needs all three parts, so it runs in the constructor's body, after they are made.
void LibraryModel::connectParts()
{
    connect(m_exports.get(), &ExportService::savedInto, this, &LibraryModel::rememberDestination);
    connect(m_exports.get(), &ExportService::restoringIDsChanged, this, &LibraryModel::restoringIDsChanged);
    connect(m_finderSync.get(), &FinderSync::missingOriginalsChanged, this, &LibraryModel::missingOriginalsChanged);
    connect(m_finderSync.get(), &FinderSync::missingExportsChanged, this, &LibraryModel::missingExportsChanged);
    connect(m_removal.get(), &RemovalService::lastRemovalChanged, this, &LibraryModel::lastRemovalChanged);
    // Only the files of the records a part touched are looked at again: a
    // look at every record held the GUI thread in a large library.
    const auto refresh = [this](const QList<QUuid> &ids) { m_finderSync->refreshFileStatus(ids); };
    connect(m_exports.get(), &ExportService::filesChanged, this, refresh);
    connect(m_removal.get(), &RemovalService::filesChanged, this, refresh);
    // Goes straight from one part to the other; the model only makes the connection.
    connect(m_removal.get(), &RemovalService::deletionsUndone, m_finderSync.get(), &FinderSync::keepAfterUndo);
}

// Defined here, where the part classes are complete: unique_ptr needs their full definitions to
// delete them.
LibraryModel::~LibraryModel() = default;

// --- the one way records change

void LibraryModel::setRecords(QList<ScreenshotRecord> next)
{
    // An equal list ends here: no signal is sent and the derived lists stay valid.
    if (next == m_records)
        return;
    // Compared before the assignment, while the old list is still there.
    const RecordChanges changes = RecordChanges::between(m_records, next);
    m_records = std::move(next);
    // Both derived lists go before any signal, because listeners such as
    // LibraryItemModel::follow() ask for them at once and would otherwise get the old records.
    m_inbox.reset();
    m_savedGroups.reset();
    m_positions.clear();
    m_positions.reserve(m_records.size());
    // Backwards, so the first of two equal ids (never written, but read) wins.
    for (qsizetype i = m_records.size() - 1; i >= 0; --i)
        m_positions.insert(m_records.at(i).id, i);
    // Sent once the list, the derived lists and the look-up table agree, so a listener may call
    // any query. It also comes before the signals that carry ids, so directly connected item
    // models already have their new rows when those arrive.
    emit recordsChanged();
    m_finderSync->updateWatchedFolders();
    if (m_isLoading)
        return;
    // Going from A, B to a changed B and a new C reports A removed, then C added, then B updated.
    if (!changes.removed.isEmpty())
        emit recordsRemoved(changes.removed);
    if (!changes.added.isEmpty())
        emit recordsAdded(changes.added);
    if (!changes.updated.isEmpty())
        emit recordsUpdated(changes.updated);
}

// Changes memory only; rememberDestination() is what also stores the preferences.
void LibraryModel::setFolderPreferences(FolderPreferences preferences)
{
    if (assignIfChanged(m_folderPreferences, std::move(preferences)))
        emit folderPreferencesChanged();
}

void LibraryModel::rememberDestination(const QString &folderPath)
{
    // Works on a copy, so that setFolderPreferences() can still compare the new value with the old
    // one and signal a real change.
    FolderPreferences preferences = m_folderPreferences;
    preferences.recordSuccessfulDestination(folderPath);
    m_preferences.setFolderPreferences(preferences);
    setFolderPreferences(std::move(preferences));
}

// Both arguments are amounts to add, not new values. At 2 of 5, a call with (1, 0) gives 3 of 5.
void LibraryModel::changeImportProgress(qsizetype done, qsizetype total)
{
    // Imports running at once share one count.
    ImportProgress next = m_importProgress.value_or(ImportProgress{});
    next.done += done;
    next.total += total;
    std::optional<ImportProgress> progress;
    // A total of 0 becomes no progress at all: from 5 of 5, a call with (-5, -5) clears the
    // property.
    if (next.total > 0)
        progress = next;
    if (assignIfChanged(m_importProgress, progress))
        emit importProgressChanged();
}

void LibraryModel::setPresentedError(const std::optional<PresentableError> &error)
{
    if (assignIfChanged(m_presentedError, error))
        emit presentedErrorChanged();
}

void LibraryModel::setSyncsDeletionsWithFinder(bool enabled)
{
    // The member is set before anything else happens, because the sync and removal parts read it
    // through their lambdas.
    if (!assignIfChanged(m_syncsDeletionsWithFinder, enabled))
        return;
    emit syncsDeletionsWithFinderChanged();
    m_preferences.setValue(Preferences::syncDeletionsWithFinder, enabled);
    // Only turning sync on looks for deletions; the ids that the task returns are not awaited
    // here.
    if (enabled)
        m_finderSync->reconcileWithFinder();
}

QDateTime LibraryModel::now() const
{
    return storedDate(m_clock->now());
}

QDateTime LibraryModel::storedDate(const QDateTime &date)
{
    // Uses the same function as the parts, so a date gets one form whoever stores it.
    return LibraryRecords::storedDate(date);
}

void LibraryModel::requireWritable() const
{
    m_recordStore.requireWritable();
}

QString LibraryModel::describe(const std::exception &error)
{
    // Our errors and the library folder's carry their message as what().
    return QString::fromUtf8(error.what());
}

// --- queries

const RecordSelection &LibraryModel::inboxRecords() const
{
    // Later calls return the kept selection until setRecords() drops it.
    if (m_inbox)
        return *m_inbox;
    // Sorted by the dates' numbers: comparing QDateTimes took most of the
    // time for a large Inbox, which the library window shows at launch.
    std::vector<std::pair<qint64, qsizetype>> dated;
    for (qsizetype position = 0; position < m_records.size(); ++position) {
        const ScreenshotRecord &record = m_records.at(position);
        if (record.isInInbox()) {
            // An invalid date goes last, as QDateTime orders it.
            const QDateTime &date = record.createdAt;
            dated.emplace_back(date.isValid() ? date.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(), position);
        }
    }
    // Newest first, and stable, so equal dates keep document order: dates 100, 300, 300 at
    // positions 0, 1, 2 give the order 1, 2, 0.
    std::stable_sort(dated.begin(), dated.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<qsizetype> order;
    order.reserve(dated.size());
    for (const auto &[date, position] : dated)
        order.push_back(position);
    // Passes the list with the sorted positions into it, so what was sorted above is numbers and
    // not records.
    return m_inbox.emplace(m_records, std::move(order));
}

QList<QUuid> LibraryModel::inboxIDs() const
{
    QList<QUuid> ids;
    ids.reserve(inboxRecords().size());
    for (const ScreenshotRecord &record : inboxRecords())
        ids.append(record.id);
    return ids;
}

qsizetype LibraryModel::inboxCount() const
{
    return inboxRecords().size();
}

// The reference points into the kept groups, so copy what must outlive the next change of the
// records.
const QList<SavedFolderGroup> &LibraryModel::savedGroups() const
{
    if (!m_savedGroups)
        m_savedGroups = SavedFolderGroup::groups(m_records);
    return *m_savedGroups;
}

// Returns a copy, which stays as it was when the records change later; an unknown id gives none.
std::optional<ScreenshotRecord> LibraryModel::record(const QUuid &id) const
{
    const auto position = m_positions.constFind(id);
    if (position == m_positions.cend())
        return std::nullopt;
    return m_records.at(*position);
}

// Only builds the new list; nothing is written or changed until it is passed to commit().
QList<ScreenshotRecord> LibraryModel::replacing(ScreenshotRecord changed) const
{
    return m_partsView->replacing(std::move(changed));
}

// The set belongs to FinderSync, which also sends the change signal that the model passes on.
const QSet<QUuid> &LibraryModel::missingOriginals() const
{
    return m_finderSync->missingOriginals();
}

const QSet<QUuid> &LibraryModel::missingExports() const
{
    return m_finderSync->missingExports();
}

const QSet<QUuid> &LibraryModel::restoringIDs() const
{
    return m_exports->restoringIDs();
}

bool LibraryModel::isRestoring(const QUuid &id) const
{
    return m_exports->isRestoring(id);
}

const std::optional<LibraryModel::RemovalBatch> &LibraryModel::lastRemoval() const
{
    return m_removal->lastRemoval();
}

bool LibraryModel::isInInbox(const QUuid &id) const
{
    const std::optional<ScreenshotRecord> found = record(id);
    // An id that is no longer in the library counts as not in the Inbox.
    return found && found->isInInbox();
}

QString LibraryModel::displayName(const ScreenshotRecord &record) const
{
    // A name given by the user wins, whether or not the record is saved.
    if (!record.hasAutomaticName())
        return record.name;
    // The number is padded to two digits and longer ones are kept whole: 7 gives "Capture 07", 123
    // gives "Capture 123".
    if (!record.exportInfo)
        return u"Capture %1"_qs.arg(CaptureNumbering::number(record, m_records), 2, 10, QChar(u'0'));
    // The file as it was named, numbered suffix included: "Report (2)".
    return PathNames::baseName(record.exportInfo->filePath);
}

QString LibraryModel::originalURL(const ScreenshotRecord &record) const
{
    return m_files.directory.originalURL(record);
}

bool LibraryModel::isReadOnly() const
{
    return m_recordStore.isReadOnly();
}

bool LibraryModel::canWrite() const
{
    // Stricter than isReadOnly(): a library can be blocked without being read-only, so ask this
    // before writing beside it.
    return !m_recordStore.isReadOnly() && !m_recordStore.isBlocked();
}

// --- saving, done by ExportService

QCoro::Task<QString> LibraryModel::exportRecord(QUuid id, QString stem, QString folder)
{
    // The arguments are taken by value and moved on, so the task does not depend on variables of a
    // caller that may be gone when it resumes.
    return m_exports->exportRecord(std::move(id), std::move(stem), std::move(folder));
}

void LibraryModel::forgetPendingExports(const QSet<QUuid> &ids)
{
    m_exports->forgetPendingExports(ids);
}

// --- file-manager sync, done by FinderSync

void LibraryModel::refreshFileStatus()
{
    // Without ids this is not limited to certain records; after a save or a removal connectParts()
    // uses the call with ids instead.
    m_finderSync->refreshFileStatus();
}

QCoro::Task<QList<QUuid>> LibraryModel::reconcileWithFinder()
{
    return m_finderSync->reconcileWithFinder();
}

void LibraryModel::startWatchingFinder()
{
    m_finderSync->startWatchingFinder();
}

// setRecords() already does this after each change of the records, so a commit needs no extra
// call.
void LibraryModel::updateWatchedFolders()
{
    m_finderSync->updateWatchedFolders();
}

// --- removal, done by RemovalService

QCoro::Task<LibraryModel::TrashOutcome> LibraryModel::moveToTrash(QList<QUuid> ids, RemovalReason reason)
{
    // `ids` is moved into the part's task, so the caller's list may go away while the files are
    // being worked on.
    return m_removal->moveToTrash(std::move(ids), reason);
}

QCoro::Task<bool> LibraryModel::undoLastRemoval()
{
    return m_removal->undoLastRemoval();
}

void LibraryModel::finalizePendingRemoval()
{
    // After this the batch can no longer be undone, though its files may still be on their way;
    // waitForFileWork() waits for them.
    m_removal->finalizePendingRemoval();
}

void LibraryModel::finalizePendingRemovalOnQuit(QCoreApplication &application)
{
    m_removal->finalizePendingRemovalOnQuit(application);
}

void LibraryModel::waitForFileWork()
{
    // Holds up the calling thread; on the GUI thread no event is handled until the work is done.
    m_fileWork.waitForDone();
}

} // namespace glimpsehold
