/*
 * Checks the float maths that turns directions into angles and back, and that limits turns, tests
 * cones and aims shots, by comparing fixed inputs with hand-worked results. Angles are radians
 * with yaw 0 along +z and yaw pi/2 along +x, and a negative pitch points up; the turn, tilt and
 * spread amounts are passed in degrees. Outputs go through pointers, and several tests preset them
 * to 9 so that a component left unwritten shows. The tests are independent except for the global
 * frame step, which the turning test sets before its first call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Math.h"
#include "game/action/ActorAngles.h"
#include "source/system/FrameStep.h"

namespace {

constexpr float kPi = 3.1415927f;
// Radians per degree, used to state expected angles for functions whose arguments are in degrees.
constexpr float kDeg = 0.017453292f;

// Compares w as well, so a stray write to the fourth component fails. A tolerance of 0 demands
// equal values and is used where the input must come back unchanged.
void ExpectVecNear(const Vector4& got, const Vector4& want, float tol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
    EXPECT_NEAR(got.w, want.w, tol);
}

TEST(ActorAnglesTest, WrapAndQuadrantsAtTheirBoundaries) {
    EXPECT_FLOAT_EQ(WrapAngle(kPi), kPi);
    // The wrapped range leaves out -pi and includes +pi, so the backward direction has one
    // representation.
    EXPECT_FLOAT_EQ(WrapAngle(-kPi), kPi);
    // 4.0 lies above pi, so one turn comes off and about -2.2832 remains. The single correction
    // means that -10 below ends at -3.7168, still outside the range: callers must not be more than
    // one turn out.
    EXPECT_FLOAT_EQ(WrapAngle(4.0f), 4.0f - 6.2831855f);
    // One correction only.
    EXPECT_FLOAT_EQ(WrapAngle(-10.0f), -10.0f + 6.2831855f);

    struct Case {
        float angle;
        std::int32_t quadrant;
    };
    // 0 is front, 2 the positive side, 3 the negative side and 1 the back. An angle exactly on a
    // boundary belongs to the sector further from the front: pi/4 gives 2, -pi/4 gives 3, and
    // 3pi/4 gives 1 with either sign.
    const Case cases[] = {{0.0f, 0},        {0.7f, 0},          {0.7853982f, 2}, {-0.7853982f, 3},
                          {2.3561945f, 1},  {-2.3561945f, 1},   {2.0f, 2},       {-2.0f, 3},
                          {kPi, 1}};
    for (const Case& c : cases) EXPECT_EQ(ClassifyAngleQuadrant(c.angle), c.quadrant) << c.angle;
}

TEST(ActorAnglesTest, DeltasAndSpinsGoTheShortWayAndKeepTheSign) {
    // 3.0 to -3.0 crosses pi: 0.2832 forwards, not 6 backwards.
    EXPECT_NEAR(ClampAngleDelta(3.0f, -3.0f, 1.0f), 0.2831853f, 1e-5f);
    // The same crossing with a limit below the 0.2832 needed: the result is the limit itself,
    // still positive. The function returns the step to add, not the new angle.
    EXPECT_FLOAT_EQ(ClampAngleDelta(3.0f, -3.0f, 0.1f), 0.1f);
    EXPECT_FLOAT_EQ(ClampAngleDelta(0.0f, -1.0f, 0.25f), -0.25f);

    // A whole turn drops out of 2.5 pi and leaves 0.5 pi. A fraction of -1 gives the same amount
    // backwards, and 0.5 x 3.0 = 1.5 is under one turn and stays as it is.
    EXPECT_NEAR(FractionalTurn(1.0f, 2.5f * kPi), 0.5f * kPi, 1e-5f);
    EXPECT_NEAR(FractionalTurn(-1.0f, 2.5f * kPi), -0.5f * kPi, 1e-5f);
    EXPECT_NEAR(FractionalTurn(0.5f, 3.0f), 1.5f, 1e-6f);
}

TEST(ActorAnglesTest, DirectionsBecomeAngles) {
    struct Case {
        Vector4 direction;
        float pitch, yaw;
    };
    // A zero vector gives zero angles, and a vertical one gives yaw 0. In the last row the
    // horizontal length is sqrt(2), so the pitch is atan(1 / sqrt(2)) = 0.6154797, positive
    // because the direction points down.
    const Case cases[] = {
        {{0, 0, 0, 0}, 0.0f, 0.0f},
        {{0, 1, 0, 0}, -kPi / 2, 0.0f},
        // The horizontal-length test comes before the sign of y.
        {{0, -1, 0, 0}, -kPi / 2, 0.0f},
        {{1, 0, 0, 0}, 0.0f, kPi / 2},
        {{-2, 0, 0, 0}, 0.0f, -kPi / 2},
        {{0, 0, -1, 0}, 0.0f, kPi},
        {{0, 1, 1, 0}, -kPi / 4, 0.0f},
        {{1, -1, 1, 0}, 0.6154797f, kPi / 4},
    };
    for (const Case& c : cases) {
        Vector4 angles{9, 9, 9, 9};
        DirectionToPitchYaw(&angles, &c.direction);
        ExpectVecNear(angles, Vector4{c.pitch, c.yaw, 0, 0}, 1e-6f);
    }

    float polar = 9, yaw = 9;
    // The polar angle is measured from +y, so up gives 0 and down gives pi. This form tells the
    // two apart, where the pitch form above answers -pi/2 for both.
    const Vector4 up{0, 1, 0, 0}, down{0, -1, 0, 0}, side{-1, 0, 0, 0};
    DirectionToPolarYaw(&polar, &yaw, &up);
    EXPECT_EQ(polar, 0.0f);
    EXPECT_EQ(yaw, 0.0f);
    DirectionToPolarYaw(&polar, &yaw, &down);
    EXPECT_NEAR(polar, kPi, 1e-6f);
    DirectionToPolarYaw(&polar, &yaw, &side);
    EXPECT_NEAR(polar, kPi / 2, 1e-6f);
    EXPECT_NEAR(yaw, -kPi / 2, 1e-6f);
}

TEST(ActorAnglesTest, HeadingDeviationSurvivesACosineJustPastOne) {
    float angle = 9;
    const Vector4 sideways{1, 0, 0, 0};
    // The deviation is zero when the forward is at right angles to the heading, and -pi/2 when it
    // lies along it: acos(1) = 0, less a quarter turn.
    HeadingDeviation(&angle, &sideways, 0.0f);
    EXPECT_NEAR(angle, 0.0f, 1e-6f);
    // An unnormalised forward a hair longer than 1 would give acos(NaN).
    const Vector4 ahead{0, 0, 1.0000002f, 0};
    HeadingDeviation(&angle, &ahead, 0.0f);
    EXPECT_NEAR(angle, -kPi / 2, 1e-6f);
    const Vector4 up{0, 1, 0, 0};
    // A vertical forward has no horizontal part to compare, so the answer is exactly 0 whatever
    // the heading. The -pi/2 left by the call before shows that the 0 is really written.
    HeadingDeviation(&angle, &up, 1.0f);
    EXPECT_EQ(angle, 0.0f);
}

TEST(ActorAnglesTest, ViewScaleDividesOnTheFrontHalfAndMultipliesOnTheBack) {
    // With d the difference between the fourth and second arguments, l = cos^2(pitch) cos^2(d) +
    // sin^2(d). Pitch 0 makes l = 1 and leaves the value alone, even on the back half. Elsewhere l
    // is below 1, so the front half enlarges by 1 / sqrt(l) and the back half shrinks by l.
    EXPECT_EQ(ScaleByViewAngles(10.0f, 0.0f, 0.0f, 2.0f), 10.0f);
    EXPECT_EQ(ScaleByViewAngles(0.0f, 0.0f, 1.0f, 2.0f), 0.0f);
    // pitch pi/3: cos^2 = 1/4; d = 0 gives l = 1/4 and 10 / sqrt(1/4).
    EXPECT_NEAR(ScaleByViewAngles(10.0f, 0.5f, kPi / 3, 0.5f), 20.0f, 1e-4f);
    // d = 1: l = 0.25 cos^2(1) + sin^2(1) = 0.7810546 -> 10 / 0.8837729.
    EXPECT_NEAR(ScaleByViewAngles(10.0f, 0.0f, kPi / 3, 1.0f), 11.315037f, 1e-3f);
    // d = 2 is past pi/2: l = 0.25 x 0.1731849 + 0.8268151 = 0.8701113 -> 10 x l.
    EXPECT_NEAR(ScaleByViewAngles(10.0f, 0.0f, kPi / 3, 2.0f), 8.701113f, 1e-3f);
}

TEST(ActorAnglesTest, ParallelMeansSameOrOppositeLine) {
    // minusZ has length 5, so length must not matter, and nearZ is about 0.57 degrees off, already
    // too much. A zero vector has no direction and is parallel to nothing, itself included.
    const Vector4 z{0, 0, 1, 0}, minusZ{0, 0, -5, 0}, x{1, 0, 0, 0}, zero{0, 0, 0, 0}, nearZ{0.01f, 0, 1, 0};
    EXPECT_TRUE(AreDirectionsParallel(&z, &minusZ));
    EXPECT_FALSE(AreDirectionsParallel(&z, &x));
    EXPECT_FALSE(AreDirectionsParallel(&z, &zero));
    EXPECT_FALSE(AreDirectionsParallel(&zero, &zero));
    EXPECT_FALSE(AreDirectionsParallel(&z, &nearZ));
}

TEST(ActorAnglesTest, PointStraightAheadIsInsideTheConeAtEveryYaw) {
    const Vector4 origin{3, 0, -7, 1};
    // The point is built from the same yaw as the rotation, so the true angle is zero and only
    // rounding is left, which can push a cosine past 1. The point is also 5 higher: 5 / 250 is
    // 0.02 radians, twice the cone's limit, so it passes only because height is left out.
    for (int i = -180; i <= 180; ++i) {
        const float yaw = static_cast<float>(i) * kDeg;
        const Vector4 rotation{0, yaw, 0, 0};
        float s, c;
        SinCos(yaw, &s, &c);
        const Vector4 point{origin.x + 250.0f * s, 5.0f, origin.z + 250.0f * c, 1};
        EXPECT_TRUE(IsPointInCone(&origin, &point, &rotation, 0.0f, 1000.0f, 0.01f)) << i;
    }
}

TEST(ActorAnglesTest, ConeChecksDistancesAndAngle) {
    const Vector4 origin{0, 0, 0, 1}, facing{0, 0, 0, 0};
    struct Case {
        Vector4 point;
        bool inside;
    };
    // The limits are 10 to 100 in distance and 45 degrees to either side of the facing. (30, 40)
    // and (40, 30) are both 50 away, so the angle alone separates them.
    const Case cases[] = {
        {{0, 500, 0, 1}, true},  // straight above: inside whatever the distances
        {{0, 0, 5, 1}, false},   // nearer than the minimum
        {{0, 0, 150, 1}, false}, // beyond the maximum
        {{0, 0, 50, 1}, true},
        {{30, 0, 40, 1}, true},  // 36.9 degrees off
        {{40, 0, 30, 1}, false}, // 53.1 degrees off
        {{0, 0, -50, 1}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPointInCone(&origin, &c.point, &facing, 10.0f, 100.0f, 45.0f * kDeg), c.inside)
            << c.point.x << "," << c.point.z;
    // Facing +x by a yaw of pi/2.
    const Vector4 yawed{0, kPi / 2, 0, 0}, onX{50, 0, 0, 1};
    EXPECT_TRUE(IsPointInCone(&origin, &onX, &yawed, 10.0f, 100.0f, 1.0f * kDeg));
}

TEST(ActorAnglesTest, TurnTowardsIsLimitedAndKeepsLength) {
    // The frame step is global and another test may have changed it. At step 1 a limit of 10 turns
    // by 10 degrees: sine 0.1736 and cosine 0.9848, each times the current length 2.
    SetFrameStep(1);
    Vector4 out{9, 9, 9, 9};
    const Vector4 current{0, 0, 2, 0}, right{1, 0, 0, 0};
    TurnDirectionTowards(&out, &current, &right, 10.0f);
    ExpectVecNear(out, Vector4{2.0f * 0.17364818f, 0, 2.0f * 0.98480775f, 0}, 1e-5f);

    // Within the limit: the target direction at the current length.
    const Vector4 near{0, 0.1f, 1, 0};
    // The target is atan(0.1) = 5.7 degrees away, under the 10 allowed. Its unit vector (0,
    // 0.0995, 0.995) is scaled to length 2.
    TurnDirectionTowards(&out, &current, &near, 10.0f);
    ExpectVecNear(out, Vector4{0, 0.19900743f, 1.9900743f, 0}, 1e-5f);

    // Opposite directions still turn, about the vertical axis.
    const Vector4 back{0, 0, -3, 0};
    TurnDirectionTowards(&out, &current, &back, 90.0f);
    ExpectVecNear(out, Vector4{2, 0, 0, 0}, 1e-5f);

    const Vector4 zero{0, 0, 0, 0};
    out = Vector4{9, 9, 9, 9};
    // A zero target leaves the output as the caller had it, while a zero current direction below
    // writes zero. A caller that passes a zero target must therefore have set the output
    // beforehand.
    TurnDirectionTowards(&out, &current, &zero, 10.0f);
    ExpectVecNear(out, Vector4{9, 9, 9, 9}, 0.0f);
    TurnDirectionTowards(&out, &zero, &right, 10.0f);
    ExpectVecNear(out, Vector4{0, 0, 0, 0}, 0.0f);
}

TEST(ActorAnglesTest, AttackCircleTurnsBySide) {
    const Vector4 centre{1, 2, 3, 1};
    struct Case {
        std::int32_t side;
        Vector4 want;
    };
    // Side 1 adds the 90 degrees and side 2 subtracts them; 0 and the unlisted 7 leave the angle
    // alone. The centre's height and w carry over.
    const Case cases[] = {{0, {1, 2, 13, 1}}, {1, {11, 2, 3, 1}}, {2, {-9, 2, 3, 1}}, {7, {1, 2, 13, 1}}};
    for (const Case& c : cases) {
        Vector4 out{};
        PointOnAttackCircle(&out, &centre, 0.0f, c.side, 90.0f, 10.0f);
        ExpectVecNear(out, c.want, 1e-4f);
    }
}

TEST(ActorAnglesTest, LaunchDirectionTiltAndTurn) {
    const Vector4 level{0, 0, 0, 0}, angles{0.25f, 1.0f, 0, 0};
    Vector4 out{};
    RotateLaunchDirection(&out, 0, 0, &angles, nullptr);
    ExpectVecNear(out, angles, 0.0f);
    // A positive turn lowers the yaw, just as a positive tilt lowers the pitch.
    RotateLaunchDirection(&out, 0, 30, &level, nullptr);
    ExpectVecNear(out, Vector4{0, -30.0f * kDeg, 0, 0}, 1e-5f);
    // A positive tilt raises the shot: the pitch falls.
    RotateLaunchDirection(&out, 20, 0, &level, nullptr);
    ExpectVecNear(out, Vector4{-20.0f * kDeg, 0, 0, 0}, 1e-5f);

    // Straight up: the tilt axis is x, turned by the actor's yaw when there is one.
    const Vector4 up{-kPi / 2, 0, 0, 0};
    RotateLaunchDirection(&out, 90, 0, &up, nullptr);
    ExpectVecNear(out, Vector4{0, kPi, 0, 0}, 1e-5f);
    const float actorYaw = kPi / 2;
    // Tilting 90 degrees back from straight up lands opposite the actor's facing: yaw pi for an
    // actor at yaw 0, -pi/2 for one at pi/2.
    RotateLaunchDirection(&out, 90, 0, &up, &actorYaw);
    ExpectVecNear(out, Vector4{0, -kPi / 2, 0, 0}, 1e-5f);
}

TEST(ActorAnglesTest, SpreadFansShotsAroundTheDirection) {
    const Vector4 level{0, 0.5f, 0, 0};
    // Shot i is offset by (i - (count - 1) / 2) steps, so for three shots of 10 degrees the
    // offsets are -10, 0 and 10. For two shots, shot 1 gets (1 - 0.5) x 10 = 5.
    const float wantYaw[] = {0.5f - 10.0f * kDeg, 0.5f, 0.5f + 10.0f * kDeg};
    for (int i = 0; i < 3; ++i) {
        Vector4 out{};
        SpreadLaunchDirection(&out, i, 3, 10, &level, nullptr);
        ExpectVecNear(out, Vector4{0, wantYaw[i], 0, 0}, 1e-5f);
    }
    Vector4 out{};
    const Vector4 angles{0.3f, 0.2f, 0.1f, 0};
    // A single shot has no offset, and the angles come back exactly, the third component included.
    SpreadLaunchDirection(&out, 0, 1, 10, &angles, nullptr);
    ExpectVecNear(out, angles, 0.0f);
    // Two shots straddle the direction by half a step.
    SpreadLaunchDirection(&out, 1, 2, 10, &level, nullptr);
    ExpectVecNear(out, Vector4{0, 0.5f + 5.0f * kDeg, 0, 0}, 1e-5f);
}

TEST(ActorAnglesTest, FlattenDropsThePitchOnlyWhenAsked) {
    const Vector4 angles{0.5f, 1.0f, 0, 0}, up{-kPi / 2, 0, 0, 0};
    Vector4 out{};
    FlattenLaunchDirection(&out, 0u, &angles);
    ExpectVecNear(out, angles, 0.0f);
    FlattenLaunchDirection(&out, 1u, &angles);
    ExpectVecNear(out, Vector4{0, 1.0f, 0, 0}, 1e-5f);
    // Straight up has no horizontal part to flatten onto, so the direction is kept although
    // flattening was asked for.
    FlattenLaunchDirection(&out, 3u, &up);
    ExpectVecNear(out, up, 0.0f);
}

}  // namespace
