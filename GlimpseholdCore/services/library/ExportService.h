#pragma once

#include "persistence/ExportJournal.h"
#include "platform/files/FileCalls.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace glimpsehold {

class BusyRecords;
class Clock;
class LibraryRecords;
struct ExportInfo;
struct LibraryFiles;

/// Writes the user's saved files for the library: a save of an Inbox record
/// into a folder, and a missing saved file written again from the library
/// copy. Each write is noted in the export journal before its first byte, so
/// the next attempt or the next launch finishes a save a crash cut short, or
/// clears its hidden file. The library model owns it.
class ExportService final : public QObject {
    Q_OBJECT

public:
    /// Claims in `busy` the records it writes files for; `clock` dates the saves.
    ExportService(LibraryRecords &records, BusyRecords &busy, const LibraryFiles &files, Clock &clock);

    /// Saves the record as a PNG into `folder` under the first free name of
    /// the typed stem and returns the file's path.
    QCoro::Task<QString> exportRecord(QUuid id, QString stem, QString folder);
    /// Drops the written-but-unrecorded saves of these records.
    void forgetPendingExports(const QSet<QUuid> &ids);
    /// Writes the record's saved file anew, under a free name if its path is
    /// taken; never takes a file found there for the record's own. One write
    /// per record at a time: while one runs, returns an empty path.
    QCoro::Task<QString> writeSavedFileAgain(QUuid id);
    /// At launch: records the saves an earlier run wrote but did not record,
    /// and clears the hidden files it left. Returns a notice text or nothing.
    std::optional<QString> completeInterruptedExports();
    /// The journal is written through `files` from now on.
    void setFileCalls(FileCalls &files);

    /// The records whose saved file is being written again (a restore, or an
    /// undo putting a trashed file back); a restore of one of them does nothing.
    [[nodiscard]] const QSet<QUuid> &restoringIDs() const { return m_restoringIDs; }
    [[nodiscard]] bool isRestoring(const QUuid &id) const { return m_restoringIDs.contains(id); }
    /// Adds or removes a record of restoringIDs and tells.
    void setRestoring(const QUuid &id, bool restoring);

signals:
    /// A save went into this folder (at launch too, finishing one a crash cut short).
    void savedInto(const QString &folderPath);
    /// The saved files of these records were written again: their files are looked at anew.
    void filesChanged(const QList<QUuid> &ids);
    void restoringIDsChanged();

private:
    /// The written-but-unrecorded save of `id` that may stand for saving it
    /// as `stem` into `folderPath`: same folder and a name of that stem. It
    /// does only while its file holds the very bytes the record's image gives.
    [[nodiscard]] std::optional<PendingExport> reusablePendingExport(const QUuid &id, const QString &stem,
                                                                     const QString &folderPath) const;
    /// Keeps `entry` as its record's pending save, in memory and in the journal.
    void notePendingExport(const PendingExport &entry);
    /// Forgets the record's pending save, if any.
    void dropPendingExport(const QUuid &id);
    /// Writes pendingExports to the journal; when that fails they stay in memory only.
    void saveJournal();
    /// writeSavedFileAgain() once the record is claimed and checked.
    QCoro::Task<QString> writeSavedFileAgainUnguarded(QUuid id, ExportInfo missing, QString original);

    /// Wall time from the clock, in the form records store it.
    [[nodiscard]] QDateTime now() const;

    LibraryRecords &m_records;
    BusyRecords &m_busy;
    const LibraryFiles &m_files;
    Clock &m_clock;
    ExportJournal m_journal;
    QHash<QUuid, PendingExport> m_pendingExports;
    QSet<QUuid> m_exportsInFlight;
    QSet<QUuid> m_restoringIDs;
};

} // namespace glimpsehold
