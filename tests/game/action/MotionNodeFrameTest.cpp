// The motion-node controller's playback: how a node's motion starts (blend, loop,
// play flags, speed), what the model is fed, and the frame end that reads the clock
// back from the motion and raises the end of a one-shot node.
#include "game/action/core/StateBits.h"
#include "tests/game/action/MotionNodeFrameFixture.h"

namespace {

using fixtures::MotionCartridgeWriter;
using fixtures::MotionLinkFields;
using fixtures::MotionNodeFields;


TEST_F(MotionNodeFrameTest, TheTakenLinksBlendKindChoosesHowTheMotionStarts) {
    struct Case {
        std::uint8_t blendKind;
        bool interpolating;
        bool cross;
    };
    for (const Case c : {Case{5, false, false}, Case{0xFF, false, false}, Case{0, true, false}, Case{3, false, true}}) {
        MotionCartridgeWriter w;
        w.AddLink(w.AddNodeRecord(FrameNodeRecord({.motionNumber = 0})),
                  {.target = 1, .blendFrames = 6, .blendKind = c.blendKind});
        w.AddNodeRecord(FrameNodeRecord({.motionNumber = 1}));
        Load(w);
        Enter(0, 0.0f, 1.0f);
        m_ctl.TakeLink(m_set.GetEntryTransition(*m_set.GetMotion(0), 0), false);
        const float clock = m_ctl.m_actionClock;
        m_motion = CVeskModuleMotionInter{};
        m_ctl.ApplyMotion(&m_motion, true);
        EXPECT_EQ(m_motion.IsInterpolating(), c.interpolating) << int(c.blendKind);
        EXPECT_EQ(m_motion.IsCrossMotion(), c.cross) << int(c.blendKind);
        if (!c.interpolating && !c.cross) {
            EXPECT_EQ(m_motion.GetFrame(true), clock) << int(c.blendKind); // at the action clock
        }
    }
}

TEST_F(MotionNodeFrameTest, AnAlternateMotionIdAbove9999PlaysNothing) {
    const int primary = 0, alternate = 0;
    CVeskMotionEntry node;
    node.motionA = reinterpret_cast<const fzgl::CMotionData2*>(&primary);
    node.motionD = reinterpret_cast<const fzgl::CMotionData2*>(&alternate);
    struct Case {
        std::uint8_t byte;
        std::uint16_t alternateId;
        const void* plays;
    };
    for (const Case c : {Case{0, 10000, &primary}, Case{1, 10000, nullptr}, Case{1, 9999, &alternate}}) {
        node.motionIdD = c.alternateId;
        m_ctl.SetAlternateMotion(c.byte);
        EXPECT_EQ(static_cast<const void*>(m_ctl.GetNodeMotion(&node)), c.plays) << int(c.byte) << " " << c.alternateId;
    }
}

TEST_F(MotionNodeFrameTest, AOneShotNodeEndsInTheFrameItsMotionEndsAndFallsThroughNextUpdate) {
    // The motion plays to the node's length whatever its header flags say: looping is
    // the node links' business, not the motion module's.
    for (const bool headerBit35 : {false, true}) {
        MotionCartridgeWriter w;
        const std::size_t n = w.AddNodeRecord(
            FrameNodeRecord({.motionNumber = 0, .flags = headerBit35 ? FrameBit(35) : 0, .length = 10}));
        w.AddLink(n, {.kind = 1, .target = 2, .flags = 1u << 1});
        w.AddNodeRecord(FrameNodeRecord({.motionNumber = 2}));
        Load(w);
        Enter(0, 0.0f, 1.0f);
        m_ctl.m_requestFlags = motreq::kNewNodeMotion;
        int endFrame = -1;
        for (int frame = 0; frame < 30 && m_ctl.GetCurrentNodeId() == 0; ++frame) {
            if (Request(0) && endFrame < 0) endFrame = frame;
            m_ctl.UpdateAfterInput(0);
            m_ctl.ApplyMotion(&m_motion, false);
            m_ctl.UpdateFromMotion(&m_motion);
            if (!Request(0)) m_ctl.Update(1);
        }
        // Ten frames of a step of 1 reach frame 10: the end is raised then, and the
        // next Update takes the fall-through link.
        EXPECT_TRUE(Request(0)) << headerBit35;
        EXPECT_EQ(m_ctl.m_actionClock, 10.0f) << headerBit35;
        m_ctl.Update(1);
        EXPECT_EQ(m_ctl.GetCurrentNodeId(), 2) << headerBit35;
    }
}

TEST_F(MotionNodeFrameTest, PlayFlagsAndTheLoopRangeComeFromTheHeader) {
    MotionCartridgeWriter w;
    fixtures::Bytes record = FrameNodeRecord(
        {.motionNumber = 0, .flags = FrameBit(26) | FrameBit(36) | FrameBit(58) | FrameBit(22) | FrameBit(35)});
    record[54] = 2;
    record[55] = 7;
    w.AddNodeRecord(record);
    w.AddNodeRecord(FrameNodeRecord({.motionNumber = 1, .flags = FrameBit(35) | FrameBit(37)}));
    Load(w);
    Enter(0, 0.0f, 1.0f);
    m_ctl.m_requestFlags = motreq::kNewNodeMotion;
    m_motion.SetFlagBit(motionflag::kRootTranslationOff, true);
    m_ctl.ApplyMotion(&m_motion, true);
    // Root in place, root height scaling (header bit 35), no eye trace, no blinking,
    // model scale ignored; root translation off cleared.
    EXPECT_EQ(m_motion.m_flags, (1u << 0) | (1u << 1) | (1u << 3) | (1u << 4) | (1u << 6));
    EXPECT_EQ(m_motion.GetBoneDirTrace().m_jointId, 7); // the header's trace joint
    EXPECT_EQ(m_motion.GetBoneDirTrace().m_speedKind, 2);
    EXPECT_EQ(m_motion.GetBoneDirTrace().m_mode, tracemode::kTracking);

    // Attribute 14 (header bit 37) turns the height scaling off; trace kind 4 lets go.
    Enter(1, 0.0f, 1.0f);
    m_ctl.m_requestFlags = motreq::kNewNodeMotion;
    m_ctl.ApplyMotion(&m_motion, true);
    EXPECT_FALSE(m_motion.TestFlagBit(motionflag::kRootHeightScaling));
    EXPECT_EQ(m_motion.GetBoneDirTrace().m_mode, tracemode::kReturning);
}

TEST_F(MotionNodeFrameTest, ASubMotionIndexAbove21FallsBackToTheAttributeRules) {
    struct Case {
        std::uint8_t category;
        std::uint64_t flags;
        std::int32_t index;
        std::int32_t entry;
    };
    const Case cases[] = {
        {0, 0, 255, 3}, {3, 0, 255, 0}, {6, 0, 255, -1}, {4, 0, 255, 1}, {0, FrameBit(20), 255, 2},
        {0, 0, 22, 3},  {0, 0, 21, 21}, {4, 0, 5, 5},
    };
    for (const Case& c : cases) {
        MotionCartridgeWriter w;
        w.AddNodeRecord(FrameNodeRecord({.motionNumber = 0, .flags = c.flags, .category = c.category}));
        Load(w);
        Enter(0, 0.0f, 1.0f);
        m_ctl.SetMotionSpeedIndex(c.index);
        float frames = 0.0f;
        EXPECT_EQ(m_ctl.SelectSubMotionEntry(&frames), c.entry) << int(c.category) << " index " << c.index;
    }
}

TEST_F(MotionNodeFrameTest, TheSceneFadeScalesAUnitOnlyInsideAScene) {
    MotionCartridgeWriter w;
    w.AddNodeRecord(FrameNodeRecord({.motionNumber = 0}));
    Load(w);
    Enter(0, 0.0f, 1.0f);
    m_world.armyTimerSeconds = 0.25f; // 15 frames
    struct Case {
        float fadeLength;
        std::int32_t percent;
    };
    // Outside a scene the fade is 0 frames long: a / 0 would poison the scale.
    for (const Case c : {Case{0.0f, 100}, Case{300.0f, 50}, Case{100.0f, 100}}) {
        m_world.sceneFadeLength = c.fadeLength;
        m_ctl.UpdateModel(&m_model);
        EXPECT_EQ(m_model.m_scalePercent, c.percent) << c.fadeLength;
    }
}

TEST_F(MotionNodeFrameTest, TheFrameEndCleansUpAfterABindAndFiresTheNodeCues) {
    MotionCartridgeWriter w;
    fixtures::Bytes record = FrameNodeRecord({.motionNumber = 0});
    record[46] = 3; // first cue at frame 3, type 9
    record[47] = 0;
    record[20] = 9;
    w.AddNodeRecord(record);
    Load(w);
    Enter(0, 2.0f, 1.0f);
    m_status.SetState(0x75880);
    m_ctl.m_requestFlags = FrameBit(30) | FrameBit(31) | motreq::kNodeEnd | FrameBit(8) | FrameBit(41);
    m_ctl.UpdateFromMotion(nullptr);
    EXPECT_FALSE(m_status.TestState(0x75880));
    EXPECT_TRUE(Request(2));
    EXPECT_TRUE(Request(35));
    for (std::uint32_t bit : {0u, 8u, 30u, 31u, 41u}) EXPECT_FALSE(Request(bit)) << bit;
    EXPECT_EQ(m_world.cues, std::vector<std::int32_t>{9}); // clock 3.0: the step covers frame 3
    m_ctl.UpdateFromMotion(nullptr);
    EXPECT_EQ(m_world.cues.size(), 1u);
}

// A unit whose status names its collision group.
class GroupStatus : public CVeskModuleStatusUnitCommon {
public:
    std::uint64_t GetArmyObject() const override { return group; }
    std::uint64_t group = 0;
};

TEST_F(MotionNodeFrameTest, TheCollisionModuleTakesTheStatusGroupAndTheNodesSwitches) {
    MotionCartridgeWriter w;
    w.AddNodeRecord(FrameNodeRecord({.motionNumber = 0, .flags = FrameBit(7)}));
    w.AddNodeRecord(FrameNodeRecord({.motionNumber = 1, .flags = FrameBit(8)}));
    Load(w);
    GroupStatus status;
    status.SetIdentity(nullptr, 0, 5, 0);
    m_ctl.m_status = &status;
    CVeskModuleCollisionBase collision;
    struct Case {
        std::uint64_t group;
        std::int32_t node;
        std::uint64_t requests;
        bool player;
        std::int32_t viewTarget;
        std::uint64_t mask;
        std::uint32_t flags;
    };
    const Case cases[] = {
        {0x20, 0, 0, false, -1, 0x20, 1u << 2},
        {0x20, 1, FrameBit(26), false, -1, 0x10000, 1u << 5}, // attribute 27 (and 25)
        {0x20, 0, 0, true, 0, ~std::uint64_t{0}, 1u << 2},   // a synchronised view with no target
        {0x20, 0, 0, true, 3, 0x20, 1u << 2},
        {0, 0, 0, false, -1, 8, 1u << 2}, // no group answered: the module's own stays
    };
    m_world.controllingPlayer = 0;
    for (const Case& c : cases) {
        status.group = c.group;
        status.ClearState(actorstate::kPlayerControlled);
        if (c.player) status.SetState(actorstate::kPlayerControlled);
        m_world.viewTarget = c.viewTarget;
        collision.m_groupMask = 8;
        collision.m_flags = 1u << 6;
        Enter(c.node, 0.0f, 1.0f);
        m_ctl.m_requestFlags = c.requests;
        m_ctl.UpdateCollision(&collision);
        EXPECT_EQ(collision.m_groupMask, c.mask) << c.group << " node " << c.node;
        EXPECT_EQ(collision.m_flags, c.flags) << c.group << " node " << c.node;
    }
    m_ctl.m_status = &m_status;
}

} // namespace
