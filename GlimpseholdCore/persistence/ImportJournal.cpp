#include "persistence/ImportJournal.h"

#include "persistence/LibraryCoding.h"
#include "persistence/LibraryCodingError.h"
#include "persistence/LibraryDirectory.h"
#include "persistence/RecordCoding.h"
#include "platform/files/RegularFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>

namespace glimpsehold {

namespace {

constexpr char recordSeparator = '\x1e';

} // namespace

QString ImportJournal::filePath() const
{
    return QDir(m_root).filePath(LibraryDirectory::importJournalFileName.toString());
}

int ImportJournal::append(const ScreenshotRecord &record) const
{
    QByteArray text;
    try {
        JsonWriter out = LibraryCoding::encoder(512);
        toJson(out, record);
        text = recordSeparator + out.take() + '\n';
    } catch (const LibraryCodingError &) {
        return -EINVAL;
    }
    const int fd = m_files->openToAppend(QFile::encodeName(filePath()), FileCalls::privateFile);
    if (fd < 0)
        return fd;
    // One write: O_APPEND puts it whole at the end, whoever else appends.
    const ssize_t written = m_files->write(fd, text.constData(), size_t(text.size()));
    int error = written < 0 ? int(written) : written != text.size() ? -EIO : 0;
    if (error == 0)
        error = m_files->fdatasync(fd);
    const int closed = m_files->close(fd);
    return error != 0 ? error : closed;
}

QHash<QString, ScreenshotRecord> ImportJournal::load() const
{
    QHash<QString, ScreenshotRecord> records;
    // Only a regular file: a pipe in its place would block the launch for ever.
    const std::optional<QByteArray> text = RegularFile::contents(filePath());
    if (!text)
        return records;
    for (const QByteArray &piece : text->split(recordSeparator)) {
        if (piece.trimmed().isEmpty())
            continue;
        try {
            const JsonTree tree = LibraryCoding::decode(piece);
            ScreenshotRecord record = fromJson<ScreenshotRecord>(tree.root().to<JsonObject>("record"));
            records.insert(record.storedFilename, std::move(record));
        } catch (const LibraryCodingError &) {
            // cut short by a crash, or not ours: that one record is left out
        }
    }
    return records;
}

void ImportJournal::remove() const
{
    m_files->unlink(QFile::encodeName(filePath()));
}

} // namespace glimpsehold
