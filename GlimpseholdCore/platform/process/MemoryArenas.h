#pragma once

namespace glimpsehold::MemoryArenas {

/// Makes every thread allocate from the one main arena. Call first thing in
/// main(), before any thread exists: the allocator fixes its arena limit when
/// the second thread first allocates.
///
/// Image work (decoding a capture, text recognition) allocates and frees
/// buffers of several megabytes each time. In the main arena they are reused;
/// in a thread's own arena each one lands in a fresh mapping that is released
/// again when freed, and every page is faulted in anew: a 4K screen's text
/// took a fifth longer on the background thread than on the main one. The app
/// has few threads and they seldom allocate at once, so sharing costs nothing
/// measurable, and one arena also holds less memory.
void useOneArena();

/// Returns the free pages of the arena to the system. The allocator keeps
/// what a capture's encoding or its text recognition freed for reuse, and
/// after a few 4K captures that is more than the rest of the app: call it
/// when such work is done. Takes a few milliseconds: not on the GUI thread.
void releaseFreeMemory();

} // namespace glimpsehold::MemoryArenas
