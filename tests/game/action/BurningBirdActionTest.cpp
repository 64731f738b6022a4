// The burning bird: the free throw's five waypoints from the kind block, its curve's
// time at the record's speed, the flight along it, the trail shrinking over the last
// segment, and its end when the curve's time is over.
#include "tests/game/action/AttackObjectFixture.h"

#include "game/action/actions/BoomerangAction.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActorLookup.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class BurningBirdActionTest : public AttackObjectTest {
protected:
    void SetUp() override {
        AttackObjectTest::SetUp();
        m_records[0].objectKind = 0; // kind block 4
        m_records[0].launchSpeed = 10;
        m_records[0].flagsB = 1u << 20; // no life limit: the curve decides
        std::int32_t* block = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(4));
        ASSERT_NE(block, nullptr);
        block[18] = 1; // a burning bird
        block[0] = 1;  // arc mode
        block[7] = 400;
        const std::int32_t angles[5] = {-60, -30, 0, 30, 60};
        for (std::uint32_t i = 0; i < 5; ++i) {
            block[8 + 2 * i] = angles[i];
            block[9 + 2 * i] = 100;
        }
        std::int32_t* common = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(2));
        common[151] = 20; // the trail never below 0.2
    }
};

TEST_F(BurningBirdActionTest, TheFreeThrowFliesItsFiveWaypointsAndEndsWithItsCurve) {
    CVeskDataBase* bird = Shot(0, {2000.0f, 100.0f, 2000.0f, 1.0f});
    ASSERT_NE(bird, nullptr);
    ASSERT_EQ(bird->GetStatusModule()->GetKind(), 65);
    auto& flight = static_cast<CVeskModuleActionBurningBird&>(*bird->GetActionModule());
    EXPECT_EQ(flight.GetFlightState(), CVeskModuleActionBoomerang::kFreeThrow);
    EXPECT_EQ(flight.GetUsedWaypoints(), 6); // the start and the five of the throw, no return
    // Waypoint 3 straight ahead at the radius; 1 and 5 at -60 and +60 degrees.
    EXPECT_NEAR(flight.GetWaypoint(3).position.z, 2400.0f, 1e-2f);
    EXPECT_NEAR(flight.GetWaypoint(1).position.x, 2000.0f - 400.0f * std::sin(60.0f * 0.017453292f), 1e-2f);
    EXPECT_EQ(flight.GetWaypoint(2).heightGroup, 1);
    EXPECT_EQ(flight.GetWaypoint(3).heightGroup, -1);
    // Straight legs: 400 out, then four chords of 30 degrees, 2 x 400 x sin 15 each:
    // 1228.22 at 10 a frame, 2.047 s.
    EXPECT_NEAR(flight.GetPath().clock.duration, 1228.22f / 600.0f, 1e-3f);
    EXPECT_FLOAT_EQ(flight.GetSkillBonusFactor2(), 1.0f);

    const std::int32_t id = bird->GetStatusModule()->GetId();
    std::int32_t endedAt = -1;
    float lowestTrail = 1.0f;
    Vector4 last = {};
    for (std::int32_t frame = 0; frame < 200 && endedAt < 0; ++frame) {
        RunAllActionPhases();
        if (GetActorById(id) == nullptr) {
            endedAt = frame;
            break;
        }
        last = bird->GetPositionModule()->GetPosition();
        lowestTrail = std::min(lowestTrail, flight.GetSkillBonusFactor2());
    }
    // 122.8 frames of curve after the creation frame, then the removal.
    EXPECT_GE(endedAt, 122);
    EXPECT_LE(endedAt, 126);
    EXPECT_NEAR(last.x, 2000.0f + 400.0f * std::sin(60.0f * 0.017453292f), 2.0f);
    EXPECT_NEAR(last.z, 2000.0f + 400.0f * std::cos(60.0f * 0.017453292f), 2.0f);
    EXPECT_FLOAT_EQ(lowestTrail, 0.2f); // the floor, reached over the last segment
}

} // namespace
