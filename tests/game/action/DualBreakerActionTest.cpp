// The dual breaker: rings of eight points around the thrower's launch place, sinking
// per point and per lap, the hit memory cleared every so many laps, and the return
// only once a ring has reached the ground.
#include "tests/game/action/AttackObjectFixture.h"

#include "game/action/actions/DualBreakerAction.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"

#include <gtest/gtest.h>

namespace {

class DualBreakerActionTest : public AttackObjectTest {
protected:
    void SetUp() override {
        AttackObjectTest::SetUp();
        m_records[0].objectKind = 2; // kind block 6
        m_records[0].flagsB = 1u << 20; // no life limit
        m_kind = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(6));
        m_common = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(2));
        ASSERT_NE(m_kind, nullptr);
        m_kind[7] = 300;    // the ring's radius
        m_common[155] = 40; // 5 lower per point, 40 per lap
        m_common[156] = 50; // half a second a lap
        m_common[157] = 2;
        m_common[158] = 2;
        m_owner->GetPositionModule()->Warp({1000.0f, 1000.0f, 1000.0f, 1.0f}); // far above the ground
    }
    CVeskModuleActionDualBreaker& Throw() {
        CVeskDataBase* shot = Shot(0, {1000.0f, 1000.0f, 1100.0f, 1.0f}, {}, 60, -1, 66);
        EXPECT_NE(shot, nullptr);
        m_shot = shot;
        return static_cast<CVeskModuleActionDualBreaker&>(*shot->GetActionModule());
    }
    // One frame of the action's own steps: the curve's time, then the lap step.
    static void Frame(CVeskModuleActionDualBreaker& breaker) {
        breaker.UpdateFromMotion(nullptr);
        breaker.Update(0);
    }
    static void RunLaps(CVeskModuleActionDualBreaker& breaker, std::int32_t laps) {
        for (std::int32_t frames = 0; frames < 40 * laps + 40 && breaker.GetLapCount() < laps; ++frames) Frame(breaker);
    }

    std::int32_t* m_kind = nullptr;
    std::int32_t* m_common = nullptr;
    CVeskDataBase* m_shot = nullptr;
};

TEST_F(DualBreakerActionTest, TheFirstRingStartsAQuarterOrThreeQuartersTurnFromTheYawAndSinks) {
    struct Case {
        std::int32_t late;
        float firstX, firstZ; // the ring's first point around (1000, 1000) at radius 300
    };
    const Case cases[] = {{0, 1300.0f, 1000.0f}, {1, 700.0f, 1000.0f}};
    for (const Case& c : cases) {
        m_kind[1] = c.late;
        CVeskModuleActionDualBreaker& breaker = Throw();
        ASSERT_EQ(m_shot->GetStatusModule()->GetKind(), 66);
        EXPECT_EQ(breaker.GetFlightState(), CVeskModuleActionBoomerang::kFreeThrow);
        ASSERT_EQ(breaker.GetUsedWaypoints(), 9); // the start and the ring
        EXPECT_NEAR(breaker.GetWaypoint(0).position.z, 1100.0f, 1e-3f);
        EXPECT_NEAR(breaker.GetWaypoint(1).position.x, c.firstX, 1e-2f) << c.late;
        EXPECT_NEAR(breaker.GetWaypoint(1).position.z, c.firstZ, 1e-2f) << c.late;
        // Each next point an eighth of a turn on: the third a quarter turn from the first.
        EXPECT_NEAR(breaker.GetWaypoint(3).position.z, c.late != 0 ? 1300.0f : 700.0f, 1e-2f) << c.late;
        EXPECT_FLOAT_EQ(breaker.GetWaypoint(1).position.y, 1000.0f);
        EXPECT_FLOAT_EQ(breaker.GetWaypoint(8).position.y, 965.0f); // 35 below the first
        EXPECT_FLOAT_EQ(breaker.GetRingCentre().y, 960.0f);
        EXPECT_FALSE(breaker.HasTouchedGround());
        EXPECT_NEAR(breaker.GetPath().clock.duration, 0.5f, 1e-6f);
        // The thrower holds its weapon in the flat mode.
        EXPECT_NE(m_owner->GetActionModule()->m_requestFlags & (std::uint64_t{1} << 50), 0u);
    }
}

TEST_F(DualBreakerActionTest, LaterRingsStartAtTheYawFromWhereTheObjectIsAndLower) {
    CVeskModuleActionDualBreaker& breaker = Throw();
    RunLaps(breaker, 1);
    ASSERT_EQ(breaker.GetLapCount(), 1);
    EXPECT_EQ(breaker.GetUsedWaypoints(), 9);
    EXPECT_EQ(breaker.GetPath().clock.elapsed, 0.0f); // a fresh lap
    // Yaw 0: the first point straight ahead (+z) of the centre, 40 lower.
    EXPECT_NEAR(breaker.GetWaypoint(1).position.x, 1000.0f, 1e-2f);
    EXPECT_NEAR(breaker.GetWaypoint(1).position.z, 1300.0f, 1e-2f);
    EXPECT_FLOAT_EQ(breaker.GetWaypoint(1).position.y, 960.0f);
    EXPECT_FLOAT_EQ(breaker.GetRingCentre().y, 920.0f);
}

TEST_F(DualBreakerActionTest, TheHitMemoryIsClearedEverySoManyLapsAndNeverByAPeriodOfZero) {
    struct Case {
        std::int32_t period;
        bool clearedAfter[4]; // laps 1..4
    };
    const Case cases[] = {
        {2, {false, true, false, true}},
        {1, {true, true, true, true}},
        {0, {false, false, false, false}}, // no remainder by 0: never cleared
    };
    for (const Case& c : cases) {
        m_common[158] = c.period;
        CVeskModuleActionDualBreaker& breaker = Throw();
        for (std::int32_t lap = 1; lap <= 4; ++lap) {
            breaker.RegisterHit(7);
            ASSERT_TRUE(breaker.GetHits().Has(7));
            RunLaps(breaker, lap);
            ASSERT_EQ(breaker.GetLapCount(), lap);
            EXPECT_EQ(!breaker.GetHits().Has(7), c.clearedAfter[lap - 1]) << c.period << " lap " << lap;
        }
    }
}

TEST_F(DualBreakerActionTest, TheReturnComesOnlyOnceARingHasTouchedTheGround) {
    struct Case {
        float throwerHeight;
        bool touches;
    };
    // Waypoints keep 50 above the ground: from 1000 up the rings never come down to it;
    // from 60 the first ring's lower points (60 down to 25) are lifted.
    m_common[145] = 50;
    const Case cases[] = {{1000.0f, false}, {60.0f, true}};
    for (const Case& c : cases) {
        m_owner->GetPositionModule()->Warp({1000.0f, c.throwerHeight, 1000.0f, 1.0f});
        CVeskModuleActionDualBreaker& breaker = Throw();
        EXPECT_EQ(breaker.HasTouchedGround(), c.touches);
        RunLaps(breaker, 1);
        EXPECT_NE(breaker.GetFlightState(), CVeskModuleActionBoomerang::kReturning);
        RunLaps(breaker, 6);
        if (c.touches) {
            EXPECT_EQ(breaker.GetLapCount(), 2) << "back after the second lap";
            EXPECT_EQ(breaker.GetFlightState(), CVeskModuleActionBoomerang::kReturning);
        } else {
            EXPECT_EQ(breaker.GetLapCount(), 6);
            EXPECT_NE(breaker.GetFlightState(), CVeskModuleActionBoomerang::kReturning);
        }
    }
}

} // namespace
