/*
 * Drives transform trackers held as raw bytes: fields are written in directly, sources are
 * resolved against effect containers, and the matrix, inverse, velocity and distance are read
 * back. Sources are resolved before UpdateTracker follows them, and resolving reports whether they
 * changed. Matrices act on row vectors, with the translation in row 3.
 */
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/data/EffectContainer.h"
#include "engine/effect/emit/TransformTracker.h"
#include "engine/effect/expr/AxisAngleMatrix.h"
#include "engine/math/MathMatrix.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace fzgl;
namespace tr = tracker;

struct Tracker {
    alignas(16) std::uint8_t bytes[tr::kBytes] = {};
    // The identity setup runs first because the fields are written over its result. A slot of -1
    // stands for no source and is stored as all one bits.
    Tracker(std::int16_t kind, std::uint16_t mode, std::int32_t slotA, std::int32_t slotB = -1) {
        InitIdentityTracker(bytes);
        SetEffectU16(bytes + tr::kSourceKind, static_cast<std::uint16_t>(kind));
        SetEffectU16(bytes + tr::kMode, mode);
        SetEffectU32(bytes + tr::kSlotA, static_cast<std::uint32_t>(slotA));
        SetEffectU32(bytes + tr::kSlotB, static_cast<std::uint32_t>(slotB));
        SetEffectU32(bytes + tr::kJointB, 1);
    }
    Matrix44 M() { return TrackerMatrix(bytes, tr::kMatrix); }
};

Matrix44 Translation(float x, float y, float z) {
    Matrix44 m;
    Matrix44Identity(&m);
    m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
    return m;
}

void ExpectRows(const Matrix44& m, const float (&rows)[4][4]) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.m[i][j], rows[i][j], 1e-5f) << i << "," << j;
}

TEST(TransformTracker, AxisAngleNormalisesALongAxis) {
    Matrix44 a, b;
    const float longAxis[3] = {0, 0, 2}, unit[3] = {0, 0, 1};
    // The arguments are sine 1 and cosine 0, a quarter turn about z that takes x to y. An axis of
    // length 2 used as it is would put 4 instead of 1 on the z diagonal.
    AxisAngleMatrix(&a, longAxis, 1.0f, 0.0f);
    AxisAngleMatrix(&b, unit, 1.0f, 0.0f);
    const float rows[4][4] = {{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ExpectRows(a, rows);
    ExpectRows(b, rows);
}

TEST(TransformTracker, FollowsTheContainerAndReportsItsVelocity) {
    CEffectContainer container;
    container.m_localMatrix = Translation(1, 0, 0);
    Tracker t(0, 0x111, 0);
    EXPECT_TRUE(ResolveTrackerSources(t.bytes, &container));
    EXPECT_FLOAT_EQ(t.M().m[3][0], 1.0f);
    // A frame whose sources changed reports no velocity.
    EXPECT_EQ(TrackerMatrix(t.bytes, tr::kVelocity).m[3][0], 0.0f);
    EXPECT_FALSE(ResolveTrackerSources(t.bytes, &container));
    container.m_localMatrix = Translation(3, 0, 0);
    // The matrix with x = 1 is now the previous one. P M^-1 is a translation by 1 - 3 = -2, so I -
    // P M^-1 has +2 in its translation row, and dividing by 0.5 gives 4.
    UpdateTracker(t.bytes, 0.5f);
    // A point of the frame moved 2 in 0.5 s: (I - P M^-1) / dt moves it by +4 per second.
    const Matrix44 v = TrackerMatrix(t.bytes, tr::kVelocity);
    EXPECT_NEAR(v.m[3][0], 4.0f, 1e-5f);
    EXPECT_NEAR(v.m[0][0], 0.0f, 1e-6f);
    EXPECT_NEAR(TrackerMatrix(t.bytes, tr::kInverse).m[3][0], -3.0f, 1e-6f);
    // A singular matrix keeps the previous inverse.
    container.m_localMatrix = Matrix44{};
    UpdateTracker(t.bytes, 0.5f);
    EXPECT_NEAR(TrackerMatrix(t.bytes, tr::kInverse).m[3][0], -3.0f, 1e-6f);
}

TEST(TransformTracker, SourcesResolveOnlyToTheKindTheGameStored) {
    CEffectContainer container;
    Matrix44 m = Translation(0, 5, 0);
    container.SetUserSlotMatrix(2, &m);
    Tracker matrixKind(1, 0, 2), jointKind(0, 0x111, 2), none(0, 0x111, -1);
    ResolveTrackerSources(matrixKind.bytes, &container);
    EXPECT_FLOAT_EQ(matrixKind.M().m[3][1], 5.0f);
    // A joint-kind source on a matrix slot resolves to none: identity.
    ResolveTrackerSources(jointKind.bytes, &container);
    EXPECT_FLOAT_EQ(jointKind.M().m[3][1], 0.0f);
    ResolveTrackerSources(none.bytes, &container);
    EXPECT_FLOAT_EQ(none.M().m[0][0], 1.0f);
    Tracker slot12(0, 0x111, 12);
    // The slot number alone is refused here, with no container involved. A kind that does not
    // match the slot's content passes, as jointKind shows, and is settled when sources resolve.
    EXPECT_FALSE(VerifyTransformTracker(slot12.bytes));
    EXPECT_TRUE(VerifyTransformTracker(jointKind.bytes));
}

// Rotation mode 3 aims A's Z axis at B: aimed, opposite and general.
TEST(TransformTracker, AimModeTurnsZTowardsTheSecondSource) {
    // In all three cases row 1 stays +y. With B straight behind, A makes a half turn about y,
    // which negates rows 0 and 2 together.
    struct Case {
        float bx, by, bz;
        float row2[3];
        float row0[3];
    };
    const Case cases[] = {
        {0, 0, 10, {0, 0, 1}, {1, 0, 0}},
        {0, 0, -10, {0, 0, -1}, {-1, 0, 0}},
        {10, 0, 0, {1, 0, 0}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        CEffectContainer a, b;
        b.m_localMatrix = Translation(c.bx, c.by, c.bz);
        a.SetUserSlot(3, &b);
        Tracker t(0, 0x130, 0, 3);
        ResolveTrackerSources(t.bytes, &a);
        const Matrix44 m = t.M();
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(m.m[2][j], c.row2[j], 1e-5f) << c.bx << c.bz;
            EXPECT_NEAR(m.m[0][j], c.row0[j], 1e-5f) << c.bx << c.bz;
        }
        EXPECT_NEAR(EffectF32(t.bytes + tr::kDistance), 10.0f, 1e-5f);
    }
}

TEST(TransformTracker, TrackMatrixAnswersNullFirst) {
    Tracker t(1, 0, -1);
    const Matrix44 a = Translation(0, 0, 0), b = Translation(0, 0, 1);
    // The first call has no earlier matrix to compare with, but it stores a for the next one.
    // There z goes from 0 to 1 in 0.5 s, giving 2 at float 14, row 3 column 2.
    EXPECT_EQ(TrackMatrix(t.bytes, &a, 0.1f), nullptr);
    std::uint8_t* v = TrackMatrix(t.bytes, &b, 0.5f);
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(EffectF32(v + 4 * 14), 2.0f, 1e-5f);
}

} // namespace
