/*
 * Checks that a row of live particles turns into textured segments, that one segment turns into
 * vertices, and that quaternion interpolation tracks a true slerp. The culling tests spawn
 * particles, place them and run the cull step, which writes a segment's end data into its first
 * particle and hands the engine a pointer to that particle's draw part. The drawing tests skip
 * culling: they fill such a draw part by hand and read back the recorded vertices. Both sides
 * depend on the draw part starting 32 bytes into the particle.
 */
#include "engine/effect/element/ChainElement.h"

#include "engine/effect/draw/EffectCamera.h"
#include "engine/effect/draw/EffectEngine.h"
#include "engine/effect/draw/PrimitiveRecorder.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/BlockRegion.h"
#include "engine/effect/element/ParticleElement.h"
#include "engine/math/MathMatrix.h"
#include "tests/engine/effect/DrawListRig.h"
#include "tests/engine/effect/EffectTestRig.h"
#include "tests/engine/effect/element/ElementTestRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace fzgl {
namespace {

namespace ch = chain;

constexpr std::uint32_t kChainParticle = 232;

// Draws nothing and keeps the items in the order they were registered, so a test can count them
// and compare addresses.
struct ChainCollector final : IEffectEngine {
    void Register(void* item, float depth) override { items.push_back({static_cast<std::uint8_t*>(item), depth}); }
    std::vector<std::pair<std::uint8_t*, float>> items;
};

// A kind-9 element with pool blocks of `perBlock` particles under a parent group whose
// width scale is 2 (half-width factor 1); the camera sees +-10 around the origin.
struct ChainRig {
    explicit ChainRig(std::uint32_t perBlock = 8)
        : image(elementtest::MakeElement(9, kChainParticle, {}, {{0, 8}})),
          parent(elementtest::MakeElement(8, 384, {}, {})) {
        source = CreateLockedRegion(&heap.heap, 1u << 16);
        std::uint8_t* e = image.Element();
        SetEffectU32(e + element::kFlags, element::kFlagPlaying);
        SetEffectU32(e + element::kBlockCapacity, perBlock);
        SetEffectU32(e + element::kBlockCount, 1);
        // Byte 32 of the template corresponds to the start of the draw part; ChainDrawRig writes
        // the same 5 at offset 0 of its node.
        SetEffectU16(image.Template() + 32, 5); // drawn by its callback
        SetEffectF32(parent.Template() + ch::kParentWidthScale, 2.0f);
        SetEffectU32(parent.Template() + ch::kParentColour, 0xFFFFFFFFu);
        SetElementPointer(e, ch::kParent, parent.Element());
        EXPECT_EQ(ParticleElementOpTable[9].createResources(e, &heap.heap), 1);
        ParticleElementOpTable[9].reset(e);
        Matrix44Identity(&camera.m_depthViewProjection);
        // x = 10 maps to 1, the edge of the view, and x = 50 maps to 5, well outside it.
        for (int k = 0; k < 3; ++k) camera.m_depthViewProjection.m[k][k] = 0.1f;
        Matrix44Identity(&camera.view);
    }
    ~ChainRig() {
        // The heap is still alive here, since members are destroyed only after this body.
        ReleaseElementResources(image.Element(), &heap.heap);
        ReleaseRegion(source);
    }
    // Spawns the points and places them in list order (the newest particle first).
    std::vector<std::uint8_t*> Points(const std::vector<std::array<float, 3>>& at) {
        for (std::size_t k = 0; k < at.size(); ++k) {
            std::uint8_t* p = SpawnParticle(image.Element(), nullptr, nullptr, nullptr, nullptr, 0.0f);
            EXPECT_NE(p, nullptr);
            ParticleLinks(p)->state |= kParticleStateDrawable;
            SetEffectF32(p + ch::kWidth, 0.5f);
            SetEffectU32(p + ch::kColour, 0xFF808080u);
        }
        std::vector<std::uint8_t*> list;
        // Positions are given out along the list, not at spawn time, so that at[0] lands on the
        // head of the chain although that particle was spawned last.
        for (SPoolBlock* b = ElementFirstBlock(image.Element()); b; b = b->next)
            for (std::uint8_t* p = b->firstLive; p; p = ParticleLinks(p)->next) {
                std::memcpy(p + ch::kPosition, at[list.size()].data(), 12);
                list.push_back(p);
            }
        return list;
    }
    // The returned pointers lead into the rig's own particles, so they are good only as long as
    // the rig.
    std::vector<std::pair<std::uint8_t*, float>> Cull() {
        ChainCollector got;
        ParticleElementOpTable[9].cull(image.Element(), &got, &camera);
        return got.items;
    }
    effecttest::EffectHeap heap;
    SBlockHeader* source = nullptr;
    elementtest::ElementImage image, parent;
    CEffectCamera camera;
};

float Tex(const std::uint8_t* p, std::uint32_t at) { return EffectF32(p + at); }

TEST(ChainCulling, SegmentsGetTextureCoordinatesAlongTheChain) {
    {
        ChainRig rig;
        rig.Points({{0, 0, 0}});
        EXPECT_TRUE(rig.Cull().empty()); // one point: no segment
    }
    {
        ChainRig rig;
        const auto p = rig.Points({{0, 0, 0}, {1, 0, 0}});
        const auto items = rig.Cull();
        ASSERT_EQ(items.size(), 1u);
        // The item is the draw part, not the particle, so the particle's links and state stay out
        // of the engine's view.
        EXPECT_EQ(items[0].first, p[0] + 32);
        EXPECT_FLOAT_EQ(Tex(p[0], ch::kTextureStart), 0.0f);
        // Without the by-length flag each segment takes an equal share: two points give 1 / (2 -
        // 1) = 1.
        EXPECT_FLOAT_EQ(Tex(p[0], ch::kTextureEnd), 1.0f);
        EXPECT_EQ(EffectU16(p[0] + ch::kPointCount), 2u);
        // Position and colour of p[1] are now stored in p[0] as well, so the segment can be drawn
        // from one particle alone.
        EXPECT_FLOAT_EQ(EffectF32(p[0] + ch::kEndPosition), 1.0f);
        EXPECT_EQ(EffectU32(p[0] + ch::kEndColour), 0xFF808080u);
    }
    {
        // By length: distances 1 and 3.
        ChainRig rig;
        SetEffectU16(rig.parent.Element() + ch::kParentGroupFlags, ch::kGroupByLength);
        const auto p = rig.Points({{0, 0, 0}, {1, 0, 0}, {4, 0, 0}});
        ASSERT_EQ(rig.Cull().size(), 2u);
        EXPECT_FLOAT_EQ(Tex(p[0], ch::kTextureStart), 0.0f);
        // The whole chain is 1 + 3 = 4 long, so the first segment ends at 1 / 4; equal shares
        // would have put the joint at 0.5.
        EXPECT_FLOAT_EQ(Tex(p[0], ch::kTextureEnd), 0.25f);
        EXPECT_FLOAT_EQ(Tex(p[1], ch::kTextureStart), 0.25f);
        EXPECT_FLOAT_EQ(Tex(p[1], ch::kTextureEnd), 1.0f);
        EXPECT_EQ(EffectU16(p[1] + ch::kPointIndex), 1u);
    }
    {
        // A segment out of the view is not offered.
        ChainRig rig;
        // Of the three segments, 0 to 1 is inside, 1 to 50 crosses the edge and is kept, and 50 to
        // 51 lies wholly outside and is dropped.
        rig.Points({{0, 0, 0}, {1, 0, 0}, {50, 0, 0}, {51, 0, 0}});
        EXPECT_EQ(rig.Cull().size(), 2u);
    }
}

TEST(ChainCulling, OnlyTheFirstBlockFormsTheChain) {
    // Two particles per block, so these two points fill the first block.
    ChainRig rig(2);
    const auto p = rig.Points({{0, 0, 0}, {1, 0, 0}});
    // A later block with one live particle: it counts among the points, is not drawn.
    struct alignas(16) {
        SPoolBlock block{};
        std::uint8_t particle[kChainParticle]{};
    } later;
    later.block.live = 1;
    later.block.firstLive = later.particle;
    ParticleLinks(later.particle)->state |= kParticleStateDrawable;
    // These 32 bytes open the draw part; as ChainDrawRig lays them out, they include the draw
    // type, the callback at 16 and its context at 24.
    std::memcpy(later.particle + 32, p[0] + 32, 32);
    SPoolBlock* first = ElementFirstBlock(rig.image.Element());
    first->next = &later.block;
    ParticleLinks(p[1])->next = nullptr;
    const auto items = rig.Cull();
    // `later` is a local that dies before `rig`, so the pool must not keep a link to it. The link
    // is cut before ASSERT_EQ, which leaves the test at once on failure.
    first->next = nullptr;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_FLOAT_EQ(EffectF32(p[0] + ch::kTextureEnd), 0.5f); // 1 / (3 - 1)
}

TEST(ChainCulling, CameraModeSharesTheWidthDirectionAlongTheLineOfSight) {
    ChainRig rig;
    rig.camera.eye = {1, 0, 0, 1};
    // The second segment lies along the line of sight.
    const auto p = rig.Points({{0, 0, 5}, {1, 0, 5}, {1, 0, 9}});
    ASSERT_EQ(rig.Cull().size(), 2u);
    const float* n0 = reinterpret_cast<const float*>(p[0] + ch::kStartNormal);
    const float* n1 = reinterpret_cast<const float*>(p[0] + ch::kEndNormal);
    const float* m0 = reinterpret_cast<const float*>(p[1] + ch::kStartNormal);
    const float* m1 = reinterpret_cast<const float*>(p[1] + ch::kEndNormal);
    // Either sign along y is accepted, but the direction must have unit length.
    for (const float* n : {n0, n1, m0, m1}) {
        EXPECT_NEAR(n[0], 0.0f, 1e-6f);
        EXPECT_NEAR(std::fabs(n[1]), 1.0f, 1e-6f);
        EXPECT_NEAR(n[2], 0.0f, 1e-6f);
    }
    // Compared exactly, sign included: opposite signs at the joint would twist the strip there.
    EXPECT_EQ(n1[1], m0[1]); // the inner point's direction is shared
}

// One chain node drawn under a parent; its draw part holds one segment along x.
struct ChainDrawRig : effecttest::DrawListRig {
    ChainDrawRig() : DrawListRig(128), parent(elementtest::MakeElement(8, 384, {}, {})), node(kChainParticle, 0) {
        SetEffectF32(parent.Template() + ch::kParentWidthScale, 2.0f);
        SetEffectU32(parent.Template() + ch::kParentColour, 0xFFFFFFFFu);
        SetEffectU16(node.data(), 5);
        auto callback = ChainDraw;
        // The node is raw bytes, so both pointers are copied in by memcpy; the 8 assumes 64-bit
        // pointers.
        std::memcpy(node.data() + 16, &callback, 8);
        std::uint8_t* context = parent.Element();
        std::memcpy(node.data() + 24, &context, 8);
        SetF(ch::kEndPosition, 1.0f);
        SetF(ch::kStartNormal + 4, 1.0f);
        SetF(ch::kEndNormal + 4, 1.0f);
        SetF(ch::kWidth, 0.5f), SetF(ch::kEndWidth, 0.5f);
        SetF(ch::kTextureEnd, 1.0f);
        SetEffectU32(At(ch::kColour), 0xFF808080u);
        SetEffectU32(At(ch::kEndColour), 0xFF808080u);
    }
    std::uint8_t* At(std::uint32_t particleOffset) { return node.data() + particleOffset - 32; }
    void SetF(std::uint32_t particleOffset, float v) { SetEffectF32(At(particleOffset), v); }
    void Record() { RecordNode(node.data()); }
    // The vertex count sits in the bits of the first entry's word from 20 up; an empty list reads
    // as 0.
    std::uint32_t Count() { return list.frontCount ? entries[0].word >> 20 : 0; }
    elementtest::ElementImage parent;
    std::vector<std::uint8_t> node;
};

TEST(ChainDraw, StraightSegmentIsOneQuadEvenWithSubdivisionCounts) {
    ChainDrawRig rig;
    rig.node[ch::kAlongCount - 32] = 8;
    rig.node[ch::kAcrossCount - 32] = 8;
    rig.Record();
    ASSERT_EQ(rig.Count(), 4u);
    // Corners at -/+ the width direction x (scale 2 x 0.5) x width 0.5; u runs along.
    const float x[4] = {0, 0, 1, 1}, y[4] = {-0.5f, 0.5f, -0.5f, 0.5f}, u[4] = {0, 0, 1, 1}, v[4] = {0, 1, 0, 1};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(rig.vertices[k].x, x[k], 1e-6f) << k;
        EXPECT_NEAR(rig.vertices[k].y, y[k], 1e-6f) << k;
        EXPECT_FLOAT_EQ(rig.vertices[k].packed, u[k]) << k;
        EXPECT_FLOAT_EQ(rig.vertices[k].packed2, v[k]) << k;
        // The parent's colour is all 0xFF, so the tint leaves the particle's colour as it was.
        EXPECT_EQ(rig.vertices[k].a, 0xFF808080u) << k;
    }
}

TEST(ChainDraw, TwistSubdividesAcrossAndTheParentTintsAndReverses) {
    ChainDrawRig rig;
    // The end's direction turned a quarter: X = min(int(0.5 x 8) + 1, 8) = 5 pieces
    // across in one strip of 6 pairs.
    rig.SetF(ch::kEndNormal + 4, 0.0f);
    rig.SetF(ch::kEndNormal + 8, 1.0f);
    rig.node[ch::kAcrossCount - 32] = 8;
    SetEffectU32(rig.parent.Template() + ch::kParentColour, 0x80FFFFFFu);
    // Vertices 0 and 1 get u = 1 and u = 0, so a pair here joins the segment's two ends. In the
    // straight quad above a pair shares one u and spans the width instead.
    SetEffectU16(rig.parent.Element() + ch::kParentGroupFlags, ch::kGroupReversed);
    rig.Record();
    ASSERT_EQ(rig.Count(), 12u);
    EXPECT_EQ(rig.vertices[0].a >> 24, 0x80u); // 255 x 128 / 255
    EXPECT_FLOAT_EQ(rig.vertices[0].packed, 1.0f);  // reversed: from umax back
    EXPECT_FLOAT_EQ(rig.vertices[1].packed, 0.0f);
    // A zero-length edge does not make a NaN count.
    rig.SetF(ch::kEndPosition, 0.0f);
    rig.SetF(ch::kEndNormal + 4, 1.0f);
    rig.SetF(ch::kEndNormal + 8, 0.0f);
    // With both widths and the end position at 0, every edge has length 0 and a ratio of lengths
    // would be 0 / 0. Converting NaN to an integer is undefined in C++, so the draw has to settle
    // on a single quad.
    rig.SetF(ch::kWidth, 0.0f), rig.SetF(ch::kEndWidth, 0.0f);
    rig.node[ch::kAlongCount - 32] = 8;
    rig.Record();
    EXPECT_EQ(rig.Count(), 4u);
}

// The series the interpolation is built from (an arcsine and a sine of five terms)
// keeps it within 1e-3 of the exact slerp while the ends are at most 2.2 rad apart.
TEST(ChainQuaternion, InterpolationFollowsTheExactSlerp) {
    for (const float angle : {0.05f, 0.3f, 0.9f, 1.5f, 2.2f}) {
        const float a[4] = {1, 0, 0, 0};
        // Both ends lie in the plane of the first two components, `angle` apart, so the exact
        // result at t is (cos(angle t), sin(angle t)): 0.9 at t = 0.5 gives about (0.900, 0.435).
        // At 2.2 the dot product is negative, about -0.59, and the result must still follow the
        // arc to b, not turn towards -b.
        const float b[4] = {std::cos(angle), std::sin(angle), 0, 0};
        for (const float t : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
            float out[4];
            QuaternionInterpolate(out, a, b, t);
            EXPECT_NEAR(out[0], std::cos(angle * t), 1e-3f) << angle << " " << t;
            EXPECT_NEAR(out[1], std::sin(angle * t), 1e-3f) << angle << " " << t;
        }
    }
}

} // namespace
} // namespace fzgl
