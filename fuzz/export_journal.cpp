// Arbitrary bytes as "pending-exports.json": the reader answers with entries
// or none, and the entries it reads survive being written again.
#include "persistence/ExportJournal.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using glimpsehold::ExportJournal;
    const auto entries = ExportJournal::decode(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!entries.isEmpty() && ExportJournal::decode(ExportJournal::encode(entries)) != entries)
        std::abort();
    return 0;
}
