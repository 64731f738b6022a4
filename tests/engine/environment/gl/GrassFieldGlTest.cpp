// A grass field on the OpenGL backend at 320 x 180: three kinds in stripes of cells grown by
// the grass scene, drawn one indexed draw per block with the grass programs from a fixed
// camera, against a golden image; and two frames 30 gust steps apart that differ where the
// grass stands (the wind bends it) and nowhere above the field.
#include "engine/environment/GrassScene.h"
#include "engine/environment/GrassShader.h"
#include "engine/environment/GrassWind.h"
#include "engine/environment/Gust.h"
#include "engine/environment/VegetationPrograms.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/ShaderStateCommands.h"
#include "tests/engine/environment/gl/VegetationGlFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace fzgl;

constexpr std::uint32_t kFieldWidth = 320, kFieldHeight = 180;
constexpr std::uint32_t kSky = 0xFFE0B070u; // a pale blue clear (A, B, G, R from the top byte)

// Holds the grass scene, its atlas and the camera for a test. MakeField grows the scene for the
// camera it sets, and DrawField can then draw that same scene repeatedly with different winds.
class GrassFieldGl : public gltest::VegetationGlFrame {
protected:
    // The scene and the atlas were made through the graphics device, so they go before the base
    // class tears down. Either may be null if a test stopped early.
    void TearDown() override {
        if (scene) scene->Release();
        if (atlas) ReleaseRefLocked(atlas);
        ShaderGlFrame::TearDown();
    }

    // Four 16 x 32 atlas cells, each a blade narrowing to its tip in its own green.
    CDX11Texture* MakeAtlas() {
        constexpr std::uint32_t w = 64, h = 32;
        CDX11Texture* texture = gfx->CreateShaderTexture(w, h, 1, 0, 0);
        if (!texture) return nullptr;
        void* bits = nullptr;
        const std::uint32_t pitch = texture->LockRect(&bits, 0, 1);
        // If the lock gives no memory, the texture is still returned, unfilled, so that the
        // fixture holds it and can release it.
        if (!bits) return texture;
        const std::uint8_t greens[4][3] = {{70, 170, 40}, {170, 190, 60}, {30, 110, 45}, {200, 60, 60}};
        for (std::uint32_t y = 0; y < h; ++y) {
            for (std::uint32_t x = 0; x < w; ++x) {
                const std::uint32_t cell = x / 16;
                // Distance of the texel's centre from the middle of its cell, in cell widths: from
                // -0.469 to 0.469.
                const float across = (static_cast<float>(x % 16) + 0.5f) / 16.0f - 0.5f;
                // Half the blade's width at this row, growing downwards. At y = 2 it is 0.047,
                // which covers the two middle texels at 0.031 either side; at y = 31 it is 0.5 and
                // covers the full 16. Rows 0 and 1 stay empty.
                const float half = 0.5f * (static_cast<float>(y) + 1.0f) / static_cast<float>(h);
                std::uint8_t* t = static_cast<std::uint8_t*>(bits) + y * pitch + 4 * x;
                const float shade = 0.8f + 0.2f * static_cast<float>(y) / static_cast<float>(h);
                for (int c = 0; c < 3; ++c) t[c] = static_cast<std::uint8_t>(greens[cell][c] * shade);
                // Alpha alone cuts out the blade. The colour is written outside it too, so
                // filtering at the edge does not mix in black.
                t[3] = std::fabs(across) < half ? 255 : 0;
            }
        }
        texture->UnlockRect(0);
        return texture;
    }

    // An 8 x 8 grid of 100-unit cells: columns 0-2 short bright grass, 3-5 tall dark
    // grass, 6-7 a mix of yellowish tufts and the bright blades.
    bool MakeField() {
        // 800 units split into 8 cells give the 100-unit cells along both axes.
        const grass::S_GRASS_SCENE_PARAM p{800.0f, 800.0f, 0.01f, 8, 8, 64, 3000.0f, 0xFFFFFFFFu, 0};
        scene = grass::CScene::Create(gfx, system->m_allocator, p, 1024);
        if (!scene) return false;
        const std::uint8_t bright = scene->AddResource(1, 4), dark = scene->AddResource(1, 4),
                           mixed = scene->AddResource(1, 4);
        scene->GetResource(bright)->AddElement({0, 0, 5.0f, 3.0f, 18.0f, 10.0f, 220.0f, 1.0f, 1.0f});
        scene->GetResource(dark)->AddElement({0, 2, 6.0f, 3.0f, 35.0f, 20.0f, 150.0f, 1.0f, 1.0f});
        scene->GetResource(mixed)->AddElement({0, 1, 8.0f, 4.0f, 22.0f, 12.0f, 120.0f, 1.0f, 1.0f});
        scene->GetResource(mixed)->AddElement({0, 0, 4.0f, 2.0f, 15.0f, 8.0f, 120.0f, 1.0f, 1.0f});
        // The kinds are set before Update below, which grows the grass from them.
        for (std::uint32_t r = 0; r < 8; ++r)
            for (std::uint32_t c = 0; c < 8; ++c) scene->SetCellKind(r, c, c < 3 ? bright : (c < 6 ? dark : mixed));
        scene->m_flipProbability = 0.8f;
        scene->m_normalTemplate = 0;
        scene->SetLodLevel(0, 1.0f, 0.6f);
        scene->SetLodLevel(1, 0.5f, 0.0f);
        // The eye stands 120 units in front of the field and 160 above it, looking down at a point
        // inside. The golden image depends on these numbers, so changing one means a new image.
        camera.Set(Vector4{400.0f, 160.0f, -120.0f, 1.0f}, Vector4{400.0f, 0.0f, 420.0f, 1.0f}, Vector4{0, 1, 0, 0},
                   0.0f, 0.9f, 10.0f, 3000.0f, static_cast<float>(kFieldWidth) / kFieldHeight, 0);
        camera.Update(true, true);
        // The scene needs the camera before Update, and Update has to leave at least one block or
        // there would be nothing to draw.
        scene->SetCamera(camera);
        scene->Update(gfx);
        return scene->GetBlockCount() > 0;
    }

    // Records one frame with the given wind and returns its pixels, with the number of draws in
    // draws. It does not update the scene, so two calls show the same blades and differ only by
    // the wind.
    std::vector<std::uint8_t> DrawField(CGrassShader* grassShader, const grass::CWind& wind, std::uint32_t* draws) {
        UseCamera(grassShader, camera);
        EXPECT_TRUE(gfx->BeginScene(0x31, kSky, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        RecordDepthTest(gfx, true);
        RecordDepthWrite(gfx, true);
        RecordCullMode(gfx, 1);
        // As the stage passes them per grass draw.
        grassShader->SetWind(wind);
        grassShader->SetEyePosition(camera.eye);
        grassShader->SetFarClipEnd(3000.0f);
        grassShader->SetFarClipBegin(0.8f * 3000.0f);
        grassShader->SetNearClip(32.0f);
        grassShader->SetFarScale(600.0f, 1200.0f, 1.6f, 1.3f);
        grassShader->SetSelector(1, 1);
        grassShader->SetGrassNearThinOut(0.5f * 600.0f);
        EXPECT_TRUE(grassShader->Begin());
        EXPECT_EQ(grassShader->GetPassCount(), 1u);
        EXPECT_TRUE(grassShader->BeginPass(0));
        grassShader->Apply();
        *draws = grass::DrawSceneBlocks(gfx, *scene);
        // The pass is closed in the reverse of the order it was opened in, and before the scene
        // ends.
        grassShader->ResetPass();
        grassShader->EndPass();
        grassShader->End();
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        // Waits for nothing itself: it checks that the submitted frame has been replayed, which
        // the skip count and the read back rely on.
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        return ReadBackBuffer();
    }

    grass::CScene* scene = nullptr;
    CDX11Texture* atlas = nullptr;
    CCamera camera;
};

TEST_F(GrassFieldGl, ThreeKindsOfGrassFromAFixedCameraMatchTheGoldenImageAndMoveInTheWind) {
    const fixtures::ShaderLibrary lib =
        OnePassLibrary(fixtures::Bytes(kGrassVertexProgram, kGrassVertexProgram + kGrassVertexProgramSize),
                       fixtures::Bytes(kGrassPixelProgram, kGrassPixelProgram + kGrassPixelProgramSize),
                       {{kGrassAtlasResource, 0, 0, 0, "tGrassAtlas"}});
    auto* grassShader = MakeShaderFrom<CGrassShader>(fixtures::WriteShaderLibrary(lib), &CGrassShader::ConstantTable());
    ASSERT_NE(grassShader, nullptr);
    atlas = MakeAtlas();
    ASSERT_NE(atlas, nullptr);
    grassShader->SetResource(kGrassAtlasResource, &atlas->m_binding, atlas);
    ASSERT_TRUE(MakeField());

    // A calm wind from the west.
    WindRandom().state = 12345;
    // A fixed generator state gives the gust the same draws on each run, without which the golden
    // image could not match.
    WindRandom().seeded = true;
    CGust* gust = CGust::Create(system->m_allocator);
    grass::CWind* wind = grass::CWind::Create(system->m_allocator);
    ASSERT_TRUE(gust && wind);
    gust->SetParameters(S_GUST_PARAM{1.0f, 2.0f, 4.0f, 0.5f, 1.0f, 0.05f});
    // The direction has length 1, as 0.64 + 0.36 = 1, and equals its target, so the wind does not
    // turn between the two frames.
    gust->m_direction = gust->m_targetDirection = Vector4{0.8f, 0.0f, 0.6f, 0.0f};
    // With the countdown at zero the gust does not have to wait out the usual delay before it can
    // start.
    gust->m_countdown = 0.0f;
    wind->m_attribute = Vector4{10.0f, 0.7f, 0.0f, 0.5f};
    wind->m_calmAmplitude = 3.0f;
    wind->m_gustAmplitude = 9.0f;
    wind->m_calmFrequency = 3.0f;
    wind->m_gustFrequency = 9.0f;
    gust->Update(1.0f);
    wind->UpdateFromGust(*gust);

    std::uint32_t draws = 0;
    const std::vector<std::uint8_t> rgba = DrawField(grassShader, *wind, &draws);
    std::uint32_t built = 0;
    // Counts the blocks that have a slot; one without has nothing built to draw, so the draw count
    // must equal this number.
    for (std::uint32_t i = 0; i < scene->GetBlockCount(); ++i) built += scene->GetBlock(i)->m_slot != nullptr;
    EXPECT_EQ(draws, built) << "one draw per block, never per blade";
    // Guards against a nearly empty field, for which the equality above would still hold.
    EXPECT_GT(draws, 10u);

    ExpectGolden(rgba, "grass_field");

    // 30 steps later the gust has risen: the blades stand elsewhere, the sky is as it was.
    for (int i = 0; i < 30; ++i) {
        // The gust moves first because the wind takes its strength and direction from it.
        gust->Update(1.0f);
        wind->UpdateFromGust(*gust);
    }
    const std::vector<std::uint8_t> later = DrawField(grassShader, *wind, &draws);
    // 300 is a small part of the 57600 pixels: it asks for clear movement without fixing how far
    // the blades bend.
    EXPECT_GT(CountMoved(rgba, later, 0, kFieldHeight), 300u) << "the wind moved the grass";
    // Rows 0 to 7 must match exactly, so a change that came from anything but the grass, such as a
    // different clear or camera, shows here.
    EXPECT_EQ(CountMoved(rgba, later, 0, 8), 0u) << "the top rows are sky in both frames";
    gust->Release();
    wind->Release();
}

} // namespace
