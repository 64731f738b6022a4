// The banner's cloth in the sun's cascades on the OpenGL backend: stage 0's banner takes
// its cloth slot and steps in a breeze, the frame buffer records it through view 0's
// camera, the shadow render system sends it to the cascade worker by its world box and
// the cascade pass has the stage draw its sheet into the first cascade's map, read back
// here (the sheet in the second cascade's too). Without the stage's hooks the map keeps
// its clear value. The same sheet goes to the cube of a casting lamp that reaches it, the
// cube's worker culling it with the actors, and the cube pass has the stage draw it into
// the faces that see it.
#include "engine/shadow/CascadeShadowMapper.h"
#include "engine/shader/ReflectiveShadowMapShader.h"
#include "engine/shader/ShaderFromMemory.h"
#include "engine/shader/StandardMaterialPrograms.h"
#include "game/render/LightManager.h"
#include "game/render/ReflectiveShadowMapRenderer.h"
#include "game/render/RenderManager.h"
#include "game/render/SceneRenderSystems.h"
#include "game/render/ViewManager.h"
#include "game/stage/StageEnvironmentDraw.h"
#include "game/stage/StageObjectDraw.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageResourceManager.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "tests/engine/model/gl/CharacterGlFrame.h"
#include "tests/engine/shadow/gl/ReadBackSink.h"
#include "tests/game/render/gl/ReflectiveShadowMapShadersGl.h"
#include "tests/game/render/gl/ShadowMapGl.h"
#include "tests/game/battle/BattleCollisionScope.h"
#include "tests/game/stage/GimmickStandIns.h"
#include "tests/game/stage/StageZeroObjects.h"
#include "tools/datagen/ShaderLibraries.h"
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

class StageClothShadowGl : public gltest::CharacterGlFrame {
protected:
    StageClothShadowGl() : CharacterGlFrame(64, 64) {}

    void SetUp() override {
        CharacterGlFrame::SetUp();
        if (!IsReady()) return;
        SetLargeMemoryFlag(false);
        ASSERT_TRUE(SystemMemoryBlocks());
        ASSERT_TRUE(SystemHeap::Initialize());
        heapUp = true;
        collision = std::make_unique<BattleCollisionScope>();
        ASSERT_TRUE(collision->IsReady());
        std::int32_t index = -1, flag = -1;
        LoadStageZeroObjects(files, &index, &flag);
        if (HasFatalFailure()) return;
        CStageObjectManager& stage = *GetStageObjectManager();
        banner = index >= 0 ? stage.GetObject(static_cast<std::uint32_t>(index)) : nullptr;
        ASSERT_NE(banner, nullptr);
        // The banner alone casts as cloth here: the flag's pole stands hidden.
        stage.HideObject(*stage.GetObject(static_cast<std::uint32_t>(flag)));
        stage.Start();
        for (int step = 0; step < 10; ++step) stage.StepCloth(1.0f / 60.0f, Vector4{100, 0, 0, 0});

        manager = std::make_unique<CRenderManager>();
        manager->Init();
        manager->AllocDeviceFrameBuffers();
        manager->SetDrawContext(gfx);
        CViewManager::Create();
        CView* view = CViewManager::Get()->GetView(0);
        view->Setup(nullptr);
        // The banner's face from 900 away, a little above it.
        const Vector4 at = banner->centre;
        view->SetEye(Vector4{at.x, at.y + 300.0f, at.z - 900.0f, 1.0f});
        view->SetTarget(at);
        view->Update(false);
        CViewManager::Get()->UpdateCameras();
        lights = std::make_unique<CLightManager>();
        lights->Init();
        lights->UpdateFrame();
        ASSERT_TRUE(shadows.Init());
        shaderSet = gltest::BuildShadowShaderSet(false);
        ASSERT_FALSE(shaderSet.empty());
        ASSERT_TRUE(shadows.LoadShaderSet(manager->GetCascadeShadowMapper(0), shaderSet.data(),
                                          static_cast<std::uint32_t>(shaderSet.size()), 0));
        pointSet = gltest::BuildShadowShaderSet(true);
        ASSERT_FALSE(pointSet.empty());
        ASSERT_TRUE(shadows.LoadShaderSet(manager->GetCubeShadowMapper(0, 0), pointSet.data(),
                                          static_cast<std::uint32_t>(pointSet.size()), 1));
    }
    void TearDown() override {
        RemoveStageShadowCasters();
        CShadowRenderSystem::SetStageModelShadowHooks(SStageModelShadowHooks{});
        shadows.End(manager.get());
        lights.reset();
        if (CViewManager::Get() != nullptr) CViewManager::Destroy();
        manager.reset();
        ReleaseStageObjectDraws();
        CStageObjectManager::Destroy();
        CGimmickManager::Destroy();
        CStageResourceManager::Destroy();
        collision.reset();
        if (heapUp) {
            SystemHeap::Terminate();
            SystemHeap::Reset();
            FreeSystemMemoryBlocks();
            SetLargeMemoryFlag(true);
        }
        CharacterGlFrame::TearDown();
    }

    // One frame: the stage records view 0 into the update buffer, the cascades are asked,
    // built and committed; the draw side renders them and the cascade's map is read back.
    std::vector<float> Frame(std::uint32_t cascade = 0) {
        EXPECT_TRUE(manager->BeginUpdateFrame());
        const fzgl::S_CAMERA* cameras[2] = {CViewManager::Get()->GetCamera(0), nullptr};
        RecordStageObjectFrame(manager->GetUpdateIndex() % kStageFrameBuffers, cameras, 2);
        EXPECT_TRUE(shadows.PrepareView(*manager, lights.get(), 0));
        EXPECT_TRUE(shadows.BuildCascadeLists(*manager, 0));
        (void)shadows.CommitCascadeLists(*manager, 0);
        manager->EndUpdateFrame();
        std::vector<float> texels;
        EXPECT_TRUE(manager->BeginDrawFrame());
        EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF202020u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        CCascadeShadowMapper* mapper = manager->GetCascadeShadowMapper(manager->GetDrawIndex());
        drawn = shadows.RenderShadowPass(*manager, 0, 0, 0, 1);
        texels = gltest::ReadCascadeMap(gfx, mapper, cascade);
        gfx->EndScene(0);
        manager->EndDrawFrame();
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        return texels;
    }
    // One frame of the lamps' cubes: asked, built and committed, slots 0 and 1 drawn and
    // their six faces each read back ([slot][face]); which slot drew anything in `cubeDrawn`.
    std::vector<std::vector<float>> CubeFrame() {
        EXPECT_TRUE(manager->BeginUpdateFrame());
        cubeBuffer = manager->GetUpdateIndex();
        const fzgl::S_CAMERA* cameras[2] = {CViewManager::Get()->GetCamera(0), nullptr};
        RecordStageObjectFrame(cubeBuffer % kStageFrameBuffers, cameras, 2);
        EXPECT_TRUE(shadows.PrepareView(*manager, lights.get(), 0));
        EXPECT_TRUE(shadows.BuildPointLists(*manager, 0));
        (void)shadows.BuildCascadeLists(*manager, 0);
        EXPECT_TRUE(shadows.CommitPointLists(*manager, 0));
        manager->EndUpdateFrame();
        std::vector<std::vector<float>> faces;
        EXPECT_TRUE(manager->BeginDrawFrame());
        EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF202020u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        for (std::uint32_t light = 0; light < 2; ++light) {
            cubeDrawn[light] = shadows.RenderShadowPass(*manager, 0, 1, light, 1);
            const CCubeShadowMapper* mapper = manager->GetCubeShadowMapper(light, manager->GetDrawIndex());
            for (std::uint32_t face = 0; face < CCubeShadowMapper::kFaces; ++face)
                faces.push_back(gltest::ReadCubeFace(gfx, mapper, face));
        }
        gfx->EndScene(0);
        manager->EndDrawFrame();
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        return faces;
    }
    // The faces of slot `light`'s cube that listed cloth in the last cube frame.
    std::uint32_t ClothFaces(std::uint32_t light) const {
        std::uint32_t faces = 0;
        for (std::uint32_t face = 0; face < CCubeShadowMapper::kFaces; ++face)
            faces += shadows.PointClothCastersListed(cubeBuffer, 0, light, face, nullptr) != 0 ? 1u : 0u;
        return faces;
    }
    // The faces of slot `light`'s cube that listed the stage's models, and how many.
    std::uint32_t ModelFaces(std::uint32_t light, std::uint32_t* listed = nullptr) const {
        std::uint32_t faces = 0;
        for (std::uint32_t face = 0; face < CCubeShadowMapper::kFaces; ++face) {
            const std::uint32_t n =
                shadows.StageCastersListed(cubeBuffer, 0, CShadowRenderSystem::kCascades + 6 * light + face, nullptr);
            faces += n != 0 ? 1u : 0u;
            if (listed != nullptr) *listed += n;
        }
        return faces;
    }
    // The stage's cloth casters alone (the far lamp reaches the stage's models).
    static void InstallClothHooks() {
        CShadowRenderSystem::SetStageClothShadowHooks(SStageClothShadowHooks{&ListStageClothCasters, &DrawStageClothShadows});
    }
    // The stage's model casters alone (no cloth).
    static void InstallModelHooks() {
        CShadowRenderSystem::SetStageModelShadowHooks(
            SStageModelShadowHooks{&ListStageModelCasters, &DrawStageModelShadows});
    }
    // The reflective shadow maps set up with the generated programs of its four maps.
    void LoadBounceMaps(CReflectiveShadowMapRenderer& maps) {
        ASSERT_TRUE(maps.Setup());
        ASSERT_TRUE(maps.Initialize(*manager));
        ASSERT_NO_FATAL_FAILURE(rsmgl::GiveMapShaders(maps, gfx));
    }
    // One frame of the maps: the stage records view 0, the light camera's map is asked,
    // built and committed, the maps drawn and the normal map's texels written counted.
    std::uint32_t BounceFrame(CReflectiveShadowMapRenderer& maps) {
        EXPECT_TRUE(manager->BeginUpdateFrame());
        bounceBuffer = manager->GetUpdateIndex();
        const fzgl::S_CAMERA* cameras[2] = {CViewManager::Get()->GetCamera(0), nullptr};
        RecordStageObjectFrame(bounceBuffer % kStageFrameBuffers, cameras, 2);
        EXPECT_TRUE(maps.PrepareView(*manager, lights.get(), 0));
        EXPECT_TRUE(maps.BuildLists(*manager, 0));
        (void)maps.CommitLists(*manager, 0);
        manager->EndUpdateFrame();
        EXPECT_TRUE(manager->BeginDrawFrame());
        EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF202020u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        (void)maps.Render(*manager, 0);
        fzgl::CDX11Surface* surface = maps.GetMapSurface(1);
        EXPECT_NE(surface, nullptr);
        shadowgltest::ReadBackSink sink;
        const std::uint32_t row = CReflectiveShadowMapRenderer::kMapSize * 8;
        if (surface != nullptr && gfx->PushRenderTargets(&surface, 1, 1, 0, 0)) {
            (void)gfx->WaitAndReadBackRenderTarget(sink, 0, row);
            gfx->PopRenderTargets(0);
        }
        gfx->EndScene(0);
        manager->EndDrawFrame();
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        std::uint32_t written = 0;
        for (std::size_t t = 0; t + 8 <= sink.data.size(); t += 8) {
            std::uint64_t texel = 0;
            std::memcpy(&texel, &sink.data[t], 8);
            written += texel != 0;
        }
        return written;
    }
    static std::uint32_t Covered(const std::vector<float>& texels, float clear) {
        return gltest::CoveredTexels(texels, clear);
    }

    SStandInGimmicks gimmickKinds;
    bool heapUp = false;
    std::unique_ptr<BattleCollisionScope> collision;
    SStageZeroFiles files;
    fixtures::Bytes shaderSet, pointSet;
    SStageObject* banner = nullptr;
    std::unique_ptr<CRenderManager> manager;
    std::unique_ptr<CLightManager> lights;
    CShadowRenderSystem shadows;
    bool drawn = false;
    bool cubeDrawn[2] = {};
    std::uint32_t cubeBuffer = 0;
    std::uint32_t bounceBuffer = 0;
};

TEST_F(StageClothShadowGl, TheBannerIsDrawnIntoBothSunCascadesOnlyThroughTheStagesHooks) {
    if (!IsReady()) GTEST_SKIP() << "no OpenGL context";
    // Without the stage's hooks nothing casts: the map holds its clear value.
    const std::vector<float> empty = Frame();
    ASSERT_FALSE(empty.empty());
    EXPECT_FALSE(drawn);
    const float clear = empty[empty.size() / 2];
    EXPECT_EQ(Covered(empty, clear), 0u);
    InstallClothHooks();
    const std::vector<float> map = Frame();
    ASSERT_EQ(map.size(), empty.size());
    EXPECT_TRUE(drawn);
    EXPECT_EQ(shadows.ClothCastersSent(), 1u) << "the banner, once";
    EXPECT_EQ(shadows.ClothCastersDrawn(), 2u) << "the banner in both cascades";
    const std::uint32_t covered = Covered(map, clear);
    EXPECT_GT(covered, 50u) << "the sheet covers a patch of the map";
    EXPECT_LT(covered, map.size() / 2);
    // The second cascade, over a wider reach, holds it too.
    EXPECT_GT(Covered(Frame(1), clear), 50u);
}

// A casting lamp 300 before the banner's face reaches the sheet: the sheet is listed on
// some face of that lamp's cube, and drawn there it covers a patch of those faces; a
// second casting lamp in view 1,600 beyond it, whose reach ends 1,400 short of it, lists
// it on no face and draws nothing. Without the stage's hooks both cubes hold their clear
// value.
TEST_F(StageClothShadowGl, TheBannerIsDrawnIntoTheCubeOfTheLampThatReachesIt) {
    if (!IsReady()) GTEST_SKIP() << "no OpenGL context";
    const Vector4 at = banner->centre;
    for (const Vector4& lamp : {Vector4{at.x, at.y + 100.0f, at.z - 300.0f, 1}, Vector4{at.x + 600.0f, at.y, at.z + 1500.0f, 1}}) {
        const float reach = lamp.z > at.z ? 200.0f : 1000.0f;
        ASSERT_LT(lights->GetPointLights().Add(lamp, {0.6f, 0.6f, 0.6f, 1}, {0, 0, 0, 0}, reach, 1.0f, 0.0f, -1, 1),
                  CPointLightPool::kLights);
    }
    lights->UpdateFrame();
    const std::vector<std::vector<float>> empty = CubeFrame();
    ASSERT_EQ(empty.size(), 2u * CCubeShadowMapper::kFaces);
    ASSERT_FALSE(empty[0].empty());
    EXPECT_EQ(shadows.PointRequests(), 2u);
    EXPECT_EQ(ClothFaces(0) + ClothFaces(1), 0u) << "no hooks, no cloth";
    EXPECT_FALSE(cubeDrawn[0] || cubeDrawn[1]);
    const float clear = empty[0][empty[0].size() / 2];
    for (const std::vector<float>& face : empty) EXPECT_EQ(Covered(face, clear), 0u);
    InstallClothHooks();
    const std::vector<std::vector<float>> faces = CubeFrame();
    ASSERT_EQ(faces.size(), empty.size());
    // Which slot each lamp took follows the visible order: the near one lists the sheet.
    const std::uint32_t near = ClothFaces(0) != 0 ? 0u : 1u;
    EXPECT_GE(ClothFaces(near), 1u) << "the near lamp's cube lists the banner";
    EXPECT_EQ(ClothFaces(1 - near), 0u) << "the far lamp's reach ends short of the banner";
    EXPECT_TRUE(cubeDrawn[near]);
    EXPECT_FALSE(cubeDrawn[1 - near]);
    EXPECT_EQ(shadows.ClothCastersDrawnIntoCubes(), ClothFaces(near)) << "once on each face that listed it";
    std::uint32_t covered[2] = {}, texels = 0;
    for (std::uint32_t f = 0; f < faces.size(); ++f) {
        ASSERT_FALSE(faces[f].empty());
        covered[f / CCubeShadowMapper::kFaces] += Covered(faces[f], clear);
        texels += f / CCubeShadowMapper::kFaces == near ? static_cast<std::uint32_t>(faces[f].size()) : 0u;
    }
    EXPECT_GT(covered[near], 50u) << "the sheet covers a patch of the faces that see it";
    EXPECT_LT(covered[near], texels / 6) << "the sheet, not the whole cube";
    EXPECT_EQ(covered[1 - near], 0u);
}

// The stage's own models cast as its cloth does: with the model hooks alone (no cloth)
// the walls, rocks and pieces the frame buffer records within the shadow range through
// view 0 are sent to the cascade worker by their world boxes and the listed ones drawn
// into the first cascade's map, which holds its clear value without the hooks.
TEST_F(StageClothShadowGl, TheStagesModelsAreDrawnIntoTheSunCascadesThroughTheStagesHooks) {
    if (!IsReady()) GTEST_SKIP() << "no OpenGL context";
    const std::vector<float> empty = Frame();
    ASSERT_FALSE(empty.empty());
    EXPECT_FALSE(drawn);
    const float clear = empty[empty.size() / 2];
    InstallModelHooks();
    const std::vector<float> map = Frame();
    ASSERT_EQ(map.size(), empty.size());
    EXPECT_TRUE(drawn);
    EXPECT_GT(shadows.StageCastersSent(), 0u);
    std::uint32_t listed = 0;
    for (std::uint32_t b = 0; b < CShadowRenderSystem::kFrameBuffers; ++b) listed += shadows.StageCastersListed(b, 0, 0, nullptr);
    EXPECT_GT(listed, 0u) << "the first cascade lists some";
    EXPECT_GT(shadows.StageCastersDrawn(), 0u);
    EXPECT_EQ(shadows.ClothCastersSent(), 0u) << "no cloth hooks";
    EXPECT_GT(Covered(map, clear), 50u) << "the stage's models cover a patch of the map";
    // The stage's display lists hand both kinds over.
    const std::uint64_t models = shadows.StageCastersSent();
    InstallStageShadowCasters();
    (void)Frame();
    EXPECT_EQ(shadows.ClothCastersSent(), 1u);
    EXPECT_EQ(shadows.StageCastersSent(), 2 * models);
}

// The stage's main list: the generated stage's casting objects (class 7) reach the
// reflective shadow map's channel through the model hooks, and the ones it lists are drawn
// by the stage into the maps, whose normal map covers a patch of texels; without the hooks
// the maps keep their clear value.
TEST_F(StageClothShadowGl, TheStagesMainListIsDrawnIntoTheReflectiveShadowMaps) {
    if (!IsReady()) GTEST_SKIP() << "no OpenGL context";
    CReflectiveShadowMapRenderer maps;
    LoadBounceMaps(maps);
    if (HasFatalFailure()) return;
    EXPECT_EQ(BounceFrame(maps), 0u) << "no hooks, no casters";
    EXPECT_EQ(maps.StageCastersSent(), 0u);
    InstallModelHooks();
    const std::uint32_t written = BounceFrame(maps);
    EXPECT_GT(maps.StageCastersSent(), 0u);
    EXPECT_GT(maps.StageCastersListed(bounceBuffer, 0, nullptr), 0u);
    EXPECT_GT(maps.StageCastersDrawn(), 0u);
    EXPECT_GT(written, 50u) << "the stage's objects cover a patch of the normal map";
    EXPECT_EQ(maps.ClothCastersSent(), 0u) << "no cloth hooks";
    maps.Terminate(manager.get());
}

// The banner's sheet in the main list by its class: the generated banner (class 7) is
// sent to the reflective shadow map's channel through the cloth hooks alone and drawn by
// the stage into the maps; given class 4 (the cascades' alone) it is sent nowhere there and
// the maps keep their clear value, as without the hooks.
TEST_F(StageClothShadowGl, TheBannerIsDrawnIntoTheReflectiveShadowMapsByItsShadowClass) {
    if (!IsReady()) GTEST_SKIP() << "no OpenGL context";
    ASSERT_EQ(banner->ShadowClass(), 7);
    CReflectiveShadowMapRenderer maps;
    LoadBounceMaps(maps);
    if (HasFatalFailure()) return;
    EXPECT_EQ(BounceFrame(maps), 0u) << "no hooks, no cloth";
    InstallClothHooks();
    const std::uint32_t written = BounceFrame(maps);
    EXPECT_EQ(maps.ClothCastersSent(), 1u) << "the banner, once";
    EXPECT_EQ(maps.ClothCastersListed(bounceBuffer, 0, nullptr), 1u);
    EXPECT_GT(maps.ClothCastersDrawn(), 0u);
    EXPECT_GT(written, 50u) << "the sheet covers a patch of the normal map";
    EXPECT_EQ(maps.StageCastersSent(), 0u) << "no model hooks";
    // The record's class byte, as a stage file giving the banner class 4 would hold it.
    auto* record = const_cast<std::uint8_t*>(banner->definition);
    const std::uint8_t kept = record[484];
    record[484] = 4;
    ASSERT_EQ(banner->ShadowClass(), 4);
    EXPECT_EQ(BounceFrame(maps), 0u) << "the cascades' alone: nothing in the main list";
    EXPECT_EQ(maps.ClothCastersSent(), 1u);
    EXPECT_EQ(maps.ClothCastersListed(bounceBuffer, 0, nullptr), 0u);
    record[484] = kept;
    maps.Terminate(manager.get());
}

// A casting lamp 300 before the stage's nearest casting object (towards the eye) draws it
// into its cube: some face lists it and the faces that do are covered; a second casting
// lamp high above the field, reaching 200, lists no model and draws nothing.
TEST_F(StageClothShadowGl, TheStagesModelsAreDrawnIntoTheCubeOfTheLampThatReachesThem) {
    if (!IsReady()) GTEST_SKIP() << "no OpenGL context";
    const CStageObjectManager& stage = *GetStageObjectManager();
    const Vector4 eye = CViewManager::Get()->GetCamera(0)->eye;
    const SStageObject* nearest = nullptr;
    float best = 1e30f;
    for (std::uint32_t i = 0; i < stage.GetObjectCount(); ++i) {
        const SStageObject& object = *stage.GetObject(i);
        if ((StageShadowLists(object.ShadowClass()) & kStageCascadeShadowList) == 0 ||
            (object.flags & (SStageObject::kCloth | SStageObject::kHidden)) != 0)
            continue;
        const float dx = object.centre.x - eye.x, dy = object.centre.y - eye.y, dz = object.centre.z - eye.z;
        if (dx * dx + dy * dy + dz * dz < best) best = dx * dx + dy * dy + dz * dz, nearest = &object;
    }
    ASSERT_NE(nearest, nullptr);
    ASSERT_LT(best, 4000.0f * 4000.0f) << "a casting object near the eye";
    const float length = std::sqrt(best);
    const Vector4 c = nearest->centre;
    const Vector4 lamp{c.x + (eye.x - c.x) * 300.0f / length, c.y + (eye.y - c.y) * 300.0f / length,
                       c.z + (eye.z - c.z) * 300.0f / length, 1};
    ASSERT_LT(lights->GetPointLights().Add(lamp, {0.6f, 0.6f, 0.6f, 1}, {0, 0, 0, 0}, 1000.0f, 1.0f, 0.0f, -1, 1),
              CPointLightPool::kLights);
    ASSERT_LT(lights->GetPointLights().Add(Vector4{eye.x, eye.y + 4000.0f, eye.z, 1}, {0.6f, 0.6f, 0.6f, 1},
                                           {0, 0, 0, 0}, 200.0f, 1.0f, 0.0f, -1, 1),
              CPointLightPool::kLights);
    lights->UpdateFrame();
    const std::vector<std::vector<float>> empty = CubeFrame();
    ASSERT_EQ(empty.size(), 2u * CCubeShadowMapper::kFaces);
    ASSERT_FALSE(empty[0].empty());
    const std::uint32_t slots = static_cast<std::uint32_t>(shadows.PointRequests());
    ASSERT_GE(slots, 1u);
    EXPECT_EQ(ModelFaces(0) + ModelFaces(1), 0u) << "no hooks, no models";
    const float clear = empty[0][empty[0].size() / 2];
    InstallModelHooks();
    const std::vector<std::vector<float>> faces = CubeFrame();
    ASSERT_EQ(faces.size(), empty.size());
    // The lamp that lists models is the near one, whichever slot it took.
    const std::uint32_t near = ModelFaces(0) != 0 ? 0u : 1u;
    std::uint32_t listed = 0;
    EXPECT_GE(ModelFaces(near, &listed), 1u) << "the near lamp's cube lists the object";
    EXPECT_EQ(ModelFaces(1 - near), 0u) << "the lamp above the field reaches nothing";
    EXPECT_TRUE(cubeDrawn[near]);
    EXPECT_FALSE(cubeDrawn[1 - near]);
    EXPECT_EQ(shadows.StageCastersDrawnIntoCubes(), listed) << "each listed once on each face that listed it";
    std::uint32_t covered[2] = {};
    for (std::uint32_t f = 0; f < faces.size(); ++f) covered[f / CCubeShadowMapper::kFaces] += Covered(faces[f], clear);
    EXPECT_GT(covered[near], 50u) << "the object covers a patch of the faces that see it";
    EXPECT_EQ(covered[1 - near], 0u);
}

} // namespace
