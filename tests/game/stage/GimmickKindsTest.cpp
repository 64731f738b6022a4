// The gimmick kinds as state machines over a small group of loose objects: each class's
// requests from each state, what its updates move, and the edge cases of their rules.
// No stage object manager or view runs here, so objects show and hide by their flags and
// nobody sees any group.
#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"
#include "game/battle/Battle.h"
#include "game/battle/BattlePoints.h"
#include "game/render/ViewSceneDirector.h"
#include "game/stage/GimmickCalls.h"
#include "game/stage/GimmickClassTree.h"
#include "game/stage/GimmickCreators.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/StageObjectData.h"
#include "game/stage/StageObjectManager.h"
#include "tests/game/main/SystemHeapScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A group of `count` objects at the origin, durability class 2 (50 points), every actor
// admitted, any attack accepted.
struct SGroupFixture {
    // Byte 59 is the durability class and 60 the affected side. Byte 61, the hit condition, stays
    // 0, which asks for no attribute.
    std::uint8_t definition[64] = {};
    SStageObject objects[16];
    SStageObjectGroup group{};
    explicit SGroupFixture(std::uint32_t count = 3) {
        group.Clear();
        group.definition = definition;
        definition[59] = 2;
        definition[60] = 1;
        // Sixteen objects are prepared whatever the count, so those past the count hold usable
        // values and a test can check that a gimmick leaves them alone. The count itself must not
        // exceed 16.
        for (std::uint32_t i = 0; i < 16; ++i) {
            objects[i].Clear();
            objects[i].scale = Vector4{1.0f, 1.0f, 1.0f, 0.0f};
            objects[i].rotation = Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
            // The height of 100 is the rest height that later expectations start from, such as 100
            // - 200 for a lowered spike.
            objects[i].position = Vector4{0.0f, 100.0f, 0.0f, 1.0f};
        }
        // The group points into this fixture's own arrays, so a copied fixture would still refer
        // to the first one's objects. SKind therefore builds it in place.
        group.firstObject = objects;
        group.objectCount = count;
    }
    bool Hidden(std::uint32_t i) const { return (objects[i].flags & SStageObject::kHidden) != 0; }
};

// A gimmick of class T, initialised and started over its own group. The fixture is declared first
// so that it is built before the gimmick and destroyed after it, since the gimmick works on the
// group by pointer.
template <class T>
struct SKind {
    SGroupFixture fixture;
    T gimmick;
    // The type is set before InitFromData and Start because types of one class can begin
    // differently: CGimmickAppear starts in state 1 as type 54 and in state 0 as type 13.
    SKind(std::int32_t type, std::uint32_t count = 3) : fixture(count) {
        gimmick.type = type;
        gimmick.InitFromData(&fixture.group);
        gimmick.Start();
    }
    // Advances in whole steps. The small tolerance keeps rounding in t from adding a step: 0.5 s
    // at 0.1 gives five updates, not six. A time that is no multiple of the step is rounded up,
    // not cut short.
    void Run(float seconds, float step = 1.0f / 30.0f) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += step) gimmick.Update(step);
    }
};

// Flag bit 0 is set because walls of types 10 and 40 refuse a hit without it.
SGimmickAttack Attack(float power) {
    return SGimmickAttack{Vector4{0.0f, 0.0f, 0.0f, 1.0f}, Vector4{1.0f, 0.0f, 0.0f, 0.0f}, 536, -1, power, 0x3F, 1};
}

// Every request from every state: whether it is taken and the state it leaves. A state
// is forced the way a loaded record would put it, then the request asked.
struct SRequestCase {
    // The state is compared right after the request, with no update between. A refused request
    // leaves the state as it was, but a taken one may too, as fire does for request 1 in state 2,
    // so the answer and the state are both listed.
    std::int32_t from, request;
    bool taken;
    std::int32_t to;
};

// A new gimmick is built for each row, so no timer, durability or hidden object carries over from
// the row before.
template <class T>
void CheckRequests(const char* name, std::int32_t type, std::initializer_list<SRequestCase> cases, std::uint32_t count = 3) {
    for (const SRequestCase& c : cases) {
        SKind<T> k(type, count);
        // Written directly, past SetState, so objects and timers are still as Start left them.
        // That is enough here because only the answer and the resulting state are compared.
        k.gimmick.state = c.from;
        EXPECT_EQ(k.gimmick.RequestState(c.request), c.taken) << name << " from " << c.from << " request " << c.request;
        EXPECT_EQ(k.gimmick.state, c.to) << name << " from " << c.from << " request " << c.request;
    }
}

// IsInState answers: for each state, the requests (0..3) it counts as reached.
template <class T>
void CheckInState(const char* name, std::int32_t type, std::initializer_list<std::pair<std::int32_t, std::uint32_t>> rows) {
    // Bit r of the mask is the expected answer for request r: 0b0110 means yes to 1 and 2, no to 0
    // and 3. The shift binds tighter than the and, so mask >> r & 1u picks out that one bit.
    for (const auto& [s, mask] : rows) {
        SKind<T> k(type);
        k.gimmick.state = s;
        for (std::int32_t r = 0; r < 4; ++r)
            EXPECT_EQ(k.gimmick.IsInState(r), (mask >> r & 1u) != 0) << name << " state " << s << " request " << r;
    }
}

class GimmickKinds : public SystemHeapTest {};

TEST_F(GimmickKinds, RequestTablesOfEachClass) {
    // Request numbers are not state numbers: 1 and 2 both leave state 1, and 3 leaves state 4 and
    // is taken again there. Numbers outside 0 to 3 are refused.
    CheckRequests<CGimmickBreak>("wall 62", 62,
                                 {{0, 0, false, 0}, {1, 0, true, 0}, {0, 1, true, 1}, {0, 2, true, 1}, {1, 1, false, 1},
                                  {0, 3, true, 4}, {4, 3, true, 4}, {3, 0, true, 0}, {0, 4, false, 0}, {0, -1, false, 0}});
    // Requests 1 and 2 skip the stages in between and go straight to 3, from stage 2 as well as
    // from 0. State 7 does not turn into a break by request 1.
    CheckRequests<CGimmickStepBreak>("step break", 21,
                                     {{0, 1, true, 3}, {0, 2, true, 3}, {3, 2, false, 3}, {2, 1, true, 3}, {3, 0, true, 0},
                                      {7, 1, false, 7}, {1, 3, true, 7}, {0, 4, false, 0}});
    // Requests 3 and 2 start the pull (state 1) and the return (state 3), and are refused at the
    // end they lead to: 3 in state 2, 2 in state 0. Request 4 leaves state 4 from 2 and state 5
    // from 0; from either of those both movements can start. Request 1 sets state 2 without the
    // pull.
    CheckRequests<CGimmickLever>("lever", 29,
                                 {{0, 3, true, 1}, {5, 3, true, 1}, {2, 3, false, 2}, {4, 3, true, 1}, {3, 1, true, 2},
                                  {2, 2, true, 3}, {4, 2, true, 3}, {0, 2, false, 0}, {5, 2, true, 3},
                                  {2, 4, true, 4}, {0, 4, true, 5}, {3, 0, true, 0}, {0, 5, false, 0}});
    // Request 3 goes through the moving state 1, while requests 1 and 0 set the end states 2 and 0
    // at once.
    CheckRequests<CGimmickDrawBridge>("drawbridge", 5,
                                      {{0, 3, true, 1}, {2, 3, false, 2}, {0, 2, false, 0}, {2, 2, true, 3},
                                       {0, 1, true, 2}, {2, 0, true, 0}, {0, 4, false, 0}});
    // Request 1 goes directly to 2; request 2 goes to 3, the state a broken ladder passes through
    // before it reaches 2.
    CheckRequests<CGimmickLadder>("ladder", 11,
                                  {{0, 1, true, 2}, {2, 0, true, 0}, {0, 0, false, 0}, {0, 2, true, 3}, {2, 2, false, 2}, {0, 3, false, 0}});
    // Request 1 during the burn is taken without a change, but a fire that has gone out (4)
    // refuses it until request 0 has put it back to 0.
    CheckRequests<CGimmickFire>("fire 41", 41,
                                {{0, 1, true, 1}, {2, 1, true, 2}, {4, 1, false, 4}, {2, 2, true, 3}, {0, 2, false, 0},
                                 {2, 3, true, 5}, {5, 0, true, 0}, {4, 0, true, 0}});
    CheckRequests<CGimmickDamage>("damage", 15, {{0, 1, true, 1}, {1, 0, true, 0}, {0, 2, false, 0}});
    // Request 2 springs the trap only from the armed state 1, so a trap in state 0 refuses it.
    CheckRequests<CGimmickNeedle>("needle", 30,
                                  {{0, 1, true, 1}, {1, 2, true, 2}, {0, 2, false, 0}, {2, 0, true, 0}, {2, 1, true, 1}, {0, 3, false, 0}});
    CheckRequests<CGimmickHammer>("hammer", 33, {{0, 1, true, 1}, {1, 0, true, 0}, {1, 2, false, 1}});
    CheckRequests<CGimmickRollingStone>("stone", 23,
                                        {{0, 0, false, 0}, {0, 1, true, 1}, {1, 1, false, 1}, {1, 0, true, 0}, {1, 2, true, 2},
                                         {2, 2, false, 2}, {2, 1, true, 1}, {2, 0, true, 0}, {0, 3, false, 0}},
                                        1);
    // Requests and states are crossed in this class: request 0 leaves state 1 and request 1 leaves
    // state 0. The in-state table has the same crossing.
    CheckRequests<CGimmickRotate>("rotate", 42, {{0, 0, true, 1}, {1, 1, true, 0}, {0, 2, false, 0}});
    CheckRequests<CGimmickFan>("fan", 34, {{0, 3, true, 1}, {2, 2, true, 3}, {0, 2, false, 0}, {2, 0, true, 0}, {0, 1, true, 2}});
    // Request 2 is taken at full speed (3) but refused while the wheel is still gaining speed (2);
    // request 3 is taken there and also leads to 5.
    CheckRequests<CGimmickManiWheel>("wheel", 38,
                                     {{0, 1, true, 1}, {1, 1, false, 1}, {3, 2, true, 5}, {2, 2, false, 2}, {2, 3, true, 5},
                                      {5, 0, true, 0}, {0, 4, false, 0}});
    CheckRequests<CGimmickAppear>("appear 13", 13, {{0, 1, true, 1}, {1, 0, true, 0}, {0, 0, false, 0}, {1, 2, false, 1}});
    CheckRequests<CGimmickEffect>("effect 9", 9, {{0, 1, true, 2}, {2, 0, true, 0}, {1, 0, true, 0}, {0, 0, false, 0}});
    // The same class as type 9, but type 8 refuses these requests and keeps its state.
    CheckRequests<CGimmickEffect>("effect 8", 8, {{2, 0, false, 2}, {0, 1, false, 0}, {1, 0, false, 1}});
    CheckRequests<CGimmickHealSpring>("spring", 57, {{1, 0, true, 0}, {0, 1, true, 1}, {1, 1, false, 1}});
    CheckRequests<CGimmickAttackPoint>("point 16", 16,
                                       {{0, 1, true, 1}, {1, 0, true, 0}, {0, 2, false, 0}, {1, 3, false, 1}, {0, 4, true, 4},
                                        {4, 0, true, 0}, {2, 0, false, 2}});
    // Type 31 can fall, so requests 2 and 3 lead to state 3; type 16 refuses both.
    CheckRequests<CGimmickAttackPoint>("point 31", 31, {{0, 2, true, 3}, {1, 2, true, 3}, {1, 3, true, 3}, {3, 2, false, 3}, {3, 0, true, 0}});
    CheckRequests<CGimmickActAttackPoint>("act point", 63, {{1, 0, true, 0}, {0, 1, true, 1}, {0, 0, false, 0}});
}

// A state can answer for several requests that end in it: a lever in state 0 counts as reached for
// 0 and for 2. The lever, drawbridge and ladder answer for none in state 1.
TEST_F(GimmickKinds, InStateTablesOfEachClass) {
    CheckInState<CGimmickBreak>("wall", 10, {{0, 0b0001}, {1, 0b0110}, {3, 0}, {4, 0b1000}});
    // The intermediate stage 1 counts neither as whole nor as broken; only the last stage, 3,
    // answers for the two break requests.
    CheckInState<CGimmickStepBreak>("step break", 21, {{0, 0b0001}, {3, 0b0110}, {7, 0b1000}, {1, 0}});
    CheckInState<CGimmickRollingStone>("stone", 23, {{0, 0b0001}, {1, 0b0010}, {2, 0b0100}});
    CheckInState<CGimmickLever>("lever", 29, {{0, 0b0101}, {2, 0b1010}, {1, 0}, {4, 0}, {5, 0}});
    CheckInState<CGimmickDrawBridge>("drawbridge", 5, {{0, 0b0101}, {2, 0b1010}, {1, 0}});
    CheckInState<CGimmickLadder>("ladder", 11, {{0, 0b1101}, {2, 0b0010}, {1, 0}});
    // Catching fire (1) already counts as burning, and dying down (3) already counts as out.
    CheckInState<CGimmickFire>("fire", 14, {{0, 0b0001}, {1, 0b0010}, {2, 0b0010}, {3, 0b0100}, {4, 0b0100}, {5, 0b1000}});
    CheckInState<CGimmickNeedle>("needle", 30, {{0, 0b0001}, {1, 0b0010}, {2, 0}, {3, 0b0100}});
    CheckInState<CGimmickHammer>("hammer", 33, {{0, 0b0001}, {1, 0b1110}});
    CheckInState<CGimmickManiWheel>("wheel", 38, {{0, 0b0001}, {1, 0b0010}, {3, 0b0010}, {4, 0}, {5, 0b1100}});
    CheckInState<CGimmickEffect>("effect", 9, {{0, 0b0001}, {1, 0b1110}, {2, 0b1110}});
    CheckInState<CGimmickAttackPoint>("point", 31, {{0, 0b0001}, {1, 0b0010}, {3, 0b1100}});
    CheckInState<CGimmickRotate>("rotate", 42, {{0, 0b0010}, {1, 0b0001}});
}

TEST_F(GimmickKinds, AWallBreaksOnlyThroughItsLiveObjectAndRestoresFull) {
    SKind<CGimmickBreak> wall(10);
    // Chosen after Start, which left the object hidden. activePart names the one object that
    // stands for the wall, and hits on another object are ignored.
    wall.gimmick.activePart = 1;
    EXPECT_TRUE(wall.fixture.Hidden(1)) << "started: shown by the part choice";
    // State 3 is a wall that is broken and gone; setting 0 from there is what brings the live
    // object into view.
    wall.gimmick.state = 3;
    ASSERT_TRUE(wall.gimmick.SetState(0));
    EXPECT_FALSE(wall.fixture.Hidden(1));
    const SGimmickAttack blow = Attack(30.0f);
    wall.gimmick.OnAttackHit(0, &blow);
    EXPECT_FLOAT_EQ(wall.gimmick.hp, 50.0f) << "a hit on the inactive object costs nothing";
    wall.gimmick.OnAttackHit(1, &blow);
    EXPECT_FLOAT_EQ(wall.gimmick.hp, 20.0f);
    // The first blow left 50 - 30 = 20, so this one takes the durability under 1, and the wall is
    // in state 1 after the following update.
    wall.gimmick.OnAttackHit(1, &blow);
    wall.gimmick.Update(0.1f);
    EXPECT_EQ(wall.gimmick.state, 1) << "durability below 1 breaks loudly into state 1";
    EXPECT_TRUE(wall.fixture.Hidden(1));
    ASSERT_TRUE(wall.gimmick.RequestState(0));
    EXPECT_FLOAT_EQ(wall.gimmick.hp, 50.0f);
    EXPECT_FALSE(wall.fixture.Hidden(1));

    // The quiet break hides without starting the removal.
    ASSERT_TRUE(wall.gimmick.RequestState(2));
    EXPECT_EQ(wall.gimmick.state, 1);
    EXPECT_TRUE(wall.fixture.Hidden(1));
    EXPECT_EQ(wall.gimmick.removeTimer, 0.0f);

    // Type 40 does not let itself be attacked here, so it breaks through breakRequest, which
    // Update picks up, instead of through durability.
    SKind<CGimmickBreak> gate(40);
    EXPECT_FALSE(gate.gimmick.CanBeAttacked(0, 0, 5));
    gate.gimmick.breakRequest = 1;
    gate.gimmick.Update(0.1f);
    EXPECT_EQ(gate.gimmick.state, 1) << "a model-hit report breaks it at the next update";

    // The record keeps the drop and the durability; a broken wall comes back removed (its
    // pieces are gone).
    std::uint8_t record[52];
    // The wall is still in state 1 from the quiet break when it is saved. Byte 36 of the record
    // keeps that 1, and loading turns it into 3, so saved and loaded states differ on purpose of
    // the rule tested here.
    wall.gimmick.dropRecord[0] = 7;
    ASSERT_TRUE(wall.gimmick.SaveState(record));
    SKind<CGimmickBreak> loaded(10);
    loaded.gimmick.activePart = 1;
    ASSERT_TRUE(loaded.gimmick.LoadState(record));
    EXPECT_EQ(loaded.gimmick.state, 3);
    EXPECT_EQ(record[36], 1) << "stored broken";
    EXPECT_EQ(loaded.gimmick.dropRecord[0], 7);
    EXPECT_FLOAT_EQ(loaded.gimmick.maxHp, 50.0f);
}

TEST_F(GimmickKinds, AStepBreakGivesWayStageByStage) {
    SKind<CGimmickStepBreak> step(21, 4);
    // The blows leave 40, then 24, then nothing of the 50 points. After each, one update moves the
    // stage on, hides the current object and leaves the next one showing.
    const SGimmickAttack blow10 = Attack(10.0f), blow16 = Attack(16.0f), blow30 = Attack(30.0f);
    ASSERT_TRUE(step.gimmick.TryHit(nullptr, 0, &blow10, nullptr));
    step.gimmick.Update(0.1f);
    EXPECT_EQ(step.gimmick.state, 1);
    EXPECT_TRUE(step.fixture.Hidden(0));
    EXPECT_FALSE(step.fixture.Hidden(1));
    ASSERT_TRUE(step.gimmick.TryHit(nullptr, 0, &blow16, nullptr));
    step.gimmick.Update(0.1f);
    EXPECT_EQ(step.gimmick.state, 2);
    EXPECT_TRUE(step.fixture.Hidden(1));
    EXPECT_FALSE(step.fixture.Hidden(2));
    ASSERT_TRUE(step.gimmick.TryHit(nullptr, 0, &blow30, nullptr));
    step.gimmick.Update(0.1f);
    EXPECT_EQ(step.gimmick.state, 3);
    EXPECT_TRUE(step.fixture.Hidden(2));
    EXPECT_TRUE(step.fixture.Hidden(3)) << "the fourth object goes with the last stage";
    // With three objects the fourth slot is null, so code walking the four slots has to check
    // before using one.
    SKind<CGimmickStepBreak> three(21, 3);
    EXPECT_EQ(three.gimmick.objects[3], nullptr) << "an object past the count is null";
}

TEST_F(GimmickKinds, TrapsKeepASecondsCooldownAndTheirOwnTimes) {
    SKind<CGimmickNeedle> needle(30, 2);
    // The trap must be armed first. Object 0 is the spike and object 1 the plate, and a touch is
    // told apart by the object index.
    ASSERT_TRUE(needle.gimmick.RequestState(1));
    needle.gimmick.OnTouch(0, 3);
    EXPECT_EQ(needle.gimmick.state, 1) << "only the plate springs it";
    needle.gimmick.OnTouch(1, 3);
    ASSERT_EQ(needle.gimmick.state, 2);
    const float down = needle.fixture.objects[0].position.y;
    EXPECT_FLOAT_EQ(down, -100.0f) << "the spike rests 200 below its height";
    // A touch of the spike while it is sprung starts the cooldown at 1 s. After 0.25 s it reads
    // 0.75, and the second touch must leave that value instead of setting 1 again.
    needle.gimmick.OnTouch(0, 3);
    EXPECT_FLOAT_EQ(needle.gimmick.cooldown, 1.0f);
    needle.gimmick.Update(0.25f);
    needle.gimmick.OnTouch(0, 3);
    EXPECT_FLOAT_EQ(needle.gimmick.cooldown, 0.75f) << "a second touch within the second sets nothing";
    // Two updates of 0.25 s have passed since the plate was touched, and the spike has climbed
    // from -100 to 100.
    needle.gimmick.Update(0.25f);
    EXPECT_FLOAT_EQ(needle.fixture.objects[0].position.y, 100.0f) << "up after half a second";
    // 2.1 s in steps of 0.05 is enough for the spike to stay up, sink back and arm itself; the
    // last 0.1 is a margin for rounding.
    needle.Run(1.5f + 0.5f + 0.1f, 0.05f);
    EXPECT_EQ(needle.gimmick.state, 1) << "armed again";
    EXPECT_NEAR(needle.fixture.objects[0].position.y, -100.0f, 1e-3f);

    SKind<CGimmickDamage> zone(15, 1);
    zone.gimmick.OnTouch(0, 1);
    EXPECT_EQ(zone.gimmick.timer, 0.0f) << "a zone that is off does nothing";
    EXPECT_TRUE(zone.fixture.Hidden(0));

    SKind<CGimmickHammer> hammer(33, 2);
    ASSERT_TRUE(hammer.gimmick.RequestState(1));
    // A swing takes 1.5 s, so 0.75 s is its middle, where the angle passes 0. The further 0.8 s
    // makes 1.55 s, just past the turn.
    hammer.Run(0.75f, 0.05f);
    EXPECT_NEAR(hammer.gimmick.angle, 0.0f, 1e-3f) << "half way through the first swing";
    hammer.Run(0.8f, 0.05f);
    EXPECT_EQ(hammer.gimmick.direction, 0u) << "turned back after 1.5 s";

    // Type 14 skips the changing states 1 and 3. Type 41 passes through both, and 3.1 s is enough
    // for either one to finish.
    SKind<CGimmickFire> fire(14, 1);
    ASSERT_TRUE(fire.gimmick.RequestState(1));
    EXPECT_EQ(fire.gimmick.state, 2) << "type 14 burns at once";
    ASSERT_TRUE(fire.gimmick.RequestState(2));
    EXPECT_EQ(fire.gimmick.state, 4) << "and goes out without dying down";
    SKind<CGimmickFire> flames(41, 1);
    ASSERT_TRUE(flames.gimmick.RequestState(1));
    flames.Run(3.1f, 0.1f);
    EXPECT_EQ(flames.gimmick.state, 2);
    ASSERT_TRUE(flames.gimmick.RequestState(2));
    flames.Run(3.1f, 0.1f);
    EXPECT_EQ(flames.gimmick.state, 4);
}

TEST_F(GimmickKinds, ARollingStoneWaitsHiddenAndABlockedOneFinishesAtTheNextStep) {
    SKind<CGimmickRollingStone> placed(23, 1);
    EXPECT_TRUE(placed.fixture.Hidden(0)) << "waiting";
    EXPECT_NE(placed.fixture.group.flags & SStageObjectGroup::kAlwaysListed, 0u);
    EXPECT_EQ(placed.fixture.objects[0].collisionKind, 6);
    EXPECT_EQ(placed.fixture.objects[0].collisionMode, 2) << "a rigid body";
    ASSERT_TRUE(placed.gimmick.RequestState(1));
    EXPECT_FALSE(placed.fixture.Hidden(0)) << "launched";
    EXPECT_FLOAT_EQ(placed.gimmick.timer, 10.0f);
    // No body moves it here. The launch's own step has not moved it yet; standing still
    // after that it is blocked, so it finishes at the next step.
    placed.gimmick.Update(1.0f / 30.0f);
    // The timer has merely run down by one step: standing still is not yet held against a stone
    // that was launched just before.
    EXPECT_GT(placed.gimmick.timer, 9.0f);
    // Being blocked first shows as the timer cut to 0 with the state still 1. The change to state
    // 2 follows in the next update, so the two checks need separate steps.
    placed.gimmick.Update(1.0f / 30.0f);
    EXPECT_EQ(placed.gimmick.state, 1);
    EXPECT_EQ(placed.gimmick.timer, 0.0f);
    placed.gimmick.Update(1.0f / 30.0f);
    EXPECT_EQ(placed.gimmick.state, 2) << "broken";
    EXPECT_TRUE(placed.fixture.Hidden(0));
    std::uint8_t record[16] = {};
    ASSERT_TRUE(placed.gimmick.SaveState(record));
    EXPECT_EQ(record[0], 2);
    // Launched again it rolls from its start pose.
    placed.fixture.objects[0].position = Vector4{500.0f, 0.0f, 0.0f, 1.0f};
    ASSERT_TRUE(placed.gimmick.RequestState(1));
    EXPECT_FALSE(placed.fixture.Hidden(0));
    EXPECT_FLOAT_EQ(placed.fixture.objects[0].position.x, 0.0f);
    EXPECT_FLOAT_EQ(placed.fixture.objects[0].position.y, 100.0f);
}

TEST_F(GimmickKinds, DevicesMoveByTheirClocks) {
    SKind<CGimmickLever> lever(29, 1);
    // Stands for a report from outside. One update takes it and starts the movement, and the next
    // finds the animation done, so a full pull needs two updates.
    lever.gimmick.toggleRequest = 1;
    lever.gimmick.Update(0.1f);
    EXPECT_EQ(lever.gimmick.state, 1);
    lever.gimmick.Update(0.1f);
    EXPECT_EQ(lever.gimmick.state, 2) << "the pull's animation is done";
    lever.gimmick.toggleRequest = 1;
    lever.gimmick.Update(0.1f);
    lever.gimmick.Update(0.1f);
    EXPECT_EQ(lever.gimmick.state, 0) << "a second report returns it";

    SKind<CGimmickDrawBridge> bridge(5, 2);
    // Raised and lowered bridge use different collision objects: object 1 is off while raised, and
    // once lowered object 0 is off and object 1 on.
    EXPECT_EQ(bridge.fixture.objects[1].flags & SStageObject::kCollisionOff, SStageObject::kCollisionOff);
    ASSERT_TRUE(bridge.gimmick.RequestState(3));
    bridge.Run(0.75f, 0.05f);
    EXPECT_EQ(bridge.gimmick.state, 1);
    EXPECT_GT(bridge.gimmick.angle, 0.0f);
    // With the first 0.75 s this makes 1.55 s, enough to finish the lowering. The end angle
    // 1.3962634 is 80 degrees in radians.
    bridge.Run(0.8f, 0.05f);
    EXPECT_EQ(bridge.gimmick.state, 2);
    EXPECT_NEAR(bridge.gimmick.angle, 1.3962634f, 1e-5f);
    EXPECT_EQ(bridge.fixture.objects[0].flags & SStageObject::kCollisionOff, SStageObject::kCollisionOff)
        << "the lowered bridge's collision is its second object's";
    EXPECT_EQ(bridge.fixture.objects[1].flags & SStageObject::kCollisionOff, 0u);

    SKind<CGimmickLadder> ladder(12, 2);
    // Any durability below 1 counts as broken, so 0.5 is enough for the next update to break the
    // ladder.
    ladder.gimmick.hp = 0.5f;
    ladder.gimmick.Update(0.1f);
    EXPECT_EQ(ladder.gimmick.state, 3);
    EXPECT_TRUE(ladder.fixture.Hidden(0));
    // The ladder hides at once but stays in state 3 for half a second: 0.4 s is too short, and 0.2
    // s more carries it over.
    ladder.Run(0.4f, 0.1f);
    EXPECT_EQ(ladder.gimmick.state, 3);
    ladder.Run(0.2f, 0.1f);
    EXPECT_EQ(ladder.gimmick.state, 2) << "hidden half a second after the break";

    SKind<CGimmickFan> fan(34, 1);
    ASSERT_TRUE(fan.gimmick.RequestState(3));
    fan.Run(1.6f, 0.1f);
    EXPECT_EQ(fan.gimmick.state, 2);
    ASSERT_TRUE(fan.gimmick.RequestState(2));
    fan.Run(1.6f, 0.1f);
    EXPECT_EQ(fan.gimmick.state, 0);
}

TEST_F(GimmickKinds, TheWheelTurnsOnStrikesAndHoldsFullSpeedTwoSeconds) {
    SKind<CGimmickManiWheel> wheel(38, 7);
    ASSERT_TRUE(wheel.gimmick.RequestState(1));
    // State 1 waits for a strike, so time alone must not start the wheel.
    wheel.Run(0.5f, 0.1f);
    EXPECT_EQ(wheel.gimmick.state, 1) << "no push, no turning";
    wheel.gimmick.Strike();
    EXPECT_FLOAT_EQ(wheel.gimmick.push, CGimmickManiWheel::kStrikePush);
    wheel.gimmick.Update(0.1f);
    EXPECT_EQ(wheel.gimmick.state, 2);
    std::int32_t steps = 0;
    // A strike comes on every third step, 0.15 s apart. The limit of 2000 steps, 100 s of wheel
    // time, ends the loop if full speed is not reached, and the following check then fails instead
    // of the test hanging.
    while (wheel.gimmick.state == 2 && steps < 2000) {
        if (steps % 3 == 0) wheel.gimmick.Strike();
        wheel.gimmick.Update(0.05f);
        ++steps;
    }
    ASSERT_EQ(wheel.gimmick.state, 3) << "struck often enough it reaches full speed";
    EXPECT_GE(wheel.gimmick.spin, CGimmickManiWheel::kFullSpin);
    // 1.5 s of the two-second hold are used up before the strike sets the timer back to 2. Then
    // 0.1 + 1.5 = 1.6 s still hold, and the next 0.5 s make 2.1 and end it.
    wheel.Run(1.5f, 0.1f);
    wheel.gimmick.Strike();
    EXPECT_FLOAT_EQ(wheel.gimmick.timer, 2.0f) << "a strike restarts the two seconds";
    wheel.gimmick.Update(0.1f);
    wheel.Run(1.5f, 0.1f);
    EXPECT_EQ(wheel.gimmick.state, 3);
    wheel.Run(0.5f, 0.1f);
    EXPECT_EQ(wheel.gimmick.state, 4) << "slowing once the hold is over";
    // The slowing wheel comes back to state 1, where a new strike can start it, not to 0.
    wheel.Run(60.0f, 0.1f);
    EXPECT_EQ(wheel.gimmick.state, 1) << "stopped below 0.1 rad/s";
}

TEST_F(GimmickKinds, AppearEffectAndSpringSwitchTheirGroups) {
    // In this class state 1 is hidden and 0 is shown, and the type decides which one the gimmick
    // starts in.
    SKind<CGimmickAppear> hidden(54, 2);
    EXPECT_EQ(hidden.gimmick.state, 1);
    EXPECT_TRUE(hidden.fixture.Hidden(0));
    ASSERT_TRUE(hidden.gimmick.RequestState(0));
    EXPECT_FALSE(hidden.fixture.Hidden(1));
    EXPECT_EQ(hidden.fixture.objects[1].flags & SStageObject::kCollisionOff, 0u);
    SKind<CGimmickAppear> shown(13, 2);
    EXPECT_EQ(shown.gimmick.state, 0);

    SKind<CGimmickEffect> always(8, 1);
    EXPECT_EQ(always.gimmick.state, 2);

    SKind<CGimmickHealSpring> spring(57, 1);
    // State 0 is the running one for the spring, and it does not start there, so these 6 s count
    // for nothing.
    spring.Run(6.0f, 0.5f);
    EXPECT_EQ(spring.gimmick.heals, 0u) << "nothing before it is switched on";
    ASSERT_TRUE(spring.gimmick.RequestState(0));
    spring.Run(3.0f, 0.5f);
    ASSERT_TRUE(spring.gimmick.RequestState(1));
    // The interval is 5 s of running time. 3 s before the pause and 1.5 s after it make 4.5, so no
    // heal yet; 0.5 s more gives the first, and another 5 s the second. The 10 s of pause add
    // nothing.
    spring.Run(10.0f, 0.5f);
    ASSERT_TRUE(spring.gimmick.RequestState(0));
    spring.Run(1.5f, 0.5f);
    EXPECT_EQ(spring.gimmick.heals, 0u);
    spring.Run(0.5f, 0.5f);
    EXPECT_EQ(spring.gimmick.heals, 1u) << "the time left was kept across the pause";
    spring.Run(5.0f, 0.5f);
    EXPECT_EQ(spring.gimmick.heals, 2u);
}

TEST_F(GimmickKinds, AnEmptiedPointIsFreeAgainAndType31FallsUnderHits) {
    SKind<CGimmickAttackPoint> point(16, 1);
    ASSERT_TRUE(point.gimmick.RequestState(1));
    // The update finds that this occupant does not live, resets the slot to 0xFFFFFFFF and, with
    // nobody left on the point, returns it to state 0.
    point.gimmick.occupants[3] = 0x01000005u; // no such actor lives
    point.gimmick.Update(0.1f);
    EXPECT_EQ(point.gimmick.state, 0);
    EXPECT_EQ(point.gimmick.occupants[3], 0xFFFFFFFFu);

    SKind<CGimmickAttackPoint> tower(31, 1);
    // 60 is more than the 50 points of class 2, so one hit is enough; request 0 afterwards fills
    // the durability up again.
    const SGimmickAttack blow = Attack(60.0f);
    ASSERT_TRUE(tower.gimmick.TryHit(nullptr, 0, &blow, nullptr));
    tower.gimmick.Update(0.1f);
    EXPECT_EQ(tower.gimmick.state, 3);
    EXPECT_TRUE(tower.fixture.Hidden(0));
    ASSERT_TRUE(tower.gimmick.RequestState(0));
    EXPECT_FLOAT_EQ(tower.gimmick.hp, 50.0f);
}

// Object 0's model record: an effect entry first, then the marked spot (kind 1, value 1)
// 60 ahead of it and turned a quarter right; the object faces +x at (1000, 100, 2000).
struct SMarkedObject {
    // Raw model bytes up to and including eight attachment entries. The object is given a pointer
    // into this array, so the struct has to stay alive while the point is shown.
    std::uint8_t model[CStageObjectData::kAttachmentOffset + 8 * CStageObjectData::kAttachmentBytes] = {};
    explicit SMarkedObject(SStageObject& object) {
        // Copies a float to a byte offset within an entry; memcpy avoids relying on the byte array
        // being aligned for floats.
        const auto put = [&](std::uint32_t entry, std::uint32_t at, float v) {
            std::memcpy(model + CStageObjectData::kAttachmentOffset + entry * CStageObjectData::kAttachmentBytes + at, &v, 4);
        };
        std::uint8_t* spot = model + CStageObjectData::kAttachmentOffset + CStageObjectData::kAttachmentBytes;
        spot[32] = 1;
        spot[34] = 1;
        // The angles start at byte 0 and the place at byte 16, so 4 is the turn about the vertical
        // axis and 24 the distance ahead.
        put(1, 4, 1.5707964f);
        put(1, 24, 60.0f);
        put(0, 16, 500.0f); // the effect's place, which is no spot
        // The remaining entries get kind 2, so entry 1 is the only one of kind 1 and the spot
        // found cannot be another.
        for (std::uint32_t e = 2; e < 8; ++e) model[CStageObjectData::kAttachmentOffset + e * CStageObjectData::kAttachmentBytes + 32] = 2;
        object.definition = model;
        const float angles[3] = {0.0f, 1.5707964f, 0.0f};
        QuaternionFromEuler(&object.rotation, angles);
        object.position = Vector4{1000.0f, 100.0f, 2000.0f, 1.0f};
        // Rebuilt after rotation and position have changed; otherwise the matrix would still
        // describe the object's old pose.
        Matrix44FromQuaternionTranslation(&object.worldMatrix, &object.rotation, &object.position);
    }
};

TEST_F(GimmickKinds, TheActingPointPublishesItsMarkedSpotWhileShownAndNothingWhenAllEightAreTaken) {
    auto battle = std::make_unique<CBattle>();
    CBattle::SetInstance(battle.get());
    CBattlePointTable& table = battle->GetBattlePoints();
    // Holding entry 0 makes the point take entry 1, which also shows that it does not overwrite a
    // point registered by someone else.
    ASSERT_TRUE(table.Register(0, 7, Vector4{}, 0.0f)) << "entry 0 already held by another point";
    SKind<CGimmickActAttackPoint> act(63, 1);
    const SMarkedObject marked(act.fixture.objects[0]);
    EXPECT_TRUE(act.fixture.Hidden(0));
    ASSERT_TRUE(act.gimmick.RequestState(0));
    EXPECT_FALSE(act.fixture.Hidden(0));
    ASSERT_EQ(act.gimmick.unit, 1) << "the first free entry";
    const SBattlePoint& point = *table.Get(1);
    EXPECT_EQ(point.value, 1) << "the kind-1 entry's value, not the effect before it";
    // 60 along the object's forward axis (+x); the spot's quarter turn right of that
    // faces -z.
    EXPECT_NEAR(point.position.x, 1060.0f, 1e-3f);
    EXPECT_NEAR(point.position.y, 100.0f, 1e-3f);
    EXPECT_NEAR(point.position.z, 2000.0f, 1e-3f);
    // The object's quarter turn and the spot's own add up to half a turn, which may be given as
    // plus or minus pi.
    EXPECT_NEAR(std::fabs(point.heading), 3.1415927f, 1e-4f);
    EXPECT_TRUE(point.timer.running) << "value 1: a point on a timer";
    ASSERT_TRUE(act.gimmick.RequestState(1));
    EXPECT_TRUE(act.fixture.Hidden(0));
    EXPECT_EQ(act.gimmick.unit, -1);
    EXPECT_EQ(table.Get(1)->state, 0u) << "hidden, its entry is free again";
    EXPECT_EQ(table.CountTaken(), 1u) << "the other point's entry kept";

    // Entries 1 to 7 join the held entry 0, so the table of eight is full when the point is shown
    // again.
    for (std::int32_t i = 1; i < 8; ++i) ASSERT_TRUE(table.Register(i, 7, Vector4{}, 0.0f));
    ASSERT_TRUE(act.gimmick.RequestState(0)) << "shown all the same";
    EXPECT_FALSE(act.fixture.Hidden(0));
    EXPECT_EQ(act.gimmick.unit, -1) << "all eight taken: nothing registered";
    // The point holds -1 here, so hiding has nothing to release and the count must stay at 8.
    ASSERT_TRUE(act.gimmick.RequestState(1));
    EXPECT_EQ(table.CountTaken(), 8u) << "hiding it frees nobody else's entry";

    // A restart lets go of what it holds.
    table.Release(3);
    ASSERT_TRUE(act.gimmick.RequestState(0));
    ASSERT_EQ(act.gimmick.unit, 3);
    // Start must release the held entry before forgetting it; otherwise the entry would stay taken
    // with no gimmick left to free it.
    act.gimmick.Start();
    EXPECT_EQ(act.gimmick.unit, -1);
    EXPECT_EQ(table.Get(3)->state, 0u);
    // Detaches the battle before its unique_ptr deletes it, and sets up the next part, where a
    // point is shown with no battle at all.
    CBattle::SetInstance(nullptr);

    // Without a battle a shown point holds no entry.
    SKind<CGimmickActAttackPoint> alone(63, 1);
    const SMarkedObject spot(alone.fixture.objects[0]);
    ASSERT_TRUE(alone.gimmick.RequestState(0));
    EXPECT_EQ(alone.gimmick.unit, -1);
}

TEST_F(GimmickKinds, TowersMoveBetweenSevenLevels) {
    SKind<CGimmickElevatorTower> tower(58, 2);
    CGimmickElevatorTower& t = tower.gimmick;
    t.moveDuration = t.towerMoveDuration = 2.0f;
    // Levels rest at states 0, 3, 6 up to 18; one more means moving up, one less moving down.
    // Requests 10 and 9 start those moves from rest: 6 becomes 7 or 5. Requests 1 and 0 jump one
    // level up or down, 6 to 9 or 3, and are refused past the ends. Requests 2 to 8 set a level
    // directly, even during a move, as (request - 2) * 3: 8 gives 18. Numbers outside 0 to 10 are
    // refused.
    const struct {
        std::uint32_t from;
        std::int32_t request;
        bool taken;
        std::uint32_t to;
    } cases[] = {{0, 0, false, 0},  {18, 1, false, 18}, {0, 9, false, 0},   {18, 10, false, 18}, {6, 10, true, 7},
                 {6, 9, true, 5},   {6, 0, true, 3},    {6, 1, true, 9},    {7, 9, false, 7},    {7, 10, false, 7},
                 {7, 2, true, 0},   {5, 8, true, 18},   {0, 11, false, 0},  {3, -1, false, 3}};
    for (const auto& c : cases) {
        t.levelState = c.from;
        EXPECT_EQ(t.RequestLevel(c.request), c.taken) << c.from << " " << c.request;
        EXPECT_EQ(t.levelState, c.to) << c.from << " " << c.request;
    }
    // Request 4 is level 2, and a level is 7000 units, so the objects stand 14000 below their rest
    // height of 100. A higher level means a lower position.
    ASSERT_TRUE(t.RequestLevel(4));
    EXPECT_FLOAT_EQ(tower.fixture.objects[1].position.y, 100.0f - 14000.0f);
    t.towerRequest = 10;
    // A step of 0 takes the request and starts the move without using any of its time, so the runs
    // that follow measure the 2 s exactly.
    t.Update(0.0f);
    EXPECT_EQ(t.towerLevel, 10) << "moving up";
    EXPECT_TRUE(t.IsAtLevel(10));
    // Half of the 2 s covers half of the 7000 units: 14000 + 3500 = 17500. The next 1.25 s
    // overshoot the duration, yet the tower must stop exactly at 21000.
    tower.Run(1.0f, 0.25f);
    EXPECT_NEAR(tower.fixture.objects[1].position.y, 100.0f - 17500.0f, 1.0f);
    tower.Run(1.25f, 0.25f);
    EXPECT_TRUE(t.IsAtLevel(5));
    EXPECT_FLOAT_EQ(tower.fixture.objects[1].position.y, 100.0f - 21000.0f);
    EXPECT_EQ(t.towerLevel, 5);

    // Down from level 3 the group rises from 21000 below its rest height towards 14000.
    t.towerRequest = 9;
    t.Update(0.0f);
    tower.Run(1.0f, 0.25f);
    EXPECT_NEAR(tower.fixture.objects[1].position.y, 100.0f - 17500.0f, 1.0f);
    tower.Run(1.25f, 0.25f);
    EXPECT_TRUE(t.IsAtLevel(4));
    // Puts the tower straight back at level 3, so the move with no duration has a level to come
    // down from.
    ASSERT_TRUE(t.RequestLevel(5));

    // A duration of 0 arrives on the next update.
    t.towerMoveDuration = 0.0f;
    t.towerRequest = 9;
    t.Update(1.0f / 30.0f);
    EXPECT_TRUE(t.IsAtLevel(4));
    EXPECT_FLOAT_EQ(tower.fixture.objects[0].position.y, 100.0f - 14000.0f);
}

// A moving tower rumbles the view through the scene director until it arrives; without
// feedback it posts nothing.
TEST_F(GimmickKinds, AMovingTowerRumblesTheViewUntilItArrives) {
    SKind<CGimmickElevatorTower> tower(58, 2);
    CGimmickElevatorTower& t = tower.gimmick;
    t.moveDuration = t.towerMoveDuration = 1.0f;
    CViewSceneDirector::Create();
    CViewSceneDirector& director = *CViewSceneDirector::GetInstance();
    director.Initialize();
    t.towerRequest = 10;
    // This first step both takes the request and moves, so it already posts an event and uses 0.25
    // of the 1 s.
    t.Update(0.25f);
    ASSERT_EQ(director.GetPendingEvents(), 1u) << "one event a moving step";
    director.ProcessEvents();
    EXPECT_TRUE(director.IsRumbling(0));
    // Four more steps: two moving, the one that arrives at 1 s, and one at rest. Together with the
    // first step that makes three events of kind 11, one of kind 12 and 4 posted in total.
    tower.Run(1.0f, 0.25f);
    director.ProcessEvents();
    EXPECT_TRUE(t.IsAtLevel(3));
    EXPECT_FALSE(director.IsRumbling(0)) << "the arrival stops it";
    EXPECT_EQ(director.GetFigures().byKind[11], 3u);
    EXPECT_EQ(director.GetFigures().byKind[12], 1u);
    EXPECT_EQ(director.GetFigures().posted, 4u) << "a tower at rest posts nothing";

    t.feedbackEnabled = 0;
    t.towerRequest = 9;
    // 1.5 s is well past the 1 s the move takes, so the empty queue covers the moving steps and
    // the arrival alike.
    tower.Run(1.5f, 0.25f);
    EXPECT_TRUE(t.IsAtLevel(2));
    EXPECT_EQ(director.GetPendingEvents(), 0u) << "feedback off: a silent move";
    director.Terminate();
    CViewSceneDirector::Destroy();
}

// The camp's calls reach the animation group at their number in the motion list.
TEST_F(GimmickKinds, TheCampsMotionCallsPlayTheMotionListsGroup) {
    // Registered before the group is added, so that the manager has a class to build for type 61.
    ASSERT_TRUE(RegisterGimmickClass<CGimmickMotion>(61));
    ASSERT_TRUE(CGimmickManager::Create());
    CGimmickManager& manager = *CGimmickManager::Instance();
    ASSERT_TRUE(manager.Initialize());
    SGroupFixture pot(5);
    CGimmickBasic* motion = manager.AddGimmick(61, 0, 0, &pot.group);
    ASSERT_NE(motion, nullptr);
    ASSERT_EQ(manager.GetMotion(0), motion);
    EXPECT_EQ(static_cast<CGimmickMotion*>(motion)->objectCount, 4) << "four objects of five kept";
    // Motion number 0 gets variant 2, which reaches the four kept objects and stops short of the
    // fifth.
    SetGimmickMotionState(0, 2, 0);
    EXPECT_EQ(pot.objects[0].variant, 2);
    EXPECT_EQ(pot.objects[3].variant, 2);
    EXPECT_EQ(pot.objects[4].variant, 0) << "the fifth is not the group's";
    EXPECT_TRUE(IsGimmickMotionDone(0)) << "a variant without an animation set has nothing to play";
    // A number without a group counts as done, so a caller waiting for the motion to end is not
    // held up.
    EXPECT_TRUE(IsGimmickMotionDone(3)) << "no group there";
    // The manager and the creator list are global, so both are cleared for the tests that follow.
    // The manager goes while the group on the stack still exists.
    CGimmickManager::Destroy();
    ClearGimmickCreators();
}

} // namespace
