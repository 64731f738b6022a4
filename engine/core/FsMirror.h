#pragma once
// Mirror cache: slow files copied in the background into one cache file on a faster
// device, and read back from it. Every internal call accepts a null cache.
#include "engine/core/FsTypes.h"

#include <cstdint>

namespace fzgl {

struct FsMirrorCache;
struct FsRequest;
struct FsDevice;
struct FsMountEntry;

std::int32_t FsMirrorOpen(FsContext* fs, const char* path, std::uint64_t size);
std::int32_t FsMirrorClose(FsContext* fs);
std::int32_t FsMirrorQueryPath(FsContext* fs, const char* path, std::uint64_t* valid, bool touch);
std::int32_t FsMirrorQueryFile(FsContext* fs, std::uint64_t handle, std::uint64_t* valid, bool touch);

// Internal.
std::uint64_t FsMirrorWorkSize(std::int32_t entries);
void FsMirrorConstruct(FsMirrorCache* mirror, FsContext* owner);
bool FsMirrorInit(FsMirrorCache* mirror, std::int32_t entries, void* memory, std::uint64_t size);
void FsMirrorTerminate(FsMirrorCache* mirror);
bool FsMirrorIsReady(FsMirrorCache* mirror);
// The cache file's device when the mirror holds more of the request's file than its
// position, else null.
FsDevice* FsMirrorHolds(FsMirrorCache* mirror, FsRequest* request);
// A mirror read's sequential test looks at the cache file's request.
void FsMirrorSequentialKey(FsMirrorCache* mirror, std::uint64_t* handle, std::uint64_t* position);
std::int64_t FsMirrorReadStep(FsMirrorCache* mirror, FsRequest* request, std::uint64_t step);
void FsMirrorRecord(FsMirrorCache* mirror, FsRequest* request, std::uint64_t position, const void* data,
                    std::uint64_t count, bool isWrite);
void FsMirrorWaitCopy(FsMirrorCache* mirror, FsRequest* request);
void FsMirrorStep(FsMirrorCache* mirror, FsDevice* device);
void FsMirrorDropFile(FsMirrorCache* mirror, FsMountEntry* mount, const char16_t* path);
void FsMirrorDropMount(FsMirrorCache* mirror, const char16_t* name);

} // namespace fzgl
