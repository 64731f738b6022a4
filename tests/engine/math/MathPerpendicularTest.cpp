#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/MathPerpendicular.h"

namespace {

float PerpDot(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

TEST(PerpendicularBasis, AxisDirectionsGiveTheHandWorkedFrames) {
    // Each branch, with the ties that decide between them; u x v = d / |d| in every case.
    struct Case {
        Vector4 d, u, v;
    } cases[] = {
        {{0, 0, 2, 0}, {-1, 0, 0, 0}, {0, -1, 0, 0}},  // x and y tie at 0: the y branch
        {{3, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}},  // y and z tie at 0: the z branch
        {{0, 5, 0, 0}, {0, 0, -1, 0}, {-1, 0, 0, 0}},  // x smallest
        {{1, 0, 1, 0}, {-0.70710678f, 0, 0.70710678f, 0}, {0, -1, 0, 0}},  // y smallest
    };
    for (const Case& c : cases) {
        Vector4 u, v;
        PerpendicularBasis(&u, &v, c.d);
        EXPECT_NEAR(u.x, c.u.x, 1e-6f);
        EXPECT_NEAR(u.y, c.u.y, 1e-6f);
        EXPECT_NEAR(u.z, c.u.z, 1e-6f);
        EXPECT_NEAR(v.x, c.v.x, 1e-6f);
        EXPECT_NEAR(v.y, c.v.y, 1e-6f);
        EXPECT_NEAR(v.z, c.v.z, 1e-6f);
        EXPECT_EQ(u.w, 0.0f);
        EXPECT_EQ(v.w, 0.0f);
    }
}

TEST(PerpendicularBasis, AnyDirectionGivesAnOrthonormalPair) {
    const Vector4 directions[] = {{0.3f, -2.0f, 0.7f, 0}, {-1e-3f, 4.0f, 9.0f, 0}, {5, 5, 5, 0},
                                  {0.01f, 0.02f, -0.03f, 0}, {-7, 0.5f, 0.5f, 0}};
    for (const Vector4& d : directions) {
        Vector4 u, v;
        PerpendicularBasis(&u, &v, d);
        EXPECT_NEAR(PerpDot(u, u), 1.0f, 1e-5f);
        EXPECT_NEAR(PerpDot(v, v), 1.0f, 1e-5f);
        const float dl = std::sqrt(PerpDot(d, d));
        EXPECT_NEAR(PerpDot(u, d) / dl, 0.0f, 1e-5f);
        EXPECT_NEAR(PerpDot(v, d) / dl, 0.0f, 1e-5f);
        EXPECT_NEAR(PerpDot(u, v), 0.0f, 1e-5f);
    }
}

TEST(PerpendicularBasis, ZeroDirectionIsNotFinite) {
    Vector4 u, v;
    PerpendicularBasis(&u, &v, Vector4{0, 0, 0, 0});
    EXPECT_FALSE(std::isfinite(u.x) && std::isfinite(u.y) && std::isfinite(u.z));
}

}  // namespace
