/*
 * Hand-assembles binary motion records behind an element image, then runs one zeroed particle
 * through them to check the load verdict and the state after stepping. Records are appended,
 * joined by self-relative links and installed as the element's motion before the tree is verified
 * and stepped. Positions are kept as offsets into one growing byte vector, because appending can
 * move the bytes and leave raw pointers dangling. The particle keeps its state from one Step to
 * the next.
 */
#include "engine/effect/emit/ParticleMotion.h"

#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/effect/expr/EffectExpression.h"
#include "tests/engine/effect/element/ElementTestRig.h"
#include "tools/fixtures/ByteWriter.h"
#include "tools/fixtures/EffectValueWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace fzgl {
namespace {

// Particle: position (9) at 112, velocity (10) at 128, mass (28) at 144, drag (29) at 148.
constexpr std::uint32_t kBytes = 160;
constexpr std::int32_t kPos = 112, kVel = 128, kMass = 144, kDrag = 148;

// The records in these tests open with these 16 bytes: a zero word, the kind at byte 4 and eight
// zero bytes. A kind's own data starts at byte 16.
fixtures::Bytes Header(std::int32_t kind) {
    fixtures::ByteWriter w;
    w.U32(0).I32(kind).U64(0);
    return w.Take();
}
fixtures::Bytes WithVector(std::int32_t kind, float x, float y, float z, float w) {
    fixtures::ByteWriter b;
    b.Raw(Header(kind)).F32(x).F32(y).F32(z).F32(w);
    return b.Take();
}
fixtures::Bytes WithCode(std::int32_t kind, const std::vector<std::uint32_t>& code) {
    fixtures::ByteWriter b;
    b.Raw(Header(kind));
    for (std::uint32_t word : code) b.U32(word);
    return b.Take();
}

// The element image, then the root motion and the records it links: kind 0's forces
// follow it, a wrapping kind's nested motion follows it.
struct MotionRig {
    elementtest::ElementImage image;
    alignas(16) std::uint8_t particle[kBytes] = {};
    std::uint32_t rootAt = 0;

    // Each pair gives an attribute number and its byte offset, so a test can drop or misplace one.
    // Mass becomes 1 even if the list lacks it, since the particle buffer has the same size in
    // every case.
    MotionRig(std::vector<std::pair<std::uint32_t, std::int32_t>> attributes = {{9, kPos}, {10, kVel}, {28, kMass}, {29, kDrag}})
        : image(elementtest::MakeElement(0, kBytes, attributes, {})) {
        SetEffectF32(particle + kMass, 1.0f);
    }
    // Rounds the start up to a multiple of 4, for example 361 to 364, with zero bytes as padding.
    std::uint32_t Append(const fixtures::Bytes& record) {
        const std::uint32_t at = static_cast<std::uint32_t>((image.bytes.size() + 3) & ~std::size_t{3});
        image.bytes.resize(at);
        image.bytes.insert(image.bytes.end(), record.begin(), record.end());
        return at;
    }
    // A link holds the distance from its own position: from 380 to 400 it stores 20. A backward
    // link wraps and reads as negative when signed.
    void Link(std::uint32_t from, std::uint32_t to) { SetEffectU32(image.bytes.data() + from, to - from); }
    // Integrate over `forces`.
    void Integrate(const std::vector<fixtures::Bytes>& forces) {
        fixtures::ByteWriter w;
        w.Raw(Header(MotionIntegrate)).U32(static_cast<std::uint32_t>(forces.size()));
        // Placeholders: the distances are known only once the forces stand behind this record.
        for (std::size_t k = 0; k < forces.size(); ++k) w.U32(0);
        rootAt = Append(w.Take());
        // The count sits at byte 16 and the slots start at 20, so the second force is linked from
        // byte 24. Link takes the vector's address after Append has returned, which matters if the
        // bytes moved.
        for (std::size_t k = 0; k < forces.size(); ++k) Link(rootAt + 20 + 4 * static_cast<std::uint32_t>(k), Append(forces[k]));
        Install();
    }
    void Install() { Link(element::kMotionLink, rootAt); }
    std::uint8_t* Root() { return image.bytes.data() + rootAt; }
    bool Verify() { return VerifyParticleElement(image.Element(), image.Element(), image.Element() + image.bytes.size()); }
    void Step(float dt, int times = 1) {
        BindMotionObject(Root());
        for (int k = 0; k < times; ++k) ApplyMotionObject(Root(), image.Element(), particle, dt);
    }
    float F(std::int32_t at) const { return EffectF32(particle + at); }
    // Writes all 16 bytes, so it suits the vectors; on kMass it would overwrite the drag as well.
    void Set(std::int32_t at, float x, float y = 0, float z = 0, float w = 0) {
        const float v[4] = {x, y, z, w};
        std::memcpy(particle + at, v, 16);
    }
};

TEST(ParticleMotion, GravityFollowsTheClosedFormAndShortStepsMoveNothing) {
    MotionRig rig;
    rig.Integrate({WithVector(ForceGravity, 0, -10, 0, 0)});
    ASSERT_TRUE(rig.Verify());
    SetEffectF32(rig.particle + kMass, 2.0f); // gravity scales with the mass it divides by
    rig.Step(1.0f / 60.0f, 60);
    // Velocity first: -10 x n(n + 1) / 2 / 3600 = -5.083 against the closed form's -5.
    EXPECT_NEAR(rig.F(kPos + 4), -5.0f, 0.1f);
    EXPECT_NEAR(rig.F(kVel + 4), -10.0f, 1e-4f);
    std::uint8_t before[kBytes];
    std::memcpy(before, rig.particle, kBytes);
    // At this velocity even so short a step would move y by about 1.2e-4, well above float
    // spacing, so the byte compare shows that the whole step is skipped.
    rig.Step(1.1920929e-5f);
    EXPECT_EQ(std::memcmp(before, rig.particle, kBytes), 0);
}

TEST(ParticleMotion, StableDragNeverOvershootsWhereLinearDragDoes) {
    for (const std::int32_t kind : {ForceStableDrag, ForceLinearDrag}) {
        MotionRig rig;
        rig.Integrate({Header(kind)});
        ASSERT_TRUE(rig.Verify());
        rig.Set(kVel, 10, 0, 0, 0);
        SetEffectF32(rig.particle + kDrag, 1000.0f);
        // Linear drag goes from 10 to 10 - 10 x 1000 x 0.1 = -990. The bounds for stable drag fit
        // an implicit step, 10 / (1 + 100) = 0.099.
        rig.Step(0.1f);
        if (kind == ForceStableDrag) {
            EXPECT_GT(rig.F(kVel), 0.0f);
            EXPECT_LT(rig.F(kVel), 0.1f);
        } else {
            EXPECT_LT(rig.F(kVel), -900.0f);
        }
    }
    // Speed drag: r = (|v| + b) k, F = -v r m / (b m + r dt); b = 1, k = 2, v = 3: r = 8.
    MotionRig speed;
    speed.Integrate({WithVector(ForceSpeedDrag, 1, 0, 0, 0)});
    ASSERT_TRUE(speed.Verify());
    speed.Set(kVel, 3, 0, 0, 0);
    SetEffectF32(speed.particle + kDrag, 2.0f);
    // F = -3 x 8 / (1 + 8 x 0.5) = -4.8, which over 0.5 s takes the velocity from 3 to 0.6.
    speed.Step(0.5f);
    EXPECT_FLOAT_EQ(speed.F(kVel), 3.0f - 3.0f * 8.0f / (1.0f + 4.0f) * 0.5f);
}

TEST(ParticleMotion, VelocityFromDisplacementAndTheFrozenBit) {
    fixtures::ExpressionAssembler drift;
    drift.Vector(VectorCopy).VectorConstant({1, 2, 3, 0});
    for (const bool frozen : {false, true}) {
        MotionRig rig;
        rig.rootAt = rig.Append(Header(MotionVelocityFromDisplacement));
        // Reserves the link word at byte 16 before the nested record is appended, which would
        // otherwise start on it.
        rig.image.bytes.resize(rig.image.bytes.size() + 4, 0);
        rig.Link(rig.rootAt + 16, rig.Append(WithCode(MotionExpressionVelocity, drift.Finish())));
        rig.Install();
        ASSERT_TRUE(rig.Verify());
        // Neither case expects 9, so a velocity left unwritten shows up.
        rig.Set(kVel, 9, 9, 9, 9);
        if (frozen) ParticleLinks(rig.particle)->state |= kParticleMotionFrozen;
        rig.Step(0.25f);
        const float expected[3] = {frozen ? 0.0f : 1.0f, frozen ? 0.0f : 2.0f, frozen ? 0.0f : 3.0f};
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(rig.F(kVel + 4 * c), expected[c]) << frozen;
        EXPECT_FLOAT_EQ(rig.F(kPos), frozen ? 0.0f : 0.25f);
    }
}

TEST(ParticleMotion, LoadRefusesTreesTheParticlesCannotFeed) {
    {
        MotionRig rig({{9, kPos}, {10, kVel}}); // no mass
        rig.Integrate({WithVector(ForceConstant, 1, 0, 0, 0)});
        EXPECT_FALSE(rig.Verify());
    }
    {
        // The integration would write the position over the parent link.
        MotionRig rig({{9, kPos}, {10, kVel}, {28, kMass}, {27, kPos + 8}});
        // The position covers bytes 112 to 127, and attribute 27 sits at 120, inside it.
        rig.Integrate({WithVector(ForceConstant, 1, 0, 0, 0)});
        EXPECT_FALSE(rig.Verify());
    }
    {
        MotionRig rig;
        rig.Integrate({Header(ForceWind)}); // a field force without its field object
        EXPECT_FALSE(rig.Verify());
    }
    {
        MotionRig rig;
        fixtures::ByteWriter noise;
        noise.Raw(Header(ForceNoise)).U32(33).F32(1).F32(1);
        rig.Integrate({noise.Take()}); // past the octave cap, and no age or index
        EXPECT_FALSE(rig.Verify());
    }
    {
        // A nested chain that loops onto itself ends at the depth limit.
        MotionRig rig;
        rig.rootAt = rig.Append(Header(MotionVelocityFromDisplacement));
        rig.image.bytes.resize(rig.image.bytes.size() + 4, 0);
        // From byte 16 of the record back to its start: the link stores -16.
        rig.Link(rig.rootAt + 16, rig.rootAt);
        rig.Install();
        EXPECT_FALSE(rig.Verify());
    }
    {
        // The motion may not lie over the element's own fields.
        MotionRig rig;
        rig.rootAt = 360;
        rig.Install();
        EXPECT_FALSE(rig.Verify());
    }
}

} // namespace
} // namespace fzgl
