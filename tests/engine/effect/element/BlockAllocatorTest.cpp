/*
 * Tests a block allocator that splits power-of-two regions into halves and merges them on release,
 * and the particle slot pools built on top of it. Random allocations are compared with a simple
 * map of used 1,024-byte units, while fixed cases cover size rounding, merging and damaged
 * headers. The last test follows slots between a pool's free and live lists, then returns a chain
 * of pool blocks. Tests that take regions from the heap end by checking that its used count is
 * back at zero.
 */
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/BlockRegion.h"
#include "engine/effect/element/ElementRecord.h"

#include "tests/engine/effect/EffectTestRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace fzgl {
namespace {

// Both blocks must belong to the same region, with block not below first, or the unsigned result
// wraps to a huge number.
std::uint64_t OffsetIn(SBlockHeader* first, SBlockHeader* block) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uint8_t*>(block) - reinterpret_cast<std::uint8_t*>(first));
}

// A minimal element whose draw record (the template particle) follows its header.
std::vector<std::uint8_t> MakeTemplateElement(std::uint32_t particleSize) {
    // Links are relative to their own position, so the stored value is the header size minus the
    // link's offset. The values at 4 and 24 lie in the 64-bit words 0 and 3, which slots later
    // copy from the template.
    std::vector<std::uint8_t> bytes(element::kHeaderBytes + 64, 0);
    SetEffectU32(bytes.data() + element::kDrawRecordLink, element::kHeaderBytes - element::kDrawRecordLink);
    std::uint8_t* draw = bytes.data() + element::kHeaderBytes;
    SetEffectU32(draw, particleSize);
    SetEffectU32(draw + 4, 0x11223344u);
    SetEffectU64(draw + 24, 0x5566778899AABBCCull);
    return bytes;
}

TEST(BlockAllocator, RandomSequencesMatchAModelOfAlignedBlocks) {
    effecttest::EffectHeap heap;
    constexpr std::uint32_t kOrder = 16;
    SBlockHeader* first = CreateLockedRegion(&heap.heap, 1u << kOrder);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->order, kOrder);
    struct Live {
        SBlockHeader* block;
        std::uint64_t offset, bytes;
    };
    std::vector<Live> live;
    std::vector<bool> used(1u << (kOrder - 10), false); // one flag per 1,024 bytes
    // A block of a given order can start only at a multiple of its size, so the search steps by
    // whole blocks. With units 1 to 2 free and 0 and 3 used, 2,048 bytes are free in a row, yet
    // order 11 does not fit.
    auto fits = [&](std::uint32_t order) {
        const std::uint64_t units = std::uint64_t{1} << (order - 10);
        for (std::uint64_t at = 0; at < used.size(); at += units) {
            bool free = true;
            for (std::uint64_t u = 0; u < units && free; ++u) free = !used[at + u];
            if (free) return true;
        }
        return false;
    };
    // The fixed seed repeats the same sequence on each run, so a reported step number can be
    // reproduced. Three draws in five allocate, which lets the region fill up and makes refusals
    // occur too.
    std::mt19937 random(155);
    for (int step = 0; step < 3000; ++step) {
        if (live.empty() || random() % 5 < 3) {
            const std::uint32_t order = 10 + random() % 5;
            const bool expected = fits(order);
            SBlockHeader* block = AllocateBlock(first, order);
            ASSERT_EQ(block != nullptr, expected) << "step " << step << " order " << order;
            if (block) {
                const std::uint64_t offset = OffsetIn(first, block);
                const std::uint64_t bytes = std::uint64_t{1} << order;
                ASSERT_EQ(offset % bytes, 0u);
                for (std::uint64_t u = offset >> 10; u < (offset + bytes) >> 10; ++u) {
                    ASSERT_FALSE(used[u]);
                    used[u] = true;
                }
                live.push_back({block, offset, bytes});
            }
        } else {
            const std::size_t pick = random() % live.size();
            FreeBlock(live[pick].block);
            for (std::uint64_t u = live[pick].offset >> 10; u < (live[pick].offset + live[pick].bytes) >> 10; ++u)
                used[u] = false;
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(pick));
        }
        ASSERT_TRUE(CheckBlockTree(first)) << "step " << step;
        std::uint64_t inUse = 0;
        for (const Live& l : live) inUse += l.bytes;
        // Free bytes count whole blocks, headers included, so a block of order 10 lowers the total
        // by 1,024.
        ASSERT_EQ(first->freeBytes, (1u << kOrder) - inUse);
        for (const Live& l : live) ASSERT_EQ(FindRegionHeader(l.block), FindRegionHeader(first));
    }
    for (const Live& l : live) FreeBlock(l.block);
    EXPECT_EQ(first->splits, 0u); // everything merged back into one block
    EXPECT_EQ(first->freeBytes, 1u << kOrder);
    ReleaseRegion(first);
    EXPECT_EQ(heap.Used(), 0u);
}

TEST(BlockAllocator, SizesWholeBlocksAndMerges) {
    // A pool block keeps 48 bytes for its header: 976 + 48 = 1,024 fits order 10, and 977 needs
    // order 11. Order 10 is the smallest, even for 0 bytes, and 0 is the answer when the size is
    // too large for any order.
    EXPECT_EQ(PoolBlockOrder(976), 10u);
    EXPECT_EQ(PoolBlockOrder(977), 11u);
    EXPECT_EQ(PoolBlockOrder(0), 10u);
    EXPECT_EQ(PoolBlockOrder(std::uint64_t{1} << 31), 0u);

    effecttest::EffectHeap heap;
    SBlockHeader* small = CreateLockedRegion(&heap.heap, 1024);
    ASSERT_EQ(small->order, 10u);
    SBlockHeader* bigger = CreateLockedRegion(&heap.heap, 1025);
    ASSERT_EQ(bigger->order, 11u);

    // The whole first block once, then nothing.
    EXPECT_EQ(AllocatePoolBlock(small, 976), small);
    EXPECT_EQ(small->freeBytes, 0u);
    EXPECT_EQ(AllocatePoolBlock(small, 1), nullptr);
    FreeBlock(small);
    EXPECT_EQ(small->freeBytes, 1024u);

    // 977 bytes need all of 2,048; two 976-byte blocks split it into parent and child.
    SBlockHeader* a = AllocatePoolBlock(bigger, 976);
    SBlockHeader* b = AllocatePoolBlock(bigger, 976);
    ASSERT_EQ(a, bigger);
    ASSERT_EQ(OffsetIn(bigger, b), 1024u);
    EXPECT_EQ(bigger->splits, 1u);
    EXPECT_EQ(AllocatePoolBlock(bigger, 977), nullptr);
    FreeBlock(a); // the child still in use keeps the split
    EXPECT_EQ(bigger->splits, 1u);
    EXPECT_EQ(bigger->freeBytes, 1024u);
    FreeBlock(b); // the last split child merges back
    EXPECT_EQ(bigger->splits, 0u);
    EXPECT_EQ(bigger->freeBytes, 2048u);
    EXPECT_EQ(AllocatePoolBlock(bigger, 977), bigger);
    FreeBlock(bigger);
    ReleaseRegion(small);
    ReleaseRegion(bigger);
    EXPECT_EQ(heap.Used(), 0u);
}

TEST(BlockAllocator, TreeCheckRefusesBrokenHeaders) {
    alignas(16) std::uint8_t memory[4096 + 64] = {};
    auto* first = reinterpret_cast<SBlockHeader*>(memory + 64);
    // Builds a region of order 12 in local memory, with the header in the first 64 bytes. Clearing
    // everything also removes child headers that an earlier case left behind.
    auto reset = [&] {
        std::memset(memory, 0, sizeof(memory));
        InitRegionHeader(reinterpret_cast<SRegionHeader*>(memory), nullptr, false);
        InitBlock(first, 12);
        first->flags = blockflag::kFirst;
    };
    reset();
    ASSERT_TRUE(CheckBlockTree(first));
    ASSERT_EQ(AllocateBlock(first, 10), first);
    // Going from order 12 to 10 takes two splits, 4,096 to 2,048 to 1,024, and leaves three
    // blocks: two of 1,024 and one of 2,048.
    EXPECT_EQ(first->splits, 2u);
    EXPECT_EQ(CountBlocks(first), 3u);
    EXPECT_TRUE(CheckBlockTree(first));
    struct Case {
        const char* name;
        void (*breakIt)(SBlockHeader*);
    } const cases[] = {
        {"order 9", [](SBlockHeader* b) { b->order = 9; }},
        {"order 32", [](SBlockHeader* b) { b->order = 32; }},
        {"split count order - 9", [](SBlockHeader* b) { b->splits = static_cast<std::uint8_t>(b->order - 9); }},
        {"free bytes off by one", [](SBlockHeader* b) { b->freeBytes += 1; }},
        {"size of half the span", [](SBlockHeader* b) { b->size = 2048; }},
        {"child free bytes",
         [](SBlockHeader* b) {
             // The damage is in a child while the root's own fields stay consistent, so the check
             // has to descend into the tree to find it.
             AllocateBlock(b, 10);
             BlockChild(b, 1)->freeBytes = 0;
         }},
    };
    for (const Case& c : cases) {
        reset();
        c.breakIt(first);
        EXPECT_FALSE(CheckBlockTree(first)) << c.name;
    }
}

TEST(BlockAllocator, ElementRegionsAndSlots) {
    effecttest::EffectHeap heap;
    std::vector<std::uint8_t> elementBytes = MakeTemplateElement(64);
    SPoolBlock* pool = CreateElementRegion(&heap.heap, elementBytes.data(), 100);
    ASSERT_NE(pool, nullptr);
    // One hundred slots of 64 bytes plus the 48-byte header make the size of 6,448. The pool owns
    // the whole block, so no free bytes remain.
    EXPECT_EQ(pool->block.order, 13u); // 8,192 >= 6,400
    EXPECT_EQ(pool->block.size, 6448u);
    EXPECT_EQ(pool->block.flags, 7u);
    EXPECT_EQ(pool->block.freeBytes, 0u);
    EXPECT_EQ(pool->capacity, 100u);
    EXPECT_EQ(CreateElementRegion(nullptr, elementBytes.data(), 100), nullptr);
    EXPECT_EQ(CreateElementRegion(&heap.heap, elementBytes.data(), 0x10000), nullptr);

    // Slots carry the template's words 0 and 3 and sit on the free list in address order.
    std::uint8_t* slot0 = pool->Slots();
    EXPECT_EQ(EffectU32(slot0 + 4), 0x11223344u);
    EXPECT_EQ(EffectU64(slot0 + 24), 0x5566778899AABBCCull);
    EXPECT_EQ(ParticleLinks(slot0)->next, slot0 + 64);
    EXPECT_EQ(ParticleLinks(slot0 + 99 * 64)->next, nullptr);

    SPoolBlock* from = nullptr;
    std::uint8_t* p = TakeSlot(pool, &from);
    std::uint8_t* q = TakeSlot(pool, &from);
    EXPECT_EQ(from, pool);
    EXPECT_EQ(p, slot0);
    EXPECT_EQ(ParticleLinks(q)->state, 7u);
    // Both lists work from the head: the newest live slot comes first and links to the one before
    // it, and a released slot becomes the next to be handed out.
    EXPECT_EQ(pool->firstLive, q);
    EXPECT_EQ(ParticleLinks(q)->next, p);
    EXPECT_EQ(pool->live, 2u);
    EXPECT_EQ(ReleaseSlot(pool, q), 0xFFFF);
    EXPECT_EQ(pool->firstLive, p);
    EXPECT_EQ(pool->firstFree, q);
    ReleaseSlot(pool, p); // the only live slot
    EXPECT_EQ(pool->firstLive, nullptr);
    EXPECT_EQ(pool->live, 0u);
    EXPECT_EQ(ParticleLinks(p)->state, 0u);

    // A full pool answers null; a rebuild frees every slot without touching contents.
    int taken = 0;
    while (TakeSlot(pool, &from)) ++taken;
    EXPECT_EQ(taken, 100);
    SetEffectU32(slot0 + 40, 0xABCDu);
    ResetPoolChain(pool, 64);
    EXPECT_EQ(pool->live, 0u);
    EXPECT_EQ(pool->firstFree, slot0);
    EXPECT_EQ(EffectU32(slot0 + 40), 0xABCDu);

    // A chain of a shared region's blocks and the dedicated block goes back whole.
    SBlockHeader* region = CreateLockedRegion(&heap.heap, 8192);
    // 640 bytes and the header round up to a block of 1,024. The capacity follows from the block,
    // not the request: 976 / 64 gives 15 slots, not 10.
    auto* grown = reinterpret_cast<SPoolBlock*>(AllocatePoolBlock(region, 64 * 10));
    ASSERT_NE(grown, nullptr);
    InitPoolBlock(grown, ElementTemplate(elementBytes.data()));
    EXPECT_EQ(grown->capacity, (1024u - 48u) / 64u);
    pool->next = grown;
    grown->previous = pool;
    // The dedicated block returns to the heap and the grown one to its shared region, so neither
    // pointer may be used afterwards. The shared region itself stays alive and still needs its own
    // release.
    FreeBlockChain(pool);
    EXPECT_EQ(region->freeBytes, 8192u);
    EXPECT_TRUE(CheckBlockTree(region));
    ReleaseRegion(region);
    EXPECT_EQ(heap.Used(), 0u);
}

} // namespace
} // namespace fzgl
