/*
 * These tests drive a transition that first slows to a stop along a direction and then blends onto
 * a target passed in anew at each step. State 0 is the deceleration, 1 the blend and 2 the end,
 * after which a step copies the target and returns false. Init must set the step length before a
 * start call, and each step call advances the time by that length. Position and rotation go
 * through the same state and timers.
 */
#include <gtest/gtest.h>

#include "engine/math/Math.h"
#include "game/action/TargetTransition.h"

namespace {

TEST(TargetTransitionTest, PositionTravelsExactlyTheDistanceAtTheStopTime) {
    // u = 10, d = 5: a = 10, stop time 1.0, reached after four steps of 0.25.
    STargetTransition t;
    InitTargetTransition(&t, 0.25f);
    StartPositionTransition(&t, {1.0f, 2.0f, 3.0f, 1.0f}, 10.0f, {0.0f, 0.0f, 1.0f, 0.0f}, 5.0f, 0.5f);
    const Vector4 target = {100.0f, 0.0f, 0.0f, 1.0f};
    Vector4 out{};
    // The offset is u * t - a * t * t / 2. At t = 0.25 that is 2.5 - 0.3125 = 2.1875, and at t =
    // 1.0 it is 10 - 5 = 5, the full distance.
    const float expectedZ[4] = {3.0f + 2.1875f, 3.0f + 3.75f, 3.0f + 4.6875f, 3.0f + 5.0f};
    for (float z : expectedZ) {
        ASSERT_TRUE(StepPosition(&t, target, &out));
        EXPECT_EQ(t.state, 0u);
        EXPECT_FLOAT_EQ(out.z, z);
        EXPECT_FLOAT_EQ(out.x, 1.0f);
    }
    // Past the stop time: the blend starts where the deceleration left off.
    ASSERT_TRUE(StepPosition(&t, target, &out));
    EXPECT_EQ(t.state, 1u);
    // The curve turns back after its peak at 1.0: at t = 1.25 it gives 12.5 - 7.8125 = 4.6875, the
    // same as at 0.75, so the blend starts slightly short of the full 5.
    EXPECT_FLOAT_EQ(t.blendStart.z, 3.0f + 4.6875f);
    // Blend of 0.5 in steps of 0.25: ends one step after the duration is passed.
    ASSERT_TRUE(StepPosition(&t, target, &out));
    ASSERT_TRUE(StepPosition(&t, target, &out));
    EXPECT_FLOAT_EQ(out.x, 100.0f); // weight 1 at the end of the blend
    // The step that enters state 2 still returns true; only the next one reports that nothing was
    // stepped.
    ASSERT_TRUE(StepPosition(&t, target, &out));
    EXPECT_EQ(t.state, 2u);
    EXPECT_FALSE(StepPosition(&t, target, &out));
    EXPECT_EQ(t.stepped, 0u);
    EXPECT_FLOAT_EQ(out.x, 100.0f);
}

TEST(TargetTransitionTest, BlendWeightRunsFromZeroToOneForAnyCurve) {
    const float curves[][2] = {{0.4f, 0.08f}, {1.0f, 0.3f}, {0.1f, 0.01f}};
    for (const auto& c : curves) {
        STargetTransition t;
        t.curveSpan = c[0];
        t.curveWidth = c[1];
        t.blendDuration = 2.0f;
        t.blendTime = 0.0f;
        EXPECT_FLOAT_EQ(BlendWeight(t), 0.0f);
        t.blendTime = 2.0f;
        EXPECT_FLOAT_EQ(BlendWeight(t), 1.0f);
        t.blendTime = 1.0f;
        const float middle = BlendWeight(t);
        // Strict bounds at half time catch a curve that jumps straight to either end.
        EXPECT_GT(middle, 0.0f);
        EXPECT_LT(middle, 1.0f);
        t.blendTime = 5.0f; // clamped
        EXPECT_FLOAT_EQ(BlendWeight(t), 1.0f);
    }
    STargetTransition none;
    // A blend without duration is complete at once, which also avoids dividing by 0.
    none.blendDuration = 0.0f;
    EXPECT_FLOAT_EQ(BlendWeight(none), 1.0f);
}

TEST(TargetTransitionTest, InitAndResetOnlyCopyTheTarget) {
    STargetTransition t;
    InitTargetTransition(&t, 0.1f);
    Vector4 out{};
    EXPECT_FALSE(StepPosition(&t, {7.0f, 8.0f, 9.0f, 1.0f}, &out));
    EXPECT_FLOAT_EQ(out.y, 8.0f);
    StartPositionTransition(&t, {0.0f, 0.0f, 0.0f, 1.0f}, 1.0f, {1.0f, 0.0f, 0.0f, 0.0f}, 1.0f, 1.0f);
    // The reset cancels a transition that was started but never stepped, so the next step just
    // copies its target.
    ResetTargetTransition(&t);
    Quaternion q{};
    EXPECT_FALSE(StepRotation(&t, {0.0f, 0.0f, 0.0f, 1.0f}, &q));
    EXPECT_FLOAT_EQ(q.w, 1.0f);
    EXPECT_FLOAT_EQ(t.elapsed, 0.0f);
}

TEST(TargetTransitionTest, NoDistanceOrSpeedBlendsFromTheOrigin) {
    // Each pair is speed, then distance. A zero in either leaves no usable stop time, since u * u
    // / (2 * d) divides by 0 or the deceleration itself is 0, so the start goes directly to state
    // 1.
    const float inputs[][2] = {{0.0f, 5.0f}, {10.0f, 0.0f}, {0.0f, 0.0f}};
    for (const auto& in : inputs) {
        STargetTransition t;
        InitTargetTransition(&t, 0.5f);
        StartPositionTransition(&t, {4.0f, 0.0f, 0.0f, 1.0f}, in[0], {1.0f, 0.0f, 0.0f, 0.0f}, in[1], 1.0f);
        EXPECT_EQ(t.state, 1u);
        Vector4 out{};
        ASSERT_TRUE(StepPosition(&t, {8.0f, 0.0f, 0.0f, 1.0f}, &out));
        EXPECT_TRUE(std::isfinite(out.x));
        EXPECT_GE(out.x, 4.0f);
        EXPECT_LE(out.x, 8.0f);
    }
}

TEST(TargetTransitionTest, RotationTurnsAboutTheAxisByTheAngle) {
    // Half a turn about y at u = pi, d = pi / 2: stop time 1.0, reached after 2 steps.
    STargetTransition t;
    InitTargetTransition(&t, 0.5f);
    const float angle = 1.5707964f;
    StartRotationTransition(&t, {0.0f, 0.0f, 0.0f, 1.0f}, 3.1415927f, {0.0f, 1.0f, 0.0f, 0.0f}, angle, 1.0f);
    Quaternion q{};
    StepRotation(&t, {0.0f, 0.0f, 0.0f, 1.0f}, &q);
    StepRotation(&t, {0.0f, 0.0f, 0.0f, 1.0f}, &q);
    // At t = 1.0 the angle is pi - pi / 2 = pi / 2. A quaternion holds the half angle, so y =
    // sin(pi / 4) and w = cos(pi / 4), both 0.7071.
    EXPECT_NEAR(q.y, 0.70710677f, 1e-4f);
    EXPECT_NEAR(q.w, 0.70710677f, 1e-4f);
}

} // namespace
