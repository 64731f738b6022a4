#pragma once
// Thread-safe wrappers of CMemoryAllocator: every operation runs under one lock.
// CSafeMemoryAllocator uses the system object's allocator lock and is the system
// allocator; CExclusiveSafeMemoryAllocator uses a lock object given at construction,
// which several arenas may share.
#include "engine/core/MemoryHeap.h"

namespace plat {
class CriticalSection;
}

namespace fzgl {

class CDX11CriticalSection;

// The forwarding shared by both wrappers; they differ only in the lock they take.
class CLockedMemoryAllocator : public IMemoryAllocator {
public:
    void Initialize(void* block, std::uint64_t size, std::int32_t alignmentShift, std::int32_t bucketShift,
                    std::int32_t bucketCount);
    void Reset();
    void Terminate();

    std::uint64_t GetLargestFreeBlock() override;
    std::uint64_t GetUsedBytesByTag(std::uint16_t tag) override;
    std::uint64_t GetUsedBytes() override;
    std::uint64_t GetHeapSize() override;
    void* Alloc(std::uint64_t size, const S_ALLOC_INFO& info) override;
    void* AllocAligned(std::uint64_t size, std::uint64_t alignment, const S_ALLOC_INFO& info) override;
    void* Realloc(void* block, std::uint64_t size, const S_ALLOC_INFO& info) override;
    void* ReallocAligned(void* block, std::uint64_t size, std::uint64_t alignment, const S_ALLOC_INFO& info) override;
    void Free(void* block) override;
    std::uint32_t CountUsedBlocks() override;
    std::uint64_t GetPeakUsedBytes() override;
    std::uint64_t ResetPeak() override;
    std::uint64_t GetBlockSize(const void* block) override;
    bool IsThreadSafe() override { return true; }
    S_ALLOC_INFO* GetAllocInfo(void* block) override;
    CMemoryAllocator* GetMemoryAllocator() override { return &m_heap; }

protected:
    // Null runs the operation unlocked (no lock exists yet).
    virtual plat::CriticalSection* HeapLock() = 0;

    CMemoryAllocator m_heap;

private:
    class Scope;
};

class CSafeMemoryAllocator final : public CLockedMemoryAllocator {
protected:
    plat::CriticalSection* HeapLock() override;
};

class CExclusiveSafeMemoryAllocator final : public CLockedMemoryAllocator {
public:
    // Takes a reference on the lock object; the destructor gives it back.
    explicit CExclusiveSafeMemoryAllocator(CDX11CriticalSection* lock);
    ~CExclusiveSafeMemoryAllocator() override;

protected:
    plat::CriticalSection* HeapLock() override;

private:
    CDX11CriticalSection* m_lock;
};

} // namespace fzgl
