// The motion-node controller's services to the damage collision and the pairs: reaction
// windows, hit class, hit slows and their end at a node change, collision flags, the
// pair lists, the slide request, the landing and the ground placement before drawing.
#include "tests/game/action/MotionNodeFixture.h"

#include "game/action/actions/PositionModules.h"

#include <cmath>

namespace {

using namespace motfix;

constexpr std::uint64_t SvcBit(std::uint32_t n) { return std::uint64_t{1} << n; }

class MotionNodeServicesTest : public MotionNodeFixture {};

TEST_F(MotionNodeServicesTest, HitReactionIsAcceptedByStateHeaderWindowOrIdleTimer) {
    struct Case {
        std::uint64_t flags;
        std::int16_t windowStart;
        std::uint64_t state;
        float timer15;
        bool accepts;
    };
    const Case cases[] = {
        {0, -1, 0, 0.0f, true},             // the reaction timer is not running
        {0, -1, 0, 4.0f, false},            // ... it is, and nothing else opens
        {SvcBit(9), -1, 0, 4.0f, true},     // the header allows reactions
        {0, -1, SvcBit(55), 4.0f, true},    // state bit 55 overrides the header
        {0, 10, 0, 4.0f, true},             // window B (open end) is live at clock 12
        {0, 20, 0, 4.0f, false},            // ... not yet at 12
    };
    for (const Case& c : cases) {
        MotionCartridgeWriter w;
        w.AddNodeRecord(NodeBytes({.motionNumber = 0, .flags = c.flags}).U16(32, static_cast<std::uint16_t>(c.windowStart)).U16(34, 0xFFFF).bytes);
        Load(w);
        Enter(0, 12.0f, 1.0f);
        m_ctl.m_stateFlags = c.state;
        m_ctl.SetWorkingTimer(15, c.timer15);
        EXPECT_EQ(m_ctl.AcceptsHitReaction(), c.accepts) << c.flags << " " << c.windowStart << " " << c.state;
    }
    CVeskModuleActionMotNode bare;
    EXPECT_FALSE(bare.AcceptsHitReaction());
}

TEST_F(MotionNodeServicesTest, WindowBFollowsItsStartEndAndLength) {
    struct Case {
        std::int16_t start, end;
        std::int8_t length;
        bool extended;
        float clock, step;
        bool live;
    };
    const Case cases[] = {
        {-1, -1, 5, false, 12.0f, 1.0f, false},
        {10, 15, -1, true, 12.0f, 1.0f, false}, // extended without a length
        {10, 15, 5, true, 14.5f, 0.5f, true},   // instants 10, 10.5, ... 14.5 below 15
        {10, 15, 5, true, 15.0f, 1.0f, false},
        {10, 15, -1, false, 14.0f, 1.0f, true},
        {10, 15, -1, false, 15.0f, 1.0f, false}, // the end itself is outside
        {10, -1, -1, false, 900.0f, 1.0f, true}, // open end
        {10, -1, -1, false, 9.0f, 0.0f, false},  // a step of 0 covers no instant
    };
    for (const Case& c : cases) {
        MotionCartridgeWriter w;
        w.AddNodeRecord(NodeBytes({.motionNumber = 0})
                            .U16(32, static_cast<std::uint16_t>(c.start))
                            .U16(34, static_cast<std::uint16_t>(c.end))
                            .U8(41, static_cast<std::uint8_t>(c.length))
                            .bytes);
        Load(w);
        Enter(0, c.clock, c.step);
        EXPECT_EQ(m_ctl.IsInHeaderWindowB(c.extended), c.live) << c.start << ".." << c.end << " at " << c.clock;
    }
}

TEST_F(MotionNodeServicesTest, HitClassComesFromTheHeaderBitsInTheirOrder) {
    struct Case {
        std::uint64_t flags;
        std::int32_t hitClass;
    };
    const Case cases[] = {{0, 0}, {SvcBit(11), 1}, {SvcBit(12), 2}, {SvcBit(13) | SvcBit(11), 0}, {SvcBit(12) | SvcBit(13), 2}};
    for (const Case& c : cases) {
        MotionCartridgeWriter w;
        w.AddNode({.motionNumber = 0, .flags = c.flags});
        Load(w);
        Enter(0, 0.0f, 1.0f);
        EXPECT_EQ(m_ctl.GetNodeHitClass(), c.hitClass) << c.flags;
    }
}

TEST_F(MotionNodeServicesTest, AGroundHitSlowRunsAtItsRateForItsDurationInSteps) {
    MotionCartridgeWriter w;
    w.AddNode({.motionNumber = 0});
    Load(w);
    Enter(0, 0.0f, 1.0f);
    m_ctl.StartDamageSlowA(6.0f, 0.1f);
    EXPECT_NE(m_ctl.m_requestFlags & SvcBit(37), 0u);
    EXPECT_EQ(m_ctl.m_requestFlags & SvcBit(38), 0u);
    std::vector<float> steps;
    for (int frame = 0; frame < 80; ++frame) {
        m_ctl.AdvanceTime(1.0f);
        steps.push_back(m_ctl.m_actionStep);
        m_ctl.TickNodeTimers();
    }
    // The frame of the hit keeps its step; then 0.1 until six frames of step have run.
    EXPECT_EQ(steps[0], 1.0f);
    std::size_t slowed = 0;
    while (1 + slowed < steps.size() && steps[1 + slowed] == 0.1f) ++slowed;
    EXPECT_NEAR(static_cast<float>(slowed) * 0.1f, 5.0f, 0.1f);
    EXPECT_EQ(steps[1 + slowed], 1.0f);
}

TEST_F(MotionNodeServicesTest, ANodeChangeEndsTheSlowOnlyWhenItLeavesTheSlowsState) {
    struct Case {
        bool airborneSlow;
        bool airborneNode;
        bool stopped;
    };
    const Case cases[] = {{false, true, true}, {false, false, false}, {true, false, true}, {true, true, false}};
    for (const Case& c : cases) {
        MotionCartridgeWriter w;
        w.AddNode({.motionNumber = 0});
        w.AddNode({.motionNumber = 1, .flags = c.airborneNode ? SvcBit(7) : 0});
        Load(w);
        Enter(0, 0.0f, 1.0f);
        if (c.airborneSlow)
            m_ctl.StartDamageSlowB(6.0f, 0.1f);
        else
            m_ctl.StartDamageSlowA(6.0f, 0.1f);
        m_ctl.StartNode(1);
        EXPECT_EQ(!m_ctl.GetRateController(2)->IsRunning(), c.stopped) << c.airborneSlow << c.airborneNode;
        EXPECT_EQ((m_ctl.m_requestFlags & (SvcBit(37) | SvcBit(38))) == 0, c.stopped);
    }
}

TEST_F(MotionNodeServicesTest, CollisionFlagsFollowPlayerInvulnerableAndIntangibleStates) {
    struct Case {
        std::int32_t kind;
        std::uint64_t status;
        std::uint64_t requests;
        std::uint64_t mask;
    };
    const Case cases[] = {
        {0, SvcBit(0), 0, 0},                                    // a player unit
        {0, 0, 0, SvcBit(7)},                                    // an AI unit
        {0, SvcBit(0) | SvcBit(39), 0, 0xD01},                   // invulnerable by status
        {0, SvcBit(1), SvcBit(2), 0xD01},                        // ... by a restart request
        {0, SvcBit(0) | 0x400, 0, SvcBit(5)},                    // flagged: intangible
        {10, SvcBit(0), 0, SvcBit(5)},                           // a mount without a rider
        {10, SvcBit(0) | 0x400, 0, SvcBit(5) | 0xC01},           // ... flagged
        {30, 0, 0, SvcBit(7)},                                   // not a unit: never intangible
    };
    MotionCartridgeWriter w;
    w.AddNode({.motionNumber = 0});
    Load(w);
    for (const Case& c : cases) {
        UseStatus(c.kind, c.kind <= 23 ? 5 : 900);
        m_status.ClearState(~std::uint64_t{0});
        m_status.SetState(c.status);
        Enter(0, 0.0f, 1.0f);
        m_ctl.m_requestFlags = c.requests;
        std::uint64_t mask = 0;
        m_ctl.FillCollisionFlags(&mask);
        EXPECT_EQ(mask, c.mask) << c.kind << " " << c.status;
    }
    m_world.armyFlags = SvcBit(54);
    UseStatus(0, 5);
    m_status.ClearState(~std::uint64_t{0});
    m_status.SetState(SvcBit(0));
    std::uint64_t mask = 0;
    m_ctl.FillCollisionFlags(&mask);
    EXPECT_EQ(mask, 0xD01u | SvcBit(3));
}

TEST_F(MotionNodeServicesTest, PairListsHoldTwelveAndCloseUpWhenOneLeaves) {
    for (std::int16_t i = 0; i < 12; ++i) EXPECT_TRUE(m_ctl.AddPairPartner(static_cast<std::int16_t>(100 + i)));
    EXPECT_FALSE(m_ctl.AddPairPartner(200));
    m_ctl.RemovePairPartner(100);
    for (std::uint32_t i = 0; i < 11; ++i) EXPECT_EQ(m_ctl.GetPairPartner(i), 101 + static_cast<std::int32_t>(i));
    EXPECT_EQ(m_ctl.GetPairPartner(11), -1);
    m_ctl.RemovePairPartner(999);
    EXPECT_EQ(m_ctl.GetPairPartner(10), 111);
    // Without actors behind them, no attached actor answers a tag.
    for (std::int16_t i = 0; i < 12; ++i) m_ctl.AddAttachedActor(i);
    EXPECT_EQ(m_ctl.TakeAttachedActorByTag(0), -1);
    EXPECT_EQ(m_ctl.GetAttachedActor(11), 11);
}

TEST_F(MotionNodeServicesTest, TheSlideDecaysByThreeQuartersAStepAndStopsBelowATenth) {
    m_ctl.m_actionStep = 1.0f;
    m_ctl.GetSlideRequest() = {1.0f, 0.0f, 2.5f};
    const float expected[] = {0.75f, 0.5625f, 0.421875f, 0.31640625f, 0.2373047f, 0.1779785f, 0.1334839f, 0.1001129f, 0.0f};
    for (float speed : expected) {
        m_ctl.DecaySlideRequest();
        EXPECT_NEAR(m_ctl.GetSlideRequest().speed, speed, 1e-6f);
    }
    EXPECT_EQ(m_ctl.GetSlideRequest().rise, 0.0f);
    // Half a step decays by the square root.
    m_ctl.m_actionStep = 0.5f;
    m_ctl.GetSlideRequest() = {1.0f, 0.0f, 1.0f};
    m_ctl.DecaySlideRequest();
    EXPECT_NEAR(m_ctl.GetSlideRequest().speed, 0.8660254f, 1e-6f);
    EXPECT_EQ(m_ctl.GetSlideRequest().rise, 0.5f);
    // The slide moves the actor along its direction, scaled by the step.
    m_ctl.GetSlideRequest() = {4.0f, 1.5707964f, 0.0f};
    m_ctl.ApplySlideRequest(&m_position);
    ASSERT_EQ(m_position.velocities.size(), 1u);
    EXPECT_NEAR(m_position.velocities[0].x, 2.0f, 1e-5f);
    EXPECT_NEAR(m_position.velocities[0].z, 0.0f, 1e-5f);
}

TEST_F(MotionNodeServicesTest, LandingTakesAGentleSlopeWithinTheToleranceButNotASteepOne) {
    m_params[11] = 50; // tolerance 5.0
    struct Case {
        float slopeDegrees;
        float height;
        std::uint64_t flags;
        bool lands;
    };
    const Case cases[] = {
        {30.0f, 104.0f, 0, true},      // near and on a counted slope
        {50.0f, 104.0f, 0, false},     // too steep to count
        {30.0f, 110.0f, 0, false},     // beyond the tolerance
        {0.0f, 100.0f, 0, true},       // standing on flat ground
        {30.0f, 104.0f, SvcBit(7), false}, // an airborne node never lands here
    };
    for (const Case& c : cases) {
        MotionCartridgeWriter w;
        w.AddNode({.motionNumber = 0, .flags = c.flags});
        Load(w);
        Enter(0, 0.0f, 1.0f);
        const float a = c.slopeDegrees * kDeg;
        m_position.up = {std::sin(a), std::cos(a), 0.0f, 0.0f};
        m_position.m_groundHeight = 100.0f;
        m_position.m_position.y = c.height;
        m_position.m_verticalSpeed = 0.0f;
        m_ctl.LandOnGround(&m_position);
        EXPECT_EQ(m_position.m_position.y == 100.0f, c.lands) << c.slopeDegrees << " " << c.height;
    }
}

// Ground rising half a unit a unit along x up to a cliff at x 2,000, below which it lies
// 500 lower; it counts the ground queries.
class SlopeStage final : public IActionStage {
public:
    float GetGroundHeight(const Vector4& p, Vector4* normal, std::int32_t* kind) const override {
        ++queries;
        const bool slope = p.x < 2000.0f;
        // The slope's normal: (-0.5, 1, 0) made unit length.
        if (normal != nullptr) *normal = slope ? Vector4{-0.4472136f, 0.8944272f, 0.0f, 0.0f} : Vector4{0.0f, 1.0f, 0.0f, 0.0f};
        if (kind != nullptr) *kind = 0;
        return slope ? 0.5f * p.x : 500.0f;
    }
    bool IsAreaKind14(const Vector4&) const override { return false; }
    mutable int queries = 0;
};

class PrepareDrawTest : public MotionNodeFixture {
protected:
    void SetUp() override {
        MotionNodeFixture::SetUp();
        SetActionStage(&m_stage);
        m_ctl.m_position = &m_ground;
        m_params[11] = 100; // lands within 10.0 on a slope
        m_params[27] = 150; // the deepest drop walked over
    }
    void TearDown() override {
        SetActionStage(nullptr);
        MotionNodeFixture::TearDown();
    }
    void EnterNode(std::uint8_t category) {
        MotionCartridgeWriter w;
        w.AddNode({.motionNumber = 0, .category = category});
        Load(w);
        Enter(0, 0.0f, 1.0f);
    }
    // The actor stepped from `from` to `to` this frame.
    void Step(const Vector4& from, const Vector4& to) {
        m_ground.m_previousPosition = from;
        m_ground.m_position = to;
        m_ground.SetMoveTarget(to);
        m_ground.SetSweepStart(from);
    }
    SlopeStage m_stage;
    CVeskModulePositionHeightTmpl<CVeskModulePositionMCol, CVeskFuncPositionHeight> m_ground;
};

TEST_F(PrepareDrawTest, ThePlayersUnitStandsOnTheSlopeUpAndDownItsTolerance) {
    m_status.SetState(SvcBit(0));
    EnterNode(0);
    Step({1000.0f, 0.0f, 0.0f, 1.0f}, {1000.0f, 0.0f, 0.0f, 1.0f});
    m_ctl.PrepareDraw(&m_ground);
    EXPECT_FLOAT_EQ(m_ground.m_position.y, 500.0f) << "lifted out of the slope onto it";
    EXPECT_FLOAT_EQ(m_ground.GetMoveTarget().y, 500.0f);
    // Down the slope: 5 above the ground, within the tolerance of a counted slope.
    Step({1000.0f, 500.0f, 0.0f, 1.0f}, {990.0f, 500.0f, 0.0f, 1.0f});
    m_ctl.PrepareDraw(&m_ground);
    EXPECT_FLOAT_EQ(m_ground.m_position.y, 495.0f) << "left floating over the slope";
    // Without the tolerance it stays up until it falls.
    m_params[11] = 0;
    Step({990.0f, 495.0f, 0.0f, 1.0f}, {980.0f, 495.0f, 0.0f, 1.0f});
    m_ctl.PrepareDraw(&m_ground);
    EXPECT_FLOAT_EQ(m_ground.m_position.y, 495.0f);
}

TEST_F(PrepareDrawTest, AnotherUnitFollowsTheSlopeItSampledOnEveryOtherFrame) {
    EnterNode(0);
    Step({1000.0f, 0.0f, 0.0f, 1.0f}, {1000.0f, 0.0f, 0.0f, 1.0f});
    m_ctl.PrepareDraw(&m_ground);
    EXPECT_FLOAT_EQ(m_ground.m_position.y, 500.0f);
    EXPECT_TRUE(m_ground.IsGroundSampled());
    const int sampled = m_stage.queries;
    EXPECT_GE(sampled, 1);
    // Ten units up the slope: the sampled slope carries the ground 5 higher, no query.
    Step({1000.0f, 500.0f, 0.0f, 1.0f}, {1010.0f, 500.0f, 0.0f, 1.0f});
    m_ctl.PrepareDraw(&m_ground);
    EXPECT_NEAR(m_ground.m_position.y, 505.0f, 1e-3f);
    EXPECT_EQ(m_stage.queries, sampled) << "the step frame asks the stage nothing";
    EXPECT_FALSE(m_ground.IsGroundSampled());
    Step({1010.0f, 505.0f, 0.0f, 1.0f}, {1020.0f, 505.0f, 0.0f, 1.0f});
    m_ctl.PrepareDraw(&m_ground);
    EXPECT_GT(m_stage.queries, sampled) << "the next frame samples again";
    EXPECT_FLOAT_EQ(m_ground.m_position.y, 510.0f);
}

TEST_F(PrepareDrawTest, ThePlayersUnitWalkingOverTheCliffsEdgeIsHeldWhereItStood) {
    struct Case {
        std::uint8_t category;
        bool held;
    };
    for (const Case c : {Case{3, true}, Case{0, false}}) {
        m_status.SetState(SvcBit(0));
        EnterNode(c.category);
        // Facing +x, the probe one figure ahead falls past the edge: 500 down.
        m_ground.m_rotation.y = 1.5707964f;
        const float x = 2000.0f - 0.5f * m_status.GetShapeHeight();
        Step({x - 10.0f, 0.5f * (x - 10.0f), 0.0f, 1.0f}, {x, 0.5f * x, 0.0f, 1.0f});
        m_ctl.PrepareDraw(&m_ground);
        EXPECT_FLOAT_EQ(m_ground.m_position.x, c.held ? x - 10.0f : x) << int(c.category);
    }
}

} // namespace
