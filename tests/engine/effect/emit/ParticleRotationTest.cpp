/*
 * Checks how a particle's orientation frame turns, first through RotateFrame alone and then
 * through hand-built rotation objects appended behind an element image. Each rig starts with frame
 * and inverse both identity; a test sets the vectors it needs, verifies the object and steps it.
 * Matrices are 16 floats in row order with the translation in the last row, so index 4 r + c is
 * row r, column c.
 */
#include "engine/effect/emit/ParticleRotation.h"

#include "engine/effect/data/EffectBytes.h"
#include "engine/math/MathMatrix.h"
#include "tests/engine/effect/element/ElementTestRig.h"
#include "tools/fixtures/ByteWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace fzgl {
namespace {

// Frame (7) at 112, inverse (8) at 176, angular velocity (11) at 240, inertia (16) at
// 256, velocity (10) at 272.
constexpr std::uint32_t kRotBytes = 288;
constexpr std::int32_t kFrame = 112, kInverse = 176, kAngular = 240, kInertia = 256, kVelocity = 272;

struct RotationRig {
    elementtest::ElementImage image =
        elementtest::MakeElement(0, kRotBytes, {{7, kFrame}, {8, kInverse}, {11, kAngular}, {16, kInertia}, {10, kVelocity}}, {});
    alignas(16) std::uint8_t particle[kRotBytes] = {};
    std::uint32_t at = 0;
    explicit RotationRig(const fixtures::Bytes& object) {
        at = static_cast<std::uint32_t>(image.bytes.size());
        image.bytes.insert(image.bytes.end(), object.begin(), object.end());
        // Multiples of 5 are the diagonal entries 0, 5, 10 and 15. Frame and inverse have to start
        // as a matching pair.
        for (int k = 0; k < 16; ++k) {
            SetEffectF32(particle + kFrame + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
            SetEffectF32(particle + kInverse + 4 * k, k % 5 == 0 ? 1.0f : 0.0f);
        }
    }
    std::uint8_t* Object() { return image.bytes.data() + at; }
    bool Verify() {
        std::uint8_t* e = image.Element();
        return VerifyRotationObject(MotionTreeCheck{e, e, e + image.bytes.size(), kRotBytes, nullptr, nullptr}, Object(), 0);
    }
    void Step(float dt, int times) {
        BindRotationObject(Object());
        for (int k = 0; k < times; ++k) ApplyRotationObject(Object(), image.Element(), particle, dt);
    }
    void Set4(std::int32_t at4, float x, float y, float z, float w = 0) {
        const float v[4] = {x, y, z, w};
        std::memcpy(particle + at4, v, 16);
    }
    float F(std::int32_t at4) const { return EffectF32(particle + at4); }
};

// The first word is the object's whole size, header plus payload: Header(2, 20) stores 36.
fixtures::Bytes Header(std::int32_t kind, std::uint32_t extra = 0) {
    fixtures::ByteWriter w;
    w.U32(16 + extra).I32(kind).U64(0);
    w.Fill(extra);
    return w.Take();
}

TEST(ParticleRotation, RotateFrameTurnsByTheAngleWhoseTangentIsTheLength) {
    float frame[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    float before[16];
    std::memcpy(before, frame, sizeof frame);
    // The axis is zero while w is 9, so an unchanged frame shows that w does not count towards the
    // length.
    const float none[4] = {0, 0, 0, 9};
    RotateFrame(frame, none, 1.0f);
    EXPECT_EQ(std::memcmp(frame, before, sizeof frame), 0);
    const float up[4] = {0, 2, 0, 0};
    // Length 2 x 0.5 = 1 = tan 45 degrees, so sine and cosine are both sqrt(0.5) and row 0 turns
    // from +x towards -z.
    RotateFrame(frame, up, 0.5f); // tangent 1: a quarter of a half turn
    EXPECT_NEAR(frame[0], std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(frame[2], -std::sqrt(0.5f), 1e-6f);
    EXPECT_FLOAT_EQ(frame[5], 1.0f);
    EXPECT_EQ(frame[12], 5.0f); // the translation row stays
}

TEST(ParticleRotation, AlignmentFlipsTwoAxesWhenOpposite) {
    fixtures::ByteWriter w;
    w.U32(20).I32(6).U64(0).U8(0).U8(1).U8(2).U8(0);
    const fixtures::Bytes align = w.Take();
    RotationRig rig(align);
    ASSERT_TRUE(rig.Verify());
    // Exactly opposite to row 0, so their cross product is zero and gives no axis to turn about.
    // Negating two rows instead of one keeps the frame right-handed.
    rig.Set4(kVelocity, -3, 0, 0);
    rig.Step(0.1f, 1);
    EXPECT_EQ(rig.F(kFrame), -1.0f);       // row 0 (a) negated
    EXPECT_EQ(rig.F(kFrame + 20), 1.0f);   // row 1 (b) kept
    EXPECT_EQ(rig.F(kFrame + 40), -1.0f);  // row 2 (c) negated
    // Velocity along +y: row 0 turns onto it.
    RotationRig turn(align);
    turn.Set4(kVelocity, 0, 2, 0);
    turn.Step(0.1f, 1);
    EXPECT_NEAR(turn.F(kFrame + 4), 1.0f, 1e-6f);
}

TEST(ParticleRotation, RigidBodiesWithoutTorques) {
    fixtures::ByteWriter commutator;
    commutator.U32(20).I32(1).U64(0).U32(0);
    RotationRig keep(commutator.Take());
    ASSERT_TRUE(keep.Verify());
    keep.Set4(kAngular, 0.3f, 0.2f, 0.1f);
    keep.Set4(kInertia, 1, 2, 3);
    // Half a second without torque: this kind must leave the angular velocity alone even though
    // the three inertias differ.
    keep.Step(1.0f / 60.0f, 30);
    EXPECT_FLOAT_EQ(keep.F(kAngular), 0.3f);
    EXPECT_FLOAT_EQ(keep.F(kAngular + 4), 0.2f);
    EXPECT_FLOAT_EQ(keep.F(kAngular + 8), 0.1f);
    EXPECT_LT(keep.F(kFrame), 1.0f); // the frame kept turning

    fixtures::ByteWriter gyroscopic;
    gyroscopic.U32(20).I32(13).U64(0).U32(0);
    RotationRig spin(gyroscopic.Take());
    ASSERT_TRUE(spin.Verify());
    spin.Set4(kAngular, 0.3f, 0.2f, 0.1f);
    spin.Set4(kInertia, 1, 2, 3);
    // The inverse takes the angular velocity into the body's axes, each axis is scaled by its
    // inertia, and the frame takes the result back. With identity matrices at the start, L = (0.3,
    // 0.4, 0.3) and |L| is about 0.583.
    auto momentum = [&] {
        // |L| with L = av x (P diag(d) F).
        Matrix44 f, p;
        std::memcpy(f.m, spin.particle + kFrame, 64);
        std::memcpy(p.m, spin.particle + kInverse, 64);
        float l[3] = {};
        const float av[3] = {spin.F(kAngular), spin.F(kAngular + 4), spin.F(kAngular + 8)};
        const float d[3] = {1, 2, 3};
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                for (int m = 0; m < 3; ++m) l[j] += av[k] * p.m[k][m] * d[m] * f.m[m][j];
        return std::sqrt(l[0] * l[0] + l[1] * l[1] + l[2] * l[2]);
    };
    const float start = momentum();
    // Ten seconds in 600 steps; the drift allowed at the end is 1 percent, about 0.006.
    spin.Step(1.0f / 60.0f, 600);
    EXPECT_NEAR(momentum(), start, 0.01f * start);
    EXPECT_NE(spin.F(kAngular), 0.3f); // precessing: not along a principal axis
}

TEST(ParticleRotation, LoadRefusesUnbuiltKindsAndMissingAttributes) {
    RotationRig field(Header(2, 20));
    EXPECT_FALSE(field.Verify()); // reads a field object: not built
    fixtures::ByteWriter w;
    // The word at byte 16 counts one torque, and the link at byte 20 holds 4, reaching byte 24
    // where the torque record starts.
    w.U32(24).I32(13).U64(0).U32(1).I32(4);
    w.U32(32).I32(5).U64(0).F32(0).F32(0).F32(0).F32(0); // torque kind 5: not built
    RotationRig torque(w.Take());
    EXPECT_FALSE(torque.Verify());
    RotationRig nested(Header(16, 4)); // a world write-back without a nested rotation
    EXPECT_FALSE(nested.Verify());
}

} // namespace
} // namespace fzgl
