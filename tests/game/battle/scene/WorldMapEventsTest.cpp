/*
 * Loads world map event, condition and effect rows from literals and checks which events fire for
 * one story progress value. The fixture creates the tables and the manager and then installs the
 * save data, and the tests drive the manager through its trigger, play and pace calls. A trigger
 * leaves batches or a held talk behind; playing hands over one batch, and pacing tells when the
 * next may follow.
 */
#include "game/battle/scene/ParagraphManager.h"
#include "game/battle/scene/WorldMapEvents.h"
#include "game/data/Archive.h"
#include "game/data/EventFixData.h"
#include "game/data/GameSaveData.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tools/fixtures/ByteWriter.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace {

template <class Table>
void Fill(std::initializer_list<std::initializer_list<std::int16_t>> rows) {
    fixtures::ByteWriter w;
    for (const auto& row : rows)
        for (std::int16_t v : row) w.I16(v);
    fixtures::Bytes bytes = w.Take();
    // The archive is opened on the storage of bytes, so that buffer has to stay alive until
    // ReadAll returns.
    CArchive ar;
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(bytes.size()), bytes.data());
    ASSERT_TRUE(Table::GetInstance()->ReadAll(ar, false));
}

class WorldMapEvents : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        CAllMapEventData::Create();
        CAllMapConditionData::Create();
        CAllMapEffectData::Create();
        CWorldMapEventMgr::Create();
        game_ = std::make_unique<CGameSaveData>();
        // Slot 3 is the progress index named by the three event rows. The value 5 lies in [5, 6)
        // and [0, 9) but not in [5, 5), because the end is exclusive.
        game_->storyProgress[3].value = 5;
        SetCurrentGameData(game_.get());
        // Rows: {id, progress index, low, end, condition group, effect group};
        // conditions and effects: {id, group, kind, a, b}.
        Fill<CAllMapEventData>({{70, 3, 5, 6, 1, 1}, {71, 3, 0, 9, -1, 2}, {72, 3, 5, 5, -1, 1}});
        Fill<CAllMapConditionData>({{0, 1, 0, 0, 0}});
        Fill<CAllMapEffectData>({{0, 1, 1, 11, 0}, {0, 1, 1, 12, 0}, {0, 2, 2, 13, 0}, {0, 2, 3, 0, 0}});
    }
    void TearDown() override {
        SetCurrentGameData(nullptr);
        CWorldMapEventMgr::Destroy();
        CAllMapEffectData::Destroy();
        CAllMapConditionData::Destroy();
        CAllMapEventData::Destroy();
        SystemHeapTest::TearDown();
    }
    static CWorldMapEventMgr& events() { return *CWorldMapEventMgr::GetInstance(); }
    std::unique_ptr<CGameSaveData> game_;
};

// Row 70 yields a batch with ids 11 and 12, row 71 one with id 13. Kinds in a batch are one above
// the effect row's kind here: 1 becomes 2 and 2 becomes 3. Reading the stay flag clears it, hence
// true and then false.
TEST_F(WorldMapEvents, EachFiringRowGetsABatchAndAnEmptyWindowNeverFires) {
    EXPECT_TRUE(events().TriggerWorldMapEvent(0, 0xFF));
    ASSERT_EQ(events().GetBatchCount(), 2u) << "rows 70 and 71; row 72's window [5, 5) is shut";
    EXPECT_EQ(events().GetBatch(0).count, 2u);
    EXPECT_EQ(events().GetBatch(0).ids[1], 12u);
    EXPECT_EQ(events().GetBatch(0).kinds[0], 2u);
    EXPECT_EQ(events().GetBatch(1).kinds[0], 3u);
    EXPECT_EQ(events().GetBatch(1).ids[0], 13u);
    EXPECT_TRUE(events().TakeStayFlag());
    EXPECT_FALSE(events().TakeStayFlag());
}

// Row 71 has condition group -1 and so passes without a condition, but its talk 13 is held instead
// of queued as a batch.
TEST_F(WorldMapEvents, OnClosingEffectTwoOnlyHoldsItsTalk) {
    EXPECT_TRUE(events().TriggerWorldMapEventKind(2));
    EXPECT_EQ(events().GetBatchCount(), 0u) << "row 70 wants trigger kind 0; row 71 holds 13";
    EXPECT_EQ(events().GetHeldTalk(), 13u);
    SetCurrentGameData(nullptr);
    EXPECT_FALSE(events().TriggerWorldMapEvent(0, 0xFF)) << "no save data, nothing fires";
}

TEST_F(WorldMapEvents, BatchesGoToTheTalkQueuePacedSixtyThenFifteen) {
    CParagraphManager::Create();
    ASSERT_TRUE(events().TriggerWorldMapEvent(0, 0xFF));
    events().PlayNextWorldMapTalks();
    EXPECT_TRUE(events().IsMorePending());
    EXPECT_EQ(events().GetBatchCount(), 1u);
    // Only calls that return false are counted, so 59 steps mean that the 60th call lets the next
    // batch go. With nothing more pending the 15th call does, giving 14.
    int steps = 0;
    while (!events().PaceWorldMapTalks()) ++steps;
    EXPECT_EQ(steps, 59) << "60 frames with more pending";
    events().PlayNextWorldMapTalks();
    EXPECT_FALSE(events().IsMorePending());
    steps = 0;
    while (!events().PaceWorldMapTalks()) ++steps;
    EXPECT_EQ(steps, 14);
    CParagraphManager::Destroy();
}

} // namespace
