// The stage's gimmick manager as the battle reaches it and the time-of-day controller.
#include "game/stage/GimmickManager.h"
#include "tests/game/stage/GimmickStandIns.h"
#include "game/stage/StageEnvSystem.h"

#include <gtest/gtest.h>

namespace {

// The free functions called here reach one shared manager, so the test has to end with Destroy or
// its gimmicks would remain for later tests.
TEST(StageGimmicks, APartPastTheThirdRemovesTheBreakableAndTheTowersAnswerTogether) {
    SStandInGimmicks standIns;
    CGimmickManager& gimmicks = MakeGimmickManager();
    EXPECT_FALSE(AreAllTowersAtLevel(10)) << "no tower";
    // Filed under index 5, the number by which GetBreakableB and the part functions find it again
    // below.
    CGimmickBasic& breakable = *gimmicks.AddGimmick(62, 5, 5);
    (void)gimmicks.AddGimmick(45, 40, 40); // a list index past the list files nowhere
    CGimmickBasic& tower = *gimmicks.AddGimmick(59, -1);
    EXPECT_EQ(gimmicks.GetBreakableB(5), &breakable);
    EXPECT_EQ(gimmicks.GetBreakableB(6), nullptr);

    std::uint8_t drop[CGimmickBasic::kDropRecordBytes];
    // Byte i holds i + 1, so the copied record can be recognised: byte 32 must read 33.
    for (std::uint32_t i = 0; i < sizeof(drop); ++i) drop[i] = static_cast<std::uint8_t>(i + 1);
    // Bit 1 is set beforehand so that a change to the mask by part 3 would be noticed.
    breakable.shownParts = 1u << 1;
    SetGimmickPartState(5, 3, drop);
    EXPECT_EQ(breakable.state, 3);
    EXPECT_EQ(breakable.activePart, 3);
    EXPECT_EQ(breakable.dropRecord[32], 33);
    EXPECT_EQ(breakable.shownParts, 1u << 1) << "no part shown or hidden";
    EXPECT_TRUE(IsThreePartGimmickActive(5)) << "state 3 counts as active";
    SetGimmickPartState(7, 0, drop); // no breakable: nothing

    RequestAllTowerLevels(10);
    EXPECT_FALSE(AreAllTowersAtLevel(10)) << "asked, not yet there";
    // A request only sets the goal; the towers reach it in Update, and one frame is enough here.
    gimmicks.Update(1.0f / 60.0f);
    EXPECT_TRUE(AreAllTowersAtLevel(10));
    EXPECT_EQ(tower.towerLevel, 10);
    (void)gimmicks.AddGimmick(58, -1);
    EXPECT_FALSE(AreAllTowersAtLevel(10)) << "the second tower stands elsewhere";
    CGimmickManager::Destroy();
    EXPECT_FALSE(ActivateEventGimmick(5));
    EXPECT_FALSE(IsThreePartGimmickActive(5));
}

TEST(StageGimmicks, TheTimeOfDaySettlesAtOnceOrBlendsOverOneTimeUnit) {
    SStageEnvTable table;
    // Each set carries its own index as the value, so a blended result tells which sets were mixed
    // and how far.
    for (std::uint32_t i = 0; i < SStageEnvTable::kSets; ++i) table.sets[i].SetF(176, static_cast<float>(i));
    CTimeEnvCtrl time(&table);
    time.Reset();
    EXPECT_EQ(time.currentId, -1);
    EXPECT_EQ(time.state, -1);
    // The ids used here pick their set modulo 4: 5 gives set 1 and 7 gives set 3, while -1 gives
    // the default set.
    EXPECT_EQ(&time.GetParamSet(5), &table.sets[1]);
    EXPECT_EQ(&time.GetParamSet(-1), &GetDefaultParamSet());
    EXPECT_TRUE(time.SetEnv(2, true));
    EXPECT_FLOAT_EQ(time.activeParam.F(176), 2.0f);
    EXPECT_EQ(time.state, 0);
    EXPECT_FALSE(time.SetEnv(2, false)) << "already the target";
    EXPECT_FALSE(time.StartTransition());
    // Without the immediate flag SetEnv only records the target; StartTransition then begins the
    // blend.
    EXPECT_TRUE(time.SetEnv(7, false));
    EXPECT_TRUE(time.StartTransition());
    EXPECT_TRUE(time.IsTransitionActive()) << "transitioning from time 2, which lies in 0..3";
    EXPECT_EQ(time.state, 1);
    // Update returns true only on the call that ends the blend. The time left runs 1, 0.5, -0.005,
    // -0.015, and only the last is past -0.01.
    EXPECT_FALSE(time.Update(0.5f));
    EXPECT_FLOAT_EQ(time.GetTransitionRate(), 0.5f);
    EXPECT_FLOAT_EQ(time.activeParam.F(176), 2.5f) << "half way to set 3";
    EXPECT_FALSE(time.Update(0.505f)) << "remaining -0.005 is not past -0.01";
    EXPECT_TRUE(time.Update(0.01f));
    EXPECT_EQ(time.state, 0);
    EXPECT_EQ(time.currentId, 7);
    EXPECT_FLOAT_EQ(time.activeParam.F(176), 3.0f);
    EXPECT_FALSE(time.IsTransitionActive()) << "settled, and 7 lies past 3";
}

} // namespace
