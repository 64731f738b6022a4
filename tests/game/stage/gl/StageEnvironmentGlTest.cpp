// The stage's environment drawn from the generated packages on the OpenGL backend at
// 320 x 180, as a battle's view draws it: the sea (calm, moved by its normal maps), the
// grass of stage 0 in its wind, then the sky dome and its clouds behind them, from a camera
// over the field looking towards the horizon. The frame against its golden image; the sky
// fills the rows above the horizon and the grass rows differ from the bare frame; a second
// frame later in the wind moves the grass; the reduced stage detail draws no grass.
#include "engine/environment/CloudPlane.h"
#include "engine/environment/GrassShader.h"
#include "engine/environment/Gust.h"
#include "engine/environment/OceanShader.h"
#include "engine/environment/StatisticalOcean.h"
#include "engine/environment/DX11ChoppyWaterTile.h"
#include "engine/environment/VegetationPrograms.h"
#include "game/battle/BattleEnv.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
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

#include <cstdlib>
#include <cstring>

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
            shaderlib::BuildShaderLibrary(datagen::GrassShaderDescription("Grass", false), datagen::PassShaderPrograms());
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

    std::vector<std::uint8_t> Draw(bool withGrass, std::uint32_t* grassBlocks, bool reduced = false) {
        EXPECT_TRUE(gfx->BeginScene(0x31, kMagenta, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        const bool views[2] = {true, false};
        const S_CAMERA* cameras[2] = {&camera, nullptr};
        wind.Apply(0, cameras);
        (void)ocean.Draw(0, oceanShader, camera);
        *grassBlocks = withGrass ? grass.DrawView(0, grassShader, camera, wind.GetGrassWind(0), reduced) : 0;
        sky.DrawBackground(0, camera);
        sky.DrawClouds(0, camera, views);
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        return ReadBackBuffer();
    }

    // `body` run in the reduced stage detail: the battle's state byte lives in its
    // environment, made on the system heap, with the actor reserve set.
    template <class F>
    void InReducedDetail(F body) {
        SetLargeMemoryFlag(false);
        ASSERT_TRUE(SystemMemoryBlocks());
        ASSERT_TRUE(SystemHeap::Initialize());
        CBattleEnv::Create();
        if (CBattleEnv* env = CBattleEnv::GetInstance(); env != nullptr) {
            env->SetActorReserve(true);
            EXPECT_TRUE(IsReducedStageDetail());
            body();
        } else {
            ADD_FAILURE() << "no battle environment";
        }
        CBattleEnv::Destroy();
        SystemHeap::Terminate();
        SystemHeap::Reset();
        FreeSystemMemoryBlocks();
        SetLargeMemoryFlag(true);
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

    // The reduced stage detail draws no grass.
    const std::vector<std::uint8_t> reduced = Draw(true, &blocks, true);
    EXPECT_EQ(blocks, 0u);
    EXPECT_LT(CountMoved(bare, reduced, kFrameHeight / 2, kFrameHeight), 50u);
}

} // namespace

namespace {

// The G-buffer pass's grass (the generated row 54) into three targets cleared to 0, each
// read by putting the back buffer in its place. A blade writes its shaded atlas colour as
// the albedo (alpha 255: covered, green over red) and the ground's normal (0, 1, 0) as
// n / 2 + 1/2 = (128, 255, 128) in the normal layer; the forward program wrote target 0
// only and left the normal layer clear.
TEST_F(StageEnvironmentGl, TheGBufferPassGrassWritesTheBladesAlbedoAndTheGroundsNormal) {
    if (kGrassGBufferPixelProgramSize == 0) GTEST_SKIP() << "built without the shader tools";
    const shaderlib::BuildResult library = shaderlib::BuildShaderLibrary(
        datagen::PassShaderDescription(datagen::kGrassGBufferPassRow, "GrassGBuffer"), datagen::PassShaderPrograms());
    ASSERT_TRUE(library.ok) << library.message;
    CGrassShader* writer = stage_env::MakeShader<CGrassShader>(library.file.data(),
                                                              static_cast<std::uint32_t>(library.file.size()), gfx, heap);
    ASSERT_NE(writer, nullptr);
    CDX11Texture* layers[kGBufferLayers] = {};
    MakeGBufferLayers(layers);
    if (HasFatalFailure()) return;
    const S_CAMERA* cameras[2] = {&camera, nullptr};
    wind.Apply(0, cameras);
    const auto drawLayer = [&](std::uint32_t shown) {
        return DrawGBufferLayer(layers, shown, [&] {
            EXPECT_GT(grass.DrawView(0, writer, camera, wind.GetGrassWind(0), false), 10u);
        });
    };
    const std::vector<std::uint8_t> albedo = drawLayer(0);
    const std::vector<std::uint8_t> normal = drawLayer(1);
    ASSERT_EQ(albedo.size(), normal.size());
    std::uint32_t blades = 0, upright = 0, mismatched = 0;
    for (std::size_t p = 0; p < albedo.size(); p += 4) {
        const bool covered = albedo[p + 3] == 255;
        blades += covered && albedo[p + 1] > albedo[p];
        const bool up = std::abs(normal[p] - 128) <= 2 && normal[p + 1] >= 253 && std::abs(normal[p + 2] - 128) <= 2;
        upright += up;
        mismatched += covered != up;
    }
    EXPECT_GT(blades, 2000u) << "the blades' albedo, green, covered";
    EXPECT_GT(upright, 2000u) << "the ground's normal where a blade stands";
    EXPECT_EQ(mismatched, 0u) << "a normal exactly where an albedo is";
    for (CDX11Texture* layer : layers) ReleaseRefLocked(layer);
    writer->Release();
}

TEST_F(StageEnvironmentGl, TheSkysSettersAndItsBufferFlip) {
    // A negative amount is kept as 0 but handed on to both planes of the view.
    sky.SetCloudAmount(1, -0.5f, false);
    EXPECT_EQ(sky.GetCloudAmount(1), 0.0f);
    for (std::uint32_t b = 0; b < CStageSky::kBuffers; ++b) {
        EXPECT_EQ(sky.GetCloudPlane(1, b)->m_targetCoverage, -0.5f);
        EXPECT_EQ(sky.GetCloudPlane(1, b)->m_coverage, -0.5f);
    }
    sky.SetCloudAmount(1, 0.8f, true);
    EXPECT_EQ(sky.GetCloudPlane(1, 0)->m_coverage, -0.5f) << "keepCurrent leaves the current value";
    EXPECT_EQ(sky.GetCloudPlane(1, 0)->m_targetCoverage, 0.8f);

    // The layer offset keeps its place in the pattern when the scale changes.
    sky.SetCloudLayerScale1(0, 3.0f, 3.0f);
    sky.SetCloudLayerOffset1(0, Vector4{16000.0f, 0.0f, 32000.0f, 0.0f});
    const float u = sky.GetCloudPlane(0, 0)->m_layers[0].offsetU, v = sky.GetCloudPlane(0, 0)->m_layers[0].offsetV;
    EXPECT_FLOAT_EQ(u, 16000.0f / 64000.0f * 3.0f);
    sky.SetCloudLayerScale1(0, 3.0f, 3.0f);
    EXPECT_FLOAT_EQ(sky.GetCloudPlane(0, 0)->m_layers[0].offsetU, u) << "the same scale twice";
    sky.SetCloudLayerScale1(0, 1.5f, 1.5f);
    EXPECT_FLOAT_EQ(sky.GetCloudPlane(0, 1)->m_layers[0].offsetU, 0.5f * u) << "half the scale, half the offset";
    EXPECT_FLOAT_EQ(sky.GetCloudPlane(0, 1)->m_layers[0].offsetV, 0.5f * v);

    // View 0's cloud pass flips the buffer and moves every view's planes of the new
    // buffer by the time of the last two frames, though only view 0 is drawn.
    sky.SetCloudAmount(0, 0.5f, false);
    sky.SetCloudAmount(1, 0.5f, false);
    for (std::uint32_t v2 = 0; v2 < 2; ++v2)
        for (std::uint32_t b = 0; b < 2; ++b) sky.GetCloudPlane(v2, b)->m_layers[0].velocityU = 0.01f;
    const std::uint32_t buffer = sky.GetBufferIndex();
    const float before = sky.GetCloudPlane(1, buffer ^ 1u)->m_layers[0].offsetU;
    sky.AddTime(2.0f);
    std::uint32_t blocks = 0;
    (void)Draw(false, &blocks);
    EXPECT_EQ(sky.GetBufferIndex(), buffer ^ 1u);
    EXPECT_NE(sky.GetCloudPlane(1, buffer ^ 1u)->m_layers[0].offsetU, before) << "view 1's plane moved";
    EXPECT_EQ(sky.GetStepTime(), 0.0f);
    EXPECT_FALSE(sky.IsNoiseDirty()) << "the noise pass ran once";
    const std::uint32_t passes = sky.GetHeightPasses();
    (void)Draw(false, &blocks);
    EXPECT_EQ(sky.GetHeightPasses(), passes + 1) << "the cloud-height pass runs every time";
}

TEST_F(StageEnvironmentGl, ASkyPackageShortOfAnItemOrWithABadDomeFailsToLoad) {
    CStageSky other;
    fixtures::PackedContainerWriter seven(0);
    for (int i = 0; i < 7; ++i) seven.Add(fixtures::Bytes{1, 2, 3, 4});
    const fixtures::Bytes short7 = seven.Build();
    EXPECT_FALSE(other.Load(short7.data(), static_cast<std::uint32_t>(short7.size()), gfx));
    fixtures::PackedContainerWriter eight(0);
    for (int i = 0; i < 8; ++i) eight.Add(fixtures::Bytes(64, 7));
    const fixtures::Bytes bad = eight.Build();
    EXPECT_FALSE(other.Load(bad.data(), static_cast<std::uint32_t>(bad.size()), gfx));
    EXPECT_FALSE(other.IsLoaded());
    other.Release();
}

} // namespace

namespace {

// The stars are light added over the sky dome: on a bright green zenith every star pixel is
// at least the sky's in each channel (an opaque star, its own dim colour, would punch a
// dark point into it), and some are brighter than the sky around them.
TEST_F(StageEnvironmentGl, TheStarsAreAddedOverTheSky) {
    for (std::uint32_t view = 0; view < 2; ++view) {
        sky.SetSkyColours(view, Vector4{0.1f, 0.7f, 0.1f, 1}, Vector4{0.1f, 0.6f, 0.1f, 1});
        sky.SetCloudAmount(view, 0.0f, false);
    }
    // Straight up from the field, where the dome is its zenith colour.
    camera.Set(Vector4{32000.0f, 400.0f, 32000.0f, 1.0f}, Vector4{32000.0f, 10400.0f, 32100.0f, 1.0f},
               Vector4{0, 0, 1, 0}, 0.0f, 1.2f, 32.0f, 80000.0f, static_cast<float>(kFrameWidth) / kFrameHeight, 0);
    camera.Update(true, true);
    const auto drawSky = [&] {
        EXPECT_TRUE(gfx->BeginScene(0x31, kMagenta, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        const bool views[2] = {true, false};
        sky.DrawBackground(0, camera);
        sky.DrawClouds(0, camera, views);
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        return ReadBackBuffer();
    };
    sky.SetStarsEnabled(false);
    const std::vector<std::uint8_t> bare = drawSky();
    sky.SetStarsEnabled(true);
    sky.SetStarAmount(1.0f);
    const std::vector<std::uint8_t> starry = drawSky();
    ASSERT_EQ(bare.size(), starry.size());
    std::uint32_t darker = 0, brighter = 0;
    for (std::size_t p = 0; p < bare.size(); p += 4) {
        bool below = false, above = false;
        for (int k = 0; k < 3; ++k) {
            below |= starry[p + k] + 2 < bare[p + k];
            above |= starry[p + k] > bare[p + k] + 8;
        }
        darker += below;
        brighter += above;
    }
    EXPECT_EQ(darker, 0u) << "no star darkens the sky it lies on";
    EXPECT_GT(brighter, 20u) << "the stars brighten the sky";
}

} // namespace

namespace {

// The sea's shader takes its second parameter set where its library holds two, its first
// in the reduced stage detail (the battle's state byte with 4 and without 2), and the
// generated library (no sets) keeps its selection; each draws the same sea.
TEST_F(StageEnvironmentGl, TheSeaTakesItsShadersSecondParameterSetUnlessTheStageIsReduced) {
    const std::string description = datagen::OceanShaderDescription("StatisticalOcean");
    const std::string pass = description.substr(description.find("pass "));
    const shaderlib::BuildResult library = shaderlib::BuildShaderLibrary(
        description.substr(0, description.find("pass ")) + "parameters 4\nblock 1\nblock 2\n" + pass + pass,
        datagen::OceanProgram);
    ASSERT_TRUE(library.ok) << library.message;
    struct SShaderHold {
        COceanShader* shader;
        ~SShaderHold() {
            if (shader != nullptr) shader->Release();
        }
    } twoSets{stage_env::MakeShader<CDX11StatisticalOceanShader>(
        library.file.data(), static_cast<std::uint32_t>(library.file.size()), gfx, heap)};
    ASSERT_NE(twoSets.shader, nullptr);
    const auto drawWith = [&](COceanShader* shader) {
        EXPECT_TRUE(gfx->BeginScene(0x31, kMagenta, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        EXPECT_TRUE(ocean.Draw(0, shader, camera));
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        gfx->WaitDisplayList(gfx->CloseDisplayList());
        return Cleared(ReadBackBuffer());
    };
    const std::uint32_t generated = drawWith(oceanShader);
    EXPECT_EQ(oceanShader->m_selection[6], 0u) << "a library without sets keeps its selection";
    EXPECT_LT(generated, kFrameWidth * kFrameHeight / 2) << "the sea fills the lower frame";
    twoSets.shader->m_flags |= kShaderFlagResolveParameters;
    EXPECT_EQ(drawWith(twoSets.shader), generated);
    EXPECT_EQ(twoSets.shader->m_selection[6], 1u);
    EXPECT_EQ(twoSets.shader->m_flags & kShaderFlagResolveParameters, 0u) << "the selection is not looked up again";
    InReducedDetail([&] {
        EXPECT_EQ(drawWith(twoSets.shader), generated);
        EXPECT_EQ(twoSets.shader->m_selection[6], 0u) << "the reduced stage detail takes the first";
    });
}

} // namespace

namespace {

// The deferred renderer's two inputs: the scene copy the sea takes of target 0 (here the
// clear's magenta) and the depth behind the water, read as its first channel (0: the
// near plane, the bed just under the surface; 255: the far plane, water too deep to see
// through). The lower frame looks 20-30 degrees down on the sea, where little is
// reflected: with the bed just under it the sea shows the magenta behind it, over the
// deep water and without the inputs it stays blue.
TEST_F(StageEnvironmentGl, TheSeaSeesThroughTheWaterByTheRenderersSceneCopyAndDepth) {
    const auto flat = [&](std::uint8_t value) {
        CDX11Texture* t = gfx->CreateShaderTexture(16, 16, 1, 0, 0);
        void* bits = nullptr;
        const std::uint32_t pitch = t != nullptr ? t->LockRect(&bits, 0, 1) : 0;
        for (std::uint32_t y = 0; bits != nullptr && y < 16; ++y)
            std::memset(static_cast<std::uint8_t*>(bits) + y * pitch, value, 64);
        if (t != nullptr) t->UnlockRect(0);
        return t;
    };
    // The copy in the back buffer's own format.
    CDX11Texture* copy = gfx->CreateRenderTexture(kFrameWidth, kFrameHeight, 1, 0, 0, 0);
    CDX11Texture* shallow = flat(0);
    CDX11Texture* deep = flat(255);
    ASSERT_TRUE(copy != nullptr && copy->m_surfaces != nullptr && shallow != nullptr && deep != nullptr);
    // `scene`: the frame is drawn into that target (as the battle's scene colour target)
    // and brought to the back buffer after.
    const auto drawWith = [&](const SStageOceanInputs& inputs, CDX11Texture* scene = nullptr) {
        EXPECT_TRUE(gfx->BeginScene(0x31, kMagenta, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        CDX11Surface* colours[1] = {scene != nullptr ? scene->m_surfaces : nullptr};
        if (scene != nullptr) {
            EXPECT_TRUE(gfx->PushRenderTargetsWithDepth(colours, &backDepth, 1, 1, 0x31, kMagenta, 1.0f, 0));
        }
        EXPECT_TRUE(ocean.Draw(0, oceanShader, camera, inputs));
        if (scene != nullptr) {
            gfx->CopySurfaceRect(0, nullptr, &backBuffer, nullptr);
            gfx->PopRenderTargets(0);
        }
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        gfx->WaitDisplayList(gfx->CloseDisplayList());
        EXPECT_EQ(ocean.GetOcean()->GetRefractionTexture(), nullptr) << "the ocean keeps none of the inputs";
        EXPECT_EQ(ocean.GetOcean()->GetRefractionDepthTexture(), nullptr);
        // Pixels of the lower quarter where the sea shows more red than blue.
        const std::vector<std::uint8_t> image = ReadBackBuffer();
        std::uint32_t tinted = 0;
        for (std::uint32_t y = kFrameHeight * 3 / 4; y < kFrameHeight; ++y)
            for (std::uint32_t x = 0; x < kFrameWidth; ++x) {
                const std::uint8_t* p = image.data() + (std::size_t{y} * kFrameWidth + x) * 4;
                tinted += p[0] > p[2] / 2 + 60;
            }
        return tinted;
    };
    const std::uint32_t quarter = kFrameWidth * (kFrameHeight - kFrameHeight * 3 / 4);
    EXPECT_EQ(drawWith({}), 0u) << "without the inputs the sea is opaque";
    EXPECT_EQ(ocean.GetSeenThrough(), 0u);
    EXPECT_GT(drawWith({copy, shallow}), quarter * 9 / 10) << "the bed just under the water shows through";
    EXPECT_EQ(ocean.GetSeenThrough(), 1u);
    EXPECT_EQ(drawWith({copy, deep}), 0u) << "deep water shows nothing of the scene behind";
    EXPECT_EQ(drawWith({nullptr, shallow}), 0u) << "one input alone sees through nothing (nor keeps the last's values)";
    EXPECT_EQ(ocean.GetSeenThrough(), 2u);
    // The renderer's own copy surface (8-bit colour, gamma view) from a scene target of
    // another format.
    CDX11Texture* rendererCopy = gfx->CreateRenderTexture(kFrameWidth, kFrameHeight, 1, 1, 0, 1);
    CDX11Texture* scene = gfx->CreateRenderTexture(kFrameWidth, kFrameHeight, 1, 0, 0, 0);
    ASSERT_TRUE(rendererCopy != nullptr && scene != nullptr && scene->m_surfaces != nullptr);
    EXPECT_GT(drawWith({rendererCopy, shallow}, scene), quarter * 9 / 10) << "through a scene target";
    EXPECT_EQ(drawWith({}, scene), 0u);
    fzgl::ReleaseRefLocked(rendererCopy);
    fzgl::ReleaseRefLocked(scene);
    // The reduced stage detail sees through nothing.
    InReducedDetail([&] {
        EXPECT_EQ(drawWith({copy, shallow}), 0u) << "the reduced detail refracts nothing";
        EXPECT_EQ(ocean.GetSeenThrough(), 3u);
    });
    fzgl::ReleaseRefLocked(copy);
    fzgl::ReleaseRefLocked(shallow);
    fzgl::ReleaseRefLocked(deep);
}

} // namespace
