#pragma once
// CMemoryAllocator: a boundary-tag heap over one caller-given block. Every block has
// a header (physical predecessor, signed payload size: positive free, negated used,
// then either its bucket-list links or its S_ALLOC_INFO). Free blocks sit in
// size-class buckets; a search walks only the highest non-empty bucket, so requests
// are carved from the biggest free region first. Takes no lock.
//
// With poisoning on (set before Initialize), an address-sanitized build poisons every
// byte it has not handed out (free payloads; headers stay readable), so a read of a
// freed block or past a block's end is reported; Terminate and TrimTail give the bytes
// back unpoisoned. Without a sanitizer it does nothing.
#include "engine/core/MemoryAllocator.h"

namespace fzgl {

class CMemoryAllocator : public IMemoryAllocator {
public:
    CMemoryAllocator() = default;
    CMemoryAllocator(const CMemoryAllocator&) = delete;
    CMemoryAllocator& operator=(const CMemoryAllocator&) = delete;

    // The block holds the bucket table (8 bytes a bucket), padding and at least one header.
    void Initialize(void* block, std::uint64_t size, std::int32_t alignmentShift, std::int32_t bucketShift,
                    std::int32_t bucketCount);
    // One free block spans the area again; used and peak bytes are 0.
    void Reset();
    // Detaches from the block; the memory itself is left alone.
    void Terminate();
    bool IsInitialized() const { return m_block != nullptr; }
    void SetPoisonFreeBlocks(bool on) { m_poison = on; }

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
    std::uint64_t GetPeakUsedBytes() override { return m_peakUsed; }
    std::uint64_t ResetPeak() override;
    std::uint64_t GetBlockSize(const void* block) override;
    bool IsThreadSafe() override { return false; }
    S_ALLOC_INFO* GetAllocInfo(void* block) override;
    CMemoryAllocator* GetMemoryAllocator() override { return this; }

    // Walks every block and bucket and verifies the heap's invariants. Answers the
    // number of used blocks, or -1 (with a debug line naming the fault) when broken.
    std::int64_t CheckHeap();

    // Cuts the free block that reaches the heap's end off the heap: the heap then ends
    // where that block began. Answers the block's start and its bytes with header; the
    // heap's end and 0 when the last block is in use.
    void TrimTail(void** start, std::uint64_t* bytes);
    // Moves the heap's bytes (from its block to its end) to a new base and shifts every
    // address the heap keeps; answers the distance. The ranges may overlap.
    std::int64_t Relocate(void* newBase);
    // The address one past the heap's last block.
    void* GetHeapEnd() const { return m_areaEnd; }
    void* GetBlockStart() const { return m_block; }

    std::uint64_t GetAlignment() const { return m_alignment; }
    std::uint64_t GetHeaderSize() const { return m_headerSize; }

private:
    struct Header;

    Header* FirstBlock() const;
    Header* NextBlock(Header* block) const; // null past the area end
    std::int32_t BucketOf(std::int64_t size) const;
    void Link(Header* block);
    void Unlink(Header* block);
    bool FindTopBucket();
    std::uint64_t RoundRequest(std::uint64_t size) const; // 0 when it cannot fit at all
    void* Take(Header* block, std::uint64_t rounded, const S_ALLOC_INFO& info);
    Header* UsedHeaderOf(const void* block) const;
    void PoisonPayload(Header* block) const;
    void Unpoison(void* at, std::uint64_t bytes) const;
    void UnpoisonArea() const;

    std::uint64_t m_alignment = 0;
    std::uint64_t m_heapSize = 0;
    std::uint64_t m_headerSize = 0;
    unsigned char* m_block = nullptr;
    unsigned char* m_areaStart = nullptr;
    unsigned char* m_areaEnd = nullptr;
    Header** m_buckets = nullptr;
    std::int32_t m_bucketShift = 0;
    std::int32_t m_bucketCount = 0;
    std::int32_t m_topBucket = 0;
    bool m_poison = false; // in the padding after the bucket words: the object keeps its size
    std::uint64_t m_peakUsed = 0;
    std::uint64_t m_used = 0;
};

} // namespace fzgl
