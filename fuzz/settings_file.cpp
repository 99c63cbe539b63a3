// Arbitrary bytes as a settings file. What the reader keeps is written back at
// once as a whole file: that file must read back whole and the same. A file
// the strict parser reads as one object must give the same values when stray
// text after it makes the reader take it member by member.
#include "platform/settings/DefaultsJson.h"

#include <QJsonDocument>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace glimpsehold;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const DefaultsJson::ReadObject read = DefaultsJson::readObject(bytes);

    const DefaultsJson::ReadObject again = DefaultsJson::readObject(DefaultsJson::fileText(read.values));
    if (!again.isWhole || again.values != read.values)
        std::abort();

    if (read.isWhole && QJsonDocument::fromJson(bytes).isObject()) {
        const DefaultsJson::ReadObject salvaged = DefaultsJson::readObject(bytes + "\n#");
        if (salvaged.isWhole || salvaged.values != read.values)
            std::abort();
    }
    return 0;
}
