#include "platform/MemoryArenas.h"
#include "services/app/WorkPools.h"
#include "shell/ApplicationMain.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    glimpsehold::MemoryArenas::useOneArena();
    const int code = glimpsehold::runGlimpsehold(argc, argv);
    // Work still running past the quit's bound must not see the process's
    // statics destroyed under it. What it writes goes to a hidden temporary
    // file first, which the next launch clears.
    if (!glimpsehold::WorkPools::areIdle()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
