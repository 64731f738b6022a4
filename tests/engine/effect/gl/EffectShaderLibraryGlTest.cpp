// The engine effect shader built from its library on the OpenGL backend: the frame the
// draw context draws through the default shader drawn again through the library's
// passes, against the same golden image.
#include "engine/effect/EffectShaderLibrary.h"
#include "engine/effect/data/EffectBytes.h"
#include "engine/effect/draw/EffectDisplayList.h"
#include "engine/effect/draw/EffectSystem.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/math/MathMatrix.h"
#include "engine/shader/ShaderFile.h"
#include "tests/engine/graphics/gl/GoldenImage.h"
#include "tests/engine/graphics/gl/ReplayGlFixture.h"
#include "tools/shaderlib/EffectLibraries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace fzgl;

constexpr std::uint32_t kLibraryWidth = 320, kLibraryHeight = 180;

class EffectShaderLibraryGl : public gltest::ReplayGlFrame {
protected:
    EffectShaderLibraryGl() { width = kLibraryWidth, height = kLibraryHeight; }
    void SetUp() override {
        gltest::ReplayGlFrame::SetUp();
        const shaderlib::BuildResult built =
            shaderlib::BuildShaderLibrary(shaderlib::EffectShaderDescription("EffectShader"), shaderlib::EffectShaderPrograms());
        ASSERT_TRUE(built.ok) << built.message;
        library = built.file;
    }
    std::vector<std::uint8_t> library;
};

// One sprite record of the primitive recorder: kind 0 a billboard, 1 a rotated one.
struct LibrarySprite {
    alignas(16) std::uint8_t b[144] = {};
    LibrarySprite(std::uint16_t kind, float x, float y, float size, float angle, std::uint32_t colour) {
        SetEffectU16(b, kind);
        SetEffectU32(b + primrec::kColour, colour);
        SetEffectF32(b + primrec::kSize, size);
        SetEffectF32(b + primrec::kSecondSize, size);
        SetEffectF32(b + 32, 0.0f), SetEffectF32(b + 36, 0.0f), SetEffectF32(b + 40, 0.5f), SetEffectF32(b + 44, 0.5f);
        Matrix44 m;
        Matrix44Identity(&m);
        m.m[3][0] = x, m.m[3][1] = y;
        std::memcpy(b + primrec::kPosition, &m.m[3][0], 16);
        if (kind == 1) SetEffectF32(b + primrec::kDepthValue, angle);
    }
};

TEST_F(EffectShaderLibraryGl, TheLibraryRefusesAnOlderVersion) {
    std::vector<std::uint8_t> older = library;
    std::memcpy(older.data() + 4, "3000", 4);
    EXPECT_EQ(CreateEffectShaderFromMemory(older.data(), older.size()), nullptr);
    CFZGLEffectShader* shader = CreateEffectShaderFromMemory(library.data(), library.size());
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->m_shaderFile->GetPassCount(), shaderlib::kEffectLibraryPasses);
    shader->Release();
}

TEST_F(EffectShaderLibraryGl, TheDrawContextsFrameThroughTheLibraryMatchesTheDefaultShadersGolden) {
    CFZGLEffectShader* shader = CreateEffectShaderFromMemory(library.data(), library.size());
    ASSERT_NE(shader, nullptr);
    const S_EFFECT_SYSTEM_SETTINGS settings{};
    CEffectSystem* effects = CEffectSystem::Create(gfx, &settings, system->m_allocator);
    ASSERT_NE(effects, nullptr);
    CCamera camera;
    camera.Set(Vector4{0, 0, 6, 1}, Vector4{0, 0, 0, 1}, Vector4{0, 1, 0, 0}, 0.0f, 0.8f, 0.5f, 50.0f,
               static_cast<float>(kLibraryWidth) / kLibraryHeight, 0);
    camera.Update(true, true);
    std::vector<LibrarySprite> sprites;
    sprites.reserve(4);
    sprites.emplace_back(0, -1.5f, 0.3f, 2.0f, 0.0f, 0xFFFF2020u);
    sprites.emplace_back(0, -0.5f, -0.2f, 2.0f, 0.0f, 0x8020FF20u);
    sprites.emplace_back(1, 1.6f, 0.2f, 1.6f, 0.6f, 0xFF3030FFu);
    sprites.emplace_back(0, 0.6f, 0.9f, 1.2f, 0.0f, 0xC0FFE020u);
    CDX11EffectDisplayList* list = effects->CreateDisplayList(64, 32, 2, nullptr, 0, nullptr);
    ASSERT_NE(list, nullptr);
    EffectPrimitiveRecorder recorder;
    InitEffectPrimitiveRecorder(&recorder);
    ASSERT_NE(effects->BeginDisplayListFrame(1, list, &camera, nullptr, nullptr), nullptr);
    const float depths[4] = {0.3f, 0.2f, 0.25f, 0.4f};
    for (std::size_t i = 0; i < sprites.size(); ++i) list->AddEntry(sprites[i].b, depths[i], nullptr);
    list->EndFrame(&recorder);

    ASSERT_TRUE(gfx->BeginScene(0x31, 0xFF606060u, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    Raw({GfxWord(kGfxSetDepthTest, 0)});
    gfx->m_states.SetDepthTest(false);
    ASSERT_TRUE(effects->DrawDisplayList(list, shader, nullptr, nullptr, nullptr));
    gfx->EndScene(0);
    gfx->SubmitFrame(nullptr);
    ASSERT_TRUE(gfx->IsDispatcherIdle());
    const std::vector<std::uint8_t> image = ReadBackBuffer();
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
    EXPECT_GT(list->m_drawnEntries.load(), 0u);
    ReleaseRefLocked(list);
    ReleaseRefLocked(effects);
    shader->Release();

    const gltest::GoldenImage got = gltest::GoldenFromRgba(image, kLibraryWidth, kLibraryHeight);
    gltest::GoldenImage golden;
    const std::string path = std::string(OVT_GOLDEN_DIR) + "/effect_frame_drawn.rgbz";
    ASSERT_TRUE(gltest::ReadGoldenImage(path, &golden)) << path;
    const std::uint32_t differing = gltest::CountGoldenDifferences(got, golden, 2);
    if (differing != 0) (void)gltest::WriteGoldenImage(::testing::TempDir() + "effect_frame_library.rgbz", got);
    EXPECT_EQ(differing, 0u);
}

} // namespace
