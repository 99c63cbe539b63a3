#pragma once

#include "models/GlimpseholdError.h"
#include "platform/time/TaskSlot.h"
#include "services/library/LibraryModel.h"

#include <QObject>
#include <QUuid>

#include <chrono>
#include <optional>

namespace glimpsehold {

/// What is typed for an Inbox record (name, note, folder), kept and written
/// once typing pauses, so a keystroke never waits for the library document.
/// Edits of one record within the pause make one write; an edit of another
/// record, flush() and the saver's end write the one pending at once. A
/// record that has left the Inbox, or a library nothing may be written into,
/// takes no draft: it is dropped without a word.
class DraftSaver final : public QObject {
    Q_OBJECT
public:
    static constexpr Duration pause = std::chrono::milliseconds(400);

    /// `library` must outlive the saver.
    explicit DraftSaver(LibraryModel &library, Clock &clock = Clock::shared(), QObject *parent = nullptr);
    /// Writes what is still pending; a failure then is told to no one, as
    /// whoever listened goes with the saver.
    ~DraftSaver() override;

    /// Keeps the change (none leaves a field as it is) and writes after the pause.
    void edit(const QUuid &id, const std::optional<QString> &name, const std::optional<QString> &note,
              const LibraryModel::DraftDestination &destination = LibraryModel::DraftDestination::unchanged());
    /// Writes the pending draft now, if any (before a save, when the form closes).
    void flush();
    /// Forgets the pending draft without writing it (its record went).
    void discard();
    [[nodiscard]] bool isPending() const { return m_pending.has_value(); }

signals:
    /// A write failed: the library's message for the user.
    void failed(const glimpsehold::GlimpseholdError &error);

private:
    struct Pending {
        QUuid id;
        std::optional<QString> name;
        std::optional<QString> note;
        LibraryModel::DraftDestination destination = LibraryModel::DraftDestination::unchanged();
    };

    LibraryModel &m_library;
    std::optional<Pending> m_pending;
    TaskSlot m_slot;
};

} // namespace glimpsehold
