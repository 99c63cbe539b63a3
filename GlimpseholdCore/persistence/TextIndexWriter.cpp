/*
 * Holds the newest index until a timer fires, then hands it to a pool with one thread that runs
 * the write function. A further save() before that replaces the pending index and leaves the timer
 * alone. flush() writes at once and waits, and the destructor relies on it. The pending index and
 * the timer have no lock, so their use belongs on one thread; the counter in m_latest is atomic
 * because the pool thread reads it.
 */
#include "persistence/TextIndexWriter.h"

#include "persistence/LibraryFileError.h"
#include "models/GlimpseholdError.h"
#include "platform/process/ThreadHandOff.h"

#include <QLoggingCategory>

namespace glimpsehold {

namespace {
Q_LOGGING_CATEGORY(textIndexLog, "local.glimpsehold.native.textindex")
} // namespace

TextIndexWriter::TextIndexWriter(TextIndexStore store, Clock &clock, Duration interval)
    : TextIndexWriter([store = std::move(store)](const TextIndexStore::Index &index) { store.save(index); }, clock,
                      interval)
{
}

TextIndexWriter::TextIndexWriter(Write write, Clock &clock, Duration interval)
    : m_write(std::move(write)), m_clock(&clock), m_interval(interval)
{
    m_thread.setMaxThreadCount(1);
}

TextIndexWriter::~TextIndexWriter()
{
    flush();
}

void TextIndexWriter::save(TextIndexStore::Index index)
{
    m_pending = std::move(index);
    // A running timer is not restarted, so steady changes cannot postpone the write for ever.
    if (m_timer == 0)
        m_timer = m_clock->schedule(m_interval, [this] {
            m_timer = 0;
            startWrite();
        });
}

void TextIndexWriter::flush()
{
    if (m_timer != 0) {
        // The callback captures this, so it must not stay scheduled once the destructor has run.
        m_clock->cancel(m_timer);
        m_timer = 0;
    }
    startWrite();
    waitForWrites();
}

void TextIndexWriter::waitForWrites()
{
    ThreadHandOff::waitForDone(m_thread);
}

void TextIndexWriter::startWrite()
{
    if (!m_pending)
        return;
    const quint64 number = ++*m_latest;
    // The writer gets a table of its own: the caller keeps changing the one
    // it shares, and its check for sharing is no hand-over between threads.
    TextIndexStore::Index index = std::move(*m_pending);
    index.detach();
    ThreadHandOff::start(m_thread, [write = m_write, index = std::move(index), latest = m_latest, number] {
        // With writes 4 and 5 queued, the counter is 5 when 4 starts, so 4 returns.
        if (latest->load() != number)
            return;
        // Nothing may escape a pool thread: it would end the process.
        try {
            write(index);
        } catch (const GlimpseholdError &error) {
            qCWarning(textIndexLog) << error.message();
        } catch (const LibraryFileError &error) {
            qCWarning(textIndexLog) << error.message();
        } catch (const std::exception &error) {
            qCWarning(textIndexLog) << "The text index was not written:" << error.what();
        } catch (...) {
            qCWarning(textIndexLog) << "The text index was not written.";
        }
    });
    m_pending.reset();
}

} // namespace glimpsehold
