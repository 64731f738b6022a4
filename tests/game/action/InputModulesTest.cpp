/*
 * Checks how input modules turn a 64-bit word of wished actions into pressed, held, released and
 * latched sets, and how those sets, the move angle and the stick answer button, direction and
 * gesture questions. A test writes the word and angle, runs Update and then asks; BeginFrame
 * stands between updates where something must carry over or expire. Pad tests place the stick by
 * hand and feed the gesture detectors one sample per call. Rules that hold only for players depend
 * on a status object attached to the module and on a fake battle world shared through a global.
 */
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/input/InputModules.h"
#include "game/data/GameParameterBlocks.h"
#include "source/system/FrameStep.h"
#include "tests/game/action/ActorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Stands in for an actor's status, so that a test can attach one to a module and switch the
// player-controlled state without building an actor.
class InputStatus : public CVeskModuleStatusBase {
public:
    explicit InputStatus(std::int32_t id = 3) { SetIdentity(nullptr, 0, id, 0); }
};

// The battle as the modules see it. The fields are read at each call, so a test can change them
// between two questions to the same module. `env` is both the answer to whether a battle exists
// and the success of the flag query; `flags` is written out even when that query fails.
class InputWorld : public IActionWorld {
public:
    bool HasBattleEnv() const override { return env; }
    bool GetBattleEnvFlags(std::uint64_t* out) const override {
        *out = flags;
        return env;
    }
    std::uint32_t GetSceneModeWord() const override { return sceneMode; }
    bool env = false;
    std::uint64_t flags = 0;
    std::uint32_t sceneMode = 0;
};

// The pad module with its sticks set by hand, for the gesture and direction rules.
class TestPad : public CVeskModuleInputPad {
public:
    // Index 0 is x and index 1 is y, positive y being forward. Neither the button word nor the
    // move angle follows from this, so tests that need them set them separately.
    void SetStick(std::int16_t x, std::int16_t y) {
        m_moveStick[0] = x;
        m_moveStick[1] = y;
    }
    // The gesture bases are named explicitly because each has its own Detect. One call is one
    // stick sample.
    void Rotary(std::int32_t x, std::int32_t y) { CVeskFuncInputRotaryInput::Detect(x, y); }
    // The fixed 1.0 makes each sample last one frame, so the length of a path in the flick test is
    // its time.
    void Flick(std::int32_t x, std::int32_t y) { CVeskFuncInputFlickInput::Detect(x, y, 1.0f); }
};

// The press of action n is bit n. The shift is done in 64 bits because the held half of the word
// reaches past bit 31.
constexpr std::uint64_t Pressed(std::uint32_t n) { return std::uint64_t{1} << n; }
// The held half starts at bit 31, not 32, so Held(0) and Pressed(31) are the same bit. Held(6),
// for example, is bit 37.
constexpr std::uint64_t Held(std::uint32_t n) { return std::uint64_t{1} << (31 + n); }

class InputModulesTest : public ActionSystemTest {
protected:
    void SetUp() override {
        ActionSystemTest::SetUp();
        // The global keeps a bare pointer to a member of this fixture, so TearDown has to clear it
        // before the fixture is destroyed.
        SetActionWorld(&m_world);
        SetFrameStep(1);
        GameParameterBlocks::Create();
    }
    void TearDown() override {
        GameParameterBlocks::Destroy();
        // The step is global and the window test leaves it at 2; without this, a later test that
        // sets no step of its own would run at the wrong rate.
        SetFrameStep(1);
        SetActionWorld(nullptr);
        ActionSystemTest::TearDown();
    }
    // Writes the word from which GetHistoryWindow works out its length. The blocks are handed out
    // as const, hence the cast, and they exist only between SetUp and TearDown.
    static void SetWindowWord(std::int32_t value) {
        const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(2))[315] = value;
    }
    // One frame of the actor: wishes written, the update, the end-of-frame pass.
    static void Frame(CVeskModuleInput& input, std::uint64_t word) {
        // BeginFrame is not part of this helper; a test that needs the frame boundary calls it
        // before the next Frame.
        input.SetButtons(word);
        input.Update();
    }
    InputWorld m_world;
};

// Follows action 2 through press, hold, release and idle. Modes 1, 0, 2 and 6 ask the pressed,
// held, released and latched sets, and mode 3 is true when the action is not held.
TEST_F(InputModulesTest, SetsFollowTheWordOverFrames) {
    CVeskModuleInput input;
    input.RequestLatchedAction(2); // not a pad: ignored
    Frame(input, Pressed(2) | Held(2));
    EXPECT_TRUE(input.TestButton(2, 1));
    EXPECT_TRUE(input.TestButton(2, 0));
    EXPECT_FALSE(input.TestButton(2, 3));
    // Has to follow the update, since that is what puts action 2 in the pressed set. The latch
    // then outlives the press, which is gone one frame later.
    input.LatchTrigger();
    EXPECT_TRUE(input.TestButton(2, 6));
    input.BeginFrame();
    Frame(input, Held(2));
    EXPECT_FALSE(input.TestButton(2, 1));
    EXPECT_TRUE(input.TestButton(2, 6)); // the latch lasts while held
    EXPECT_TRUE(input.AreButtonsUnchanged() == false);
    input.BeginFrame();
    Frame(input, 0);
    EXPECT_TRUE(input.TestButton(2, 2)); // released for exactly one update
    EXPECT_FALSE(input.TestButton(2, 6)); // and the latch is gone
    EXPECT_TRUE(input.TestButton(2, 3));
    input.BeginFrame();
    Frame(input, 0);
    EXPECT_FALSE(input.TestButton(2, 2));
    EXPECT_EQ(input.GetActivityCount(), 1u); // action 2 pressed once
}

// The sets lie in the order pressed, held, released, latched, and a number of 32 or more moves on
// one set for each 32.
TEST_F(InputModulesTest, NumbersFrom32AddressTheNextSetUpToTheLast) {
    CVeskModuleInput input;
    Frame(input, Pressed(1) | Held(1) | Held(4));
    // 33 in the pressed set is bit 1 of the held set; in the held set bit 1 of released.
    EXPECT_TRUE(input.TestButton(33, 1));
    // 36 is 32 + 4: one set on from pressed, bit 4, which is action 4 held.
    EXPECT_TRUE(input.TestButton(36, 1));
    EXPECT_FALSE(input.TestButton(33, 0));
    EXPECT_FALSE(input.TestButton(33, 6)); // past the latched set
    EXPECT_FALSE(input.TestButton(64, 1));
    // Mode 3 is true for an idle action, so a false here shows that 64 is not taken for one.
    EXPECT_FALSE(input.TestButton(64, 3));
    EXPECT_FALSE(input.IsHeldThroughWindow(33));
    // Action 1 is both pressed and held, so a false comes from the mode itself and not from an
    // idle button.
    const struct {
        std::uint32_t mode;
        bool expected;
    } modes[] = {{4, false}, {5, false}, {7, false}, {12, false}, {14, false}};
    for (const auto& m : modes) EXPECT_EQ(input.TestButton(1, m.mode), m.expected) << m.mode;
}

// The word counts frames at step 1 and is divided by the step: 12 at step 3 gives 4 frames, each
// three times as long. 90 is cut to 30, while zero and negative words come through unchanged.
TEST_F(InputModulesTest, HeldThroughWindowSpansTheSameTimeAtEveryRate) {
    const struct {
        std::int32_t word;
        std::uint32_t step;
        std::int32_t window;
    } cases[] = {{12, 1, 12}, {12, 2, 6}, {12, 3, 4}, {90, 1, 30}, {0, 1, 0}, {-5, 1, -5}};
    for (const auto& c : cases) {
        SetWindowWord(c.word);
        SetFrameStep(c.step);
        EXPECT_EQ(CVeskModuleInput::GetHistoryWindow(), c.window) << c.word << " " << c.step;
    }
    SetWindowWord(8);
    SetFrameStep(2); // W = 4
    CVeskModuleInput input;
    for (int i = 0; i < 3; ++i) Frame(input, Held(5));
    EXPECT_FALSE(input.TestButton(5, 13)); // the first entry of the window is still empty
    Frame(input, Held(5));
    EXPECT_TRUE(input.TestButton(5, 13));
    // A single update without the action breaks the run, although the other three of the four
    // entries are still held.
    Frame(input, 0);
    EXPECT_FALSE(input.TestButton(5, 13));
    SetWindowWord(0); // no window: every action counts as held through it
    EXPECT_TRUE(input.IsHeldThroughWindow(7));
}

// TestAction translates numbers before it reads the sets: 41 is true with only action 2 down. 33
// becomes 3 here, whereas TestButton would read it as bit 1 of the next set.
TEST_F(InputModulesTest, TestActionRemapsAndSwapsTheFaceButtonsOnlyForPlayersInModeZero) {
    InputStatus status;
    CVeskModuleInput input;
    input.m_status = &status;
    Frame(input, Pressed(2) | Held(2));
    const struct {
        std::uint32_t action;
        bool expected;
    } remaps[] = {{41, true}, {2, true}, {3, false}, {33, false}, {31, false}};
    for (const auto& r : remaps) EXPECT_EQ(input.TestAction(r.action, 1, 0.0f), r.expected) << r.action;
    // A player's 3 reads 2 while the battle's scene mode is 0; 33 (remapped to 3) never.
    status.SetState(actorstate::kPlayerControlled);
    EXPECT_FALSE(input.TestAction(3, 1, 0.0f)); // no battle environment
    m_world.env = true;
    EXPECT_TRUE(input.TestAction(3, 1, 0.0f));
    EXPECT_FALSE(input.TestAction(33, 1, 0.0f));
    // Only the scene mode changes, so this isolates the last of the three conditions for reading 3
    // as 2: a player, a battle environment and mode 0.
    m_world.sceneMode = 1;
    EXPECT_FALSE(input.TestAction(3, 1, 0.0f));
}

// The sector comes from move minus facing, wrapped to half a turn either way: -3.0 against 3.0 is
// -6.0, which wraps to about 0.28 and so is sector 36. The last two cases sit on the borders: pi/4
// already belongs to 38 and 3 pi/4 to 37.
TEST_F(InputModulesTest, DirectionSectorsAgainstTheFacing) {
    CVeskModuleInput input;
    const struct {
        float move;
        float facing;
        std::uint32_t sector;
    } cases[] = {{0.5f, 0.0f, 36},  {3.0f, 0.0f, 37},  {1.5f, 0.0f, 38}, {-1.5f, 0.0f, 39},
                 {-3.0f, 3.0f, 36}, {0.7853982f, 0.0f, 38}, {2.3561945f, 0.0f, 37}};
    for (const auto& c : cases) {
        input.SetMoveAngle(c.move);
        for (std::uint32_t n = 36; n <= 39; ++n)
            EXPECT_EQ(input.TestAction(n, 0, c.facing), n == c.sector) << c.move << " " << n;
        // 40 accepts any direction, and mode 3 turns the question into whether there is none.
        EXPECT_TRUE(input.TestAction(40, 0, c.facing));
        EXPECT_FALSE(input.TestAction(40, 3, c.facing));
    }
    // A full turn, 2 pi, stands for no direction. The comparison has a tolerance, so a value
    // slightly off still counts as none.
    input.SetMoveAngle(6.2831855f + 1.0e-5f); // within the none band
    EXPECT_FALSE(input.HasMoveAngle());
    EXPECT_FALSE(input.TestAction(40, 0, 0.0f));
    EXPECT_TRUE(input.TestAction(40, 3, 0.0f));
}

TEST_F(InputModulesTest, TurnsAndActivity) {
    CVeskModuleInput input;
    input.SetMoveAngle(3.0f);
    input.BeginFrame();
    input.SetMoveAngle(-3.0f);
    EXPECT_TRUE(input.IsTurnWithin(0.2831856f)); // 0.2831855 after wrapping
    EXPECT_FALSE(input.IsTurnWithin(0.28f));
    // BeginFrame makes the current angle the previous one and leaves none in its place, so even a
    // limit of 10 radians cannot be met.
    input.BeginFrame();
    EXPECT_FALSE(input.IsTurnWithin(10.0f)); // the current angle is missing
    // Turns of at least a quarter count, by their size either way round.
    const struct {
        // Each turn is measured from the last direction that counted, not from the last frame. 1.0
        // is too close to 0.0 and leaves the anchor there, so 1.6 counts as a turn of 1.6;
        // measured from 1.0 it would be only 0.6.
        float angle;
        std::uint32_t count;
    } turns[] = {{0.0f, 2}, {1.0f, 2}, {1.6f, 3}, {-1.4f, 4}, {2.9f, 5}}; // the last a turn of 1.98 the short way
    input.ResetActivityCount();
    input.SetMoveAngle(3.0f);
    input.Update(); // the anchor was none: a first direction counts
    for (const auto& t : turns) {
        input.SetMoveAngle(t.angle);
        input.Update();
        EXPECT_EQ(input.GetActivityCount(), t.count) << t.angle;
    }
}

TEST_F(InputModulesTest, SyncCopiesItsSourceAndAnswersZeroWithout) {
    TestPad source;
    source.SetStick(40, -20);
    // The source runs no Update of its own, so what the sync answers for action 1 has to come from
    // this word.
    source.SetButtons(Pressed(1) | Held(1));
    source.SetMoveAngle(1.0f);
    CVeskModuleInputSync sync;
    EXPECT_EQ(sync.GetAnalogA(), 0);
    sync.SetSyncSource(&source);
    sync.Update();
    EXPECT_EQ(sync.GetAnalogA(), 40);
    EXPECT_EQ(sync.GetAnalogB(), -20);
    EXPECT_TRUE(sync.TestButton(1, 1));
    EXPECT_FLOAT_EQ(sync.GetMoveAngle(), 1.0f);
    // Dropping the source empties the stick and the sets at once, with no further Update.
    sync.Term();
    EXPECT_EQ(sync.GetAnalogA(), 0);
    EXPECT_FALSE(sync.TestButton(1, 1));
}

// While 4, 9, 12 or 15 is held, an action from 0 to 3 gains a second number and keeps its own. A
// press adds a press and a hold adds a hold. Two held modifiers both apply: with 4 and 9, a press
// of 2 adds 8 and 26.
TEST_F(InputModulesTest, ModifiersGiveTheBasicActionsNewNumbers) {
    TestPad pad;
    const struct {
        std::uint64_t word;
        std::uint64_t expected;
    } cases[] = {
        {Held(4) | Pressed(0) | Held(0), Held(4) | Pressed(0) | Held(0) | Pressed(5) | Held(5)},
        {Held(15) | Pressed(3), Held(15) | Pressed(3) | Pressed(20)},
        {Held(9) | Held(2), Held(9) | Held(2) | Held(26)},
        {Held(12) | Pressed(1), Held(12) | Pressed(1) | Pressed(28)},
        {Pressed(4) | Pressed(0), Pressed(4) | Pressed(0)}, // a pressed modifier is not held
        {Held(4) | Held(9) | Pressed(2), Held(4) | Held(9) | Pressed(2) | Pressed(8) | Pressed(26)},
    };
    for (const auto& c : cases) EXPECT_EQ(pad.ExpandModifierCombos(c.word), c.expected) << std::hex << c.word;
    m_world.env = true;
    // With this battle flag set, the filter removes the press of action 0.
    m_world.flags = std::uint64_t{1} << 51;
    EXPECT_EQ(pad.FilterPadActions(Pressed(0)), 0u);
}

TEST_F(InputModulesTest, RotaryCountsOneSenseOnly) {
    TestPad pad;
    pad.Init();
    pad.Rotary(0, -100); // disabled: nothing
    pad.EnableRotaryInput();
    // Quadrants: (0,-100) 0 backward, (100,0) 1 right, (0,100) 2 forward, (-100,0) 3 left.
    const std::int32_t turn[][2] = {{0, -100}, {100, 0}, {0, 100}, {-100, 0}};
    for (const auto& p : turn) pad.Rotary(p[0], p[1]);
    // The turn counts on reaching the fourth quadrant, without waiting for the return to the
    // first.
    EXPECT_EQ(pad.GetTurnCount(), 1u);
    // Back one quadrant restarts the turn from there.
    pad.Rotary(0, -100);
    pad.Rotary(100, 0);
    pad.Rotary(0, -100); // back: the turn restarts from quadrant 0
    pad.Rotary(100, 0);
    pad.Rotary(0, 100);
    // Since the step back only quadrants 0, 1 and 2 count, one short of a turn. Had the earlier
    // samples still counted, the turn would already be complete.
    EXPECT_EQ(pad.GetTurnCount(), 1u);
    pad.Rotary(-100, 0);
    EXPECT_EQ(pad.GetTurnCount(), 2u);
    // A centred stick clears the progress, not the count.
    pad.Rotary(100, 0);
    pad.Rotary(0, 0);
    // After the centre come quadrants 2, 3 and 0, only three of the four needed, so the count
    // stays at 2.
    pad.Rotary(0, 100);
    pad.Rotary(-100, 0);
    pad.Rotary(0, -100);
    EXPECT_EQ(pad.GetTurnCount(), 2u);
    pad.ResetRotaryInput();
    EXPECT_EQ(pad.GetTurnCount(), 0u);
}

// A flick has to start near the centre, reach the edge and come back, each part in time. Left,
// right and forward set bits 1, 2 and 3, and completion adds bit 4, so a finished left flick is
// 0x12. The return need not be exact: the right one ends at 10.
TEST_F(InputModulesTest, FlickOutAndBackInTime) {
    const struct {
        const char* name;
        std::vector<std::pair<std::int32_t, std::int32_t>> path;
        std::uint8_t completed; // the direction bit with bit 4, 0 for none
    } cases[] = {
        {"left", {{0, 0}, {-40, 0}, {-126, 0}, {0, 0}}, 0x12},
        {"right", {{0, 0}, {40, 0}, {126, 0}, {10, 0}}, 0x14},
        {"forward", {{0, 0}, {0, 40}, {0, 126}, {0, 0}}, 0x18},
        {"backward never", {{0, 0}, {0, -40}, {0, -126}, {0, 0}}, 0},
        {"started outside waits", {{100, 0}, {126, 0}, {0, 0}}, 0},
        {"too slow out", {{0, 0}, {40, 0}, {40, 0}, {40, 0}, {40, 0}, {40, 0}, {40, 0}, {40, 0}, {40, 0},
                          {40, 0}, {40, 0}, {40, 0}, {126, 0}, {0, 0}}, 0},
    };
    for (const auto& c : cases) {
        // The detector remembers earlier samples, so each path needs a new pad.
        TestPad pad;
        pad.EnableFlickInput();
        for (const auto& p : c.path) pad.Flick(p.first, p.second);
        EXPECT_EQ(pad.GetFlickFlags() & 0x1E, c.completed) << c.name;
    }
    // Too slow back: 15 frames out past the direction.
    TestPad slow;
    slow.EnableFlickInput();
    slow.Flick(0, 0);
    slow.Flick(40, 0);
    slow.Flick(126, 0);
    // The paths that succeed return on the sample right after 126; here the stick lingers outside
    // first, and the completion bit must stay clear.
    for (int i = 0; i < 15; ++i) slow.Flick(100, 0);
    slow.Flick(0, 0);
    EXPECT_EQ(slow.GetFlickFlags() & 0x10, 0);
}

// For a player the type sets a range of stick travel: 5 needs 120 or more, while 7 accepts 100 but
// not 120. Type 4 fails at 50 and passes at 70; type 8 passes at 50 and fails at 60. The move
// angle stays 0 throughout, so only the stick decides.
TEST_F(InputModulesTest, PadDirectionTypesReadTheStickAndGestures) {
    InputStatus status;
    status.SetState(actorstate::kPlayerControlled);
    TestPad pad;
    pad.m_status = &status;
    pad.SetMoveAngle(0.0f);
    const struct {
        std::int16_t x, y;
        std::uint32_t type;
        bool expected;
    } cases[] = {{0, 70, 4, true},    {0, 50, 4, false},  {0, 120, 5, true},  {0, 119, 5, false},
                 {0, 100, 7, true},   {0, 120, 7, false}, {0, 50, 8, true},   {0, 60, 8, false},
                 {0, 100, 0, false},  {0, 100, 9, false}, {0, -70, 14, true}, {0, 70, 14, false}};
    for (const auto& c : cases) {
        pad.SetStick(c.x, c.y);
        // Type 14 is asked with the front sector 36 and wants the stick pulled back, so y = -70
        // passes and 70 does not.
        EXPECT_EQ(pad.TestDirection(c.type == 14 ? 36 : 40, c.type, 0.0f), c.expected)
            << c.x << "," << c.y << " type " << c.type;
    }
    // Not a player's pad: the wishes' rule, any type with a direction.
    status.ClearState(actorstate::kPlayerControlled);
    // With the stick centred, the move angle of 0 alone is enough, and type 0 passes although it
    // failed above for a player at 100.
    pad.SetStick(0, 0);
    EXPECT_TRUE(pad.TestDirection(40, 0, 0.0f));
}

TEST_F(InputModulesTest, PadBeginFrameKeepsAPlayersWishesUnlessTheBattleHoldsThePads) {
    InputStatus status;
    status.SetState(actorstate::kPlayerControlled);
    TestPad pad;
    pad.m_status = &status;
    pad.SetButtons(Held(3));
    pad.BeginFrame();
    EXPECT_EQ(pad.GetButtons(), Held(3));
    m_world.env = true;
    // GetBattleEnvFlags reports `env` as its success, so both fields are set for this flag to take
    // effect.
    m_world.flags = std::uint64_t{1} << 20;
    pad.BeginFrame();
    EXPECT_EQ(pad.GetButtons(), 0u);
}

TEST_F(InputModulesTest, SnapshotAndClearedBits) {
    InputStatus status;
    status.SetState(actorstate::kPlayerControlled);
    TestPad pad;
    pad.m_status = &status;
    pad.SetButtons(Pressed(0) | Held(0) | Held(6));
    // The qualified name calls the base's version without virtual dispatch, so no override in the
    // pad can step in before the sets are built.
    pad.CVeskModuleInput::UpdateButtons();
    pad.SetStick(30, -40);
    S_INPUT_SNAPSHOT snap;
    pad.GetSnapshot(&snap);
    EXPECT_EQ(snap.pressed, 1u | (1u << 31)); // bit 31 of the pressed word: action 0 held
    EXPECT_EQ(snap.held, 1u | (1u << 6));
    EXPECT_EQ(snap.reserved, -1);
    EXPECT_EQ(snap.flags & 1u, 1u);
    EXPECT_EQ(static_cast<std::int16_t>(snap.stickX), 30);
    // The angle is atan2(x, -y), zero along negative y: (30, -40) gives about 0.64.
    EXPECT_FLOAT_EQ(snap.stickAngle, std::atan2(30.0f, 40.0f));
    pad.ClearButtonBit(6);
    pad.ClearButtonBit(32); // action 0 held, in the held set counted from pressed
    EXPECT_EQ(pad.GetSet(CVeskModuleInput::kHeldSet), 0u);
    // Clearing 6 and 32 emptied the held set but not the pressed one, which keeps the press of
    // action 0 in bit 0 and its hold in bit 31.
    EXPECT_EQ(pad.GetSet(CVeskModuleInput::kPressedSet), 1u | (1u << 31));
    pad.RequestReleasedAction(35); // 35 mod 32: bit 3
    pad.RequestLatchedAction(42);  // past 41: dropped
    pad.CVeskModuleInput::UpdateButtons();
    EXPECT_EQ(pad.GetSet(CVeskModuleInput::kReleasedSet), 1u << 3);
    // Wrapped like the 35 above, 42 would have shown up here as bit 10.
    EXPECT_EQ(pad.GetSet(CVeskModuleInput::kLatchedSet), 0u);
}

TEST_F(InputModulesTest, TheViewPadTurnsTheStickThroughViewZerosStateWhileTheViewsExist) {
    using ViewPad = CVeskModuleInputPadViewTmpl<CVeskModuleInputPad>;
    const Vector4 stick{100.0f, 0.0f, 0.0f, 0.0f};
    {
        ViewPad pad;
        pad.Init();
        EXPECT_EQ(pad.GetView(), nullptr) << "no view manager";
        // Starts out equal to the stick, so the check holds whether the call copies its input or
        // leaves the output alone.
        Vector4 out = stick;
        pad.TransformByView(&out, &stick);
        EXPECT_EQ(out.x, 100.0f);
        EXPECT_EQ(out.z, 0.0f);
    }
    SCameraViewState views[2];
    // A quarter turn about y: the view's right (x) lies along -z of the field.
    views[0].rotation = Matrix44{{{0.0f, 0.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 1.0f}}};
    PublishCameraViews(views, nullptr);
    EXPECT_EQ(GetCameraViewState(0), &views[0]);
    EXPECT_EQ(GetCameraViewState(1), &views[1]);
    EXPECT_EQ(GetCameraViewState(2), nullptr);
    EXPECT_EQ(GetViewScene(), nullptr);
    ViewPad pad;
    EXPECT_EQ(pad.GetViewIndex(), -1);
    EXPECT_TRUE(pad.IsViewInput());
    pad.Init();
    EXPECT_EQ(pad.GetViewIndex(), 0);
    EXPECT_EQ(pad.GetView(), &views[0]);
    EXPECT_EQ(pad.GetPadIndex(), 0u);
    Vector4 out{};
    // The stick is multiplied as a row vector: 100 times the first row (0, 0, -1) gives z = -100.
    // Multiplying by columns would flip the sign.
    pad.TransformByView(&out, &stick);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.z, -100.0f);
    CVeskModuleInputPad plain;
    Vector4 untouched = stick;
    plain.TransformByView(&untouched, &stick);
    EXPECT_EQ(untouched.x, 100.0f) << "a plain pad does not turn";
    // The views are still published here, so the null view afterwards comes from the pad giving up
    // its index.
    pad.Term();
    EXPECT_EQ(pad.GetViewIndex(), -1);
    EXPECT_EQ(pad.GetView(), nullptr);
    EXPECT_EQ(pad.GetPadIndex(), 2u);
    // The views are locals of this test and were published by pointer, so they have to be
    // withdrawn before it returns.
    PublishCameraViews(nullptr, nullptr);
    EXPECT_EQ(GetCameraViewState(0), nullptr);
}

} // namespace
