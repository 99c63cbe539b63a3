// Arbitrary bytes as "library.json": the reader must answer with a document,
// "newer" or "unreadable", and what it reads must survive a save. The checks
// live in LibraryMigrator::checkedDecode, which the seed-corpus test runs too.
#include "persistence/LibraryMigrator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    (void)glimpsehold::LibraryMigrator::checkedDecode(data, size);
    return 0;
}
