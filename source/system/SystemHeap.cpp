/*
 * Serves the game's allocations from one CBlockHeap and keeps figures on them, beside a sub-heap
 * with an engine allocator interface. A single instance behind Get holds the heap, the sub-heap
 * record, the counters and the observer. Initialize has to come first, because InitSubHeap takes
 * the memory for the sub-heap's allocator object from the heap; it then gives the heap its lock.
 * Terminate undoes the lock and the sub-heap.
 */
#include "source/system/SystemHeap.h"

#include "engine/core/SafeMemoryAllocator.h"
#include "source/system/BlockHeap.h"
#include "source/system/EngineLock.h"
#include "source/system/SystemMemoryBlocks.h"

#include <atomic>
#include <new>

namespace {

struct SystemHeapInstance {
    CBlockHeap heap;
    SSubHeapRecord subHeap{SystemHeap::kSubHeapNotReady, nullptr, nullptr, nullptr, nullptr};
    // Allocations answered since the heap was laid and the most bytes in use at once;
    // written under the heap's lock, read from any thread.
    std::atomic<std::uint64_t> allocations{0};
    std::atomic<std::uint64_t> peakUsed{0};
    std::atomic<SystemHeap::AllocationObserver> observer{nullptr};
    // No teardown at exit: the sub-heap's allocator and locks live in memory that the
    // program may already have released (the engine system's block), and an orderly
    // shutdown has called SystemHeap::Terminate already.
};

// Allocations answered on this thread.
thread_local std::uint64_t t_threadAllocations = 0;

SystemHeapInstance& Get() {
    static SystemHeapInstance instance;
    return instance;
}

} // namespace

namespace SystemHeap {

CBlockHeap& Instance() { return Get().heap; }

bool Initialize() {
    SSystemMemoryBlocks& blocks = GetSystemMemoryBlocks();
    if (!blocks.block3) return false;
    // Laying the heap again over its block would bury a live sub-heap's allocator, which
    // the old heap holds: it ends first.
    DestroySubHeapAllocator(&Get().subHeap);
    // Fresh memory takes the variant for zeroed blocks. The flag is cleared afterwards, so laying
    // the heap again treats the block as used memory.
    const bool laid = blocks.block3Fresh ? Get().heap.InitializeOverZeroedMemory(blocks.block3, blocks.block3Size)
                                         : Get().heap.Initialize(blocks.block3, blocks.block3Size);
    blocks.block3Fresh = false;
    Get().allocations.store(0, std::memory_order_relaxed);
    // Must follow the laying, since the peak restarts from the heap's current figures.
    ResetPeakUsed();
    return laid;
}

bool InitSubHeap(void* block) {
    SystemHeapInstance& s = Get();
    // On the first set-up the heap has no lock yet, so this allocation runs unlocked and no other
    // thread may be using the heap.
    if (!CreateSubHeapAllocator(&s.subHeap, block)) return false;
    // A lock left from an earlier set-up is kept, not replaced.
    if (!s.heap.GetLock()) s.heap.SetLock(CreateEngineLock());
    return s.heap.GetLock() != nullptr;
}

bool CreateSubHeapAllocator(SSubHeapRecord* subHeap, void* block) {
    DestroySubHeapAllocator(subHeap); // a second set-up must not leak the first
    subHeap->state = kSubHeapNotReady;
    subHeap->allocator = nullptr;
    subHeap->block = block;
    subHeap->lock = CreateEngineLock();
    // After a failure the lock stays in the record; the next DestroySubHeapAllocator releases it.
    if (!block || !subHeap->lock) return false;
    subHeap->allocatorMemory = Alloc(16, kSubHeapAllocatorSize, true);
    if (!subHeap->allocatorMemory) return false;
    static_assert(sizeof(fzgl::CExclusiveSafeMemoryAllocator) <= kSubHeapAllocatorSize);
    subHeap->allocator = new (subHeap->allocatorMemory) fzgl::CExclusiveSafeMemoryAllocator(subHeap->lock);
    subHeap->allocator->Initialize(block, kSubHeapBlockSize, 4, 4, 16);
    subHeap->state = kSubHeapReady;
    return true;
}

// The allocator ends before its memory returns to the heap, and its lock goes last. Each part is
// tested, so a record that was never or only partly set up is fine. The block itself is not freed
// here.
void DestroySubHeapAllocator(SSubHeapRecord* subHeap) {
    if (subHeap->allocator) {
        subHeap->allocator->Terminate();
        subHeap->allocator->~CExclusiveSafeMemoryAllocator();
        subHeap->allocator = nullptr;
    }
    if (subHeap->allocatorMemory) {
        Free(subHeap->allocatorMemory, true);
        subHeap->allocatorMemory = nullptr;
    }
    if (subHeap->lock) ReleaseEngineLock(subHeap->lock);
    subHeap->lock = nullptr;
    subHeap->state = kSubHeapNotReady;
}

void Terminate() {
    SystemHeapInstance& s = Get();
    fzgl::CDX11CriticalSection* lock = s.heap.GetLock();
    // Detached before it is released, so the heap never points at a dead lock. The sub-heap's
    // memory is then freed without locking, so other threads must have finished with the heap.
    s.heap.SetLock(nullptr);
    if (lock) ReleaseEngineLock(lock);
    DestroySubHeapAllocator(&s.subHeap);
}

void Reset() { Get().heap.Reset(); }

void* Alloc(std::uint32_t alignment, std::uint64_t size, bool takeLock) {
    SystemHeapInstance& s = Get();
    // The figures follow the allocation under the same lock.
    EngineLockGuard guard(takeLock ? s.heap.GetLock() : nullptr);
    // Passes false because the guard above already holds the lock when one was asked for.
    void* block = s.heap.Alloc(alignment, size, false);
    if (block) {
        s.allocations.fetch_add(1, std::memory_order_relaxed);
        // Not reset by Initialize, unlike the shared count, so compare two readings instead of
        // using the absolute value.
        ++t_threadAllocations;
        const std::uint64_t used = s.heap.GetTotalSize() - s.heap.GetFreeBytes();
        // The load and store are separate steps, so the peak relies on the lock; a caller passing
        // takeLock false must itself keep other allocating threads out. With 1000 bytes in total
        // and 300 free, used is 700.
        if (used > s.peakUsed.load(std::memory_order_relaxed)) s.peakUsed.store(used, std::memory_order_relaxed);
        // The acquire pairs with the release in SetAllocationObserver, so whatever was prepared
        // before installing the observer is visible to it here.
        if (AllocationObserver observer = s.observer.load(std::memory_order_acquire)) observer(size);
    }
    return block;
}

void Free(void* pointer, bool takeLock) { Get().heap.Free(pointer, takeLock); }

void GetStats(std::uint64_t* total, std::uint64_t* used, std::uint64_t* free) {
    SBlockHeapStats stats;
    Get().heap.GetStats(&stats);
    *total = stats.total;
    *used = stats.used;
    *free = stats.free;
}

std::uint64_t GetAllocationCount() { return Get().allocations.load(std::memory_order_relaxed); }
std::uint64_t GetThreadAllocationCount() { return t_threadAllocations; }
std::uint64_t GetPeakUsed() { return Get().peakUsed.load(std::memory_order_relaxed); }
void ResetPeakUsed() {
    SystemHeapInstance& s = Get();
    // Holds the lock so that the total and free figures belong to the same moment.
    EngineLockGuard guard(s.heap.GetLock());
    s.peakUsed.store(s.heap.GetTotalSize() - s.heap.GetFreeBytes(), std::memory_order_relaxed);
}
void SetAllocationObserver(AllocationObserver observer) { Get().observer.store(observer, std::memory_order_release); }
bool IsLaid() { return Get().heap.GetFirstBlock() != nullptr; }
bool Contains(const void* pointer) { return Get().heap.Contains(pointer); }

// Null until the sub-heap is set up and again after its teardown.
fzgl::IMemoryAllocator* GetSubHeapAllocator() { return Get().subHeap.allocator; }
SSubHeapRecord* GetSubHeapRecord() { return &Get().subHeap; }

void* SubHeapFirstChanceAlloc(SSubHeapRecord*, std::uint64_t) { return nullptr; }
void SubHeapFirstChanceFree(SSubHeapRecord*, void*) {}

} // namespace SystemHeap

void* SystemHeapAllocAligned(std::uint32_t alignment, std::uint64_t size) {
    return SystemHeap::Alloc(alignment, size, true);
}

// The source path and line are accepted but not recorded.
void* SystemHeapAllocTagged(std::uint32_t alignment, std::uint64_t size, const char*, int) {
    return SystemHeap::Alloc(alignment, size, true);
}

void SystemHeapFree(void* pointer) { SystemHeap::Free(pointer, true); }

void SystemHeapFreeChecked(void* pointer) {
    // Null returns before the heap or its lock is touched.
    if (pointer) SystemHeap::Free(pointer, true);
}
