/*
 * Tests how switch rules are attached to battle units, drawn from pools of limited size, and taken
 * away again when a unit is defeated. The fixture creates the switch manager and installs a
 * recorder as the battle services, so a test can read back which effect and sound handles were
 * stopped. A defeat on the stepping thread stops them at once, while one on another thread queues
 * the stops until they are flushed.
 */
#include "game/battle/Battle.h"
#include "game/battle/BattleServices.h"
#include "game/battle/scene/ArmySwitchMgr.h"
#include "tests/game/battle/scene/SceneBattleTest.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class StopRecorder : public IBattleServices {
public:
    void StopEffect(std::int32_t handle) override { effects.push_back(handle); }
    void StopSE(std::int32_t handle) override { sounds.push_back(handle); }
    std::vector<std::int32_t> effects, sounds;
};

class ArmySwitches : public SceneBattleTest {
protected:
    void SetUp() override {
        SceneBattleTest::SetUp();
        CArmySwitchMgr::Create();
        SetBattleServices(&stops_);
    }
    void TearDown() override {
        // The services point at a member of this fixture, so they are cleared before it goes away.
        SetBattleServices(nullptr);
        CArmySwitchMgr::Destroy();
        SceneBattleTest::TearDown();
    }
    static CArmySwitchMgr& switches() { return *CArmySwitchMgr::GetInstance(); }
    static CArmy* Unit(std::uint32_t slot, std::uint8_t kind) {
        CArmy* army = CBattle::GetInstance()->GetArmyOrNull(slot);
        // The kind in the key decides which pool the unit's switches come from, so it is set
        // before a switch is added.
        army->SetKey(CUnitKey::Make(1, kind));
        return army;
    }
    StopRecorder stops_;
};

TEST_F(ArmySwitches, ARuleOncePerUnitAndPoolsByKind) {
    CArmy* monster = Unit(30, CUnitKey::kAllyMonster);
    EXPECT_TRUE(switches().AddSwitch(monster, 200));
    EXPECT_FALSE(switches().AddSwitch(monster, 200)) << "the same rule twice";
    // Rules 201 to 248 add 48 to the one already held: 49 entries for slot 30, which leaves one in
    // the pool for slot 31.
    for (std::int32_t rule = 201; rule < 249; ++rule) ASSERT_TRUE(switches().AddSwitch(monster, rule));
    CArmy* other = Unit(31, CUnitKey::kAllyMonster);
    EXPECT_TRUE(switches().AddSwitch(other, 200)) << "the 50th of the ally-monster pool";
    EXPECT_FALSE(switches().AddSwitch(other, 201)) << "its pool is full";
    EXPECT_TRUE(switches().AddSwitch(Unit(32, CUnitKey::kEnemyMonster), 201)) << "another pool still has room";
    EXPECT_EQ(switches().CountSwitches(30), 49u);
    EXPECT_TRUE(switches().RemoveSwitches(monster, 210));
    EXPECT_FALSE(switches().RemoveSwitches(monster, 210));
    EXPECT_EQ(switches().CountSwitches(30), 48u);
    EXPECT_TRUE(switches().AddSwitch(other, 201)) << "the freed entry is taken again";
}

TEST_F(ArmySwitches, ADefeatStopsTheEffectsAndSoundsAtOnceOnTheSteppingThread) {
    CArmy* unit = Unit(12, CUnitKey::kEnemyMonster);
    ASSERT_TRUE(switches().AddSwitch(unit, 300));
    switches().AttachPlayback(static_cast<std::uint32_t>(switches().GetFirstEntry(12)), 17, 44);
    switches().AdvanceClock(0.5f);
    SArmySwitchInfo info[4];
    std::uint32_t count = 0;
    ASSERT_TRUE(switches().CollectSwitches(12, 255, info, 4, &count));
    ASSERT_EQ(count, 1u);
    EXPECT_FLOAT_EQ(info[0].elapsed, 0.5f);
    // Slots end at 535, so 536 is the first one refused.
    EXPECT_FALSE(switches().CollectSwitches(536, 255, info, 4, &count));
    EXPECT_TRUE(switches().RemoveUnit(unit));
    EXPECT_EQ(stops_.effects, std::vector<std::int32_t>{17});
    EXPECT_EQ(stops_.sounds, std::vector<std::int32_t>{44});
}

TEST_F(ArmySwitches, ADefeatOnTheWorkerLeavesTheStopsToTheSteppingThread) {
    CBattle::GetInstance()->Update(); // this thread steps the battle
    CArmy* unit = Unit(12, CUnitKey::kEnemyMonster);
    ASSERT_TRUE(switches().AddSwitch(unit, 300));
    switches().AttachPlayback(static_cast<std::uint32_t>(switches().GetFirstEntry(12)), 17, 44);
    std::thread worker([unit] { EXPECT_TRUE(CArmySwitchMgr::GetInstance()->RemoveUnit(unit)); });
    // Joining first means the recorder and the queue are read only after the worker has finished.
    worker.join();
    EXPECT_TRUE(stops_.effects.empty());
    // One effect and one sound wait, though the unit's entry itself is already gone.
    EXPECT_EQ(switches().GetDeferredStopCount(), 2u);
    EXPECT_EQ(switches().CountSwitches(12), 0u);
    switches().FlushDeferredStops();
    EXPECT_EQ(stops_.effects, std::vector<std::int32_t>{17});
    EXPECT_EQ(stops_.sounds, std::vector<std::int32_t>{44});
}

} // namespace
