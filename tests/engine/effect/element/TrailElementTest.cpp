#include "engine/effect/element/TrailElement.h"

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
#include <cmath>
#include <cstring>
#include <vector>

namespace fzgl {
namespace {

namespace tr = trail;

// An element's trail fields and one particle of a ring of n samples, both in memory;
// the element's block (for the fade factor) sits right after its record.
struct TrailRig {
    explicit TrailRig(std::uint16_t n, float interval = 0.1f, std::uint32_t kind = 4)
        : element(700, 0), particle(tr::kBladeSamples + 48u * n, 0) {
        SetEffectU32(element.data() + element::kKind, kind);
        SetEffectU16(element.data() + tr::kCapacity, n);
        SetEffectF32(element.data() + tr::kInterval, interval);
        SetEffectF32(particle.data() + tr::kAlpha, 1.0f);
        SetEffectF32(particle.data() + tr::kSize, 0.5f);
        SetEffectU32(particle.data() + tr::kColour, 0xFF102030u);
        SetEffectF32(particle.data() + tr::kSamples + 16, -1.0f); // the empty history
    }
    std::uint8_t* e() { return element.data(); }
    std::uint8_t* p() { return particle.data(); }
    std::uint8_t head() { return particle[tr::kHead]; }
    std::uint8_t tail() { return particle[tr::kHead + 1]; }
    std::uint8_t* sample(std::uint32_t i) { return p() + tr::kSamples + 32 * i; }
    std::uint32_t count() {
        const std::uint16_t n = EffectU16(e() + tr::kCapacity);
        const int c = int{tail()} - int{head()} + 1;
        return static_cast<std::uint32_t>(c > 0 ? c : c + n);
    }
    void MoveTo(float x) { SetEffectF32(p() + tr::kPosition, x); }
    std::vector<std::uint8_t> element, particle;
};

TEST(TrailHistory, SamplesAreDueByTheInterval) {
    struct Case {
        const char* name;
        std::uint16_t n;
        std::vector<float> steps;
        std::uint32_t samples;
    } const cases[] = {
        {"second sample in the third 0.04 step", 8, {0.04f, 0.04f}, 1},
        {"third step: head age 0.12", 8, {0.04f, 0.04f, 0.04f}, 2},
        {"a 0.35 step adds three", 8, {0.04f, 0.35f}, 4},
        {"capacity 4 keeps 4", 4, {0.04f, 0.35f, 0.35f, 0.35f}, 4},
    };
    for (const Case& c : cases) {
        TrailRig rig(c.n);
        float x = 0.0f;
        for (float step : c.steps) {
            rig.MoveTo(x += step * 10.0f);
            AdvanceTrailHistory(rig.e(), rig.p(), step);
        }
        EXPECT_EQ(rig.count(), c.samples) << c.name;
        // The current position keeps w = 1 outside the step; the sample w is the size.
        EXPECT_EQ(EffectF32(rig.p() + tr::kPosition + 12), 1.0f) << c.name;
        EXPECT_EQ(EffectF32(rig.sample(rig.head()) + 12), 0.5f) << c.name;
        // The tail never lies further back than (n - 1) intervals, and is pulled there.
        const float limit = static_cast<float>(c.n - 1) * 0.1f;
        EXPECT_LE(EffectF32(rig.sample(rig.tail()) + 16), limit) << c.name;
        EXPECT_EQ(EffectU32(rig.p() + tr::kDrawLength),
                  112u + 32u * (rig.tail() >= rig.head() ? rig.tail() + 1u : c.n))
            << c.name;
    }
    // A single sample followed by a straight move: samples placed along the line.
    TrailRig line(8);
    line.MoveTo(0.0f);
    AdvanceTrailHistory(line.e(), line.p(), 0.05f);
    line.MoveTo(1.0f);
    AdvanceTrailHistory(line.e(), line.p(), 0.2f); // head age 0.25: two due
    ASSERT_EQ(line.count(), 3u);
    const float wantAge[] = {0.05f, 0.15f, 0.25f}, wantX[] = {0.8f, 0.4f, 0.0f};
    for (std::uint32_t k = 0; k < 3; ++k) {
        const std::uint8_t* s = line.sample((line.head() + k) % 8);
        EXPECT_NEAR(EffectF32(s + 16), wantAge[k], 1e-6f) << k;
        EXPECT_NEAR(EffectF32(s), wantX[k], 1e-5f) << k;
    }
    EXPECT_EQ(line.sample(line.tail())[28], 1u); // the tail is a key sample
}

TEST(TrailHistory, TinyIntervalsAndLongTailsFinish) {
    TrailRig rig(6, 1e-30f);
    rig.MoveTo(0.0f);
    AdvanceTrailHistory(rig.e(), rig.p(), 0.04f);
    rig.MoveTo(1.0f);
    AdvanceTrailHistory(rig.e(), rig.p(), 0.04f); // billions due: only the last 6 are made
    EXPECT_EQ(rig.count(), 6u);
    for (std::uint32_t i = 0; i < 6; ++i) EXPECT_TRUE(std::isfinite(EffectF32(rig.sample(i)))) << i;
    // The tail pulled back to (n - 1) x interval along the segment towards its neighbour.
    TrailRig tail(3);
    tail.MoveTo(0.0f);
    AdvanceTrailHistory(tail.e(), tail.p(), 0.05f);
    tail.MoveTo(1.0f);
    AdvanceTrailHistory(tail.e(), tail.p(), 0.1f); // ages 0.05 and 0.15
    AdvanceTrailHistory(tail.e(), tail.p(), 0.1f); // 0.1, 0.15, 0.25: the tail goes to 0.2
    ASSERT_EQ(tail.count(), 3u);
    EXPECT_FLOAT_EQ(EffectF32(tail.sample(tail.tail()) + 16), 0.2f);
}

TEST(TrailHistory, AlphaBytesFadeAndSaturate) {
    struct Case {
        const char* name;
        float alpha, fade;
        std::uint8_t flags;
        std::uint32_t byte;
    } const cases[] = {
        {"plain", 1.0f, 0.5f, 0, 255},
        {"the block's fade at 0.5", 1.0f, 0.5f, tr::kFlagBlockFade, 128},
        {"above 1 saturates", 1.01f, 1.0f, 0, 255},
        {"NaN is 0", std::nanf(""), 1.0f, 0, 0},
    };
    for (const Case& c : cases) {
        TrailRig rig(4);
        rig.e()[tr::kFlags] = c.flags;
        SetEffectU32(rig.e() + element::kBlockLink, 600 - element::kBlockLink);
        SetEffectF32(rig.e() + 600 + 52, c.fade);
        SetEffectF32(rig.p() + tr::kAlpha, c.alpha);
        AdvanceTrailHistory(rig.e(), rig.p(), 0.04f);
        EXPECT_EQ(EffectU32(rig.sample(0) + 24) >> 24, c.byte) << c.name;
        EXPECT_EQ(EffectU32(rig.sample(0) + 24) & 0xFFFFFFu, 0x102030u) << c.name;
    }
    // Decay per step: two steps of 0.1 at rate 1 divide by 1.1 twice.
    TrailRig rig(4);
    SetEffectF32(rig.e() + tr::kFadeRate, 1.0f);
    AdvanceTrailHistory(rig.e(), rig.p(), 0.05f);
    AdvanceTrailHistory(rig.e(), rig.p(), 0.01f);
    EXPECT_FLOAT_EQ(EffectF32(rig.sample(0) + 20), 1.0f / 1.05f / 1.01f);
}

TEST(TrailHistory, SmoothingPlacesSamplesAlongTheKeySpline) {
    // Key samples at ages 0.08, 0.2 and 0.3 with points 0 (the current place takes
    // key 0's), 1 and 2 on x: the spline is the straight line x = parameter.
    TrailRig rig(8);
    rig.MoveTo(0.0f);
    const struct {
        float age, x;
        std::uint8_t key;
    } ring[] = {{0.08f, 9, 1}, {0.14f, 9, 0}, {0.2f, 1, 1}, {0.25f, 9, 0}, {0.3f, 2, 1}};
    for (std::uint32_t i = 0; i < 5; ++i) {
        SetEffectF32(rig.sample(i), ring[i].x);
        SetEffectF32(rig.sample(i) + 16, ring[i].age);
        rig.sample(i)[28] = ring[i].key;
    }
    rig.p()[tr::kHead] = 0;
    rig.p()[tr::kHead + 1] = 4;
    SmoothTrailHistory(rig.e(), rig.p());
    const float want[] = {0.4f, 0.7f, 1.0f, 1.5f, 2.0f};
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_NEAR(EffectF32(rig.sample(i)), want[i], 1e-5f) << i;
    // Every sample a key, or a single key: nothing moves.
    rig.sample(1)[28] = rig.sample(3)[28] = 1;
    SetEffectF32(rig.sample(1), 9.0f);
    SmoothTrailHistory(rig.e(), rig.p());
    EXPECT_EQ(EffectF32(rig.sample(1)), 9.0f);
}

TEST(BladeHistory, EdgesShareAgeAlphaAndColour) {
    TrailRig rig(4, 0.1f, 6);
    std::uint8_t* p = rig.p();
    SetEffectF32(p + tr::kBladeAlpha, 1.0f);
    SetEffectU32(p + tr::kBladeColour, 0xFF00FF00u);
    SetEffectF32(p + tr::kBladeSamples + 32, -1.0f);
    SetEffectF32(p + tr::kBladeMatrix + 16 + 4, 1.0f); // direction +y
    for (float width : {0.0f, 2.0f}) {
        SetEffectF32(p + tr::kBladeWidth, width);
        p[tr::kBladeHead] = p[tr::kBladeHead + 1] = 0;
        SetEffectF32(p + tr::kBladeSamples + 32, -1.0f);
        SetEffectF32(p + tr::kBladeMatrix + 48, 0.0f);
        AdvanceBladeHistory(rig.e(), p, 0.05f);
        SetEffectF32(p + tr::kBladeMatrix + 48, 1.0f);
        AdvanceBladeHistory(rig.e(), p, 0.2f);
        const std::uint8_t* s = p + tr::kBladeSamples + 48u * p[tr::kBladeHead];
        EXPECT_NEAR(EffectF32(s), 0.8f, 1e-5f) << width;            // edge A x
        EXPECT_NEAR(EffectF32(s + 16), 0.8f, 1e-5f) << width;       // edge B x
        EXPECT_NEAR(EffectF32(s + 20), width, 1e-5f) << width;      // edge B y
        EXPECT_NEAR(EffectF32(s + 32), 0.05f, 1e-6f) << width;      // one age
        EXPECT_EQ(EffectU32(s + 40), 0xFF00FF00u) << width;         // one colour
        EXPECT_EQ(EffectU32(p + tr::kDrawLength), 208u + 48u * 4u) << width; // the tail below the head
    }
}

// Culling through a real pool: what the collector gets.
struct TrailCollector final : IEffectEngine {
    void Register(void* item, float depth) override { items.push_back({static_cast<std::uint8_t*>(item), depth}); }
    std::vector<std::pair<std::uint8_t*, float>> items;
};

TEST(TrailCulling, RegistersBoundRecordsAndIgnoresEdgeB) {
    effecttest::EffectHeap heap;
    SBlockHeader* source = CreateLockedRegion(&heap.heap, 1u << 16);
    auto image = elementtest::MakeElement(6, 336, {}, {{0, 5}}); // the blade layout copies the draw header
    std::uint8_t* e = image.Element();
    SetEffectU16(e + tr::kCapacity, 2);
    SetEffectF32(e + tr::kInterval, 0.1f);
    SetEffectU32(e + element::kFlags, element::kFlagPlaying);
    SetEffectU32(e + element::kBlockCapacity, 4);
    SetEffectU32(e + element::kBlockCount, 1);
    SetEffectU16(image.Template() + 32, 5);
    ASSERT_EQ(ParticleElementOpTable[6].createResources(e, &heap.heap), 1);
    ParticleElementOpTable[6].reset(e);
    std::uint8_t* p = SpawnParticle(e, nullptr, nullptr, nullptr, nullptr, 0.0f);
    ASSERT_NE(p, nullptr);
    ParticleLinks(p)->state |= 2; // drawable
    CEffectCamera camera;
    Matrix44Identity(&camera.m_depthViewProjection);
    Matrix44Identity(&camera.m_depthProjection);
    camera.nearDistance = 0.1f, camera.farDistance = 100.0f;
    // Edge A and the tail at the centre, edge B far out of the view.
    SetEffectF32(p + tr::kBladeMatrix + 16, 1.0f);
    SetEffectF32(p + tr::kBladeMatrix + 60, 1.0f);
    SetEffectF32(p + tr::kBladeWidth, 50.0f);
    TrailCollector got;
    ParticleElementOpTable[6].cull(e, &got, &camera);
    ASSERT_EQ(got.items.size(), 1u);
    EXPECT_EQ(got.items[0].first, p + 32);
    // Width 0 is still registered; a particle whose record the reset did not bind is not.
    SetEffectF32(p + tr::kBladeWidth, 0.0f);
    got.items.clear();
    ParticleElementOpTable[6].cull(e, &got, &camera);
    EXPECT_EQ(got.items.size(), 1u);
    std::memset(p + 48, 0, 8);
    got.items.clear();
    ParticleElementOpTable[6].cull(e, &got, &camera);
    EXPECT_TRUE(got.items.empty());
    ReleaseElementResources(e, &heap.heap);
    ReleaseRegion(source);
}

struct DrawRig : effecttest::DrawListRig {
    DrawRig() : element(600, 0), node(208 + 48 * 4, 0) {
        SetEffectU16(element.data() + tr::kCapacity, 4);
        SetEffectF32(element.data() + tr::kInterval, 0.1f);
        SetEffectU16(node.data(), 5);
        std::uint8_t* context = element.data();
        std::memcpy(node.data() + 24, &context, 8);
        SetEffectF32(node.data() + 60, 0.5f); // size
    }
    void Record(std::uint32_t drawKind) {
        auto callback = drawKind == 5 ? LineDraw : drawKind == 6 ? BladeDraw : RibbonDraw;
        std::memcpy(node.data() + 16, &callback, 8);
        RecordNode(node.data());
    }
    // Node offsets: head/tail 48/49, colour 52, samples from 112.
    void Ring(std::uint8_t head, std::uint8_t tail) { node[48] = head, node[49] = tail; }
    std::uint8_t* Sample(std::uint32_t i) { return node.data() + 112 + 32 * i; }
    std::vector<std::uint8_t> element, node;
};

TEST(TrailDraw, RibbonStripAlongTheHistory) {
    DrawRig rig;
    SetEffectU32(rig.node.data() + 52, 0xFF808080u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        SetEffectF32(rig.Sample(i), static_cast<float>(i + 1));
        SetEffectF32(rig.Sample(i) + 12, 0.5f);
        SetEffectF32(rig.Sample(i) + 16, 0.1f * static_cast<float>(i + 1));
        SetEffectU32(rig.Sample(i) + 24, 0xFF808080u);
    }
    // Head equal to tail: nothing.
    rig.Ring(0, 0);
    rig.Record(4);
    EXPECT_EQ(rig.list.frontCount, 0u);
    // Three samples: a head pair and three pairs, u by age over (n - 1) x interval.
    rig.list.view.cameraWorld.m[3][2] = -10.0f; // the eye behind, on -z
    rig.Ring(0, 2);
    rig.Record(4);
    ASSERT_EQ(rig.list.frontCount, 1u);
    EXPECT_EQ(rig.entries[0].word >> 20, 8u);
    for (std::uint32_t k = 0; k < 8; ++k) {
        EXPECT_NEAR(rig.vertices[k].x, k < 2 ? 0.0f : static_cast<float>(k / 2), 1e-5f) << k;
        EXPECT_NEAR(rig.vertices[k].y, k % 2 ? 0.5f : -0.5f, 1e-5f) << k; // across the view
        EXPECT_EQ(rig.vertices[k].a, 0xFF808080u) << k;
    }
}

TEST(TrailDraw, FadeThroughTheOptionByteAndTheLinesKey) {
    DrawRig rig;
    rig.node[2] = primrec::kFlagInvertedAlpha;
    SetEffectU32(rig.node.data() + 52, 0xC8FFFFFFu); // alpha 200
    SetEffectU32(rig.Sample(0) + 24, 0x64FFFFFFu);   // alpha 100
    rig.Ring(0, 0);
    rig.Record(5);
    ASSERT_EQ(rig.list.frontCount, 1u);
    EXPECT_EQ(rig.entries[0].option1, 55u);
    EXPECT_EQ(rig.entries[0].key, 0u); // the line's entry
    EXPECT_EQ(rig.entries[0].word & 7u, 2u);
    EXPECT_EQ(rig.entries[0].word >> 20, 2u);
    EXPECT_TRUE(rig.recorder.takeNodeUserValue);
    EXPECT_EQ(rig.recorder.key, 0x1234u);
    EXPECT_EQ(rig.vertices[0].a >> 24, 255u);
    EXPECT_EQ(rig.vertices[1].a >> 24, 127u);
    // An invisible node: option 255 and no strip.
    SetEffectU32(rig.node.data() + 52, 0x00FFFFFFu);
    rig.Record(5);
    EXPECT_EQ(rig.list.frontCount, 0u);
}


TEST(TrailDraw, HeadSpritesLeadTheRibbonAndTheBlade) {
    DrawRig rig;
    rig.element[tr::kFlags] = tr::kFlagHeadSprite;
    // The ribbon's head: a billboard twice the size at the current position, even with
    // no history behind it.
    SetEffectU32(rig.node.data() + 52, 0xFF808080u);
    SetEffectF32(rig.node.data() + 32, 1.0f);
    SetEffectF32(rig.node.data() + 36, 2.0f);
    rig.Ring(0, 0);
    rig.Record(4);
    ASSERT_EQ(rig.list.frontCount, 1u);
    ASSERT_EQ(rig.entries[0].word >> 20, 4u);
    float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
    for (int k = 0; k < 4; ++k) {
        lo[0] = std::min(lo[0], rig.vertices[k].x), hi[0] = std::max(hi[0], rig.vertices[k].x);
        lo[1] = std::min(lo[1], rig.vertices[k].y), hi[1] = std::max(hi[1], rig.vertices[k].y);
    }
    EXPECT_NEAR(lo[0], 0.5f, 1e-5f);
    EXPECT_NEAR(hi[0], 1.5f, 1e-5f);
    EXPECT_NEAR(lo[1], 1.5f, 1e-5f);
    EXPECT_NEAR(hi[1], 2.5f, 1e-5f);
    // The blade's: a quad turned about the blade's direction to face the eye (at the
    // origin, so its width runs along z), value C wide and the width high, centred half
    // the width along the blade from edge A; then the strip.
    std::fill(rig.node.begin() + 32, rig.node.end(), 0);
    std::uint8_t* n = rig.node.data();
    for (int k = 0; k < 4; ++k) SetEffectF32(n + 32 + 20 * k, 1.0f); // identity frame
    SetEffectF32(n + 80, 4.0f);                                      // edge A at x = 4
    SetEffectU32(n + 100, 0xFF808080u);
    SetEffectF32(n + 108, 2.0f); // width B along row 1 (y)
    SetEffectF32(n + 112, 1.0f); // value C
    n[96] = 0, n[97] = 0;
    rig.Record(6);
    ASSERT_EQ(rig.list.frontCount, 2u);
    ASSERT_EQ(rig.entries[0].word >> 20, 4u);
    float ylo = 1e9f, yhi = -1e9f;
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(rig.vertices[k].x, 4.0f, 1e-5f) << k;
        EXPECT_NEAR(std::fabs(rig.vertices[k].z), 0.5f, 1e-5f) << k;
        ylo = std::min(ylo, rig.vertices[k].y), yhi = std::max(yhi, rig.vertices[k].y);
    }
    EXPECT_NEAR(ylo, 0.0f, 1e-5f);
    EXPECT_NEAR(yhi, 2.0f, 1e-5f);
    EXPECT_EQ(rig.entries[1].word >> 20, 4u);
}

} // namespace
} // namespace fzgl
