// The world map's scene in the program: view 0's world-map camera, the map effects by
// handle word and the screen-to-plane projection through the first view.
#include "game/app/WorldMapGameScene.h"
#include "game/effect/EffectPlayInterface.h"
#include "game/effect/EffectSystem.h"
#include "game/effect/NormalEffectObject.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/DataArchive.h"
#include "game/main/Main.h"
#include "game/render/CameraManager.h"
#include "game/ui/camp/WorldMapScene.h"
#include "game/ui/camp/WorldMapTables.h"
#include "game/ui/prim/UIServices.h"
#include "tests/game/effect/PooledAttributeFixture.h"
#include "tests/game/main/ArchiveFixture.h"
#include "tools/fixtures/EffectDataWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// The system heap the managers are made in.
using WorldMapGameScene = ArchiveFixture;

// A camera looking straight down: screen x is world x, screen y world z, and the depth
// runs from 0 at height 5000 to 1 at height -5000.
bool LookingDown(UIViewInfo* out) {
    std::memset(out, 0, sizeof(*out));
    float* m = out->worldToScreen;
    m[0] = 1.0f;
    m[6] = -0.0001f;
    m[9] = 1.0f;
    m[14] = 0.5f;
    m[15] = 1.0f;
    return true;
}

TEST_F(WorldMapGameScene, TheWorldMapCameraIsRequestedTurnedAndLeft) {
    IWorldMapScene& scene = GetGameWorldMapScene();
    ASSERT_EQ(CCameraManager::Get(), nullptr);
    EXPECT_TRUE(scene.IsWorldMapCameraActive()) << "without cameras the map does not wait";
    EXPECT_FALSE(scene.IsCameraMoving());
    scene.FocusLocation(3); // nothing to turn

    CCameraManager::Create();
    CCameraManager& camera = *CCameraManager::Get();
    camera.Begin();
    EXPECT_FALSE(scene.IsWorldMapCameraActive());
    scene.FocusLocation(3);
    EXPECT_FALSE(scene.IsCameraMoving()) << "no world-map module to turn yet";
    scene.RequestWorldMapCamera();
    EXPECT_FALSE(scene.IsWorldMapCameraActive()) << "a request waits for the step";
    UpdateCameraManager();
    EXPECT_TRUE(scene.IsWorldMapCameraActive());
    EXPECT_FALSE(scene.IsCameraMoving());

    scene.FocusLocation(3);
    EXPECT_EQ(camera.GetWorldMapFocus(0), 3);
    EXPECT_TRUE(scene.IsCameraMoving());
    for (int frame = 0; frame < 29; ++frame) UpdateCameraManager();
    EXPECT_TRUE(scene.IsCameraMoving());
    UpdateCameraManager();
    EXPECT_FALSE(scene.IsCameraMoving()) << "a turn takes 30 frames";
    scene.FocusLocation(50);
    EXPECT_EQ(camera.GetWorldMapFocus(0), 3) << "no such location";
    scene.ReleaseLocationFocus();
    EXPECT_EQ(camera.GetWorldMapFocus(0), -1);
    EXPECT_TRUE(scene.IsCameraMoving());
    for (int frame = 0; frame < 30; ++frame) UpdateCameraManager();
    scene.ReleaseLocationFocus();
    EXPECT_FALSE(scene.IsCameraMoving()) << "already on the whole map";

    scene.RestoreNormalCamera();
    UpdateCameraManager();
    EXPECT_TRUE(camera.IsNormalView(0));
    EXPECT_FALSE(scene.IsWorldMapCameraActive());
    camera.End();
    CCameraManager::Destroy();
}

// The effect system stands on a device and the game's full system heap.
class WorldMapGameSceneEffects : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SystemMemoryBlocks());
        ASSERT_TRUE(SystemHeap::Initialize());
    }
    void TearDown() override {
        Effect::DestroyEffectSystem();
        SystemHeap::Terminate();
        SystemHeap::Reset();
        FreeSystemMemoryBlocks();
    }
    fixtures::NullGraphics rig{64ull << 20};
};

TEST_F(WorldMapGameSceneEffects, MapEffectsArePlacedMovedAndStoppedByTheirWord) {
    IWorldMapScene& scene = GetGameWorldMapScene();
    const float at[3] = {100.0f, 3000.0f, 200.0f};
    EXPECT_EQ(scene.PlayEffect(2580, at, 0.0f, 1.0f), 0u) << "no effect system";
    Effect::CreateEffectSystem();
    Effect::CEffectSystem* system = Effect::GetEffectSystem();
    ASSERT_NE(system, nullptr);
    Effect::CActionEffectManager manager;
    system->AttachActionManager(&manager);
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(0, fixtures::EffectTimeDesc{0.0f, 0.0f, -1.0f, 1}));
    const fixtures::Bytes bytes = fixtures::WriteEffectData(desc);
    for (std::int32_t id : {2580, 2583}) {
        if (!system->HasData(id)) {
            ASSERT_TRUE(system->SetEffectData(id, bytes.data(), std::uint32_t(bytes.size())));
        }
    }

    const std::uint32_t word = scene.PlayEffect(2580, at, 1.5707964f, 0.5f);
    EXPECT_EQ(word, 2580u) << "instance 0 of id 2580";
    const Effect::CNormalEffectObject* instance = Effect::FindEffect(word);
    ASSERT_NE(instance, nullptr);
    // A quarter turn at half size: x goes to -z, z to x, each of half length.
    const Matrix44& placed = instance->GetPlacementMatrix();
    EXPECT_NEAR(placed.m[0][0], 0.0f, 1e-6f);
    EXPECT_NEAR(placed.m[0][2], -0.5f, 1e-6f);
    EXPECT_NEAR(placed.m[2][0], 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(placed.m[1][1], 0.5f);
    EXPECT_FLOAT_EQ(placed.m[3][0], 100.0f);
    EXPECT_FLOAT_EQ(placed.m[3][2], 200.0f);
    const float moved[3] = {150.0f, 3400.0f, 250.0f};
    scene.MoveEffect(word, moved, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(placed.m[3][1], 3400.0f);
    EXPECT_FLOAT_EQ(placed.m[0][0], 1.0f);

    // The reveal's effect is pooled: played and forgotten.
    ASSERT_TRUE(fixtures::SetPooledAttribute(system->GetTables(), {2583}));
    const std::uint32_t pooledBefore = system->GetCounts().pooledPlays;
    EXPECT_EQ(scene.PlayEffect(2583, at, 0.0f, 1.0f), 0u);
    EXPECT_EQ(system->GetCounts().pooledPlays, pooledBefore + 1);

    // Faded out; a replay while it fades is the id's next instance.
    scene.StopEffect(word);
    EXPECT_TRUE(instance->IsStopping());
    const std::uint32_t next = scene.PlayEffect(2580, at, 0.0f, 1.0f);
    EXPECT_EQ(next, 0x00010000u | 2580u);
    // Once the first is gone its word names nothing, not the one now heading the list.
    system->DestroyInstanceByHandle(Effect::EffectHandle{2580, 0});
    const Effect::CNormalEffectObject* later = Effect::FindEffect(next);
    ASSERT_NE(later, nullptr);
    scene.MoveEffect(word, moved, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(later->GetPlacementMatrix().m[3][1], 3000.0f);
    scene.StopEffect(word);
    EXPECT_FALSE(later->IsStopping());
    scene.StopEffect(next);
    EXPECT_TRUE(later->IsStopping());
    system->AttachActionManager(nullptr);
}

TEST_F(WorldMapGameScene, AScreenPointMeetsTheMapsPlaneThroughTheFirstView) {
    IWorldMapScene& scene = GetGameWorldMapScene();
    float out[3] = {-1.0f, -1.0f, -1.0f};
    SetUIViewQuery(nullptr);
    EXPECT_FALSE(scene.ProjectScreenToPlane(100.0f, 200.0f, 3000.0f, out)) << "no view";
    SetUIViewQuery(LookingDown);
    ASSERT_TRUE(scene.ProjectScreenToPlane(100.0f, 200.0f, 3000.0f, out));
    EXPECT_NEAR(out[0], 100.0f, 0.01f);
    EXPECT_NEAR(out[1], 3000.0f, 0.01f);
    EXPECT_NEAR(out[2], 200.0f, 0.01f);
    EXPECT_FALSE(scene.ProjectScreenToPlane(100.0f, 200.0f, 6000.0f, out)) << "above the near plane";
    SetUIViewQuery(nullptr);
}

// The map waits over its steps for its pictures: the map sheets before it opens, the
// preview before the banner's clock starts. A run of fixed steps reads them at once, so
// that wait is the same however long the loading thread takes (here it is kept busy by
// another job throughout); a player's run leaves them to the loading thread.
std::atomic<bool> g_worldMapLoaderHeld{false};
void HoldTheWorldMapLoader() {
    while (g_worldMapLoaderHeld.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(WorldMapGameScene, ARunOfFixedStepsReadsTheMapsPicturesAtOnceWhateverTheLoadingThreadDoes) {
    // An archive without the pictures: each read answers none, but ends.
    WriteArchive(fixtures::LinkDataWriter{});
    ASSERT_TRUE(OpenDataArchive());
    IWorldMapScene& scene = GetGameWorldMapScene();
    g_worldMapLoaderHeld.store(true);
    CBackReadScheduler::AddRequest(HoldTheWorldMapLoader, nullptr, 0);
    CBackReadScheduler::Update();
    ASSERT_TRUE(CBackReadScheduler::IsRequestInState(HoldTheWorldMapLoader, CBackReadScheduler::kRunning));

    const bool wasFixed = CMain::Instance()->IsFixedFrameStep();
    CMain::Instance()->SetFixedFrameStep(true);
    scene.RequestMapTextures(worldmap::kMapSheetFile);
    scene.RequestPreview(5703);
    const bool mapRead = scene.AreMapTexturesLoaded(), previewRead = scene.IsPreviewLoaded();
    CMain::Instance()->SetFixedFrameStep(false);
    scene.RequestMapTextures(worldmap::kMapSheetFile);
    scene.RequestPreview(5703);
    CBackReadScheduler::Update();
    const bool mapQueued = !scene.AreMapTexturesLoaded(), previewQueued = !scene.IsPreviewLoaded();
    CMain::Instance()->SetFixedFrameStep(wasFixed);
    g_worldMapLoaderHeld.store(false);
    CBackReadScheduler::RemoveRequestAndWait(HoldTheWorldMapLoader);
    ReleaseWorldMapScene();

    EXPECT_TRUE(mapRead) << "the map sheets waited for the loading thread";
    EXPECT_TRUE(previewRead) << "the preview waited for the loading thread";
    EXPECT_TRUE(mapQueued) << "a player's run reads the map sheets on the loading thread";
    EXPECT_TRUE(previewQueued) << "a player's run reads the preview on the loading thread";
    EXPECT_EQ(scene.GetPreviewPicture(), nullptr);
}

} // namespace
