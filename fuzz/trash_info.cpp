// Arbitrary bytes as a ".trashinfo", in the home Trash (paths absolute) and
// in a volume's (paths from its top). What it reads must be a clean absolute
// path, the form the undo compares with the path it sent to the Trash.
#include "platform/files/TrashedFiles.h"

#include <QDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace glimpsehold;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<TrashedFiles::Item> inHome = TrashedFiles::parseInfo(bytes, QString());
    const std::optional<TrashedFiles::Item> onVolume = TrashedFiles::parseInfo(bytes, u"/media/ann/USB"_qs);
    for (const std::optional<TrashedFiles::Item> &item : {inHome, onVolume}) {
        if (!item)
            continue;
        const QString &path = item->originalPath;
        if (!path.startsWith(u'/') || QDir::cleanPath(path) != path || path.contains(QChar(0))
            || !item->file.isEmpty() || !item->info.isEmpty() || (item->deletedAt && !item->deletedAt->isValid()))
            std::abort();
    }
    // An absolute path reads the same in either Trash.
    if (inHome && onVolume != inHome)
        std::abort();
    return 0;
}
