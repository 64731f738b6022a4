#include <gtest/gtest.h>

#include "game/action/ActorCurvePaths.h"

namespace {

void AddPoints(CatmullRomPath& path, std::initializer_list<float> xs) {
    for (float x : xs) {
        const Vector4 p{x, 0, 0, 7};
        path.AddPoint(&p);
    }
}

float EvaluateX(const CatmullRomPath& path, float t) {
    Vector4 out{-999, -999, -999, -999};
    path.Evaluate(&out, t);
    return out.x;
}

TEST(ActorCurvePathsTest, CatmullRomSharesTimeByLengthAndEndsOnItsLastPoint) {
    CatmullRomPath path;
    path.Reset();
    AddPoints(path, {0, 10, 20, 30});
    EXPECT_EQ(path.points[0].w, 0.0f);
    path.Start(1.0f, -1, -1);
    EXPECT_EQ(path.GetSegmentCount(), 3);
    EXPECT_FLOAT_EQ(path.GetTotalLength(), 30.0f);

    struct Case {
        float t, x;
    };
    // The end segments use their end point as its own missing neighbour: at u = 0.5
    // the Hermite weights 1/2, 1/8, 1/2, -1/8 over 0, 5, 10, 10 give 4.375.
    const Case cases[] = {{0.0f, 0.0f},       {1.0f / 6.0f, 4.375f}, {0.5f, 15.0f},
                          {5.0f / 6.0f, 25.625f}, {1.0f, 30.0f},     {1.02f, 30.0f}};
    for (const Case& c : cases) EXPECT_NEAR(EvaluateX(path, c.t), c.x, 1e-3f) << c.t;
    Vector4 out{};
    path.Evaluate(&out, 0.5f);
    EXPECT_EQ(out.w, 1.0f);

    path.AddTime(30.0f);
    EXPECT_FLOAT_EQ(path.GetNormalizedTime(), 0.5f);
    EXPECT_EQ(path.GetCurrentSegment(), 1);
    EXPECT_FALSE(path.IsOnLastSegment());
    EXPECT_FALSE(path.IsFinished());
    path.AddTime(31.2f); // the overshooting frame
    EXPECT_TRUE(path.IsFinished());
    EXPECT_TRUE(path.IsOnLastSegment());
    path.Stop();
    path.AddTime(60.0f);
    EXPECT_FALSE(path.IsRunning());
    EXPECT_NEAR(path.GetNormalizedTime(), 1.02f, 1e-5f);
}

TEST(ActorCurvePathsTest, CatmullRomStartRules) {
    CatmullRomPath path;
    path.Reset();
    AddPoints(path, {0, 10});
    path.Start(2.0f, -1, -1);
    EXPECT_FALSE(path.IsRunning());
    EXPECT_EQ(path.clock.duration, -1.0f);
    Vector4 untouched{1, 2, 3, 4};
    path.Evaluate(&untouched, 0.5f);
    EXPECT_EQ(untouched.x, 1.0f);

    AddPoints(path, {20, 30, 40, 50, 60, 70, 80, 90, 100});
    EXPECT_EQ(path.count, 10);
    EXPECT_EQ(path.points[9].x, 90.0f);
    path.Start(2.0f, -1, -1);
    path.Start(5.0f, 1, 3);
    EXPECT_EQ(path.clock.duration, 2.0f);
    // The range gives the number of segments, counted from point 0.
    EXPECT_EQ(path.GetSegmentCount(), 2);
    EXPECT_FLOAT_EQ(path.GetTotalLength(), 20.0f);
    path.Start(5.0f, 2, 3);
    EXPECT_EQ(path.GetSegmentCount(), 0);
    // A range past the held points uses only the points there are.
    path.Start(5.0f, 0, 40);
    EXPECT_EQ(path.GetSegmentCount(), 9);
    EXPECT_NEAR(EvaluateX(path, 1.0f), 90.0f, 1e-3f);
}

TEST(ActorCurvePathsTest, KeyTimesReshareTheTimeAndAShortfallEndsOnTheLastPoint) {
    CatmullRomPath path;
    path.Reset();
    AddPoints(path, {0, 10, 30});
    path.Start(1.0f, -1, -1);
    path.SetKeyTime(0.5f, 0);
    path.SetKeyTime(0.5f, 7); // beyond the points held: ignored
    // Segment 0 ends at t 0.5; segment 1 keeps its length share 2/3.
    EXPECT_NEAR(EvaluateX(path, 0.5f), 10.0f, 1e-3f);

    // Key times ending at 0.6 leave 0.4 unassigned: the path stays at its end rather
    // than returning to its first segment.
    path.SetKeyTime(0.2f, 0);
    path.SetKeyTime(0.6f, 1);
    for (float t : {0.6f, 0.8f, 1.0f, 1.02f}) EXPECT_NEAR(EvaluateX(path, t), 30.0f, 1e-3f) << t;
    // u 0.5 of segment 0, tangents 5 and 15: 0.625 + 5 - 1.875.
    EXPECT_NEAR(EvaluateX(path, 0.1f), 3.75f, 1e-3f);
}

TEST(ActorCurvePathsTest, BezierSegmentsBendTowardsTheirControls) {
    BezierPath path;
    path.Reset();
    const Vector4 p0{0, 0, 0, 0}, p1{10, 0, 0, 0}, p2{20, 0, 0, 0}, c0{5, 10, 0, 0}, c1{15, -10, 0, 0};
    path.AddPoint(&p0);
    path.AddPoint(&p1);
    path.AddControl(&c0);
    path.AddPoint(&p2);
    path.Start(1.0f);
    EXPECT_FALSE(path.IsRunning()); // two segments need two controls
    path.AddControl(&c1);
    path.Start(1.0f);
    EXPECT_TRUE(path.IsRunning());
    path.Start(3.0f);
    EXPECT_EQ(path.clock.duration, 1.0f);
    EXPECT_EQ(path.GetSegmentCount(), 2);

    Vector4 out{};
    path.Evaluate(&out, 0.25f); // segment 0 at u 0.5: (p0 + 2 c0 + p1) / 4
    EXPECT_NEAR(out.x, 5.0f, 1e-4f);
    EXPECT_NEAR(out.y, 5.0f, 1e-4f);
    EXPECT_EQ(out.w, 1.0f);
    path.Evaluate(&out, 0.75f);
    EXPECT_NEAR(out.y, -5.0f, 1e-4f);
    path.Evaluate(&out, 1.02f);
    EXPECT_NEAR(out.x, 20.0f, 1e-4f);
    EXPECT_NEAR(out.y, 0.0f, 1e-4f);

    // Ease-in: 1 - cos(pi/4) = 0.2928932 lands in segment 0 at u 0.5857864.
    path.easing = 1;
    path.Evaluate(&out, 0.5f);
    EXPECT_NEAR(out.x, 5.857864f, 1e-3f);
    EXPECT_NEAR(out.y, 4.852814f, 1e-3f);

    path.AddTime(60.0f);
    EXPECT_TRUE(path.IsFinished());
    path.Reset();
    EXPECT_FALSE(path.IsFinished());
    Vector4 untouched{1, 2, 3, 4};
    path.Evaluate(&untouched, 0.5f);
    EXPECT_EQ(untouched.y, 2.0f);
}

}  // namespace
