// Which views the actor layer hears are on: the battle's own switches, and, once the
// program installed it, the render side's answer (the second view only while shown).
// The ruler trip's mode, the display column, the player's army and the AI record's flag
// as the battle answers them.
#include "game/battle/BattleActionWorld.h"
#include "game/data/BattleFixData.h"
#include "tests/game/battle/BattleWorldFixture.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

namespace {

bool OnlyFirstShown(std::uint32_t view) { return view == 0; }

TEST(BattleActionWorldViews, TheRenderSidesAnswerKeepsTheSecondViewOffWhileItIsNotShown) {
    CBattleActionWorld world;
    EXPECT_TRUE(world.IsViewEnabled(1)) << "nothing installed: the battle's switches alone";
    CBattleActionWorld::SetViewShownQuery(&OnlyFirstShown);
    EXPECT_TRUE(world.IsViewEnabled(0));
    EXPECT_FALSE(world.IsViewEnabled(1));
    EXPECT_FALSE(world.IsViewEnabled(2));
    world.SetViewEnabled(0, false);
    EXPECT_FALSE(world.IsViewEnabled(0)) << "shown, but switched off by the battle";
    CBattleActionWorld::SetViewShownQuery(nullptr);
    EXPECT_TRUE(world.IsViewEnabled(1));
}

using BattleActionWorldRulerTest = BattleWorldTest;

// The trip only rises and comes back down on a map whose dungeon record (id at most 49)
// has byte 6 set; on any other map, and without the record, it travels.
TEST_F(BattleActionWorldRulerTest, TheTripMissesOnAMarkedDungeonMapOnly) {
    CAllDungeonFixData::Create();
    const auto add = [](std::int8_t id, std::uint8_t flag6) {
        CDungeonFixData r;
        r.Reset();
        r.id = id;
        r.flag6 = flag6;
        ASSERT_TRUE(fixtures::ReadInto(*CAllDungeonFixData::GetInstance(), fixtures::WriteRecord(r), true));
    };
    add(3, 1);
    add(4, 0);
    const struct {
        std::uint32_t map;
        bool miss;
    } cases[] = {{3, true}, {4, false}, {5, false}, {50, false}};
    for (const auto& c : cases) {
        m_env.SetScenarioSetupWord(c.map);
        EXPECT_EQ(m_world.IsRulerMissMode(), c.miss) << "map " << c.map;
    }
    CAllDungeonFixData::Destroy();
    m_env.SetScenarioSetupWord(3);
    EXPECT_FALSE(m_world.IsRulerMissMode()) << "no dungeon table";
}

TEST_F(BattleActionWorldRulerTest, TheDisplayColumnAndThePlayersArmyComeFromTheirRecords) {
    EXPECT_EQ(m_world.GetArmyDisplayColumn(10), -1) << "no column set";
    m_conditions->SetDisplayColumn(10, 7);
    EXPECT_EQ(m_world.GetArmyDisplayColumn(10), 7);
    m_conditions->SetDisplayColumn(10, 32);
    EXPECT_EQ(m_world.GetArmyDisplayColumn(10), -1) << "32 is none";
    EXPECT_EQ(m_world.GetArmyDisplayColumn(600), -1);

    Players().GetPlayer(0)->SetUnitSlot(12);
    EXPECT_EQ(m_world.GetPlayerArmySlot(0), 12u);
    EXPECT_EQ(m_world.GetPlayerArmySlot(1), 536u) << "an empty record";
    EXPECT_EQ(m_world.GetPlayerArmySlot(2), 536u);
    CArmyConditionMgr::SetInstance(nullptr);
    EXPECT_EQ(m_world.GetArmyDisplayColumn(10), -1);
    CArmyConditionMgr::SetInstance(m_conditions.get());
}

// A node's entry flags the unit's AI army record only once the jobs' notices are applied.
TEST_F(BattleActionWorldRulerTest, ANodesEntryFlagsTheAiArmyRecordAtTheNoticeApply) {
    const CAlgArmy& army = *m_ai->GetArmy(20);
    ASSERT_FALSE(army.HasFlag(26));
    m_world.FlagAlgArmyRecord(20);
    m_world.FlagAlgArmyRecord(536); // no army: nothing queued
    EXPECT_EQ(m_ai->m_notices.GetPending(), 1u);
    EXPECT_FALSE(army.HasFlag(26)) << "waits for the apply";
    m_ai->m_notices.Apply();
    EXPECT_TRUE(army.HasFlag(26));
    EXPECT_FALSE(m_ai->GetArmy(21)->HasFlag(26));
}

} // namespace
