// The stage's environment drawn from the generated packages on the OpenGL backend at
// 320 x 180, as a battle's view draws it: the sea (calm, moved by its normal maps), the
// grass of stage 0 in its wind, then the sky dome and its clouds behind them, from a camera
// over the field looking towards the horizon. The frame against its golden image; the sky
// fills the rows above the horizon and the grass rows differ from the bare frame; a second
// frame later in the wind moves the grass; the reduced stage detail draws no grass.
#include "engine/environment/GrassShader.h"
#include "engine/environment/Gust.h"
#include "engine/environment/OceanShader.h"
#include "engine/environment/StatisticalOcean.h"
#include "engine/environment/DX11ChoppyWaterTile.h"
#include "engine/environment/VegetationPrograms.h"
#include "game/stage/StageEnvDrawHelpers.h"
#include "game/stage/StageGrass.h"
#include "game/stage/StageOcean.h"
#include "game/stage/StageSky.h"
#include "game/stage/StageWind.h"
#include "tests/engine/environment/gl/VegetationGlFrame.h"
#include "tools/datagen/OceanData.h"
#include "tools/datagen/ShaderLibraries.h"
#include "tools/datagen/StageEnvironmentData.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;

constexpr std::uint32_t kMagenta = 0xFFFF00FFu;

class StageEnvironmentGl : public gltest::VegetationGlFrame {
protected:
    void SetUp() override {
        VegetationGlFrame::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        if (kGrassVertexProgramSize == 0) GTEST_SKIP() << "no environment programs in this build";
        heap = system->m_allocator;
        const fixtures::Bytes skyPackage = datagen::BuildSkyPackage();
        fixtures::Bytes seaPackage;
        fixtures::PackedContainerWriter sea(0);
        sea.Add(datagen::BuildOceanNormalMaps());
        sea.Add(datagen::BuildOceanSurfaceTexture());
        seaPackage = sea.Build();
        ASSERT_TRUE(sky.Load(skyPackage.data(), static_cast<std::uint32_t>(skyPackage.size()), gfx));
        ocean.Init(heap);
        ASSERT_TRUE(ocean.LoadTextures(seaPackage.data(), static_cast<std::uint32_t>(seaPackage.size()), gfx));
        ASSERT_TRUE(ocean.Start(gfx));
        // The waves seeded once the first cycle the start kicked is done (its workers read
        // the old numbers until then), so that every run draws the same sea.
        CStatisticalOcean* sea0 = ocean.GetOcean();
        const bool kicked = sea0->GetTile()->IsCycleInFlight();
        if (kicked) sea0->GetTile()->WaitAndSwapBuffers();
        sea0->GetTile()->SetRandomState(0x1234567u);
        sea0->GetTile()->RegenerateRandomNumbers();
        if (kicked) sea0->GetTile()->SetTime(0.0f);
        WindRandom().state = 12345;
        WindRandom().seeded = true;
        const shaderlib::BuildResult oceanLibrary =
            shaderlib::BuildShaderLibrary(datagen::OceanShaderDescription("StatisticalOcean"), datagen::OceanProgram);
        ASSERT_TRUE(oceanLibrary.ok);
        oceanShader = stage_env::MakeShader<CDX11StatisticalOceanShader>(
            oceanLibrary.file.data(), static_cast<std::uint32_t>(oceanLibrary.file.size()), gfx, heap);
        const shaderlib::BuildResult grassLibrary =
            shaderlib::BuildShaderLibrary(datagen::GrassShaderDescription("Grass"), datagen::PassShaderPrograms());
        ASSERT_TRUE(grassLibrary.ok) << grassLibrary.message;
        grassShader = stage_env::MakeShader<CGrassShader>(grassLibrary.file.data(),
                                                          static_cast<std::uint32_t>(grassLibrary.file.size()), gfx, heap);
        ASSERT_TRUE(oceanShader && grassShader);
        grassPackage = datagen::BuildStageGrassPackage(0);
        ASSERT_TRUE(grass.Load(grassPackage.data(), static_cast<std::uint32_t>(grassPackage.size()), gfx));
        wind.Create(heap);
        wind.SetWind(0, 2, 2);

        // The morning's sky and clouds.
        for (std::uint32_t view = 0; view < 2; ++view) {
            sky.SetSkyColours(view, Vector4{0.25f, 0.42f, 0.78f, 1}, Vector4{0.88f, 0.8f, 0.72f, 1});
            sky.SetSun(view, Vector4{0.6f, 0.42f, -0.68f, 0}, Vector4{1.0f, 0.86f, 0.7f, 1});
            sky.SetCloudAmount(view, 0.55f, false);
            sky.SetCloudColour(view, Vector4{0.95f, 0.9f, 0.86f, 1});
            sky.SetCloudCoverA(view, 1.0f);
            sky.SetCloudCoverB(view, 0.3f);
            sky.SetCloudHeightOffset(view, 2000.0f);
        }
        // Over the field of stage 0, 380 up, looking a little below the horizon.
        camera.Set(Vector4{31700.0f, 380.0f, 32700.0f, 1.0f}, Vector4{32000.0f, 220.0f, 32000.0f, 1.0f},
                   Vector4{0, 1, 0, 0}, 0.0f, 0.698f, 32.0f, 80000.0f, static_cast<float>(kFrameWidth) / kFrameHeight, 0);
        camera.Update(true, true);
    }

    void TearDown() override {
        if (gfx) gfx->WaitDisplayList(gfx->CloseDisplayList());
        wind.Reset();
        grass.Release();
        ocean.Init(nullptr);
        sky.Release();
        if (oceanShader) oceanShader->Release();
        if (grassShader) grassShader->Release();
        VegetationGlFrame::TearDown();
    }

    std::vector<std::uint8_t> Draw(bool withGrass, std::uint32_t* grassBlocks) {
        EXPECT_TRUE(gfx->BeginScene(0x31, kMagenta, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        const bool views[2] = {true, false};
        const S_CAMERA* cameras[2] = {&camera, nullptr};
        wind.Apply(0, cameras);
        (void)ocean.Draw(0, oceanShader, camera);
        *grassBlocks = withGrass ? grass.DrawView(0, grassShader, camera, wind.GetGrassWind(0)) : 0;
        sky.DrawBackground(0, camera);
        sky.DrawClouds(0, camera, views);
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        return ReadBackBuffer();
    }

    static std::uint32_t Cleared(const std::vector<std::uint8_t>& image) {
        std::uint32_t n = 0;
        for (std::size_t p = 0; p < image.size(); p += 4) n += image[p] == 255 && image[p + 1] == 0 && image[p + 2] == 255;
        return n;
    }

    IMemoryAllocator* heap = nullptr;
    CStageSky sky;
    CStageOcean ocean;
    CStageGrass grass;
    CStageWind wind;
    fixtures::Bytes grassPackage;
    COceanShader* oceanShader = nullptr;
    CGrassShader* grassShader = nullptr;
    CCamera camera;
};

TEST_F(StageEnvironmentGl, SkySeaAndGrassOfStageZeroFromTheGeneratedPackages) {
    EXPECT_GT(grass.GetPlacedCells(), 30000u);
    EXPECT_EQ(grass.GetDrawValues().far, 4000.0f);
    for (int i = 0; i < 3; ++i) wind.Update(1.0f / 30.0f);
    ocean.AddTime(0.5f);
    std::uint32_t blocks = 0;
    const std::vector<std::uint8_t> bare = Draw(false, &blocks);
    ASSERT_EQ(bare.size(), std::size_t{kFrameWidth} * kFrameHeight * 4);
    EXPECT_EQ(Cleared(bare), 0u) << "sky and sea leave no pixel of the clear";
    const std::vector<std::uint8_t> field = Draw(true, &blocks);
    EXPECT_GT(blocks, 10u) << "the grass around the camera draws block by block";
    EXPECT_GT(CountMoved(bare, field, kFrameHeight / 2, kFrameHeight), 2000u) << "grass stands over the field";
    EXPECT_EQ(CountMoved(bare, field, 0, 8), 0u) << "the top rows are sky in both";
    ExpectGolden(field, "stage_environment");
    // The hazy sky over the horizon is brighter than the sea under it.
    const std::uint8_t* top = field.data() + (std::size_t{2} * kFrameWidth + kFrameWidth / 2) * 4;
    const std::uint8_t* sea = field.data() + (std::size_t{50} * kFrameWidth + kFrameWidth / 2) * 4;
    EXPECT_GT(top[0] + top[1] + top[2], sea[0] + sea[1] + sea[2] + 150);
    EXPECT_GT(sea[2], sea[0]) << "the sea is blue";

    for (int i = 0; i < 60; ++i) wind.Update(1.0f / 30.0f);
    const std::vector<std::uint8_t> later = Draw(true, &blocks);
    EXPECT_GT(CountMoved(field, later, kFrameHeight / 2, kFrameHeight), 100u) << "the wind moved the grass";
}

} // namespace
