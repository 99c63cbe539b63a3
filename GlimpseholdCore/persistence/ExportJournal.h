#pragma once

#include "persistence/JsonTree.h"
#include "platform/files/FileCalls.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QUuid>

#include <optional>

namespace glimpsehold {

class JsonWriter;

/// A save whose file is written but not yet recorded in the library document,
/// or about to be written: then `temporaryPath` names the hidden file the
/// bytes go to first, and `filePath` is empty until they have their name.
struct PendingExport {
    QUuid recordID;
    QString filePath;
    QString folderPath; // standardized
    QString sha256;     // of the bytes written: 64 lower-case hexadecimal digits
    QString stem;       // the validated name the file was named from
    QDateTime writtenAt;
    std::optional<QString> temporaryPath = std::nullopt;
    friend bool operator==(const PendingExport &, const PendingExport &) = default;
};
void toJson(JsonWriter &out, const PendingExport &entry);
template <> PendingExport fromJson<PendingExport>(const JsonObject &json);

/// "pending-exports.json" in the library folder: the saves written but not
/// yet recorded, so the next attempt or the next launch can complete them.
/// The file exists only while at least one save is pending.
class ExportJournal {
public:
    using Entries = QHash<QUuid, PendingExport>;

    /// `root`: the library folder; `files` writes the journal.
    explicit ExportJournal(QString root, FileCalls &files = FileCalls::system())
        : m_root(std::move(root)), m_files(&files)
    {
    }

    [[nodiscard]] const QString &root() const { return m_root; }
    [[nodiscard]] QString filePath() const;

    /// Replaces the file with `entries`, oldest first, in one atomic step; an
    /// empty set removes the file. The library folder is not created here.
    /// Throws GlimpseholdError writeFailed.
    void save(const Entries &entries) const;
    /// The entries of the file keyed by record, the later one winning; empty
    /// when the file is missing, unreadable or damaged (a damaged file is left
    /// in place until the next save replaces it).
    [[nodiscard]] Entries load() const;

    /// The file's text for `entries`, oldest first. Throws LibraryCodingError.
    [[nodiscard]] static QByteArray encode(const Entries &entries);
    /// The entries of a journal's text; empty when it is damaged.
    [[nodiscard]] static Entries decode(const QByteArray &text);

private:
    QString m_root;
    FileCalls *m_files;
};

} // namespace glimpsehold
