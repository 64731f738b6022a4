#pragma once
// SystemHeap: the program-wide block heap over the third process block, which serves
// nearly every game-side allocation, and its sub-heap: an engine allocator over the
// second block for callers that want an engine allocator interface.
#include <cstddef>
#include <cstdint>

class CBlockHeap;
struct SBlockHeapStats;

namespace fzgl {
class CDX11CriticalSection;
class CExclusiveSafeMemoryAllocator;
class IMemoryAllocator;
}

struct SSubHeapRecord {
    std::uint32_t state;  // 2 while not set up, 0 when ready
    fzgl::CExclusiveSafeMemoryAllocator* allocator;
    void* allocatorMemory;
    void* block;
    fzgl::CDX11CriticalSection* lock;
};

namespace SystemHeap {

constexpr std::uint32_t kSubHeapNotReady = 2;
constexpr std::uint32_t kSubHeapReady = 0;
constexpr std::uint64_t kSubHeapAllocatorSize = 112;

CBlockHeap& Instance();

// Lays the heap over block 3 of the system memory blocks. False when that block is
// missing.
bool Initialize();
// Sets up the sub-heap over block (kSubHeapBlockSize bytes), then the heap's own lock.
// Until then the heap runs unlocked whatever the callers ask. False when the lock or
// the allocator cannot be made: start-up must stop.
bool InitSubHeap(void* block);
bool CreateSubHeapAllocator(SSubHeapRecord* subHeap, void* block);
void DestroySubHeapAllocator(SSubHeapRecord* subHeap);
// Releases the heap's lock and tears the sub-heap down.
void Terminate();
void Reset();

void* Alloc(std::uint32_t alignment, std::uint64_t size, bool takeLock);
void Free(void* pointer, bool takeLock);
void GetStats(std::uint64_t* total, std::uint64_t* used, std::uint64_t* free);

fzgl::IMemoryAllocator* GetSubHeapAllocator();
SSubHeapRecord* GetSubHeapRecord();
// The first tier the work-buffer allocator asks: it never has anything to give.
void* SubHeapFirstChanceAlloc(SSubHeapRecord* subHeap, std::uint64_t size);
void SubHeapFirstChanceFree(SSubHeapRecord* subHeap, void* pointer);

} // namespace SystemHeap

// The thin wrappers the game calls everywhere; all take the heap's lock.
void* SystemHeapAllocAligned(std::uint32_t alignment, std::uint64_t size);
void* SystemHeapAllocTagged(std::uint32_t alignment, std::uint64_t size, const char* sourcePath, int line);
void SystemHeapFree(void* pointer);
void SystemHeapFreeChecked(void* pointer);
