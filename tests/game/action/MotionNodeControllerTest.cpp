// The motion-node controller over cartridges from the fixture writer: link windows,
// the request service, reserved links, the look-ahead, the frame-rate controllers and
// the action step, the attribute codes and the display columns.
#include "game/action/actions/ActionModules.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/MotionNodeHooks.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/StatusUnit.h"
#include "tools/fixtures/MotionCartridgeWriter.h"
#include "tests/game/action/MotionNodeLoad.h"

#include <gtest/gtest.h>

#include <bitset>

namespace {

using fixtures::Bytes;
using fixtures::MotionCartridgeWriter;
using fixtures::MotionLinkFields;
using fixtures::MotionNodeFields;

// Link flag words in this file are built from single bits, so tests can OR them with other bits. A
// reaction link with variant bit 5, for example, is 8 | 32 = 0x28.
constexpr std::uint32_t kReactionLink = 1u << 3;
constexpr std::uint32_t kImmediateLink = 1u << 2;
constexpr std::uint32_t kDefaultLink = 1u << 1;

// The hooks installed in SetUp are plain functions with no fixture to reach, so their state sits
// at namespace scope. Bit n stands for action n being pressed: 1u << 2 presses action 2. Action
// numbers must stay below 64, because a wider shift is undefined.
std::uint64_t g_motPressed = 0;
// Holds the passing condition ids, 0 to 141. std::bitset::test throws for an id outside that
// range, so a test that meets condition 142 also relies on the controller settling that id without
// calling the hook.
std::bitset<142> g_motPassing;
int g_motConditionCalls = 0;

bool MotTestAction(const CVeskModuleInputBase*, std::uint32_t action, std::uint32_t, float) {
    return ((g_motPressed >> action) & 1u) != 0;
}
bool MotCondition(const CVeskModuleActionMotNode&, std::uint32_t id, std::uint32_t, bool) {
    ++g_motConditionCalls;
    return g_motPassing.test(id);
}

// A bare status module carrying just an identity. The tests vary the kind, which selects the
// branch in the controller, and the id, which the stub worlds receive as the actor index.
class MotStatus : public CVeskModuleStatusBase {
public:
    explicit MotStatus(std::int32_t kind, std::int32_t id = 900) { SetIdentity(nullptr, kind, id, 0); }
};

// An input module whose frames are steady when asked.
class MotSteadyInput : public CVeskModuleInputBase {
public:
    // Both steadiness answers come from the one flag, so the input counts as unchanged in buttons
    // and turn together.
    bool AreButtonsUnchanged() const override { return steady; }
    bool IsTurnWithin(float /*limit*/) const override { return steady; }
    bool steady = true;
};

// The fixture owns the cartridge bytes, the parsed set and the controller, so all three outlive
// the test body. Worlds and status modules are locals of a test instead, and have to be detached
// before the body returns.
class MotionNodeTest : public ::testing::Test {
protected:
    // The hook state is global and survives from one test to the next, so it is cleared before the
    // hooks go in. A test therefore starts with no action pressed and no condition passing.
    void SetUp() override {
        g_motPressed = 0;
        g_motPassing.reset();
        g_motConditionCalls = 0;
        SetTestActionHook(&MotTestAction);
        SetMotionNodeConditionHook(&MotCondition);
    }
    // The hooks are process-wide, so they are removed here to keep other tests in the same binary
    // from calling into this file's stubs.
    void TearDown() override {
        SetTestActionHook(nullptr);
        SetMotionNodeConditionHook(nullptr);
    }
    // ASSERT_TRUE needs a void function and returns from this helper alone. After a failed load
    // the calling test still goes on, so look at the first failure reported.
    void Load(const MotionCartridgeWriter& writer) { ASSERT_TRUE(LoadMotionNodes(m_ctl, m_set, m_bytes, writer)); }
    void Enter(std::int32_t node, float clock, float step) { EnterMotionNode(m_ctl, node, clock, step); }
    // Gives the address of the link record itself, with i counting in the order of the AddLink
    // calls for that node. Tests compare addresses, which tells two links apart even when their
    // fields are equal. The node must exist, since the result of GetMotion is dereferenced.
    const std::uint8_t* Link(std::int32_t node, std::uint32_t i) const {
        return m_set.GetEntryTransition(*m_set.GetMotion(node), i);
    }

    Bytes m_bytes;
    CVeskMotionCartridgeData m_set;
    CVeskModuleActionMotNode m_ctl;
};

// The ten cases agree with one rule: a link is live when a < clock + step and clock <= b. Window
// 5..10 with step 1 is live at 4.5 (5 < 5.5) but not at 3.9 (4.9 falls short), and still live at
// 10.0 but not at 10.5.
TEST_F(MotionNodeTest, LinkWindowsFollowTheStepRule) {
    struct Case {
        std::int16_t a, b;
        float clock, step;
        bool live;
    };
    // In the first case 10 + 1 only reaches 11 without passing it, so the instant at 11 belongs to
    // the next frame. That strict comparison gives an instant to a single frame instead of two.
    // With step 0 the instant at 10 would need 10 < 10, which fails.
    const Case cases[] = {
        {11, 11, 10.0f, 1.0f, false}, {10, 10, 10.0f, 1.0f, true},  {5, 10, 4.5f, 1.0f, true},
        {5, 10, 10.0f, 1.0f, true},   {5, 10, 10.5f, 1.0f, false},  {5, 10, 3.9f, 1.0f, false},
        // A step of 0: an instant never happens, a window holds inside its range.
        {10, 10, 10.0f, 0.0f, false}, {5, 10, 7.0f, 0.0f, true},    {5, 10, 5.0f, 0.0f, false},
        // A step wider than the whole window.
        {10, 11, 9.0f, 3.0f, true},
    };
    for (const Case& c : cases) {
        MotionCartridgeWriter w;
        w.AddLink(w.AddNode({.motionNumber = 0}), {.windowStart = c.a, .windowEnd = c.b});
        Load(w);
        // The window test is called directly on a link, so it is enough to set the clock and step;
        // no node is entered.
        m_ctl.m_actionClock = c.clock;
        m_ctl.m_actionStep = c.step;
        EXPECT_EQ(m_ctl.IsLinkWindowLive(Link(0, 0)), c.live) << c.a << ".." << c.b << " at " << c.clock;
    }
}

// For kind 1 the end of the window matters, not its whole span: the link is taken when clock <= 20
// < clock + step. At 19.0 the step just reaches 20 and does not count, 19.5 and 20.0 cover it, and
// 20.5 is past it. At 18.0 the window is live, yet the link still waits.
TEST_F(MotionNodeTest, AnEndOfWindowLinkIsTakenOnlyOnTheFrameCoveringItsEnd) {
    MotionCartridgeWriter w;
    w.AddLink(w.AddNode({.motionNumber = 0}), {.kind = 1, .target = 5, .windowStart = 0, .windowEnd = 20});
    w.AddNode({.motionNumber = 5});
    Load(w);
    for (float clock : {18.0f, 19.0f, 20.5f}) {
        Enter(0, clock, 1.0f);
        EXPECT_EQ(m_ctl.ChooseLink(m_set.GetMotion(0), true, nullptr), nullptr) << clock;
    }
    for (float clock : {19.5f, 20.0f}) {
        Enter(0, clock, 1.0f);
        EXPECT_EQ(m_ctl.ChooseLink(m_set.GetMotion(0), true, nullptr), Link(0, 0)) << clock;
    }
}

TEST_F(MotionNodeTest, InputsAndConditionsGateALink) {
    MotionCartridgeWriter w;
    const std::size_t n = w.AddNode({.motionNumber = 0});
    // The three links isolate one gate each. The first has a passing condition beside 142, the
    // second needs condition 3 and action 2, and the third names 143, which is ignored and leaves
    // the link without a condition.
    w.AddLink(n, {.conditions = {3, 142, 0xFFFF, 0xFFFF, 0xFFFF}, .target = 1});
    w.AddLink(n, {.conditions = {3, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, .inputA = 2, .target = 2});
    w.AddLink(n, {.conditions = {143, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, .target = 3});
    Load(w);
    Enter(0, 0.0f, 1.0f);
    // Condition 142 never passes; ids above it are absent.
    g_motPassing.set(3);
    // The second argument picks a slot of the condition list. Slot 0 holding 143 reads as empty,
    // while slot 1 holding 142 reads as a real condition, which is why the first link stays
    // blocked instead of being open.
    EXPECT_FALSE(m_ctl.HasLinkCondition(Link(0, 2), 0));
    EXPECT_TRUE(m_ctl.HasLinkCondition(Link(0, 0), 1));
    EXPECT_EQ(m_ctl.ChooseLink(m_set.GetMotion(0), true, nullptr), Link(0, 2));
    // With action 2 down, both the second and the third link qualify, and the earlier one in the
    // list wins.
    g_motPressed = 1u << 2;
    EXPECT_EQ(m_ctl.ChooseLink(m_set.GetMotion(0), true, nullptr), Link(0, 1));
    // Without input the button test is skipped.
    g_motPressed = 0;
    EXPECT_EQ(m_ctl.ChooseLink(m_set.GetMotion(0), false, nullptr), Link(0, 1));
}

TEST_F(MotionNodeTest, TheNodeTagBitsComeFromTheNodesItLinksTo) {
    MotionCartridgeWriter w;
    const std::size_t n = w.AddNode({.motionNumber = 0});
    w.AddLink(n, {.target = 7, .flags = kDefaultLink});
    // Node 7 holds the category but has no links of its own. Standing on node 0 therefore shows
    // tag 2 through the link, while standing on node 7 shows no tag bit at all.
    w.AddNode({.motionNumber = 7, .category = 22});
    Load(w);
    Enter(0, 1.0f, 1.0f);
    EXPECT_TRUE(m_ctl.TestNodeTag(2));
    EXPECT_FALSE(m_ctl.TestNodeTag(1 | 4 | 8));
    Enter(7, 1.0f, 1.0f);
    EXPECT_FALSE(m_ctl.TestNodeTag(0xFF));
}

// A holder keeps its held human while its node's own flag word has bit 3: the tag bits
// the links give never carry it.
TEST_F(MotionNodeTest, TheHoldFlagIsBit3OfTheNodesOwnFlagWord) {
    MotionCartridgeWriter w;
    const std::size_t n = w.AddNode({.motionNumber = 0, .flags = 8});
    w.AddLink(n, {.target = 7, .flags = kDefaultLink});
    // The value 8 moved up one byte is bit 11. TestNodeFlags looks at the low byte of the flag
    // word, so on this node even the mask 0xFF finds nothing.
    w.AddNode({.motionNumber = 7, .flags = std::uint64_t{8} << 8});
    Load(w);
    Enter(0, 1.0f, 1.0f);
    EXPECT_TRUE(m_ctl.TestNodeFlags(8));
    EXPECT_FALSE(m_ctl.TestNodeTag(8));
    Enter(7, 1.0f, 1.0f);
    EXPECT_FALSE(m_ctl.TestNodeFlags(8)) << "bit 11 is outside the flag byte";
    EXPECT_FALSE(m_ctl.TestNodeFlags(0xFF));
}

// Three requests are raised for the same frame. Serving the reaction clears the whole served
// group, and the second Update proves that no node end or restart was left over to move the node
// again.
TEST_F(MotionNodeTest, OneRequestIsServedAFrameAndTheOthersAreDropped) {
    MotionCartridgeWriter w;
    const std::size_t n = w.AddNode({.motionNumber = 0});
    w.AddLink(n, {.target = 7, .flags = kReactionLink});
    w.AddLink(n, {.kind = 1, .target = 8});
    w.AddNode({.motionNumber = 7});
    w.AddNode({.motionNumber = 8});
    Load(w);
    Enter(0, 3.0f, 1.0f);
    m_ctl.RequestReaction(4, 0.0f, 1.0f, -1, nullptr);
    // The bits are added with |= because RequestReaction has already raised its own bit in this
    // word; a plain assignment would lose it.
    m_ctl.m_requestFlags |= motreq::kNodeEnd | motreq::kRestart;
    m_ctl.Update(1);
    EXPECT_EQ(m_ctl.GetCurrentNodeId(), 7); // the reaction wins over the node end
    EXPECT_EQ(m_ctl.m_requestFlags & motreq::kServed, 0u);
    EXPECT_EQ(m_ctl.GetReactionKind(), -1);
    m_ctl.Update(1);
    EXPECT_EQ(m_ctl.GetCurrentNodeId(), 7);
}

TEST_F(MotionNodeTest, HoldRestartsTheNodeAndTheFallThroughPrefersATestedLink) {
    MotionCartridgeWriter w;
    // The start frame of 4 is set apart from zero so that the restart can be seen in the clock,
    // which goes from 30 back to 4 and not to 0.
    const std::size_t n = w.AddNode({.motionNumber = 0, .defaultStart = 4});
    w.AddLink(n, {.kind = 1, .target = 2, .flags = kDefaultLink});
    // This link stands after the default link and is still preferred once condition 9 passes.
    // While the condition fails, the node end falls through to the default link and node 2.
    w.AddLink(n, {.conditions = {9, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, .kind = 1, .target = 3});
    w.AddNode({.motionNumber = 2});
    w.AddNode({.motionNumber = 3});
    Load(w);

    Enter(0, 30.0f, 1.0f);
    // Hold changes what the node end means: the same node starts over and its repeat count goes
    // up, instead of a link being taken.
    m_ctl.m_requestFlags = motreq::kNodeEnd | motreq::kHold;
    m_ctl.Update(1);
    EXPECT_EQ(m_ctl.GetCurrentNodeId(), 0);
    EXPECT_EQ(m_ctl.m_actionClock, 4.0f);
    EXPECT_EQ(m_ctl.GetRepeatCount(), 1u);

    Enter(0, 30.0f, 1.0f);
    m_ctl.m_requestFlags = motreq::kNodeEnd;
    m_ctl.Update(1);
    EXPECT_EQ(m_ctl.GetCurrentNodeId(), 2); // the default link

    g_motPassing.set(9);
    Enter(0, 30.0f, 1.0f);
    m_ctl.m_requestFlags = motreq::kNodeEnd;
    m_ctl.Update(1);
    EXPECT_EQ(m_ctl.GetCurrentNodeId(), 3);
}

// The search is by mask and in list order. Link 0 has 0x40 and does not match 0x20, link 1 has
// 0x21 and does, and link 2 would match too but comes later.
TEST_F(MotionNodeTest, AThrownWeaponMakesTheNodesFirstFlaggedLinkPending) {
    MotionCartridgeWriter w;
    const std::size_t n = w.AddNode({.motionNumber = 0});
    w.AddLink(n, {.kind = 1, .target = 1, .flags = 0x40});
    w.AddLink(n, {.kind = 0, .target = 2, .flags = 0x21});
    w.AddLink(n, {.kind = 0, .target = 3, .flags = 0x20});
    const std::size_t bare = w.AddNode({.motionNumber = 1});
    w.AddLink(bare, {.kind = 1, .target = 0, .flags = 0x40});
    for (std::int16_t id : {2, 3}) w.AddNode({.motionNumber = id});
    Load(w);
    Enter(0, 3.0f, 1.0f);
    EXPECT_TRUE(m_ctl.TakeFlaggedLinkAsPending(0x20u));
    EXPECT_EQ(m_ctl.GetPendingLink(), Link(0, 1));
    // Starts at -1 because the expected kind is 0, so a call that returned true without writing
    // the value would be noticed.
    std::int32_t kind = -1;
    EXPECT_TRUE(m_ctl.GetPendingLinkKind(&kind));
    EXPECT_EQ(kind, 0);
    // A node without one leaves the pending link as it was.
    Enter(1, 3.0f, 1.0f);
    // Read after entering the node, so the comparison below covers just the failed search and not
    // whatever the entry did to the pending link.
    const std::uint8_t* before = m_ctl.GetPendingLink();
    EXPECT_FALSE(m_ctl.TakeFlaggedLinkAsPending(0x20u));
    EXPECT_EQ(m_ctl.GetPendingLink(), before);
}

// Kind 2 links are chosen early and taken late. The three links share the window 2..10 and differ
// in action and priority (2, 1 and 2), which lets one run show storing, refusing a lower priority,
// replacing by an equal one and finally taking.
TEST_F(MotionNodeTest, AReservedLinkWaitsForItsWindowEndOrTheNodeEnd) {
    MotionCartridgeWriter w;
    const std::size_t n = w.AddNode({.motionNumber = 0});
    w.AddLink(n, {.kind = 2, .inputA = 1, .target = 4, .priority = 2, .windowStart = 2, .windowEnd = 10});
    w.AddLink(n, {.kind = 2, .inputA = 5, .target = 5, .priority = 1, .windowStart = 2, .windowEnd = 10});
    w.AddLink(n, {.kind = 2, .inputA = 6, .target = 6, .priority = 2, .windowStart = 2, .windowEnd = 10});
    for (std::int16_t id : {4, 5, 6}) w.AddNode({.motionNumber = id});
    Load(w);

    // An early press makes the link pending; nothing changes before the window end.
    Enter(0, 3.0f, 1.0f);
    g_motPressed = 1u << 1;
    m_ctl.Update(0);
    EXPECT_EQ(m_ctl.GetCurrentNodeId(), 0);
    EXPECT_EQ(m_ctl.GetPendingLink(), Link(0, 0));
    std::int32_t kind = -1;
    EXPECT_TRUE(m_ctl.GetPendingLinkKind(&kind));
    EXPECT_EQ(kind, 2);

    // A lower priority never replaces it; an equal one does.
    g_motPressed = 1u << 5;
    // Still inside the window 2..10, so action 5's link is live and pressed; its priority of 1
    // against the stored 2 is what keeps it out.
    m_ctl.m_actionClock = 4.0f;
    m_ctl.Update(0);
    EXPECT_EQ(m_ctl.GetPendingLink(), Link(0, 0));
    g_motPressed = 1u << 6;
    m_ctl.Update(0);
    EXPECT_EQ(m_ctl.GetPendingLink(), Link(0, 2));

    // The frame whose step covers the window end takes it.
    g_motPressed = 0;
    // With step 1 this frame covers 8.5 to 9.5 and stops short of the end at 10, so the link keeps
    // waiting. The next one starts at 9.5 and reaches 10.5, which covers the end. The button is
    // already released, so the stored link alone causes the change.
    m_ctl.m_actionClock = 8.5f;
    m_ctl.UpdateAfterInput(0);
    m_ctl.Update(0);
    EXPECT_EQ(m_ctl.GetCurrentNodeId(), 0);
    m_ctl.m_actionClock = 9.5f;
    m_ctl.UpdateAfterInput(0);
    m_ctl.Update(0);
    EXPECT_EQ(m_ctl.GetCurrentNodeId(), 6);
    EXPECT_EQ(m_ctl.GetPendingLink(), nullptr);

    // A node that ends before the window end takes the pending link.
    Enter(0, 3.0f, 1.0f);
    g_motPressed = 1u << 1;
    m_ctl.Update(0);
    g_motPressed = 0;
    // A frame from 6 to 7 is far from the window end at 10, so the node end request is the sole
    // reason the pending link is taken here.
    m_ctl.m_actionClock = 6.0f;
    m_ctl.m_requestFlags |= motreq::kNodeEnd;
    m_ctl.Update(0);
    EXPECT_EQ(m_ctl.GetCurrentNodeId(), 4);
}

TEST_F(MotionNodeTest, TheLookAheadSkipsTheTargetAndNeverRecursesOnItsPath) {
    MotionCartridgeWriter w;
    // 0 ends at frame 20; in its last 5 frames the link into 1 also tries 1's links.
    const std::size_t a = w.AddNode({.motionNumber = 0, .length = 20});
    const std::size_t b = w.AddNode({.motionNumber = 1, .length = 20});
    w.AddNode({.motionNumber = 2});
    // The windows of 0..30 stay open at every clock used below, so the lead alone decides. With
    // length 20 and 5 lead frames the look-ahead begins around frame 15: clock 10 is before it and
    // clock 16 is inside it.
    w.AddLink(a, {.target = 1, .windowStart = 0, .windowEnd = 30, .leadFrames = 5});
    w.AddLink(b, {.inputA = 3, .target = 2, .windowStart = 0, .windowEnd = 30});
    // 1 links back to 0 with lead frames too: the cycle 0-1-0.
    w.AddLink(b, {.inputA = 4, .target = 0, .windowStart = 0, .windowEnd = 30, .leadFrames = 5});
    Load(w);

    Enter(0, 10.0f, 1.0f);
    // Both of node 1's links have their action down, yet at clock 10 node 0's own link is
    // returned, which shows that the target's links are not consulted before the lead.
    g_motPressed = (1u << 3) | (1u << 4);
    EXPECT_EQ(m_ctl.ChooseLink(m_set.GetMotion(0), true, nullptr), Link(0, 0)); // before the lead
    m_ctl.m_actionClock = 16.0f;
    EXPECT_EQ(m_ctl.ChooseLink(m_set.GetMotion(0), true, nullptr), Link(1, 0));
    // Node 1's link back into 0 would look ahead into 0, which is on the path: it is
    // taken as it stands.
    g_motPressed = 1u << 4;
    EXPECT_EQ(m_ctl.ChooseLink(m_set.GetMotion(0), true, nullptr), Link(1, 1));
    // With no action down, neither of node 1's links passes, so the look-ahead finds nothing and
    // the link into node 1 itself is the answer.
    g_motPressed = 0;
    EXPECT_EQ(m_ctl.ChooseLink(m_set.GetMotion(0), true, nullptr), Link(0, 0));

    // Given a list, ChooseLink returns null and collects the candidates instead. The look-ahead
    // result comes first and the link that led to it second, the same order of preference as in
    // the direct calls.
    SVeskLinkList list;
    g_motPressed = 1u << 3;
    EXPECT_EQ(m_ctl.ChooseLink(m_set.GetMotion(0), true, &list), nullptr);
    ASSERT_EQ(list.count, 2u);
    EXPECT_EQ(list.links[0], Link(1, 0));
    EXPECT_EQ(list.links[1], Link(0, 0));
}

TEST_F(MotionNodeTest, AnIdleLoopWithLeadFramesIsTakenWithoutLookingIntoItself) {
    MotionCartridgeWriter w;
    // The node links to itself, and clock 17 lies in the last 5 of its 20 frames. The node is
    // already on the search path when its own link asks for a look-ahead, so the link is taken as
    // it stands.
    w.AddLink(w.AddNode({.motionNumber = 0, .length = 20}), {.target = 0, .windowStart = 0, .windowEnd = 30, .leadFrames = 5});
    Load(w);
    Enter(0, 17.0f, 1.0f);
    EXPECT_EQ(m_ctl.ChooseLink(m_set.GetMotion(0), true, nullptr), Link(0, 0));
}

TEST_F(MotionNodeTest, AReactionPicksTheDirectionVariantOfItsTarget) {
    struct Case {
        std::uint32_t bit;
        float angle;
        std::int32_t node;
    };
    // The variant is an offset from target 10. Under bit 5 a large angle gives +1, a positive side
    // +2, a negative side +3 and a small angle the target itself. Bits 6 and 7 choose between the
    // target and +1: bit 6 by a large angle, bit 7 by a negative one.
    const Case cases[] = {
        {5, 3.0f, 11}, {5, 1.0f, 12}, {5, -1.0f, 13}, {5, 0.5f, 10},
        {6, 1.6f, 11}, {6, -1.0f, 10}, {7, -0.1f, 11}, {7, 0.1f, 10},
    };
    for (const Case& c : cases) {
        MotionCartridgeWriter w;
        w.AddLink(w.AddNode({.motionNumber = 0}), {.target = 10, .flags = kReactionLink | (1u << c.bit)});
        // Variants are reached by adding to the target id, so nodes 10 to 13 all have to exist for
        // the cases to land where they should.
        for (std::int16_t id = 10; id <= 13; ++id) w.AddNode({.motionNumber = id});
        Load(w);
        Enter(0, 0.0f, 1.0f);
        m_ctl.RequestReaction(3, c.angle, 0.0f, -1, nullptr);
        m_ctl.Update(1);
        EXPECT_EQ(m_ctl.GetCurrentNodeId(), c.node) << "bit " << c.bit << " angle " << c.angle;
    }
}

TEST_F(MotionNodeTest, AKind32ReactionIsKeptAndDropsTheOtherRequests) {
    MotionCartridgeWriter w;
    w.AddNode({.motionNumber = 0});
    Load(w);
    // Two requests are raised beforehand so that the check after the reaction can show them gone,
    // with the reaction bit alone left in the served group.
    m_ctl.m_requestFlags = motreq::kNodeEnd | motreq::kReset;
    m_ctl.RequestReaction(32, 1.0f, 0.0f, -1, nullptr);
    EXPECT_EQ(m_ctl.m_requestFlags & motreq::kServed, motreq::kReaction);
    // A second reaction of kind 5 does not displace kind 32, but its angle of 2.0 is still written
    // over the earlier 1.0. The record ends up as a mix of the two calls.
    m_ctl.RequestReaction(5, 2.0f, 0.0f, 400, nullptr);
    SVeskReactionRecord record;
    ASSERT_TRUE(m_ctl.GetReactionRecord(&record));
    EXPECT_EQ(record.kind, 32);
    EXPECT_EQ(record.angle, 2.0f);
    EXPECT_EQ(record.attacker, -1); // slot 400 is no unit
}

TEST_F(MotionNodeTest, ImmediateAndBlockedLinks) {
    MotionCartridgeWriter w;
    const std::size_t n = w.AddNode({.motionNumber = 0});
    // Clock 0 is far outside the window 50..60, so reaching node 1 through this link shows that
    // the window was not asked.
    w.AddLink(n, {.target = 1, .flags = kImmediateLink, .windowStart = 50, .windowEnd = 60});
    w.AddLink(n, {.target = 2, .flags = kReactionLink});
    w.AddNode({.motionNumber = 1});
    w.AddNode({.motionNumber = 2});
    Load(w);
    // Init asks for the immediate link: no window or input test applies to it.
    Enter(0, 0.0f, 1.0f);
    m_ctl.Init();
    m_ctl.Update(1);
    EXPECT_EQ(m_ctl.GetCurrentNodeId(), 1);

    // While a knock-back push holds the actor only a reaction link is taken.
    Enter(0, 0.0f, 1.0f);
    // TakeLink is then called directly, without any choice before it, so the refusal has to come
    // from TakeLink itself. Even the immediate link is turned away while this state bit is set.
    m_ctl.m_stateFlags |= motreq::Bit(55);
    EXPECT_FALSE(m_ctl.CanChangeNode());
    m_ctl.TakeLink(Link(0, 0), false);
    EXPECT_EQ(m_ctl.GetCurrentNodeId(), 0);
    m_ctl.TakeLink(Link(0, 1), false);
    EXPECT_EQ(m_ctl.GetCurrentNodeId(), 2);
}

// Uses the actor index as the army slot and reports condition 16 alone, for as long as held is
// true. Clearing held in the middle of a test ends the condition.
class MotConditionWorld : public IActionWorld {
public:
    std::uint32_t GetArmySlotOfUnit(std::uint32_t actorIndex) const override { return actorIndex; }
    bool HasArmyCondition(std::uint32_t, std::int32_t kind) const override { return kind == 16 && held; }
    bool held = true;
};

TEST_F(MotionNodeTest, AReactionUnderConditionSixteenWaitsAsTheDeferredLink) {
    MotionCartridgeWriter w;
    const std::size_t n = w.AddNode({.motionNumber = 0});
    w.AddLink(n, {.target = 3, .flags = kReactionLink});
    w.AddLink(n, {.target = 4});
    w.AddNode({.motionNumber = 3});
    w.AddNode({.motionNumber = 4});
    MotStatus unit(12, 5);
    // The unit is a local object, while the controller belongs to the fixture and lives longer.
    // The pointer is reset at the end of the test for that reason.
    m_ctl.m_status = &unit;
    MotConditionWorld world;
    SetActionWorld(&world);
    Load(w);
    Enter(0, 0.0f, 1.0f);
    // While the unit holds condition 16 no node changes: the plain link is dropped and
    // the reaction link is kept.
    m_ctl.RequestReaction(3, 0.0f, 0.0f, -1, nullptr);
    m_ctl.Update(1);
    EXPECT_EQ(m_ctl.GetCurrentNodeId(), 0);
    EXPECT_EQ(m_ctl.GetDeferredLink(), Link(0, 0));
    // A plain link refused under the condition is not stored anywhere, so the deferred slot still
    // holds the reaction link when the condition ends.
    m_ctl.TakeLink(Link(0, 1), false);
    EXPECT_EQ(m_ctl.GetCurrentNodeId(), 0);
    m_ctl.Update(1);
    EXPECT_EQ(m_ctl.GetCurrentNodeId(), 0);
    // Once it ends, the next frame promotes and takes the deferred link.
    world.held = false;
    m_ctl.Update(1);
    EXPECT_EQ(m_ctl.GetCurrentNodeId(), 3);
    EXPECT_EQ(m_ctl.GetDeferredLink(), nullptr);
    // The world is reached through a global pointer and this object dies with the test body, so it
    // has to be detached before the next test runs.
    SetActionWorld(nullptr);
    m_ctl.m_status = nullptr;
}

// Actor 5 spawns at node 8, and any other actor gets a negative node, which lets the test switch
// to the fallback by changing the unit's id.
class MotSpawnWorld : public IActionWorld {
public:
    std::int32_t GetUnitSpawnNode(std::uint32_t actorIndex) const override { return actorIndex == 5 ? 8 : -3; }
};

TEST_F(MotionNodeTest, ARestartGoesToTheSpawnNodeAndAResetToNodeZero) {
    MotionCartridgeWriter w;
    w.AddNode({.motionNumber = 0});
    w.AddNode({.motionNumber = 6});
    w.AddNode({.motionNumber = 8});
    MotStatus unit(12, 5);
    m_ctl.m_status = &unit;
    MotSpawnWorld world;
    SetActionWorld(&world);
    Load(w);

    Enter(6, 12.0f, 1.0f);
    // Started so the restart has something to stop. Entering node 6 at clock 12 serves the same
    // end: the node, the clock and the controller all have visible state to lose.
    m_ctl.GetRateController(2)->Start(5.0f, 0.5f, 0);
    m_ctl.m_requestFlags = motreq::kRestart | motreq::kPendingStored;
    m_ctl.Update(1);
    EXPECT_EQ(m_ctl.GetCurrentNodeId(), 8);
    EXPECT_EQ(m_ctl.GetPreviousNode(), nullptr);
    EXPECT_EQ(m_ctl.m_actionClock, 0.0f);
    EXPECT_FALSE(m_ctl.GetRateController(2)->IsRunning());
    EXPECT_EQ(m_ctl.m_requestFlags & (motreq::kServed | motreq::kPendingStored), 0u);

    // A negative spawn node starts node 0.
    unit.SetIdentity(nullptr, 12, 7, 0);
    // The unit now has id 7, for which the world answers -3, so the same restart request ends at
    // node 0 instead of node 8.
    m_ctl.m_requestFlags = motreq::kRestart;
    m_ctl.Update(1);
    EXPECT_EQ(m_ctl.GetCurrentNodeId(), 0);

    Enter(6, 12.0f, 1.0f);
    // Controller 8 is at 0.5 and timer 9 at 4.0 before the reset. Afterwards they read 1.0 and
    // 0.0, so a reset restores the neutral rate and clears the working timers besides changing the
    // node.
    m_ctl.GetRateController(8)->Start(5.0f, 0.5f, 0);
    m_ctl.SetWorkingTimer(9, 4.0f);
    m_ctl.m_requestFlags = motreq::kReset;
    m_ctl.Update(1);
    EXPECT_EQ(m_ctl.GetCurrentNodeId(), 0);
    EXPECT_EQ(m_ctl.GetWorkingTimer(9), 0.0f);
    EXPECT_EQ(m_ctl.GetRateController(8)->GetValue(), 1.0f);
    SetActionWorld(nullptr);
    m_ctl.m_status = nullptr;
}

// The AI half and the player half share the same node, link and steady input. Only the status
// differs, so the view mode is what decides whether the choice may be skipped.
TEST_F(MotionNodeTest, ASteadyAiActorSkipsItsChoiceAndAPlayerNever) {
    MotionCartridgeWriter w;
    w.AddLink(w.AddNode({.motionNumber = 0}), {.target = 1});
    w.AddNode({.motionNumber = 1});
    MotStatus ai(40);
    MotSteadyInput input;
    m_ctl.m_status = &ai;
    m_ctl.m_input = &input;
    Load(w);
    Enter(0, 0.0f, 1.0f);
    ASSERT_EQ(m_ctl.GetViewMode(), 2);
    m_ctl.Update(0);
    EXPECT_EQ(m_ctl.GetCurrentNodeId(), 0);
    EXPECT_NE(m_ctl.m_requestFlags & motreq::kChoiceSkip, 0u);

    // A request raised during the skip is served on the next frame.
    m_ctl.m_requestFlags |= motreq::kReset;
    m_ctl.Update(0);
    EXPECT_EQ(m_ctl.m_requestFlags & (motreq::kChoiceSkip | motreq::kReset), 0u);

    MotStatus player(40);
    // State bit 0 turns the same kind 40 into a player: after Init the view mode reads 0 instead
    // of 2, and Update follows the open link to node 1 although the input is still steady.
    player.SetState(motreq::Bit(0));
    m_ctl.m_status = &player;
    m_ctl.Init();
    ASSERT_EQ(m_ctl.GetViewMode(), 0);
    Enter(0, 0.0f, 1.0f);
    m_ctl.Update(0);
    EXPECT_EQ(m_ctl.GetCurrentNodeId(), 1);
    m_ctl.m_status = nullptr;
    m_ctl.m_input = nullptr;
}

TEST_F(MotionNodeTest, UnresolvedIdsFallBackToNodeZero) {
    MotionCartridgeWriter w;
    w.AddNode({.motionNumber = 0});
    w.AddNode({.motionNumber = 9});
    Load(w);
    Enter(9, 0.0f, 1.0f);
    // The two start calls treat an unknown id differently. StartNode falls back to node 0, while
    // StartNodeById leaves the current and the previous node alone, which is why node 9 is still
    // current and node 0 still previous at the end.
    m_ctl.StartNode(1500);
    EXPECT_EQ(m_ctl.GetCurrentNodeId(), 0);
    m_ctl.StartNode(9);
    m_ctl.StartNodeById(-5, 3.0f); // does not resolve: nothing happens
    EXPECT_EQ(m_ctl.GetCurrentNodeId(), 9);
    EXPECT_EQ(m_ctl.GetPreviousNode(), m_set.GetMotion(0));
}

// --- frame-rate controllers and the action step ---

TEST(FrameRateControllers, DamageAndBaseControllersHandleTheirFirstFrame) {
    // The first query answers 1.0 and uses up the first frame, so the slow rate of 0.1 then lasts
    // for the full six ticks.
    CDamageFRateController damage;
    damage.Start(6.0f, 0.1f, 0);
    EXPECT_EQ(damage.GetRate(false), 1.0f);
    int frames = 0;
    // The frame limit keeps a controller that fails to end from hanging the test; the count of 6
    // checked afterwards would then report it.
    while (damage.IsRunning() && frames < 100) {
        EXPECT_EQ(damage.GetRate(false), 0.1f);
        damage.Tick(1.0f);
        ++frames;
    }
    EXPECT_EQ(frames, 6);

    CFRateController plain;
    // Here the first frame is used up by the first tick, which leaves the remaining 2.0 untouched.
    // The second tick brings it to 1.0 and the third to about 0.000005, which is below the
    // tolerance.
    plain.Start(2.0f, 0.5f, 0);
    plain.Tick(1.0f);
    EXPECT_EQ(plain.GetRemaining(), 2.0f);
    plain.Tick(1.0f);
    plain.Tick(0.999995f); // within 0.00001 of the end counts as ended
    EXPECT_FALSE(plain.IsRunning());
}

TEST(FrameRateControllers, ThePushButtonRampStepsToItsLimit) {
    std::uint8_t record[12] = {};
    record[7] = 10;  // 0.1 below the pivot
    record[8] = 5;   // 0.05 from it
    record[9] = 100; // starts at 1.0
    record[10] = 15; // pivot 1.5
    record[11] = 20; // limit 2.0
    CPushButtonFRateController ramp;
    // The rate argument of 9.0 has no effect, because the start value comes from byte 9 of the
    // record: 100 hundredths, or 1.0. The record travels as an integer address in the last
    // argument.
    ramp.Start(100.0f, 9.0f, reinterpret_cast<std::uintptr_t>(record));
    EXPECT_EQ(ramp.GetValue(), 1.0f);
    EXPECT_EQ(ramp.GetRate(false), 1.0f);
    // Five steps of 0.1 end a hair above 1.5 in single precision, so the sixth step is
    // already the smaller one.
    for (int i = 0; i < 5; ++i) ramp.GetRate(true);
    EXPECT_GT(ramp.GetValue(), 1.5f);
    EXPECT_NEAR(ramp.GetRate(true), 1.55f, 1e-5f);
    // One small step has already reached 1.55, and eight more of 0.05 bring it to 1.95.
    // GetRate(true) moves the ramp, while GetRate(false) reads it without moving, so letting go of
    // the button at the limit keeps 2.0.
    for (int i = 0; i < 8; ++i) ramp.GetRate(true);
    EXPECT_NEAR(ramp.GetValue(), 1.95f, 1e-5f);
    // The ten small steps leave it just short of 2.0 (1.9999996); the next is capped.
    EXPECT_LT(ramp.GetRate(true), 2.0f);
    EXPECT_EQ(ramp.GetRate(true), 2.0f);
    EXPECT_EQ(ramp.GetRate(true), 2.0f);
    EXPECT_EQ(ramp.GetRate(false), 2.0f);
    // The first tick counts already.
    ramp.Tick(1.0f);
    EXPECT_EQ(ramp.GetRemaining(), 99.0f);
}

// Reports a fixed army speed of 0.5 and lets a test set the army flags and the battle environment
// flags, which the step test and the display test use in turn.
class MotArmyWorld : public IActionWorld {
public:
    std::uint32_t GetArmySlotOfUnit(std::uint32_t actorIndex) const override { return actorIndex; }
    bool GetArmyFlags(std::uint32_t, std::uint64_t* f) const override {
        *f = flags;
        return true;
    }
    bool GetArmyActionSpeed(std::uint32_t, float* factor) const override {
        *factor = 0.5f;
        return true;
    }
    bool GetBattleEnvFlags(std::uint64_t* f) const override {
        *f = envFlags;
        return true;
    }
    std::uint64_t flags = 0;
    std::uint64_t envFlags = 0;
};

TEST_F(MotionNodeTest, TheActionStepMultipliesRunningControllersAndTheArmyFactor) {
    MotionCartridgeWriter w;
    w.AddNode({.motionNumber = 0});
    Load(w);
    MotStatus other(40);
    m_ctl.m_status = &other;
    // The expected step is 2.0 * 0.5 = 1.0. Had controller 7 with its 0.1 been multiplied in, the
    // result would be 0.1.
    m_ctl.GetRateController(0)->Start(10.0f, 0.5f, 0);
    m_ctl.GetRateController(7)->Start(10.0f, 0.1f, 0); // not in the product
    m_ctl.AdvanceTime(2.0f);
    EXPECT_EQ(m_ctl.m_actionStep, 1.0f);
    // Working timer 1 forces the step to 0. Setting timer 2 afterwards brings it back to 1.0
    // without timer 1 being cleared, so timer 2 outranks the stop.
    m_ctl.SetWorkingTimer(1, 3.0f);
    m_ctl.AdvanceTime(2.0f);
    EXPECT_EQ(m_ctl.m_actionStep, 0.0f);
    m_ctl.SetWorkingTimer(2, 3.0f);
    m_ctl.AdvanceTime(2.0f);
    EXPECT_EQ(m_ctl.m_actionStep, 1.0f);
    EXPECT_EQ(m_ctl.m_previousStep, 0.0f);

    // A unit without a battle has factor 0; with its army, the army's factor.
    MotStatus unit(12, 5);
    // Kind 12 takes an army factor, which is 0 while no world is set. With the world attached the
    // step becomes 2.0 * 0.5 * 0.5 = 0.5: frame step, controller 0 and army speed.
    m_ctl.m_status = &unit;
    m_ctl.AdvanceTime(2.0f);
    EXPECT_EQ(m_ctl.m_actionStep, 0.0f);
    MotArmyWorld world;
    SetActionWorld(&world);
    m_ctl.AdvanceTime(2.0f);
    EXPECT_EQ(m_ctl.m_actionStep, 0.5f);
    world.flags = std::uint64_t{1} << 13; // the army's stop flag
    m_ctl.AdvanceTime(2.0f);
    EXPECT_EQ(m_ctl.m_actionStep, 0.0f);
    SetActionWorld(nullptr);
    m_ctl.m_status = nullptr;
}

TEST_F(MotionNodeTest, ControllersThreeAndSixTickByTheFrameStep) {
    MotionCartridgeWriter w;
    w.AddNode({.motionNumber = 0});
    Load(w);
    const float frameStep = GetFrameStepAsFloat();
    for (std::uint32_t i : {3u, 6u, 7u}) m_ctl.GetRateController(i)->Start(40.0f, 1.0f, 0);
    m_ctl.AdvanceTime(1.0f); // the damage controller's first query
    // Set by hand to a value of its own so the two ways of ticking can be told apart. Controller 7
    // loses this action step (40 - 0.25 = 39.75), while 3 and 6 lose the frame step and so ignore
    // any slowing of the action.
    m_ctl.m_actionStep = 0.25f;
    m_ctl.TickNodeTimers();
    EXPECT_EQ(m_ctl.GetRateController(3)->GetRemaining(), 40.0f - frameStep);
    EXPECT_EQ(m_ctl.GetRateController(6)->GetRemaining(), 40.0f - frameStep);
    EXPECT_EQ(m_ctl.GetRateController(7)->GetRemaining(), 39.75f);
}

TEST_F(MotionNodeTest, InitTermInitEqualsOneInit) {
    MotionCartridgeWriter w;
    w.AddNode({.motionNumber = 0});
    Load(w);
    // Cleared first so that the equality after the second Init is not disturbed by bits left from
    // loading.
    m_ctl.m_requestFlags = 0;
    m_ctl.Init();
    m_ctl.Term();
    // Term gives up the controllers and the getter then returns null, so pointers fetched before
    // Term must not be kept. The second Init has to build them again with the same type at each
    // index.
    EXPECT_EQ(m_ctl.GetRateController(2), nullptr);
    m_ctl.Init();
    EXPECT_EQ(m_ctl.m_requestFlags, motreq::kImmediate | motreq::kInitDone);
    // Index 2 is a damage controller again, 1 a push-button one, 3 a value one.
    CFRateController* damage = m_ctl.GetRateController(2);
    damage->Start(3.0f, 0.2f, 0);
    EXPECT_EQ(damage->GetRate(false), 1.0f);
    EXPECT_EQ(m_ctl.GetRateController(3)->GetValue(), 1.0f);
    // The types are checked by behaviour. The damage controller answers 1.0 on its first query
    // despite a rate of 0.2, and the push-button one takes 150 hundredths from the record and
    // starts at 1.5.
    std::uint8_t record[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 150, 0, 0};
    m_ctl.GetRateController(1)->Start(3.0f, 0.2f, reinterpret_cast<std::uintptr_t>(record));
    EXPECT_EQ(m_ctl.GetRateController(1)->GetValue(), 1.5f);
}

// --- attributes and display queries ---

TEST_F(MotionNodeTest, AttributeCodesReadTheNodeAndTheFlagWords) {
    MotionCartridgeWriter w;
    const std::uint64_t flags = (std::uint64_t{1} << 7) | (std::uint64_t{1} << 8) | (std::uint64_t{1} << 45);
    w.AddNode({.motionNumber = 0, .flags = flags, .skillId = 103, .category = 0});
    w.AddNode({.motionNumber = 1, .moveMode = 11, .category = 1});
    Load(w);
    // Code 4 is true for node 0 below, so a false answer here comes from the missing current node
    // and not from the code.
    EXPECT_FALSE(m_ctl.QueryNodeAttribute(4)) << "no current node";
    Enter(0, 0.0f, 1.0f);
    m_ctl.m_requestFlags = motreq::Bit(26);
    struct Case {
        std::int32_t code;
        bool answer;
    };
    // The last row includes both ends of the range: -1 and 97 are answered with false, while 96 is
    // a real code that becomes true on node 1. Code 42 is false here and turns true once a hit
    // angle is set.
    const Case cases[] = {
        {0, true}, {6, true}, {1, true}, {22, true}, {4, true}, {23, true}, {25, true}, {27, true},
        {26, false}, {2, true}, {11, false}, {10, false}, {84, false}, {12, false}, {96, false},
        {-1, false}, {97, false}, {42, false},
    };
    for (const Case& c : cases) EXPECT_EQ(m_ctl.QueryNodeAttribute(c.code), c.answer) << c.code;
    m_ctl.SetHitAngle(0.5f);
    EXPECT_TRUE(m_ctl.QueryNodeAttribute(42));
    // Code 84 asks code 10: the unit's charge gauge.
    CVeskModuleStatusUnitCommon unit;
    unit.SetIdentity(nullptr, 12, 5, 0);
    m_ctl.m_status = &unit;
    EXPECT_FALSE(m_ctl.QueryNodeAttribute(84));
    // The gauge starts empty, so code 84 is false even with a unit attached. Filling it turns
    // codes 10 and 84 true together.
    unit.SetFloatTimer(1.0f);
    EXPECT_TRUE(m_ctl.QueryNodeAttribute(10));
    EXPECT_TRUE(m_ctl.QueryNodeAttribute(84));
    m_ctl.m_status = nullptr;
    // Node 1 reverses three answers of node 0: codes 12 and 96 become true and code 4 false. The
    // status is already detached, so these come from the node.
    Enter(1, 0.0f, 1.0f);
    EXPECT_TRUE(m_ctl.QueryNodeAttribute(12));
    EXPECT_TRUE(m_ctl.QueryNodeAttribute(96));
    EXPECT_FALSE(m_ctl.QueryNodeAttribute(4));
}

TEST_F(MotionNodeTest, DisplayColumnsFollowTheirOrderAndTheGate) {
    MotionCartridgeWriter w;
    w.AddNode({.motionNumber = 0});
    Load(w);
    Enter(0, 0.0f, 1.0f);
    float out = -5.0f;
    EXPECT_EQ(m_ctl.QueryIdC(&out), -1);
    EXPECT_EQ(out, GetAccumulatedTime());
    // The checks add sources from the weakest to the strongest without removing any. Timer 12
    // gives 12, a query value gives 5 over it, timer 13 gives 11 over that, and timer 16 gives 13
    // over all. The returned id is not always the timer's index.
    m_ctl.SetWorkingTimer(12, 2.0f);
    EXPECT_EQ(m_ctl.QueryIdC(&out), 12);
    m_ctl.SetQueryValues(5, -1, -1, 255);
    EXPECT_EQ(m_ctl.QueryIdC(&out), 5);
    m_ctl.SetWorkingTimer(13, 2.0f);
    EXPECT_EQ(m_ctl.QueryIdC(&out), 11);
    m_ctl.SetWorkingTimer(16, 2.0f);
    EXPECT_EQ(m_ctl.QueryIdC(&out), 13);

    // The third value is a key for column D: asking with 3 returns the 7 stored beside it, and
    // asking with 4 returns -1.
    m_ctl.SetQueryValues(5, 7, 3, 9);
    EXPECT_EQ(m_ctl.QueryIdD(3, &out), 7);
    EXPECT_EQ(m_ctl.QueryIdD(4, &out), -1);
    EXPECT_EQ(m_ctl.QueryIdE(), 9);

    MotArmyWorld world;
    // Bit 8 of the environment flags closes all three columns. The timers and query values set
    // above are still in place, so the -1 answers come from the gate.
    world.envFlags = std::uint64_t{1} << 8;
    SetActionWorld(&world);
    EXPECT_EQ(m_ctl.QueryIdC(&out), -1);
    EXPECT_EQ(m_ctl.QueryIdD(3, &out), -1);
    EXPECT_EQ(m_ctl.QueryIdE(), -1);
    SetActionWorld(nullptr);
}

TEST_F(MotionNodeTest, CloneKindsKeepTheCallersDisplayValues) {
    // Kind 30 has its vector cleared but the two floats left alone, so the caller's 7 and 8
    // survive. Kind 40 has both floats overwritten with 1.
    MotStatus clone(30);
    m_ctl.m_status = &clone;
    Vector4 v = {1.0f, 1.0f, 1.0f, 1.0f};
    float a = 7.0f, b = 8.0f;
    m_ctl.GetCloneLink(&v, &a, &b);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(a, 7.0f);
    EXPECT_EQ(b, 8.0f);
    MotStatus other(40);
    m_ctl.m_status = &other;
    m_ctl.GetCloneLink(&v, &a, &b);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
    m_ctl.m_status = nullptr;
}

TEST(ActionTimeStateStage, AStageStartedAfterAResetForgetsTheLastStagesFlags) {
    SetActionWorld(nullptr);
    ResetTimeState();
    // Flags written for the next state become current at the swap, so bit 4 is in force when the
    // reset comes. If it survived into the new stage, the flags would read 0x11 and the exact
    // comparison with 1 would fail.
    SetNextStateFlags(1u << 4);
    SwapTimeState();
    ResetTimeState();
    BeginStageTimeState();
    EXPECT_EQ(GetActionTimeState().currentFlags, 1u);
    // The time state is global, so it is reset again to keep the started stage from reaching later
    // tests.
    ResetTimeState();
}

} // namespace
