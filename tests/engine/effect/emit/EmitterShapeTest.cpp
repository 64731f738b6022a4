/*
 * Exercises the emitter shape kinds through the operation table that ShapeOps returns for a
 * record: sampling, measures, containment, wrapping, load checks and texture sources. A test fills
 * a raw record through InitEmitterShape, overwrites single fields by byte offset, then calls the
 * operations and compares their results with hand-worked geometry. Sampling draws from one random
 * state shared by all shapes, so the tests seed it or compare it before and after a call. Texture
 * sources also hold counted references, which are followed through stack-built textures whose
 * counts the tests read directly.
 */
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/EmitterShape.h"
#include "engine/graphics/Texture.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace fzgl;

// One emitter shape record, aligned to 16 bytes, with a uniform scale on its matrix diagonal and
// no translation. The matrix goes in before InitEmitterShape runs, so anything set up there
// already sees the scale.
struct ShapeRecord {
    alignas(16) std::uint8_t bytes[160] = {};
    explicit ShapeRecord(std::int32_t kind, float scale = 1.0f) {
        const float m[16] = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 1};
        std::memcpy(bytes + shape::kMatrix, m, sizeof(m));
        InitEmitterShape(bytes, kind);
    }
    std::uint8_t* s() { return bytes; }
    const S_EMITTER_SHAPE_OPS& ops() { return ShapeOps(bytes); }
};

// Every sampled point lies in the kind's region (or on its surface) in the local frame.
TEST(EmitterShape, SamplesLieInsideTheirKind) {
    // A fixed seed makes every run draw the same points, so a failing sample index can be
    // reproduced.
    SeedEffectRandom(7);
    struct Case {
        std::int32_t kind;
        bool (*inside)(const float* p);
    };
    // The limits describe the shape InitEmitterShape leaves behind at scale 1: radius 100 and half
    // extents of 50. Curved kinds get 0.01 of slack because their distance goes through a square
    // root, while the flat limits are compared exactly.
    const Case cases[] = {
        {SphereVolume, [](const float* p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) <= 100.01f; }},
        {BoxVolume, [](const float* p) { return std::fabs(p[0]) <= 50 && std::fabs(p[1]) <= 50 && std::fabs(p[2]) <= 50; }},
        {CylinderVolume, [](const float* p) { return std::hypot(p[0], p[2]) <= 100.01f && std::fabs(p[1]) <= 50; }},
        {SphereSurface, [](const float* p) { return std::fabs(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) - 100) < 0.01f; }},
        {DiscArea, [](const float* p) { return std::hypot(p[0], p[2]) <= 100.01f && p[1] == 0; }},
        {RectangleArea, [](const float* p) { return std::fabs(p[0]) <= 50 && std::fabs(p[2]) <= 50 && p[1] == 0; }},
        {CylinderSurface, [](const float* p) { return std::fabs(std::hypot(p[0], p[2]) - 100) < 0.01f && std::fabs(p[1]) <= 50; }},
        // Half angle pi/6 about +Y: every point at polar angle 30 degrees.
        {ConeSurface, [](const float* p) {
             const float r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
             // The cosine of 30 degrees is 0.8660254, so y / r must match it at any distance from
             // the apex. Very close to the apex the quotient is dominated by rounding, or is 0 /
             // 0, so those points pass on their radius alone.
             return r <= 100.01f && (r < 1e-3f || std::fabs(p[1] / r - 0.8660254f) < 1e-3f);
         }},
        {CircleArc, [](const float* p) { return std::fabs(std::hypot(p[0], p[2]) - 100) < 0.01f && p[1] == 0; }},
        {LineSegment, [](const float* p) { return p[0] == 0 && p[2] == 0 && std::fabs(p[1]) <= 50; }},
    };
    for (const Case& c : cases) {
        ShapeRecord r(c.kind);
        // samplePoints writes four floats per point, and w must come out as 1.
        std::vector<float> points(4 * 10000);
        r.ops().samplePoints(r.s(), 10000, points.data());
        for (int i = 0; i < 10000; ++i) {
            // ASSERT leaves the test at the first bad point, which avoids thousands of repeated
            // failures for one broken kind.
            ASSERT_TRUE(c.inside(&points[4 * i])) << "kind " << c.kind << " sample " << i;
            ASSERT_EQ(points[4 * i + 3], 1.0f);
        }
    }
}

TEST(EmitterShape, SphereWithEqualRadiiSamplesTheSurfaceAndPointsCopyTheTranslation) {
    ShapeRecord r(SphereVolume);
    // Raising the parameter at 80 to 100 makes both radii equal. The shell then has no thickness,
    // and each sample has to land at distance 100. updateDerived must follow the raw write so that
    // sampling works from the new radius.
    SetShapeParam(r.s(), 80, 100.0f);
    r.ops().updateDerived(r.s());
    float p[4];
    for (int i = 0; i < 100; ++i) {
        r.ops().samplePoint(r.s(), p);
        EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 100.0f, 0.01f);
    }
    ShapeRecord point(PointShape);
    // The w of 7 shows that a point shape copies all four floats as they are and doesn't force w
    // to 1.
    const float t[4] = {1, 2, 3, 7};
    std::memcpy(point.s() + shape::kTranslation, t, 16);
    // Taken after the sphere's own draws, so the comparison below covers just the point shape and
    // the two empty batches. Those batches pass a null buffer, which a count of 0 must leave
    // untouched.
    const std::uint32_t before = EffectRandomStateForTest();
    point.ops().samplePoint(point.s(), p);
    EXPECT_EQ(std::memcmp(p, t, 16), 0);
    point.ops().samplePoints(point.s(), 0, nullptr);
    r.ops().samplePoints(r.s(), 0, nullptr);
    EXPECT_EQ(EffectRandomStateForTest(), before); // no draw for points, none for a count of 0
}

TEST(EmitterShape, MeasuresFollowTheMatrix) {
    struct Case {
        std::int32_t kind;
        float scale;
        float measure;
    };
    const float pi = 3.1415927f;
    // Volumes grow with the cube of the scale, areas with its square and lengths with the scale
    // itself. The sphere at scale 2 is 8 x 4/3 pi 100^3, and the line at scale 3 is 3 x 100. A
    // point measures 1 at any scale. The cone is its slanted side alone, pi x 50 x 100, as 100 sin
    // 30 gives a base radius of 50.
    const Case cases[] = {
        {SphereVolume, 1, 4188790.2f},       {SphereVolume, 2, 8 * 4188790.2f}, {BoxVolume, 2, 8e6f},
        {CylinderVolume, 1, pi * 1e6f},      {SphereSurface, 2, 4 * pi * 1e4f}, {DiscArea, 2, 4 * pi * 1e4f},
        {RectangleArea, 1, 1e4f},            {CylinderSurface, 1, 2 * pi * 1e4f}, {ConeSurface, 1, 0.5f * pi * 1e4f},
        {CircleArc, 1, 2 * pi * 100},        {LineSegment, 3, 300},             {PointShape, 5, 1},
    };
    for (const Case& c : cases) {
        ShapeRecord r(c.kind, c.scale);
        // The tolerance is relative because the expected values run from 1 to over 3e7.
        EXPECT_NEAR(r.ops().getMeasure(r.s()), c.measure, c.measure * 1e-5f) << "kind " << c.kind;
    }
}

TEST(EmitterShape, ContainmentIsStrictAndWrapsReenterByTheOvershoot) {
    ShapeRecord box(BoxVolume), rect(RectangleArea), sphere(SphereVolume), line(LineSegment);
    const float onFace[4] = {50, 0, 0, 1}, inside[4] = {49.9f, 0, 0, 1};
    EXPECT_FALSE(box.ops().contains(box.s(), onFace));
    EXPECT_TRUE(box.ops().contains(box.s(), inside));
    struct Wrap {
        ShapeRecord* r;
        float in[4];
        float out[4];
    };
    // The box point at 60 is 10 past the face at 50 and comes back in 10 from the opposite face,
    // at -40; its w of 3 passes through. Likewise the sphere takes 120 to -80 and the line takes
    // 70 to -30, leaving x and z alone. The sphere's centre has no direction to wrap along and
    // must stay put instead of dividing by zero.
    const Wrap wraps[] = {
        {&box, {60, 20, 0, 3}, {-40, 20, 0, 3}},  {&rect, {20, 5, 0, 1}, {-20, 5, 0, 1}},
        {&sphere, {0, 0, 120, 1}, {0, 0, -80, 1}}, {&sphere, {0, 0, 0, 1}, {0, 0, 0, 1}},
        {&line, {1, 70, 2, 1}, {1, -30, 2, 1}},
    };
    for (const Wrap& w : wraps) {
        float out[4];
        w.r->ops().wrapPoint(w.r->s(), out, w.in);
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(out[j], w.out[j], 1e-4f) << w.in[0] << " " << j;
    }
}

TEST(EmitterShape, AzimuthRangesDecideBySpan) {
    ShapeRecord disc(DiscArea);
    // Azimuth pi, on the seam of the range. It is about 6e-6 beyond the upper bound of 3.1415868
    // set below, so a plain comparison would reject it; it passes because that span counts as a
    // full turn.
    const float behind[4] = {0, 0, -50, 1}, front[4] = {0, 0, 50, 1};
    // Span exactly 6.2831736 passes everything; 6.28317 runs the union test.
    SetShapeParam(disc.s(), 88, -3.1415868f);
    SetShapeParam(disc.s(), 92, 3.1415868f);
    disc.ops().updateDerived(disc.s());
    EXPECT_TRUE(disc.ops().contains(disc.s(), behind));
    // A half disc over +X (azimuth 0 .. pi/2 is +Z to +X).
    SetShapeParam(disc.s(), 88, 0.0f);
    SetShapeParam(disc.s(), 92, 1.5f);
    disc.ops().updateDerived(disc.s());
    // plusX has azimuth atan2(40, 10), about 1.33, which is under the bound of 1.5. minusX is at
    // about -1.33 and falls below 0.
    const float plusX[4] = {40, 0, 10, 1}, minusX[4] = {-40, 0, 10, 1};
    EXPECT_TRUE(disc.ops().contains(disc.s(), plusX));
    EXPECT_FALSE(disc.ops().contains(disc.s(), minusX));
    EXPECT_FALSE(disc.ops().contains(disc.s(), behind));
    (void)front;
    // A huge animated bound is folded, not stepped a pi at a time.
    SetShapeParam(disc.s(), 88, -1e30f);
    // At 1e30 neighbouring floats are so far apart that subtracting pi changes nothing, so a loop
    // stepping by pi would never finish.
    SetShapeParam(disc.s(), 92, 1e30f);
    disc.ops().updateDerived(disc.s());
    EXPECT_TRUE(disc.ops().contains(disc.s(), plusX));
    SetShapeParam(disc.s(), 92, 0.5f);
    SetShapeParam(disc.s(), 88, 0.0f);
    SetShapeParam(disc.s(), 92, INFINITY);
    EXPECT_TRUE(disc.ops().contains(disc.s(), plusX)); // an infinite span covers all
}

TEST(EmitterShape, VerifierRefusesDamagedRecordsAndTextureDepthDecode) {
    ShapeRecord sphere(SphereVolume);
    const std::uint8_t* b = sphere.s();
    // The arguments are the record, the start of its block and the block's end. A block of exactly
    // 160 bytes is just large enough.
    EXPECT_TRUE(VerifyEmitterShape(b, b, b + 160));
    EXPECT_FALSE(VerifyEmitterShape(b, b, b + 100)); // runs past the block
    SetEffectU32(sphere.s() + 4, 12);
    EXPECT_FALSE(VerifyEmitterShape(b, b, b + 160));
    // The word at 4 is put back before the NaN is written, so the next refusal has a single cause.
    SetEffectU32(sphere.s() + 4, 0);
    SetShapeParam(sphere.s(), 88, NAN);
    EXPECT_FALSE(VerifyEmitterShape(b, b, b + 160));

    ShapeRecord texture(TextureSource);
    // A made-up address: clearing has to zero the slot without following it, whereas releasing
    // would touch the texture behind it.
    SetEffectU64(texture.s() + shape::kTextureA, 0x1234);
    ClearEmitterShapeRuntime(texture.s());
    EXPECT_EQ(EffectU64(texture.s() + shape::kTextureA), 0u);
    float decode[4];
    for (std::uint32_t format : {0u, 9u}) {
        SetEffectU32(texture.s() + shape::kDepthFormat, format);
        GetTextureSourceDepthDecode(texture.s(), decode);
        EXPECT_EQ(decode[0] + decode[1] + decode[2] + decode[3], 0.0f);
    }
    SetEffectU32(texture.s() + shape::kDepthFormat, 4);
    GetTextureSourceDepthDecode(texture.s(), decode);
    EXPECT_EQ(decode[3], 1.0f);
}

// Held here with one reference of the test's own, so the shape's releases never
// destroy them.
struct HeldTexture {
    CDX11Texture texture;
    HeldTexture(std::uint16_t width, std::uint16_t height) {
        texture.m_refCount = 1;
        texture.m_binding.m_width = width;
        texture.m_binding.m_height = height;
    }
    std::uint32_t Refs() const { return texture.m_refCount; }
};

// Reads the stored rectangle as left, top, width and height. SetTextureSource takes corners
// instead, so a width here is right minus left.
std::array<std::int32_t, 4> SourceRect(const std::uint8_t* s) {
    std::array<std::int32_t, 4> r;
    for (int k = 0; k < 4; ++k) r[k] = EffectI32(s + shape::kSourceRect + 4 * k);
    return r;
}

TEST(EmitterShape, TextureSourceCountsItsTexturesAndSizesItsRectangle) {
    HeldTexture a(256, 128), b(64, 32);
    ShapeRecord t(TextureSource);
    std::uint8_t* s = t.s();
    // Only the address of this int matters; it stands in as an opaque camera pointer to compare
    // with the stored slot.
    int camera = 0;
    SetTextureSource(s, &a.texture, &b.texture, &camera, 5, nullptr, nullptr, false, true);
    // One reference is the test's own and one is the shape's.
    EXPECT_EQ(a.Refs(), 2u);
    EXPECT_EQ(b.Refs(), 2u);
    EXPECT_EQ(EffectU64(s + shape::kTextureCamera), reinterpret_cast<std::uintptr_t>(&camera));
    EXPECT_EQ(EffectU32(s + shape::kDepthFormat), 5u);
    EXPECT_EQ(EffectU32(s + shape::kTextureFlags), 2u);
    EXPECT_EQ(SourceRect(s), (std::array<std::int32_t, 4>{0, 0, 256, 128})); // texture A's size

    // Handing the texture already held keeps it; B given up goes back to one reference,
    // and the rectangle then sizes by B.
    SetTextureSource(s, &a.texture, nullptr, nullptr, 1, nullptr, nullptr, true, false);
    EXPECT_EQ(a.Refs(), 2u);
    EXPECT_EQ(b.Refs(), 1u);
    SetTextureSource(s, nullptr, &b.texture, nullptr, 1, nullptr, nullptr, true, false);
    EXPECT_EQ(a.Refs(), 1u);
    EXPECT_EQ(SourceRect(s), (std::array<std::int32_t, 4>{0, 0, 64, 32}));

    // The kind's reference pair: adding counts every held texture, releasing lets them
    // go and forgets them.
    ShapeOps(s).addReferences(s);
    EXPECT_EQ(b.Refs(), 3u);
    ShapeOps(s).releaseReferences(s);
    ShapeOps(s).releaseReferences(s); // nothing left to release twice
    EXPECT_EQ(b.Refs(), 2u);
    EXPECT_EQ(EffectU64(s + shape::kTextureB), 0u);
    ShapeOps(s).addReferences(s);
    EXPECT_EQ(b.Refs(), 2u);

    // No texture: a 1 x 1 rectangle and viewport over the full depth range.
    SetTextureSource(s, nullptr, nullptr, nullptr, 3, nullptr, nullptr, false, false);
    EXPECT_EQ(SourceRect(s), (std::array<std::int32_t, 4>{0, 0, 1, 1}));
    // Compared as raw words, with the size first; 0x3F800000 is the bit pattern of 1.0f, the far
    // end of the depth range.
    const std::uint32_t port[6] = {1, 1, 0, 0, 0, 0x3F800000u};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(EffectU32(s + shape::kViewport + 4 * k), port[k]) << k;
}

TEST(EmitterShape, TextureSourceMapsClipSpaceIntoItsRectangle) {
    HeldTexture a(256, 128);
    ShapeRecord t(TextureSource);
    std::uint8_t* s = t.s();
    // Filled with 9 so that a call which leaves the output unwritten fails the zero check.
    float uv[4] = {9, 9, 9, 9};
    GetTextureSourceUvTransform(s, uv);
    EXPECT_EQ(uv[0] + uv[1] + uv[2] + uv[3], 0.0f); // no texture

    // Whole target: clip (-1..1) to (0..1) flipped in v, then into texels 32-160 x 16-80.
    const std::int32_t rect[4] = {32, 16, 160, 80};
    const std::uint32_t port[6] = {640, 360, 0, 0, 0, 0x3F800000u};
    SetTextureSource(s, &a.texture, nullptr, nullptr, 1, rect, port, true, false);
    EXPECT_EQ(SourceRect(s), (std::array<std::int32_t, 4>{32, 16, 128, 64}));
    EXPECT_EQ(EffectU32(s + shape::kViewport), 640u);
    // The result is scale and offset for u, then for v. Clip x -1 gives -0.25 + 0.375 = 0.125,
    // texel 32 of 256, and x 1 gives 0.625, texel 160. The v scale is negative, so clip y 1 lands
    // on the top edge, 0.125 or texel 16 of 128.
    GetTextureSourceUvTransform(s, uv);
    EXPECT_FLOAT_EQ(uv[0], 0.25f);  // 128 x 0.5 / 256
    EXPECT_FLOAT_EQ(uv[1], 0.375f); // (128 x 0.5 + 32) / 256
    EXPECT_FLOAT_EQ(uv[2], -0.25f); // 64 x -0.5 / 128
    EXPECT_FLOAT_EQ(uv[3], 0.375f); // (64 x 0.5 + 16) / 128

    // Extreme corners give a saturated width, not an overflow.
    const std::int32_t wide[4] = {INT32_MIN, 0, INT32_MAX, 1};
    SetTextureSource(s, &a.texture, nullptr, nullptr, 1, wide, port, true, false);
    EXPECT_EQ(SourceRect(s)[2], INT32_MAX);
    // Setting the same texture twice took one reference in total, so a single release brings the
    // count back to the test's own.
    ReleaseTextureSource(s);
    EXPECT_EQ(a.Refs(), 1u);
}

} // namespace
