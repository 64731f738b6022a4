#pragma once
// The engine file system: files named through mounts, opened into a fixed pool of
// records inside one caller-given memory block, and read and written in bounded
// steps by one worker thread per storage device (disc, local disk, network).
// Every operation answers 0 or a negative FsError unless noted; a handle is 0 for
// "none". With noWait the call answers once the operation is queued and the caller
// polls FsGetFileState or waits with FsWaitFile.
#include "engine/core/FsTypes.h"

#include <cstdint>

namespace fzgl {

// Lifecycle.
std::uint64_t FsGetWorkSize(const FsConfig* config);
std::int32_t FsCreate(FsContext** out, const FsConfig* config, void* memory, std::uint64_t memorySize);
void* FsDestroy(FsContext* fs); // answers the memory given to FsCreate
std::int32_t FsInitialize(FsContext* fs, const FsConfig* config, void* memory);
std::int32_t FsTerminate(FsContext* fs);
std::uint32_t FsGetCodePage();

// Files.
std::int32_t FsOpenFile(FsContext* fs, const char* path, std::uint32_t openFlags, std::uint32_t priority,
                        std::uint64_t* handle, std::uint64_t reserved, bool noWait);
std::int32_t FsOpenSubFile(FsContext* fs, std::uint64_t source, std::uint64_t offset, std::uint64_t size,
                           std::uint32_t openFlags, std::uint32_t priority, std::uint64_t* handle);
std::int32_t FsOpenCallbackFile(FsContext* fs, const char* path, std::uint32_t openFlags, std::uint32_t priority,
                                const FsCallbackFileDesc* desc, void* user, std::uint64_t* handle, bool noWait);
std::int32_t FsReadFile(FsContext* fs, std::uint64_t handle, void* buffer, std::uint64_t size, std::uint64_t* count,
                        bool noWait);
std::int32_t FsReadFileAt(FsContext* fs, std::uint64_t handle, std::uint64_t position, void* buffer,
                          std::uint64_t size, std::uint64_t* count, bool noWait);
std::int32_t FsWriteFile(FsContext* fs, std::uint64_t handle, const void* buffer, std::uint64_t size,
                         std::uint64_t* count, bool noWait);
std::int32_t FsWriteFileAt(FsContext* fs, std::uint64_t handle, std::uint64_t position, const void* buffer,
                           std::uint64_t size, std::uint64_t* count, bool beyondEnd, bool noWait);
std::int32_t FsSeekFile(FsContext* fs, std::uint64_t handle, std::int64_t offset, std::uint32_t origin,
                        std::uint64_t* position, bool beyondEnd);
std::int32_t FsFlushFile(FsContext* fs, std::uint64_t handle, bool noWait);
std::int32_t FsCancelFile(FsContext* fs, std::uint64_t handle, bool noWait);
std::int32_t FsCloseFile(FsContext* fs, std::uint64_t* handle, bool noWait);
std::int32_t FsAbortFile(FsContext* fs, std::uint64_t handle);
std::int32_t FsWaitFile(FsContext* fs, std::uint64_t handle, std::uint32_t* state);
std::int32_t FsGetFileState(FsContext* fs, std::uint64_t handle, std::int32_t* error);
std::int32_t FsClearFileError(FsContext* fs, std::uint64_t handle);
std::int32_t FsSetFilePriority(FsContext* fs, std::uint64_t handle, std::uint32_t priority);
std::uint32_t FsGetFilePriority(FsContext* fs, std::uint64_t handle);
std::uint64_t FsGetFilePosition(FsContext* fs, std::uint64_t handle);
std::uint64_t FsGetFileSize(FsContext* fs, std::uint64_t handle);
std::uint32_t FsGetFileOpenFlags(FsContext* fs, std::uint64_t handle);
std::int32_t FsSyncFile(FsContext* fs, std::uint64_t handle);
std::int32_t FsGetFileInfo(FsContext* fs, std::uint64_t handle, FsInfo* info);
std::int32_t FsGetPathInfoA(FsContext* fs, const char* path, FsInfo* info);

// Mounts, paths and directories.
std::int32_t FsMount(FsContext* fs, const char* nativeRoot, const char* name, std::uint8_t flag);
std::int32_t FsUnmount(FsContext* fs, const char* name);
std::int32_t FsGetMountCount(FsContext* fs);
std::int32_t FsGetMountName(FsContext* fs, std::int32_t index, char* buffer, std::uint32_t length);
std::int32_t FsSetCurrentDirectory(FsContext* fs, const char* path);
std::int32_t FsGetCurrentDirectory(FsContext* fs, char* buffer, std::uint32_t length); // answers the length
std::int32_t FsGetNativePath(FsContext* fs, const char* path, char* buffer, std::uint32_t length);
std::uint8_t FsIsSlashRooted(FsContext* fs);
std::int32_t FsCreateDirectory(FsContext* fs, const char* path);
std::int32_t FsCreateDirectories(FsContext* fs, const char* path);
std::int32_t FsRemoveDirectory(FsContext* fs, const char* path);
std::int32_t FsDeleteFile(FsContext* fs, const char* path);
std::int32_t FsRenameFile(FsContext* fs, const char* path, const char* newName);
std::int32_t FsSetFileTimes(FsContext* fs, const char* path, const FsDate* creation, const FsDate* lastWrite,
                            const FsDate* lastAccess);
std::int32_t FsFindFirstFile(FsContext* fs, const char* pattern, std::uint32_t openFlags, std::uint32_t priority,
                             FsInfo* info, std::uint64_t* handle, bool noWait);
std::int32_t FsFindNextFile(FsContext* fs, std::uint64_t handle, FsInfo* info, bool noWait);
std::int32_t FsFindClose(FsContext* fs, std::uint64_t* handle, bool noWait);
std::int32_t FsAbortFind(FsContext* fs, std::uint64_t handle);

// Dates: local time from and to a file time (100 ns since 1601 UTC).
void FsDateFromFileTime(std::uint64_t fileTime, FsDate* out);
bool FsDateToFileTime(const FsDate& date, std::uint64_t* out);
std::int32_t FsCompareDate(const FsDate& date, std::uint64_t fileTime);

} // namespace fzgl
