// The orbital manoeuvre: its curve from the start through the record's waypoints to the
// target, its time bound by the life, and its end when the time is over.
#include "tests/game/action/AttackObjectFixture.h"

#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/OrbitalManeuverAction.h"
#include "game/data/AutoAttackFixData.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

namespace {

class OrbitalManeuverActionTest : public AttackObjectTest {
protected:
    void SetUp() override {
        AttackObjectTest::SetUp();
        CAllOrbitalManeuverData::Create();
        m_records[0].objectKind = 70; // manoeuvre 0, kind 73
        m_records[0].launchSpeed = 10;
        m_records[0].lifeLength = 120;
    }
    void TearDown() override {
        CAllOrbitalManeuverData::Destroy();
        AttackObjectTest::TearDown();
    }
    // Waypoint 0 half-way with a side offset; the others unused unless given.
    void Maneuver(std::int16_t fraction0, std::int16_t side0) {
        COrbitalManeuverData record;
        record.Reset();
        record.id = 0;
        for (auto& phase : record.phases) phase[3] = -1;
        record.phases[0][0] = side0;
        record.phases[0][3] = fraction0;
        ASSERT_TRUE(fixtures::ReadInto(*CAllOrbitalManeuverData::GetInstance(), fixtures::WriteRecord(record)));
    }
};

TEST_F(OrbitalManeuverActionTest, TheFlightTimeIsTheShorterOfTheLifeAndTheCurveAtItsSpeed) {
    Maneuver(50, 900);
    CVeskDataBase* shot = Shot(0, {2000.0f, 100.0f, 2000.0f, 1.0f});
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->GetStatusModule()->GetKind(), 73);
    const auto& orbit = static_cast<CVeskModuleActionOrbitalManeuver&>(*shot->GetActionModule());
    // No target: 120 frames x 10 ahead, (2000, 100, 3200). The waypoint lies 600 ahead and
    // 900 to the side; the curve's straight legs, 2 x 1081.7, take 3.6 s at 10 a frame:
    // the life's 2.0 s bound it.
    ASSERT_EQ(orbit.GetPath().count, 3);
    EXPECT_NEAR(orbit.GetPath().points[1].x, 2900.0f, 1e-2f);
    EXPECT_NEAR(orbit.GetPath().points[1].z, 2600.0f, 1e-2f);
    EXPECT_NEAR(orbit.GetPath().points[2].z, 3200.0f, 1e-2f);
    EXPECT_NEAR(orbit.GetPath().clock.duration, 2.0f, 1e-5f);
}

TEST_F(OrbitalManeuverActionTest, WithoutAWaypointTheCurveNeverStartsAndTheObjectRests) {
    Maneuver(-1, 0);
    CVeskDataBase* shot = Shot(0, {2000.0f, 100.0f, 2000.0f, 1.0f});
    auto& orbit = static_cast<CVeskModuleActionOrbitalManeuver&>(*shot->GetActionModule());
    EXPECT_EQ(orbit.GetPath().count, 2);
    EXPECT_FALSE(orbit.GetPath().IsRunning());
}

TEST_F(OrbitalManeuverActionTest, TheEndOfTheFlightTimeEndsTheObjectAsItsLifeWould) {
    Maneuver(50, 300);
    m_records[0].lifeLength = 30; // 0.5 s
    CVeskDataBase* shot = Shot(0, {2000.0f, 100.0f, 2000.0f, 1.0f});
    auto& orbit = static_cast<CVeskModuleActionOrbitalManeuver&>(*shot->GetActionModule());
    orbit.StartUp();
    for (std::int32_t frame = 0; frame < 29; ++frame) orbit.UpdateFromMotion(nullptr);
    orbit.UpdateEarlyC();
    EXPECT_FALSE(IsMarked(shot));
    orbit.m_actionClock = 0.0f; // the flight's own time decides, not the clock
    orbit.UpdateFromMotion(nullptr);
    orbit.UpdateEarlyC();
    EXPECT_TRUE(orbit.ShouldEnd());
}

} // namespace
