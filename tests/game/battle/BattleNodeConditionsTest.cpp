// The motion-node conditions that ask the battle about a unit's army: answered from the
// army and the battle environment the unit stands in.
#include "game/action/actions/MotionNodeController.h"
#include "game/action/actions/MotionNodeHooks.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattleServices.h"
#include "game/data/BattleFixData.h"
#include "tools/fixtures/StoredRecords.h"
#include "tests/game/battle/BattleWorldFixture.h"

#include <gtest/gtest.h>

namespace {

using BattleNodeConditionsTest = BattleWorldTest;

// Conditions are evaluated through the placed unit's own controller, while the state they read is
// changed on army 40 and the battle environment. Each condition that turns true is first seen
// false, so the change in between is what flips it.
TEST_F(BattleNodeConditionsTest, TheArmysComboBreakAndTheBattlesGaugeLevelAnswerTheNodeConditions) {
    CVeskDataBase* unit = PlaceUnit(3, 40, 1);
    ASSERT_NE(unit, nullptr);
    const auto* controller = dynamic_cast<const CVeskModuleActionMotNode*>(unit->GetActionModule());
    ASSERT_NE(controller, nullptr);
    auto eval = [&](std::uint32_t id, std::uint32_t p) { return EvaluateMotionNodeCondition(*controller, id, p, true); };
    CArmy& army = m_battle->GetArmy(40);

    // Condition 114 takes its parameter as a threshold on the army's hits: with 5 hits, 5 holds
    // and 6 does not.
    army.AddComboHits(5);
    EXPECT_TRUE(eval(114, 5));
    EXPECT_FALSE(eval(114, 6));
    EXPECT_FALSE(eval(76, 0));
    army.FillBreak();
    EXPECT_TRUE(eval(76, 0)) << "a full break";
    EXPECT_FALSE(eval(12, 0)) << "no charges";
    EXPECT_FALSE(eval(101, 0)) << "not a player's unit";

    EXPECT_FALSE(eval(128, 0)) << "no saved gauge level";
    // The set-up is edited as a copy and written back whole, so only the scenario id differs from
    // what the fixture gave.
    S_BATTLE_SCENARIO_SETUP setup = m_env.GetSetup();
    setup.scenarioId = 67;
    m_env.SetScenarioSetupUnchecked(setup);
    EXPECT_TRUE(eval(128, 0)) << "scenario 67 fills four levels";
}

// Unit 40's panel: row r holds r learned skills (row 3 a skill 250, which is none).
class PanelServices final : public IBattleServices {
public:
    std::int32_t GetSkillPanelValue(std::uint32_t unitSlot, std::int32_t row, std::int32_t column) const override {
        if (unitSlot != 40) return -1;
        if (row == 3) return 250;
        // Learned columns come first and -1 marks the rest: row 2 gives 10, 11, -1, which makes
        // stage 1, the index of the last learned column.
        return column < row ? 10 + column : -1;
    }
};

TEST_F(BattleNodeConditionsTest, APanelRowsStageCountsItsLearnedColumns) {
    PanelServices panel;
    // The panel is a local, so the services are reset to null before it goes out of scope; the
    // loop uses EXPECT so that a mismatch cannot return before that.
    SetBattleServices(&panel);
    const struct {
        std::uint32_t slot, row;
        std::int32_t stage;
    } rows[] = {{40, 0, -1}, {40, 1, 0}, {40, 2, 1}, {40, 3, -1}, {40, 4, -1}, {41, 2, -1}, {536, 1, -1}};
    for (const auto& r : rows) EXPECT_EQ(m_world.GetSkillPanelStage(r.slot, r.row), r.stage) << r.slot << " " << r.row;
    SetBattleServices(nullptr);
}

TEST_F(BattleNodeConditionsTest, Condition61HoldsInTheStonesStoryModeOrAMarkedDungeon) {
    CVeskDataBase* unit = PlaceUnit(3, 40, 1);
    ASSERT_NE(unit, nullptr);
    const auto* controller = dynamic_cast<const CVeskModuleActionMotNode*>(unit->GetActionModule());
    ASSERT_NE(controller, nullptr);
    auto eval61 = [&] { return EvaluateMotionNodeCondition(*controller, 61, 0, true); };
    S_BATTLE_SCENARIO_SETUP setup = m_env.GetSetup();
    setup.scenarioId = 69;
    setup.sceneType = 60; // names no dungeon
    m_env.SetScenarioSetupUnchecked(setup);
    EXPECT_FALSE(eval61()) << "no stone activated yet";
    // This count stays at 1 for the rest of the test, so the later false results do not come from
    // a lack of stones.
    m_battle->GetStoneMarkerCounts().activated = 1;
    EXPECT_TRUE(eval61());
    m_env.SetFlags(std::uint64_t{1} << 25);
    EXPECT_FALSE(eval61()) << "battle flag 25 ends it";
    // Cleared first, so that the next false result comes from the scenario id and not from the
    // flag.
    m_env.SetFlags(0);
    setup.scenarioId = 70;
    m_env.SetScenarioSetupUnchecked(setup);
    EXPECT_FALSE(eval61()) << "another scenario without the stones' progress bit";

    // Dungeon 3 marked, dungeon 4 not.
    CAllDungeonFixData::Create();
    fixtures::Bytes records;
    for (const auto& [id, mark] : {std::pair{3, 1}, std::pair{4, 0}}) {
        CDungeonFixData dungeon{};
        dungeon.Reset();
        dungeon.id = static_cast<std::int8_t>(id);
        dungeon.flag6 = static_cast<std::uint8_t>(mark);
        fixtures::Append(records, fixtures::WriteRecord(dungeon));
    }
    ASSERT_TRUE(fixtures::ReadInto(*CAllDungeonFixData::GetInstance(), records));
    // The scenario is still 70, so only the dungeon's mark can make the condition hold. Word 5 has
    // no record loaded.
    for (const auto& [word, held] : {std::pair{3, true}, std::pair{4, false}, std::pair{5, false}, std::pair{60, false}}) {
        setup.sceneType = word;
        m_env.SetScenarioSetupUnchecked(setup);
        EXPECT_EQ(eval61(), held) << word;
    }
    // The loop ended on 60, which fails anyway; back on the marked dungeon, only the flag can make
    // the condition false.
    setup.sceneType = 3;
    m_env.SetScenarioSetupUnchecked(setup);
    m_env.SetFlags(std::uint64_t{1} << 22);
    EXPECT_FALSE(eval61()) << "an action-blocking battle flag";
    m_env.SetFlags(0);
    CAllDungeonFixData::Destroy();
}

} // namespace
