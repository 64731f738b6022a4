// The battle result record from the world progress: gains as clamped differences, the
// obtained stacks merged, the list rows in their order, and nothing without a result.
#include "game/data/BattleFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/WorldProgress.h"
#include "game/ui/menu/BattleResult.h"
#include "tests/game/ui/QueryFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class BattleResultTest : public querytest::QueryFixture {
protected:
    void SetUp() override {
        QueryFixture::SetUp();
        progress = &block->worldProgress;
        progress->Reset();
        progress->scenarioId = 7;
        for (CWorldSnapshot& s : progress->snapshots)
            for (std::uint32_t& e : s.experience) e = 0xFFFFFFFFu; // no one took part
    }
    void TearDown() override {
        CAllBtlSnFixData::Destroy();
        QueryFixture::TearDown();
    }
    void Obtain(std::uint8_t kind, std::int16_t id, std::uint8_t count) {
        ASSERT_TRUE(progress->AddObtainedItem(CBagItem::Make(kind, id, count)));
    }
    CWorldProgress* progress = nullptr;
    std::unique_ptr<S_BATTLE_RESULT> result = std::make_unique<S_BATTLE_RESULT>();
};

TEST_F(BattleResultTest, GainsAreClampedDifferencesAndWhatWentDownGainedNothing) {
    CWorldSnapshot& start = progress->snapshots[0];
    CWorldSnapshot& now = progress->snapshots[1];
    start.gold = 500, now.gold = 400;          // down: 0, not 999999
    start.medals = 3, now.medals = 2000;       // up past the range: 999
    start.experience[0] = 100, now.experience[0] = 250;
    start.experience[1] = 900, now.experience[1] = 800;  // down
    start.experience[2] = 0, now.experience[2] = 20000000; // past the range
    start.skillPoints[0] = 10, now.skillPoints[0] = 40;
    start.skillPoints[1] = 40, now.skillPoints[1] = 10;   // down: 0, not 10000
    start.skillPoints[2] = 0, now.skillPoints[2] = 60000;
    BuildBattleResult(*result);
    EXPECT_EQ(result->gold, 0u);
    EXPECT_EQ(result->medals, 999u);
    EXPECT_EQ(result->exp[0], 150u);
    EXPECT_EQ(result->exp[1], 0u);
    EXPECT_EQ(result->exp[2], 9999999u);
    EXPECT_EQ(result->tookPart[0], 1);
    EXPECT_EQ(result->tookPart[3], 0) << "a negative start: not in the battle";
    EXPECT_EQ(result->exp[3], 0u);
    EXPECT_EQ(result->skillPoints[0], 30);
    EXPECT_EQ(result->skillPoints[1], 0);
    EXPECT_EQ(result->skillPoints[2], 10000);
    EXPECT_EQ(result->levelAtStart[0], 1) << "no growth table: level 1";
    EXPECT_EQ(result->leaderOnly, 0);

    start.gold = 0, now.gold = 5000000;
    BuildBattleResult(*result);
    EXPECT_EQ(result->gold, 999999u);
}

TEST_F(BattleResultTest, StacksMergeUpToNinetyNineAndTheRowsPutAccessoriesBeforeItems) {
    Obtain(3, 10, 60);  // item
    Obtain(2, 7, 1);    // accessory
    Obtain(3, 10, 60);  // the same item again: 99, not 120
    Obtain(0, 1, 1);    // weapon
    Obtain(3, 11, 2);   // another item
    Obtain(1, 5, 1);    // guard
    ASSERT_TRUE(progress->MarkBit(4));
    ASSERT_TRUE(progress->MarkBit(199));
    progress->snapshots[1].medals = 2;
    BuildBattleResult(*result);
    EXPECT_EQ(result->items[0].id, 10);
    EXPECT_EQ(result->items[0].count, 99);
    EXPECT_EQ(result->items[1].id, 11);
    EXPECT_FALSE(result->items[2].IsValid());
    EXPECT_EQ(result->accessories[0].id, 7);
    EXPECT_EQ(result->recipes[0], 4);
    EXPECT_EQ(result->recipes[1], 199);
    EXPECT_EQ(result->recipes[2], -1);
    std::int32_t rows[S_BATTLE_RESULT::kEntries];
    const std::uint32_t n = BuildBattleResultGoodsRows(*result, rows);
    const std::int32_t want[] = {0, 1, 256, 766, 511, 512, 1021, 1022};
    ASSERT_EQ(n, std::size(want));
    for (std::uint32_t i = 0; i < n; ++i) EXPECT_EQ(rows[i], want[i]) << i;
}

TEST_F(BattleResultTest, OnlyGoldGivesNoRowsAndNoPendingResultLeavesTheRecordReset) {
    progress->snapshots[1].gold = 300;
    BuildBattleResult(*result);
    std::int32_t rows[S_BATTLE_RESULT::kEntries];
    EXPECT_EQ(BuildBattleResultGoodsRows(*result, rows), 0u);
    EXPECT_EQ(result->gold, 300u);

    CBtlSnFixData row;
    row.Reset();
    row.id = 7;
    row.protagonistOnly = 1;
    querytest::AddFixtureRecord<CAllBtlSnFixData>(row);
    BuildBattleResult(*result);
    EXPECT_EQ(result->leaderOnly, 1);

    progress->scenarioId = 500;
    BuildBattleResult(*result);
    EXPECT_EQ(result->gold, 0u);
    EXPECT_EQ(result->leaderOnly, 0);
    SetCurrentGameData(nullptr);
    BuildBattleResult(*result);
    EXPECT_EQ(result->levelAtStart[5], 1);
    EXPECT_EQ(result->recipes[0], -1);
}

} // namespace
