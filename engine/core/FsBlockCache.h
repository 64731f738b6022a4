#pragma once
// In-memory cache of file contents in fixed blocks, keyed by native path, carved
// from the file system's memory at start. Least recently used blocks are reused,
// weighed by their use counts.
#include "platform/Sync.h"

#include <cstdint>

namespace fzgl {

struct FsCacheBlock {
    unsigned char* data;
    std::int32_t length;
    std::uint64_t start;
    std::int32_t useCount;
    char16_t path[1024];
    std::uint32_t hash;
    FsCacheBlock* prev;
    FsCacheBlock* next;
};

struct FsBlockCache {
    unsigned char* data; // non-null exactly while active
    FsCacheBlock* mru;
    FsCacheBlock* lru;
    FsCacheBlock* freeList;
    std::int32_t blockSize;
    std::int32_t scanDepth;
    plat::CriticalSection lock;
};

constexpr std::int32_t kFsCacheBlockSize = 32768;

// The cache's own hash: 32-bit words of two successive units, exclusive-or'ed.
std::uint32_t FsPathHash(const char16_t* path);

void FsBlockCacheConstruct(FsBlockCache* cache);
void FsBlockCacheDestruct(FsBlockCache* cache);
bool FsBlockCacheInit(FsBlockCache* cache, void* memory, std::uint64_t size, std::int32_t blockSize);
bool FsBlockCacheIsActive(FsBlockCache* cache);
// Answers count when every byte is cached (and copied), else 0.
std::uint64_t FsBlockCacheRead(FsBlockCache* cache, const char16_t* path, std::uint64_t position, void* buffer,
                               std::uint64_t count);
void FsBlockCacheWrite(FsBlockCache* cache, const char16_t* path, std::uint64_t position, const void* data,
                       std::uint64_t count, bool overwrite);
void FsBlockCacheDropFile(FsBlockCache* cache, const char16_t* path);
void FsBlockCacheDropTree(FsBlockCache* cache, const char16_t* prefix);
void FsBlockCacheClear(FsBlockCache* cache);
void* FsBlockCacheReset(FsBlockCache* cache);
std::int32_t FsBlockCacheGetBlockSize(FsBlockCache* cache);

} // namespace fzgl
