// The generated ground of stage 0 on the OpenGL backend at 320 x 180: chosen per view by
// the patch selection and drawn by the blend-map terrain shader, from a near camera (the
// morph band in view) and from an overview, against golden images; probe regions show
// the layers the blend map asks for (grass on the lowland, sand by the shore).
#include "engine/core/ByteArrayInputStream.h"
#include "engine/environment/Terrain.h"
#include "engine/environment/TerrainDisplayList.h"
#include "engine/environment/TerrainPrograms.h"
#include "engine/environment/TerrainShader.h"
#include "engine/graphics/GraphicsDevice.h"
#include "engine/math/MathMatrix.h"
#include "engine/shader/ShaderStateCommands.h"
#include "tests/engine/environment/gl/VegetationGlFrame.h"
#include "tools/datagen/StageTerrains.h"
#include "tools/fixtures/G1tWriter.h"
#include "tools/fixtures/TerrainWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace fzgl;

constexpr std::uint32_t kTerrainSky = 0xFFD8B080u;

class TerrainGl : public gltest::VegetationGlFrame {
protected:
    void TearDown() override {
        if (list) list->Release();
        if (terrain) terrain->Release();
        ShaderGlFrame::TearDown();
    }

    bool Load() {
        fixtures::Bytes bytes;
        std::string error;
        if (!datagen::BuildStageTerrain(OVT_DATAGEN_SOURCES, 0, &bytes, error)) {
            ADD_FAILURE() << error;
            return false;
        }
        CByteArrayInputStream stream;
        stream.Attach(bytes.data(), 0, bytes.size());
        terrain = CBlendMapTerrain::Load(&stream, gfx, system->m_allocator, nullptr);
        if (!terrain) return false;
        list = CTerrainDisplayList::Create(terrain->GetLeafCount(), system->m_allocator);
        // The generated stage terrains ask for the physically based shader.
        auto* s = MakeShaderFrom<CPhysicallyBasedBlendMapTerrainShader>(
            datagen::TerrainShaderLibraryFile(), &CPhysicallyBasedBlendMapTerrainShader::ConstantTable());
        return list && s && terrain->SetShader(s);
    }

    std::vector<std::uint8_t> DrawFrom(const Vector4& eye, const Vector4& target, std::uint32_t* drawn) {
        CCamera camera;
        camera.Set(eye, target, Vector4{0, 1, 0, 0}, 0.0f, 0.9f, 50.0f, 90000.0f,
                   static_cast<float>(kFrameWidth) / kFrameHeight, 0);
        camera.Update(true, true);
        UseCamera(shader, camera);
        Matrix44 identity;
        Matrix44Identity(&identity);
        terrain->SelectPatches(list, camera, identity, terrain->GetLodParameter(*list, camera.fieldOfView));
        EXPECT_TRUE(gfx->BeginScene(0x31, kTerrainSky, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        RecordDepthTest(gfx, true);
        RecordDepthWrite(gfx, true);
        RecordCullMode(gfx, 1);
        terrain->Draw(gfx, *list, nullptr, nullptr);
        *drawn = terrain->GetLastDrawCalls();
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
        return ReadBackBuffer();
    }

    // Pixels of the region whose colour is mostly green (grass) or sandy (red over
    // green over blue, bright), and those still the sky.
    struct Probe {
        std::uint32_t grass = 0, sand = 0, sky = 0;
    };
    static Probe Look(const std::vector<std::uint8_t>& rgba, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                      std::uint32_t y1) {
        Probe p;
        for (std::uint32_t y = y0; y < y1; ++y) {
            for (std::uint32_t x = x0; x < x1; ++x) {
                const std::uint8_t* c = &rgba[(std::size_t{y} * kFrameWidth + x) * 4];
                if (c[0] == 0x80 && c[1] == 0xB0 && c[2] == 0xD8) ++p.sky;
                else if (c[1] > c[0] + 10 && c[1] > c[2] + 10) ++p.grass;
                else if (c[0] > 120 && c[0] > c[1] && c[1] > c[2] + 20) ++p.sand;
            }
        }
        return p;
    }

    CBlendMapTerrain* terrain = nullptr;
    CTerrainDisplayList* list = nullptr;
};

TEST_F(TerrainGl, TheGeneratedFieldFromNearAndAfarMatchesItsGoldenImagesAndShowsItsLayers) {
    if (kTerrainVertexProgramSize == 0) GTEST_SKIP() << "built without the shader tools";
    ASSERT_TRUE(Load());

    // Near: on the lowland south-west of the plateau, looking at its rocky rim.
    std::uint32_t nearDraws = 0;
    const std::vector<std::uint8_t> nearFrame = DrawFrom({31000, 2200, 11000, 1}, {42000, 1000, 23000, 1}, &nearDraws);
    EXPECT_EQ(nearDraws, list->m_count) << "one draw per visible patch";
    std::uint32_t morphing = 0;
    for (std::uint32_t i = 0; i < list->m_count; ++i) {
        Vector4 c;
        morphing += list->GetMorphConstants(i, &c) == 2;
    }
    EXPECT_GT(morphing, 0u) << "the morph band is in view";
    ExpectGolden(nearFrame, "terrain_near");
    const Probe nearGround = Look(nearFrame, 0, 150, kFrameWidth, kFrameHeight);
    EXPECT_GT(nearGround.grass, 2000u) << "grass at the feet";
    EXPECT_EQ(nearGround.sky, 0u);
    EXPECT_GT(Look(nearFrame, 0, 0, kFrameWidth, 20).sky, 3000u) << "sky above the horizon";

    // Afar: high over the south edge, the whole field with the shore along its east side.
    std::uint32_t farDraws = 0;
    const std::vector<std::uint8_t> farFrame = DrawFrom({32000, 42000, -22000, 1}, {32000, 0, 30000, 1}, &farDraws);
    EXPECT_EQ(farDraws, list->m_count);
    EXPECT_LT(farDraws, 300u) << "coarse patches far away";
    ExpectGolden(farFrame, "terrain_overview");
    const Probe all = Look(farFrame, 0, 0, kFrameWidth, kFrameHeight);
    EXPECT_GT(all.grass, 5000u);
    EXPECT_GT(all.sand, 300u) << "the shore's sand";
}

}  // namespace

namespace {

// A lit one-layer field whose base texture is one flat colour, as a terrain description.
fixtures::TerrainDesc FlatLayerField(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    fixtures::G1tFile pack;
    fixtures::G1tTexture flat = fixtures::G1tPlainTexture(0, 1, 1, 1);
    fixtures::Bytes texels;
    for (int texel = 0; texel < 4; ++texel) texels.insert(texels.end(), {r, g, b, 255});
    flat.pixels = texels;
    pack.textures = {flat};
    fixtures::TerrainDesc d;
    d.lit = true;
    d.basePack = fixtures::WriteG1t(pack);
    return d;
}

// A cover terrain of one layer, its base texture a flat red, seen from above: the cover
// programs link and draw the layer's texture where the field lies.
TEST_F(TerrainGl, ACoverTerrainDrawsItsLayersBaseTexture) {
    if (kCoverTerrainVertexProgramSize == 0) GTEST_SKIP() << "built without the shader tools";
    fixtures::TerrainDesc d = FlatLayerField(200, 40, 30);
    d.cover = true;
    std::memcpy(d.version, "0200", 5);
    const fixtures::Bytes bytes = fixtures::WriteTerrain(d);
    CByteArrayInputStream stream;
    stream.Attach(bytes.data(), 0, bytes.size());
    CTerrain* cover = CTerrain::Load(&stream, gfx, system->m_allocator, nullptr);
    ASSERT_NE(cover, nullptr);
    ASSERT_EQ(cover->IsCoverKind(), 1u);
    auto* s = MakeShaderFrom<CCoverTerrainShader>(datagen::CoverTerrainShaderLibraryFile(),
                                                  &CCoverTerrainShader::ConstantTable());
    ASSERT_NE(s, nullptr);
    cover->SetShaderUnchecked(s);
    CTerrainDisplayList* coverList = CTerrainDisplayList::Create(cover->GetLeafCount(), system->m_allocator);
    ASSERT_NE(coverList, nullptr);

    CCamera camera;
    camera.Set({200, 500, -100, 1}, {200, 0, 200, 1}, {0, 1, 0, 0}, 0.0f, 1.2f, 10.0f, 5000.0f,
               static_cast<float>(kFrameWidth) / kFrameHeight, 0);
    camera.Update(true, true);
    UseCamera(shader, camera);
    Matrix44 identity;
    Matrix44Identity(&identity);
    cover->SelectPatches(coverList, camera, identity, 0.0f);
    ASSERT_EQ(coverList->m_count, 16u);
    EXPECT_TRUE(gfx->BeginScene(0x31, kTerrainSky, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    RecordDepthTest(gfx, true);
    RecordCullMode(gfx, 1);
    // Items without their blend flag draw with the blending the scene had: none here.
    RecordBlendEnable(gfx, 0, false);
    cover->Draw(gfx, *coverList, nullptr, nullptr);
    EXPECT_EQ(cover->GetLastDrawCalls(), 16u * 3u) << "every item past the base, each patch";
    gfx->EndScene(0);
    gfx->SubmitFrame(nullptr);
    EXPECT_TRUE(gfx->IsDispatcherIdle());
    EXPECT_EQ(gfx->m_replay[0]->m_replayState->Counts().skippedCommands, 0u);
    const std::vector<std::uint8_t> rgba = ReadBackBuffer();
    std::uint32_t reds = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) reds += rgba[i] > 100 && rgba[i + 1] < 60 && rgba[i + 2] < 60;
    EXPECT_GT(reds, 5000u) << "the field is the layer's red";
    cover->SetShaderUnchecked(nullptr);
    coverList->Release();
    cover->Release();
}

}  // namespace

namespace {

// The terrain's G-buffer writer over a flat one-layer field seen from above, its layer a
// flat (200, 100, 50) at brightness 0.5, drawn into three targets; each layer is read by
// putting the back buffer in its place. Albedo: the layer's colour times its brightness,
// unlit: (100, 50, 25), alpha 255 (covered). Normal layer: the ground's world normal (0,
// 1, 0) kept as n / 2 + 1/2 = (128, 255, 128), alpha the sun's share, 255 (no shadow map
// sampled). Where the field does not reach, the clear colour stays.
TEST_F(TerrainGl, TheGBufferWriterStoresTheLayersColourUnlitAndTheGroundsNormal) {
    if (kTerrainBaseGBufferPixelProgramSize == 0) GTEST_SKIP() << "built without the shader tools";
    fixtures::TerrainDesc d = FlatLayerField(200, 100, 50);
    d.physicallyBased = true;
    d.layerParams[0][0] = 1.0f;
    d.layerParams[0][1] = 0.5f;
    const fixtures::Bytes bytes = fixtures::WriteTerrain(d);
    CByteArrayInputStream stream;
    stream.Attach(bytes.data(), 0, bytes.size());
    terrain = CBlendMapTerrain::Load(&stream, gfx, system->m_allocator, nullptr);
    ASSERT_NE(terrain, nullptr);
    list = CTerrainDisplayList::Create(terrain->GetLeafCount(), system->m_allocator);
    ASSERT_NE(list, nullptr);
    auto* s = MakeShaderFrom<CPhysicallyBasedBlendMapTerrainShader>(datagen::TerrainGBufferShaderLibraryFile(),
                                                                     &CPhysicallyBasedBlendMapTerrainShader::ConstantTable());
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(terrain->SetShader(s));
    CDX11Texture* layers[kGBufferLayers] = {};
    MakeGBufferLayers(layers);
    if (HasFatalFailure()) return;
    CCamera camera;
    camera.Set({200, 600, 199, 1}, {200, 0, 200, 1}, {0, 1, 0, 0}, 0.0f, 1.2f, 10.0f, 5000.0f,
               static_cast<float>(kFrameWidth) / kFrameHeight, 0);
    camera.Update(true, true);
    UseCamera(shader, camera);
    Matrix44 identity;
    Matrix44Identity(&identity);
    terrain->SelectPatches(list, camera, identity, 0.0f);
    ASSERT_GT(list->m_count, 0u);
    // The frame with the back buffer standing for G-buffer layer `shown`.
    const auto drawLayer = [&](std::uint32_t shown) {
        return DrawGBufferLayer(layers, shown, [&] {
            RecordDepthTest(gfx, true);
            RecordDepthWrite(gfx, true);
            RecordCullMode(gfx, 1);
            terrain->Draw(gfx, *list, nullptr, nullptr);
        });
    };
    struct Probe {
        const char* what;
        std::uint32_t layer;
        std::uint8_t rgba[4];
    };
    const Probe probes[] = {
        {"albedo: the layer's colour x 0.5, unlit", 0, {100, 50, 25, 255}},
        {"normal layer: (0, 1, 0) as n / 2 + 1/2, the sun's share 1", 1, {128, 255, 128, 255}},
    };
    for (const Probe& p : probes) {
        const std::vector<std::uint8_t> rgba = drawLayer(p.layer);
        ASSERT_EQ(rgba.size(), std::size_t{4} * kFrameWidth * kFrameHeight);
        const std::uint8_t* centre = &rgba[(std::size_t{kFrameHeight / 2} * kFrameWidth + kFrameWidth / 2) * 4];
        for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(centre[ch], p.rgba[ch], 2) << p.what << " channel " << ch;
    }
    for (CDX11Texture* layer : layers) ReleaseRefLocked(layer);
}

}  // namespace
