/*
 * Calls useOneArena() before the application runs, then passes its result to leaveAfterRun().
 */
#include "platform/process/MemoryArenas.h"
#include "shell/ApplicationMain.h"

int main(int argc, char *argv[])
{
    glimpsehold::MemoryArenas::useOneArena();
    return glimpsehold::leaveAfterRun(glimpsehold::runGlimpsehold(argc, argv));
}
