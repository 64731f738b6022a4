// The render manager's shadow set (its order, its configuration, a release that gives
// back every byte even after a creation that stopped half-way) and the shadow render
// system's cascade request, fitted on the cascade channel's worker and applied to the
// write buffer's mapper.
#include "engine/core/MemoryAllocator.h"
#include "engine/shadow/CascadeShadowMapper.h"
#include "engine/shadow/CubeShadowMapper.h"
#include "engine/shadow/ShadowMapChannel.h"
#include "engine/model/ModelData.h"
#include "game/action/model/MainModelObject.h"
#include "game/main/Main.h"
#include "game/render/LightManager.h"
#include "game/render/ReflectiveShadowMapRenderer.h"
#include "game/render/RenderManager.h"
#include "game/render/SceneRenderSystems.h"
#include "game/render/ViewManager.h"
#include "game/render/CameraManager.h"
#include "game/render/ViewSceneDirector.h"
#include "game/action/core/StatusModuleBase.h"
#include "tests/game/action/ModulelessActor.h"
#include "platform/Thread.h"
#include "tests/game/main/SystemHeapScope.h"
#include "tools/fixtures/HandMeshGroup.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <cmath>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

class RenderShadowSet : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        baseline = UsedBytes();
        device = std::make_unique<fixtures::NullGraphics>(32ull << 20);
        manager = std::make_unique<CRenderManager>();
    }
    void TearDown() override {
        manager.reset();
        device.reset();
        SystemHeapTest::TearDown();
    }
    std::uint32_t Count() const {
        std::uint32_t made = manager->GetCascadeShadowChannel() != nullptr ? 1u : 0u;
        made += manager->GetUniformShadowChannel() != nullptr ? 1u : 0u;
        for (std::uint32_t b = 0; b < CRenderManager::kBuffers; ++b) {
            made += manager->GetCascadeShadowMapper(b) != nullptr ? 1u : 0u;
            made += manager->GetPlainShadowMapper(b) != nullptr ? 1u : 0u;
            made += manager->GetCascadeShadowResult(b) != nullptr ? 1u : 0u;
            made += manager->GetUniformShadowResult(b) != nullptr ? 1u : 0u;
            for (std::uint32_t g = 0; g < CRenderManager::kCubeGroups; ++g) {
                made += manager->GetCubeShadowMapper(g, b) != nullptr ? 1u : 0u;
                made += manager->GetCubeShadowResult(g, b) != nullptr ? 1u : 0u;
            }
        }
        for (std::uint32_t g = 0; g < CRenderManager::kCubeGroups; ++g)
            made += manager->GetCubeShadowChannel(g) != nullptr ? 1u : 0u;
        return made;
    }
    std::uint64_t baseline = 0;
    std::unique_ptr<fixtures::NullGraphics> device;
    std::unique_ptr<CRenderManager> manager;
};

// 7 channels, 21 mappers, 21 results.
constexpr std::uint32_t kWholeSet = 7 + 21 + 21;

TEST_F(RenderShadowSet, InitMakesTheWholeSetConfiguredAndTerminateStopsTheWorkersAndGivesEveryByteBack) {
    manager->Init();
    ASSERT_TRUE(manager->HasShadowSet());
    EXPECT_EQ(Count(), kWholeSet);
    EXPECT_EQ(manager->GetCascadeShadowChannel()->Kind(), fzgl::EShadowChannelKind::kCascade);
    EXPECT_EQ(manager->GetUniformShadowChannel()->Kind(), fzgl::EShadowChannelKind::kUniform);
    for (std::uint32_t g = 0; g < CRenderManager::kCubeGroups; ++g)
        EXPECT_EQ(manager->GetCubeShadowChannel(g)->Kind(), fzgl::EShadowChannelKind::kCube);
    for (std::uint32_t b = 0; b < CRenderManager::kBuffers; ++b) {
        const fzgl::CCascadeShadowMapper* cascade = manager->GetCascadeShadowMapper(b);
        EXPECT_EQ(cascade->m_passCount, 2u);
        EXPECT_EQ(cascade->m_cascadeFit.splitFar[0], 1500.0f);
        for (std::uint32_t i = 1; i < 4; ++i) EXPECT_EQ(cascade->m_cascadeFit.splitFar[i], 6000.0f);
        for (const fzgl::CShadowMapper* m : {static_cast<const fzgl::CShadowMapper*>(cascade),
                                             static_cast<const fzgl::CShadowMapper*>(manager->GetCubeShadowMapper(4, b)),
                                             static_cast<const fzgl::CShadowMapper*>(manager->GetPlainShadowMapper(b))}) {
            EXPECT_EQ(m->m_constantBias, 1.0f);
            EXPECT_EQ(m->m_minSlopeBias, 0.0015f);
            EXPECT_EQ(m->m_slopeBiasScale, -1.0f);
        }
        // The uniform channel's results are the cascade kind's, which it can take.
        EXPECT_TRUE(manager->GetUniformShadowChannel()->BindResult(manager->GetPlainShadowMapper(b),
                                                                   manager->GetUniformShadowResult(b)));
    }
    EXPECT_GT(UsedBytes(), baseline + CRenderManager::kShadowArenaBytes - 1);
    manager->Init();
    EXPECT_EQ(Count(), kWholeSet) << "a second Init remakes the set, it does not add one";

    // The program's error channel carries only what a player is told.
    testing::internal::CaptureStderr();
    manager->Terminate();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Count(), 0u);
    EXPECT_FALSE(manager->HasShadowSet());
    EXPECT_EQ(UsedBytes(), baseline);
}

// An arena too small for the whole set stops the creation at its first failure; what was
// made stays until the release, which gives it all back.
TEST_F(RenderShadowSet, ASetThatFailsHalfWayIsReleasedWhole) {
    std::uint32_t partial = 0;
    for (const std::uint64_t bytes : {std::uint64_t{4} << 10, std::uint64_t{96} << 10, std::uint64_t{256} << 10}) {
        SCOPED_TRACE(bytes);
        EXPECT_FALSE(manager->CreateShadowSet(bytes));
        const std::uint32_t made = Count();
        EXPECT_LT(made, kWholeSet);
        if (made > 0) ++partial;
        manager->ReleaseShadowSet();
        EXPECT_EQ(Count(), 0u);
        EXPECT_EQ(UsedBytes(), baseline);
    }
    EXPECT_GE(partial, 2u) << "the sizes stop the set at different places";
    EXPECT_TRUE(manager->CreateShadowSet());
    EXPECT_EQ(Count(), kWholeSet);
}

class ShadowRequest : public RenderShadowSet {
protected:
    void SetUp() override {
        RenderShadowSet::SetUp();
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
        manager->Init();
        manager->AllocDeviceFrameBuffers();
    }
    void TearDown() override {
        lights.reset();
        CViewManager::Destroy();
        RenderShadowSet::TearDown();
    }
    // One white lamp above the origin that casts, reaching 600: the lamp the stage's
    // casters are listed for on its cube's faces.
    std::uint32_t AddCastingLamp() {
        CPointLightPool& points = lights->GetPointLights();
        const std::uint32_t light = lights->AddPointLight(Vector4{0, 250, 0, 1}, -1, -1, -1, 1);
        points.GetRecord(light).colour = Vector4{1, 1, 1, 1};
        points.GetRecord(light).range = 600.0f;
        points.GetRecord(light).attenuation = Vector4{0, 1, 1, 600.0f * 600.0f};
        lights->UpdateFrame();
        return light;
    }
    // The shadow set and `bounce` made, a casting lamp, and view 0's cascade, cube and
    // main-list requests asked and built in an open update frame (its buffer's index);
    // the caller reads the lists, then ends the frame and lets both go.
    std::uint32_t BuildAllShadowLists(CReflectiveShadowMapRenderer& bounce) {
        EXPECT_TRUE(shadows.Init());
        EXPECT_TRUE(bounce.Setup());
        EXPECT_TRUE(bounce.Initialize(*manager));
        AddCastingLamp();
        EXPECT_TRUE(manager->BeginUpdateFrame());
        EXPECT_TRUE(shadows.PrepareView(*manager, lights.get(), 0));
        EXPECT_TRUE(bounce.PrepareView(*manager, lights.get(), 0));
        EXPECT_TRUE(shadows.BuildCascadeLists(*manager, 0));
        EXPECT_TRUE(shadows.BuildPointLists(*manager, 0));
        EXPECT_TRUE(bounce.BuildLists(*manager, 0));
        return manager->GetUpdateIndex();
    }
    // A caster the actors would list: an axis box around `centre`.
    void AddCaster(const Vector4& centre, CVeskMainModelObject* tag) {
        SShadowCasterRecord* record = manager->GetShadowRecord(1, 0);
        record->boxMin[record->boxCount] = Vector4{centre.x - 40, centre.y, centre.z - 40, 1};
        record->boxMax[record->boxCount] = Vector4{centre.x + 40, centre.y + 180, centre.z + 40, 1};
        ++record->boxCount;
        record->objects[record->objectCount++] = tag;
    }
    std::unique_ptr<CLightManager> lights;
    CShadowRenderSystem shadows;
};

TEST_F(ShadowRequest, TheViewsCascadesAreFittedOnTheWorkerAndAppliedToTheWriteBuffersMapper) {
    ASSERT_GT(lights->GetDirectionalLights().GetPublishedCount(0), 0u);
    auto* const near = reinterpret_cast<CVeskMainModelObject*>(std::uintptr_t{0x10});
    auto* const beside = reinterpret_cast<CVeskMainModelObject*>(std::uintptr_t{0x20});
    auto* const far = reinterpret_cast<CVeskMainModelObject*>(std::uintptr_t{0x30});
    for (int frame = 0; frame < 4; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(manager->BeginUpdateFrame());
        const std::uint32_t b = manager->GetUpdateIndex();
        fzgl::CCascadeShadowMapper* mapper = manager->GetCascadeShadowMapper(b);
        std::memset(mapper->m_cascadeMatrices, 0, sizeof mapper->m_cascadeMatrices);
        AddCaster(Vector4{0, 0, 0, 1}, near);
        AddCaster(Vector4{150, 0, 100, 1}, beside);
        AddCaster(Vector4{0, 0, 90000, 1}, far);
        ASSERT_TRUE(shadows.PrepareView(*manager, lights.get(), 0));
        EXPECT_FALSE(shadows.PrepareView(*manager, lights.get(), 0)) << "one request a view until it is waited for";
        ASSERT_TRUE(shadows.BuildCascadeLists(*manager, 0));
        EXPECT_FALSE(shadows.BuildCascadeLists(*manager, 0)) << "nothing left to wait for";
        const fzgl::CShadowMapChannelResult* result = manager->GetCascadeShadowResult(b);
        EXPECT_EQ(result->m_processedBy, manager->GetCascadeShadowChannel()->WorkerThreadId());
        EXPECT_NE(result->m_processedBy, plat::GetCurrentThreadId());
        // Both near casters shadow the first cascade; the one far beyond the view none.
        const std::uint32_t listed = result->SubMapCasterCount(0);
        EXPECT_EQ(listed, 2u);
        for (std::uint32_t i = 0; i < listed; ++i) EXPECT_NE(result->SubMapCasters(0)[i], far);
        EXPECT_NE(mapper->m_cascadeMatrices[0].m[0][0], 0.0f) << "the worker's fit applied to the mapper";
        manager->EndUpdateFrame();
    }
    EXPECT_EQ(shadows.Requests(), 4u);
    EXPECT_EQ(shadows.Applied(), 4u);
    EXPECT_EQ(shadows.CastersSent(), 12u) << "each frame's record is sent once";
    EXPECT_EQ(shadows.CastersListed(0), 8u);
    EXPECT_EQ(manager->GetCascadeShadowChannel()->Processed(), 4u);
}

// Six visible lamps, five of them casting: the first four casters and the last caster get
// the five cubes, in visible order, and the frame's shadow value says five.
TEST_F(ShadowRequest, TheFirstFiveCastingPointLightsAreFittedOnTheCubeWorkers) {
    CPointLightPool& points = lights->GetPointLights();
    for (std::uint32_t i = 0; i < 6; ++i) {
        const std::uint32_t shadow = i == 4 ? 0u : 1u;
        const std::uint32_t light =
            lights->AddPointLight(Vector4{-200.0f + 80.0f * static_cast<float>(i), 250, 0, 1}, -1, -1, -1, shadow);
        points.GetRecord(light).colour = Vector4{1, 1, 1, 1};
        points.GetRecord(light).range = 600.0f;
        points.GetRecord(light).attenuation = Vector4{0, 1, 1, 600.0f * 600.0f};
    }
    lights->UpdateFrame();
    ASSERT_EQ(points.GetVisible(0, 0).attenuation.w, 600.0f * 600.0f) << "a lamp that reaches the caster";
    std::uint32_t casting = 0;
    for (std::uint32_t i = 0; i < points.GetVisibleCount(0); ++i) casting += points.GetVisibleShadowFlag(0, i) != 0;
    ASSERT_GE(casting, 5u);
    ASSERT_TRUE(manager->BeginUpdateFrame());
    const std::uint32_t b = manager->GetUpdateIndex();
    AddCaster(Vector4{0, 0, 0, 1}, reinterpret_cast<CVeskMainModelObject*>(std::uintptr_t{0x10}));
    ASSERT_TRUE(shadows.PrepareView(*manager, lights.get(), 0));
    EXPECT_TRUE(shadows.BuildCascadeLists(*manager, 0));
    EXPECT_TRUE(shadows.BuildPointLists(*manager, 0));
    EXPECT_FALSE(shadows.BuildPointLists(*manager, 0)) << "nothing left to wait for";
    manager->EndUpdateFrame();
    EXPECT_EQ(shadows.PointRequests(), 5u);
    for (std::uint32_t k = 0; k < CRenderManager::kCubeGroups; ++k) {
        EXPECT_EQ(manager->GetCubeShadowChannel(k)->Processed(), 1u) << k;
        EXPECT_EQ(manager->GetCubeShadowResult(k, b)->m_processedBy, manager->GetCubeShadowChannel(k)->WorkerThreadId());
    }
    EXPECT_GT(shadows.PointCastersListed(), 0u) << "the caster under the lamps shadows some cube face";
    ASSERT_TRUE(manager->BeginDrawFrame());
    EXPECT_EQ(manager->GetShadowValue(), 5u);
    manager->EndDrawFrame();
}

// Without what a request needs nothing is asked of the worker, so nothing is waited for.
TEST_F(ShadowRequest, NothingIsAskedOrWaitedForWithoutAWriteBufferASunOrAShadowSet) {
    EXPECT_FALSE(shadows.PrepareView(*manager, lights.get(), 0)) << "no write buffer";
    ASSERT_TRUE(manager->BeginUpdateFrame());
    EXPECT_FALSE(shadows.PrepareView(*manager, nullptr, 0)) << "no light manager";
    EXPECT_FALSE(shadows.PrepareView(*manager, lights.get(), 2)) << "no such view";
    CLightManager dark;
    EXPECT_FALSE(shadows.PrepareView(*manager, &dark, 0)) << "no published sun";
    manager->EndUpdateFrame();
    manager->Terminate();
    ASSERT_TRUE(manager->BeginUpdateFrame());
    EXPECT_FALSE(shadows.PrepareView(*manager, lights.get(), 0)) << "no shadow set";
    EXPECT_FALSE(shadows.BuildCascadeLists(*manager, 0));
    shadows.WaitPending(*manager);
    manager->EndUpdateFrame();
    EXPECT_EQ(shadows.Requests(), 0u);
}

} // namespace

namespace {

// The actors measure their distance to the view (which picks their shadow casters) from
// the camera the step records with: the view manager's, while the view is shown.
TEST_F(ShadowRequest, TheViewCameraPositionIsTheViewManagersWhileTheViewIsShown) {
    float at[4] = {};
    ASSERT_TRUE(manager->GetViewCameraPosition(0, at));
    EXPECT_EQ(at[0], 0.0f);
    EXPECT_EQ(at[1], 300.0f);
    EXPECT_EQ(at[2], -800.0f);
    EXPECT_FALSE(manager->GetViewCameraPosition(1, at)) << "the second view is off";
}

} // namespace

namespace {

// An actor's body of one opaque mesh, as the coordinators read it.
struct OneMeshBody {
    OneMeshBody() {
        skeleton.posedCount = 1;
        hand.Group()->skeleton = &skeleton;
        object.modelData = hand.Data();
    }
    ~OneMeshBody() { object.modelData = nullptr; }
    fzgl::S_MODEL_MESH mesh{};
    fzgl::S_MODEL_SKELETON skeleton{};
    fixtures::HandMeshGroup hand{&mesh, 1, 1};
    CVeskMainModelObject object;
};

// The casters the worker listed for each cascade are what the draw buffer's categories
// 9 + c hold: the near body in cascade 0, the one past 1,500 in cascade 1 only. Each
// entry draws the joints its body was posed with in that update frame, though the next
// update has reserved the body's next joint array by the time the lists are drawn.
TEST_F(ShadowRequest, TheListedCastersAreCommittedIntoTheCascadeCategoriesOfTheWriteBuffer) {
    ASSERT_TRUE(shadows.Init());
    OneMeshBody near, distant;
    Matrix44 posed[2], next[2];
    near.object.jointMatrices = &posed[0];
    distant.object.jointMatrices = &posed[1];
    ASSERT_TRUE(manager->BeginUpdateFrame());
    AddCaster(Vector4{0, 0, 0, 1}, &near.object);
    AddCaster(Vector4{0, 0, 2600, 1}, &distant.object);
    ASSERT_TRUE(shadows.PrepareView(*manager, lights.get(), 0));
    EXPECT_FALSE(shadows.CommitCascadeLists(*manager, 0)) << "nothing built yet";
    ASSERT_TRUE(shadows.BuildCascadeLists(*manager, 0));
    const fzgl::CShadowMapChannelResult* result = manager->GetCascadeShadowResult(manager->GetUpdateIndex());
    const std::uint32_t first = result->SubMapCasterCount(0), second = result->SubMapCasterCount(1);
    ASSERT_GE(first, 1u);
    ASSERT_GE(second, 1u);
    EXPECT_TRUE(shadows.CommitCascadeLists(*manager, 0));
    EXPECT_FALSE(shadows.CommitCascadeLists(*manager, 0)) << "one commit a build";
    manager->EndUpdateFrame();
    EXPECT_EQ(shadows.CastersCommitted(), std::uint64_t{first} + second);
    near.object.jointMatrices = &next[0];
    distant.object.jointMatrices = &next[1];

    ASSERT_TRUE(manager->BeginDrawFrame());
    const std::uint32_t d = manager->GetDrawIndex();
    for (std::uint32_t c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        EXPECT_TRUE(manager->CategoryHasEntries(0, CShadowRenderSystem::kActorCascadeCategory + c));
        const auto* list = manager->GetCategoryListOf<fzgl::CClothHairModelObject>(
            0, CShadowRenderSystem::kActorCascadeCategory + c);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->opaqueCount[d], c == 0 ? first : second);
        for (std::uint32_t i = 0; i < list->opaqueCount[d]; ++i) {
            const fzgl::S_MODEL_OBJECT* object = list->opaqueEntries[d][i].drawState->object;
            const fzgl::S_MODEL_OBJECT* nearBody = &near.object;
            const fzgl::S_MODEL_OBJECT* distantBody = &distant.object;
            EXPECT_TRUE(object == nearBody || object == distantBody);
            EXPECT_EQ(list->opaqueEntries[d][i].drawState->joints, object == nearBody ? &posed[0] : &posed[1]);
            EXPECT_EQ(list->opaqueEntries[d][i].drawState->jointCount, 1u);
            if (c == 0 && first == 1) {
                EXPECT_EQ(object, nearBody);
            }
        }
    }
    EXPECT_FALSE(manager->CategoryHasEntries(1, CShadowRenderSystem::kActorCascadeCategory)) << "view 1 built none";
    manager->EndDrawFrame();
    shadows.End(manager.get());
}

// The stage's cloth casters (kind 5): the stage names a banner beside the body and one far
// beyond the view. The cascade worker culls them with the actors: the near banner is in
// the first cascade's cloth list of the write buffer, the far one in none, and neither
// reaches the actors' categories, which keep the body alone. A frame without the stage's
// hooks lists no cloth.
std::uint32_t g_clothCasterCalls = 0;
std::uint32_t ScriptedClothCasters(std::uint32_t, std::uint32_t view, SStageClothCaster* out, std::uint32_t capacity) {
    ++g_clothCasterCalls;
    if (view != 0 || capacity < 2) return 0;
    out[0] = SStageClothCaster{{100, 0, -20, 1}, {250, 300, 20, 1}};
    out[1] = SStageClothCaster{{0, 0, 90000, 1}, {150, 300, 90040, 1}};
    return 2;
}

TEST_F(ShadowRequest, TheStagesClothCastersListedByACascadeAreKeptForTheStageToDraw) {
    ASSERT_TRUE(shadows.Init());
    OneMeshBody body;
    Matrix44 posed[1];
    body.object.jointMatrices = &posed[0];
    CShadowRenderSystem::SetStageClothShadowHooks(SStageClothShadowHooks{&ScriptedClothCasters, nullptr});
    ASSERT_TRUE(manager->BeginUpdateFrame());
    const std::uint32_t b = manager->GetUpdateIndex();
    AddCaster(Vector4{0, 0, 0, 1}, &body.object);
    ASSERT_TRUE(shadows.PrepareView(*manager, lights.get(), 0));
    ASSERT_TRUE(shadows.BuildCascadeLists(*manager, 0));
    EXPECT_EQ(g_clothCasterCalls, 1u);
    EXPECT_EQ(shadows.ClothCastersSent(), 2u);
    const std::uint8_t* listed = nullptr;
    ASSERT_EQ(shadows.ClothCastersListed(b, 0, 0, &listed), 1u) << "the near banner, not the far one";
    EXPECT_EQ(listed[0], 0u);
    // The second cascade reaches past the first: the banner may be in it too, the far one never.
    for (std::uint32_t i = 0; i < shadows.ClothCastersListed(b, 0, 1, &listed); ++i) EXPECT_EQ(listed[i], 0u);
    EXPECT_EQ(shadows.ClothCastersListed(b, 1, 0, nullptr), 0u) << "view 1 asked nothing";
    EXPECT_TRUE(shadows.CommitCascadeLists(*manager, 0));
    manager->EndUpdateFrame();
    ASSERT_TRUE(manager->BeginDrawFrame());
    const auto* actors =
        manager->GetCategoryListOf<fzgl::CClothHairModelObject>(0, CShadowRenderSystem::kActorCascadeCategory);
    ASSERT_NE(actors, nullptr);
    ASSERT_EQ(actors->opaqueCount[manager->GetDrawIndex()], 1u) << "the body alone";
    EXPECT_EQ(actors->opaqueEntries[manager->GetDrawIndex()][0].drawState->object,
              static_cast<const fzgl::S_MODEL_OBJECT*>(&body.object));
    manager->EndDrawFrame();
    CShadowRenderSystem::SetStageClothShadowHooks(SStageClothShadowHooks{});
    for (std::uint32_t frame = 0; frame < CShadowRenderSystem::kFrameBuffers; ++frame) {
        ASSERT_TRUE(manager->BeginUpdateFrame());
        AddCaster(Vector4{0, 0, 0, 1}, &body.object);
        ASSERT_TRUE(shadows.PrepareView(*manager, lights.get(), 0));
        ASSERT_TRUE(shadows.BuildCascadeLists(*manager, 0));
        EXPECT_EQ(shadows.ClothCastersListed(manager->GetUpdateIndex(), 0, 0, nullptr), 0u) << "no hooks, no cloth";
        manager->EndUpdateFrame();
        ASSERT_TRUE(manager->BeginDrawFrame());
        manager->EndDrawFrame();
    }
    EXPECT_EQ(g_clothCasterCalls, 1u);
    shadows.End(manager.get());
}

// While a player's scene lighting is fully in, the director lets the view's shadows go:
// the stage's cloth casters are not sent; once the light fades back they are again.
TEST_F(ShadowRequest, TheClothCastersFollowTheDirectorsShadowSwitch) {
    ASSERT_TRUE(shadows.Init());
    CViewSceneDirector::Create();
    CViewSceneDirector& director = *CViewSceneDirector::GetInstance();
    director.Initialize();
    CCameraManager::Create();
    CCameraManager::Get()->Begin();
    CCameraManager::Get()->RequestMotionView(0);
    UpdateCameraManager();
    ModulelessActor playerActor;
    CVeskModuleStatusBase player;
    player.SetIdentity(&playerActor, 2, 41, 0);
    player.SetState(1ull << 0);
    const SSceneLightList list{};
    const auto frame = [&](bool lit) {
        if (lit) director.PostEvent(&player, &list, CViewSceneDirector::kSceneLight);
        director.ProcessEvents();
        ASSERT_TRUE(manager->BeginUpdateFrame());
        ASSERT_TRUE(shadows.PrepareView(*manager, lights.get(), 0));
        ASSERT_TRUE(shadows.BuildCascadeLists(*manager, 0));
        manager->EndUpdateFrame();
        ASSERT_TRUE(manager->BeginDrawFrame());
        manager->EndDrawFrame();
    };
    CShadowRenderSystem::SetStageClothShadowHooks(SStageClothShadowHooks{&ScriptedClothCasters, nullptr});
    for (int i = 0; i < 19; ++i) frame(true);
    EXPECT_EQ(shadows.ClothCastersSent(), 2u * 19u) << "fading in, the shadows are kept";
    frame(true);
    ASSERT_FALSE(director.KeepsShadows(0));
    EXPECT_EQ(shadows.ClothCastersSent(), 2u * 19u) << "fully in: none sent";
    director.PostEvent(&player, nullptr, CViewSceneDirector::kSceneLightEnd);
    frame(false);
    EXPECT_EQ(shadows.ClothCastersSent(), 2u * 20u) << "fading back, kept again";
    CShadowRenderSystem::SetStageClothShadowHooks(SStageClothShadowHooks{});
    shadows.End(manager.get());
    CCameraManager::Get()->End();
    CCameraManager::Destroy();
    CViewSceneDirector::Destroy();
}

// The lamps' listed casters go into categories 14 + 6k + s: the body under five casting
// lamps is in some face of each of their cubes, and no face of a sixth cube exists.
TEST_F(ShadowRequest, TheCubeFacesListedCastersAreCommittedIntoThePointCategories) {
    ASSERT_TRUE(shadows.Init());
    CPointLightPool& points = lights->GetPointLights();
    for (std::uint32_t i = 0; i < 5; ++i) {
        const std::uint32_t light =
            lights->AddPointLight(Vector4{-200.0f + 100.0f * static_cast<float>(i), 250, 0, 1}, -1, -1, -1, 1);
        points.GetRecord(light).colour = Vector4{1, 1, 1, 1};
        points.GetRecord(light).range = 600.0f;
        points.GetRecord(light).attenuation = Vector4{0, 1, 1, 600.0f * 600.0f};
    }
    lights->UpdateFrame();
    OneMeshBody body;
    ASSERT_TRUE(manager->BeginUpdateFrame());
    const std::uint32_t b = manager->GetUpdateIndex();
    AddCaster(Vector4{0, 0, 0, 1}, &body.object);
    ASSERT_TRUE(shadows.PrepareView(*manager, lights.get(), 0));
    EXPECT_FALSE(shadows.CommitPointLists(*manager, 0)) << "nothing built yet";
    ASSERT_TRUE(shadows.BuildPointLists(*manager, 0));
    std::uint32_t listed[5][6] = {};
    for (std::uint32_t k = 0; k < 5; ++k)
        for (std::uint32_t s = 0; s < 6; ++s) listed[k][s] = manager->GetCubeShadowResult(k, b)->SubMapCasterCount(s);
    EXPECT_TRUE(shadows.CommitPointLists(*manager, 0));
    manager->EndUpdateFrame();

    ASSERT_TRUE(manager->BeginDrawFrame());
    for (std::uint32_t k = 0; k < 5; ++k) {
        std::uint32_t faces = 0;
        for (std::uint32_t s = 0; s < 6; ++s) {
            SCOPED_TRACE(testing::Message() << "light " << k << " face " << s);
            const std::uint32_t category = CShadowRenderSystem::kActorPointCategory + 6 * k + s;
            EXPECT_EQ(manager->CategoryHasEntries(0, category), listed[k][s] > 0);
            faces += listed[k][s] > 0;
        }
        EXPECT_GE(faces, 1u) << "light " << k << " shadows the body on some face";
    }
    manager->EndDrawFrame();
    shadows.End(manager.get());
}

// The stage's cloth casters go to the cubes too: under one casting lamp the near banner
// of the scripted stage is on some face of the lamp's cube list and the far one on none;
// the stage is asked once for the view, for the cascades and the cube alike.
TEST_F(ShadowRequest, TheStagesClothCastersListedByACubeFaceAreKeptForTheStageToDraw) {
    ASSERT_TRUE(shadows.Init());
    AddCastingLamp();
    OneMeshBody body;
    g_clothCasterCalls = 0;
    CShadowRenderSystem::SetStageClothShadowHooks(SStageClothShadowHooks{&ScriptedClothCasters, nullptr});
    ASSERT_TRUE(manager->BeginUpdateFrame());
    const std::uint32_t b = manager->GetUpdateIndex();
    AddCaster(Vector4{0, 0, 0, 1}, &body.object);
    ASSERT_TRUE(shadows.PrepareView(*manager, lights.get(), 0));
    ASSERT_TRUE(shadows.BuildPointLists(*manager, 0));
    (void)shadows.BuildCascadeLists(*manager, 0);
    EXPECT_EQ(g_clothCasterCalls, 1u);
    std::uint32_t faces = 0;
    for (std::uint32_t face = 0; face < 6; ++face) {
        const std::uint8_t* listed = nullptr;
        const std::uint32_t count = shadows.PointClothCastersListed(b, 0, 0, face, &listed);
        for (std::uint32_t i = 0; i < count; ++i) EXPECT_EQ(listed[i], 0u) << "the far banner on face " << face;
        faces += count != 0 ? 1u : 0u;
        EXPECT_EQ(shadows.PointClothCastersListed(b, 0, 1, face, nullptr), 0u) << "no second lamp";
    }
    EXPECT_GE(faces, 1u) << "the near banner is on some face of the lamp's cube";
    EXPECT_EQ(shadows.PointClothCastersListed(b, 0, 0, 6, nullptr), 0u) << "a cube has six faces";
    manager->EndUpdateFrame();
    CShadowRenderSystem::SetStageClothShadowHooks(SStageClothShadowHooks{});
    shadows.End(manager.get());
}

// The stage's model casters (kind 4) beside its cloth: the scripted stage offers a wall
// beside the body, one far beyond the view and every further record it is given room for.
// The system asks for at most 256 a view, once for the cascades and the cube together;
// the cascade and the lamp's cube list the near wall (caster 0) and nothing far, in the
// model lists of the write buffer, apart from the cloth's (whose caster 0 is the near
// banner). A stage without model hooks lists none.
std::uint32_t g_modelCasterCalls = 0, g_modelCapacity = 0;
std::uint32_t ScriptedModelCasters(std::uint32_t, std::uint32_t view, SStageCasterBox* out, std::uint32_t capacity) {
    ++g_modelCasterCalls;
    g_modelCapacity = capacity;
    if (view != 0 || capacity < 2) return 0;
    out[0] = SStageCasterBox{{-200, 0, -40, 1}, {-100, 300, 40, 1}};
    for (std::uint32_t i = 1; i < capacity; ++i) out[i] = SStageCasterBox{{0, 0, 90000, 1}, {150, 300, 90040, 1}};
    return capacity + 1;
}

TEST_F(ShadowRequest, TheStagesModelCastersListedByTheCascadesAndTheCubesAreKeptForTheStageToDraw) {
    ASSERT_TRUE(shadows.Init());
    AddCastingLamp();
    OneMeshBody body;
    g_clothCasterCalls = g_modelCasterCalls = 0;
    CShadowRenderSystem::SetStageClothShadowHooks(SStageClothShadowHooks{&ScriptedClothCasters, nullptr});
    CShadowRenderSystem::SetStageModelShadowHooks(SStageModelShadowHooks{&ScriptedModelCasters, nullptr});
    ASSERT_TRUE(manager->BeginUpdateFrame());
    const std::uint32_t b = manager->GetUpdateIndex();
    AddCaster(Vector4{0, 0, 0, 1}, &body.object);
    ASSERT_TRUE(shadows.PrepareView(*manager, lights.get(), 0));
    ASSERT_TRUE(shadows.BuildCascadeLists(*manager, 0));
    ASSERT_TRUE(shadows.BuildPointLists(*manager, 0));
    EXPECT_EQ(g_modelCasterCalls, 1u) << "once for the view";
    EXPECT_EQ(g_modelCapacity, CShadowRenderSystem::kStageCasters);
    EXPECT_GT(shadows.StageCastersSent(), 0u);
    const std::uint16_t* listed = nullptr;
    ASSERT_EQ(shadows.StageCastersListed(b, 0, 0, &listed), 1u) << "the near wall in the first cascade";
    EXPECT_EQ(listed[0], 0u);
    const std::uint8_t* cloth = nullptr;
    ASSERT_EQ(shadows.ClothCastersListed(b, 0, 0, &cloth), 1u) << "the banner stays the cloth's";
    EXPECT_EQ(cloth[0], 0u);
    std::uint32_t faces = 0;
    for (std::uint32_t face = 0; face < 6; ++face) {
        const std::uint32_t list = CShadowRenderSystem::kCascades + face;
        const std::uint32_t count = shadows.StageCastersListed(b, 0, list, &listed);
        for (std::uint32_t i = 0; i < count; ++i) EXPECT_EQ(listed[i], 0u) << "a far wall on face " << face;
        faces += count != 0 ? 1u : 0u;
        EXPECT_EQ(shadows.StageCastersListed(b, 0, list + 6, nullptr), 0u) << "no second lamp";
    }
    EXPECT_GE(faces, 1u) << "the near wall is on some face of the lamp's cube";
    EXPECT_EQ(shadows.StageCastersListed(b, 0, CShadowRenderSystem::kCasterLists, nullptr), 0u);
    EXPECT_EQ(shadows.StageCastersListed(b, 1, 0, nullptr), 0u) << "view 1 asked nothing";
    manager->EndUpdateFrame();
    CShadowRenderSystem::SetStageModelShadowHooks(SStageModelShadowHooks{});
    ASSERT_TRUE(manager->BeginDrawFrame());
    manager->EndDrawFrame();
    ASSERT_TRUE(manager->BeginUpdateFrame());
    AddCaster(Vector4{0, 0, 0, 1}, &body.object);
    ASSERT_TRUE(shadows.PrepareView(*manager, lights.get(), 0));
    ASSERT_TRUE(shadows.BuildCascadeLists(*manager, 0));
    ASSERT_TRUE(shadows.BuildPointLists(*manager, 0));
    EXPECT_EQ(shadows.StageCastersListed(manager->GetUpdateIndex(), 0, 0, nullptr), 0u) << "no hooks, no walls";
    EXPECT_EQ(shadows.ClothCastersListed(manager->GetUpdateIndex(), 0, 0, nullptr), 1u);
    manager->EndUpdateFrame();
    CShadowRenderSystem::SetStageClothShadowHooks(SStageClothShadowHooks{});
    EXPECT_EQ(g_modelCasterCalls, 1u);
    shadows.End(manager.get());
}

// A crowded battle: the actors fill the cascades' record (255, as many as they list) far
// beyond the view, the stage adds its banners and its 256 model casters, the near wall
// last of them. The request has room for all: the wall is listed in the first cascade
// and on some face of the lamp's cube, the banner in the cascade's cloth list.
std::uint32_t CrowdedModelCasters(std::uint32_t, std::uint32_t view, SStageCasterBox* out, std::uint32_t capacity) {
    if (view != 0 || capacity == 0) return 0;
    for (std::uint32_t i = 0; i + 1 < capacity; ++i) out[i] = SStageCasterBox{{0, 0, 90000, 1}, {150, 300, 90040, 1}};
    out[capacity - 1] = SStageCasterBox{{-200, 0, -40, 1}, {-100, 300, 40, 1}};
    return capacity;
}

TEST_F(ShadowRequest, ACrowdedBattlesRequestStillTakesEveryStageCaster) {
    ASSERT_TRUE(shadows.Init());
    AddCastingLamp();
    OneMeshBody body;
    CShadowRenderSystem::SetStageClothShadowHooks(SStageClothShadowHooks{&ScriptedClothCasters, nullptr});
    CShadowRenderSystem::SetStageModelShadowHooks(SStageModelShadowHooks{&CrowdedModelCasters, nullptr});
    ASSERT_TRUE(manager->BeginUpdateFrame());
    const std::uint32_t b = manager->GetUpdateIndex();
    for (std::uint32_t i = 0; i + 1 < SShadowCasterRecord::kCapacity; ++i)
        AddCaster(Vector4{static_cast<float>(i) * 100.0f, 0, 90000, 1}, &body.object);
    ASSERT_TRUE(shadows.PrepareView(*manager, lights.get(), 0));
    ASSERT_TRUE(shadows.BuildCascadeLists(*manager, 0));
    ASSERT_TRUE(shadows.BuildPointLists(*manager, 0));
    EXPECT_EQ(shadows.CastersSent(), 2u * (SShadowCasterRecord::kCapacity - 1)) << "the cascade's and the cube's";
    EXPECT_EQ(shadows.StageCastersSent(), 2u * CShadowRenderSystem::kStageCasters);
    EXPECT_EQ(shadows.ClothCastersSent(), 4u);
    const std::uint16_t* listed = nullptr;
    ASSERT_EQ(shadows.StageCastersListed(b, 0, 0, &listed), 1u) << "the near wall in the first cascade";
    EXPECT_EQ(listed[0], CShadowRenderSystem::kStageCasters - 1);
    EXPECT_EQ(shadows.ClothCastersListed(b, 0, 0, nullptr), 1u);
    std::uint32_t faces = 0;
    for (std::uint32_t face = 0; face < 6; ++face)
        faces += shadows.StageCastersListed(b, 0, CShadowRenderSystem::kCascades + face, nullptr);
    EXPECT_GE(faces, 1u) << "the near wall on the lamp's cube";
    manager->EndUpdateFrame();
    CShadowRenderSystem::SetStageModelShadowHooks(SStageModelShadowHooks{});
    CShadowRenderSystem::SetStageClothShadowHooks(SStageClothShadowHooks{});
    shadows.End(manager.get());
}

// Where a stage model casts by its record's shadow class: 1..3 the main list alone (the
// reflective shadow map's), 4..6 the sun's cascades and the lamps' cubes alone, 7..9 both,
// 0 and the classes past 9 nowhere. Caster i is the same near wall with the class of row i.
struct SClassRow {
    std::int32_t shadowClass;
    bool main, cascades;
};
constexpr SClassRow kClassRows[] = {{0, false, false}, {1, true, false},  {3, true, false},
                                    {4, false, true},  {6, false, true},  {7, true, true},
                                    {9, true, true},   {10, false, false}, {-1, false, false}};
constexpr std::uint32_t kClassCount = sizeof kClassRows / sizeof kClassRows[0];
std::uint32_t ClassedModelCasters(std::uint32_t, std::uint32_t view, SStageCasterBox* out, std::uint32_t capacity) {
    if (view != 0 || capacity < kClassCount) return 0;
    for (std::uint32_t i = 0; i < kClassCount; ++i)
        out[i] = SStageCasterBox{{-200, 0, -40, 1}, {-100, 300, 40, 1}, StageShadowLists(kClassRows[i].shadowClass)};
    return kClassCount;
}

TEST_F(ShadowRequest, AStageModelsShadowClassSendsItToTheMainListTheCascadesOrBoth) {
    CShadowRenderSystem::SetStageModelShadowHooks(SStageModelShadowHooks{&ClassedModelCasters, nullptr});
    CReflectiveShadowMapRenderer bounce;
    const std::uint32_t b = BuildAllShadowLists(bounce);
    ASSERT_FALSE(HasFailure());
    bool inCascade[kClassCount] = {}, onCube[kClassCount] = {}, inMain[kClassCount] = {};
    const std::uint16_t* listed = nullptr;
    for (std::uint32_t i = 0, n = shadows.StageCastersListed(b, 0, 0, &listed); i < n; ++i) inCascade[listed[i]] = true;
    for (std::uint32_t face = 0; face < 6; ++face)
        for (std::uint32_t i = 0, n = shadows.StageCastersListed(b, 0, CShadowRenderSystem::kCascades + face, &listed);
             i < n; ++i)
            onCube[listed[i]] = true;
    for (std::uint32_t i = 0, n = bounce.StageCastersListed(b, 0, &listed); i < n; ++i) inMain[listed[i]] = true;
    for (std::uint32_t i = 0; i < kClassCount; ++i) {
        SCOPED_TRACE(kClassRows[i].shadowClass);
        EXPECT_EQ(inMain[i], kClassRows[i].main) << "the reflective shadow map's main list";
        EXPECT_EQ(inCascade[i], kClassRows[i].cascades) << "the sun's first cascade";
        EXPECT_EQ(onCube[i], kClassRows[i].cascades) << "the lamp's cube";
    }
    manager->EndUpdateFrame();
    CShadowRenderSystem::SetStageModelShadowHooks(SStageModelShadowHooks{});
    bounce.Terminate(manager.get());
    shadows.End(manager.get());
}

// The stage's cloth casts by its record's class as its models do: cloth caster i is the
// near banner with the class of row i (the first eight rows, as many as the cloth lists hold).
constexpr std::uint32_t kClothClassCount = CShadowRenderSystem::kClothCasters;
static_assert(kClothClassCount <= kClassCount);
std::uint32_t ClassedClothCasters(std::uint32_t, std::uint32_t view, SStageClothCaster* out, std::uint32_t capacity) {
    if (view != 0 || capacity < kClothClassCount) return 0;
    for (std::uint32_t i = 0; i < kClothClassCount; ++i)
        out[i] = SStageClothCaster{{100, 0, -20, 1}, {250, 300, 20, 1}, StageShadowLists(kClassRows[i].shadowClass)};
    return kClothClassCount;
}

TEST_F(ShadowRequest, AStageClothsShadowClassSendsItToTheMainListTheCascadesOrBoth) {
    CShadowRenderSystem::SetStageClothShadowHooks(SStageClothShadowHooks{&ClassedClothCasters, nullptr});
    CReflectiveShadowMapRenderer bounce;
    const std::uint32_t b = BuildAllShadowLists(bounce);
    ASSERT_FALSE(HasFailure());
    bool inCascade[kClothClassCount] = {}, onCube[kClothClassCount] = {}, inMain[kClothClassCount] = {};
    const std::uint8_t* listed = nullptr;
    for (std::uint32_t i = 0, n = shadows.ClothCastersListed(b, 0, 0, &listed); i < n; ++i) inCascade[listed[i]] = true;
    for (std::uint32_t face = 0; face < 6; ++face)
        for (std::uint32_t i = 0, n = shadows.PointClothCastersListed(b, 0, 0, face, &listed); i < n; ++i)
            onCube[listed[i]] = true;
    for (std::uint32_t i = 0, n = bounce.ClothCastersListed(b, 0, &listed); i < n; ++i) inMain[listed[i]] = true;
    std::uint32_t main = 0, cascades = 0;
    for (std::uint32_t i = 0; i < kClothClassCount; ++i) {
        SCOPED_TRACE(kClassRows[i].shadowClass);
        EXPECT_EQ(inMain[i], kClassRows[i].main) << "the reflective shadow map's main list";
        EXPECT_EQ(inCascade[i], kClassRows[i].cascades) << "the sun's first cascade";
        EXPECT_EQ(onCube[i], kClassRows[i].cascades) << "the lamp's cube";
        main += kClassRows[i].main ? 1u : 0u;
        cascades += kClassRows[i].cascades ? 1u : 0u;
    }
    EXPECT_EQ(bounce.ClothCastersSent(), main);
    EXPECT_EQ(shadows.ClothCastersSent(), 2u * cascades) << "to the cascade channel and the lamp's";
    EXPECT_EQ(bounce.StageCastersListed(b, 0, nullptr), 0u) << "the cloth is no model caster";
    manager->EndUpdateFrame();
    CShadowRenderSystem::SetStageClothShadowHooks(SStageClothShadowHooks{});
    bounce.Terminate(manager.get());
    shadows.End(manager.get());
}

// The cascade size is the first creation's for the rest of the run: a "Shadow" setting
// changed from 0 to 1 afterwards keeps 2048.
// The stage's boxes grow towards where the sun throws their shadow: by the light's
// direction in camera space times the length, so the growth on the three axes makes a
// vector of that length, and each axis grows on one side only.
TEST_F(ShadowRequest, ABoxExtendedAlongTheLightGrowsByTheLengthTowardsWhereTheLightGoes) {
    const Vector4 min0{-10.0f, -20.0f, -300.0f, 1.0f}, max0{10.0f, 20.0f, -100.0f, 1.0f};
    Vector4 lo = min0, hi = max0;
    ASSERT_TRUE(CShadowRenderSystem::ExtendAlongLight(*lights, 0, lo, hi, 500.0f));
    const float grow[3] = {(hi.x - max0.x) - (lo.x - min0.x), (hi.y - max0.y) - (lo.y - min0.y),
                           (hi.z - max0.z) - (lo.z - min0.z)};
    EXPECT_NEAR(std::sqrt(grow[0] * grow[0] + grow[1] * grow[1] + grow[2] * grow[2]), 500.0f, 0.5f);
    const float lows[3] = {lo.x - min0.x, lo.y - min0.y, lo.z - min0.z};
    const float highs[3] = {hi.x - max0.x, hi.y - max0.y, hi.z - max0.z};
    for (int j = 0; j < 3; ++j) {
        EXPECT_TRUE(lows[j] == 0.0f || highs[j] == 0.0f) << "axis " << j;
        EXPECT_LE(lows[j], 0.0f) << "axis " << j;
        EXPECT_GE(highs[j], 0.0f) << "axis " << j;
    }
    // The camera looks down and ahead at a sun from above: the shadow falls away from the
    // sky, to camera-space -y.
    EXPECT_LT(lows[1], 0.0f);
    CLightManager dark;
    Vector4 kept = min0;
    EXPECT_FALSE(CShadowRenderSystem::ExtendAlongLight(dark, 0, kept, hi, 500.0f));
    EXPECT_EQ(kept.x, min0.x);
}

TEST(ShadowRenderSystemTargets, TheCascadeSizeOfTheFirstCreationIsKeptForTheRun) {
    EXPECT_EQ(CShadowRenderSystem::CascadeMapSize(0), 2048u);
    EXPECT_EQ(CShadowRenderSystem::CascadeMapSize(1), 2048u);
    EXPECT_EQ(CShadowRenderSystem::CascadeMapSize(2), 2048u);
}

} // namespace
