// The sea from a shore camera on the OpenGL backend, drawn as the stage draws it from the
// generated ocean library and textures: the statistical ocean's seeded waves collected
// from its workers, its patches near the eye and the flat quad beyond the draw distance,
// under the generated sky. Frames at 0 and 1.5 s against golden images; without the sky
// the rows below the horizon hold no background pixel, so the patches and the far quad
// meet without a gap at the far clip depth.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/environment/OceanShader.h"
#include "engine/environment/SkyPlane.h"
#include "engine/environment/StatisticalOcean.h"
#include "engine/environment/WaterPrograms.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/TextureContext.h"
#include "engine/shader/ShaderStateCommands.h"
#include "tests/engine/environment/gl/VegetationGlFrame.h"
#include "tools/datagen/OceanData.h"
#include "tools/datagen/SkyData.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;

constexpr std::uint32_t kMagenta = 0xFFFF00FFu;

class OceanSeaGl : public gltest::VegetationGlFrame {
protected:
    void SetUp() override {
        VegetationGlFrame::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        if (kOceanSurfaceVertexProgramSize == 0) GTEST_SKIP() << "no ocean programs in this build";
        oceanFile = datagen::BuildOceanShaderFile(system->m_allocator);
        skyFile = datagen::BuildSkyShaderFile(datagen::kSkyPlaneRow, system->m_allocator);
        ASSERT_TRUE(oceanFile && skyFile);
        S_SHADER_FACTORY_ARGS args;
        args.context = gfx;
        args.createPrograms = true;
        args.file = oceanFile;
        args.table = &CStatisticalOceanShaderCommon::ConstantTable();
        oceanShader = static_cast<COceanShader*>(CreateShaderFromFile<CDX11StatisticalOceanShader>(args));
        args.file = skyFile;
        sky = static_cast<CSkyPlane*>(datagen::CreateSkyShader(datagen::kSkyPlaneRow, args));
        ASSERT_TRUE(oceanShader && sky);

        normalMaps = Textures(datagen::BuildOceanNormalMaps());
        surface = Textures(datagen::BuildOceanSurfaceTexture());
        skyTextures = Textures(datagen::BuildSkyTextures());
        ASSERT_TRUE(normalMaps && surface && skyTextures);
        ASSERT_EQ(normalMaps->m_count, datagen::kOceanNormalFrames);

        // Tiles of 250 with 16 x 16 cells, waves to 3,000 ahead and the flat quad beyond.
        ocean = CStatisticalOcean::Create(gfx, nullptr, 16, 16, 250.0f, 250.0f, 20.0f, 1, 3000.0f, 2,
                                          OceanSimulationOptions{0, 2, 0}, nullptr);
        ASSERT_NE(ocean, nullptr);
        // Creating the ocean kicks its first cycle: the waves are seeded anew only once the
        // workers are done reading the old numbers.
        const bool kicked = ocean->GetTile()->IsCycleInFlight();
        if (kicked) ocean->GetTile()->WaitAndSwapBuffers();
        ocean->GetTile()->SetRandomState(0x1234567u);
        ocean->GetTile()->RegenerateRandomNumbers();
        if (kicked) ocean->GetTile()->SetTime(0.0f);
        ocean->SetWindAndWaves(Vector4{600.0f, 0.0f, 300.0f, 0.0f}, 8.0f, 0.8f, 2.0f, 980.0f, true);
        ocean->SetNormalMapAnimation(normalMaps);
        ocean->m_normalMapFrameRate = 15.0f;
        ocean->m_normalMapTiling = 120.0f;
        ocean->SetSurfaceTexture(surface, 0, 400.0f, 400.0f);
        ocean->m_verticalColor = Vector4{0.02f, 0.12f, 0.16f, 1.0f};
        ocean->m_horizontalColor = Vector4{0.25f, 0.42f, 0.5f, 1.0f};
        ocean->m_diffuseColor = Vector4{0.03f, 0.08f, 0.08f, 1.0f};

        sky->SetSkyFlag0(true);
        sky->SetTextureB(skyTextures->Slot(0), nullptr);
        sky->SetTextureA(skyTextures->Slot(1), nullptr);
        sky->SetColours(Vector4{0.2f, 0.42f, 0.85f, 1}, Vector4{0.75f, 0.82f, 0.92f, 1});
        sky->SetSkyFactors(-0.05f, 2.5f);
        const float degree = 3.1415927f / 180.0f;
        sky->SetSun(Vector4{0.5f, 0.8f, -0.3f, 0.0f}, Vector4{1.0f, 0.97f, 0.9f, 1}, 15.0f * degree, -15.0f * degree);

        // On the shore 30 up, looking out to sea just below the horizon.
        camera.Set(Vector4{0.0f, 30.0f, 0.0f, 1.0f}, Vector4{0.0f, -40.0f, -1000.0f, 1.0f}, Vector4{0, 1, 0, 0}, 0.0f,
                   1.0f, 1.0f, 20000.0f, static_cast<float>(kFrameWidth) / kFrameHeight, 0);
        camera.Update(true, true);
    }

    void TearDown() override {
        if (gfx) gfx->WaitDisplayList(gfx->CloseDisplayList());
        if (ocean) ReleaseRefLocked(ocean);
        for (CDX11TexContext* t : {normalMaps, surface, skyTextures})
            if (t) ReleaseRefLocked(t);
        if (oceanShader) oceanShader->Release();
        if (sky) sky->Release();
        for (CShaderFile* f : {oceanFile, skyFile})
            if (f) f->Release();
        VegetationGlFrame::TearDown();
    }

    CDX11TexContext* Textures(const fixtures::Bytes& bytes) {
        CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        return gfx->CreateTextureFromStream(&stream);
    }

    std::vector<std::uint8_t> Draw(bool withSky) {
        UseCamera(oceanShader, camera);
        EXPECT_TRUE(gfx->BeginScene(0x31, kMagenta, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        RecordCullMode(gfx, 1);
        if (withSky) {
            RecordDepthTest(gfx, false);
            RecordDepthWrite(gfx, false);
            sky->Draw();
        }
        RecordDepthTest(gfx, true);
        RecordDepthWrite(gfx, true);
        EXPECT_TRUE(ocean->Draw(oceanShader, camera));
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        return ReadBackBuffer();
    }

    CShaderFile* oceanFile = nullptr;
    CShaderFile* skyFile = nullptr;
    COceanShader* oceanShader = nullptr;
    CSkyPlane* sky = nullptr;
    CDX11TexContext* normalMaps = nullptr;
    CDX11TexContext* surface = nullptr;
    CDX11TexContext* skyTextures = nullptr;
    CStatisticalOcean* ocean = nullptr;
    CCamera camera;
};

TEST_F(OceanSeaGl, TheSeaFromTheShoreAtZeroAndAtOneAndAHalfSeconds) {
    // The first update sends the seeded set-up to the workers, the second collects its image.
    ASSERT_TRUE(ocean->Update(0.0f));
    ASSERT_TRUE(ocean->Update(0.0f));
    const std::vector<std::uint8_t> first = Draw(true);
    ASSERT_EQ(first.size(), std::size_t{kFrameWidth} * kFrameHeight * 4);
    EXPECT_GT(ocean->m_lastPatchCount, 10u);
    ExpectGolden(first, "ocean_t0");

    // Below the horizon every pixel is sea: patches up to the far clip depth, the quad after it.
    const std::vector<std::uint8_t> bare = Draw(false);
    std::uint32_t firstSeaRow = kFrameHeight, background = 0;
    for (std::uint32_t y = 0; y < kFrameHeight; ++y) {
        std::uint32_t magenta = 0;
        for (std::uint32_t x = 0; x < kFrameWidth; ++x) {
            const std::uint8_t* p = bare.data() + (std::size_t{y} * kFrameWidth + x) * 4;
            magenta += p[0] == 255 && p[1] == 0 && p[2] == 255;
        }
        if (magenta < kFrameWidth && firstSeaRow == kFrameHeight) firstSeaRow = y;
        if (firstSeaRow < kFrameHeight && y > firstSeaRow + 1) background += magenta;
    }
    EXPECT_LT(firstSeaRow, kFrameHeight / 2) << "the horizon lies in the upper half";
    EXPECT_EQ(background, 0u) << "no gap between the patches and the far quad";

    ASSERT_TRUE(ocean->Update(1.5f));
    ASSERT_TRUE(ocean->Update(0.0f));
    const std::vector<std::uint8_t> later = Draw(true);
    ExpectGolden(later, "ocean_t1_5");
    EXPECT_GT(CountMoved(first, later, kFrameHeight / 2, kFrameHeight), 500u) << "the waves moved";
}

} // namespace
