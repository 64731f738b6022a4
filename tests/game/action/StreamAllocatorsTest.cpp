// The GPU stream allocators' areas: appends, a finished allocation handing back what a
// model did not use, holes, and compaction moving used areas down a few at a time with
// the moved-from bytes held until a later frame.
#include "game/action/model/StreamAllocators.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct SAreaView {
    std::uint64_t offset;
    std::uint64_t size;
    std::int32_t id;
    bool operator==(const SAreaView&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SAreaView& a) {
    return out << "{" << a.offset << ", " << a.size << ", " << a.id << "}";
}

std::vector<SAreaView> Areas(const CVeskVertexStreamAllocator& allocator) {
    std::vector<SAreaView> areas;
    for (std::uint32_t i = 0; i < allocator.GetAreaCount(); ++i) {
        const auto* area = allocator.GetArea(i);
        areas.push_back({area->wrapper->GetRange().offset, area->Size(), area->id});
    }
    return areas;
}

void Append(CVeskVertexStreamAllocator& allocator, std::uint64_t size, std::int32_t id) {
    ASSERT_TRUE(allocator.AppendArea(size, id));
    allocator.SetLastAreaId(id);
    allocator.FinishAreaAllocation(id);
}

TEST(StreamAllocators, AnAllocatorWithoutItsBufferGivesNothing) {
    CVeskVertexStreamAllocator allocator;
    EXPECT_FALSE(allocator.IsGiven());
    EXPECT_FALSE(allocator.AppendArea(16, 1));
    EXPECT_FALSE(allocator.InitStreamAllocator(nullptr, 0));
    ASSERT_TRUE(allocator.InitStreamAllocator(nullptr, 1000));
    EXPECT_FALSE(allocator.InitStreamAllocator(nullptr, 1000)); // given once
    EXPECT_FALSE(allocator.AppendArea(1001, 1));
    EXPECT_FALSE(allocator.AppendArea(0, 1));
    EXPECT_FALSE(allocator.CompactStreams(1)); // nothing to move: idle
    EXPECT_FALSE(allocator.IsBusy());
}

TEST(StreamAllocators, AFinishedAllocationKeepsWhatTheModelUsed) {
    CVeskVertexStreamAllocator allocator;
    ASSERT_TRUE(allocator.InitStreamAllocator(nullptr, 1000));
    ASSERT_TRUE(allocator.AppendArea(100, 7));
    allocator.SetLastAreaId(7);
    EXPECT_EQ(allocator.GetAllocFlags(), 1u); // waiting to be finished
    allocator.SetLastAllocBytes(60);
    allocator.FinishAreaAllocation(7);
    EXPECT_EQ(Areas(allocator), (std::vector<SAreaView>{{0, 60, 7}, {60, 40, -1}}));
    EXPECT_EQ(allocator.GetAllocFlags() & 1u, 0u);
    // The hole at the end is the tail the next area starts in.
    Append(allocator, 30, 8);
    EXPECT_EQ(Areas(allocator), (std::vector<SAreaView>{{0, 60, 7}, {60, 30, 8}}));
    allocator.TermStreamAllocator();
    EXPECT_FALSE(allocator.IsGiven());
    EXPECT_EQ(allocator.GetAreaCount(), 0u);
}

TEST(StreamAllocators, CompactionMovesUsedAreasDownAndHoldsTheOldBytesAFrame) {
    CVeskVertexStreamAllocator allocator;
    ASSERT_TRUE(allocator.InitStreamAllocator(nullptr, 1000));
    Append(allocator, 100, 1);
    Append(allocator, 50, 2);
    Append(allocator, 100, 3);
    allocator.FreeAreaById(1);
    EXPECT_TRUE(allocator.IsBusy());
    // A hole larger than the used area behind it: the area moves to the hole's start,
    // the rest stays a hole and the old bytes wait as id 1500.
    EXPECT_TRUE(allocator.CompactStreams(5));
    EXPECT_EQ(Areas(allocator),
              (std::vector<SAreaView>{{0, 50, 2}, {50, 50, -1}, {100, 50, 1500}, {150, 100, 3}}));
    EXPECT_EQ(allocator.GetMovedCount(), 1u);
    // Not before a later frame.
    EXPECT_FALSE(allocator.CompactStreams(5));
    EXPECT_TRUE(allocator.IsBusy());
    EXPECT_EQ(allocator.GetArea(2)->id, 1500);
    EXPECT_TRUE(allocator.CompactStreams(6));
    EXPECT_EQ(allocator.GetArea(2)->id, -1);
    EXPECT_EQ(allocator.GetMovedCount(), 0u);
    // Two holes become one, then a hole of the used area's size trades places with it.
    EXPECT_TRUE(allocator.CompactStreams(6));
    EXPECT_EQ(Areas(allocator), (std::vector<SAreaView>{{0, 50, 2}, {50, 100, 3}, {150, 100, 1500}}));
    EXPECT_TRUE(allocator.CompactStreams(7));
    EXPECT_FALSE(allocator.CompactStreams(7));
    EXPECT_FALSE(allocator.IsBusy());
    // Compacted: a new area goes into the free tail.
    Append(allocator, 300, 4);
    EXPECT_EQ(Areas(allocator), (std::vector<SAreaView>{{0, 50, 2}, {50, 100, 3}, {150, 300, 4}}));
}

TEST(StreamAllocators, AnAreaTooLargeForTheHoleMovesToTheLastHole) {
    CVeskVertexStreamAllocator allocator;
    ASSERT_TRUE(allocator.InitStreamAllocator(nullptr, 1000));
    Append(allocator, 50, 1);
    Append(allocator, 100, 2);
    Append(allocator, 200, 3);
    allocator.FreeAreaById(1);
    allocator.FreeAreaById(3);
    EXPECT_TRUE(allocator.CompactStreams(1));
    EXPECT_EQ(Areas(allocator),
              (std::vector<SAreaView>{{0, 50, -1}, {50, 100, 1500}, {150, 100, 2}, {250, 100, -1}}));
}

TEST(StreamAllocators, ThreeMovesAStepAtMost) {
    CVeskVertexStreamAllocator allocator;
    ASSERT_TRUE(allocator.InitStreamAllocator(nullptr, 1000));
    // Hole, used, hole, used, ... : every used area can move into the hole before it.
    for (std::int32_t i = 0; i < 10; ++i) Append(allocator, 10, i);
    for (std::int32_t i = 0; i < 10; i += 2) allocator.FreeAreaById(i);
    EXPECT_TRUE(allocator.CompactStreams(1));
    EXPECT_EQ(allocator.GetMovedCount(), 3u);
    EXPECT_EQ(allocator.GetArea(0)->id, 1);
    EXPECT_EQ(allocator.GetArea(2)->id, 3);
    EXPECT_EQ(allocator.GetArea(4)->id, 5);
    EXPECT_EQ(allocator.GetArea(7)->id, 7); // not yet moved
    std::uint64_t frame = 2;
    while (allocator.CompactStreams(frame)) ++frame;
    // Everything used packed from offset 0 in its old order, holes merged behind.
    const std::vector<SAreaView> packed = Areas(allocator);
    ASSERT_GE(packed.size(), 5u);
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(packed[i], (SAreaView{10ull * i, 10, static_cast<std::int32_t>(2 * i + 1)}));
    EXPECT_FALSE(allocator.IsBusy());
}

TEST(StreamAllocators, TheRecordsRunOutAtOneHundredTwentyEight) {
    CVeskIndexStreamAllocator allocator;
    ASSERT_TRUE(allocator.InitStreamAllocator(nullptr, 1000));
    for (std::int32_t i = 0; i < 128; ++i) ASSERT_TRUE(allocator.AppendArea(1, i)) << i;
    EXPECT_FALSE(allocator.AppendArea(1, 128));
    allocator.FreeAreaById(127);
    // The last area is a free hole now: the next append reuses it.
    EXPECT_TRUE(allocator.AppendArea(2, 200));
    EXPECT_EQ(allocator.GetAreaCount(), 128u);
    // No spare record: what a model leaves unused cannot become a hole of its own.
    allocator.SetLastAreaId(200);
    allocator.SetLastAllocBytes(1);
    allocator.FinishAreaAllocation(200);
    EXPECT_EQ(allocator.GetAreaCount(), 128u);
    EXPECT_EQ(allocator.GetLastArea()->Size(), 2u);
    // Two holes merging free a record, which the split of the merged hole then takes.
    allocator.FreeAreaById(0);
    allocator.FreeAreaById(1);
    EXPECT_TRUE(allocator.CompactStreams(1));
    EXPECT_EQ(allocator.GetAreaCount(), 128u);
    EXPECT_EQ((SAreaView{allocator.GetArea(0)->wrapper->GetRange().offset, allocator.GetArea(0)->Size(),
                         allocator.GetArea(0)->id}),
              (SAreaView{0, 1, 2}));
    EXPECT_EQ(allocator.GetArea(1)->id, -1);
    EXPECT_EQ(allocator.GetArea(2)->id, 1500);
}

} // namespace
