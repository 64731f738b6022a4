#pragma once
// What the system object needs of the engine file system: its configuration record
// and the three calls that size, start and stop it. The file system itself lives in
// its own files; the system object only reaches it through these.
#include <cstdint>

namespace fzgl {

struct FsContext;

struct FsConfig {
    std::uint32_t flags;          // 0: no file system
    std::int32_t maxOpenFiles;
    std::int32_t mounts;
    std::int32_t workerPriority;
    std::uint32_t blockCacheBytes;
    std::int32_t mirrorEntries;
};

// Bytes of memory the file system described by the record needs.
std::uint64_t FsGetWorkSize(const FsConfig* config);
// Builds the file system over the memory; 0 and *outContext set on success,
// a negative error code otherwise.
std::int32_t FsCreate(FsContext** outContext, const FsConfig* config, void* memory, std::uint64_t memorySize);
// Stops the file system and answers the memory given to FsCreate (null for null).
void* FsDestroy(FsContext* context);

} // namespace fzgl
