/*
 * Checks the easing curves, the inline trigonometry, the vector helpers and the bit and sorting
 * routines, by known values at the edges and by sweeps in between. Where a reference exists, such
 * as the standard library or a compiler builtin, the result is compared with it; elsewhere a
 * property is tested, such as weights adding up to one. Random inputs come from fixed seeds, so a
 * failure repeats on the next run. The tests do not depend on each other's order.
 */
#include "source/system/Easing.h"
#include "source/system/MathUtil.h"
#include "source/system/MathUtilBits.h"

#include "engine/math/Math.h"
#include "source/system/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <vector>

namespace {

TEST(Easing, CurvesRunFromStartToEndMonotonically) {
    struct Curve {
        const char* name;
        float (*f)(float, float, float);
        bool reverse;
        // Allowed error at the two ends of the curve. LerpF has 0 and must hit both ends exactly,
        // while the curves built on sine or cosine may miss slightly.
        float tolerance;
    } curves[] = {
        {"LerpF", LerpF, false, 0.0f},
        {"EaseInSine", EaseInSine, false, 2e-4f},
        {"EaseOutSine", EaseOutSine, false, 2e-4f},
        {"EaseInOutCosine", EaseInOutCosine, false, 1e-5f},
        {"EaseInOutCosineReverse", EaseInOutCosineReverse, true, 1e-5f},
    };
    for (const Curve& c : curves) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.f(0.0f, 10.0f, 0.0f), c.reverse ? 10.0f : 0.0f, c.tolerance);
        EXPECT_NEAR(c.f(0.0f, 10.0f, 1.0f), c.reverse ? 0.0f : 10.0f, c.tolerance);
        // Walks the curve in 101 samples and compares neighbours. The slack of 1e-5 lets rounding
        // move a value slightly the wrong way where the curve is nearly flat.
        float previous = c.f(0.0f, 10.0f, 0.0f);
        for (int i = 1; i <= 100; ++i) {
            const float v = c.f(0.0f, 10.0f, static_cast<float>(i) / 100.0f);
            if (c.reverse) EXPECT_LE(v, previous + 1e-5f) << i;
            else EXPECT_GE(v, previous - 1e-5f) << i;
            previous = v;
        }
    }
    EXPECT_FLOAT_EQ(EaseInOutCosine(0.0f, 10.0f, 0.5f), 5.0f);
}

TEST(Easing, IntegerForms) {
    EXPECT_EQ(LerpInt(0, 10, 1, 3), 3);
    EXPECT_EQ(LerpInt(10, 0, 1, 3), 7); // truncation toward zero: -10 / 3 = -3
    EXPECT_EQ(LerpInt(5, 9, 1, 0), 5);  // no denominator: the start
    EXPECT_EQ(LerpInt(0, INT_MIN, 1, -1), INT_MIN); // wraps, does not trap
    // One half of the way is the midpoint of the cosine curve, so the integer form gives exactly
    // 50.
    EXPECT_EQ(EaseInOutCosineInt(0, 100, 1, 2), 50);
    EXPECT_EQ(EaseOutSineInt(0, 100, 0, 5), 0);
    EXPECT_EQ(EaseInOutCosineReverseInt(0, 100, 0, 1), 100);
    // The eased forms follow the same rule as LerpInt: a zero denominator gives the start value,
    // here -7, with no division.
    EXPECT_EQ(EaseInSineInt(-7, 7, 3, 0), -7);
}

TEST(InlineMath, PolynomialSineAndCosine) {
    // Covers a little over three full turns on each side of zero, so reducing the angle to one
    // turn is tested along with the polynomial.
    for (float x = -20.0f; x <= 20.0f; x += 0.0137f) {
        float s, c;
        SinCos(x, &s, &c);
        // SinCos must match the separate functions bit for bit, so callers can swap one for the
        // other. Against the standard library the permitted error grows with the angle: at 20 it
        // is 1.3e-5 + 2e-5 = 3.3e-5.
        ASSERT_EQ(s, SinApprox(x)) << x;
        ASSERT_EQ(c, CosApprox(x)) << x;
        ASSERT_NEAR(s, std::sin(x), 1.3e-5f + 1e-6f * std::fabs(x)) << x;
        ASSERT_NEAR(c, std::cos(x), 1.3e-5f + 1e-6f * std::fabs(x)) << x;
    }
    // The float nearest to pi is slightly larger than pi, so its sine is just below zero and must
    // carry the minus sign.
    EXPECT_TRUE(std::signbit(SinApprox(3.1415927f)));
    // Negative zero comes back as positive zero, whereas std::sin would keep the sign.
    EXPECT_FALSE(std::signbit(SinApprox(-0.0f)));
    EXPECT_EQ(CosApprox(0.0f), 1.0f);
    // Angles where a turn no longer changes the float end, as do non-finite ones.
    EXPECT_LE(std::fabs(SinApprox(1e30f)), 1.0f);
    EXPECT_TRUE(std::isnan(SinApprox(INFINITY)));
    // Both results differ from std::atan2, which gives about 2.356 and minus pi here. Two tiny
    // arguments count as no direction, and the half turn is reported as plus pi.
    EXPECT_EQ(Atan2Wrapped(1e-6f, -1e-6f), 0.0f);
    EXPECT_EQ(Atan2Wrapped(-0.0f, -1.0f), 3.1415927f);
}

TEST(MathUtil, PointsRotationsAndSplines) {
    const Vector4 origin{0, 0, 0, 1};
    Vector4 out;
    // Angle 0 points along +Z, so a radius of 2 puts the point at z = 2.
    PointOnCircleXZ(&out, &origin, 0.0f, 2.0f);
    EXPECT_NEAR(out.z, 2.0f, 1e-5f);
    EXPECT_EQ(out.w, 1.0f);

    const Vector4 point{1, 0, 0, 1};
    RotatePointAboutY(&out, &point, &origin, 1.5707964f); // +Z turns toward +X
    EXPECT_NEAR(out.x, 0.0f, 1e-5f);
    EXPECT_NEAR(out.z, -1.0f, 1e-5f);

    // The pivot's w of 7 differs from the point's 1, so the check below can tell which one was
    // copied. A zero facing must bring the point back where it was.
    const Vector4 pivot{2, 1, 3, 7};
    const Vector4 p{5, 4, -1, 1};
    const Vector4 none{0, 0, 0, 0};
    RotatePointInFacing(&out, &p, &pivot, &none);
    EXPECT_NEAR(out.x, p.x, 1e-4f);
    EXPECT_NEAR(out.y, p.y, 1e-4f);
    EXPECT_NEAR(out.z, p.z, 1e-4f);
    EXPECT_EQ(out.w, 7.0f); // w from the pivot

    const Vector4 p0{0, 0, 0, 0}, p1{1, 2, 3, 0}, p2{4, 5, 6, 0}, p3{9, 9, 9, 0};
    // The curve passes through the two middle points: t = 0 gives p1 and t = 1 gives p2. The outer
    // points only bend it in between.
    CatmullRomPoint(&out, &p0, &p1, &p2, &p3, 0.0f);
    EXPECT_FLOAT_EQ(out.y, 2.0f);
    CatmullRomPoint(&out, &p0, &p1, &p2, &p3, 1.0f);
    EXPECT_FLOAT_EQ(out.z, 6.0f);
    QuadraticBezierPoint(&out, &p0, &p1, &p2, 1.0f);
    EXPECT_FLOAT_EQ(out.x, 4.0f);
    EXPECT_EQ(out.w, 1.0f);
}

TEST(MathUtil, ZeroLengthCasesGiveNumbersNotNaN) {
    const Vector4 a{1, 2, 3, 4};
    // Starting from -1 shows that the zeros below were really written and not left over.
    float pitch = -1, yaw = -1;
    PitchYawBetween(&pitch, &yaw, &a, &a);
    EXPECT_EQ(pitch, 0.0f);
    EXPECT_EQ(yaw, 0.0f);
    Vector4 out;
    // With start and target equal there is no direction to normalise, so the start is returned
    // whole, w included.
    MoveTowards(&out, &a, &a, 5.0f);
    EXPECT_EQ(out.x, 1.0f);
    EXPECT_EQ(out.w, 4.0f);
    // Four equal points make a total length of zero. Dividing by it would give NaN, so the three
    // segments share the weight evenly.
    const Vector4 same[4] = {a, a, a, a};
    float weights[3];
    SegmentLengthWeights(weights, same, 3);
    EXPECT_FLOAT_EQ(weights[0], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(weights[0] + weights[1] + weights[2], 1.0f);

    // The points differ by 10 along z, so a step of 4 goes from 3 to 7.
    const Vector4 b{1, 2, 13, 4};
    MoveTowards(&out, &a, &b, 4.0f);
    EXPECT_FLOAT_EQ(out.z, 7.0f);
}

TEST(MathUtil, SegmentWeightsSumToOne) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-100.0f, 100.0f);
    for (int round = 0; round < 50; ++round) {
        // Seven segments need eight points: the count passed to SegmentLengthWeights is that of
        // the segments, and the array holds one more.
        Vector4 points[8];
        for (Vector4& p : points) p = {coordinate(random), coordinate(random), coordinate(random), 1.0f};
        float weights[7];
        SegmentLengthWeights(weights, points, 7);
        float sum = 0.0f;
        for (float w : weights) {
            EXPECT_GE(w, 0.0f);
            sum += w;
        }
        EXPECT_FLOAT_EQ(sum, 1.0f); // the last weight takes up the rounding
    }
}

TEST(MathUtil, RandomPointsStayWithinTheirRing) {
    SetRandomState(12345);
    const Vector4 centre{10, 20, 30, 1};
    for (int i = 0; i < 200; ++i) {
        Vector4 out;
        RandomPointAroundXY(&out, &centre, 0.0f, 2.0f, 5.0f, -1.0f);
        const float distance = std::hypot(out.x - centre.x, out.y - centre.y);
        EXPECT_GE(distance, 2.0f - 1e-3f);
        EXPECT_LE(distance, 5.0f + 1e-3f);
        EXPECT_NEAR(out.z, centre.z, 1e-3f);
        // A spread of 0 keeps the 90-degree direction: straight up the plane's second axis.
        const Vector4 none{0, 0, 0, 0};
        // Equal inner and outer radii of 3 fix the distance, and the zero spread fixes the angle,
        // so the result is one known point although the function is random.
        RandomPointAroundXZ(&out, &centre, &none, 3.0f, 3.0f, 0.0f);
        EXPECT_NEAR(out.x, centre.x, 1e-3f);
        EXPECT_NEAR(out.z, centre.z + 3.0f, 1e-3f);
    }
}

TEST(MathUtil, WorldMapPlacement) {
    Vector4 out;
    GetWorldMapEyeBase(&out);
    EXPECT_NEAR(out.x, 14000.0f, 1e-3f);
    EXPECT_NEAR(out.y, 3297.4158f, 0.01f);
    EXPECT_NEAR(out.z, 11339.643f, 0.01f);
    GetWorldMapTargetBase(&out);
    EXPECT_NEAR(out.y, 3041.6648f, 0.01f);
    EXPECT_NEAR(out.z, 10947.2705f, 0.01f);
    // 50 and 53 lie just outside the two stages with an origin. They still get a written vector,
    // with x at 0 and w at 1.
    for (int stage : {50, 51, 52, 53}) {
        GetStageWorldOrigin(&out, stage);
        EXPECT_EQ(HasStageWorldOrigin(stage), stage == 51 || stage == 52) << stage;
        EXPECT_EQ(out.x == 0.0f, !HasStageWorldOrigin(stage)) << stage;
        EXPECT_EQ(out.w, 1.0f);
    }
    EXPECT_EQ(GetWorldMapFieldOfView(), 27.0f);
}

TEST(MathUtilBits, CountsAgreeWithTheCompiler) {
    std::mt19937 random(3);
    for (int i = 0; i < 2000; ++i) {
        // The first 32 rounds set one bit each and round 32 is zero; random values follow. Single
        // bits above the low 8 or 16 also give the narrow versions a zero input.
        const std::uint32_t x = i < 33 ? (i == 32 ? 0u : 1u << i) : random();
        ASSERT_EQ(PopCount32(x), static_cast<std::uint32_t>(__builtin_popcount(x))) << x;
        ASSERT_EQ(PopCount16(static_cast<std::uint16_t>(x)), static_cast<std::uint32_t>(__builtin_popcount(x & 0xFFFF)));
        ASSERT_EQ(PopCount8(static_cast<std::uint8_t>(x)), static_cast<std::uint32_t>(__builtin_popcount(x & 0xFF)));
        // The builtin is undefined for zero, so that case is kept away from it. The functions
        // themselves return the full width: 32, 16 or 8.
        ASSERT_EQ(CountTrailingZeros32(x), x ? static_cast<std::uint32_t>(__builtin_ctz(x)) : 32u) << x;
        const std::uint16_t h = static_cast<std::uint16_t>(x);
        ASSERT_EQ(CountTrailingZeros16(h), h ? static_cast<std::uint32_t>(__builtin_ctz(h)) : 16u);
        const std::uint8_t b = static_cast<std::uint8_t>(x);
        ASSERT_EQ(CountTrailingZeros8(b), b ? static_cast<std::uint32_t>(__builtin_ctz(b)) : 8u);
    }
    EXPECT_EQ(CountTrailingZeros8(0x40), 6u);
}

int g_calls = 0;
// True when x belongs after y. The comparison is strict, so equal values give false in either
// order and neither is said to follow the other.
bool After(void* x, void* y) {
    ++g_calls;
    return *static_cast<int*>(x) > *static_cast<int*>(y);
}

TEST(MathUtilBits, CombSortOrdersEitherWayAndEnds) {
    std::mt19937 random(11);
    for (int count = 1; count <= 60; ++count) {
        for (bool reverse : {false, true}) {
            std::vector<int> values(static_cast<std::size_t>(count));
            for (int& v : values) v = static_cast<int>(random() % 8); // many equal values
            std::vector<void*> pointers;
            // The sort moves these pointers and leaves values untouched. They stay valid because
            // values is not resized after this point.
            for (int& v : values) pointers.push_back(&v);
            ASSERT_TRUE(CombSortPointers(After, pointers.data(), count, reverse));
            std::vector<int> sorted;
            for (void* p : pointers) sorted.push_back(*static_cast<int*>(p));
            std::vector<int> expected = values;
            std::sort(expected.begin(), expected.end());
            if (reverse) std::reverse(expected.begin(), expected.end());
            ASSERT_EQ(sorted, expected) << count << (reverse ? " reverse" : "");
        }
    }
    // One element is already in order, so it succeeds without a comparison. A count of zero or a
    // null array is reported as failure.
    int one = 1;
    void* single[] = {&one};
    g_calls = 0;
    EXPECT_TRUE(CombSortPointers(After, single, 1, false));
    EXPECT_EQ(g_calls, 0);
    EXPECT_FALSE(CombSortPointers(After, single, 0, false));
    EXPECT_FALSE(CombSortPointers(After, nullptr, 3, false));
}

} // namespace
