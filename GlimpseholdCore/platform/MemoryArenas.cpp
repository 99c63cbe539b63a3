/*
 * Limits glibc's malloc to one arena for all threads; elsewhere it does nothing.
 */
#include "platform/MemoryArenas.h"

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

} // namespace glimpsehold::MemoryArenas
