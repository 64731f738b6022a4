/*
 * Carves allocations out of one caller-given region: a bucket table, padding, then blocks laid end
 * to end, each found from the size of the one before. Alloc and AllocAligned unlink a free block
 * from the highest non-empty bucket and hand it to Take, which marks it used and relists a tail
 * worth keeping; Free merges a block with its free neighbours and relists the result. They share
 * the bucket lists, the top-bucket hint and the byte counters, which CheckHeap compares with the
 * blocks. Initialize must come first: without a region, allocation fails and Free does nothing.
 * Failures reach a process-wide callback.
 */
#include "engine/core/MemoryHeap.h"

#include "platform/DebugOutput.h"

#include <cstdio>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define OVT_HEAP_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define OVT_HEAP_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
// Without the sanitizer the arguments are still evaluated and discarded, so callers compile
// without unused-value warnings.
#define OVT_HEAP_POISON(p, n) ((void)(p), (void)(n))
#define OVT_HEAP_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace fzgl {

// Four words at the start of every block, padded to the header size. For a used block
// the two link words hold its S_ALLOC_INFO instead.
struct CMemoryAllocator::Header {
    Header* prev;      // physically preceding block, null for the first
    std::int64_t size; // payload bytes; negated while in use
    // Null at the head of a bucket list, which tells Unlink to change the bucket's own pointer
    // instead of a neighbour's.
    Header* listPrev;
    Header* listNext;
};

namespace {

// Shared by all heaps and not owned here; accessed atomically because it may be replaced while
// another thread allocates.
ICMemoryAllocatorCallBack* g_failureCallBack = nullptr;

ICMemoryAllocatorCallBack* FailureCallBack() { return __atomic_load_n(&g_failureCallBack, __ATOMIC_ACQUIRE); }

// The alignment must be a power of two. The outer mask turns a full step into 0 for an address
// already aligned: with alignment 64, address 4112 has remainder 16 and moves by 48 to 4160, while
// 4160 stays put.
unsigned char* AlignUp(unsigned char* p, std::uint64_t alignment) {
    const auto v = reinterpret_cast<std::uintptr_t>(p);
    return p + ((alignment - (v & (alignment - 1))) & (alignment - 1));
}

bool IsPowerOfTwo(std::uint64_t v) { return v != 0 && (v & (v - 1)) == 0; }

} // namespace

// With readOnly set this is a plain query, and a null callback switches reporting off. The release
// store pairs with the acquire load, so a thread that sees the pointer also sees the object's
// earlier initialisation.
ICMemoryAllocatorCallBack* SetAllocatorFailureCallBack(ICMemoryAllocatorCallBack* callback, bool readOnly) {
    if (!readOnly) __atomic_store_n(&g_failureCallBack, callback, __ATOMIC_RELEASE);
    return FailureCallBack();
}

void* IMemoryAllocator::AllocZeroed(std::uint64_t size, const S_ALLOC_INFO& info) {
    void* p = Alloc(size, info);
    // Clears the requested size; bytes gained by rounding up keep their old contents.
    if (p) std::memset(p, 0, size);
    return p;
}

void* IMemoryAllocator::AllocAlignedZeroed(std::uint64_t size, std::uint64_t alignment, const S_ALLOC_INFO& info) {
    void* p = AllocAligned(size, alignment, info);
    if (p) std::memset(p, 0, size);
    return p;
}

// Both shifts are powers of two: alignmentShift 4 means 16-byte alignment. For a 16-aligned region
// of 1024 bytes with 8 buckets, the table takes 64 bytes, the area 960, and the first free payload
// is 928 after its 32-byte header. The count must be at least 1.
void CMemoryAllocator::Initialize(void* block, std::uint64_t size, std::int32_t alignmentShift,
                                  std::int32_t bucketShift, std::int32_t bucketCount) {
    m_used = 0;
    m_peakUsed = 0;
    m_alignment = std::uint64_t{1} << alignmentShift;
    m_block = static_cast<unsigned char*>(block);
    m_buckets = static_cast<Header**>(block);
    // Rounds the 32-byte header up to a multiple of the alignment, so a payload behind an aligned
    // header is aligned too: 8, 16 and 32 give 32, and 64 gives 64.
    m_headerSize = (m_alignment + 31) & ~(m_alignment - 1);
    m_bucketCount = bucketCount;
    // A bucket narrower than the alignment would stay partly unused, since payload sizes are
    // multiples of the alignment.
    m_bucketShift = bucketShift > alignmentShift ? bucketShift : alignmentShift;
    m_areaStart = AlignUp(m_block + 8 * static_cast<std::uint64_t>(bucketCount), m_alignment);
    // Rounding down keeps the area's end on an alignment step, so the blocks can tile it exactly.
    m_heapSize = static_cast<std::uint64_t>(m_block + size - m_areaStart) & ~(m_alignment - 1);
    m_areaEnd = m_areaStart + m_heapSize;
    Reset();
}

// Forgets every block at once without visiting it, so pointers handed out earlier must no longer
// be used or freed.
void CMemoryAllocator::Reset() {
    if (!m_block) return;
    m_used = 0;
    m_peakUsed = 0;
    // The new first header and later ones may fall on bytes poisoned as old payload, so the whole
    // area is opened before the single free payload is closed again.
    UnpoisonArea();
    Header* first = FirstBlock();
    first->prev = nullptr;
    first->size = static_cast<std::int64_t>(m_heapSize - m_headerSize);
    first->listPrev = nullptr;
    first->listNext = nullptr;
    PoisonPayload(first);
    if (m_bucketCount == 1) {
        m_buckets[0] = first;
        m_topBucket = 0;
        return;
    }
    std::memset(m_buckets, 0, sizeof(Header*) * static_cast<std::uint64_t>(m_bucketCount));
    m_topBucket = BucketOf(first->size);
    m_buckets[m_topBucket] = first;
}

void CMemoryAllocator::Terminate() {
    // Must run while the area's bounds are still known.
    if (m_block) UnpoisonArea();
    m_block = nullptr;
    m_buckets = nullptr;
    m_areaStart = m_areaEnd = nullptr;
    m_heapSize = 0;
}

void CMemoryAllocator::TrimTail(void** start, std::uint64_t* bytes) {
    *start = m_areaEnd;
    *bytes = 0;
    if (!m_block || m_areaEnd <= m_areaStart) return;
    Header* last = FirstBlock();
    // The heap keeps no pointer to its last block, so finding it costs a walk over all blocks.
    for (Header* next = NextBlock(last); next != nullptr; next = NextBlock(next)) last = next;
    if (last->size < 0) return;
    // Comes before the area's end moves, while the block is still a valid member of its bucket
    // list.
    Unlink(last);
    const std::uint64_t cut = m_headerSize + static_cast<std::uint64_t>(last->size);
    m_areaEnd = reinterpret_cast<unsigned char*>(last);
    m_heapSize -= cut;
    Unpoison(last, cut);
    // The cut block may have been the last one in the top bucket. The result can be ignored: with
    // no free block left the hint becomes 0. Used and peak bytes stay as they are, since only free
    // bytes leave.
    FindTopBucket();
    *start = last;
    *bytes = cut;
}

// Pointers held by callers are not updated; they must add the returned distance themselves.
// Payloads keep their alignment only if the distance is a multiple of it.
std::int64_t CMemoryAllocator::Relocate(void* newBase) {
    if (!m_block) return 0;
    auto* base = static_cast<unsigned char*>(newBase);
    const std::int64_t distance = base - m_block;
    if (distance == 0) return 0;
    // The move reads free payloads as well, which would be reported if they were still poisoned.
    UnpoisonArea();
    std::memmove(base, m_block, static_cast<std::size_t>(m_areaEnd - m_block));
    // Null means "no neighbour" or "empty bucket" and has to stay null rather than become the bare
    // distance.
    auto shift = [distance](auto* p) {
        using T = decltype(p);
        return p != nullptr ? reinterpret_cast<T>(reinterpret_cast<unsigned char*>(p) + distance) : nullptr;
    };
    m_block = base;
    m_buckets = reinterpret_cast<Header**>(base);
    m_areaStart = shift(m_areaStart);
    m_areaEnd = shift(m_areaEnd);
    // Runs on the moved table, whose entries still hold addresses in the old range.
    for (std::int32_t i = 0; i < m_bucketCount; ++i) m_buckets[i] = shift(m_buckets[i]);
    // After TrimTail has cut away a heap that was entirely free there is no first block to read.
    if (m_areaEnd <= m_areaStart) return distance;
    // The walk can run while links are being repaired because NextBlock goes by sizes and the
    // area's end, not by stored addresses.
    for (Header* block = FirstBlock(); block != nullptr; block = NextBlock(block)) {
        block->prev = shift(block->prev);
        // A used block's link words hold its allocation record, not addresses.
        if (block->size >= 0) {
            block->listPrev = shift(block->listPrev);
            block->listNext = shift(block->listNext);
            PoisonPayload(block);
        }
    }
    return distance;
}

// Expects a free block, whose size is not negative; the header stays readable for walks and
// merges.
void CMemoryAllocator::PoisonPayload(Header* block) const {
    if (m_poison) OVT_HEAP_POISON(reinterpret_cast<unsigned char*>(block) + m_headerSize, static_cast<std::uint64_t>(block->size));
}

void CMemoryAllocator::Unpoison(void* at, std::uint64_t bytes) const {
    if (m_poison) OVT_HEAP_UNPOISON(at, bytes);
}

void CMemoryAllocator::UnpoisonArea() const { Unpoison(m_areaStart, static_cast<std::uint64_t>(m_areaEnd - m_areaStart)); }

CMemoryAllocator::Header* CMemoryAllocator::FirstBlock() const { return reinterpret_cast<Header*>(m_areaStart); }

// Works for used and free blocks alike, as the sign is dropped before the step.
CMemoryAllocator::Header* CMemoryAllocator::NextBlock(Header* block) const {
    const std::int64_t size = block->size < 0 ? -block->size : block->size;
    unsigned char* next = reinterpret_cast<unsigned char*>(block) + m_headerSize + size;
    return next < m_areaEnd ? reinterpret_cast<Header*>(next) : nullptr;
}

// Sizes are classed in equal steps, and the last bucket takes everything larger. With shift 6 and
// 4 buckets, 100 goes to bucket 1 and 1000 (class 15) to bucket 3. A larger size never lands in a
// lower bucket, which the searches rely on.
std::int32_t CMemoryAllocator::BucketOf(std::int64_t size) const {
    const std::uint64_t cls = static_cast<std::uint64_t>(size) >> m_bucketShift;
    const auto last = static_cast<std::uint64_t>(m_bucketCount - 1);
    return static_cast<std::int32_t>(cls < last ? cls : last);
}

// Pushes at the head of the list, so the block freed last is tried first. The size must be final
// and not negative, as it selects the bucket.
void CMemoryAllocator::Link(Header* block) {
    const std::int32_t bucket = BucketOf(block->size);
    block->listPrev = nullptr;
    block->listNext = m_buckets[bucket];
    if (block->listNext) block->listNext->listPrev = block;
    m_buckets[bucket] = block;
    // Keeps the rule that no bucket above the hint holds a block; lowering the hint is left to
    // FindTopBucket.
    if (bucket > m_topBucket) m_topBucket = bucket;
}

// Call this before changing the block's size: for a list head the size is what finds the bucket to
// update.
void CMemoryAllocator::Unlink(Header* block) {
    if (block->listPrev) {
        block->listPrev->listNext = block->listNext;
    } else {
        m_buckets[BucketOf(block->size)] = block->listNext;
    }
    if (block->listNext) block->listNext->listPrev = block->listPrev;
}

// Lowers the hint past buckets that have emptied since the last search. False means no free block
// exists, and the hint then rests at 0 so it remains a valid index.
bool CMemoryAllocator::FindTopBucket() {
    while (m_topBucket >= 0 && !m_buckets[m_topBucket]) --m_topBucket;
    if (m_topBucket < 0) {
        m_topBucket = 0;
        return false;
    }
    return true;
}

std::uint64_t CMemoryAllocator::RoundRequest(std::uint64_t size) const {
    // A zero-byte request still gets a payload of one alignment step, which leaves 0 free to mean
    // refusal. With alignment 16, a request of 20 becomes 32.
    if (size == 0) return m_alignment;
    // Larger than the whole heap can never fit; refusing here also keeps the
    // rounding below from wrapping.
    if (size > m_heapSize) return 0;
    return (size + m_alignment - 1) & ~(m_alignment - 1);
}

// Marks a free block (already out of its list) used, splitting off the tail when it
// is big enough to hold a header and a payload of its own.
void* CMemoryAllocator::Take(Header* block, std::uint64_t rounded, const S_ALLOC_INFO& info) {
    const auto r = static_cast<std::int64_t>(rounded);
    const auto h = static_cast<std::int64_t>(m_headerSize);
    // With a 32-byte header and a 64-byte request, a free block of 112 is split and leaves a tail
    // of 16, but one of 96 is handed out whole, because its tail would be a header with no
    // payload. The used count then includes the extra 32.
    if (block->size > r + h) {
        auto* tail = reinterpret_cast<Header*>(reinterpret_cast<unsigned char*>(block) + h + r);
        // The tail's header lies in what was poisoned free payload; its own payload stays
        // poisoned.
        Unpoison(tail, m_headerSize);
        tail->prev = block;
        tail->size = block->size - r - h;
        // NextBlock needs the tail's size, so this follows the size assignment. The block behind
        // must name the tail, or a later Free would merge with the wrong predecessor.
        if (Header* after = NextBlock(tail)) after->prev = tail;
        Link(tail);
        block->size = -r;
    } else {
        block->size = -block->size;
    }
    m_used += static_cast<std::uint64_t>(-block->size);
    if (m_used > m_peakUsed) m_peakUsed = m_used;
    // Fills both link words with the record, which is why the block must have left its list
    // before.
    std::memcpy(&block->listPrev, &info, sizeof(S_ALLOC_INFO));
    Unpoison(reinterpret_cast<unsigned char*>(block) + m_headerSize, static_cast<std::uint64_t>(-block->size));
    return reinterpret_cast<unsigned char*>(block) + m_headerSize;
}

void* CMemoryAllocator::Alloc(std::uint64_t size, const S_ALLOC_INFO& info) {
    const std::uint64_t rounded = m_block ? RoundRequest(size) : 0;
    if (rounded != 0 && FindTopBucket()) {
        // Takes the first block that fits in the top bucket. Lower buckets need no search: their
        // blocks are all smaller than any block here, so if none fits, none there does either.
        for (Header* f = m_buckets[m_topBucket]; f; f = f->listNext) {
            if (static_cast<std::uint64_t>(f->size) >= rounded) {
                Unlink(f);
                return Take(f, rounded, info);
            }
        }
    }
    if (ICMemoryAllocatorCallBack* cb = FailureCallBack()) cb->OnAllocFailed(size, info, this);
    return nullptr;
}

void* CMemoryAllocator::AllocAligned(std::uint64_t size, std::uint64_t alignment, const S_ALLOC_INFO& info) {
    if (m_block && alignment <= m_alignment) {
        // The payload is already aligned this far. If it fails, the callback hears OnAllocFailed
        // from Alloc and then OnAllocAlignedFailed below.
        if (void* p = Alloc(size, info)) return p;
    } else if (m_block && IsPowerOfTwo(alignment)) {
        const std::uint64_t rounded = RoundRequest(size);
        if (rounded != 0 && FindTopBucket()) {
            const std::uint64_t h = m_headerSize;
            for (Header* f = m_buckets[m_topBucket]; f; f = f->listNext) {
                if (static_cast<std::uint64_t>(f->size) < rounded) continue;
                unsigned char* user = reinterpret_cast<unsigned char*>(f) + h;
                std::uint64_t gap = static_cast<std::uint64_t>(AlignUp(user, alignment) - user);
                // The gap must hold a header of its own to stay behind as a free block.
                if (gap > 0 && gap < h) gap = static_cast<std::uint64_t>(AlignUp(user + h, alignment) - user);
                // The first test keeps the unsigned subtraction in the second from wrapping.
                if (gap > static_cast<std::uint64_t>(f->size) || rounded + h > static_cast<std::uint64_t>(f->size) - gap) continue;
                Unlink(f);
                if (gap == 0) return Take(f, rounded, info);
                // Stepping the header by the gap puts its payload at the aligned address, since
                // both move by the same amount.
                auto* n = reinterpret_cast<Header*>(reinterpret_cast<unsigned char*>(f) + gap);
                Unpoison(n, m_headerSize);
                n->prev = f;
                // Taken from the old size, so it must come before the front part shrinks.
                n->size = f->size - static_cast<std::int64_t>(gap);
                // A gap equal to the header size leaves a free block with an empty payload. It
                // satisfies no request but keeps the chain whole until a neighbour's Free absorbs
                // it.
                f->size = static_cast<std::int64_t>(gap - h);
                Link(f);
                if (Header* after = NextBlock(n)) after->prev = n;
                return Take(n, rounded, info);
            }
        }
    }
    if (ICMemoryAllocatorCallBack* cb = FailureCallBack()) cb->OnAllocAlignedFailed(size, alignment, info);
    return nullptr;
}

// In debug builds a pointer is trusted only when it is the payload of a used block
// whose predecessor word and size agree with the blocks around it.
CMemoryAllocator::Header* CMemoryAllocator::UsedHeaderOf(const void* block) const {
    // Release builds just step back over the header, so the caller must pass a live payload. In
    // debug builds the range test comes first to keep the header read inside the area, and a block
    // already freed is refused by its non-negative size.
    auto* p = static_cast<const unsigned char*>(block);
#ifndef NDEBUG
    if (p < m_areaStart + m_headerSize || p >= m_areaEnd ||
        (static_cast<std::uint64_t>(p - m_areaStart) & (m_alignment - 1)) != 0) {
        return nullptr;
    }
    auto* b = reinterpret_cast<Header*>(const_cast<unsigned char*>(p) - m_headerSize);
    if (b->size >= 0 || static_cast<std::uint64_t>(-b->size) > static_cast<std::uint64_t>(m_areaEnd - p)) return nullptr;
    if (b->prev == nullptr) return reinterpret_cast<unsigned char*>(b) == m_areaStart ? b : nullptr;
    auto* prev = reinterpret_cast<unsigned char*>(b->prev);
    if (prev < m_areaStart || prev >= reinterpret_cast<unsigned char*>(b)) return nullptr;
    const std::int64_t prevSize = b->prev->size < 0 ? -b->prev->size : b->prev->size;
    if (prev + m_headerSize + prevSize != reinterpret_cast<unsigned char*>(b)) return nullptr;
    return b;
#else
    return reinterpret_cast<Header*>(const_cast<unsigned char*>(p) - m_headerSize);
#endif
}

void CMemoryAllocator::Free(void* block) {
    if (!block || !m_block) return;
    Header* b = UsedHeaderOf(block);
    if (!b) {
        plat::DebugOutput("CMemoryAllocator: Free of a pointer that is not a used block; ignored\n");
        return;
    }
    const std::int64_t s = -b->size;
    m_used -= static_cast<std::uint64_t>(s);
    b->size = s;
    // Found before any merge, while b still describes the freed block itself.
    Header* next = NextBlock(b);
    // No two free blocks are ever left side by side, so one merge on each side is enough. With
    // 32-byte headers, freeing 96 between free blocks of 64 and 128 gives 64 + 96 + 32 = 192, then
    // 192 + 128 + 32 = 352.
    if (b->prev && b->prev->size >= 0) {
        Header* p = b->prev;
        Unlink(p);
        p->size += s + static_cast<std::int64_t>(m_headerSize);
        if (next) next->prev = p;
        b = p;
    }
    if (next && next->size >= 0) {
        Unlink(next);
        b->size += next->size + static_cast<std::int64_t>(m_headerSize);
        if (Header* after = NextBlock(b)) after->prev = b;
    }
    Link(b);
    // Covers the whole merged payload, including headers swallowed by the merge.
    PoisonPayload(b);
}

void* CMemoryAllocator::Realloc(void* block, std::uint64_t size, const S_ALLOC_INFO& info) {
    ICMemoryAllocatorCallBack* cb = FailureCallBack();
    if (!m_block) {
        if (cb) cb->OnReallocFailed(block, size, info);
        return nullptr;
    }
    if (!block) {
        void* p = Alloc(size, info);
        // Alloc has already reported the failure, so the callback hears of it a second time as a
        // failed reallocation.
        if (!p && cb) cb->OnReallocFailed(nullptr, size, info);
        return p;
    }
    const std::uint64_t old = GetBlockSize(block);
    // Shrinking keeps the block at its full size and just replaces its record; a size of 0 does
    // not free it.
    if (old >= size) {
        *GetAllocInfo(block) = info;
        return block;
    }
    // Old and new block exist together until the copy is done, so growing needs a free block for
    // the whole new size even when the neighbour is free.
    void* p = Alloc(size, info);
    if (!p) {
        if (cb) cb->OnReallocFailed(block, size, info);
        return nullptr;
    }
    std::memcpy(p, block, old);
    Free(block);
    return p;
}

void* CMemoryAllocator::ReallocAligned(void* block, std::uint64_t size, std::uint64_t alignment,
                                       const S_ALLOC_INFO& info) {
    ICMemoryAllocatorCallBack* cb = FailureCallBack();
    if (!m_block) {
        if (cb) cb->OnReallocAlignedFailed(block, size, alignment, info);
        return nullptr;
    }
    if (!block) {
        void* p = AllocAligned(size, alignment, info);
        if (!p && cb) cb->OnReallocAlignedFailed(nullptr, size, alignment, info);
        return p;
    }
    const std::uint64_t old = GetBlockSize(block);
    // A block that is large enough still moves when its address misses the requested alignment.
    if ((reinterpret_cast<std::uintptr_t>(block) & (alignment - 1)) == 0 && old >= size) {
        *GetAllocInfo(block) = info;
        return block;
    }
    void* p = AllocAligned(size, alignment, info);
    if (!p) {
        if (cb) cb->OnReallocAlignedFailed(block, size, alignment, info);
        return nullptr;
    }
    const std::uint64_t fresh = GetBlockSize(p);
    // Such a move may also shrink the block, so the smaller size bounds the copy: from 256 bytes
    // into a fresh 64, 64 are copied.
    std::memcpy(p, block, old < fresh ? old : fresh);
    Free(block);
    return p;
}

std::uint64_t CMemoryAllocator::GetLargestFreeBlock() {
    if (!m_block) return 0;
    for (std::int32_t bucket = m_topBucket; bucket >= 0; --bucket) {
        if (!m_buckets[bucket]) continue;
        std::int64_t largest = 0;
        // Sizes within one bucket differ, so its whole list is compared; lower buckets cannot hold
        // anything larger.
        for (Header* f = m_buckets[bucket]; f; f = f->listNext) {
            if (f->size > largest) largest = f->size;
        }
        return static_cast<std::uint64_t>(largest);
    }
    return 0;
}

std::uint64_t CMemoryAllocator::GetUsedBytesByTag(std::uint16_t tag) {
    if (!m_block) return 0;
    std::uint64_t total = 0;
    for (Header* b = FirstBlock(); b; b = NextBlock(b)) {
        if (b->size >= 0) continue;
        std::uint32_t blockTag;
        // The record's tag lies in the first four bytes of the link words, copied out because
        // those words are declared as pointers.
        std::memcpy(&blockTag, &b->listPrev, sizeof(blockTag));
        if (static_cast<std::uint16_t>(blockTag) == tag) total += static_cast<std::uint64_t>(-b->size);
    }
    return total;
}

// Counts payload bytes after rounding, without headers.
std::uint64_t CMemoryAllocator::GetUsedBytes() { return m_block ? m_used : 0; }

std::uint64_t CMemoryAllocator::GetHeapSize() { return m_block ? m_heapSize : 0; }

std::uint32_t CMemoryAllocator::CountUsedBlocks() {
    if (!m_block) return 0xFFFFFFFFu;
    std::uint32_t count = 0;
    for (Header* b = FirstBlock(); b; b = NextBlock(b)) count += b->size < 0 ? 1 : 0;
    return count;
}

std::uint64_t CMemoryAllocator::ResetPeak() {
    m_peakUsed = m_used;
    return m_peakUsed;
}

// Meaningful for a used block, whose stored size is negative; the pointer is not checked.
std::uint64_t CMemoryAllocator::GetBlockSize(const void* block) {
    const auto* b = reinterpret_cast<const Header*>(static_cast<const unsigned char*>(block) - m_headerSize);
    return static_cast<std::uint64_t>(-b->size);
}

S_ALLOC_INFO* CMemoryAllocator::GetAllocInfo(void* block) {
    // 16 skips the predecessor and size words, reaching the place where Take stored the record.
    return reinterpret_cast<S_ALLOC_INFO*>(static_cast<unsigned char*>(block) - m_headerSize + 16);
}

// First walks the blocks in address order, then the bucket lists, and compares the two views. The
// first broken rule ends the check.
std::int64_t CMemoryAllocator::CheckHeap() {
    if (!m_block) return 0;
    char text[160];
    auto fail = [&](const char* what, const void* where) {
        std::snprintf(text, sizeof(text), "CMemoryAllocator::CheckHeap: %s at %p\n", what, where);
        plat::DebugOutput(text);
        return std::int64_t{-1};
    };
    std::int64_t used = 0;
    std::uint64_t usedBytes = 0, freeBlocks = 0;
    Header* prev = nullptr;
    unsigned char* at = m_areaStart;
    while (at < m_areaEnd) {
        auto* b = reinterpret_cast<Header*>(at);
        if (b->prev != prev) return fail("predecessor word does not name the block before", b);
        const std::int64_t size = b->size < 0 ? -b->size : b->size;
        if (static_cast<std::uint64_t>(size) & (m_alignment - 1)) return fail("size not a multiple of the alignment", b);
        // Checked before stepping on, so the walk cannot leave the area through a damaged size.
        if (static_cast<std::uint64_t>(size) > static_cast<std::uint64_t>(m_areaEnd - at) - m_headerSize) {
            return fail("block runs past the area end", b);
        }
        if (b->size < 0) {
            ++used;
            usedBytes += static_cast<std::uint64_t>(size);
        } else {
            ++freeBlocks;
            if (prev && prev->size >= 0) return fail("two adjacent free blocks", b);
        }
        prev = b;
        at += m_headerSize + static_cast<std::uint64_t>(size);
    }
    if (at != m_areaEnd) return fail("blocks do not end at the area end", at);
    if (usedBytes != m_used) return fail("used-byte counter disagrees with the blocks", m_areaStart);
    if (m_peakUsed < m_used) return fail("peak below used bytes", m_areaStart);
    std::uint64_t listed = 0;
    for (std::int32_t bucket = 0; bucket < m_bucketCount; ++bucket) {
        Header* before = nullptr;
        for (Header* f = m_buckets[bucket]; f; f = f->listNext) {
            auto* p = reinterpret_cast<unsigned char*>(f);
            // Tested before the entry is read, since a damaged link may point anywhere.
            if (p < m_areaStart || p >= m_areaEnd) return fail("list entry outside the area", f);
            if (f->size < 0) return fail("used block in a free list", f);
            if (BucketOf(f->size) != bucket) return fail("free block in the wrong bucket", f);
            if (f->listPrev != before) return fail("broken back link in a free list", f);
            if (bucket > m_topBucket) return fail("non-empty bucket above the top hint", f);
            // Also ends the walk if a damaged list loops back on itself.
            if (++listed > freeBlocks) return fail("free list longer than the free blocks", f);
            before = f;
        }
    }
    // Catches a free block that a walk over the area finds but no allocation could reach.
    if (listed != freeBlocks) return fail("free block missing from its list", m_areaStart);
    return used;
}

} // namespace fzgl
