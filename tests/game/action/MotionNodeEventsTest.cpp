// The motion-node controller's timed events on one-node cartridges: when windows and
// instants fire, the fallback of kinds 7, 18 and 38, and the kinds by family.
#include "game/action/actions/MotionNodeHooks.h"
#include "game/data/SkillFixData.h"
#include "tools/fixtures/StoredRecords.h"
#include "game/action/core/StateBits.h"
#include "tests/game/action/MotionNodeFrameFixture.h"

#include <cmath>

namespace {

using fixtures::MotionCartridgeWriter;

// EventButtonTest is installed as a plain function pointer and can capture nothing, so its answer
// has to live at namespace scope. One value answers every button question, whatever the module or
// arguments.
bool g_eventButtons = false;
bool EventButtonTest(const CVeskModuleInputBase*, std::uint32_t, std::uint32_t, float) { return g_eventButtons; }

// LoadEvents gives each case a new cartridge and enters its node again, and Pass then runs the
// event step at a chosen clock. The button answer is false unless a test raises it.
class MotionNodeEventsTest : public MotionNodeFrameTest {
protected:
    void SetUp() override {
        MotionNodeFrameTest::SetUp();
        // The flag outlives a test, so a true left by an earlier one has to be dropped here.
        g_eventButtons = false;
        SetTestActionHook(&EventButtonTest);
    }
    void TearDown() override {
        // The hook is global, so it is taken out before later tests can be answered by it.
        SetTestActionHook(nullptr);
        MotionNodeFrameTest::TearDown();
    }
    // One node (default start 5, length 40) with the events.
    void LoadEvents(std::initializer_list<fixtures::Bytes> events) {
        MotionCartridgeWriter w;
        // With a default start of 5 and a length of 40, an event may give start 0 to mean frame 5,
        // and an open-ended event from frame 10 has 30 frames left.
        const std::size_t n = w.AddNodeRecord(FrameNodeRecord({.motionNumber = 0, .defaultStart = 5, .length = 40}));
        for (const fixtures::Bytes& event : events) w.AddItem3(n, event);
        Load(w);
        Enter(0, 0.0f, 1.0f);
    }
    // Writing the clock and step directly lets a test jump forwards or back without running a
    // motion. Only the event step runs; nothing here advances the clock afterwards.
    void Pass(float clock, float step) {
        m_ctl.m_actionClock = clock;
        m_ctl.m_actionStep = step;
        m_ctl.RunNodeEvents();
    }
};

// The rows treat a frame as the span from clock up to, but not including, clock + step. An instant
// fires if its start lies in that span: for start 10, clock 9.5 with step 1 covers 9.5 to 10.5 and
// fires, while 9.0 stops just short at 10.0. A window also holds while the clock is inside it,
// with its end excluded, so 5 + 3 is over at 8.0.
TEST_F(MotionNodeEventsTest, WindowsAndInstantsFollowTheStepRules) {
    struct Case {
        std::uint16_t start, length;
        float clock, step;
        bool window, instant;
    };
    const Case cases[] = {
        // Start 0 is the node's default start (5), the same as start 5.
        {0, 3, 6.0f, 1.0f, true, false},
        {5, 3, 6.0f, 1.0f, true, false},
        {0, 3, 4.5f, 1.0f, true, true},
        {0, 3, 8.0f, 1.0f, false, false},
        // Length 0: only the frame whose step covers the start.
        {10, 0, 9.0f, 1.0f, false, false},
        {10, 0, 9.5f, 1.0f, true, true},
        {10, 0, 10.0f, 1.0f, true, true},
        {10, 0, 10.5f, 1.0f, false, false},
        // A step of 3 over the window 10..11 fires on the frame from 9 to 12.
        {10, 1, 9.0f, 3.0f, true, true},
        {10, 1, 12.0f, 3.0f, false, false},
    };
    for (const Case& c : cases) {
        // Kind 19 shows as request bit 51 and follows the window rule; kind 48 shows as bit 58 and
        // follows the instant rule. Equal start and length let one row compare both. The fourth
        // row expects false right after a true row, so a request bit left over from the case
        // before would fail it.
        LoadEvents({NodeEvent(c.start, 19, c.length), NodeEvent(c.start, 48, c.length)});
        Pass(c.clock, c.step);
        EXPECT_EQ(Request(51), c.window) << c.start << "+" << c.length << " at " << c.clock << " step " << c.step;
        EXPECT_EQ(Request(58), c.instant) << c.start << "+" << c.length << " at " << c.clock << " step " << c.step;
    }
}

// Three events share the window 5..8, but only kind 18 may be tested against the entry time of 6.
// The clock's own span, 2 to 3, misses the window, so kinds 40 and 19 must stay silent.
TEST_F(MotionNodeEventsTest, OnlyKinds7And18And38FallBackToTheNodeEntryTime) {
    // The blend put the clock at 2 while the node was entered at 6, inside 5..8.
    LoadEvents({NodeEvent(5, 18, 3, {4}), NodeEvent(5, 40, 3, {4}), NodeEvent(5, 19, 3)});
    m_ctl.SetNodeEntryTime(6.0f);
    Pass(2.0f, 1.0f);
    EXPECT_EQ(m_ctl.GetNodeEventValue(), 4);
    float unused = 0.0f;
    EXPECT_EQ(m_ctl.QueryIdC(&unused), -1);
    EXPECT_FALSE(Request(51));
    // An entry time behind the clock gives the clock itself: nothing.
    m_ctl.SetNodeEntryTime(1.0f);
    Pass(2.0f, 1.0f);
    // The 4 of the first pass is gone, so the value is worked out again by each pass and does not
    // linger once its event stops applying.
    EXPECT_EQ(m_ctl.GetNodeEventValue(), -1);
}

TEST_F(MotionNodeEventsTest, AnInstantFiresOnEveryCrossingOfItsStartBackwardsToo) {
    LoadEvents({NodeEvent(10, 8, 0, {10, 255})});
    const float clocks[] = {9.5f, 10.5f, 11.5f, 9.5f, 8.0f, 9.25f};
    // The spans that contain frame 10 are 9.5..10.5, the second 9.5..10.5 after the clock went
    // back, and 9.25..10.25. Each adds 1.0 and the others leave the sum alone, so the event keeps
    // no memory of having fired and the bonus lasts between passes.
    const float bonuses[] = {1.0f, 1.0f, 1.0f, 2.0f, 2.0f, 3.0f};
    for (std::size_t i = 0; i < 6; ++i) {
        Pass(clocks[i], 1.0f);
        EXPECT_EQ(m_ctl.GetChargeBonus(), bonuses[i]) << i;
    }
}

// The first row has skill 10 in p0, p1 and p2, unlearned, and 255 in p3 and p4. A 255 in p0 is
// enough to raise bit 52 in the second row, so if the pick reached p3 or p4 the first row could
// come out true.
TEST_F(MotionNodeEventsTest, Kind24PicksAmongP0ToP2Only) {
    struct Case {
        std::uint8_t p0;
        bool learnedP0;
        bool raised;
    };
    for (const Case c :
         {Case{10, false, false}, Case{255, false, true}, Case{10, true, true}, Case{250, false, true}}) {
        m_world.learned[10] = c.learnedP0;
        LoadEvents({NodeEvent(5, 24, 3, {c.p0, 10, 10, 255, 255})});
        Pass(6.0f, 1.0f);
        EXPECT_EQ(Request(52), c.raised) << int(c.p0) << " " << c.learnedP0;
    }
}

TEST_F(MotionNodeEventsTest, Skills120And207WidenKinds65And46) {
    // Words 307 and 308 hold the extra frames for the combo and the charge window. Different
    // values, 5 and 7, make a mix-up of the two visible.
    SetCommonWord(307, 5);
    SetCommonWord(308, 7);
    // Buttons answer yes throughout, so the clock and the learned skill alone decide the rows.
    g_eventButtons = true;
    struct Case {
        std::int32_t skill;
        float clock;
        bool combo, charge;
    };
    // Both windows run 10..12; the combo window gains 5 frames, the charge window 7.
    const Case cases[] = {
        {-1, 13.0f, false, false}, {120, 13.0f, true, false},  {207, 13.0f, false, true},
        {120, 16.5f, true, false}, {120, 17.0f, false, false}, {207, 18.5f, false, true},
    };
    for (const Case& c : cases) {
        // Clearing the whole table leaves at most one skill learned per row.
        for (bool& skill : m_world.learned) skill = false;
        if (c.skill >= 0) m_world.learned[c.skill] = true;
        LoadEvents({NodeEvent(10, 65, 2), NodeEvent(10, 46, 2)});
        // State bits are wiped after the node is entered, so bits 17 and 14 can come only from the
        // pass below.
        m_ctl.m_stateFlags = 0;
        Pass(c.clock, 1.0f);
        EXPECT_EQ(State(17), c.combo) << c.skill << " at " << c.clock;
        EXPECT_EQ(State(14), c.charge) << c.skill << " at " << c.clock;
    }
}

// Unlike the table tests, the steps share one load, because the held condition is carried from
// pass to pass. Inside 10..12 bit 39 is up and condition 7 is held; the pass at 12.5 drops the bit
// but still holds 7, and the one at 13.5 lets it go to -1. The kind 19 window, 5..25, covers all
// four passes.
TEST_F(MotionNodeEventsTest, AKind56WindowHoldsItsConditionUntilTheSecondPassAfterIt) {
    LoadEvents({NodeEvent(10, 56, 2, {7}), NodeEvent(5, 19, 20)});
    struct Step {
        float clock;
        bool bit39;
        std::int16_t held;
    };
    const Step steps[] = {{10.0f, true, 7}, {11.0f, true, 7}, {12.5f, false, 7}, {13.5f, false, -1}};
    for (const Step& step : steps) {
        Pass(step.clock, 1.0f);
        EXPECT_EQ(State(39), step.bit39) << step.clock;
        EXPECT_EQ(m_ctl.GetHeldConditionId(), step.held) << step.clock;
        // Stopping the preparation early leaves the rest of the pass running.
        EXPECT_TRUE(Request(51)) << step.clock;
    }
}

// For kind 0, p0 is a percentage: 50 gives rate 0.5. For kind 12 a p0 of 20 with length 10 gives
// 0.5, and a p0 of 0 starts nothing. Length 0xFFFF runs to the node's end, 40 - 10 = 30 frames. A
// p1 of 0 starts nothing either.
TEST_F(MotionNodeEventsTest, RateEventsStartControllerZeroWithoutRunningThePassAgain) {
    struct Case {
        std::uint8_t kind, p0, p1;
        std::uint16_t length;
        bool running;
        float remaining, rate;
    };
    const Case cases[] = {
        {0, 100, 1, 10, true, 10.0f, 1.0f},      {0, 50, 1, 0xFFFF, true, 30.0f, 0.5f},
        {12, 20, 1, 10, true, 10.0f, 0.5f},       {12, 0, 1, 10, false, 0.0f, 0.0f},
        {0, 100, 0, 10, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        LoadEvents({NodeEvent(10, c.kind, c.length, {c.p0, c.p1})});
        Pass(10.0f, 1.0f);
        const CFRateController* controller = m_ctl.GetRateController(0);
        EXPECT_EQ(controller->IsRunning(), c.running) << int(c.kind) << " p0 " << int(c.p0);
        // The full length is still remaining after the pass that started the controller, so that
        // pass has not used up a frame of it.
        EXPECT_EQ(controller->GetRemaining(), c.remaining) << int(c.kind) << " p0 " << int(c.p0);
        if (c.running) {
            EXPECT_EQ(controller->GetValue(), c.rate) << int(c.kind);
        }
    }
}

TEST_F(MotionNodeEventsTest, ObjectEventsQueueAroundTheActor) {
    CVeskModulePositionBase position;
    position.Warp({100.0f, 0.0f, 200.0f, 1.0f});
    m_ctl.m_position = &position;
    // The offsets 1, 2, 3 count in units of 5, which puts object 5 at (100 + 5, 10, 200 + 15). The
    // second event places three of object 6 at radius 2 * 5 = 10, spaced by 90 degrees. Object id
    // 200 is out of range and queues nothing, so the total is 1 + 3 = 4.
    LoadEvents({NodeEvent(10, 30, 0, {5, 1, 2, 3}), NodeEvent(10, 31, 0, {6, 2, 90, 3}), NodeEvent(10, 30, 0, {200})});
    Pass(10.0f, 1.0f);
    ASSERT_EQ(m_world.queued.size(), 4u);
    EXPECT_EQ(m_world.queued[0].objectId, 5);
    EXPECT_EQ(m_world.queued[0].unitSlot, 5u);
    EXPECT_EQ(m_world.queued[0].position.x, 105.0f);
    EXPECT_EQ(m_world.queued[0].position.y, 10.0f);
    EXPECT_EQ(m_world.queued[0].position.z, 215.0f);
    // Three on a circle of 10: ahead, then 90 degrees to one side and the other.
    const float expected[3][2] = {{100.0f, 210.0f}, {110.0f, 200.0f}, {90.0f, 200.0f}};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(m_world.queued[1 + k].objectId, 6);
        EXPECT_NEAR(m_world.queued[1 + k].position.x, expected[k][0], 1e-3f) << k;
        EXPECT_NEAR(m_world.queued[1 + k].position.z, expected[k][1], 1e-3f) << k;
    }

    // Drop points: none, one out of range, one usable.
    for (const auto& points : {std::vector<std::int32_t>{}, std::vector<std::int32_t>{250},
                               std::vector<std::int32_t>{3}}) {
        // Objects queued by the step before would spoil the count, so each round starts empty.
        m_world.queued.clear();
        m_world.dropPoints = points;
        LoadEvents({NodeEvent(10, 47, 0, {4, 1, 2})});
        Pass(10.0f, 1.0f);
        // Ids from 200 up are refused, so 250 behaves like an empty list. With id 3 the p0 of 4
        // gives four objects.
        const bool usable = !points.empty() && points[0] < 200;
        EXPECT_EQ(m_world.queued.size(), usable ? 4u : 0u);
        for (const auto& object : m_world.queued) {
            const float dx = object.position.x - 100.0f, dz = object.position.z - 200.0f;
            // The exact spots are not fixed, so only the ring from 10 to 20 around the actor is
            // checked, with a small margin for float rounding.
            const float distance = std::sqrt(dx * dx + dz * dz);
            EXPECT_GE(distance, 10.0f - 1e-3f);
            EXPECT_LE(distance, 20.0f + 1e-3f);
        }
    }
    // The position is a local of this test while the controller belongs to the fixture, so the
    // pointer must be dropped before the local goes away.
    m_ctl.m_position = nullptr;
}

TEST_F(MotionNodeEventsTest, FlagEventsWriteTheirWords) {
    LoadEvents({NodeEvent(10, 41, 2, {0}), NodeEvent(10, 41, 2, {1}), NodeEvent(10, 54, 2), NodeEvent(10, 72, 0, {1}),
                NodeEvent(10, 37, 0, {3}), NodeEvent(10, 37, 0, {40})});
    m_world.signalWord = 1u << 3;
    // The latch is filled from the world's signal word, so the word has to be set first. The kind
    // 37 events then act on the latch.
    m_ctl.LatchSignals();
    ASSERT_EQ(m_ctl.GetSignalLatch(), 1u << 3);
    Pass(10.0f, 1.0f);
    EXPECT_EQ(m_world.envRequests[0].load(), std::uint64_t{1} << 34);
    EXPECT_EQ(m_world.envRequests[1].load(), std::uint64_t{1} << 34);
    EXPECT_TRUE(m_status.TestState(std::uint64_t{1} << 39));
    EXPECT_TRUE(State(36));
    // Army slot 5 is the slot of the fixture's unit 5, since the world maps unit n to slot n.
    EXPECT_EQ(m_world.armyFlags[5].load(), (std::uint64_t{1} << 56) | (std::uint64_t{1} << 57));
    EXPECT_EQ(m_ctl.GetAlternateMotion(), 1);
    // Bit 3 cleared; bit 40 of a 32-bit latch addresses nothing.
    EXPECT_EQ(m_ctl.GetSignalLatch(), 0u);
    // The next pass clears the level bits.
    Pass(20.0f, 1.0f);
    // Clock 20 lies past the 10..12 windows. State bit 36 and army bit 56 follow their events and
    // drop, while army bit 57 stays set after its event is over.
    EXPECT_FALSE(State(36));
    EXPECT_EQ(m_world.armyFlags[5].load(), std::uint64_t{1} << 57);
}

TEST_F(MotionNodeEventsTest, NodeSkillsPayTheirCostAndRequestTheirCondition) {
    // Skill 12 costs 5 MP and gives condition 30; skill 13 is cost-free; skill 14 names
    // no condition.
    CAllSkillFixData::Create();
    fixtures::Bytes all;
    for (std::int16_t id : {12, 13, 14}) {
        CSkillFixData skill{};
        skill.Reset();
        skill.id = id;
        // 250 serves as the value for no condition; the other two skills name condition 30.
        skill.actionOrBonusType = id == 14 ? 250 : 30;
        skill.mpCostOrAmount = 5;
        skill.kind = id == 13 ? 1 : 0;
        fixtures::Append(all, fixtures::WriteRecord(skill));
    }
    ASSERT_TRUE(fixtures::ReadInto(*CAllSkillFixData::GetInstance(), all));
    CVeskDataBase* actor = UseActor(5);
    auto* status = static_cast<CVeskModuleStatusUnitCommon*>(actor->GetStatusModule());
    status->SetState(actorstate::kPlayerControlled);
    struct Case {
        std::int16_t skill;
        std::uint8_t kind, p0, p1;
        std::int32_t mp;
        std::uint32_t uses, conditions;
        std::int32_t mpAfter;
    };
    // In kind 25, p0 = 0 asks for the cost and p1 = 0 asks for the condition. With 10 MP the cost
    // of 5 leaves 5; with 2 MP the use is still counted, but nothing is paid and no condition
    // follows. Skill 13 names condition 30 as well, yet requests nothing.
    const Case cases[] = {
        {12, 25, 1, 0, 0, 0, 1, 0},  // no cost asked
        {12, 25, 0, 0, 10, 1, 1, 5}, // paid
        {12, 25, 0, 0, 2, 1, 0, 2},  // counted, not affordable
        {12, 25, 0, 1, 10, 1, 0, 5}, // paid, no condition asked
        {13, 25, 1, 0, 0, 0, 0, 0},
        {14, 25, 1, 0, 0, 0, 0, 0},
        {12, 43, 1, 0, 0, 0, 4, 0},  // the party form: one per party slot
    };
    for (const Case& c : cases) {
        MotionCartridgeWriter w;
        const std::size_t n = w.AddNodeRecord(FrameNodeRecord({.motionNumber = 0, .skillId = c.skill}));
        w.AddItem3(n, NodeEvent(10, c.kind, 0, {c.p0, c.p1, 255, 255}));
        Load(w);
        // Entering at clock 10 puts the event's start inside the first span, so a single pass is
        // enough.
        Enter(0, 10.0f, 1.0f);
        // MP and the use count are set after the node is entered, so the checks measure the event
        // pass alone.
        m_world.mp = c.mp;
        m_world.skillUses = 0;
        // Conditions requested by an earlier row would otherwise be counted again.
        status->ClearPendingConditions();
        m_ctl.RunNodeEvents();
        EXPECT_EQ(m_world.skillUses, c.uses) << c.skill << " kind " << int(c.kind) << " p0 " << int(c.p0);
        SPendingCondition pending[CVeskModuleStatusUnitCommon::kPendingConditionCount];
        const std::uint32_t count = status->GetPendingConditions(pending);
        std::uint32_t conditions = 0;
        for (std::uint32_t i = 0; i < count; ++i) conditions += pending[i].conditionId == 30 ? 1u : 0u;
        EXPECT_EQ(conditions, c.conditions) << c.skill << " kind " << int(c.kind) << " p1 " << int(c.p1);
        EXPECT_EQ(m_world.mp, c.mpAfter) << c.skill;
    }
    // The list is never cleared between rows. Its three entries match the three rows that ask for
    // the cost, including the one that could not afford it.
    EXPECT_EQ(m_world.trophies, (std::vector<std::int32_t>{33, 33, 33}));
    CAllSkillFixData::Destroy();
}

} // namespace
