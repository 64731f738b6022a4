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
// Allocations answered since the heap was laid; a screen that runs without allocating
// leaves it where it stood.
std::uint64_t GetAllocationCount();
// The same count for the calling thread alone: a section that must not allocate reads
// it before and after, whatever other threads allocate meanwhile.
std::uint64_t GetThreadAllocationCount();
// The most bytes in use at once since the heap was laid or ResetPeakUsed.
std::uint64_t GetPeakUsed();
void ResetPeakUsed();
// Called after every answered allocation with its size (null: none), under the heap's
// lock when the caller took it; it must not allocate. For tests that name what
// allocates while a screen runs.
using AllocationObserver = void (*)(std::uint64_t size);
void SetAllocationObserver(AllocationObserver observer);
// Whether the heap is laid over its block: before that every allocation answers null.
bool IsLaid();
// Whether a pointer lies in the heap's region.
bool Contains(const void* pointer);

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
