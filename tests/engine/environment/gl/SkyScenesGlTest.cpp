// The sky of a battle field at noon, at sunset and at night on the OpenGL backend, drawn
// as the stage draws it from the generated data (the sky, cloud, density and star
// libraries, the two sky textures, the cloud texture and the star catalogue): the
// density pass into its target, the sky plane, the stars, then the cloud plane over
// them. Each frame against its golden image, and probe rows whose order of brightness
// the scene fixes.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/environment/CloudHeightShader.h"
#include "engine/environment/CloudPlane.h"
#include "engine/environment/CloudPlaneShader.h"
#include "engine/environment/SkyPlane.h"
#include "engine/environment/StarField.h"
#include "engine/environment/StarShader.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/TextureContext.h"
#include "engine/shader/ShaderStateCommands.h"
#include "tests/engine/environment/gl/VegetationGlFrame.h"
#include "tools/datagen/SkyData.h"
#include "tools/datagen/StarCatalogue.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace fzgl;

constexpr float kDegree = 3.1415927f / 180.0f;

struct SkyScene {
    const char* golden;
    float sunElevation; // degrees above the horizon, on the right of the view
    Vector4 colour1, colour2, sunColour;
    float starIntensity; // no stars at 0
    float coverage;      // no clouds at 0
};

class SkyScenesGl : public gltest::VegetationGlFrame {
protected:
    void SetUp() override {
        VegetationGlFrame::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        if (kSkyPlaneVertexProgramSize == 0) GTEST_SKIP() << "no sky programs in this build";
        for (std::uint32_t row = 0; row < datagen::kSkyShaderCount; ++row) {
            files[row] = datagen::BuildSkyShaderFile(row, system->m_allocator);
            ASSERT_NE(files[row], nullptr) << row;
            S_SHADER_FACTORY_ARGS args;
            args.context = gfx;
            args.file = files[row];
            args.createPrograms = true;
            shaders[row] = datagen::CreateSkyShader(row, args);
            ASSERT_NE(shaders[row], nullptr) << row;
        }
        skyTextures = Textures(datagen::BuildSkyTextures());
        cloudTextures = Textures(datagen::BuildCloudTextures());
        ASSERT_TRUE(skyTextures && cloudTextures);
        ASSERT_EQ(skyTextures->m_count, 2u);

        const fixtures::Bytes catalogue = datagen::BuildStarCatalogue();
        CByteArrayInputStream stream;
        stream.Attach(catalogue.data(), 0, catalogue.size());
        stars = CStarField::Create(&stream, catalogue.size(), nullptr, gfx, system->m_allocator);
        ASSERT_NE(stars, nullptr);
        // Evening at 35 degrees north.
        ComputeSkyRotation(&stars->m_orientation, 35.0f * kDegree, 21.0f, 0.3f);
        stars->m_scaleValue = 2.0f;

        density = gfx->CreateRenderTexture(256, 256, 1, 0, 0, 0);
        ASSERT_NE(density, nullptr);
        // The layers tile the density over the plane: it wraps, as the stage makes it.
        density->m_binding.m_samplerWord = kCloudDensitySamplerWord;
        // 16 x 16 cells over 24,000 units centred on the eye, 1,500 up.
        const S_CLOUD_PLANE_RECORD record{16, 16, 2, 12000.0f, -12000.0f, -12000.0f, 1500.0f, 1500.0f};
        clouds = CCloudPlane::Create(record, density, gfx, system->m_allocator);
        ASSERT_NE(clouds, nullptr);
        clouds->SetHeight(1500.0f);
        clouds->SetLayer(0, 3.0f, 3.0f, 0, 128);
        clouds->SetLayer(1, 7.0f, 7.0f, 0, 128);
        // The density pass's cloud spans about 0.1 to 0.75: the plane stretches it so that
        // coverage 0.4 leaves gaps between thick clouds.
        clouds->m_scalars[0] = 3.0f;
        clouds->m_scalars[1] = 0.9f;

        camera.Set(Vector4{0.0f, 40.0f, 0.0f, 1.0f}, Vector4{0.0f, 300.0f, -1000.0f, 1.0f}, Vector4{0, 1, 0, 0}, 0.0f,
                   1.2f, 1.0f, 60000.0f, static_cast<float>(kFrameWidth) / kFrameHeight, 0);
        camera.Update(true, true);
    }

    void TearDown() override {
        if (clouds) ReleaseRefLocked(clouds);
        if (density) ReleaseRefLocked(density);
        if (stars) stars->Release();
        if (skyTextures) ReleaseRefLocked(skyTextures);
        if (cloudTextures) ReleaseRefLocked(cloudTextures);
        for (CShader*& s : shaders)
            if (s) s->Release(), s = nullptr;
        for (CShaderFile*& f : files)
            if (f) f->Release(), f = nullptr;
        VegetationGlFrame::TearDown();
    }

    CDX11TexContext* Textures(const fixtures::Bytes& bytes) {
        CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        return gfx->CreateTextureFromStream(&stream);
    }

    std::vector<std::uint8_t> Draw(const SkyScene& scene) {
        auto* sky = static_cast<CSkyPlane*>(shaders[datagen::kSkyPlaneRow]);
        auto* cloudShader = static_cast<CCloudPlaneShader*>(shaders[datagen::kCloudPlaneRow]);
        auto* densityPass = static_cast<CCloudHeightShader*>(shaders[datagen::kCloudHeightRow]);
        auto* starShader = static_cast<CStarShader*>(shaders[datagen::kStarRow]);
        UseCamera(sky, camera);

        sky->SetSkyFlag0(true);
        sky->SetTextureB(skyTextures->Slot(0), nullptr);
        sky->SetTextureA(skyTextures->Slot(1), nullptr);
        sky->SetColours(scene.colour1, scene.colour2);
        sky->SetSkyFactors(-0.05f, 2.5f);
        const float e = scene.sunElevation * kDegree;
        // From the right of the view (+x), a little ahead.
        sky->SetSun(Vector4{std::cos(e) * 0.9f, std::sin(e), -std::cos(e) * 0.44f, 0.0f}, scene.sunColour, 15.0f * kDegree,
                    -15.0f * kDegree);
        stars->m_intensity = scene.starIntensity;
        clouds->m_coverage = clouds->m_targetCoverage = scene.coverage;
        clouds->m_colour = scene.starIntensity > 0.0f ? Vector4{0.22f, 0.24f, 0.3f, 1.0f}
                                                      : Vector4{0.5f * scene.sunColour.x + 0.5f, 0.5f * scene.sunColour.y + 0.5f,
                                                                0.5f * scene.sunColour.z + 0.5f, 1.0f};

        EXPECT_TRUE(gfx->BeginScene(0x31, 0xFFFF00FFu, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        if (scene.coverage > 0.0f) {
            CDX11Surface* surface = density->m_surfaces;
            EXPECT_TRUE(gfx->PushRenderTargets(&surface, 1, 1, 0, 0));
            if (densityPass->BeginDensity()) {
                densityPass->Draw(cloudTextures->Slot(0), nullptr);
                densityPass->EndDensity();
            }
            gfx->PopRenderTargets(0);
        }
        RecordDepthTest(gfx, false);
        RecordDepthWrite(gfx, false);
        RecordCullMode(gfx, 1);
        sky->Draw();
        if (scene.starIntensity > 0.0f && starShader->BeginStars()) {
            starShader->Draw(*stars);
            starShader->EndStars();
        }
        if (scene.coverage > 0.0f && cloudShader->BeginClouds()) {
            // The default blend word is source alpha over the rest: the stage turns it on.
            RecordBlendEnable(gfx, 0, true);
            cloudShader->Draw(*clouds);
            cloudShader->EndClouds();
            RecordBlendEnable(gfx, 0, false);
        }
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        return ReadBackBuffer();
    }

    // Mean brightness (r + g + b) of a band of rows over columns [x0, x1).
    static int Band(const std::vector<std::uint8_t>& image, std::uint32_t y0, std::uint32_t y1, std::uint32_t x0,
                    std::uint32_t x1) {
        std::uint64_t sum = 0, n = 0;
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = x0; x < x1; ++x, ++n) {
                const std::uint8_t* p = image.data() + (std::size_t{y} * kFrameWidth + x) * 4;
                sum += p[0] + p[1] + p[2];
            }
        return n ? static_cast<int>(sum / n) : 0;
    }

    CShaderFile* files[datagen::kSkyShaderCount] = {};
    CShader* shaders[datagen::kSkyShaderCount] = {};
    CDX11TexContext* skyTextures = nullptr;
    CDX11TexContext* cloudTextures = nullptr;
    CStarField* stars = nullptr;
    CDX11Texture* density = nullptr;
    CCloudPlane* clouds = nullptr;
    CCamera camera;
};

const SkyScene kNoon{"sky_noon", 60.0f, {0.2f, 0.42f, 0.85f, 1}, {0.75f, 0.82f, 0.92f, 1}, {1.0f, 0.97f, 0.9f, 1}, 0.0f,
                     0.4f};
const SkyScene kSunset{"sky_sunset", 0.0f, {0.25f, 0.3f, 0.55f, 1}, {0.95f, 0.6f, 0.4f, 1}, {1.0f, 0.55f, 0.25f, 1},
                       0.0f, 0.0f};
const SkyScene kNight{"sky_night", -30.0f, {0.01f, 0.015f, 0.05f, 1}, {0.04f, 0.05f, 0.1f, 1}, {0.3f, 0.3f, 0.4f, 1},
                      0.5f, 0.4f};

TEST_F(SkyScenesGl, NoonSunsetAndNightMatchTheirGoldenImages) {
    // Rows: 0 the top (about 45 degrees up), the horizon near row 128.
    struct Probe {
        int zenith, horizon, sunSide, farSide;
    };
    Probe probes[3] = {};
    const SkyScene* scenes[3] = {&kNoon, &kSunset, &kNight};
    std::vector<std::uint8_t> frames[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(scenes[i]->golden);
        frames[i] = Draw(*scenes[i]);
        ASSERT_EQ(frames[i].size(), std::size_t{kFrameWidth} * kFrameHeight * 4);
        int cleared = 0;
        for (std::size_t p = 0; p < frames[i].size(); p += 4)
            cleared += frames[i][p] == 255 && frames[i][p + 1] == 0 && frames[i][p + 2] == 255;
        EXPECT_EQ(cleared, 0) << "the sky covers the frame";
        probes[i] = {Band(frames[i], 0, 8, 0, kFrameWidth), Band(frames[i], 112, 120, 0, kFrameWidth),
                     Band(frames[i], 100, 120, 280, 320), Band(frames[i], 100, 120, 0, 40)};
        ExpectGolden(frames[i], scenes[i]->golden);
    }
    const Probe& noon = probes[0];
    const Probe& sunset = probes[1];
    const Probe& night = probes[2];
    EXPECT_GT(noon.horizon, noon.zenith) << "haze at the horizon";
    EXPECT_GT(sunset.sunSide, sunset.farSide + 40) << "the sunset glows on the sun's side";
    EXPECT_GT(noon.zenith, sunset.zenith) << "the noon sky is the brighter";
    EXPECT_GT(sunset.zenith, night.zenith) << "night is darkest";
    EXPECT_LT(night.horizon, 80);

    // Stars shine between the clouds at night: the brightest pixels stand out of the dark.
    int bright = 0;
    for (std::size_t p = 0; p < frames[2].size(); p += 4) bright += frames[2][p] + frames[2][p + 1] + frames[2][p + 2] > 150;
    EXPECT_GT(bright, 5) << "stars";
    EXPECT_LT(bright, 2000);
}

} // namespace
