#include "persistence/UnrecordedOriginals.h"

#include "platform/files/FolderListing.h"
#include "platform/files/TemporaryNames.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QStringView>
#include <QVarLengthArray>

#include <algorithm>

namespace glimpsehold {

UnrecordedOriginals UnrecordedOriginals::find(const QString &folder, const QList<ScreenshotRecord> &records)
{
    // Views into the records, which stay as they are while the names are looked up.
    QSet<QStringView> known;
    known.reserve(records.size());
    for (const ScreenshotRecord &record : records)
        known.insert(record.storedFilename);

    // A folder that holds thousands of names in a large library, listed
    // unsorted; only the few unknown names are sorted.
    UnrecordedOriginals found;
    QStringDecoder decoder(QStringDecoder::System);
    QVarLengthArray<QChar, 256> decoded;
    using Kind = FolderListing::Entry::Kind;
    FolderListing::visit(QFile::encodeName(folder), FolderListing::AtPath::followLink, [&](const char *bytes, Kind kind) {
        // Decoded without a string of its own: almost every name is known.
        const QByteArrayView encoded(bytes);
        decoded.resize(decoder.requiredSpace(encoded.size()));
        const QStringView name(decoded.data(), decoder.appendToBuffer(decoded.data(), encoded) - decoded.data());
        decoder.resetState();
        if (!name.startsWith(u'.')) {
            if (known.contains(name))
                return;
            const bool isFile = kind == Kind::file
                || (kind == Kind::link && QFileInfo(folder + u'/' + name.toString()).isFile());
            if (isFile)
                found.images << name.toString();
        } else if (kind == Kind::file && TemporaryNames::matches(name, {})) {
            found.leftovers << QByteArray(bytes);
        }
    });
    std::sort(found.images.begin(), found.images.end());
    return found;
}

} // namespace glimpsehold
