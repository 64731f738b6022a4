#include "tests/game/battle/scene/EventScriptTestWorld.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

constexpr float kHalfTurn = 3.14159265f;

using EventUnitTest = EventScriptWorld;

TEST_F(EventUnitTest, ReferencesResolveByKindAndRange) {
    Place(3, CUnitKey::Make(4, 0));
    Place(5, CUnitKey::Make(4, 0)); // a second one of the id: the first slot wins
    Place(7, CUnitKey::Make(150, 1));
    CArmy& removed = Place(9, CUnitKey::Make(6, 0));
    removed.SetFlags(1ull << 6);
    S_SPAWN_POINT* point = battle().GetSpawnPointRecord(2);
    point->kind = 1;
    point->guardianSlot = 7;
    mgr().m_registers[15] = 5;
    struct Case {
        std::int32_t kind, index;
        std::uint32_t slot; // 536: nothing found
    };
    for (const Case& k : {Case{0, 4, 3}, Case{1, 150, 7}, Case{2, 2, 7}, Case{3, 15, 5}, Case{0, 6, 536},
                          Case{0, 100, 536}, Case{1, 200, 536}, Case{2, 3, 536}, Case{2, 64, 536}, Case{3, 16, 536},
                          Case{4, 0, 536}, Case{-1, 0, 536}}) {
        const CArmy* unit = mgr().FindUnit(k.kind, k.index);
        EXPECT_EQ(unit != nullptr ? unit->GetSlot() : 536u, k.slot) << k.kind << " " << k.index;
    }
    // Family 100 is the controlled unit, found only when it is a family unit.
    services_.controlledSlot = 3;
    ASSERT_NE(mgr().FindFamilyUnit(100), nullptr);
    EXPECT_EQ(mgr().FindFamilyUnit(100)->GetSlot(), 3u);
    services_.controlledSlot = 7;
    EXPECT_EQ(mgr().FindFamilyUnit(100), nullptr);
    // The main character and the partner follow the game data's byte.
    Place(11, CUnitKey::Make(11, 0));
    Place(12, CUnitKey::Make(0, 0));
    EXPECT_EQ(mgr().FindMainCharacter()->GetSlot(), 12u);
    services_.mainByte = 1;
    EXPECT_EQ(mgr().FindMainCharacter()->GetSlot(), 11u);
    EXPECT_EQ(mgr().FindPartner()->GetSlot(), 12u);
    services_.hasGameData = false;
    EXPECT_EQ(mgr().FindPartner(), nullptr);
}

TEST_F(EventUnitTest, WalksReachEachWaypointInTurn) {
    CArmy& unit = Place(10, CUnitKey::Make(1, 0));
    // Already within 50 of the target: done in the first update.
    mgr().AddMoveTrack({30.0f, 0.0f, 30.0f, 1.0f}, &unit, 0);
    mgr().RunCommands();
    EXPECT_EQ(mgr().m_moveTracks.GetCount(), 0);

    mgr().AddMoveTrack({0.0f, 0.0f, 1000.0f, 1.0f}, &unit, 0);
    mgr().AddMoveTrack({1000.0f, 0.0f, 1000.0f, 1.0f}, &unit, 0); // appended to the same track
    ASSERT_EQ(mgr().m_moveTracks.GetCount(), 1);
    EXPECT_EQ(mgr().m_moveTracks[0].count, 2u);
    mgr().RunCommands();
    EXPECT_TRUE(services_.Called("InputAngle 10 0")); // heading for the first target
    unit.SetPosition({0.0f, 0.0f, 990.0f, 1.0f});
    services_.calls.clear();
    mgr().RunCommands();
    EXPECT_EQ(mgr().m_moveTracks[0].count, 1u);
    mgr().RunCommands();
    EXPECT_TRUE(services_.Called("InputAngle 10 1.6")); // then for the second
    unit.SetPosition({990.0f, 0.0f, 1000.0f, 1.0f});
    mgr().RunCommands();
    EXPECT_EQ(mgr().m_moveTracks.GetCount(), 0);
}

TEST_F(EventUnitTest, ATurnTakesFortyFramesAndKeepsTheStepOfItsAppending) {
    CArmy& unit = Place(10, CUnitKey::Make(1, 0));
    unit.SetDirection(0.0f);
    // Facing +x is a quarter turn from +z: a fortieth of it each update.
    mgr().AddMoveTrack({1000.0f, 0.0f, 0.0f, 1.0f}, &unit, 1);
    EXPECT_NEAR(mgr().m_moveTracks[0].waypoints[0].turnStep, kHalfTurn / 2.0f / 40.0f, 1e-5f);
    int updates = 0;
    while (mgr().m_moveTracks.GetCount() != 0 && updates < 100) {
        mgr().RunCommands();
        ++updates;
    }
    // The last step lands within 0.05 of the heading: 39 of the 40 fortieths.
    EXPECT_EQ(updates, 39);

    // Facing the target already: done in the first update.
    mgr().AddMoveTrack({1000.0f, 0.0f, 0.0f, 1.0f}, &unit, 1);
    mgr().RunCommands();
    EXPECT_EQ(mgr().m_moveTracks.GetCount(), 0);

    // A turn behind a walk takes its step from the yaw at the time it was appended.
    unit.SetDirection(0.0f);
    mgr().AddMoveTrack({0.0f, 0.0f, 1000.0f, 1.0f}, &unit, 0);
    mgr().AddMoveTrack({-1000.0f, 0.0f, 1000.0f, 1.0f}, &unit, 1);
    EXPECT_NEAR(mgr().m_moveTracks[0].waypoints[1].turnStep, -kHalfTurn / 2.0f / 40.0f, 1e-5f);
}

TEST_F(EventUnitTest, MoveTrackListAndWaypointsDropWhenFull) {
    for (std::uint32_t i = 0; i < 36; ++i) {
        CArmy& unit = Place(20 + i, CUnitKey::Make(static_cast<std::uint16_t>(i), 0));
        mgr().AddMoveTrack({5000.0f, 0.0f, 0.0f, 1.0f}, &unit, 0);
    }
    EXPECT_EQ(mgr().m_moveTracks.GetCount(), 35);
    for (int i = 0; i < 25; ++i) mgr().AddMoveTrack({5000.0f, 0.0f, 0.0f, 1.0f}, &battle().GetArmy(20), 0);
    EXPECT_EQ(mgr().m_moveTracks[0].count, 20u);
    mgr().AddMoveTrack({0.0f, 0.0f, 0.0f, 1.0f}, nullptr, 0);
    EXPECT_EQ(mgr().m_moveTracks.GetCount(), 35);
}

TEST_F(EventUnitTest, IdleGroupsFireEveryIntervalPlusOneUpdates) {
    Place(10, CUnitKey::Make(30, 2), 0.0f, 0.0f, 1);
    Place(11, CUnitKey::Make(30, 2), 0.0f, 0.0f, 1).SetFlags(0x4000); // hidden: left out
    ASSERT_TRUE(mgr().m_idleMotions.Add(EventIdleMotionGroup{1, 30, 77, 2, 3, 0}));
    auto motions = [&] {
        return std::count(services_.calls.begin(), services_.calls.end(), std::string("Motion 10 77"));
    };
    mgr().UpdateIdleMotions();
    mgr().UpdateIdleMotions();
    EXPECT_EQ(motions(), 0);
    mgr().UpdateIdleMotions(); // the third update: three picks of the one unit
    EXPECT_EQ(motions(), 3);
    EXPECT_FALSE(services_.Called("Motion 11 77"));
    // With nothing matching the group keeps trying.
    ASSERT_TRUE(mgr().m_idleMotions.Add(EventIdleMotionGroup{0, 99, 5, 0, 1, 0}));
    mgr().UpdateIdleMotions();
    EXPECT_EQ(mgr().m_idleMotions[1].timer, 0u);
}

TEST_F(EventUnitTest, DeferredSpawnsRequestTheirMotionOnTheNewUnit) {
    ASSERT_TRUE(mgr().m_deferredSpawns.Add(EventDeferredSpawn{1, {5.0f, 0.0f, 6.0f, 1.0f}, 0.5f, 7u | (2u << 16), 88}));
    ASSERT_TRUE(mgr().m_deferredSpawns.Add(EventDeferredSpawn{0, {1.0f, 0.0f, 2.0f, 1.0f}, 0.0f, 8u | (2u << 16), 0xFFFFFFFFu}));
    mgr().UpdateDeferredSpawns();
    EXPECT_EQ(mgr().m_deferredSpawns.GetCount(), 0);
    EXPECT_TRUE(services_.Called("Motion 120 88"));
    EXPECT_FALSE(services_.Called("Motion 121 -1"));
    EXPECT_TRUE(battle().GetArmy(521).IsActive());
}

TEST_F(EventUnitTest, UnitReadyWaitsForTheSpawnedActorsModel) {
    fixtures::EventScriptWriter w;
    w.Command(1, {3});
    w.WaitFor(0);
    w.Command(4, {12});
    Load(w);
    services_.modelsValid = false;
    ASSERT_TRUE(mgr().RequestScript(0, 0, 0xFFFFFFFFu));
    mgr().m_keepEventUnits = 0;
    for (int i = 0; i < 4; ++i) mgr().Update();
    EXPECT_FALSE(services_.Called("BGM 12 1 0 0"));
    services_.modelsValid = true;
    mgr().Update();
    EXPECT_TRUE(services_.Called("BGM 12 1 0 0"));
    EXPECT_TRUE(services_.Called("Remove 520"));
}

} // namespace
