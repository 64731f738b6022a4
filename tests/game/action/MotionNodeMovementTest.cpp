// Turning and movement of motion-node actors: the turn window and rate, the mount's
// dead zone, the move scaling of the frame-rate controllers, the ground and height
// bounds, flying, hovering and the fixed-speed move mode, gravity.
#include "tests/game/action/MotionNodeFixture.h"

#include <cmath>

namespace {

using namespace motfix;

// The one is widened to 64 bits before the shift because the tests below use bits up to 45, which
// a shift of a plain int could not reach.
constexpr std::uint64_t MoveBit(std::uint32_t n) { return std::uint64_t{1} << n; }

// Degrees to radians in (-pi, pi].
float WrapAngleForTest(float degrees) {
    // One correction of a full turn is enough only for inputs within a turn and a half of zero.
    // The mount test passes 170 + 20 = 190 degrees, which comes back as -170.
    float r = degrees * kDeg;
    if (r > 3.1415927f) r -= 6.2831855f;
    if (r <= -3.1415927f) r += 6.2831855f;
    return r;
}

class MotionNodeMovementTest : public MotionNodeFixture {
protected:
    // One node of the category with the turn rate (tenths of a degree a frame) and turn
    // window (start, length).
    void LoadTurningNode(std::uint8_t category, std::uint16_t rate, std::int8_t start, std::int8_t length,
                         std::uint64_t flags = 0) {
        MotionCartridgeWriter w;
        // The signed window bytes are stored by their bit pattern, so a length of -1 is written as
        // 0xFF and has to be read back as a signed byte to mean an open window.
        w.AddNodeRecord(NodeBytes({.motionNumber = 0, .flags = flags, .category = category})
                            .U16(22, rate)
                            .U8(43, static_cast<std::uint8_t>(start))
                            .U8(21, static_cast<std::uint8_t>(length))
                            .bytes);
        Load(w);
    }
};

// The actor starts at yaw 0 and wants 45 degrees, so inside the window the expected turn is the
// smaller of rate / 10 * step and 45. A rate of 90 with a step of 2 gives 18, while a rate of 900
// would give 90 and stops at 45.
TEST_F(MotionNodeMovementTest, TheTurnRateHoldsOnlyInsideTheTurnWindow) {
    struct Case {
        std::uint16_t rate;
        std::int8_t start, length;
        float clock, step;
        float turnedDegrees;
    };
    const Case cases[] = {
        {90, 0, 20, 5.0f, 2.0f, 18.0f}, // 9 degrees a frame, two frames of step
        {90, 0, 20, 5.0f, 1.0f, 9.0f},
        {90, 0, 20, 25.0f, 2.0f, 0.0f},  // past the window
        {90, 10, 5, 5.0f, 1.0f, 0.0f},   // before it
        {90, 10, -1, 5.0f, 1.0f, 9.0f},  // a negative length: always open
        {0, 0, 20, 5.0f, 1.0f, 0.0f},    // no turning
        {900, 0, 20, 5.0f, 1.0f, 45.0f}, // the turn stops at the wanted angle
    };
    for (const Case& c : cases) {
        LoadTurningNode(3, c.rate, c.start, c.length);
        Enter(0, c.clock, c.step);
        // The position object is shared by all cases, so the yaw left by the case before has to be
        // cleared for the turn to be measured from zero.
        m_position.m_rotation.y = 0.0f;
        m_input.SetMoveAngle(45.0f * kDeg);
        m_ctl.UpdatePositionPre(&m_position);
        EXPECT_NEAR(m_position.m_rotation.y, c.turnedDegrees * kDeg, 1e-5f) << c.rate << " at " << c.clock;
    }
}

// The rate of 3600 is a full circle in one frame and the length of -1 keeps the window open, so
// neither can shorten a turn. Whatever yaw remains unchanged is held by the dead zone alone.
TEST_F(MotionNodeMovementTest, AMountKeepsItsFacingForSmallStickAngles) {
    UseStatus(10, 7);
    for (const float off : {10.0f, -10.0f, 20.0f, -170.0f}) {
        LoadTurningNode(1, 3600, 0, -1);
        Enter(0, 0.0f, 1.0f);
        m_position.m_rotation.y = 170.0f * kDeg;
        m_input.SetMoveAngle(WrapAngleForTest(170.0f + off));
        m_ctl.UpdatePositionPre(&m_position);
        // The dead zone is measured from the current facing, not from zero: offsets of 10 and -10
        // keep yaw 170, while 20 turns all the way to 190, compared in its wrapped form of -170.
        const float expected = std::fabs(off) < 15.0f ? 170.0f : 170.0f + off;
        EXPECT_NEAR(m_position.m_rotation.y, WrapAngleForTest(expected), 1e-5f) << off;
    }
}

TEST_F(MotionNodeMovementTest, ASlowOfControllerFourScalesOnlyTheHorizontalMove) {
    struct Case {
        std::uint32_t controller;
        Vector4 moved;
    };
    // The raw move is (10, 4, -6), the difference of the two positions set in the loop, and the
    // slow is 0.5. Controller 4 halves x and z but leaves the height change at 4; controller 2
    // halves it to 2 as well.
    const Case cases[] = {
        {9, {10.0f, 4.0f, -6.0f, 0.0f}}, // no controller runs: the move stands
        {4, {5.0f, 4.0f, -3.0f, 0.0f}},  // controller 4: horizontal only
        {2, {5.0f, 2.0f, -3.0f, 0.0f}},  // another slow below step 1: all of it
    };
    MotionCartridgeWriter w;
    w.AddNode({.motionNumber = 0});
    Load(w);
    for (const Case& c : cases) {
        Enter(0, 0.0f, 0.5f);
        // The value 9 stands for no controller in this table and must not reach the controller
        // calls, so the start is skipped here and the reset below falls back to index 0.
        if (c.controller < 9) m_ctl.StartFrameRateController(c.controller, 10.0f, 0.5f, 0);
        m_position.m_previousPosition = {100.0f, 50.0f, 100.0f, 1.0f};
        m_position.m_position = {110.0f, 54.0f, 94.0f, 1.0f};
        m_ctl.ApplyPosition(&m_position, false);
        EXPECT_NEAR(m_position.m_position.x - 100.0f, c.moved.x, 1e-4f) << c.controller;
        EXPECT_NEAR(m_position.m_position.y - 50.0f, c.moved.y, 1e-4f) << c.controller;
        EXPECT_NEAR(m_position.m_position.z - 100.0f, c.moved.z, 1e-4f) << c.controller;
        // The controller belongs to the shared m_ctl and would otherwise still be running in the
        // next case, where its slow would mix with the one under test.
        m_ctl.GetRateController(c.controller < 9 ? c.controller : 0)->Reset();
    }
}

TEST_F(MotionNodeMovementTest, AnActorBelowTheGroundEndsOnItWithinTheHeightBounds) {
    MotionCartridgeWriter w;
    w.AddNode({.motionNumber = 0, .flags = MoveBit(7)});
    Load(w);
    // Each pair is the ground height and the height the actor must end at. Starting from -20 it is
    // lifted to the ground, but a ground of 40000 lies over the upper bound and leaves it at
    // 30000.
    const float grounds[][2] = {{0.0f, 0.0f}, {250.0f, 250.0f}, {40000.0f, 30000.0f}};
    for (const auto& g : grounds) {
        Enter(0, 0.0f, 1.0f);
        m_position.calls.clear();
        m_position.m_groundHeight = g[0];
        m_position.m_position = {0.0f, -20.0f, 0.0f, 1.0f};
        m_ctl.UpdatePositionPost(&m_position);
        EXPECT_EQ(m_position.m_position.y, g[1]);
        EXPECT_FALSE(m_position.calls.empty());
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: the last recorded call must be the snap, whatever arguments follow its name.
        EXPECT_EQ(m_position.calls.back().rfind("SnapMoveTargetToGround", 0), 0u);
    }
}

TEST_F(MotionNodeMovementTest, FlyingHoveringAndTheFixedSpeedModeMoveAsTheirRulesSay) {
    m_params[7] = 30;  // fixed forward speed 3.0
    m_params[31] = 20; // fixed forward push 2.0
    m_params[18] = 7;  // flying rate
    m_params[25] = 3;  // hover step
    // The figure height is read from the status so that the flying and hovering heights below stay
    // on the intended side of their limits whatever the shape measures.
    const float figure = m_status.GetShapeHeight();
    struct Case {
        const char* name;
        std::uint64_t flags;
        std::uint8_t moveMode;
        std::uint64_t buttons;
        float height;
        Vector4 velocity;
    };
    // The fixed speed and push add up to 3 + 2 = 5 along z. "Flying low" starts 20 below ground
    // plus figure height, so it must rise at 7 although the button for down is held. A hover rises
    // by its step of 3, capped at the figure height, and sinks by 3 from far above.
    const Case cases[] = {
        {"fixed speed", 0, 7, 0, 100.0f, {0.0f, 0.0f, 5.0f, 0.0f}},
        {"flying up", MoveBit(38), 6, MoveBit(44), 500.0f, {0.0f, 7.0f, 0.0f, 0.0f}},
        {"flying down", MoveBit(38), 6, MoveBit(45), 500.0f, {0.0f, -7.0f, 0.0f, 0.0f}},
        {"flying idle", MoveBit(38), 6, 0, 500.0f, {0.0f, 0.0f, 0.0f, 0.0f}},
        {"flying low", MoveBit(38), 6, MoveBit(45), 100.0f + figure - 20.0f, {0.0f, 7.0f, 0.0f, 0.0f}},
        {"hovering", MoveBit(10), 6, 0, 100.0f, {0.0f, std::min(3.0f, figure), 0.0f, 0.0f}},
        {"hovering high", MoveBit(10), 6, 0, 300.0f + figure, {0.0f, -3.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        MotionCartridgeWriter w;
        w.AddNode({.motionNumber = 0, .flags = c.flags, .moveMode = c.moveMode});
        Load(w);
        Enter(0, 0.0f, 1.0f);
        m_input.SetMoveAngle(6.2831855f);
        m_input.m_buttons = c.buttons;
        // A fresh recorder drops the velocities of the case before, since the check sums
        // everything recorded over the main and post updates.
        m_position = RecordingPosition{};
        m_position.m_groundHeight = 100.0f;
        m_position.m_position = {0.0f, c.height, 0.0f, 1.0f};
        m_ctl.UpdatePositionMain(&m_position);
        m_ctl.UpdatePositionPost(&m_position);
        const Vector4 v = m_position.SumVelocity();
        EXPECT_NEAR(v.x, c.velocity.x, 1e-5f) << c.name;
        EXPECT_NEAR(v.y, c.velocity.y, 1e-5f) << c.name;
        EXPECT_NEAR(v.z, c.velocity.z, 1e-5f) << c.name;
    }
}

TEST_F(MotionNodeMovementTest, GravityPicksTheDecayAndFallOfTheNodeKind) {
    m_params[22] = 50; // falling halves the airborne scale
    struct Case {
        std::uint64_t flags;
        std::int32_t gravity, airGravity;
        std::vector<std::string> calls;
    };
    // Bit 29 in place of bit 20 changes only the first factor of AccelerateSpeed, from 1 to 0.
    // With a gravity of 0 the airborne scale of 1 is halved by parameter 22, giving the 0.5 passed
    // to AccelerateFall.
    const Case cases[] = {
        {MoveBit(7) | MoveBit(20), 20, 80, {"AccelerateSpeed 1.000000 0.000000", "AccelerateFall 1.000000 1.000000"}},
        // A gravity parameter of 0 leaves the airborne scale at 1.
        {MoveBit(7) | MoveBit(20), 0, 80, {"AccelerateSpeed 1.000000 0.000000", "AccelerateFall 0.500000 1.000000"}},
        {MoveBit(7) | MoveBit(29), 20, 80, {"AccelerateSpeed 0.000000 0.000000", "AccelerateFall 1.000000 1.000000"}},
        {MoveBit(38), 20, 80, {"DecaySpeedByParameter 1.000000 0.000000", "AccelerateRise 1.000000 0.000000"}},
        {0, 20, 80, {"DecaySpeed 1.000000 0.500000", "SettleVerticalSpeed 1.000000 0.000000"}},
    };
    for (const Case& c : cases) {
        m_params[2] = c.gravity;
        m_params[23] = c.airGravity;
        MotionCartridgeWriter w;
        w.AddNodeRecord(NodeBytes({.motionNumber = 0, .flags = c.flags}).U8(19, 1).bytes);
        Load(w);
        Enter(0, 0.0f, 1.0f);
        m_position = RecordingPosition{};
        // A negative vertical speed makes the actor count as falling, the state in which parameter
        // 22 takes effect.
        m_position.m_verticalSpeed = -1.0f;
        m_ctl.UpdatePositionFinal(&m_position);
        // The whole list is compared, so an extra call, a changed order or a different argument
        // fails the case.
        EXPECT_EQ(m_position.calls, c.calls) << c.flags << " " << c.gravity;
    }
}

} // namespace

namespace {

TEST_F(MotionNodeMovementTest, AMountTurnsByItsRecordWithinItsArc) {
    UseStatus(10, 7);
    m_world.mountTurnSpeed = 900; // 90 degrees a frame
    struct Case {
        std::int8_t arc;
        float wanted, turned;
    };
    // The arc byte counts steps of 5 degrees: 72 is 360, and 18 is 90, or 45 to each side. The
    // turn speed allows 90 degrees in the single frame, more than any wanted angle here, so only
    // the arc can cut a turn short.
    const Case cases[] = {
        {72, 80.0f, 80.0f},   // a full circle: no bound
        {18, 80.0f, 45.0f},   // 90 degrees: 45 either side of the start yaw
        {-18, 80.0f, 45.0f},  // a negative byte names the same arc
        {-18, -60.0f, -45.0f},
        {18, 30.0f, 30.0f},
    };
    for (const Case& c : cases) {
        m_world.mountArc = c.arc;
        MotionCartridgeWriter w;
        w.AddNode({.motionNumber = 0, .moveMode = 4});
        Load(w);
        Enter(0, 0.0f, 1.0f);
        // The arc is centred on the start yaw, so it is set together with the current yaw; with
        // both at 0 the bounds are plainly -45 and 45.
        m_position.m_startRotation.y = 0.0f;
        m_position.m_rotation.y = 0.0f;
        m_input.SetMoveAngle(c.wanted * kDeg);
        m_ctl.UpdatePositionPre(&m_position);
        EXPECT_NEAR(m_position.m_rotation.y, c.turned * kDeg, 1e-5f) << int{c.arc} << " " << c.wanted;
    }
}

} // namespace
