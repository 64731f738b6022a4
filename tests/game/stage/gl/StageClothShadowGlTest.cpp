// The banner's cloth in the sun's cascades on the OpenGL backend: stage 0's banner takes
// its cloth slot and steps in a breeze, the frame buffer records it through view 0's
// camera, the shadow render system sends it to the cascade worker by its world box and
// the cascade pass has the stage draw its sheet into the first cascade's map, read back
// here (the sheet in the second cascade's too). Without the stage's hooks the map keeps
// its clear value.
#include "engine/shadow/CascadeShadowMapper.h"
#include "game/render/LightManager.h"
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
#include "tests/game/render/gl/ShadowMapGl.h"
#include "tests/game/battle/BattleCollisionScope.h"
#include "tests/game/stage/GimmickStandIns.h"
#include "tests/game/stage/StageZeroObjects.h"

#include <gtest/gtest.h>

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
        std::int32_t index = -1;
        LoadStageZeroObjects(files, &index);
        if (HasFatalFailure()) return;
        CStageObjectManager& stage = *GetStageObjectManager();
        banner = index >= 0 ? stage.GetObject(static_cast<std::uint32_t>(index)) : nullptr;
        ASSERT_NE(banner, nullptr);
        stage.Start();
        for (int step = 0; step < 10; ++step) stage.StepCloth(1.0f / 60.0f, Vector4{100, 0, 0, 0});

        manager = std::make_unique<CRenderManager>();
        manager->Init();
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
    }
    void TearDown() override {
        RemoveStageClothShadows();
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
    static std::uint32_t Covered(const std::vector<float>& texels, float clear) {
        return gltest::CoveredTexels(texels, clear);
    }

    SStandInGimmicks gimmickKinds;
    bool heapUp = false;
    std::unique_ptr<BattleCollisionScope> collision;
    SStageZeroFiles files;
    fixtures::Bytes shaderSet;
    SStageObject* banner = nullptr;
    std::unique_ptr<CRenderManager> manager;
    std::unique_ptr<CLightManager> lights;
    CShadowRenderSystem shadows;
    bool drawn = false;
};

TEST_F(StageClothShadowGl, TheBannerIsDrawnIntoBothSunCascadesOnlyThroughTheStagesHooks) {
    if (!IsReady()) GTEST_SKIP() << "no OpenGL context";
    // Without the stage's hooks nothing casts: the map holds its clear value.
    const std::vector<float> empty = Frame();
    ASSERT_FALSE(empty.empty());
    EXPECT_FALSE(drawn);
    const float clear = empty[empty.size() / 2];
    EXPECT_EQ(Covered(empty, clear), 0u);
    InstallStageClothShadows();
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

} // namespace
