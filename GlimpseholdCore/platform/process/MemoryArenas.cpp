/*
 * Sets glibc's allocator to one arena and trims free memory; elsewhere both functions do nothing.
 */
#include "platform/process/MemoryArenas.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace glimpsehold::MemoryArenas {

void useOneArena()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

void releaseFreeMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace glimpsehold::MemoryArenas
