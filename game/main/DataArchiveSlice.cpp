// Stand-in for the data archive until its reader exists: every file is unavailable.
// Replace this file with the archive reader; nothing else depends on it.
#include "game/main/DataArchive.h"

std::uint32_t GetArchiveFileSize(std::int32_t) { return 0; }

void* ReadArchiveFile(std::int32_t, void*, std::uint32_t, std::uint32_t, fzgl::IMemoryAllocator*) {
    return nullptr;
}
