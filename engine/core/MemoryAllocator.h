#pragma once
// The engine allocator interface, the allocation record every block carries, and the
// process-wide failure callback.
#include <cstdint>

namespace fzgl {

class CMemoryAllocator;

// Kept in the header of every used block. Only the low 16 bits of the tag are compared.
struct S_ALLOC_INFO {
    std::uint32_t tag;
    std::uint32_t reserved0;
    std::uint64_t reserved1;
};

class IMemoryAllocator {
public:
    virtual ~IMemoryAllocator() = default;
    virtual std::uint64_t GetLargestFreeBlock() = 0;
    virtual std::uint64_t GetUsedBytesByTag(std::uint16_t tag) = 0;
    virtual std::uint64_t GetUsedBytes() = 0;
    virtual std::uint64_t GetHeapSize() = 0;
    virtual void* Alloc(std::uint64_t size, const S_ALLOC_INFO& info) = 0;
    // Alloc, then exactly size bytes cleared.
    virtual void* AllocZeroed(std::uint64_t size, const S_ALLOC_INFO& info);
    virtual void* AllocAligned(std::uint64_t size, std::uint64_t alignment, const S_ALLOC_INFO& info) = 0;
    virtual void* AllocAlignedZeroed(std::uint64_t size, std::uint64_t alignment, const S_ALLOC_INFO& info);
    // Null block allocates; on failure null is answered and the old block is untouched.
    virtual void* Realloc(void* block, std::uint64_t size, const S_ALLOC_INFO& info) = 0;
    virtual void* ReallocAligned(void* block, std::uint64_t size, std::uint64_t alignment, const S_ALLOC_INFO& info) = 0;
    virtual void Free(void* block) = 0;
    // 0xFFFFFFFF when the heap is not initialised.
    virtual std::uint32_t CountUsedBlocks() = 0;
    virtual std::uint64_t GetPeakUsedBytes() = 0;
    virtual std::uint64_t ResetPeak() = 0;
    virtual std::uint64_t GetBlockSize(const void* block) = 0;
    virtual bool IsThreadSafe() = 0;
    virtual S_ALLOC_INFO* GetAllocInfo(void* block) = 0;
    // The heap doing the work, null when there is none.
    virtual CMemoryAllocator* GetMemoryAllocator() { return nullptr; }
};

// Hears of every failed allocation of every heap; runs inside the heap's lock.
class ICMemoryAllocatorCallBack {
public:
    virtual ~ICMemoryAllocatorCallBack() = default;
    virtual void OnAllocFailed(std::uint64_t size, const S_ALLOC_INFO& info, IMemoryAllocator* allocator) = 0;
    virtual void OnAllocAlignedFailed(std::uint64_t size, std::uint64_t alignment, const S_ALLOC_INFO& info) = 0;
    virtual void OnReallocFailed(void* block, std::uint64_t size, const S_ALLOC_INFO& info) = 0;
    virtual void OnReallocAlignedFailed(void* block, std::uint64_t size, std::uint64_t alignment, const S_ALLOC_INFO& info) = 0;
};

// Stores the callback unless readOnly is set; answers the callback in force.
ICMemoryAllocatorCallBack* SetAllocatorFailureCallBack(ICMemoryAllocatorCallBack* callback, bool readOnly);

} // namespace fzgl
