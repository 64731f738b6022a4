#include "engine/effect/element/ProxyShape.h"

#include "engine/collision/ShapeOps.h"
#include "engine/effect/element/ParticleManagerTable.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/math/MathMatrix.h"
#include "engine/math/MathQuaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace fzgl {
namespace {

// The one 96-byte buffer serves whichever kind is constructed, so a kind whose record outgrows it
// would be written past the end. F takes a byte offset, not a float index.
struct alignas(16) ShapeRecord {
    std::uint8_t bytes[96] = {};
    explicit ShapeRecord(ProxyShapeKind kind) { ConstructProxyShape(bytes, kind); }
    float F(std::uint32_t at) const { return EffectF32(bytes + at); }
};

// A quarter turn about z, then placed at (1, 2, 3) with a w of 7 that must not be kept.
Matrix44 TurnedAndPlaced() {
    // Rows are the images of the axes: +X goes to +Y and +Y to -X, with the translation in row 3.
    // Row 1, (-1, 0, 0), is therefore the axis expected of the axial kinds.
    Matrix44 m{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 7}}};
    return m;
}

TEST(ProxyShape, SizesPerKind) {
    struct Case {
        ProxyShapeKind kind;
        std::uint32_t count;
        float sizes[4]; // at indices 0, 1, 2, 9
    } cases[] = {
        {ProxyBox, 3, {10, 10, 10, 0}},
        {ProxySphere, 1, {10, 10, 10, 10}}, // the radius for any index
        {ProxyAxialA, 2, {10, 10, 0, 0}},
        {ProxyAxialB, 2, {10, 10, 0, 0}},
        {ProxyThickness, 1, {10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        ShapeRecord s(c.kind);
        EXPECT_EQ(EffectU32(s.bytes), kProxyShapeBytes[c.kind]);
        EXPECT_EQ(GetProxyShapeSizeCount(s.bytes), c.count) << c.kind;
        // Index 9 is past the last size of each kind: the box and the axial kinds answer 0 there,
        // while the sphere and the thickness give their single size whatever the index.
        const std::int32_t at[4] = {0, 1, 2, 9};
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(GetProxyShapeSize(s.bytes, at[k]), c.sizes[k]) << c.kind << " " << at[k];
    }
    ShapeRecord box(ProxyBox);
    // Byte 84 holds the half extent for index 1, so 1.5 stored there must read back as 2 x 1.5 =
    // 3.
    SetEffectF32(box.bytes + 84, 1.5f);
    EXPECT_FLOAT_EQ(GetProxyShapeSize(box.bytes, 1), 3.0f) << "the box doubles its half extent";
}

TEST(ProxyShape, FromMatrixThenLocalMatrixRoundTrips) {
    const Matrix44 m = TurnedAndPlaced();
    for (const ProxyShapeKind kind : {ProxyBox, ProxySphere, ProxyAxialA, ProxyAxialB}) {
        ShapeRecord s(kind);
        SetProxyShapeFromMatrix(s.bytes, &m);
        // The position starts at byte 16, which puts its w at 28. The 7 in the matrix must not
        // reach it, yet the local matrix rebuilt below has to end in 1.
        EXPECT_FLOAT_EQ(s.F(28), 0.0f) << "position w is 0 whatever the matrix's: " << kind;
        Matrix44 local;
        GetProxyShapeLocalMatrix(s.bytes, &local);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(local.m[3][c], m.m[3][c], 1e-5f) << kind;
        EXPECT_NEAR(local.m[3][3], 1.0f, 1e-5f);
        if (kind == ProxySphere) continue; // no rotation
        // The axial shapes keep only where +Y goes: row 1.
        for (int r = kind == ProxyBox ? 0 : 1; r < (kind == ProxyBox ? 3 : 2); ++r)
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(local.m[r][c], m.m[r][c], 1e-5f) << kind << " row " << r;
        if (kind != ProxyBox) {
            // The axis sits at byte 32. The factor (c < 3) turns the expected fourth component
            // into 0, so the axis w is checked as well.
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(s.F(32 + 4 * c), m.m[1][c] * (c < 3), 1e-5f) << "axis";
        }
    }
    // The thickness keeps the identity and ignores matrices.
    ShapeRecord t(ProxyThickness);
    SetProxyShapeFromMatrix(t.bytes, &m);
    Matrix44 local;
    GetProxyShapeLocalMatrix(t.bytes, &local);
    Matrix44 identity;
    Matrix44Identity(&identity);
    // The comparison is bitwise, so even a -0 in place of a 0 would fail it.
    EXPECT_EQ(std::memcmp(&local, &identity, sizeof local), 0);
}

TEST(ProxyShape, CollisionOrientationSettersRoundTripWithTheGetters) {
    Quaternion q{0.2f, -0.4f, 0.1f, 0.8f};
    QuaternionNormalize(&q, &q);
    S_ORIENTED_BOX box{};
    SetOrientedBoxRotation(&box, q);
    Quaternion back;
    GetBoxOrientation(box, &back);
    // q and -q are the same rotation and the getter may return either, so the signs are aligned
    // before the components are compared.
    const float sign = back.w * q.w < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(back.x * sign, q.x, 1e-5f);
    EXPECT_NEAR(back.y * sign, q.y, 1e-5f);
    EXPECT_NEAR(back.z * sign, q.z, 1e-5f);
    EXPECT_NEAR(back.w * sign, q.w, 1e-5f);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(box.axis[a].w, 0.0f);
    // An axis keeps only where +Y goes: set, get, set again gives the same axis.
    S_CYLINDER cylinder{};
    // Twist about the axis is lost in the first set, so back need not equal q; only the axes can
    // be compared.
    SetCylinderRotation(&cylinder, q);
    GetAxisOrientation(cylinder, &back);
    S_CYLINDER again{};
    SetCylinderRotation(&again, back);
    EXPECT_NEAR(again.axis.x, cylinder.axis.x, 1e-5f);
    EXPECT_NEAR(again.axis.y, cylinder.axis.y, 1e-5f);
    EXPECT_NEAR(again.axis.z, cylinder.axis.z, 1e-5f);
    EXPECT_EQ(cylinder.axis.w, 0.0f);
}

// Records which create call was made, as 0 to 3 in the order of the methods, and returns non-zero
// handles that carry the index.
struct RecordingService : IParticleProxyService {
    std::vector<int> made;
    std::uint64_t next = 0x0100000000000001ull;
    std::uint64_t Made(int kind, std::uint32_t index) {
        made.push_back(kind);
        // The index goes into the top byte. For index 7 that byte is 1 | 7 = 7, the value the test
        // reads back through GetParticleManagerIndex.
        return next++ | std::uint64_t{index} << 56;
    }
    std::uint64_t CreateBoxProxy(const std::uint8_t*, std::uint32_t i) override { return Made(0, i); }
    std::uint64_t CreateSphereProxy(const std::uint8_t*, std::uint32_t i) override { return Made(1, i); }
    std::uint64_t CreateAxialProxyA(const std::uint8_t*, std::uint32_t i) override { return Made(2, i); }
    std::uint64_t CreateAxialProxyB(const std::uint8_t*, std::uint32_t i) override { return Made(3, i); }
    void FreeProxy(std::uint64_t) override {}
    void RegisterProxy(std::uint64_t, std::uint64_t, std::uint64_t, std::uint8_t*) override {}
    void SetProxyPosition(std::uint64_t, const float*) override {}
    void SetProxyTransform(std::uint64_t, const float*, const float*) override {}
};

TEST(ProxyShape, EachKindAsksItsOwnServiceOperationAndTheThicknessNone) {
    // This loop has to run before the service is installed, since it expects a handle of 0 from
    // each kind it tries.
    for (const ProxyShapeKind kind : {ProxyBox, ProxySphere, ProxyAxialA, ProxyThickness}) {
        ShapeRecord s(kind);
        EXPECT_EQ(CreateProxyShapeProxy(s.bytes, 7), 0u) << "no service installed";
    }
    RecordingService service;
    SetParticleProxyService(&service);
    for (const ProxyShapeKind kind : {ProxyBox, ProxySphere, ProxyAxialA, ProxyAxialB, ProxyThickness}) {
        ShapeRecord s(kind);
        const std::uint64_t handle = CreateProxyShapeProxy(s.bytes, 7);
        EXPECT_EQ(handle == 0, kind == ProxyThickness) << kind;
        if (handle) {
            EXPECT_EQ(GetParticleManagerIndex(handle), 7u) << "the service is handed the table index";
        }
    }
    // The service is a local and the installed pointer is global, so it is cleared before the test
    // returns; otherwise later tests would call into a dead object.
    SetParticleProxyService(nullptr);
    EXPECT_EQ(service.made, (std::vector<int>{0, 1, 2, 3}));
    // The load check: a kind in the table, a record of its size.
    ShapeRecord box(ProxyBox);
    EXPECT_TRUE(VerifyProxyShape(box.bytes, 96));
    EXPECT_FALSE(VerifyProxyShape(box.bytes, 95));
    // The length stays at the accepted 96, so the second refusal can only come from the changed
    // kind word.
    SetEffectU32(box.bytes + 4, 5);
    EXPECT_FALSE(VerifyProxyShape(box.bytes, 96));
}

} // namespace
} // namespace fzgl
