/*
 * Turns the engine file system's calls into the system layer's status codes. Each function that
 * needs the file system fetches it anew through FileSystem, so a call made without an engine
 * system fails instead of using a stale pointer. PlatformFileOpen yields the handle that the read,
 * write, size and close calls take.
 */
#include "source/system/SysFile.h"

#include "engine/core/Fs.h"
#include "engine/core/System.h"

#include <cstring>

namespace {

// Null when there is no engine system; callers answer kSysFileFailed for it.
fzgl::FsContext* FileSystem() {
    fzgl::CDX11System* system = fzgl::GetSystem();
    return system ? system->m_fileSystem : nullptr;
}

} // namespace

std::int32_t ClearFileSizeRecord(SFileSizeRecord* record) {
    if (!record) return -1;
    record->high = 0;
    record->size = 0;
    return 0;
}

std::uint32_t PlatformPathStat(const char* path, SFileSizeRecord* sizeRecord) {
    // Cleared before any return, so a failed or missing path leaves size 0, not an old value. The
    // record is optional here, since the clearing accepts null.
    ClearFileSizeRecord(sizeRecord);
    // Tested ahead of the file system, so it succeeds even without an engine system.
    if (path && std::strcmp(path, "./") == 0) return kSysFileOk;
    fzgl::FsContext* fs = FileSystem();
    if (!fs || !path) return kSysFileFailed;
    fzgl::FsInfo info;
    const std::int32_t e = fzgl::FsGetPathInfoA(fs, path, &info);
    if (e == fzgl::kFsErrNotFound) return kSysFileNotFound;
    if (e != fzgl::kFsOk) return kSysFileFailed;
    if (sizeRecord) sizeRecord->size = info.size;
    return kSysFileOk;
}

std::uint32_t PlatformFileDelete(const char* path) {
    fzgl::FsContext* fs = FileSystem();
    if (!fs || !path) return kSysFileFailed;
    return fzgl::FsDeleteFile(fs, path) == fzgl::kFsOk ? kSysFileOk : kSysFileFailed;
}

// Success is reported although nothing is measured, so the status says nothing about real space;
// either output may be null.
std::uint32_t PlatformGetFreeSpace(const char*, std::uint64_t* blockSize, std::uint64_t* blockCount) {
    if (blockSize) *blockSize = 0;
    if (blockCount) *blockCount = 0;
    return kSysFileOk;
}

std::uint32_t PlatformFileOpen(const char* path, std::uint64_t* handle, std::uint32_t flagA, std::uint32_t flagB) {
    if (!path || !handle || flagA != 0 || flagB != 0) return kSysFileFailed;
    fzgl::FsContext* fs = FileSystem();
    // Opened into a local, so the caller's handle stays untouched on failure.
    std::uint64_t h = 0;
    if (!fs || fzgl::FsOpenFile(fs, path, fzgl::kFsOpenRead, 2, &h, 0, false) != fzgl::kFsOk) return kSysFileFailed;
    *handle = h;
    return kSysFileOk;
}

std::uint32_t PlatformFileClose(std::uint64_t handle) {
    fzgl::FsContext* fs = FileSystem();
    if (!fs) return kSysFileFailed;
    // The engine gets the address of the by-value parameter; the caller's own handle variable
    // keeps its old number after closing.
    return fzgl::FsCloseFile(fs, &handle, false) == fzgl::kFsOk ? kSysFileOk : kSysFileFailed;
}

std::uint32_t PlatformFileRead(std::uint64_t handle, void* buffer, std::uint64_t size, std::uint64_t* count) {
    fzgl::FsContext* fs = FileSystem();
    // Refuses sizes beyond 32 bits: 0xFFFFFFFF passes, 0x100000000 fails.
    if (!fs || !buffer || !count || size > 0xFFFFFFFFull) return kSysFileFailed;
    return fzgl::FsReadFile(fs, handle, buffer, size, count, false) == fzgl::kFsOk ? kSysFileOk : kSysFileFailed;
}

std::uint32_t PlatformFileWrite(std::uint64_t handle, const void* buffer, std::uint64_t size, std::uint64_t* count) {
    fzgl::FsContext* fs = FileSystem();
    if (!fs || !buffer || !count || size > 0xFFFFFFFFull) return kSysFileFailed;
    return fzgl::FsWriteFile(fs, handle, buffer, size, count, false) == fzgl::kFsOk ? kSysFileOk : kSysFileFailed;
}

std::uint32_t PlatformFileGetSize(std::uint64_t handle, SFileSizeRecord* sizeRecord) {
    if (!sizeRecord) return kSysFileFailed;
    ClearFileSizeRecord(sizeRecord);
    fzgl::FsContext* fs = FileSystem();
    fzgl::FsInfo info;
    if (!fs || fzgl::FsGetFileInfo(fs, handle, &info) != fzgl::kFsOk) return kSysFileFailed;
    sizeRecord->size = info.size;
    return kSysFileOk;
}
