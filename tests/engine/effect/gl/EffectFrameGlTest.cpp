// A frame of effect primitives on the OpenGL backend: billboards, a colour-blended and
// an alpha-blended pair of atlas frames, a rotated billboard, an oriented quad, a
// vertex list and a billboard through an instance matrix at half opacity, registered
// into a display list, recorded, copied into its stream and drawn additively through
// the default effect shader over a 2 x 2 atlas of discs, at 320 x 180.
#include "engine/effect/DefaultEffectShader.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/draw/EffectDisplayList.h"
#include "engine/effect/draw/EffectSystem.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/VertexDeclaration.h"
#include "engine/graphics/VertexStream.h"
#include "engine/math/MathMatrix.h"
#include "tests/engine/graphics/gl/GoldenImage.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "tests/engine/effect/gl/EffectListGl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace fzgl;

using effectgl::kHeight;
using effectgl::kWidth;

class EffectFrameGl : public effectgl::EffectListGlFrame {};

struct Record {
    alignas(16) std::uint8_t b[144] = {};
    Record(std::uint16_t kind, std::uint8_t flags, int frame, float x, float y, float size, float pattern) {
        SetEffectU16(b, kind);
        b[primrec::kFlags] = flags;
        SetEffectU32(b + primrec::kColour, 0xFFFFFFFFu);
        SetEffectF32(b + primrec::kSize, size);
        SetEffectF32(b + primrec::kSecondSize, size);
        const float u0 = 0.5f * static_cast<float>(frame % 2), v0 = 0.5f * static_cast<float>(frame / 2);
        SetEffectF32(b + 32, u0), SetEffectF32(b + 36, v0), SetEffectF32(b + 40, u0 + 0.5f), SetEffectF32(b + 44, v0 + 0.5f);
        Matrix44 m;
        Matrix44Identity(&m);
        m.m[3][0] = x, m.m[3][1] = y;
        std::memcpy(b + primrec::kPosition, &m.m[3][0], 16);
        if (kind == 2) std::memcpy(b + primrec::kPosition, &m, sizeof(m));
        SetEffectF32(b + (kind == 2 ? primrec::kOrientedPattern : primrec::kSpritePattern), pattern);
    }
};

// Discs of red, green, blue and yellow in the four 32 x 32 frames; alpha falls to 0 at
// the rim.
std::vector<std::uint8_t> AtlasTexels() {
    const std::uint8_t colours[4][3] = {{255, 40, 40}, {40, 255, 40}, {60, 60, 255}, {255, 230, 40}};
    std::vector<std::uint8_t> t(64 * 64 * 4);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int f = (x / 32) + 2 * (y / 32);
            const float dx = static_cast<float>(x % 32) - 15.5f, dy = static_cast<float>(y % 32) - 15.5f;
            const float a = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / 15.0f);
            std::uint8_t* p = &t[(y * 64 + x) * 4];
            p[0] = colours[f][0], p[1] = colours[f][1], p[2] = colours[f][2];
            p[3] = static_cast<std::uint8_t>(std::fmin(255.0f, 400.0f * a));
        }
    }
    return t;
}

TEST_F(EffectFrameGl, RecordedPrimitivesMatchTheirGoldenImage) {
    CDX11DefaultEffectShader shader;
    ASSERT_TRUE(shader.CreatePrograms(gfx));
    const std::vector<std::uint8_t> texels = AtlasTexels();
    S_TEXTURE_BINDING atlas;
    MakeTexture(64, 64, texels.data(), atlas);

    Record plain(0, 0, 0, -3.0f, 1.0f, 1.6f, 0.0f);
    Record colourBlend(0, primrec::kFlagColourBlend, 0, -1.0f, 1.0f, 1.6f, 0.5f);
    Record rotated(1, 0, 2, 1.0f, 1.0f, 1.6f, 0.0f);
    SetEffectF32(rotated.b + primrec::kSecondSize, 0.6f);
    SetEffectF32(rotated.b + primrec::kDepthValue, 0.7853982f);
    Record oriented(2, 0, 3, 3.0f, 1.0f, 1.6f, 0.0f);
    const float turn = -0.9f; // about y, 25 degrees off facing the camera
    const float axes[3][4] = {{std::cos(turn), 0, -std::sin(turn), 0}, {0, 1, 0, 0}, {std::sin(turn), 0, std::cos(turn), 0}};
    std::memcpy(oriented.b + primrec::kPosition, axes, sizeof(axes));
    Record alphaBlend(0, primrec::kFlagPrePass, 1, -2.0f, -1.2f, 1.6f, 1.75f); // frames 1 then 2
    Record instanced(0, 0, 3, 0.0f, 0.0f, 1.6f, 0.0f);
    Matrix44 instance;
    Matrix44Identity(&instance);
    instance.m[3][0] = 2.5f, instance.m[3][1] = -1.2f;
    instance.m[1][3] = 0.5f * 0x1p-112f;
    alignas(16) std::uint8_t wrapper[32] = {};
    SetEffectU16(wrapper, 8);
    SetEffectU64(wrapper + primrec::kNested, reinterpret_cast<std::uintptr_t>(instanced.b));
    SetEffectU64(wrapper + primrec::kInstanceMatrix, reinterpret_cast<std::uintptr_t>(&instance));
    // A ribbon of four vertices from white to cyan, under the middle.
    alignas(16) std::uint8_t ribbon[112 + 4 * 32] = {};
    SetEffectU16(ribbon, 3);
    Matrix44 place;
    Matrix44Identity(&place);
    place.m[3][1] = -1.6f;
    std::memcpy(ribbon + primrec::kListMatrix, &place, sizeof(place));
    SetEffectU32(ribbon + primrec::kListCount, 4);
    const float strip[4][5] = {{-0.8f, 0.5f, 0.25f, 0.25f}, {-0.8f, -0.5f, 0.25f, 0.25f}, {0.8f, 0.5f, 0.25f, 0.25f},
                               {0.8f, -0.5f, 0.25f, 0.25f}};
    const std::uint32_t stripColours[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFF00u, 0xFFFFFF00u};
    for (int i = 0; i < 4; ++i) {
        std::uint8_t* v = ribbon + primrec::kListVertices + 32 * i;
        SetEffectF32(v, strip[i][0]), SetEffectF32(v + 4, strip[i][1]), SetEffectF32(v + 8, 0.0f);
        SetEffectU32(v + 12, stripColours[i]);
        SetEffectF32(v + 16, strip[i][2]), SetEffectF32(v + 20, strip[i][3]);
    }

    CDX11EffectDisplayList* list = CDX11EffectDisplayList::Create(gfx, 64, 32, 256, 2, system->m_allocator, nullptr);
    ASSERT_NE(list, nullptr);
    EffectPrimitiveRecorder recorder;
    InitEffectPrimitiveRecorder(&recorder);
    ASSERT_TRUE(list->BeginFrame(1, &camera, nullptr, nullptr));
    for (std::uint8_t* item : {plain.b, colourBlend.b, rotated.b, oriented.b, alphaBlend.b, wrapper, ribbon})
        list->AddEntry(item, 0.12f, nullptr);
    list->EndFrame(&recorder);
    const S_EFFECT_FRAME& frame = list->CurrentFrame();
    EXPECT_EQ(frame.list.verticesRefused, 0u);
    EXPECT_EQ(frame.list.entriesRefused, 0u);
    // Seven items; the colour blend two entries, the alpha blend a pre-pass and two.
    ASSERT_EQ(frame.list.totalCount, 10u);
    const std::uint32_t entries = frame.list.frontCount;
    std::vector<S_EFFECT_DRAW_ENTRY> drawn(frame.list.entries, frame.list.entries + entries);
    list->Draw();

    std::vector<std::uint8_t> image;
    ASSERT_NO_FATAL_FAILURE(DrawAdditively(shader, &atlas, frame, drawn, &image));
    shader.ReleasePrograms(nullptr);
    ReleaseRefLocked(list);
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
    auto at = [&](float x, float y) { return At(image, x, y); };
    // The clear colour (24, 16, 16) plus each draw's texel x colour x alpha; the disc
    // centres are opaque.
    const std::uint8_t* corner = image.data();
    EXPECT_EQ(corner[0], 24);
    EXPECT_EQ(corner[1], 16);
    const std::uint8_t* red = at(-3.0f, 1.0f);
    EXPECT_NEAR(red[0], 255, 1);
    EXPECT_NEAR(red[1], 56, 3);
    // w = 127: frame 0 (255, 40, 40) x 128 / 256 plus frame 1 (40, 255, 40) x 127 / 256.
    const std::uint8_t* mixed = at(-1.0f, 1.0f);
    EXPECT_NEAR(mixed[0], 24 + 127 + 20, 4);
    EXPECT_NEAR(mixed[1], 16 + 20 + 126, 4);
    // Frame 3 (255, 230, 40) through the instance matrix at alpha 127.
    const std::uint8_t* half = at(2.5f, -1.2f);
    EXPECT_NEAR(half[0], 24 + 127, 4);
    EXPECT_NEAR(half[1], 16 + 115, 4);
    EXPECT_NEAR(half[2], 16 + 20, 4);

    ExpectGolden(image, "effect_frame.rgbz");
}

} // namespace

namespace {

// The same kind of frame submitted as the game submits it: through the effect system's
// draw context, with its white default texture and the list's own blend words (row 0,
// word 0: source alpha over the destination), over a mid-grey clear.
TEST_F(EffectFrameGl, AFrameDrawnThroughTheDrawContextMatchesItsGoldenImage) {
    const S_EFFECT_SYSTEM_SETTINGS settings{};
    CEffectSystem* effects = CEffectSystem::Create(gfx, &settings, system->m_allocator);
    ASSERT_NE(effects, nullptr);
    // Red, half-transparent green over it, a rotated blue one and a yellow one behind.
    struct Sprite {
        std::uint16_t kind;
        float x, y, size, angle;
        std::uint32_t colour;
    };
    const Sprite sprites[] = {{0, -1.5f, 0.3f, 2.0f, 0.0f, 0xFFFF2020u},
                              {0, -0.5f, -0.2f, 2.0f, 0.0f, 0x8020FF20u},
                              {1, 1.6f, 0.2f, 1.6f, 0.6f, 0xFF3030FFu},
                              {0, 0.6f, 0.9f, 1.2f, 0.0f, 0xC0FFE020u}};
    std::vector<Record> records;
    records.reserve(4);
    for (const Sprite& s : sprites) {
        records.emplace_back(s.kind, 0, 0, s.x, s.y, s.size, 0.0f);
        SetEffectU32(records.back().b + primrec::kColour, s.colour);
        if (s.kind == 1) SetEffectF32(records.back().b + primrec::kDepthValue, s.angle);
    }
    CDX11EffectDisplayList* list = effects->CreateDisplayList(64, 32, 2, nullptr, 0, nullptr);
    ASSERT_NE(list, nullptr);
    EffectPrimitiveRecorder recorder;
    InitEffectPrimitiveRecorder(&recorder);
    ASSERT_NE(effects->BeginDisplayListFrame(1, list, &camera, nullptr, nullptr), nullptr);
    // Far to near: the yellow one furthest.
    const float depths[4] = {0.3f, 0.2f, 0.25f, 0.4f};
    for (std::size_t i = 0; i < records.size(); ++i) list->AddEntry(records[i].b, depths[i], nullptr);
    list->EndFrame(&recorder);
    ASSERT_EQ(list->CurrentFrame().list.frontCount, 4u);

    ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF606060u, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    Raw({GfxWord(kGfxSetDepthTest, 0)});
    gfx->m_states.SetDepthTest(false);
    const S_RENDER_STATE_MIRROR before = gfx->m_states;
    ASSERT_TRUE(effects->DrawDisplayList(list, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(gfx->m_states.depthWrite, before.depthWrite) << "put back";
    EXPECT_EQ(gfx->m_states.blendEnable[0], before.blendEnable[0]) << "put back";
    gfx->EndScene(0);
    gfx->SubmitFrame(nullptr);
    ASSERT_TRUE(gfx->IsDispatcherIdle());
    const std::vector<std::uint8_t> image = ReadBackBuffer();
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
    ReleaseRefLocked(list);
    ReleaseRefLocked(effects);

    auto at = [&](float x, float y) { return At(image, x, y); };
    const std::uint8_t* grey = image.data();
    EXPECT_NEAR(grey[0], 96, 1);
    const std::uint8_t* red = at(-2.2f, 0.9f); // red alone
    EXPECT_NEAR(red[0], 255, 2);
    EXPECT_NEAR(red[1], 32, 2);
    // Green at alpha 128 over the red: about half of each.
    const std::uint8_t* mixed = at(-0.9f, 0.0f);
    EXPECT_NEAR(mixed[0], (255 * 127 + 32 * 128) / 255, 3);
    EXPECT_NEAR(mixed[1], (32 * 127 + 255 * 128) / 255, 3);
    // Green at alpha 128 over the grey.
    const std::uint8_t* greenOverGrey = at(-0.5f, -0.95f);
    EXPECT_NEAR(greenOverGrey[1], (96 * 127 + 255 * 128) / 255, 3);
    EXPECT_NEAR(greenOverGrey[0], (96 * 127 + 32 * 128) / 255, 3);

    ExpectGolden(image, "effect_frame_drawn.rgbz");
}

} // namespace
