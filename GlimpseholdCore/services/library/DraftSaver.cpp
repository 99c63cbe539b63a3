#include "services/library/DraftSaver.h"

#include <QSignalBlocker>

namespace glimpsehold {

DraftSaver::DraftSaver(LibraryModel &library, Clock &clock, QObject *parent)
    : QObject(parent), m_library(library), m_slot(clock)
{
}

DraftSaver::~DraftSaver()
{
    const QSignalBlocker untold(this);
    flush();
}

void DraftSaver::edit(const QUuid &id, const std::optional<QString> &name, const std::optional<QString> &note,
                      const LibraryModel::DraftDestination &destination)
{
    if (m_pending && m_pending->id != id)
        flush();
    if (!m_pending)
        m_pending = Pending{id, std::nullopt, std::nullopt, LibraryModel::DraftDestination::unchanged()};
    // The latest value of each field wins; a field left alone keeps the earlier edit.
    if (name)
        m_pending->name = name;
    if (note)
        m_pending->note = note;
    if (destination.isChange())
        m_pending->destination = destination;
    m_slot.startAfter(pause, [this] { flush(); });
}

void DraftSaver::flush()
{
    m_slot.cancel();
    if (!m_pending)
        return;
    const Pending pending = std::move(*m_pending);
    m_pending.reset();
    // updateDraft would refuse these; there is nothing the user could do about it.
    if (!m_library.canWrite() || !m_library.isInInbox(pending.id))
        return;
    try {
        m_library.updateDraft(pending.id, pending.name, pending.note, pending.destination);
    } catch (const GlimpseholdError &error) {
        emit failed(error);
    }
}

void DraftSaver::discard()
{
    m_slot.cancel();
    m_pending.reset();
}

} // namespace glimpsehold
