/*
 * Drives the block heap with fixed scenarios and then with random traffic, and judges it by the
 * pointers, sizes and counters it reports. Nearly every scenario ends with CheckHeap, whose result
 * is the number of blocks in use, so a damaged header or a lost block shows up as a wrong count.
 * The fixture gives each test a fresh 64 KB heap with 16-byte alignment. The sanitizer scenario
 * and the model test build their own heaps, because the poison setting has to be made before
 * Initialize.
 */
#include "engine/core/MemoryHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

using fzgl::CMemoryAllocator;
using fzgl::S_ALLOC_INFO;

// The first field is the tag that the statistics group by. This record serves where the tag itself
// does not matter.
constexpr S_ALLOC_INFO kTag7 = {7, 0, 0};

// Counts failure reports per entry point. Separate counters show which calls report through
// another one: a failed Realloc raises both alloc and realloc, while a failed AllocAligned raises
// aligned alone.
struct RecordingCallBack : fzgl::ICMemoryAllocatorCallBack {
    int alloc = 0, aligned = 0, realloc = 0, reallocAligned = 0;
    void OnAllocFailed(std::uint64_t, const S_ALLOC_INFO&, fzgl::IMemoryAllocator*) override { ++alloc; }
    void OnAllocAlignedFailed(std::uint64_t, std::uint64_t, const S_ALLOC_INFO&) override { ++aligned; }
    void OnReallocFailed(void*, std::uint64_t, const S_ALLOC_INFO&) override { ++realloc; }
    void OnReallocAlignedFailed(void*, std::uint64_t, std::uint64_t, const S_ALLOC_INFO&) override { ++reallocAligned; }
};

struct HeapFixture : ::testing::Test {
    // Declared before the heap so that it is destroyed after it; the heap keeps its headers inside
    // this array.
    alignas(64) std::array<unsigned char, 64 * 1024> memory{};
    CMemoryAllocator heap;
    // A shift of 4 means payloads are aligned to, and sized in multiples of, 1 << 4 = 16 bytes.
    // The expected sizes in the fixture tests rest on this: 40 becomes 48, 100 becomes 112.
    void SetUp() override { heap.Initialize(memory.data(), memory.size(), 4, 4, 16); }
    // Uses up every free byte so that a later free leaves the only free block.
    void* FillRest() { return heap.Alloc(heap.GetLargestFreeBlock(), kTag7); }
};

// A zero-byte request still has to give a distinct pointer that can be freed, so it is rounded up
// to one 16-byte unit and counts as 16 used bytes.
TEST_F(HeapFixture, ZeroSizeReservesOneAlignedUnit) {
    void* p = heap.Alloc(0, kTag7);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
    EXPECT_EQ(heap.GetBlockSize(p), 16u);
    EXPECT_EQ(heap.GetUsedBytes(), 16u);
    EXPECT_EQ(heap.CheckHeap(), 1);
}

// Covers the boundary of the split decision. Cutting 32 bytes out of a 64-byte free payload leaves
// 32, which the new header would fill completely, so the remainder would have no payload. The
// block is therefore handed out whole and reports 64 bytes instead of the 32 asked for.
TEST_F(HeapFixture, FreeBlockOfExactlyRequestPlusHeaderIsTakenWhole) {
    void* a = heap.Alloc(64, kTag7);
    void* b = heap.Alloc(64, kTag7);
    // With the rest of the heap occupied, the block freed next is the only candidate for the
    // following request, which makes the address check below meaningful.
    ASSERT_NE(FillRest(), nullptr);
    EXPECT_EQ(heap.GetLargestFreeBlock(), 0u);
    heap.Free(b); // free payload 64 = request 32 + header 32
    void* c = heap.Alloc(32, kTag7);
    EXPECT_EQ(c, b);
    EXPECT_EQ(heap.GetBlockSize(c), 64u);
    EXPECT_EQ(heap.GetLargestFreeBlock(), 0u);
    // Three blocks in use: a, c and the filler.
    EXPECT_EQ(heap.CheckHeap(), 3);
    (void)a;
}

// Frees three neighbours in all six orders, so that merging with the block before, the block after
// and both at once each occur. The live blocks left and the filler fence the group in, so nothing
// outside it can join the merge.
TEST_F(HeapFixture, ThreeAdjacentFreesMergeInEveryOrder) {
    // Must begin sorted, because next_permutation stops once it wraps round to the sorted order;
    // any other start would skip some orders.
    std::array<int, 3> order = {0, 1, 2};
    do {
        heap.Reset();
        void* left = heap.Alloc(16, kTag7);
        void* blocks[3] = {heap.Alloc(48, kTag7), heap.Alloc(96, kTag7), heap.Alloc(304, kTag7)};
        ASSERT_NE(FillRest(), nullptr);
        // Taken after the filler, so the difference below is due to the three frees alone.
        const std::uint64_t before = heap.GetUsedBytes();
        for (int i : order) heap.Free(blocks[i]);
        EXPECT_EQ(heap.CheckHeap(), 2);
        // Merging three blocks turns two of their headers into payload: 48 + 96 + 304 = 448, plus
        // 2 * 32, gives 512.
        EXPECT_EQ(heap.GetLargestFreeBlock(), 48u + 96u + 304u + 2 * heap.GetHeaderSize());
        EXPECT_EQ(heap.GetUsedBytes(), before - 48 - 96 - 304);
        // The filler leaves the merged block as the only space, so the request has to start where
        // the first of the three began.
        void* again = heap.Alloc(48 + 96 + 304, kTag7);
        EXPECT_EQ(again, blocks[0]);
        heap.Free(again);
        (void)left;
    } while (std::next_permutation(order.begin(), order.end()));
}

// Aligning a payload may push it past the start of the free block. The skipped bytes must remain a
// usable free block, and freeing everything must restore the original single block, or each round
// would leave the heap more fragmented.
TEST_F(HeapFixture, AlignedAllocationLeavesItsGapFreeAndMergesBack) {
    const std::uint64_t wholeFree = heap.GetLargestFreeBlock();
    for (std::uint64_t alignment : {32u, 64u, 256u, 4096u}) {
        void* skew = heap.Alloc(16, kTag7); // moves the next payload off the alignment
        void* p = heap.AllocAligned(100, alignment, kTag7);
        ASSERT_NE(p, nullptr) << alignment;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignment, 0u);
        EXPECT_GE(heap.GetBlockSize(p), 100u);
        EXPECT_EQ(heap.CheckHeap(), 2);
        heap.Free(p);
        heap.Free(skew);
        EXPECT_EQ(heap.CheckHeap(), 0);
        // Equality with the starting size shows that no header or gap was lost, and it gives the
        // next alignment the same starting state.
        EXPECT_EQ(heap.GetLargestFreeBlock(), wholeFree) << alignment;
    }
}

// A smaller Realloc keeps the address and the 48 bytes the block already has but still replaces
// the allocation record. Growing or realigning may move the block, so only the 40 bytes written at
// the start are compared afterwards.
TEST_F(HeapFixture, ReallocKeepsContentsAndNeverShrinks) {
    auto* p = static_cast<unsigned char*>(heap.Alloc(40, kTag7));
    std::memset(p, 0x5A, 40);
    EXPECT_EQ(heap.Realloc(p, 8, S_ALLOC_INFO{9, 0, 0}), p);
    EXPECT_EQ(heap.GetBlockSize(p), 48u);
    EXPECT_EQ(heap.GetAllocInfo(p)->tag, 9u);
    auto* q = static_cast<unsigned char*>(heap.Realloc(p, 4000, kTag7));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(std::count(q, q + 40, 0x5A), 40);
    auto* r = static_cast<unsigned char*>(heap.ReallocAligned(q, 4000, 512, kTag7));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(r) % 512, 0u);
    EXPECT_EQ(std::count(r, r + 40, 0x5A), 40);
    // One block in use means any block left behind by a move was freed.
    EXPECT_EQ(heap.CheckHeap(), 1);
}

// The callback is global to the allocators and cb lives on this stack frame, so it has to be
// detached before the test returns.
TEST_F(HeapFixture, FailuresReachTheCallBackAndLeaveBlocksIntact) {
    RecordingCallBack cb;
    fzgl::SetAllocatorFailureCallBack(&cb, false);
    auto* p = static_cast<unsigned char*>(heap.Alloc(64, kTag7));
    std::memset(p, 0x33, 64);
    EXPECT_EQ(heap.Alloc(1 << 20, kTag7), nullptr);
    EXPECT_EQ(heap.Alloc(~std::uint64_t{0}, kTag7), nullptr); // must not wrap into a small request
    EXPECT_EQ(heap.AllocAligned(1 << 20, 64, kTag7), nullptr);
    EXPECT_EQ(heap.Realloc(p, 1 << 20, kTag7), nullptr);
    EXPECT_EQ(heap.ReallocAligned(p, 1 << 20, 64, kTag7), nullptr);
    // A failed reallocation must leave the old block allocated and its bytes unchanged, since the
    // caller still holds the pointer.
    EXPECT_EQ(std::count(p, p + 64, 0x33), 64);
    EXPECT_EQ(heap.CheckHeap(), 1);
    EXPECT_EQ(cb.alloc, 3);   // two Allocs and the Alloc inside Realloc
    EXPECT_EQ(cb.aligned, 2); // one AllocAligned and the one inside ReallocAligned
    EXPECT_EQ(cb.realloc, 1);
    EXPECT_EQ(cb.reallocAligned, 1);

    // After Terminate, queries answer with fixed values: 0xFFFFFFFF for the block count and 0 for
    // the used bytes. An allocation still fails through the callback, which raises the count from
    // 3 to 4.
    heap.Terminate();
    EXPECT_EQ(heap.Alloc(16, kTag7), nullptr);
    EXPECT_EQ(heap.CountUsedBlocks(), 0xFFFFFFFFu);
    EXPECT_EQ(heap.GetUsedBytes(), 0u);
    EXPECT_EQ(cb.alloc, 4);
    heap.Free(p); // nothing happens on a detached heap
    // Returns the callback being replaced, which proves that cb was still the installed one.
    EXPECT_EQ(fzgl::SetAllocatorFailureCallBack(nullptr, true), &cb);
    // Sets the flag back to false, as the call above passed true.
    fzgl::SetAllocatorFailureCallBack(nullptr, false);
}

// Used bytes are counted after rounding to 16: 100 gives 112, 10 gives 16 and 50 gives 64, in
// total 192. Nothing is freed, so the peak equals that total.
TEST_F(HeapFixture, StatisticsByTag) {
    heap.Alloc(100, S_ALLOC_INFO{2, 0, 0});
    heap.Alloc(10, S_ALLOC_INFO{0x10002, 0, 0}); // only the low 16 bits count
    heap.Alloc(50, S_ALLOC_INFO{3, 0, 0});
    EXPECT_EQ(heap.GetUsedBytesByTag(2), 112u + 16u);
    EXPECT_EQ(heap.GetUsedBytesByTag(3), 64u);
    EXPECT_EQ(heap.CountUsedBlocks(), 3u);
    EXPECT_EQ(heap.GetPeakUsedBytes(), 192u);
}

#if defined(__SANITIZE_ADDRESS__)
// With poisoning on, only what is handed out is readable: a freed block's bytes (merged
// with its neighbours), the split-off rest and a trimmed tail's return are checked, and
// a moved heap poisons its free blocks where they now lie.
TEST(HeapPoisoning, OnlyHandedOutBytesAreReadable) {
    // Two arrays because the heap is later moved from the first to the second. Both are static, so
    // they stay off the stack.
    alignas(64) static std::array<unsigned char, 64 * 1024> memory{};
    alignas(64) static std::array<unsigned char, 64 * 1024> moved{};
    CMemoryAllocator heap;
    heap.SetPoisonFreeBlocks(true);
    heap.Initialize(memory.data(), memory.size(), 4, 4, 16);
    auto* a = static_cast<unsigned char*>(heap.Alloc(100, kTag7));
    auto* b = static_cast<unsigned char*>(heap.Alloc(40, kTag7));
    ASSERT_TRUE(a && b);
    // The check covers 112 bytes, not 100, because the rounded-up tail belongs to the caller too.
    // A null result means no poisoned byte was found.
    EXPECT_EQ(__asan_region_is_poisoned(a, 112), nullptr);
    EXPECT_TRUE(__asan_address_is_poisoned(b + 48 + heap.GetHeaderSize())) << "the free rest's payload";
    EXPECT_FALSE(__asan_address_is_poisoned(b + 48)) << "the rest's header stays readable";
    // Stays allocated to the end, so the move has a live block to carry and the heap is not empty
    // when it is trimmed.
    auto* c = static_cast<unsigned char*>(heap.AllocAligned(64, 256, kTag7));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(__asan_region_is_poisoned(c, 64), nullptr);
    heap.Free(a);
    heap.Free(b);
    EXPECT_TRUE(__asan_address_is_poisoned(a));
    EXPECT_TRUE(__asan_address_is_poisoned(b)) << "merged into the block before it";
    auto* d = static_cast<unsigned char*>(heap.Alloc(100, kTag7));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(__asan_region_is_poisoned(d, 112), nullptr);
    heap.Free(d);
    // Moved: the same blocks, poisoned where they now lie.
    const std::int64_t distance = heap.Relocate(moved.data());
    EXPECT_EQ(heap.CheckHeap(), 1);
    EXPECT_EQ(__asan_region_is_poisoned(c + distance, 64), nullptr);
    EXPECT_TRUE(__asan_address_is_poisoned(a + distance));
    void* tail = nullptr;
    std::uint64_t bytes = 0;
    heap.TrimTail(&tail, &bytes);
    ASSERT_GT(bytes, 0u);
    EXPECT_EQ(__asan_region_is_poisoned(tail, bytes), nullptr) << "a trimmed tail is the caller's";
    heap.Terminate();
    // The array outlives the heap, so poison left on it would turn later ordinary access into
    // false reports.
    EXPECT_EQ(__asan_region_is_poisoned(moved.data(), moved.size()), nullptr);
}
#endif

#ifndef NDEBUG
TEST_F(HeapFixture, DebugBuildRefusesFreesOfBlocksItDidNotHandOut) {
    auto* p = static_cast<unsigned char*>(heap.Alloc(64, kTag7));
    void* q = heap.Alloc(64, kTag7);
    heap.Free(q);
    unsigned char outside[64];
    // In order: memory outside the heap, an aligned address inside a live block, a misaligned one,
    // a block already freed, and an aligned address in free space near the end of the heap. Each
    // must be ignored, leaving p as the one 64-byte block in use.
    const void* bad[] = {outside, p + 16, p + 8, q, memory.data() + memory.size() - 16};
    for (const void* b : bad) {
        heap.Free(const_cast<void*>(b));
        EXPECT_EQ(heap.CheckHeap(), 1);
        EXPECT_EQ(heap.GetUsedBytes(), 64u);
    }
}
#endif

// Random mixed traffic against a shadow map: contents, alignment, non-overlap and
// every heap invariant are checked after each operation.
struct ModelCase {
    // Base-two logarithm of the heap's alignment: 4 gives 16 bytes, 6 gives 64.
    int alignmentShift;
    int bucketCount;
    bool poison = false;
};

// Runs the same traffic over several heap shapes, so a mistake that depends on alignment, bucket
// count or poisoning cannot hide behind one configuration.
class HeapModel : public ::testing::TestWithParam<ModelCase> {};

TEST_P(HeapModel, MatchesShadowMapUnderRandomTraffic) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "single-threaded; the address-sanitizer build runs it";
#endif
    const ModelCase c = GetParam();
    std::vector<unsigned char> memory(1 << 20);
    CMemoryAllocator heap;
    // Set before Initialize, as in the poisoning test, so the first free block is covered too.
    heap.SetPoisonFreeBlocks(c.poison);
    heap.Initialize(memory.data(), memory.size(), c.alignmentShift, 4, c.bucketCount);
    const std::uint64_t alignment = heap.GetAlignment();

    struct Live {
        std::uint64_t size;
        unsigned char fill;
    };
    // Ordered by address, which lets an overlap check look only at the two neighbours of a new
    // block.
    std::map<unsigned char*, Live> live;
    // A fixed seed per shape makes a failing operation number reproducible.
    std::mt19937_64 rng(1234 + c.alignmentShift * 10 + c.bucketCount);
    // 70 percent of sizes are below 256, 27 percent below 4096 and 3 percent below 65536, so small
    // blocks dominate while large ones still force splits and merges. Zero is possible.
    auto randomSize = [&] {
        const auto r = rng() % 100;
        if (r < 70) return rng() % 256;
        if (r < 97) return rng() % 4096;
        return rng() % 65536;
    };
    auto verifyAndFill = [&](unsigned char* p, std::uint64_t size, std::uint64_t align) {
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % align, 0u);
        ASSERT_GE(heap.GetBlockSize(p), size);
        // Finds the first known block at or above p. The new block must end before it starts, and
        // the block before p must end by p.
        auto next = live.lower_bound(p);
        if (next != live.end()) {
            ASSERT_LE(p + size, next->first);
        }
        if (next != live.begin()) {
            auto prev = std::prev(next);
            ASSERT_LE(prev->first + prev->second.size, p);
        }
        // A random byte per block makes a stray write from a neighbour very likely to show when
        // the block is checked later.
        const auto fill = static_cast<unsigned char>(rng());
        std::memset(p, fill, size);
        live[p] = {size, fill};
    };
    auto intact = [&](unsigned char* p) {
        const Live& l = live[p];
        return std::all_of(p, p + l.size, [&](unsigned char b) { return b == l.fill; });
    };
    // Requires a non-empty map, because the remainder by zero is undefined; the loop below
    // allocates whenever nothing is live.
    auto pickLive = [&] {
        auto it = live.begin();
        std::advance(it, static_cast<long>(rng() % live.size()));
        return it->first;
    };

    for (int op = 0; op < 100000; ++op) {
        // Of ten values, five allocate, two reallocate and three free. The population therefore
        // grows until the heap runs short, and a null result is an accepted outcome.
        const auto kind = rng() % 10;
        const S_ALLOC_INFO info{static_cast<std::uint32_t>(rng() % 4), 0, 0};
        if (live.empty() || kind < 4) {
            const std::uint64_t size = randomSize();
            if (auto* p = static_cast<unsigned char*>(heap.Alloc(size, info))) verifyAndFill(p, size, alignment);
        } else if (kind < 5) {
            const std::uint64_t size = randomSize();
            // Alignments run from 16 to 16 << 5 = 512, so some lie below the heap's own alignment
            // in the 64-byte shape.
            const std::uint64_t align = std::uint64_t{16} << (rng() % 6);
            if (auto* p = static_cast<unsigned char*>(heap.AllocAligned(size, align, info))) verifyAndFill(p, size, align);
        } else if (kind < 7) {
            unsigned char* p = pickLive();
            ASSERT_TRUE(intact(p));
            const std::uint64_t size = randomSize();
            const bool aligned = rng() % 2;
            const std::uint64_t align = aligned ? std::uint64_t{16} << (rng() % 6) : alignment;
            const Live old = live[p];
            auto* q = static_cast<unsigned char*>(aligned ? heap.ReallocAligned(p, size, align, info)
                                                          : heap.Realloc(p, size, info));
            if (q) {
                // Only the shorter of the two lengths is guaranteed to survive: going from 300 to
                // 100 bytes, the first 100 are compared.
                const std::uint64_t kept = std::min(old.size, size);
                ASSERT_TRUE(std::all_of(q, q + kept, [&](unsigned char b) { return b == old.fill; }));
                // Erased before the new entry is checked, because q may equal p and the old entry
                // would then count as an overlapping neighbour.
                live.erase(p);
                verifyAndFill(q, size, align);
            } else {
                ASSERT_TRUE(intact(p));
            }
        } else {
            unsigned char* p = pickLive();
            ASSERT_TRUE(intact(p));
            heap.Free(p);
            live.erase(p);
        }
        ASSERT_EQ(heap.CheckHeap(), static_cast<std::int64_t>(live.size())) << "operation " << op;
    }
    std::uint64_t used = 0;
    for (auto& [p, l] : live) used += heap.GetBlockSize(p);
    EXPECT_EQ(heap.GetUsedBytes(), used);
    EXPECT_GE(heap.GetPeakUsedBytes(), used);
    EXPECT_EQ(heap.CountUsedBlocks(), live.size());
    for (auto& [p, l] : live) heap.Free(p);
    EXPECT_EQ(heap.CheckHeap(), 0);
    // With everything freed, one block spans the heap and only its own header is not payload.
    EXPECT_EQ(heap.GetLargestFreeBlock(), heap.GetHeapSize() - heap.GetHeaderSize());
    // Poisoned, every byte of the traffic was handed out readable (the fills above), and
    // the memory goes back whole.
    heap.Terminate();
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__asan_region_is_poisoned(memory.data(), memory.size()), nullptr);
#endif
}

// The suffix on poisoned shapes keeps names unique, which GoogleTest requires: the first and last
// cases differ only in poison. They become align16_buckets16 and align16_buckets16_poisoned.
INSTANTIATE_TEST_SUITE_P(Shapes, HeapModel,
                         ::testing::Values(ModelCase{4, 16}, ModelCase{4, 1}, ModelCase{6, 16}, ModelCase{4, 16, true}),
                         [](const auto& info) {
                             return "align" + std::to_string(1 << info.param.alignmentShift) + "_buckets" +
                                    std::to_string(info.param.bucketCount) + (info.param.poison ? "_poisoned" : "");
                         });

} // namespace
