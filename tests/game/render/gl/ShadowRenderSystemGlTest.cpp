// The shadow render system end to end on the OpenGL backend: the generated character,
// posed by its walk, listed as the actors list it, culled and fitted on the cascade
// channel's worker, sorted into the cascade coordinators and committed; the draw side
// renders both cascades with the shadow-map shaders (the libraries of file 168) into the
// cascade maps, read back here. A "Shadow" setting of 3 begins and ends the cascades and
// draws nothing: the maps keep their clear value. The reflective shadow map renderer lists
// the same character through the uniform channel and draws it into its normal and colour
// maps with the generated reflective-shadow-map programs. The hair's strands, simulated
// and tessellated on the GPU, cast into both cascades through the hair caster and the
// cascade set's hair slot, and receive the sun through the cascades in the G-buffer.
#include "engine/core/ByteArrayInputStream.h"
#include "engine/environment/GrassShader.h"
#include "engine/environment/VegetationPrograms.h"
#include "engine/model/Hair.h"
#include "engine/model/HairSimulator.h"
#include "engine/model/HairTessellator.h"
#include "engine/model/ModelData.h"
#include "engine/shader/StandardMaterialPrograms.h"
#include "game/render/TessellatedHairShader.h"
#include "tests/engine/model/gl/StillHairGl.h"
#include "engine/shadow/CascadeShadowMapper.h"
#include "game/action/model/MainModelObject.h"
#include "engine/shader/ReflectiveShadowMapShader.h"
#include "engine/shader/ShaderFromMemory.h"
#include "game/render/LightManager.h"
#include "game/render/ReflectiveShadowMapRenderer.h"
#include "game/render/RenderManager.h"
#include "game/render/SceneRenderSystems.h"
#include "game/render/ViewManager.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "tests/engine/model/gl/CharacterGlFrame.h"
#include "tests/engine/shadow/gl/ReadBackSink.h"
#include "tests/game/render/gl/ReflectiveShadowMapShadersGl.h"
#include "tests/game/render/gl/ShadowMapGl.h"
#include "tools/datagen/ShaderLibraries.h"
#include "tools/fixtures/PackedContainerWriter.h"
#include "tools/shaderlib/DeferredLibraries.h"
#include "tools/shaderlib/ShaderLibraryBuilder.h"
#include "tools/shaderlib/StandardMaterialLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace fzgl;

class ShadowRenderSystemGl : public gltest::CharacterGlFrame {
protected:
    ShadowRenderSystemGl() : CharacterGlFrame(64, 64) {}

    void SetUp() override {
        CharacterGlFrame::SetUp();
        if (!IsReady()) return;
        SetLargeMemoryFlag(false);
        ASSERT_TRUE(SystemMemoryBlocks());
        ASSERT_TRUE(SystemHeap::Initialize());
        heapUp = true;
        manager = std::make_unique<CRenderManager>();
        manager->Init();
        manager->AllocDeviceFrameBuffers();
        manager->SetDrawContext(gfx);
        CViewManager::Create();
        CView* view = CViewManager::Get()->GetView(0);
        view->Setup(nullptr);
        view->SetEye(Vector4{0.0f, 300.0f, -800.0f, 1.0f});
        view->SetTarget(Vector4{0.0f, 0.0f, 0.0f, 1.0f});
        view->Update(false);
        CViewManager::Get()->UpdateCameras();
        lights = std::make_unique<CLightManager>();
        lights->Init();
        lights->UpdateFrame();
        ASSERT_TRUE(shadows.Init());
        // As the generator writes file 168: the hair's shadow form in the sixth slot.
        shaderSet = gltest::BuildShadowShaderSet(false, FindStandardMaterialProgram("TessellatedHairShadow.ps.cso")
                                                            ? datagen::TessellatedHairShadowDescription
                                                            : nullptr);
        ASSERT_FALSE(shaderSet.empty());
        ASSERT_TRUE(shadows.LoadShaderSet(manager->GetCascadeShadowMapper(0), shaderSet.data(),
                                          static_cast<std::uint32_t>(shaderSet.size()), 0));
    }
    void TearDown() override {
        CShadowRenderSystem::SetHairShadowCaster(nullptr, nullptr);
        CShadowRenderSystem::SetStageGrassShadowDrawer(nullptr);
        stillHair.Release();
        shadows.End(manager.get());
        lights.reset();
        if (CViewManager::Get() != nullptr) CViewManager::Destroy();
        manager.reset();
        if (heapUp) {
            SystemHeap::Terminate();
            SystemHeap::Reset();
            FreeSystemMemoryBlocks();
            SetLargeMemoryFlag(true);
        }
        CharacterGlFrame::TearDown();
    }

    // One frame: the posed character listed, requested, built and committed; both
    // cascades rendered with `setting`; cascade c's map read back as floats.
    // The posed character as the object the actors list, and an update frame begun with
    // it in the cascades' caster record.
    void ListCharacter(CVeskMainModelObject& object, std::vector<Matrix44>& joints) {
        joints = gltest::PoseCharacter(character, walk, 12.0f);
        object.SetResources(character, nullptr, nullptr, nullptr, nullptr);
        object.jointMatrices = joints.data();
        // The meshes name a material slot, as the actors' models do once loaded; the pass
        // draws every slot with the shadow shader.
        const S_MODEL_MESH_GROUP* group = character->SkeletonGroup(0);
        for (std::uint32_t m = 0; m < group->MeshCount(); ++m) group->Meshes()[m]->shaderIndex = 3;
        EXPECT_TRUE(manager->BeginUpdateFrame());
        SShadowCasterRecord* record = manager->GetShadowRecord(1, 0);
        record->boxMin[0] = Vector4{-60, 0, -60, 1};
        record->boxMax[0] = Vector4{60, 200, 60, 1};
        record->objects[0] = &object;
        record->boxCount = record->objectCount = 1;
    }

    std::vector<float> Frame(std::uint32_t setting, std::uint32_t cascade) {
        std::vector<Matrix44> joints;
        CVeskMainModelObject object;
        ListCharacter(object, joints);
        EXPECT_TRUE(shadows.PrepareView(*manager, lights.get(), 0));
        EXPECT_TRUE(shadows.BuildCascadeLists(*manager, 0));
        EXPECT_TRUE(shadows.CommitCascadeLists(*manager, 0));
        manager->EndUpdateFrame();

        std::vector<float> texels;
        EXPECT_TRUE(manager->BeginDrawFrame());
        EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF202020u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        CCascadeShadowMapper* mapper = manager->GetCascadeShadowMapper(manager->GetDrawIndex());
        drawn = shadows.RenderShadowPass(*manager, 0, 0, 0, setting);
        texels = gltest::ReadCascadeMap(gfx, mapper, cascade, &size);
        gfx->EndScene(0);
        manager->EndDrawFrame();
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        object.jointMatrices = nullptr;
        object.ReleaseResources();
        return texels;
    }
    // Texels nearer the light than the map's clear value.
    static std::uint32_t Covered(const std::vector<float>& texels, float clear) {
        return gltest::CoveredTexels(texels, clear);
    }

    // Strands from (x, 150, 40) for x = -50, -30, 30, 50 straight down 28 (no gravity: a
    // step leaves them there), inside the listed caster's box beside the body.
    void MakeHair() {
        std::vector<hairtest::Strand> strands;
        for (float x : {-50.0f, -30.0f, 30.0f, 50.0f}) strands.push_back({{x, 150, 40}, {0, -1, 0}});
        stillHair.Make(gfx, system->m_allocator, strands);
        hair = stillHair.hair;
        ASSERT_NE(hair, nullptr);
        MakeHairTessellation(*hair, &hairDraw);
    }
    static std::uint32_t CastHair(void* owner, std::uint32_t view, CShader* shader) {
        auto* self = static_cast<ShadowRenderSystemGl*>(owner);
        ++self->hairCalls;
        if (view != 0) return 0;
        ApplyHairParameterSet(shader, *self->hair);
        return DrawTessellatedHair(shader, self->hairDraw);
    }

    // Row 32's hair shader, as the generator writes it.
    CTessellatedHairShader* MakeColourShader() {
        const shaderlib::BuildResult built = shaderlib::BuildShaderLibrary(datagen::TessellatedHairDescription("Hair"),
                                                                           shaderlib::StandardMaterialPrograms());
        EXPECT_TRUE(built.ok) << built.message;
        CShaderFile* file = OpenShaderLibraryFromMemory(built.file.data(), built.file.size(), true);
        if (file == nullptr) return nullptr;
        S_SHADER_FACTORY_ARGS args;
        args.context = gfx;
        args.file = file;
        args.table = TessellatedHairConstantTable();
        args.createPrograms = true;
        auto* shader = static_cast<CTessellatedHairShader*>(CreateShaderFromFile<CTessellatedHairShader>(args));
        file->Release();
        return shader;
    }
    // Both cascade maps of the mapper cleared to `colour` (red is the stored depth).
    void ClearCascadeMaps(const CCascadeShadowMapper* mapper, std::uint32_t colour) {
        EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
        for (std::uint32_t c = 0; c < 2; ++c) {
            CDX11Surface* surface = mapper->m_targets[c]->m_surfaces;
            EXPECT_TRUE(gfx->PushRenderTargets(&surface, 1, 1, 1, colour));
            gfx->PopRenderTargets(0);
        }
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
    }
    // The strands into a two-layer G-buffer (albedo, normal with the sun in alpha) from 340
    // in front of them, receiving from `receiver`; per covered pixel (albedo alpha set) the
    // normal layer's alpha byte.
    std::vector<std::uint8_t> SunOnTheStrands(CTessellatedHairShader* shader, CShadowMapper* receiver) {
        const float n = 1.0f, f = 1000.0f, t = 0.2f;
        S_CAMERA camera;
        camera.eye = {0, 136, -300, 1};
        camera.target = {0, 136, 40, 1};
        camera.nearDistance = n;
        camera.farDistance = f;
        camera.fieldOfView = 2.0f * std::atan(t);
        camera.aspect = 1.0f;
        camera.view = Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, -136, 300, 1}}};
        camera.projection = Matrix44{{{1 / t, 0, 0, 0}, {0, 1 / t, 0, 0}, {0, 0, f / (f - n), 1}, {0, 0, -n * f / (f - n), 0}}};
        Matrix44Product(&camera.viewProjection, &camera.view, &camera.projection);
        CDX11Texture* layers[2] = {gfx->CreateRenderTexture(64, 64, 1, 0, 0, 0), gfx->CreateRenderTexture(64, 64, 1, 0, 0, 0)};
        std::vector<std::uint8_t> sun;
        if (layers[0] == nullptr || layers[1] == nullptr) {
            ADD_FAILURE() << "no G-buffer layers";
        } else {
            EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF000000u, 1.0f, 0));
            gfx->SetDefaultRenderStates();
            CDX11Surface* surfaces[2] = {layers[0]->m_surfaces, layers[1]->m_surfaces};
            EXPECT_TRUE(gfx->PushRenderTargets(surfaces, 2, 1, 1, 0));
            EXPECT_EQ(DrawTessellatedHairSeen(shader, *hair, hairDraw, camera, receiver), 1u);
            gfx->PopRenderTargets(0);
            std::vector<std::uint8_t> read[2];
            for (std::uint32_t l = 0; l < 2; ++l) {
                EXPECT_TRUE(gfx->PushRenderTargets(&surfaces[l], 1, 1, 0, 0));
                shadowgltest::ReadBackSink sink;
                EXPECT_EQ(gfx->WaitAndReadBackRenderTarget(sink, 0, 64 * 4), std::uint64_t{64} * 4 * 64);
                gfx->PopRenderTargets(0);
                read[l] = sink.data;
            }
            gfx->EndScene(0);
            gfx->SubmitFrame(nullptr);
            EXPECT_TRUE(gfx->IsDispatcherIdle());
            for (std::size_t p = 0; p + 3 < read[0].size() && p + 3 < read[1].size(); p += 4)
                if (read[0][p + 3] >= 128) sun.push_back(read[1][p + 3]);
        }
        for (CDX11Texture* layer : layers)
            if (layer != nullptr) ReleaseRefLocked(layer);
        return sun;
    }

    hairtest::StillHairGl stillHair;
    CHairObject* hair = nullptr;
    S_HAIR_TESSELLATION hairDraw;
    std::uint32_t hairCalls = 0;
    bool heapUp = false;
    std::unique_ptr<CRenderManager> manager;
    std::unique_ptr<CLightManager> lights;
    CShadowRenderSystem shadows;
    fixtures::Bytes shaderSet;
    bool drawn = false;
    std::uint32_t size = 0;
};

TEST_F(ShadowRenderSystemGl, TheListedCharacterIsDrawnIntoTheFirstCascadeAndSettingThreeDrawsNothing) {
    // The first pass makes the maps; the mapper keeps the fit it took that frame.
    const std::vector<float> nothing = Frame(3, 0);
    ASSERT_FALSE(nothing.empty());
    EXPECT_FALSE(drawn);
    const float clear = nothing[nothing.size() / 2];
    EXPECT_EQ(Covered(nothing, clear), 0u) << "setting 3 begins and ends the cascade and draws nothing";

    const std::vector<float> map = Frame(1, 0);
    ASSERT_EQ(map.size(), nothing.size());
    EXPECT_TRUE(drawn);
    const std::uint32_t covered = Covered(map, clear);
    // The body covers a patch of the first cascade's map, far from all of it.
    EXPECT_GT(covered, 50u);
    EXPECT_LT(covered, map.size() / 2);
    EXPECT_EQ(shadows.MapsDrawn(), 4u) << "two cascades a frame, also with setting 3";
}

// The listed body casts without the hair, then with its caster set the strands add their
// texels to each cascade's map: one patch (4 strands of 29 vertices) a cascade, drawn by
// the cascade set's hair slot. With the caster cleared the map is the body's alone again.
TEST_F(ShadowRenderSystemGl, TheHairCasterDrawsTheStrandsIntoBothCascades) {
    if (!FindStandardMaterialProgram("TessellatedHairShadow.ps.cso")) GTEST_SKIP() << "no hair programs in this build";
    ASSERT_NO_FATAL_FAILURE(MakeHair());
    const std::vector<float> body[2] = {Frame(1, 0), Frame(1, 1)};
    ASSERT_FALSE(body[0].empty());
    ASSERT_FALSE(body[1].empty());
    EXPECT_EQ(shadows.HairPatchesCast(), 0u);
    CShadowRenderSystem::SetHairShadowCaster(this, CastHair);
    for (std::uint32_t c = 0; c < 2; ++c) {
        SCOPED_TRACE(c == 0 ? "first cascade" : "second cascade");
        const std::vector<float> withHair = Frame(1, c);
        ASSERT_EQ(withHair.size(), body[c].size());
        std::uint32_t nearer = 0, farther = 0;
        for (std::size_t t = 0; t < withHair.size(); ++t) {
            nearer += withHair[t] < body[c][t] - 1e-4f;
            farther += withHair[t] > body[c][t] + 1e-4f;
        }
        // Four strands 28 long, a texel or more wide, beside the body: the cascade maps
        // hold at least a few texels of each.
        EXPECT_GT(nearer, 20u) << "the strands cast";
        EXPECT_EQ(farther, 0u) << "nothing of the body's shadow is lost";
    }
    // Two frames, each drawing the one patch into both cascades.
    EXPECT_EQ(shadows.HairPatchesCast(), 4u);
    EXPECT_EQ(hairCalls, 4u);
    CShadowRenderSystem::SetHairShadowCaster(nullptr, nullptr);
    const std::vector<float> again = Frame(1, 0);
    ASSERT_EQ(again.size(), body[0].size());
    std::uint32_t differ = 0;
    for (std::size_t t = 0; t < again.size(); ++t) differ += std::fabs(again[t] - body[0][t]) > 1e-4f;
    EXPECT_EQ(differ, 0u);
    EXPECT_EQ(hairCalls, 4u);
}

// The grass drawer the stage installs is called inside each cascade pass with the shadow
// file's grass caster (the generated library: the blades' programs, the cut-out depth);
// its batches are counted. Setting 3, no caster or no drawer: it is never called.
struct SGrassCalls {
    std::uint32_t calls = 0;
    CGrassShader* shader = nullptr;
    bool passOpen = false;
};
SGrassCalls g_grassCalls;
CCascadeShadowMapper* g_grassMapper = nullptr;
std::uint32_t CastGrass(std::uint32_t view, CGrassShader* shader) {
    ++g_grassCalls.calls;
    g_grassCalls.shader = shader;
    g_grassCalls.passOpen = g_grassMapper != nullptr && g_grassMapper->m_currentCascade >= 0;
    return view == 0 ? 3u : 0u;
}
TEST_F(ShadowRenderSystemGl, TheGrassDrawerCastsIntoEachCascadeThroughTheGrassCaster) {
    if (fzgl::kGrassShadowPixelProgramSize == 0) GTEST_SKIP() << "no grass programs in this build";
    g_grassCalls = {};
    g_grassMapper = manager->GetCascadeShadowMapper(manager->GetDrawIndex());
    CShadowRenderSystem::SetStageGrassShadowDrawer(CastGrass);
    (void)Frame(1, 0);
    EXPECT_EQ(g_grassCalls.calls, 0u) << "no caster loaded: the grass does not cast";

    shaderlib::BuildResult built =
        shaderlib::BuildShaderLibrary(datagen::GrassShadowDescription("GrassShadow"), datagen::PassShaderPrograms());
    ASSERT_TRUE(built.ok) << built.message;
    ASSERT_TRUE(shadows.LoadGrassCaster(built.file.data(), static_cast<std::uint32_t>(built.file.size())));
    (void)Frame(1, 0);
    EXPECT_EQ(g_grassCalls.calls, 2u) << "once a cascade";
    EXPECT_NE(g_grassCalls.shader, nullptr);
    EXPECT_TRUE(g_grassCalls.passOpen) << "inside the cascade's pass, its transform set";
    EXPECT_EQ(shadows.GrassCastersDrawn(), 6u);

    (void)Frame(3, 0);
    EXPECT_EQ(g_grassCalls.calls, 2u) << "setting 3 draws no caster";
    CShadowRenderSystem::SetStageGrassShadowDrawer(nullptr);
    (void)Frame(1, 0);
    EXPECT_EQ(g_grassCalls.calls, 2u);
}

// The strands' sun in the G-buffer comes from the receiver's cascades: after a frame's
// cascades the maps are cleared to depth 0 (everything in the fitted box is behind a
// caster) or 1 (nothing casts). With the receiver every covered pixel of the strands is
// in shadow (0) over the first and in the sun (255) over the second; without one the
// strands stand in the sun over either.
TEST_F(ShadowRenderSystemGl, TheStrandsTakeTheSunFromTheReceiversCascades) {
    if (!FindStandardMaterialProgram("TessellatedHairShadow.ps.cso")) GTEST_SKIP() << "no hair programs in this build";
    ASSERT_NO_FATAL_FAILURE(MakeHair());
    CTessellatedHairShader* shader = MakeColourShader();
    ASSERT_NE(shader, nullptr);
    ASSERT_FALSE(Frame(1, 0).empty());
    auto* mapper = static_cast<CCascadeShadowMapper*>(shadows.GetReceiverMapper(0));
    ASSERT_NE(mapper, nullptr);
    struct Case {
        std::uint32_t mapColour;
        bool receives;
        std::uint8_t sun;
    };
    for (const Case c : {Case{0xFF000000u, true, 0}, Case{0xFFFFFFFFu, true, 255}, Case{0xFF000000u, false, 255}}) {
        SCOPED_TRACE(testing::Message() << "map " << std::hex << c.mapColour << (c.receives ? " received" : " not received"));
        ClearCascadeMaps(mapper, c.mapColour);
        const std::vector<std::uint8_t> sun = SunOnTheStrands(shader, c.receives ? mapper : nullptr);
        // Four strands 28 long at 340 away: 28 / (340 x 0.2) x 32 = 13 rows each on 64 x 64.
        EXPECT_GE(sun.size(), 40u);
        std::uint32_t other = 0;
        for (const std::uint8_t s : sun) other += s != c.sun;
        EXPECT_EQ(other, 0u);
    }
    shader->Release();
}

// The reflective shadow maps of one frame: the character listed by the uniform channel,
// sorted into category 74 and drawn with each map's program. Read back, the normal and
// colour maps hold the body where it covers them and their clear value (0) elsewhere.
TEST_F(ShadowRenderSystemGl, TheReflectiveShadowMapsHoldTheListedCharacter) {
    CReflectiveShadowMapRenderer maps;
    ASSERT_TRUE(maps.Setup());
    // Until the drawing side has bound the mappers' targets the update side prepares nothing:
    // binding writes the fits the preparation reads.
    EXPECT_FALSE(maps.PrepareView(*manager, lights.get(), 0));
    ASSERT_TRUE(maps.Initialize(*manager));
    ASSERT_NO_FATAL_FAILURE(rsmgl::GiveMapShaders(maps, gfx));
    std::vector<Matrix44> joints;
    CVeskMainModelObject object;
    ListCharacter(object, joints);
    EXPECT_TRUE(maps.PrepareView(*manager, lights.get(), 0));
    EXPECT_TRUE(maps.BuildLists(*manager, 0));
    EXPECT_TRUE(maps.CommitLists(*manager, 0));
    manager->EndUpdateFrame();
    EXPECT_EQ(maps.CastersListed(), 1u);
    std::vector<std::uint8_t> read[2];
    ASSERT_TRUE(manager->BeginDrawFrame());
    EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF202020u, 1.0f, 0));
    gfx->SetDefaultRenderStates();
    EXPECT_TRUE(maps.Render(*manager, 0));
    for (std::uint32_t m = 1; m < 3; ++m) {
        CDX11Surface* surface = maps.GetMapSurface(m);
        ASSERT_NE(surface, nullptr);
        EXPECT_TRUE(gfx->PushRenderTargets(&surface, 1, 1, 0, 0));
        shadowgltest::ReadBackSink sink;
        const std::uint32_t row = CReflectiveShadowMapRenderer::kMapSize * 8;
        EXPECT_EQ(gfx->WaitAndReadBackRenderTarget(sink, 0, row), std::uint64_t{row} * CReflectiveShadowMapRenderer::kMapSize);
        gfx->PopRenderTargets(0);
        read[m - 1] = sink.data;
    }
    gfx->EndScene(0);
    manager->EndDrawFrame();
    gfx->SubmitFrame(nullptr);
    EXPECT_TRUE(gfx->IsDispatcherIdle());
    EXPECT_EQ(maps.SlicesDrawn(), 1u);
    for (std::uint32_t m = 0; m < 2; ++m) {
        SCOPED_TRACE(m == 0 ? "normal map" : "colour map");
        std::uint32_t written = 0;
        const std::uint32_t texels = CReflectiveShadowMapRenderer::kMapSize * CReflectiveShadowMapRenderer::kMapSize;
        ASSERT_EQ(read[m].size(), std::size_t{texels} * 8);
        for (std::uint32_t t = 0; t < texels; ++t) {
            std::uint64_t texel = 0;
            std::memcpy(&texel, &read[m][std::size_t{t} * 8], 8);
            written += texel != 0;
        }
        EXPECT_GT(written, 50u);
        EXPECT_LT(written, texels / 2);
    }
    maps.Terminate(manager.get());
    object.jointMatrices = nullptr;
    object.ReleaseResources();
}

} // namespace
