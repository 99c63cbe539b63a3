#include "persistence/TextIndexWriter.h"

#include "persistence/LibraryFileError.h"
#include "models/GlimpseholdError.h"

#include <QLoggingCategory>

namespace glimpsehold {

namespace {
Q_LOGGING_CATEGORY(textIndexLog, "local.glimpsehold.native.textindex")
} // namespace

TextIndexWriter::TextIndexWriter(TextIndexStore store, Clock &clock, Duration interval)
    : m_store(std::move(store)), m_clock(&clock), m_interval(interval)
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
    if (m_timer == 0)
        m_timer = m_clock->schedule(m_interval, [this] {
            m_timer = 0;
            startWrite();
        });
}

void TextIndexWriter::flush()
{
    if (m_timer != 0) {
        m_clock->cancel(m_timer);
        m_timer = 0;
    }
    startWrite();
    waitForWrites();
}

void TextIndexWriter::waitForWrites()
{
    m_thread.waitForDone();
}

void TextIndexWriter::startWrite()
{
    if (!m_pending)
        return;
    const quint64 number = ++*m_latest;
    m_thread.start([store = m_store, index = std::move(*m_pending), latest = m_latest, number] {
        if (latest->load() != number)
            return;
        try {
            store.save(index);
        } catch (const GlimpseholdError &error) {
            qCWarning(textIndexLog) << error.message();
        } catch (const LibraryFileError &error) {
            qCWarning(textIndexLog) << error.message();
        }
    });
    m_pending.reset();
}

} // namespace glimpsehold
