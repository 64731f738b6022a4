// The motion-node controller's after-input steps and its frame-end timer tick: homing
// windows, fades and tints, the signal latch, the downed state and the timers.
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/MotionNodeHooks.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/DataBase.h"
#include "tests/game/action/MotionNodeFrameFixture.h"
#include "tests/game/action/RecordingActors.h"

namespace {

using fixtures::MotionCartridgeWriter;


class MotionNodeAfterInputTest : public MotionNodeFrameTest {
protected:
    void LoadNode(fixtures::Bytes record, std::initializer_list<fixtures::Bytes> events = {}) {
        MotionCartridgeWriter w;
        const std::size_t n = w.AddNodeRecord(std::move(record));
        for (const fixtures::Bytes& event : events) w.AddItem3(n, event);
        Load(w);
        Enter(0, 0.0f, 1.0f);
    }
};

TEST_F(MotionNodeAfterInputTest, TheHomingWindowWalksInClosedForm) {
    struct Case {
        std::int16_t start, end;
        float clock, step;
        bool in;
    };
    const Case cases[] = {
        {-1, 20, 5.0f, 1.0f, false},  {5, 20, 5.0f, 1.0f, true},   {5, 20, 4.5f, 1.0f, true},
        {5, 20, 5.5f, 1.0f, true},    {5, 20, 3.0f, 1.0f, false},  {5, 6, 6.0f, 1.0f, false},
        {5, -1, 60000.0f, 1.0f, true}, {5, -1, 65535.0f, 1.0f, false},
        // Step 0 walks by whole frames; a tiny step far from the start must not walk.
        {5, 20, 7.0f, 0.0f, false},   {5, -1, 30000.5f, 1e-4f, false}, {5, -1, 30000.1f, 0.25f, true},
    };
    for (const Case& c : cases) {
        fixtures::Bytes record = FrameNodeRecord({.motionNumber = 0});
        record[36] = static_cast<std::uint8_t>(c.start);
        record[37] = static_cast<std::uint8_t>(c.start >> 8);
        record[38] = static_cast<std::uint8_t>(c.end);
        record[39] = static_cast<std::uint8_t>(c.end >> 8);
        LoadNode(record);
        m_ctl.m_actionClock = c.clock;
        m_ctl.m_actionStep = c.step;
        EXPECT_EQ(m_ctl.IsInHomingWindow(), c.in)
            << c.start << ".." << c.end << " at " << c.clock << " step " << c.step;
    }
}

// A unit whose hit target has locked collision object 12.
class LockingStatus : public CVeskModuleStatusUnitCommon {
public:
    std::int32_t GetLockValue() const override { return 12; }
};

TEST_F(MotionNodeAfterInputTest, TargetMode3LooksOnEveryFrameOfTheWindowUntilItFindsOne) {
    fixtures::Bytes record = FrameNodeRecord({.motionNumber = 0});
    record[36] = 5; // homing from frame 5 with no end
    record[37] = 0;
    record[40] = 1;
    record[50] = 3;
    LoadNode(record);
    Actors().SetActorFactory(&RecordingActorFactory());
    InitActionSystem();
    ASSERT_NE(MakeUnit(0, 7), nullptr);
    LockingStatus status;
    status.SetIdentity(nullptr, 0, 5, 0);
    m_ctl.m_status = &status;
    struct Step {
        float clock;
        std::uint16_t locked;
        bool found;
    };
    // Before the window nothing is looked for; inside it every frame looks until the
    // collision object names an actor, after which the target stays.
    const Step steps[] = {{3.0f, 7, false}, {5.0f, 0xFFFF, false}, {200.0f, 0xFFFF, false},
                          {201.0f, 7, true}, {202.0f, 0xFFFF, true}};
    for (const Step& step : steps) {
        m_world.lockedActor = step.locked;
        m_ctl.m_actionClock = step.clock;
        m_ctl.UpdateHoming();
        m_ctl.m_actionClock = 300.0f; // any frame of the open window
        EXPECT_EQ(m_ctl.IsHomingTargetFrame(), step.found) << step.clock;
    }
    m_ctl.m_status = &m_status;
}

TEST_F(MotionNodeAfterInputTest, AFadeOutStaysHiddenUntilAFadeIn) {
    LoadNode(FrameNodeRecord({.motionNumber = 0}), {NodeEvent(1, 27, 30), NodeEvent(100, 28, 10)});
    std::vector<float> alphas;
    const auto frames = [&](int from, int to) {
        for (int frame = from; frame < to; ++frame) {
            m_ctl.m_actionClock = static_cast<float>(frame);
            m_ctl.RunNodeEvents();
            m_ctl.UpdateTintColour();
            alphas.push_back(m_ctl.GetScaleVector(frame & 1).w);
            m_ctl.TickNodeTimers();
        }
    };
    frames(0, 40);
    EXPECT_EQ(alphas[0], 1.0f);
    EXPECT_EQ(alphas[1], 1.0f); // the fade starts full
    EXPECT_EQ(alphas[16], 0.5f);
    EXPECT_GT(alphas[30], 0.0f);
    EXPECT_EQ(alphas[31], 0.0f); // 30 frames on
    EXPECT_EQ(alphas[39], 0.0f);
    EXPECT_TRUE(Request(60));
    frames(100, 115);
    EXPECT_EQ(alphas[40], 0.0f);
    EXPECT_EQ(alphas[45], 0.5f);
    EXPECT_EQ(alphas.back(), 1.0f);
    EXPECT_FALSE(Request(60));
    EXPECT_FALSE(Request(61));
}

TEST_F(MotionNodeAfterInputTest, TintEntriesRampHoldAndPingPong) {
    // Entry 3: red (colour 0.5, 0, 0) over 4 frames, hold 2; entry 5 the same ping-pong;
    // entry 12 a ping-pong from white; entry 7 of duration 0.
    IActionWorld::STintEntry plain;
    plain.colour[0] = 5;
    plain.colour[1] = plain.colour[2] = 0;
    plain.duration = 40;
    plain.hold = 20;
    IActionWorld::STintEntry pingPong = plain;
    pingPong.pingPong = 1;
    IActionWorld::STintEntry still = plain;
    still.duration = 0;
    m_world.tints = {{3, plain}, {5, pingPong}, {12, pingPong}, {7, still}};
    LoadNode(FrameNodeRecord({.motionNumber = 0}));
    const auto run = [this](std::uint8_t id, int frames) {
        std::vector<float> greens;
        for (int i = 0; i < frames; ++i) {
            m_ctl.SetQueryValues(-1, -1, -1, id);
            m_ctl.UpdateTintColour();
            greens.push_back(m_ctl.GetScaleVector(0).y);
            EXPECT_EQ(m_ctl.GetScaleVector(0).w, 1.0f);
        }
        return greens;
    };
    // Ramp white to red over 4 frames, white while held for 2, then again: the clock
    // stands at the duration (not past it) through the hold, so red shows once.
    EXPECT_EQ(run(3, 9), (std::vector<float>{1.0f, 0.75f, 0.5f, 0.25f, 1.0f, 1.0f, 0.0f, 0.75f, 0.5f}));
    // Red to white over one duration, held white, back to red over the second.
    EXPECT_EQ(run(5, 11), (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f}));
    // Ids 11 to 14 start white and hold after both durations.
    EXPECT_EQ(run(12, 10), (std::vector<float>{1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 1.0f}));
    EXPECT_EQ(run(7, 3), (std::vector<float>{0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(m_ctl.GetScaleVector(0).x, 0.5f);
    // Without an entry the tint is white.
    EXPECT_EQ(run(9, 1), std::vector<float>{1.0f});
}

TEST_F(MotionNodeAfterInputTest, ASignalBitLatchesOnceOnItsRisingEdge) {
    LoadNode(FrameNodeRecord({.motionNumber = 0}), {NodeEvent(20, 37, 0, {2})});
    ResetTimeState();
    const std::uint32_t signals[] = {0, 4, 4, 4, 4, 4, 0, 4};
    const std::uint32_t latched[] = {0, 4, 4, 0, 0, 0, 0, 4};
    for (std::size_t frame = 0; frame < 8; ++frame) {
        m_world.signalWord = signals[frame];
        m_ctl.LatchSignals();
        // Frame 3 runs the kind-37 event that clears bit 2 while the signal stays.
        m_ctl.m_actionClock = frame == 3 ? 20.0f : 0.0f;
        m_ctl.RunNodeEvents();
        EXPECT_EQ(m_ctl.GetSignalLatch(), latched[frame]) << frame;
        EndFrameTimeState();
    }
    ResetTimeState();
}

TEST_F(MotionNodeAfterInputTest, TheDownedStateStartsOnceAndADownedPlayerGetsUp) {
    SetCommonWord(273, 30);
    SetCommonWord(274, 6);
    SetCommonWord(275, 3);
    LoadNode(FrameNodeRecord({.motionNumber = 0}));
    CVeskDataBase* actor = UseActor(5);
    actor->GetStatusModule()->SetState(actorstate::kPlayerControlled);
    actor->GetCollisionModule()->m_flags = 0x8000;
    std::int32_t upFrame = -1;
    for (int frame = 0; frame < 60 && upFrame < 0; ++frame) {
        m_ctl.UpdateDownedState();
        if (frame == 0) {
            EXPECT_TRUE(State(28));
        }
        if (frame == 5) {
            EXPECT_EQ(m_ctl.GetDownedTimer(), 25.0f); // the flag staying set restarts nothing
        }
        if (!State(28)) upFrame = frame;
        m_ctl.TickNodeTimers();
        actor->GetCollisionModule()->m_flags = frame < 10 ? 0x8000 : 0;
    }
    EXPECT_EQ(upFrame, 30);
    EXPECT_TRUE(Request(62));
    EXPECT_EQ(m_world.fades, (std::vector<std::int32_t>{1, 0})); // the fade out under 9 frames, then the fade in
    EXPECT_EQ(m_world.texts, std::vector<std::int32_t>{3621});
    EXPECT_FALSE(m_world.envFlags.load() & FrameBit(38));
    m_ctl.m_status = &m_status;
}

TEST_F(MotionNodeAfterInputTest, TickNodeTimersCountsEachTimerByItsStep) {
    LoadNode(FrameNodeRecord({.motionNumber = 0}));
    const float frameStep = GetFrameStepAsFloat();
    struct Case {
        std::uint32_t timer;
        float start;
        float after;
    };
    // Action step 0.5: timers 3, 6 and 7..16 by it, 0 and (with 2 run out) 1 by the
    // frame step; 4 is not ticked; a remainder within 1e-5 of 0 becomes 0.
    const Case cases[] = {
        {0, 5.0f, 5.0f - frameStep}, {1, 5.0f, 5.0f - frameStep}, {3, 5.0f, 4.5f},  {4, 5.0f, 5.0f},
        {6, 5.0f, 4.5f},             {7, 5.0f, 4.5f},             {16, 0.5f, 0.0f}, {9, 0.500005f, 0.0f},
    };
    for (const Case& c : cases) {
        m_ctl.SetWorkingTimer(c.timer, c.start);
        m_ctl.m_actionStep = 0.5f;
        m_ctl.TickNodeTimers();
        EXPECT_EQ(m_ctl.GetWorkingTimer(c.timer), c.after) << c.timer;
        m_ctl.SetWorkingTimer(c.timer, 0.0f);
    }
    // Timer 1 waits while timer 2 runs.
    m_ctl.SetWorkingTimer(1, 5.0f);
    m_ctl.SetWorkingTimer(2, 1.0f);
    m_ctl.TickNodeTimers();
    EXPECT_EQ(m_ctl.GetWorkingTimer(1), 5.0f);
    EXPECT_EQ(m_ctl.GetWorkingTimer(2), 0.5f);
    // The downed and bonus-79 timers run with them; the entry blend's second value runs
    // while its first is above 0, and both end together.
    m_ctl.SetDownedTimer(3.0f);
    m_ctl.SetBonus79Timer(1.0f);
    m_ctl.SetEntryBlend(4.0f, 4.0f);
    m_ctl.TickNodeTimers();
    EXPECT_EQ(m_ctl.GetDownedTimer(), 2.5f);
    EXPECT_EQ(m_ctl.GetBonus79Timer(), 0.5f);
    EXPECT_EQ(m_ctl.GetEntryBlend(1), 3.5f);
    m_ctl.SetEntryBlend(4.0f, 0.5f);
    m_ctl.TickNodeTimers();
    EXPECT_EQ(m_ctl.GetEntryBlend(0), 0.0f);
    EXPECT_EQ(m_ctl.GetEntryBlend(1), 0.0f);
    m_ctl.SetEntryBlend(0.0f, 4.0f);
    m_ctl.TickNodeTimers();
    EXPECT_EQ(m_ctl.GetEntryBlend(1), 4.0f);
}

bool g_heldShakeButton = false;
bool HeldShakeButton(const CVeskModuleInputBase*, std::uint32_t, std::uint32_t, float) { return g_heldShakeButton; }

TEST_F(MotionNodeAfterInputTest, AHeldShakeFiresForAPlayersViewWhenTheButtonComes) {
    LoadNode(FrameNodeRecord({.motionNumber = 0}), {NodeEvent(10, 2, 0, {4})});
    CVeskModulePositionBase position;
    m_ctl.m_position = &position;
    SetTestActionHook(&HeldShakeButton);
    struct Case {
        bool player;
        std::int32_t controllingPlayer;
        bool armed;
    };
    for (const Case c : {Case{false, 0, false}, Case{true, -1, false}, Case{true, 1, true}}) {
        m_world.shakes = 0;
        m_world.controllingPlayer = c.controllingPlayer;
        m_status.ClearState(actorstate::kPlayerControlled);
        if (c.player) m_status.SetState(actorstate::kPlayerControlled);
        m_ctl.m_requestFlags = 0;
        m_ctl.m_actionClock = 10.0f;
        m_ctl.RunNodeEvents();
        EXPECT_EQ(Request(29), c.armed) << c.player << " " << c.controllingPlayer;
        g_heldShakeButton = false;
        m_ctl.FireHeldShake();
        EXPECT_EQ(m_world.shakes.load(), 0u);
        g_heldShakeButton = true;
        m_ctl.FireHeldShake();
        EXPECT_EQ(m_world.shakes.load(), c.armed ? 1u : 0u);
        EXPECT_EQ(m_ctl.GetShakeType(), c.armed ? 4 : -1);
    }
    SetTestActionHook(nullptr);
    m_status.ClearState(actorstate::kPlayerControlled);
    m_ctl.m_position = nullptr;
}

TEST_F(MotionNodeAfterInputTest, TheHpLossRatioOfAUnitWithoutMaximumIsZero) {
    LoadNode(FrameNodeRecord({.motionNumber = 0}));
    struct Case {
        std::int32_t hp, maxHp;
        float ratio;
    };
    for (const Case c : {Case{25, 100, 0.75f}, Case{0, 0, 0.0f}, Case{100, 100, 0.0f}}) {
        m_world.hp = c.hp;
        m_world.maxHp = c.maxHp;
        m_ctl.UpdateHpLossRatio();
        EXPECT_EQ(m_ctl.GetValue44(), c.ratio) << c.hp << "/" << c.maxHp;
    }
}

} // namespace
