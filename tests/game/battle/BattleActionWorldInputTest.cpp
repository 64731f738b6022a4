// What the pad input, the command assist and the human effects hear from the battle
// world: the battle's input hold, a skill's MP cost from the skill table and a player's
// warp-out from the player seats.
#include "game/battle/BattleActionWorld.h"
#include "game/data/SkillFixData.h"
#include "tests/game/battle/BattlePlayersFixture.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

namespace {

using BattleActionWorldInputTest = BattlePlayersTest;

TEST_F(BattleActionWorldInputTest, TheBattlesInputHoldEmptiesEveryActorsWord) {
    CBattleActionWorld world;
    constexpr std::uint64_t kWord = 0x8000000000000009ull;
    EXPECT_EQ(world.FilterSceneInput(kWord, 3), kWord);
    m_env.SetFlags(std::uint64_t{1} << 47 | std::uint64_t{1} << 49);
    EXPECT_EQ(world.FilterSceneInput(kWord, 3), kWord) << "only flag 48 holds the input";
    m_env.SetFlags(std::uint64_t{1} << 48);
    EXPECT_EQ(world.FilterSceneInput(kWord, 3), 0u);
    EXPECT_EQ(world.FilterSceneInput(kWord, 400), 0u) << "whoever the actor";
    CBattleEnv::SetInstance(nullptr);
    EXPECT_EQ(world.FilterSceneInput(kWord, 3), kWord) << "no battle environment: nothing held";
    CBattleEnv::SetInstance(&m_env);
}

// Skill 12 is active and costs 7; skill 13 is passive (its stored 9 is a bonus amount).
TEST_F(BattleActionWorldInputTest, OnlyAnActiveSkillOfTheTableCostsMp) {
    CBattleActionWorld world;
    EXPECT_EQ(world.GetSkillMpCost(12), 0) << "no skill table";
    CAllSkillFixData::Create();
    fixtures::Bytes all;
    for (std::int16_t id : {12, 13}) {
        CSkillFixData skill{};
        skill.Reset();
        skill.id = id;
        skill.mpCostOrAmount = id == 12 ? 7 : 9;
        skill.kind = id == 12 ? 0 : 1;
        fixtures::Append(all, fixtures::WriteRecord(skill));
    }
    ASSERT_TRUE(fixtures::ReadInto(*CAllSkillFixData::GetInstance(), all));
    struct Case {
        std::int32_t skill;
        std::int32_t cost;
    };
    for (const Case c : {Case{12, 7}, Case{13, 0}, Case{14, 0}, Case{-1, 0}, Case{250, 0}})
        EXPECT_EQ(world.GetSkillMpCost(c.skill), c.cost) << "skill " << c.skill;
    CAllSkillFixData::Destroy();
}

TEST_F(BattleActionWorldInputTest, APlayersWarpOutIsHeardFromItsSeat) {
    CBattleActionWorld world;
    EXPECT_FALSE(world.IsPlayerWarpingOut(0));
    Player().SetStateBit(CBattlePlayer::kWarpingOut, true);
    EXPECT_TRUE(world.IsPlayerWarpingOut(0));
    EXPECT_FALSE(world.IsPlayerWarpingOut(1)) << "the other seat does not warp";
    EXPECT_FALSE(world.IsPlayerWarpingOut(7)) << "no such seat";
    Player().SetStateBit(CBattlePlayer::kWarpingOut, false);
    EXPECT_FALSE(world.IsPlayerWarpingOut(0));
}

} // namespace
