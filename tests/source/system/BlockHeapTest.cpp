/*
 * Checks CBlockHeap's bookkeeping to the byte: how much a request takes, which free block it lands
 * in, how freed blocks merge and what is refused. The tests share the fixture's region, which Lay
 * allocates and TearDown frees. Small cases pin down single rules with worked sizes, and a long
 * random run then compares each placement with a plain walk of the block list. CheckHeap is called
 * along the way to confirm that the list itself is still sound.
 */
#include "source/system/BlockHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace {

std::uintptr_t Addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// A heap over a 16-byte-aligned buffer of its own.
class BlockHeapTest : public ::testing::Test {
protected:
    void Lay(std::size_t size) {
        m_size = size;
        // std::aligned_alloc wants a size that is a multiple of the alignment, so pass Lay
        // multiples of 64.
        m_region = static_cast<unsigned char*>(std::aligned_alloc(64, size));
        ASSERT_TRUE(m_heap.Initialize(m_region, size));
    }
    // Also fine for a test that never got a region, since freeing null does nothing.
    void TearDown() override { std::free(m_region); }

    std::uint64_t Span(const void* user) {
        // Free blocks carry a null user, so a null argument would find the first free block. A
        // pointer the heap does not know gives 0.
        for (const SBlockHeader* b = m_heap.GetFirstBlock(); b; b = b->next)
            if (b->user == user) return b->size;
        return 0;
    }

    CBlockHeap m_heap;
    unsigned char* m_region = nullptr;
    std::size_t m_size = 0;
};

TEST_F(BlockHeapTest, FreshHeapAndFirstAllocation) {
    Lay(1 << 20);
    SBlockHeapStats stats;
    m_heap.GetStats(&stats);
    EXPECT_EQ(stats.total, m_size);
    // 32 bytes, the size of one block header, count as used even when nothing is allocated.
    EXPECT_EQ(stats.free, m_size - 32);
    EXPECT_EQ(stats.used, 32u);

    void* p = m_heap.Alloc(16, 1, true);
    // The header of the first block sits at the start of the region, so the earliest possible user
    // address is 32 bytes in.
    EXPECT_EQ(p, m_region + 32);
    EXPECT_EQ(m_heap.GetFreeBytes(), m_size - 32 - 48);
    EXPECT_TRUE(m_heap.CheckHeap());
}

TEST_F(BlockHeapTest, RequestSpans) {
    Lay(1 << 20);
    struct Case {
        std::uint32_t alignment;
        std::uint64_t size;
        std::uint64_t span;
    };
    // The span is size + alignment + 46 rounded down to a multiple of 16: the size, a 32-byte
    // header, up to alignment - 1 bytes of padding, and 15 for rounding up. For 128/16 that is
    // 190, giving 176. Alignment 24 shows that it need not be a power of two.
    const Case cases[] = {{16, 1, 48}, {16, 16, 64}, {128, 16, 176}, {4096, 100, 4240}, {8, 3, 48}, {24, 40, 96}};
    for (const Case& c : cases) {
        const std::uint64_t before = m_heap.GetFreeBytes();
        void* p = m_heap.Alloc(c.alignment, c.size, false);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(before - m_heap.GetFreeBytes(), c.span) << c.alignment << "/" << c.size;
        EXPECT_EQ(Addr(p) % c.alignment, 0u);
        EXPECT_EQ(Span(p), c.span);
    }
    EXPECT_TRUE(m_heap.CheckHeap());
}

TEST_F(BlockHeapTest, RefusedRequestsChangeNothing) {
    Lay(1 << 16);
    const std::uint64_t freeBefore = m_heap.GetFreeBytes();
    EXPECT_EQ(m_heap.Alloc(16, 0, false), nullptr);
    EXPECT_EQ(m_heap.Alloc(0, 16, false), nullptr);
    // In 32 bits these would wrap to a small request.
    EXPECT_EQ(m_heap.Alloc(16, 0xFFFFFFF0u, false), nullptr);
    // Wraps even in 64 bits: adding 16 + 46 gives 53, which would round to a span of 48 and look
    // easy to satisfy.
    EXPECT_EQ(m_heap.Alloc(16, UINT64_MAX - 8, false), nullptr);
    // The size equals the whole region, but with its overhead it needs 65584 bytes and just 65504
    // are free.
    EXPECT_EQ(m_heap.Alloc(16, 1 << 16, false), nullptr);
    EXPECT_EQ(m_heap.GetFreeBytes(), freeBefore);
    EXPECT_TRUE(m_heap.CheckHeap());
}

TEST_F(BlockHeapTest, ABlockOfExactlyRequestPlusHeaderIsSkipped) {
    Lay(1 << 16);
    m_heap.Alloc(16, 100, false); // span 160
    void* b = m_heap.Alloc(16, 100, false);
    void* c = m_heap.Alloc(16, 100, false);
    // Stays allocated to keep c apart from the free tail, so that freeing b and c yields a block
    // of exactly 320 bytes.
    void* x = m_heap.Alloc(16, 100, false);
    m_heap.Free(b, false);                  // rover back at b's 160-byte block
    void* d = m_heap.Alloc(16, 66, false);  // span 128: 160 is not > 128 + 32
    EXPECT_GT(Addr(d), Addr(x));
    m_heap.Free(c, false);                  // b+c: 320 bytes, rover back at b
    // The merged block starts at b's old header, and with alignment 16 the user address follows
    // the header directly, so the old pointer comes back.
    EXPECT_EQ(m_heap.Alloc(16, 210, false), b); // span 272: 320 > 304
    EXPECT_TRUE(m_heap.CheckHeap());
}

TEST_F(BlockHeapTest, FreesMergeIntoOneTailBlock) {
    Lay(1 << 16);
    void* a = m_heap.Alloc(16, 100, false);
    void* b = m_heap.Alloc(64, 200, false);
    void* c = m_heap.Alloc(16, 300, false);
    m_heap.Free(a, false);
    m_heap.Free(c, false);
    // Freed last because b then has free neighbours on both sides, a before it and c merged with
    // the tail after it, and has to join them all.
    m_heap.Free(b, false);
    const SBlockHeader* first = m_heap.GetFirstBlock();
    EXPECT_EQ(first, m_heap.GetLastBlock());
    EXPECT_EQ(first, m_heap.GetRover());
    EXPECT_EQ(first->user, nullptr);
    EXPECT_EQ(m_heap.GetFreeBytes(), m_size - 32);
    EXPECT_TRUE(m_heap.CheckHeap());
}

TEST_F(BlockHeapTest, UnknownAndRepeatedFreesAreIgnored) {
    Lay(1 << 16);
    void* a = m_heap.Alloc(16, 100, false);
    void* b = m_heap.Alloc(256, 100, false);
    void* c = m_heap.Alloc(16, 100, false);
    const std::uint64_t freeBytes = m_heap.GetFreeBytes();
    int local = 0;
    // Null, a stack address, a spot inside a's memory, one just before b, the first header itself
    // and the end of the region. None of them is an address Alloc returned.
    void* foreign[] = {nullptr, &local, static_cast<char*>(a) + 16, static_cast<char*>(b) - 8,
                       m_region, m_region + m_size - 16};
    for (void* p : foreign) m_heap.Free(p, false);
    EXPECT_EQ(m_heap.GetFreeBytes(), freeBytes);

    m_heap.Free(b, false);
    const std::uint64_t afterOne = m_heap.GetFreeBytes();
    // The block is already free, so a second free must not add its bytes again.
    m_heap.Free(b, false);
    EXPECT_EQ(m_heap.GetFreeBytes(), afterOne);
    EXPECT_TRUE(m_heap.CheckHeap());
    (void)c;
}

TEST_F(BlockHeapTest, ZeroFillOnlyWhereMemoryMayBeDirty) {
    m_size = 4096;
    m_region = static_cast<unsigned char*>(std::aligned_alloc(64, m_size));
    // Dirty on purpose, although InitializeOverZeroedMemory is meant for zeroed memory, so that a
    // clearing pass would be noticed.
    std::memset(m_region, 0xAB, m_size);
    ASSERT_TRUE(m_heap.InitializeOverZeroedMemory(m_region, m_size));
    EXPECT_EQ(m_region[1000], 0xAB); // a fresh mapping is not touched
    ASSERT_TRUE(m_heap.Initialize(m_region, m_size));
    // Past the first header and its free-block bookkeeping.
    for (std::size_t i = 48; i < m_size; ++i) ASSERT_EQ(m_region[i], 0) << i;
    EXPECT_FALSE(m_heap.Initialize(nullptr, 4096));
    EXPECT_FALSE(m_heap.Initialize(m_region, 48));
    // The 4096-byte heap set up above could have served this request, so a refused Initialize must
    // also drop the earlier heap.
    EXPECT_EQ(m_heap.Alloc(16, 1, false), nullptr);
}

// Where a walk from the rover along the block list would place a request: the
// placement rule the heap's faster search must keep.
const SBlockHeader* WalkFromRover(const CBlockHeap& heap, std::uint32_t alignment, std::uint64_t size) {
    // The span formula from RequestSpans, repeated here so that the model does not rely on the
    // heap's own arithmetic.
    const std::uint64_t request = (size + alignment + 46) & ~std::uint64_t{15};
    if (heap.GetFreeBytes() < request) return nullptr;
    // Goes from the rover to the end of the list and does not wrap around, so free blocks before
    // the rover are passed over even if they would fit.
    for (const SBlockHeader* b = heap.GetRover(); b; b = b->next)
        if (!b->user && b->size > request + 32) return b;
    return nullptr;
}

// About 100k random allocations (odd alignments included) and frees against a
// shadow map: every block lands where the rover walk puts it, contents never
// overlap, every pointer is aligned and inside the region, and the heap's
// invariants hold after every step.
TEST_F(BlockHeapTest, RandomisedAgainstShadowModel) {
    Lay(4 << 20);
    struct Live {
        std::uint64_t size;
        unsigned char fill;
    };
    std::map<unsigned char*, Live> live;
    // A fixed seed repeats the same sequence of operations, so the op number in a failure message
    // can be reached again.
    std::mt19937 rng(1234);
    const std::uint32_t alignments[] = {1, 4, 8, 16, 16, 16, 32, 64, 128, 256, 4096, 24, 48, 20};
    std::uint64_t refused = 0;
    for (int op = 0; op < 100000; ++op) {
        // Allocates 60 % of the time below 400 live blocks and 40 % from there on, which keeps the
        // population near 400 and the heap well mixed.
        const bool alloc = live.empty() || (rng() % 100) < (live.size() < 400 ? 60u : 40u);
        if (alloc) {
            const std::uint32_t alignment = alignments[rng() % std::size(alignments)];
            // About one request in eight may be as large as 40000 bytes; the others stay within
            // 300.
            const std::uint64_t size = (rng() % 8 == 0) ? 1 + rng() % 40000 : 1 + rng() % 300;
            const std::uint64_t freeBefore = m_heap.GetFreeBytes();
            // Has to be worked out before Alloc, which changes the list and may move the rover.
            const SBlockHeader* expected = WalkFromRover(m_heap, alignment, size);
            auto* p = static_cast<unsigned char*>(m_heap.Alloc(alignment, size, true));
            ASSERT_EQ(p != nullptr, expected != nullptr) << "op " << op;
            if (p) {
                // A range and not an exact address, because padding for the alignment can push the
                // user pointer past the end of the header.
                ASSERT_TRUE(Addr(p) >= Addr(expected) + 32 && Addr(p) < Addr(expected) + expected->size) << op;
            }
            if (!p) {
                ++refused;
                ASSERT_EQ(m_heap.GetFreeBytes(), freeBefore);
                continue;
            }
            ASSERT_EQ(Addr(p) % alignment, 0u);
            ASSERT_GE(p, m_region + 32);
            // A placement leaves more than 32 bytes of its block over, so no allocation may reach
            // into the last 32 bytes of the region.
            ASSERT_LE(p + size, m_region + m_size - 32);
            const auto fill = static_cast<unsigned char>(rng());
            std::memset(p, fill, size);
            // The insert fails if the heap hands out an address that is still live.
            ASSERT_TRUE(live.emplace(p, Live{size, fill}).second);
        } else {
            auto it = live.begin();
            std::advance(it, rng() % live.size());
            // Each block holds its own random fill, so a byte overwritten by a neighbour or by the
            // heap's headers shows up when the block is freed.
            for (std::uint64_t i = 0; i < it->second.size; ++i) ASSERT_EQ(it->first[i], it->second.fill);
            m_heap.Free(it->first, true);
            live.erase(it);
        }
        ASSERT_TRUE(m_heap.CheckHeap()) << "after op " << op;
    }
    // Refusals are expected now and then, but a heap that refused nearly everything would pass the
    // checks above without testing much.
    EXPECT_LT(refused, 50000u);
    for (auto& [p, l] : live) m_heap.Free(p, true);
    // With all live blocks returned, the free total must match that of a fresh heap, so no bytes
    // were lost in splitting, padding or merging.
    EXPECT_EQ(m_heap.GetFreeBytes(), m_size - 32);
}

} // namespace
