// The small devices' requests, timings and edge cases: the gust's push, the water's rise
// and fall, the aiming trap's hold, the intercept's fall, the rolling-stone machine's
// cycle and breaks, and the environment-map switch.
#include "game/stage/GimmickSmallDevices.h"
#include "game/stage/GimmickObjectMoves.h"
#include "game/stage/StageEnvMapSet.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tests/game/stage/GimmickGroupFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

// Timings below are counted in these steps, so one second is 60 updates.
constexpr float kDeviceStep = 1.0f / 60.0f;

// Puts one device on its own object group, initialised and started, so a test can begin with
// requests. The fixture is declared before the device because InitFromData is given the address of
// its group: members are built in order and destroyed in reverse, so the group outlives the
// device.
template <class T>
struct SDevice {
    SGimmickGroupFixture fixture;
    T device;
    SDevice(std::int32_t type, std::uint32_t objects) : fixture(objects) {
        device.type = type;
        device.InitFromData(&fixture.group);
        device.Start();
    }
    // Adds up steps until the asked time is reached. The slack of 1e-4 absorbs the rounding of the
    // summed floats, which could otherwise add one update too many: Run(1.5f) is 90 updates,
    // Run(5.0f) is 300.
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += kDeviceStep) device.Update(kDeviceStep);
    }
};

TEST(GimmickSmallDevices, RequestsMapOntoEachKindsStates) {
    struct SCase {
        const char* name;
        CGimmickBasic* g;
        std::int32_t request;
        bool taken;
        std::int32_t to;
    };
    // One device of each kind serves both tables, which hold pointers to them, so they must stay
    // alive to the end of the test. The second argument is the number of objects in the group.
    SDevice<CGimmickWater> water(28, 1);
    SDevice<CGimmickGust> gust(43, 1);
    SDevice<CGimmickAiming> aiming(36, 1);
    SDevice<CGimmickIntercept> intercept(22, 3);
    SDevice<CGimmickRollingStoneDevice> machine(24, 4);
    // In order: each row starts from the state the previous one left.
    const SCase cases[] = {
        {"water raise at once", &water.device, 1, true, 2}, {"water fall", &water.device, 2, true, 3},
        {"water rise while falling", &water.device, 3, true, 3}, {"water low at once", &water.device, 0, true, 0},
        {"water outside", &water.device, 4, true, 4}, {"water past the table", &water.device, 5, false, 4},
        {"gust on", &gust.device, 1, true, 1}, {"gust past", &gust.device, 2, false, 1}, {"gust off", &gust.device, 0, true, 0},
        {"aim disarmed idle", &aiming.device, 0, true, 0}, {"aim arm", &aiming.device, 1, true, 1},
        {"aim past", &aiming.device, 2, false, 1},
        {"intercept disable", &intercept.device, 3, true, 3}, {"disabled ignores a fall", &intercept.device, 1, true, 3},
        {"disabled ignores fallen", &intercept.device, 2, true, 3}, {"back standing", &intercept.device, 0, true, 0},
        {"fallen at once", &intercept.device, 2, true, 2},
        {"machine run", &machine.device, 1, true, 1}, {"machine quiet hide", &machine.device, 3, true, 2},
        {"broken refuses to run", &machine.device, 1, false, 2}, {"restored", &machine.device, 0, true, 0},
        {"machine past", &machine.device, 4, false, 0},
    };
    // Request numbers are not state numbers, and a taken request need not change anything. Water
    // request 1 leads to state 2, and request 3 on a falling water returns true while the state
    // stays 3. So the answer and the state are checked separately.
    for (const SCase& c : cases) {
        EXPECT_EQ(c.g->RequestState(c.request), c.taken) << c.name;
        EXPECT_EQ(c.g->state, c.to) << c.name;
    }
    struct SAnswer {
        const char* name;
        CGimmickBasic* g;
        std::int32_t state;
        bool answers[5];
    };
    // The columns are request numbers as passed to IsInState. A resting state answers to both ways
    // of reaching it: water in state 0 says yes to 0 (low at once) and to 2 (fall), while rising
    // water says yes to none.
    const SAnswer answers[] = {
        {"water low", &water.device, 0, {true, false, true, false, false}},
        {"water rising", &water.device, 1, {false, false, false, false, false}},
        {"water raised", &water.device, 2, {false, true, false, true, false}},
        {"water external", &water.device, 4, {false, false, false, false, true}},
        {"aim triggered", &aiming.device, 2, {false, false, false, false, false}},
        {"intercept falling", &intercept.device, 1, {false, false, false, false, false}},
        {"intercept fallen", &intercept.device, 2, {false, true, true, false, false}},
        {"machine broken", &machine.device, 2, {false, false, true, true, false}},
    };
    for (const SAnswer& a : answers) {
        // The state is written straight into the field, so IsInState is tested apart from the
        // transitions. Asking up to 4 also covers numbers past the end of the shorter kinds, which
        // must answer false.
        a.g->state = a.state;
        for (std::int32_t r = 0; r < 5; ++r) EXPECT_EQ(a.g->IsInState(r), a.answers[r]) << a.name << " asked " << r;
    }
}

TEST(GimmickSmallDevices, TheGustPushesFullyNearItsOriginAndEasesToNothingAtItsEnd) {
    SDevice<CGimmickGust> gust(43, 1);
    // The block is filled in by hand. Width is the full width, so a point may lie up to 200 to
    // either side of the axis.
    gust.device.hasParameters = true;
    gust.device.width = 400.0f;
    gust.device.length = 3000.0f;
    const Vector4 still{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 push{}, copy{};
    EXPECT_FALSE(gust.device.GetStandPoint(&push, &copy, Vector4{0.0f, 0.0f, 500.0f, 1.0f}, still, 0)) << "off";
    ASSERT_TRUE(gust.device.RequestState(1));
    EXPECT_EQ(gust.device.effectsStopped, 1u) << "its effects wait for the first update in view";
    // The speeds in the table are built on the strength found after this update.
    gust.device.Update(0.1f);
    EXPECT_FLOAT_EQ(gust.device.strength, 150.0f);
    // The push is full up to 1,000 from the origin, then follows a quarter cosine over the rest of
    // the length. At 2,000 of 3,000 that is (2000 - 1000) / (3000 - 1000) = 0.5 of the span, so
    // 150 * cos(pi/4), about 106. At 3,000 the cosine is zero, yet the point still counts as
    // inside.
    struct SCase {
        Vector4 at;
        Vector4 velocity;
        bool inside;
        float speed;
    } cases[] = {
        {{0.0f, 0.0f, 500.0f, 1.0f}, still, true, 150.0f},
        {{200.0f, 0.0f, 500.0f, 1.0f}, still, true, 150.0f}, // on the side edge
        {{200.5f, 0.0f, 500.0f, 1.0f}, still, false, 0.0f},
        {{0.0f, 0.0f, -1.0f, 1.0f}, still, false, 0.0f},
        {{0.0f, 0.0f, 2000.0f, 1.0f}, still, true, 150.0f * std::cos(kGimmickPi / 4.0f)},
        {{0.0f, 0.0f, 3000.0f, 1.0f}, still, true, 0.0f},
        // A faster mover keeps its own speed near the origin, not beyond 1,000.
        {{0.0f, 0.0f, 500.0f, 1.0f}, {0.0f, 0.0f, 400.0f, 0.0f}, true, 400.0f},
        {{0.0f, 0.0f, 2000.0f, 1.0f}, {0.0f, 0.0f, 400.0f, 0.0f}, true, 150.0f * std::cos(kGimmickPi / 4.0f)},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(gust.device.GetStandPoint(&push, &copy, c.at, c.velocity, 0), c.inside) << c.at.x << "," << c.at.z;
        if (c.inside) {
            EXPECT_NEAR(push.z, c.speed, 1e-3f) << c.at.z;
            EXPECT_EQ(copy.z, push.z);
        }
    }
    // Shorter than 1,000 (and exactly 1,000): no eased span, so only a mover's own speed.
    for (float length : {500.0f, 1000.0f}) {
        gust.device.length = length;
        // The return value tells whether the point is in reach, not whether it is pushed: here it
        // is true with a push of zero.
        ASSERT_TRUE(gust.device.GetStandPoint(&push, &copy, Vector4{0.0f, 0.0f, 200.0f, 1.0f}, still, 0));
        EXPECT_FLOAT_EQ(push.z, 0.0f) << length;
        // The mover's speed is the length of its velocity, turned along the gust: 30 along x and
        // 40 along z give 50 in push.z.
        ASSERT_TRUE(gust.device.GetStandPoint(&push, &copy, Vector4{0.0f, 0.0f, 200.0f, 1.0f}, Vector4{30.0f, 0.0f, 40.0f, 0.0f}, 0));
        EXPECT_FLOAT_EQ(push.z, 50.0f) << length;
    }
    // The default block (width and length 0): only the origin's axis at z 0.
    gust.device.width = gust.device.length = 0.0f;
    // The bounds are inclusive, so an area of no size still holds its own origin, and a height of
    // 7 does not put the point outside.
    EXPECT_TRUE(gust.device.GetStandPoint(&push, &copy, Vector4{0.0f, 7.0f, 0.0f, 1.0f}, still, 0));
    EXPECT_FALSE(gust.device.GetStandPoint(&push, &copy, Vector4{0.1f, 0.0f, 0.0f, 1.0f}, still, 0));
}

TEST(GimmickSmallDevices, WaterRisesAndFallsOverThreeSecondsAndOnlyTheOutsideStateTakesAHeight) {
    SDevice<CGimmickWater> water(28, 2);
    water.device.raisedLevel = 300.0f;
    const float low = water.device.lowLevel;
    // Refused in the low state, and the refusal must leave the objects where they are.
    EXPECT_FALSE(water.device.SetLevelHeight(50.0f));
    EXPECT_EQ(water.fixture.objects[1].position.y, low);
    ASSERT_TRUE(water.device.RequestState(3));
    water.Run(1.5f);
    // The rise is eased, not linear. Halfway through, the fraction is 1 - cos(pi/4), about 0.29,
    // so with a low level of 0 the water would stand near 88 of 300. The tolerance of 0.5 leaves
    // room for the stepping.
    EXPECT_NEAR(water.fixture.objects[0].position.y, low + (300.0f - low) * (1.0f - std::cos(kGimmickPi / 4.0f)), 0.5f);
    std::uint8_t record[16] = {};
    // The extra step carries the total past three seconds, so rounding in the summed time cannot
    // leave the rise one update short.
    water.Run(1.5f + kDeviceStep);
    EXPECT_EQ(water.device.state, 2);
    EXPECT_FLOAT_EQ(water.fixture.objects[1].position.y, 300.0f);
    ASSERT_TRUE(water.device.RequestState(2));
    ASSERT_TRUE(water.device.SaveState(record));
    EXPECT_EQ(ReadGimmickWord(record, 0), 0u) << "a falling water is saved low";
    water.Run(3.0f + kDeviceStep);
    EXPECT_EQ(water.device.state, 0);
    EXPECT_FLOAT_EQ(water.fixture.objects[0].position.y, low) << "the fall lands exactly on the low level";
    ASSERT_TRUE(water.device.RequestState(4));
    EXPECT_TRUE(water.device.SetLevelHeight(-40.0f));
    EXPECT_FLOAT_EQ(water.fixture.objects[1].position.y, -40.0f);
    EXPECT_FALSE(water.device.SaveState(nullptr));
}

TEST(GimmickSmallDevices, TheAimingTrapHoldsSixSecondsAndLoadsArmed) {
    SDevice<CGimmickAiming> trap(36, 1);
    EXPECT_FALSE(trap.device.DealsDamage(0, 0, 0));
    ASSERT_TRUE(trap.device.RequestState(1));
    EXPECT_TRUE(trap.device.DealsDamage(0, 0, 0));
    // The model carries no kind-1 attachment: nothing to aim with.
    EXPECT_EQ(trap.device.TargetId(), -1);
    // With no target to aim with, a touch leaves the trap armed. That is why the triggered state
    // is set directly below.
    trap.device.OnTouch(0, 3);
    EXPECT_EQ(trap.device.state, 1);
    ASSERT_TRUE(trap.device.SetState(2));
    EXPECT_FALSE(trap.device.RequestState(0)) << "a triggered trap cannot be disarmed";
    // The two runs bracket the hold: 354 updates end just before six seconds, and 12 more pass it.
    trap.Run(5.9f);
    EXPECT_EQ(trap.device.state, 2);
    std::uint8_t record[16] = {};
    ASSERT_TRUE(trap.device.SaveState(record));
    trap.Run(0.2f);
    EXPECT_EQ(trap.device.state, 1) << "re-armed after 6 s";
    // The record was taken 5.9 s into the hold. A fresh trap shows that loading arms it at once
    // instead of resuming the hold.
    SDevice<CGimmickAiming> loaded(36, 1);
    ASSERT_TRUE(loaded.device.LoadState(record));
    EXPECT_EQ(loaded.device.state, 1);
}

TEST(GimmickSmallDevices, TheInterceptFallsBelowOneDurabilityAndIsSavedFallen) {
    SDevice<CGimmickIntercept> intercept(22, 3);
    EXPECT_TRUE(intercept.device.CanBeAttacked(0, 0, 5));
    intercept.device.hp = 0.5f;
    // Durability is examined in Update, so lowering it by hand takes effect here.
    intercept.device.Update(kDeviceStep);
    EXPECT_EQ(intercept.device.state, 1);
    EXPECT_NE(intercept.fixture.objects[1].flags & SStageObject::kHidden, 0u) << "its second object broke";
    std::uint8_t record[16] = {};
    ASSERT_TRUE(intercept.device.SaveState(record));
    // Word 0 of the record is the state to come back in, the end of the fall and not the fall
    // itself; the durability is stored as the float at index 2.
    EXPECT_EQ(ReadGimmickWord(record, 0), 2u);
    EXPECT_FLOAT_EQ(ReadGimmickFloat(record, 2), 0.5f);
    // Without a track the fall ends at once.
    intercept.device.Update(kDeviceStep);
    EXPECT_EQ(intercept.device.state, 2);
    ASSERT_TRUE(intercept.device.RequestState(0));
    EXPECT_EQ(intercept.fixture.objects[1].flags & SStageObject::kHidden, 0u) << "restored standing";
    // Standing again needs the durability back as well: left at 0.5, the next update would start
    // another fall.
    EXPECT_FLOAT_EQ(intercept.device.hp, intercept.device.maxHp);
    ASSERT_TRUE(intercept.device.RequestState(3));
    EXPECT_FALSE(intercept.device.CanBeAttacked(0, 0, 5));
}

TEST(GimmickSmallDevices, TheMachineSwingsItsFullPoseAtFiveSecondsLeftAndBreaksLoudOrQuiet) {
    SDevice<CGimmickRollingStoneDevice> machine(24, 4);
    ASSERT_TRUE(machine.device.RequestState(1));
    machine.device.Update(kDeviceStep);
    EXPECT_FLOAT_EQ(machine.device.timer, 10.0f) << "the first update starts a 10 s cycle";
    machine.Run(5.0f);
    // Recovers the angle from the quaternion, whose x and w hold the sine and cosine of half the
    // turn. This holds for a turn about the x axis alone.
    const float turn = 2.0f * std::atan2(machine.fixture.objects[2].rotation.x, machine.fixture.objects[2].rotation.w);
    EXPECT_NEAR(turn, CGimmickRollingStoneDevice::kSwing[2], 1e-4f) << "full pose with 5 s left";
    EXPECT_TRUE(machine.device.CanBeAttacked(0, 0, 5));
    machine.device.hp = 0.0f;
    machine.device.Update(kDeviceStep);
    EXPECT_EQ(machine.device.state, 2) << "a durability break";
    // Both kinds of break end in state 2, so a machine broken by damage also answers to request 3,
    // the quiet one.
    EXPECT_TRUE(machine.device.IsInState(3));
    EXPECT_NE(machine.fixture.objects[0].flags & SStageObject::kHidden, 0u);
    EXPECT_EQ(machine.fixture.objects[3].flags & SStageObject::kHidden, 0u) << "the effect part stays";
    ASSERT_TRUE(machine.device.RequestState(0));
    EXPECT_EQ(machine.fixture.objects[0].flags & SStageObject::kHidden, 0u);
    EXPECT_FLOAT_EQ(machine.device.hp, machine.device.maxHp);
}

using GimmickEnvMapSwitch = SystemHeapTest;

TEST_F(GimmickEnvMapSwitch, TwoStatesSelectTheVariantAndTheSameStateLeavesTheSelector) {
    // The set must exist before the switch is asked for anything, since the requests write to its
    // selectors.
    ASSERT_TRUE(CreateStageEnvMapSet());
    CStageEnvMapSet* set = GetStageEnvMapSet();
    SDevice<CGimmickEnvMapSwitch> flip(48, 1);
    EXPECT_FALSE(flip.device.RequestState(2));
    EXPECT_EQ(flip.device.state, 0);
    ASSERT_TRUE(flip.device.RequestState(1));
    EXPECT_EQ(set->selected[0], CStageEnvMapSet::kAlternateMap);
    EXPECT_EQ(set->selected[1], CStageEnvMapSet::kAlternateMap);
    // A value planted by hand, so that a second write by the switch would show.
    set->selected[0] = 3;
    ASSERT_TRUE(flip.device.RequestState(1));
    EXPECT_EQ(set->selected[0], 3u) << "the same state again never touches the selector";
    ASSERT_TRUE(flip.device.RequestState(0));
    EXPECT_EQ(set->selected[0], 0u);
    // The switch is in state 0 here, so loading the 1 is a real change and has to reach the
    // selectors.
    std::uint8_t record[4] = {1, 0, 0, 0};
    ASSERT_TRUE(flip.device.LoadState(record));
    EXPECT_EQ(set->selected[1], CStageEnvMapSet::kAlternateMap) << "a saved 1 selects the alternate";
    // The stage's maps let go: the next stage's views start on their own map.
    ReleaseStageEnvMaps(set);
    EXPECT_EQ(set->selected[0], 0u);
    EXPECT_EQ(set->selected[1], 0u);
    // Destroyed inside the test body, while the fixture's heap is still up.
    DestroyStageEnvMapSet();
}

} // namespace
