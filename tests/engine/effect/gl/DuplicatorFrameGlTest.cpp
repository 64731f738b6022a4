// One effect drawn at 16 places through a duplicator on the OpenGL backend: an effect
// object whose emitter has filled a sphere with sprites, placed on a 4 x 4 grid of
// instance matrices (each row smaller, each place more opaque than the last), culled
// into a real display list through the duplicator's proxies, recorded and drawn
// additively through the default effect shader, at 320 x 180.
#include "engine/effect/draw/EffectCamera.h"
#include "engine/effect/draw/EffectDuplicator.h"
#include "engine/effect/emit/EffectRandom.h"
#include "tests/engine/effect/EffectTestRig.h"
#include "tests/engine/effect/gl/EffectListGl.h"
#include "tools/fixtures/EffectEmitterWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace duplicatorframegl {
namespace {

using namespace fzgl;
using effectgl::kWidth;

constexpr std::uint32_t kPlaces = 16;

class DuplicatorFrameGl : public effectgl::EffectListGlFrame {};

// White discs whose alpha falls to 0 at the rim, in every cell of the atlas.
std::vector<std::uint8_t> DiscTexels() {
    std::vector<std::uint8_t> t(32 * 32 * 4, 255);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const float dx = static_cast<float>(x % 16) - 7.5f, dy = static_cast<float>(y % 16) - 7.5f;
            const float a = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy) / 7.5f);
            t[(y * 32 + x) * 4 + 3] = static_cast<std::uint8_t>(255.0f * a);
        }
    return t;
}

// Place i: column i % 4 at x -3, -1, 1, 3 with opacity 1/4, 2/4, 3/4, 1 (in [1][3] x
// 2^112); row i / 4 at y 1.5 .. -1.5, scaled 1, 0.8, 0.6, 0.4.
Matrix44 Place(std::uint32_t i) {
    const float scale = 1.0f - 0.2f * static_cast<float>(i / 4);
    Matrix44 m{};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = scale;
    m.m[3][0] = -3.0f + 2.0f * static_cast<float>(i % 4);
    m.m[3][1] = 1.5f - 1.0f * static_cast<float>(i / 4);
    m.m[3][3] = 1.0f;
    m.m[1][3] = std::ldexp(static_cast<float>(i % 4 + 1) / 4.0f, -112);
    return m;
}

TEST_F(DuplicatorFrameGl, OneEffectAtSixteenPlacesMatchesItsGoldenImage) {
    SeedEffectRandom(7);
    // A sphere 0.8 across emitting 120 sprites a second, each 0.1 wide, in a faint orange.
    effecttest::PlayedEffect effect(fixtures::SphereOfSpritesEffect(0.8f, 120.0f, 0.1f, {60, 140, 255, 110}));
    ASSERT_NE(effect.object, nullptr);
    for (int step = 0; step < 30; ++step) effect.object->Container(0).Step(1.0f / 60.0f);

    CDX11DefaultEffectShader shader;
    ASSERT_TRUE(shader.CreatePrograms(gfx));
    const std::vector<std::uint8_t> texels = DiscTexels();
    S_TEXTURE_BINDING discs;
    MakeTexture(32, 32, texels.data(), discs);

    CEffectDuplicator* duplicator = CEffectDuplicator::CreateForCounts(&effect.heap.heap, 1, kPlaces, 64 * kPlaces);
    ASSERT_NE(duplicator, nullptr);
    S_EFFECT_DUPLICATOR_ENTRY* entry = duplicator->AddEntry(effect.object, kPlaces, 0.5f);
    ASSERT_NE(entry, nullptr);
    for (std::uint32_t i = 0; i < kPlaces; ++i) *CEffectDuplicatorBase::GetInstanceMatrix(entry, i) = Place(i);
    entry->count = kPlaces;

    CEffectCamera view;
    view.SetFromCamera(&camera);
    CDX11EffectDisplayList* list = CDX11EffectDisplayList::Create(gfx, 64, 2048, 8192, 2, system->m_allocator, nullptr);
    ASSERT_NE(list, nullptr);
    EffectPrimitiveRecorder recorder;
    InitEffectPrimitiveRecorder(&recorder);
    ASSERT_TRUE(list->BeginFrame(1, &camera, nullptr, nullptr));
    duplicator->Draw(list, &view);
    list->EndFrame(&recorder);
    EXPECT_EQ(duplicator->GetVisibleCount(), kPlaces);
    const S_EFFECT_FRAME& frame = list->CurrentFrame();
    EXPECT_EQ(frame.list.verticesRefused, 0u);
    EXPECT_EQ(frame.list.entriesRefused, 0u);
    // Every place draws each of the object's 60 live sprites, as two entries (the
    // sprites blend two atlas frames).
    EXPECT_EQ(frame.list.frontCount, 2u * 60u * kPlaces);
    std::vector<S_EFFECT_DRAW_ENTRY> drawn(frame.list.entries, frame.list.entries + frame.list.frontCount);
    list->Draw();

    std::vector<std::uint8_t> image;
    ASSERT_NO_FATAL_FAILURE(DrawAdditively(shader, &discs, frame, drawn, &image));
    shader.ReleasePrograms(nullptr);
    ReleaseRefLocked(list);
    duplicator->Destroy();
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);

    // Each place adds light over the clear colour in a box about its place, the more the
    // more opaque it is: along each row the light grows from the first place to the last.
    const auto lightAround = [&](const Matrix44& m) {
        const std::size_t centre = static_cast<std::size_t>(At(image, m.m[3][0], m.m[3][1]) - image.data()) / 4;
        const int cx = static_cast<int>(centre % kWidth), cy = static_cast<int>(centre / kWidth);
        std::uint32_t sum = 0;
        for (int y = cy - 16; y <= cy + 16; ++y)
            for (int x = cx - 16; x <= cx + 16; ++x)
                sum += image[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4] - 24u;
        return sum;
    };
    for (std::uint32_t row = 0; row < 4; ++row) {
        std::uint32_t previous = 0;
        for (std::uint32_t column = 0; column < 4; ++column) {
            const std::uint32_t light = lightAround(Place(4 * row + column));
            EXPECT_GT(light, previous + previous / 8 + 100) << "row " << row << " column " << column;
            previous = light;
        }
    }
    // Between the places only the clear colour.
    EXPECT_NEAR(At(image, -2.0f, 1.0f)[0], 24, 2);

    ExpectGolden(image, "duplicator_frame.rgbz");
}

} // namespace
} // namespace duplicatorframegl
