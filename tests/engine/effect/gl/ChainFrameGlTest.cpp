// A chain on the OpenGL backend: seven points of a chain element's pool laid on an arch,
// culled segment by segment into a display list (each point's width turned to face the
// eye), recorded through the chain's draw callback under its parent group's width and
// tint, finer where the arch bends, and drawn additively through the default effect
// shader over a texture that fades to the chain's edges, at 320 x 180.
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/draw/EffectCamera.h"
#include "engine/effect/draw/EffectEngine.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/BlockRegion.h"
#include "engine/effect/element/ChainElement.h"
#include "engine/effect/element/ParticleElement.h"
#include "tests/engine/effect/EffectTestRig.h"
#include "tests/engine/effect/element/ElementTestRig.h"
#include "tests/engine/effect/gl/EffectListGl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace chainframegl {
namespace {

using namespace fzgl;
namespace ch = chain;

constexpr std::uint32_t kChainParticle = 232;
constexpr int kPoints = 7;
constexpr float kPi = 3.14159265f;

class ChainFrameGl : public effectgl::EffectListGlFrame {};

// What the cull registers goes straight into the frame's list.
struct ListCollector final : IEffectEngine {
    void Register(void* item, float depth) override {
        list->AddEntry(static_cast<std::uint8_t*>(item), depth, nullptr);
        ++registered;
    }
    CDX11EffectDisplayList* list = nullptr;
    std::uint32_t registered = 0;
};

// The arch: from the left foot over the top to the right foot.
Vector4 ArchPoint(int k) {
    const float a = kPi * (0.95f - 0.9f * static_cast<float>(k) / (kPoints - 1));
    return Vector4{2.4f * std::cos(a), -1.4f + 2.6f * std::sin(a), 0, 1};
}

TEST_F(ChainFrameGl, AnArchOfSevenPointsMatchesItsGoldenImage) {
    CDX11DefaultEffectShader shader;
    ASSERT_TRUE(shader.CreatePrograms(gfx));
    S_TEXTURE_BINDING texture;
    MakeEdgeFadeTexture(texture);

    // The chain under an emitter group whose width scale is 2 (a point's width is its
    // half-width) and whose tint keeps the points' colours; the segments split into up
    // to eight pieces where their edges converge and sixteen where their width turns.
    effecttest::EffectHeap heap;
    SBlockHeader* source = CreateLockedRegion(&heap.heap, 1u << 16);
    elementtest::ElementImage image = elementtest::MakeElement(9, kChainParticle, {}, {{0, 8}});
    elementtest::ElementImage parent = elementtest::MakeElement(8, 384, {}, {});
    std::uint8_t* e = image.Element();
    SetEffectU32(e + element::kFlags, element::kFlagPlaying);
    SetEffectU32(e + element::kBlockCapacity, 8);
    SetEffectU32(e + element::kBlockCount, 1);
    SetEffectU16(image.Template() + kParticleDrawPart, 5);
    SetEffectF32(parent.Template() + ch::kParentWidthScale, 2.0f);
    SetEffectU32(parent.Template() + ch::kParentColour, 0xFFFFFFFFu);
    SetEffectU16(parent.Element() + ch::kParentGroupFlags, ch::kGroupByLength);
    SetElementPointer(e, ch::kParent, parent.Element());
    ASSERT_EQ(ParticleElementOpTable[9].createResources(e, &heap.heap), 1);
    ParticleElementOpTable[9].reset(e);
    for (int k = 0; k < kPoints; ++k) {
        std::uint8_t* p = SpawnParticle(e, nullptr, nullptr, nullptr, nullptr, 0.0f);
        ASSERT_NE(p, nullptr);
        ParticleLinks(p)->state |= kParticleStateDrawable;
    }
    int k = 0;
    for (std::uint8_t* p = ElementFirstBlock(e)->firstLive; p; p = ParticleLinks(p)->next, ++k) {
        const Vector4 at = ArchPoint(k);
        std::memcpy(p + ch::kPosition, &at, 16);
        SetEffectF32(p + ch::kWidth, 0.25f + 0.05f * static_cast<float>(k));
        // Green at the left foot to magenta at the right.
        const std::uint32_t red = static_cast<std::uint32_t>(64 + 191 * k / (kPoints - 1));
        const std::uint32_t green = static_cast<std::uint32_t>(255 - 191 * k / (kPoints - 1));
        SetEffectU32(p + ch::kColour, 0xFF000000u | red << 16 | green << 8 | 0x80u);
        p[ch::kAlongCount] = 8;
        p[ch::kAcrossCount] = 16;
    }
    ASSERT_EQ(k, kPoints);
    CEffectCamera view;
    Matrix44Identity(&view.m_depthViewProjection);
    for (int c = 0; c < 3; ++c) view.m_depthViewProjection.m[c][c] = 0.1f;
    Matrix44Identity(&view.view);
    view.eye = {0, 0, 6, 1};

    CDX11EffectDisplayList* list = CDX11EffectDisplayList::Create(gfx, 64, 32, 1024, 2, system->m_allocator, nullptr);
    ASSERT_NE(list, nullptr);
    EffectPrimitiveRecorder recorder;
    InitEffectPrimitiveRecorder(&recorder);
    ASSERT_TRUE(list->BeginFrame(1, &camera, nullptr, nullptr));
    ListCollector collector;
    collector.list = list;
    ParticleElementOpTable[9].cull(e, &collector, &view);
    EXPECT_EQ(collector.registered, static_cast<std::uint32_t>(kPoints - 1));
    list->EndFrame(&recorder);
    const S_EFFECT_FRAME& frame = list->CurrentFrame();
    EXPECT_EQ(frame.list.verticesRefused, 0u);
    EXPECT_EQ(frame.list.entriesRefused, 0u);
    ASSERT_EQ(frame.list.frontCount, static_cast<std::uint32_t>(kPoints - 1));
    std::vector<S_EFFECT_DRAW_ENTRY> drawn(frame.list.entries, frame.list.entries + frame.list.frontCount);
    // Facing the eye, each segment's end takes the direction of the segment after it, so
    // the width turns by a sixth of the arch's half turn over every segment, which then
    // splits (int(16 x 0.15) + 1 = 3 pieces across); the last, with no segment after it,
    // keeps one direction and is one quad.
    std::uint32_t quads = 0;
    for (const S_EFFECT_DRAW_ENTRY& d : drawn) {
        if ((d.word >> 20) == 4u) ++quads;
        else EXPECT_GT(d.word >> 20, 4u);
    }
    EXPECT_EQ(quads, 1u);
    list->Draw();

    std::vector<std::uint8_t> picture;
    ASSERT_NO_FATAL_FAILURE(DrawAdditively(shader, &texture, frame, drawn, &picture));
    shader.ReleasePrograms(nullptr);
    ReleaseRefLocked(list);
    ReleaseElementResources(e, &heap.heap);
    ReleaseRegion(source);
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);

    // The arch's top, between its middle points, is lit; the arch's inside and the
    // space beyond its top stay the clear colour (24, 16, 16).
    const Vector4 top0 = ArchPoint(3);
    const std::uint8_t* top = At(picture, top0.x, top0.y);
    EXPECT_GT(top[0] + top[1], 250);
    for (const Vector4& off : {Vector4{0, -0.8f, 0, 1}, Vector4{0, 1.1f, 0, 1}}) {
        const std::uint8_t* clear = At(picture, top0.x + off.x, top0.y + off.y);
        EXPECT_NEAR(clear[0], 24, 2);
        EXPECT_NEAR(clear[1], 16, 2);
    }
    // Green at the left foot, red at the right.
    const Vector4 left = ArchPoint(0), right = ArchPoint(kPoints - 1);
    const std::uint8_t* l = At(picture, 0.9f * left.x + 0.1f * ArchPoint(1).x, 0.9f * left.y + 0.1f * ArchPoint(1).y);
    const std::uint8_t* r = At(picture, 0.9f * right.x + 0.1f * ArchPoint(kPoints - 2).x,
                               0.9f * right.y + 0.1f * ArchPoint(kPoints - 2).y);
    EXPECT_GT(l[1], l[0] + 60);
    EXPECT_GT(r[0], r[1] + 60);

    ExpectGolden(picture, "chain_frame.rgbz");
}

} // namespace
} // namespace chainframegl
