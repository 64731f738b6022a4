// The crowd movers: bound to their crowd, chasing the party unit nearest by area
// distance, dropping a lost target, and the facing they pass on.
#include "game/battle/CrowdUnits.h"
#include "tests/game/battle/ai/AlgFixture.h"

using AlgMobTest = AlgTest;

namespace {

constexpr std::uint64_t MobBit(std::uint32_t n) { return 1ull << n; }

} // namespace

TEST_F(AlgMobTest, AnIdleCrowdChasesAnAvailablePartyUnitAndDropsItWhenItIsLost) {
    CMob& crowd = *m_world->GetMob(3);
    ASSERT_TRUE(SetupCrowdForTest(crowd, {5000.0f, 0.0f, 5000.0f, 1.0f}, 20, 4));
    CAlgMob& mob = *m_ai->GetMob(3);
    mob.Bind(3);
    ASSERT_TRUE(mob.IsActive());
    EXPECT_EQ(mob.m_position.x, 5000.0f);
    // Nobody to chase: it stays idle and tries again after its interval.
    LoadParameterWordsForTest({{{60, 112}, 20}});
    mob.Think();
    EXPECT_EQ(mob.m_command, 0u);
    EXPECT_FLOAT_EQ(mob.m_thinkTimer, 2.0f);
    mob.Think(); // not due
    EXPECT_FLOAT_EQ(mob.m_thinkTimer, 2.0f);
    CAlgArmy& member = Army(0, 0, {1000.0f, 0.0f, 1000.0f, 1.0f});
    member.m_areaIndex = 0;
    mob.Update(2.0f);
    mob.Think();
    EXPECT_EQ(mob.m_command, 1u);
    EXPECT_EQ(mob.m_targetSlot, 0u);
    EXPECT_EQ(mob.m_goalPosition.x, 1000.0f);
    // The unit it follows gets a blocking flag: idle again, the goal its own place.
    m_world->GetArmy(0).SetFlags(1ull << 1);
    mob.Update(0.1f);
    EXPECT_EQ(mob.m_command, 0u);
    EXPECT_EQ(mob.m_targetSlot, 536u);
    EXPECT_EQ(mob.m_goalPosition.x, mob.m_position.x);
    // The crowd removed: the mover is inactive and thinks no more.
    ASSERT_TRUE(RemoveMob(3));
    mob.Update(0.1f);
    EXPECT_FALSE(mob.IsActive());
}

TEST_F(AlgMobTest, TheFacingPassesOnOnlyWithoutInputAndWithin60Degrees) {
    CMob& crowd = *m_world->GetMob(4);
    ASSERT_TRUE(SetupCrowdForTest(crowd, {5000.0f, 0.0f, 5000.0f, 1.0f}, 20, 4));
    CAlgMob& mob = *m_ai->GetMob(4);
    mob.Bind(4);
    mob.SetFacing(0.5f, false); // the crowd faces 0
    mob.Sync();
    EXPECT_EQ(mob.m_requestedFacing, 0.5f);
    mob.SetFacing(1.5f, false); // beyond 60 degrees
    mob.Sync();
    EXPECT_EQ(mob.m_requestedFacing, 6.2831855f);
    mob.SetFacing(0.5f, false);
    mob.SetInputBits(MobBit(13) | MobBit(44)); // height bits only: not remembered
    mob.Sync();
    EXPECT_EQ(mob.m_requestedFacing, 6.2831855f);
    EXPECT_EQ(mob.m_lastInputBits, 0u);
    mob.SetInputBits(MobBit(2));
    mob.Sync();
    EXPECT_EQ(mob.m_lastInputBits, MobBit(2));
    // The crowd itself is asked for the target facing each step.
    mob.Update(0.0f);
    EXPECT_EQ(crowd.GetRequestedFacing(), 0.5f);
}
