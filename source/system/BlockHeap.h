#pragma once
// A first-fit heap over a caller-given region. Blocks tile the region in address
// order, each starting with a 32-byte header; a roving pointer remembers where the
// last search ended, and searches never wrap back below it. Every allocation splits
// its block, so the highest block is always free.
//
// The search answers exactly what a walk from the rover along the block list would
// (the first free block at or above the rover that is large enough), but through an
// address-ordered tree of the free blocks, kept inside the free blocks themselves:
// with tens of thousands of live blocks freed out of order, the walk over used
// blocks would dominate every allocation.
#include <cstddef>
#include <cstdint>

namespace fzgl { class CDX11CriticalSection; }

struct SBlockHeader {
    SBlockHeader* prev;
    SBlockHeader* next;
    void* user;          // null: the block is free
    std::uint32_t size;  // span from this header to the next one, header included
    std::uint32_t pad;
};
static_assert(sizeof(SBlockHeader) == 32);

struct SBlockHeapStats {
    std::uint64_t total;
    std::uint64_t used;
    std::uint64_t free;
};

class CBlockHeap {
public:
    static constexpr std::uint32_t kHeaderSize = 32;

    CBlockHeap() = default;
    CBlockHeap(const CBlockHeap&) = delete;
    CBlockHeap& operator=(const CBlockHeap&) = delete;

    // Zero-fills the region, then lays one free block over it. The last 32 bytes of
    // the region are never used. False (heap left empty) for a null region, a region
    // below two headers, or one whose span does not fit the 32-bit block size.
    bool Initialize(void* region, std::uint64_t size);
    // The same over memory known to read as zero already (a fresh mapping): touching
    // every page of a 2 GB block at start-up would commit it all for nothing.
    bool InitializeOverZeroedMemory(void* region, std::uint64_t size);

    // Null for size 0, alignment 0, a request beyond the 32-bit span, or when no free
    // block from the rover upwards is large enough. takeLock has an effect only once
    // the heap has a lock.
    void* Alloc(std::uint32_t alignment, std::uint64_t size, bool takeLock);
    // Pointers this heap did not hand out (or already took back) are ignored.
    void Free(void* pointer, bool takeLock);

    // Forgets the region; the lock is kept.
    void Reset();

    void GetStats(SBlockHeapStats* out) const;
    std::uint64_t GetFreeBytes() const { return m_freeBytes; }
    std::uint64_t GetTotalSize() const { return m_totalSize; }
    // Whether a pointer lies inside the heap's region (used or not).
    bool Contains(const void* pointer) const;
    const SBlockHeader* GetFirstBlock() const { return m_first; }
    const SBlockHeader* GetRover() const { return m_rover; }
    const SBlockHeader* GetLastBlock() const { return m_last; }

    // The heap does not own the lock's reference; its owner releases it.
    void SetLock(fzgl::CDX11CriticalSection* lock) { m_lock = lock; }
    fzgl::CDX11CriticalSection* GetLock() const { return m_lock; }

    // Walks every block and checks the invariants (tiling, links, free-byte count,
    // last block free, no two free neighbours, rover in the list, the free-block tree
    // holding exactly the free blocks). For tests and debugging; answers false at the
    // first violation.
    bool CheckHeap() const;

private:
    struct FreeNode;

    bool Lay(void* region, std::uint64_t size);
    SBlockHeader* TakeFirstFit(std::uint32_t request);
    SBlockHeader* FindUsedBlock(void* pointer) const;
    bool IsLiveHeaderFor(const SBlockHeader* block, const void* pointer) const;

    // The free-block tree: nodes are named by the block's 16-byte index + 1 (0 none).
    std::uint32_t Index(const SBlockHeader* block) const;
    SBlockHeader* Block(std::uint32_t index) const;
    FreeNode& Node(std::uint32_t index) const;
    void Pull(std::uint32_t index);
    void FixUp(std::uint32_t index);
    void ReplaceChild(std::uint32_t parent, std::uint32_t from, std::uint32_t to);
    void RotateUp(std::uint32_t index);
    void Sift(std::uint32_t index);
    void TreeInsert(SBlockHeader* block);
    void TreeRemove(SBlockHeader* block);
    void TreeMove(SBlockHeader* from, SBlockHeader* to);
    std::uint32_t TreeFind(std::uint32_t index, std::uintptr_t from, std::uint64_t larger) const;
    bool CheckTree(std::uint32_t index, std::uint32_t parent, std::uintptr_t& last, std::uint64_t& count) const;

    std::uint64_t m_totalSize = 0;
    fzgl::CDX11CriticalSection* m_lock = nullptr;
    SBlockHeader* m_first = nullptr;
    SBlockHeader* m_rover = nullptr;
    SBlockHeader* m_last = nullptr;
    std::uint64_t m_freeBytes = 0;
    std::uint32_t m_root = 0;
};
