/*
 * Feeds hand-built step data to the story table and checks which shapes of input become a story.
 * Story() makes the raw steps, the container writer wraps them as sub-files, and ReadInto passes
 * the result to the singleton. The fixture creates that singleton before a test and destroys it
 * afterwards, so no story carries over.
 */
#include "game/data/StoryAdvanceData.h"

#include "TableTestSupport.h"
#include "tools/fixtures/ByteWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace tabletest;

// 1,000 steps; step i's group is tag and its step number i.
Bytes Story(std::int16_t tag, std::size_t bytes = 24000) {
    fixtures::ByteWriter w;
    for (std::int16_t i = 0; i < 1000; ++i)
        w.U16(0).I16(tag).I16(i).I16(4).I16(7).I16(3).I16(1).I16(2).U16(0).I16(-1).U16(0).U8(i == 999 ? 255 : 0).U8(0);
    Bytes out = w.Take();
    // A step takes 24 bytes, so 1,000 steps fill the default 24,000 exactly. A smaller size cuts
    // the last step short.
    out.resize(bytes, 0);
    return out;
}

class StoryTable : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureSystemHeap();
        CAllStoryAdvanceData::Create();
        ASSERT_NE(CAllStoryAdvanceData::GetInstance(), nullptr);
    }
    void TearDown() override { CAllStoryAdvanceData::Destroy(); }
    static CAllStoryAdvanceData& t() { return *CAllStoryAdvanceData::GetInstance(); }
};

TEST_F(StoryTable, OnlyNestedSubFileZeroOfExactlyItsSizeIsTheStory) {
    fixtures::PackedContainerWriter inner(0);
    inner.Add(Story(5)).Add(Story(6)).Add(Bytes(100, 0));
    ASSERT_TRUE(ReadInto(t(), inner.Build()));
    // Tag 6 has the right size too, but it is sub-file 1 and must not be loaded.
    ASSERT_EQ(t().GetCount(), 1);
    const CStoryAdvanceData* story = t().GetById(0);
    ASSERT_NE(story, nullptr);
    EXPECT_EQ(story->storyId, 0);
    EXPECT_EQ(story->steps[999].group, 5);
    EXPECT_EQ(story->steps[999].step, 999);
    EXPECT_EQ(story->steps[999].chainEnd, 255);
    EXPECT_EQ(story->steps[0].commandArguments[1], 2);

    // A reload replaces the story.
    fixtures::PackedContainerWriter again(0);
    again.Add(Story(8));
    ASSERT_TRUE(ReadInto(t(), again.Build()));
    EXPECT_EQ(t().GetById(0)->steps[0].group, 8);

    t().Clear();
    EXPECT_EQ(t().GetById(0), nullptr);
}

TEST_F(StoryTable, AShortStoryLeavesTheTableEmpty) {
    fixtures::PackedContainerWriter inner(0);
    inner.Add(Story(5, 23999));
    // One byte short is not a read error: the container is accepted and the table simply stays
    // empty. The lone byte further down is no container, so there the read itself fails.
    ASSERT_TRUE(ReadInto(t(), inner.Build()));
    EXPECT_EQ(t().GetCount(), 0);
    EXPECT_EQ(t().GetById(0), nullptr);
    EXPECT_FALSE(ReadInto(t(), Bytes{1}));

    Bytes single = Story(5);
    CArchive ar;
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(single.size()), single.data());
    // Even a story of the right size is refused when offered as a single record outside a
    // container.
    EXPECT_EQ(t().ReadOneInsertOrReplace(ar), -1);
    EXPECT_EQ(t().GetCount(), 0);
}

} // namespace
