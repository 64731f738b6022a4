// The burning bird: the free throw's five waypoints from the kind block, its curve's
// time at the record's speed, the flight along it, the trail shrinking over the last
// segment, and its end when the curve's time is over.
#include "tests/game/action/AttackObjectFixture.h"

#include "game/action/actions/BoomerangAction.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/model/ModelModuleBases.h"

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

namespace {

// A flat free throw of the boomerang: five points straight ahead and the return point,
// flown out and back; its time over, the thrower catches it.
class BoomerangActionTest : public AttackObjectTest {
protected:
    void SetUp() override {
        AttackObjectTest::SetUp();
        m_records[0].objectKind = 1; // kind block 5
        m_records[0].launchSpeed = 10;
        m_records[0].flagsB = 1u << 20;
        m_block = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(5));
        ASSERT_NE(m_block, nullptr);
        m_block[7] = 500;
        for (std::uint32_t i = 0; i < 5; ++i) m_block[9 + 2 * i] = static_cast<std::int32_t>(20 * (i + 1));
    }
    std::int32_t* m_block = nullptr;
};

TEST_F(BoomerangActionTest, AFlatThrowGoesOutAndBackAndIsCaught) {
    CVeskDataBase* shot = Shot(0, {2000.0f, 100.0f, 2000.0f, 1.0f}, {}, 60, -1, 61); // as a weapon shot makes it
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->GetStatusModule()->GetKind(), 61);
    auto& boomerang = static_cast<CVeskModuleActionBoomerang&>(*shot->GetActionModule());
    ASSERT_EQ(boomerang.GetUsedWaypoints(), 7);
    for (std::int32_t i = 1; i <= 5; ++i) {
        EXPECT_NEAR(boomerang.GetWaypoint(i).position.z, 2000.0f + 100.0f * static_cast<float>(i), 1e-2f) << i;
    }
    EXPECT_NEAR(boomerang.GetWaypoint(6).position.z, 2000.0f, 1e-2f); // the return point
    EXPECT_NE(boomerang.GetWaypoint(6).followHandle, kNoActorHandle);
    // 500 out and 500 back at 10 a frame: 100 frames.
    EXPECT_NEAR(boomerang.GetPath().clock.duration, 1000.0f / 600.0f, 1e-3f);
    // A flat throw: the thrower holds its throw pose by request bit 50 while it flies.
    const std::uint64_t hold = std::uint64_t{1} << 50;
    EXPECT_EQ(m_owner->GetActionModule()->m_requestFlags & (hold | hold >> 1), hold);

    const std::int32_t id = shot->GetStatusModule()->GetId();
    std::int32_t endedAt = -1;
    float farthest = 0.0f;
    for (std::int32_t frame = 0; frame < 200 && endedAt < 0; ++frame) {
        RunAllActionPhases();
        if (GetActorById(id) == nullptr) {
            endedAt = frame;
            break;
        }
        farthest = std::max(farthest, shot->GetPositionModule()->GetPosition().z);
    }
    EXPECT_GE(endedAt, 100);
    EXPECT_LE(endedAt, 104);
    EXPECT_EQ(m_owner->GetActionModule()->m_requestFlags & (hold | hold >> 1), 0u);
    // The fifth point is turned from the fourth towards the thrower from the first
    // frame on: the flight goes out to the fourth, 400 ahead.
    EXPECT_NEAR(farthest, 2400.0f, 1.0f);
}

TEST_F(BoomerangActionTest, AFlatThrowsLastBendKeepsItsLengthAndPointsAtTheReturnPoint) {
    // Points 100 apart along a climb of 30 degrees from the fourth point on: the fifth
    // lies beyond the fourth, away from the return point at the start.
    const std::int32_t pitches[5] = {0, -10, -20, -30, -30};
    for (std::uint32_t i = 0; i < 5; ++i) m_block[8 + 2 * i] = pitches[i];
    CVeskDataBase* shot = Shot(0, {2000.0f, 100.0f, 2000.0f, 1.0f}, {}, 60, -1, 61);
    auto& boomerang = static_cast<CVeskModuleActionBoomerang&>(*shot->GetActionModule());
    ASSERT_EQ(boomerang.GetUsedWaypoints(), 7);
    const auto length = [&](std::int32_t a, std::int32_t b) {
        const Vector4 p = boomerang.GetWaypoint(a).position, q = boomerang.GetWaypoint(b).position;
        return std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z));
    };
    const float before = length(4, 5);
    const float climb = boomerang.GetWaypoint(5).position.y - boomerang.GetWaypoint(4).position.y;
    boomerang.UpdateFromMotion(nullptr);
    EXPECT_NEAR(length(4, 5), before, 1e-2f);
    EXPECT_NEAR(boomerang.GetWaypoint(5).position.y - boomerang.GetWaypoint(4).position.y, climb, 1e-2f);
    EXPECT_NEAR(before, 100.0f, 1e-2f);
    EXPECT_GT(std::fabs(climb), 10.0f);
    // The return point lies behind the fourth point: the fifth now lies behind it too.
    EXPECT_LT(boomerang.GetWaypoint(5).position.z, boomerang.GetWaypoint(4).position.z - 50.0f);
    EXPECT_NEAR(boomerang.GetWaypoint(5).position.x, 2000.0f, 1e-2f);
}

TEST_F(BoomerangActionTest, AnArcThrowsLastBendFollowsAThrowerWhoStepsBackButNotOneWhoStepsOn) {
    m_block[0] = 1;
    const std::int32_t angles[5] = {-60, -30, 0, 30, 60};
    for (std::uint32_t i = 0; i < 5; ++i) {
        m_block[8 + 2 * i] = angles[i];
        m_block[9 + 2 * i] = 80;
    }
    struct Case {
        float ownerZ, shift;
    };
    // Points 4 and 5 lie 400 out at 30 and 60 degrees from the throw's start at the
    // thrower. A step 200 back leaves both ahead of their bearing from the thrower: they
    // are put back at their bearing and distance around it. A step on leaves them.
    const Case cases[] = {{800.0f, -200.0f}, {1200.0f, 0.0f}, {1000.0f, 0.0f}};
    for (const Case& c : cases) {
        m_owner->GetPositionModule()->Warp({1000.0f, 100.0f, 1000.0f, 1.0f});
        CVeskDataBase* shot = Shot(0, {1000.0f, 100.0f, 1000.0f, 1.0f}, {}, 60, -1, 61);
        auto& boomerang = static_cast<CVeskModuleActionBoomerang&>(*shot->GetActionModule());
        const Vector4 p4 = boomerang.GetWaypoint(4).position, p5 = boomerang.GetWaypoint(5).position;
        EXPECT_NEAR(p4.x, 1000.0f + 400.0f * 0.5f, 1e-2f);
        m_owner->GetPositionModule()->Warp({1000.0f, 100.0f, c.ownerZ, 1.0f});
        boomerang.UpdateFromMotion(nullptr);
        EXPECT_NEAR(boomerang.GetWaypoint(4).position.x, p4.x, 1e-2f) << c.ownerZ;
        EXPECT_NEAR(boomerang.GetWaypoint(4).position.z, p4.z + c.shift, 1e-2f) << c.ownerZ;
        EXPECT_NEAR(boomerang.GetWaypoint(5).position.z, p5.z + c.shift, 1e-2f) << c.ownerZ;
        EXPECT_NEAR(boomerang.GetWaypoint(5).position.y, 100.0f, 1e-2f) << c.ownerZ;
    }
}

TEST_F(BoomerangActionTest, TheReturnBendPointsItsSecondPointAtTheThrower) {
    CVeskDataBase* shot = Shot(0, {2000.0f, 100.0f, 2000.0f, 1.0f}, {}, 60, -1, 61);
    auto& boomerang = static_cast<CVeskModuleActionBoomerang&>(*shot->GetActionModule());
    std::int32_t* common = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(2));
    common[150] = 30;
    shot->GetPositionModule()->Warp({2300.0f, 100.0f, 2400.0f, 1.0f}); // out to the side and ahead
    boomerang.StartReturn();
    ASSERT_EQ(boomerang.GetUsedWaypoints(), 4);
    const Vector4 p1 = boomerang.GetWaypoint(1).position;
    // The length it was laid out with, before its height was evened between its
    // neighbours.
    const float d = boomerang.GetWaypoint(2).distance;
    boomerang.UpdateFromMotion(nullptr);
    const Vector4 q2 = boomerang.GetWaypoint(2).position, back = boomerang.GetWaypoint(3).position;
    const float e = std::sqrt((q2.x - p1.x) * (q2.x - p1.x) + (q2.y - p1.y) * (q2.y - p1.y) + (q2.z - p1.z) * (q2.z - p1.z));
    EXPECT_NEAR(e, d, 1e-2f);
    // Its heading from the first bend point is that point's heading to the thrower.
    EXPECT_NEAR(std::atan2(q2.x - p1.x, q2.z - p1.z), std::atan2(back.x - p1.x, back.z - p1.z), 1e-3f);
}

TEST_F(BoomerangActionTest, TheThrowerHearsTheCatchByItsStateBit) {
    CVeskDataBase* shot = Shot(0, {2000.0f, 100.0f, 2000.0f, 1.0f}, {}, 60, -1, 61);
    auto& boomerang = static_cast<CVeskModuleActionBoomerang&>(*shot->GetActionModule());
    std::int32_t frames = 0;
    for (; frames < 200 && !boomerang.IsCaught(); ++frames) boomerang.UpdateFromMotion(nullptr);
    // Its time over after 100 frames of 1/60 s (101 when the sum of the steps rounds low).
    EXPECT_GE(frames, 100);
    EXPECT_LE(frames, 101);
    boomerang.UpdateEarlyC();
    EXPECT_TRUE(IsMarked(shot));
    // Caught in the flat mode: state bit 11 of the thrower's action (the controller reads
    // and clears it in its next frame).
    EXPECT_NE(m_owner->GetActionModule()->m_stateFlags & (std::uint64_t{1} << 11), 0u);
}

// What the thrown weapon asks of its motion module.
class MotionEventsRecorder : public CVeskModuleMotionBase {
public:
    void SetMotion(MotionHolder holder, float frame, bool loop) override {
        played = holder != nullptr ? *holder : nullptr;
        playedAt = frame;
        looped = loop;
        ++events;
    }
    void SetKeepPosition(bool on) override { flagB = on ? 1 : 0; }
    const fzgl::CMotionData2* played = nullptr;
    float playedAt = -1.0f;
    bool looped = false;
    std::int32_t events = 0;
    std::int32_t flagB = -1;
};

TEST_F(BoomerangActionTest, TheWeaponPlaysTheMotionItsStatusReferenceNamesAtTheActionClock) {
    // Only its address is compared: the module under test never reads the motion.
    static const std::uint64_t motionStandIn = 0;
    const auto* motion = reinterpret_cast<const fzgl::CMotionData2*>(&motionStandIn);
    const fzgl::CMotionData2* const slotWithMotion = motion;
    const fzgl::CMotionData2* const emptySlot = nullptr;
    struct Case {
        const fzgl::CMotionData2* const* slot;
        bool plays;
    } const cases[] = {{nullptr, false}, {&emptySlot, false}, {&slotWithMotion, true}};
    for (const Case& c : cases) {
        S_VESK_SPAWN_REQUEST request = ShotRequest(0, {2000.0f, 100.0f, 2000.0f, 1.0f}, {}, 60, -1, 61);
        request.statusPointer = reinterpret_cast<std::uintptr_t>(c.slot);
        CVeskDataBase* shot = Actors().CreateFromSpawnRequest(request);
        ASSERT_NE(shot, nullptr);
        auto& boomerang = static_cast<CVeskModuleActionBoomerang&>(*shot->GetActionModule());
        for (std::int32_t i = 0; i < 12; ++i) boomerang.UpdateFromMotion(nullptr);
        MotionEventsRecorder recorder;
        boomerang.ApplyMotion(&recorder, false);
        if (c.plays) {
            EXPECT_EQ(recorder.events, 1);
            EXPECT_EQ(recorder.played, motion);
            EXPECT_FLOAT_EQ(recorder.playedAt, boomerang.GetActionTime());
            EXPECT_GT(recorder.playedAt, 0.0f);
            EXPECT_TRUE(recorder.looped);
            EXPECT_EQ(recorder.flagB, -1);
        } else {
            EXPECT_EQ(recorder.events, 0);
            EXPECT_EQ(recorder.flagB, 1);
        }
    }
}

TEST_F(BoomerangActionTest, AMirroredThrowLaysTheFivePointsOutInReverse) {
    m_block[1] = 1;
    CVeskDataBase* shot = Shot(0, {2000.0f, 100.0f, 2000.0f, 1.0f}, {}, 60, -1, 61);
    auto& boomerang = static_cast<CVeskModuleActionBoomerang&>(*shot->GetActionModule());
    for (std::int32_t i = 1; i <= 5; ++i) {
        EXPECT_NEAR(boomerang.GetWaypoint(i).position.z, 2000.0f + 100.0f * static_cast<float>(6 - i), 1e-2f) << i;
    }
    EXPECT_NEAR(boomerang.GetWaypoint(6).position.z, 2000.0f, 1e-2f);
}

} // namespace

namespace {

// The thrower (unit 5) on side 0, the target (unit 9) on side 1.
class BoomerangSidesWorld : public IActionWorld {
public:
    std::int32_t GetSideOfUnit(std::uint32_t index) const override { return index == 9 ? 1 : 0; }
    bool GetSideRecord(std::uint32_t side, std::uint32_t* id, std::uint32_t* hostileMask) const override {
        *id = side;
        *hostileMask = side == 0 ? 2u : 1u; // each side hostile to the other
        return true;
    }
};

// A throw at a unit in front of the thrower: the direct layout's three points around
// the aim point, and the arc layout reshaped each frame as the target moves.
class BoomerangTargetTest : public AttackObjectTest {
protected:
    void SetUp() override {
        AttackObjectTest::SetUp();
        SetActionWorld(&m_world);
        m_records[0].objectKind = 1; // kind block 5
        m_records[0].launchSpeed = 10;
        m_records[0].flagsB = 1u << 20;
        m_block = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(5));
        m_common = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(2));
        m_block[2] = 3000; // search range
        m_block[3] = 360;  // search angle: all round
        m_block[6] = 1;
        m_block[7] = 500;
        m_target = MakeUnit(0, 9);
    }
    CVeskModuleActionBoomerang& Throw(const Vector4& targetAt) {
        m_target->GetPositionModule()->Warp(targetAt);
        RunAllActionPhases(); // the units join their update group, where searches look
        CVeskDataBase* shot = Shot(0, {1000.0f, 0.0f, 1000.0f, 1.0f}, {}, 60, -1, 61);
        EXPECT_NE(shot, nullptr);
        return static_cast<CVeskModuleActionBoomerang&>(*shot->GetActionModule());
    }
    std::int32_t* m_block = nullptr;
    void TearDown() override {
        SetActionWorld(nullptr);
        AttackObjectTest::TearDown();
    }
    BoomerangSidesWorld m_world;
    std::int32_t* m_common = nullptr;
    CVeskDataBase* m_target = nullptr;
};

TEST_F(BoomerangTargetTest, ABurningBirdFliesItsFreeCurveWithATargetInFront) {
    m_block[18] = 1; // the record makes a burning bird
    m_target->GetPositionModule()->Warp({1000.0f, 100.0f, 1400.0f, 1.0f});
    RunAllActionPhases();
    CVeskDataBase* bird = Shot(0, {1000.0f, 100.0f, 1000.0f, 1.0f});
    ASSERT_NE(bird, nullptr);
    ASSERT_EQ(bird->GetStatusModule()->GetKind(), 65);
    const auto& flight = static_cast<const CVeskModuleActionBurningBird&>(*bird->GetActionModule());
    EXPECT_EQ(flight.GetFlightState(), CVeskModuleActionBoomerang::kFreeThrow);
    EXPECT_EQ(flight.GetTarget(), nullptr);
    m_block[18] = 0;
}

TEST_F(BoomerangTargetTest, ADirectThrowAimsAtTheTargetOrTheLeastDistanceAlongItsBearing) {
    struct Case {
        float targetZ;
        float aimZ, reference;
    };
    // The least distance 100: a target 400 ahead is aimed at itself, one 50 ahead at a
    // point 100 ahead.
    m_common[146] = 100;
    const Case cases[] = {{1400.0f, 1400.0f, 400.0f}, {1050.0f, 1100.0f, 100.0f}};
    for (const Case& c : cases) {
        CVeskModuleActionBoomerang& boomerang = Throw({1000.0f, 0.0f, c.targetZ, 1.0f});
        ASSERT_EQ(boomerang.GetFlightState(), CVeskModuleActionBoomerang::kTargeted) << c.targetZ;
        EXPECT_EQ(boomerang.GetTarget(), m_target);
        ASSERT_EQ(boomerang.GetUsedWaypoints(), 5); // start, three around the aim, return
        EXPECT_FLOAT_EQ(boomerang.GetReferenceDistance(), c.reference);
        const float u = c.reference * 0.25f;
        const float h = boomerang.GetWaypoint(1).position.y;
        EXPECT_NEAR(boomerang.GetWaypoint(1).position.z, c.aimZ, 1e-2f) << c.targetZ;
        EXPECT_NEAR(boomerang.GetWaypoint(2).position.z, c.aimZ + u, 1e-2f) << c.targetZ;
        EXPECT_NEAR(boomerang.GetWaypoint(2).position.y, h + u, 1e-2f) << c.targetZ;
        EXPECT_NEAR(boomerang.GetWaypoint(3).position.z, c.aimZ, 1e-2f) << c.targetZ;
        EXPECT_NEAR(boomerang.GetWaypoint(3).position.y, h + 2.0f * u, 1e-2f) << c.targetZ;
        EXPECT_NEAR(boomerang.GetWaypoint(1).distance, c.reference, 1e-2f); // from waypoint 0 at the owner
    }
}

TEST_F(BoomerangTargetTest, AnArcThrowAtATargetOnTheThrowerWithNoLeastDistanceKeepsFinitePoints) {
    m_block[0] = 1; // arc mode
    m_common[146] = 0;
    CVeskModuleActionBoomerang& boomerang = Throw({1000.0f, 0.0f, 1000.0f, 1.0f});
    ASSERT_EQ(boomerang.GetFlightState(), CVeskModuleActionBoomerang::kTargeted);
    EXPECT_FLOAT_EQ(boomerang.GetReferenceDistance(), 0.0f);
    m_target->GetPositionModule()->Warp({1000.0f, 0.0f, 1300.0f, 1.0f}); // it walks away
    boomerang.UpdateFromMotion(nullptr);
    for (std::int32_t i = 0; i < CVeskModuleActionBoomerang::kWaypointCount; ++i) {
        const Vector4& p = boomerang.GetWaypoint(i).position;
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
    }
}

TEST_F(BoomerangTargetTest, AnArcThrowGrowsWithTheTargetsDistance) {
    m_block[0] = 1;
    m_block[4] = 60; // spread 30 degrees each side
    m_common[146] = 100;
    CVeskModuleActionBoomerang& boomerang = Throw({1000.0f, 0.0f, 1400.0f, 1.0f});
    ASSERT_EQ(boomerang.GetFlightState(), CVeskModuleActionBoomerang::kTargeted);
    ASSERT_EQ(boomerang.GetUsedWaypoints(), 6); // start, A, L, R, B, return
    // L and R 400 out at -30 and +30 degrees; A and B half their gap further out and
    // half their forward distance back.
    const float s = 400.0f * std::sin(30.0f * 0.017453292f), f = 400.0f * std::cos(30.0f * 0.017453292f);
    EXPECT_NEAR(boomerang.GetWaypoint(2).position.x, 1000.0f - s, 1e-2f);
    EXPECT_NEAR(boomerang.GetWaypoint(2).position.z, 1000.0f + f, 1e-2f);
    EXPECT_NEAR(boomerang.GetWaypoint(1).position.x, 1000.0f - 2.0f * s, 1e-2f);
    EXPECT_NEAR(boomerang.GetWaypoint(1).position.z, 1000.0f + f * 0.5f, 1e-2f);
    EXPECT_NEAR(boomerang.GetWaypoint(4).position.x, 1000.0f + 2.0f * s, 1e-2f);
    // The target twice as far: the points twice as far from waypoint 0.
    m_target->GetPositionModule()->Warp({1000.0f, 0.0f, 1800.0f, 1.0f});
    boomerang.UpdateFromMotion(nullptr);
    const Vector4& r = boomerang.GetWaypoint(3).position;
    EXPECT_NEAR(r.x, 1000.0f + 2.0f * s, 1.0f);
    EXPECT_NEAR(r.z, 1000.0f + 2.0f * f, 1.0f);
}

} // namespace

namespace {

TEST_F(BoomerangActionTest, TwoThrownInOneAttackFlyForTheLongerDurationAndTurnBackTogether) {
    m_records[1] = m_records[0];
    m_records[1].launchSpeed = 5; // twice as long: 200 frames
    CVeskDataBase* fast = Shot(0, {2000.0f, 100.0f, 2000.0f, 1.0f}, {}, 60, -1, 61);
    CVeskDataBase* slow = Shot(1, {2000.0f, 100.0f, 2000.0f, 1.0f}, {}, 60, -1, 61);
    ASSERT_NE(fast, nullptr);
    ASSERT_NE(slow, nullptr);
    auto& a = static_cast<CVeskModuleActionBoomerang&>(*fast->GetActionModule());
    auto& b = static_cast<CVeskModuleActionBoomerang&>(*slow->GetActionModule());
    EXPECT_NEAR(a.GetPath().clock.duration, 1000.0f / 600.0f, 1e-3f);
    EXPECT_NEAR(b.GetPath().clock.duration, 1000.0f / 300.0f, 1e-3f);
    for (std::int32_t frame = 0; frame < 3; ++frame) RunAllActionPhases(); // the pairs are made at the frame end
    EXPECT_NEAR(a.GetPath().clock.duration, 1000.0f / 300.0f, 1e-3f);
    EXPECT_NEAR(b.GetPath().clock.duration, 1000.0f / 300.0f, 1e-3f);
    // One turns back: the other follows in its next update.
    a.StartReturn();
    ASSERT_EQ(a.GetFlightState(), CVeskModuleActionBoomerang::kReturning);
    b.Update(0);
    EXPECT_EQ(b.GetFlightState(), CVeskModuleActionBoomerang::kReturning);
}

} // namespace

namespace {

// A thrown object resting on the ground has touched it: the attack object's end rule
// takes it at its first closing step unless its record leaves the ground test out. A
// real throw starts at the thrower's hand, above the ground.
TEST_F(BoomerangTargetTest, AThrowFromTheGroundEndsByTheGroundRuleUnlessTheRecordLeavesItOut) {
    struct Case {
        float y;
        std::uint32_t flagsB;
        bool lives;
    };
    const Case cases[] = {{0.0f, 1u << 20, false}, {0.0f, (1u << 20) | (1u << 8), true}, {100.0f, 1u << 20, true}};
    for (const Case& c : cases) {
        m_records[0].flagsB = c.flagsB;
        m_owner->GetPositionModule()->Warp({1000.0f, c.y, 1000.0f, 1.0f});
        m_target->GetPositionModule()->Warp({1000.0f, c.y, 1400.0f, 1.0f});
        RunAllActionPhases();
        CVeskDataBase* shot = Shot(0, {1000.0f, c.y, 1000.0f, 1.0f}, {}, 60, -1, 61);
        ASSERT_NE(shot, nullptr);
        ASSERT_EQ(static_cast<CVeskModuleActionBoomerang&>(*shot->GetActionModule()).GetFlightState(),
                  CVeskModuleActionBoomerang::kTargeted);
        const std::int32_t id = shot->GetStatusModule()->GetId();
        for (std::int32_t frame = 0; frame < 5; ++frame) RunAllActionPhases();
        EXPECT_EQ(GetActorById(id) != nullptr, c.lives) << c.y << " " << c.flagsB;
    }
}

// A hit on the locked target by one boomerang of an attack counts for every member:
// the others stop reshaping towards it.
TEST_F(BoomerangTargetTest, AHitOnTheTargetMarksEveryBoomerangOfTheAttack) {
    m_block[0] = 1; // arc mode, reshaped as the target moves
    m_block[4] = 60;
    m_common[146] = 100;
    m_owner->GetPositionModule()->Warp({1000.0f, 100.0f, 1000.0f, 1.0f});
    m_target->GetPositionModule()->Warp({1000.0f, 100.0f, 1400.0f, 1.0f});
    RunAllActionPhases();
    CVeskDataBase* first = Shot(0, {1000.0f, 100.0f, 1000.0f, 1.0f}, {}, 60, -1, 61);
    CVeskDataBase* second = Shot(0, {1000.0f, 100.0f, 1000.0f, 1.0f}, {}, 60, -1, 61);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    auto& a = static_cast<CVeskModuleActionBoomerang&>(*first->GetActionModule());
    auto& b = static_cast<CVeskModuleActionBoomerang&>(*second->GetActionModule());
    for (std::int32_t frame = 0; frame < 3; ++frame) RunAllActionPhases(); // the pairs are made at the frame end
    ASSERT_NE(GetActorById(second->GetStatusModule()->GetId()), nullptr);
    a.RegisterHit(5); // not the target: nothing for the group
    EXPECT_FALSE(b.IsTargetHit());
    a.RegisterHit(9);
    EXPECT_TRUE(a.IsTargetHit());
    EXPECT_TRUE(b.IsTargetHit());
    // Marked, the second no longer follows the target.
    const Vector4 before = b.GetWaypoint(3).position;
    m_target->GetPositionModule()->Warp({1000.0f, 100.0f, 1800.0f, 1.0f});
    b.UpdateFromMotion(nullptr);
    EXPECT_NEAR(b.GetWaypoint(3).position.z, before.z, 1e-3f);
}

} // namespace
