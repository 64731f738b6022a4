// The slot allocator: the slot count of the effect arena, bump allocation rounded to
// 16 bytes inside the current slot, a free that only a payload start makes, the lowest
// slot reused, and aligned or resized blocks refused.
#include "game/effect/EffFixedSizeAllocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using Effect::CEffFixedSizeAllocator;

constexpr fzgl::S_ALLOC_INFO kInfo{9, 0, 0};

// Memory from std::aligned_alloc must go back through std::free; unique_ptr's default deleter
// would call delete on it.
struct AlignedFree {
    void operator()(std::uint8_t* p) const { std::free(p); }
};

class SlotArena : public ::testing::Test {
protected:
    // The slot size is set before Initialize, which cuts the buffer into slots by it. Keep bytes a
    // multiple of 16, as std::aligned_alloc may require: 4 * (256 + 16) is 1088, or 68 * 16.
    void Make(std::uint32_t slotSize, std::uint64_t bytes) {
        arena.reset(static_cast<std::uint8_t*>(std::aligned_alloc(16, bytes)));
        slots.SetSlotSize(slotSize);
        slots.Initialize(arena.get(), bytes);
    }
    // Runs before the fixture's members are destroyed, so the allocator lets go of the buffer
    // while it still exists.
    void TearDown() override { slots.Detach(); }
    std::unique_ptr<std::uint8_t, AlignedFree> arena;
    CEffFixedSizeAllocator slots;
};

TEST_F(SlotArena, TheEffectArenaHoldsItsSlotsAndBumpsInSixteens) {
    Make(0x10000, 0xC00000);
    // Each slot takes its payload plus 16 bytes in front: 65,536 + 16 = 65,552. The division
    // leaves 62,480 bytes, too few for a 192nd slot.
    EXPECT_EQ(slots.GetSlotCount(), 191u) << "12,582,912 / 65,552";
    EXPECT_EQ(slots.GetHeapSize(), 0xC00000u);
    EXPECT_EQ(slots.Alloc(16, kInfo), nullptr) << "no slot open";
    ASSERT_TRUE(slots.OpenSlot());
    auto* payload = static_cast<std::uint8_t*>(slots.GetSlotPayload(0));
    EXPECT_EQ(payload, arena.get() + 16);
    EXPECT_EQ(slots.Alloc(1, kInfo), payload);
    // 17 bytes take 32, so the next block starts at 16 + 32 = 48 and its 16 bytes bring the slot
    // to 64.
    EXPECT_EQ(slots.Alloc(17, kInfo), payload + 16);
    EXPECT_EQ(slots.Alloc(16, kInfo), payload + 48);
    EXPECT_EQ(slots.GetSlotUsedBytes(0), 64u);
    // 65,473 bytes round up to 65,488, and with the 64 in use that exceeds 65,536. The refusal
    // must consume nothing, or the exact fit of 65,472 on the next line would fail.
    EXPECT_EQ(slots.Alloc(0x10000 - 64 + 1, kInfo), nullptr) << "past the slot";
    EXPECT_NE(slots.Alloc(0x10000 - 64, kInfo), nullptr) << "exactly full";
    EXPECT_EQ(slots.Alloc(1, kInfo), nullptr);
    EXPECT_EQ(slots.AllocAligned(16, 16, kInfo), nullptr);
    EXPECT_EQ(slots.AllocAlignedZeroed(16, 16, kInfo), nullptr);
    EXPECT_EQ(slots.Realloc(nullptr, 16, kInfo), nullptr);
    EXPECT_EQ(slots.ReallocAligned(payload, 32, 16, kInfo), nullptr);
    EXPECT_EQ(slots.GetUsedBytes(), 0x10000u);
}

TEST_F(SlotArena, OnlyAPayloadStartFreesItsSlotWhichOpensAgainFirstAndEmpty) {
    Make(256, 4 * (256 + 16));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(slots.OpenSlot());
    EXPECT_FALSE(slots.OpenSlot()) << "all four open";
    EXPECT_EQ(slots.GetCurrentSlot(), 3u);
    auto* block = static_cast<std::uint8_t*>(slots.Alloc(40, kInfo));
    ASSERT_NE(block, nullptr);
    // A nonzero mark, so that the zero read at the end proves the slot was cleared.
    block[0] = 0xAB;
    // Still inside the block, whose 40 bytes take 48, yet the slot stays open.
    slots.Free(block + 16);
    EXPECT_EQ(slots.GetOpenSlots(), 4u) << "not a payload start";
    slots.Free(slots.GetSlotPayload(1));
    slots.Free(block);
    EXPECT_EQ(slots.GetOpenSlots(), 2u);
    EXPECT_EQ(slots.GetFreeSlots(), 2u);
    slots.Free(block);
    EXPECT_EQ(slots.GetOpenSlots(), 2u) << "a closed slot frees once";
    ASSERT_TRUE(slots.OpenSlot());
    EXPECT_EQ(slots.GetCurrentSlot(), 1u) << "the lowest closed slot";
    ASSERT_TRUE(slots.OpenSlot());
    EXPECT_EQ(slots.GetCurrentSlot(), 3u);
    EXPECT_EQ(slots.GetSlotUsedBytes(3), 0u);
    auto* again = static_cast<std::uint8_t*>(slots.Alloc(16, kInfo));
    EXPECT_EQ(again, block);
    EXPECT_EQ(again[0], 0u) << "a freed slot is zero";
}

TEST_F(SlotArena, AFailedBuildsSlotClosesEmptyAndAResetClosesEverySlot) {
    Make(256, 3 * (256 + 16));
    ASSERT_TRUE(slots.OpenSlot());
    ASSERT_TRUE(slots.OpenSlot());
    // 200 bytes take 208, leaving 48 of 256; the 256-byte block below fits only because closing
    // the slot reset its count.
    static_cast<std::uint8_t*>(slots.Alloc(200, kInfo))[0] = 7;
    slots.CloseCurrentSlot();
    EXPECT_EQ(slots.GetOpenSlots(), 1u);
    EXPECT_EQ(slots.GetSlotUsedBytes(1), 0u) << "the whole slot for the next build";
    ASSERT_TRUE(slots.OpenSlot());
    EXPECT_EQ(slots.GetCurrentSlot(), 1u);
    EXPECT_NE(slots.Alloc(256, kInfo), nullptr);
    slots.ResetSlots();
    EXPECT_EQ(slots.GetOpenSlots(), 0u);
    EXPECT_EQ(slots.GetSlotUsedBytes(1), 0u);
    EXPECT_EQ(slots.Alloc(16, kInfo), nullptr) << "the current slot closed";
    slots.Detach();
    EXPECT_EQ(slots.GetHeapSize(), 0u);
    EXPECT_FALSE(slots.OpenSlot());
}

} // namespace

namespace {

// The load measures by free slots: few below 5, many above 10.
TEST_F(SlotArena, FewAndManyFreeSlotsAreCountedFromTheFreeOnes) {
    Make(256, 12 * (256 + 16));
    struct Case {
        std::uint32_t free;
        bool few, many;
    };
    // The cases must run from most to fewest free slots, since the loop only opens slots: none for
    // 12, one each for 11 and 10, then five, one and four.
    for (const Case c : {Case{12, false, true}, Case{11, false, true}, Case{10, false, false}, Case{5, false, false},
                         Case{4, true, false}, Case{0, true, false}}) {
        while (slots.GetFreeSlots() > c.free) ASSERT_TRUE(slots.OpenSlot());
        EXPECT_EQ(slots.HasFewFreeSlots(), c.few) << c.free << " free";
        EXPECT_EQ(slots.HasManyFreeSlots(), c.many) << c.free << " free";
    }
}

} // namespace
