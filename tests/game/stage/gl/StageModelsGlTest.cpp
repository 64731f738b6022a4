// The generated stage models on their way to pixels, 320 x 180 on the OpenGL backend:
// stage 0's model package read by the stage resource manager (with its 4,800 pool
// textures made on the device), one stage model object per group model set up in the
// bind pose from a frame buffer, filed by distance into the stage's object coordinator
// and drawn by it. Every model must cover pixels, and an empty frame none.
#include "engine/graphics/Texture.h"
#include "engine/model/Camera.h"
#include "engine/model/ModelData.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderStateManager.h"
#include "game/stage/GimmickBreak.h"
#include "game/stage/GimmickBreakGate.h"
#include "game/stage/GimmickGate.h"
#include "game/stage/StageCoordinators.h"
#include "game/stage/StageResourceManager.h"
#include "game/stage/StageTexturePool.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "tests/engine/graphics/gl/ExpectGolden.h"
#include "tests/engine/model/gl/CharacterGlFrame.h"
#include "tests/game/stage/GimmickGroupFixture.h"
#include "tools/datagen/StageModels.h"
#include "tools/datagen/StageObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using namespace fzgl;

constexpr std::uint32_t kStageFrameWidth = 320;
constexpr std::uint32_t kStageFrameHeight = 180;

class StageModelsGl : public gltest::CharacterGlFrame {
protected:
    StageModelsGl() : CharacterGlFrame(kStageFrameWidth, kStageFrameHeight) {}

    void SetUp() override {
        CharacterGlFrame::SetUp();
        if (!IsReady()) return;
        // The stage's models are rigid: position, normal and texture coordinate.
        rigidSet.Load(gfx, system->m_allocator, "FrameRigid.vs.hlsl");
        if (HasFatalFailure()) return;
        rigid = rigidSet.shader;
        SetLargeMemoryFlag(false);
        ASSERT_TRUE(SystemMemoryBlocks());
        ASSERT_TRUE(SystemHeap::Initialize());
        heapReady = true;
        CStageResourceManager::Create();
        ASSERT_NE(GetStageResourceManager(), nullptr);
        ASSERT_TRUE(GetStageResourceManager()->Initialize());
        package = datagen::BuildStageModelPackage(0);
        ASSERT_TRUE(GetStageResourceManager()->LoadModelPackageBytes(package.data(), package.size()));
        camera.Set({0, 900, 2400, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}, 0, 0.9f, 10.0f, 20000.0f,
                   static_cast<float>(kStageFrameWidth) / kStageFrameHeight, 0);
        camera.Update(true, true);
    }

    void TearDown() override {
        CStageResourceManager::Destroy();
        rigidSet.Release();
        if (heapReady) {
            SystemHeap::Terminate();
            SystemHeap::Reset();
            FreeSystemMemoryBlocks();
            SetLargeMemoryFlag(true);
        }
        CharacterGlFrame::TearDown();
    }

    // The group's models in a row along x, each 600 apart, through the coordinator; the
    // number of coordinator entries drawn is returned through `entries`.
    std::vector<std::uint8_t> Frame(std::uint32_t models, std::uint32_t* entries) {
        std::vector<SPlaced> placed;
        for (std::uint32_t i = 0; i < models; ++i) {
            const float x = (static_cast<float>(i) - 0.5f * static_cast<float>(models - 1)) * 600.0f;
            placed.push_back({static_cast<std::int32_t>(i), Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, 0, 0, 1}}}});
        }
        return Frame(placed, entries);
    }

    // Group models at their world matrices.
    struct SPlaced {
        std::int32_t model;
        Matrix44 world;
    };
    std::vector<std::uint8_t> Frame(const std::vector<SPlaced>& placed, std::uint32_t* entries) {
        CStageResourceManager& resources = *GetStageResourceManager();
        const auto models = static_cast<std::uint32_t>(placed.size());
        std::vector<CStageModelObject> objects(models);
        alignas(16) static std::array<std::uint8_t, 1u << 16> frameBytes;
        SFrameLinearBuffer frame{frameBytes.data(), 0, frameBytes.size()};
        CStageObjectCoordinator coordinator;
        EXPECT_TRUE(coordinator.Init(system->m_allocator, 1024, 256, 64, 8000.0f));
        EXPECT_TRUE(coordinator.BeginFrame());
        for (std::uint32_t i = 0; i < models; ++i) {
            CModelData* model = resources.GetGroupModel(0, placed[i].model)->model;
            const S_MODEL_MESH_GROUP* group = model->SkeletonGroup(0);
            for (std::uint32_t m = 0; m < group->MeshCount(); ++m) group->Meshes()[m]->shaderIndex = 0;
            objects[i].Bind(model, nullptr, nullptr);
            EXPECT_TRUE(objects[i].SetupStatic(0, &frame, placed[i].world));
            EXPECT_TRUE(coordinator.TryReserve());
            EXPECT_TRUE(coordinator.AddByDistance(&objects[i], 2400.0f, false));
        }
        coordinator.EndFrame();
        *entries = coordinator.GetOpaqueTotal();

        CShaderStateManager* state = rigid->m_stateManager;
        S_SCENE_VIEW_BLOCK scene;
        scene.m_camera = &camera;
        scene.m_ambient = {0, 0, 0, 1};
        state->SetSceneContext(&scene);
        EXPECT_TRUE(gfx->BeginScene(0x31, 0xFF202020u, 1.0f, 0));
        gfx->SetDefaultRenderStates();
        std::vector<CShader*> table(SPrimSetScene::kShaderEntries, nullptr);
        table[0] = rigid;
        SPrimSetScene primScene;
        primScene.context = gfx;
        primScene.shaders = table.data();
        primScene.noColourChange = true;
        const Vector4 colours[4] = {{0.7f, 0.6f, 0.4f, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
        rigid->SetMaterialColors(0x0011, colours);
        coordinator.Draw(primScene);
        if (primScene.current) primScene.current->End();
        gfx->EndScene(0);
        gfx->SubmitFrame(nullptr);
        EXPECT_TRUE(gfx->IsDispatcherIdle());
        state->SetSceneContext(nullptr);
        for (CStageModelObject& object : objects) object.ReleaseResources();
        return ReadBackBuffer();
    }

    static std::uint32_t Covered(const std::vector<std::uint8_t>& image, std::uint32_t x0, std::uint32_t x1) {
        std::uint32_t n = 0;
        for (std::uint32_t y = 0; y < kStageFrameHeight; ++y)
            for (std::uint32_t x = x0; x < x1; ++x) {
                const std::uint8_t* p = image.data() + (std::size_t{y} * kStageFrameWidth + x) * 4;
                if (p[0] != 0x20 || p[1] != 0x20 || p[2] != 0x20) ++n;
            }
        return n;
    }

    gltest::CharacterFrameSet rigidSet;
    CShader* rigid = nullptr;
    bool heapReady = false;
    fixtures::Bytes package;
    CCamera camera;
};

TEST_F(StageModelsGl, TheGeneratedGroupModelsDrawThroughTheStageCoordinator) {
    if (!IsReady()) GTEST_SKIP();
    const CStageTexturePool* pool = GetStageResourceManager()->GetTexturePool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->CountCreatedSlots(), CStageTexturePool::kSlots) << "every pool slot made on the GL device";
    EXPECT_EQ(pool->GetSlot(0).texture->m_binding.m_width, 512u);
    std::uint32_t entries = 0;
    const std::vector<std::uint8_t> empty = Frame(0, &entries);
    EXPECT_EQ(entries, 0u);
    EXPECT_EQ(Covered(empty, 0, kStageFrameWidth), 0u) << "nothing added, nothing drawn";
    // The wall, the bridge, the door and the lever: four models side by side.
    const std::uint32_t models = 4;
    const std::vector<std::uint8_t> image = Frame(models, &entries);
    EXPECT_EQ(entries, models) << "one mesh each";
    EXPECT_GT(Covered(image, 0, kStageFrameWidth), 1500u);
    EXPECT_GT(Covered(image, 0, kStageFrameWidth / 2), 300u) << "the left-hand models";
    EXPECT_GT(Covered(image, kStageFrameWidth / 2, kStageFrameWidth), 300u) << "the right-hand models";
}

// A double swing gate of the generated leaves hung at their posts (each leaf's origin at
// its hinge edge) drawn closed and open: closed, its two leaves stand across the view side
// by side; open, each has turned a quarter about its post and shows its narrow edge there,
// the middle between the posts left clear.
TEST_F(StageModelsGl, ASwingGateDrawsClosedAcrossTheViewAndOpenEdgeOnAtItsPosts) {
    if (!IsReady()) GTEST_SKIP();
    const std::int32_t leafModels[2] = {datagen::StageGroupModelIndex(0, "leftleaf"), datagen::StageGroupModelIndex(0, "rightleaf")};
    ASSERT_TRUE(leafModels[0] >= 0 && leafModels[1] >= 0);
    // Drawn twice the model's size: each leaf 2.4 m, the posts 4.8 m apart.
    SGimmickGroupFixture fixture(2);
    fixture.objects[0].position = Vector4{-240.0f, 0.0f, 0.0f, 1.0f};
    fixture.objects[1].position = Vector4{240.0f, 0.0f, 0.0f, 1.0f};
    CGimmickGate gate;
    gate.type = 0;
    gate.InitFromData(&fixture.group);
    gate.Start();
    const auto frame = [&]() {
        std::uint32_t entries = 0;
        std::vector<SPlaced> placed;
        for (std::uint32_t i = 0; i < 2; ++i) {
            Matrix44 scaled = fixture.objects[i].worldMatrix;
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) scaled.m[r][c] *= 2.0f;
            placed.push_back({leafModels[i], scaled});
        }
        std::vector<std::uint8_t> image = Frame(placed, &entries);
        EXPECT_EQ(entries, 2u);
        return image;
    };
    const std::vector<std::uint8_t> closed = frame();
    ASSERT_TRUE(gate.Open(true));
    const std::vector<std::uint8_t> open = frame();
    gltest::ExpectFrameMatchesGolden(closed, kStageFrameWidth, kStageFrameHeight, OVT_GOLDEN_DIR, "swing_gate_closed");
    gltest::ExpectFrameMatchesGolden(open, kStageFrameWidth, kStageFrameHeight, OVT_GOLDEN_DIR, "swing_gate_open");
    const std::uint32_t closedCover = Covered(closed, 0, kStageFrameWidth), openCover = Covered(open, 0, kStageFrameWidth);
    EXPECT_GT(closedCover, 400u);
    EXPECT_GT(openCover, 0u) << "the open leaves still stand there";
    EXPECT_LT(openCover * 2, closedCover) << "open, the leaves show their edges";
    // Open, the leaves stand edge on at the posts, the closed gate's ends: the middle half
    // of its span, where leaves turned about their own middles would stand, is clear.
    std::uint32_t left = kStageFrameWidth, right = 0;
    for (std::uint32_t x = 0; x < kStageFrameWidth; ++x)
        if (Covered(closed, x, x + 1) > 0) {
            left = std::min(left, x);
            right = std::max(right, x + 1);
        }
    ASSERT_LT(left, right);
    const std::uint32_t quarter = (right - left) / 4;
    EXPECT_GT(Covered(open, left, left + quarter), 0u) << "a leaf at the left post";
    EXPECT_GT(Covered(open, right - quarter, right), 0u) << "a leaf at the right post";
    EXPECT_EQ(Covered(open, left + quarter, right - quarter), 0u) << "the open leaves stand away from their posts";
}

} // namespace

namespace {

// The definitions of a breakable group's objects: each model has break pieces (three;
// none spawned here: no object manager holds a piece pool), the group no hit condition
// and durability class 1.
struct SBreakableDefinitions {
    std::uint8_t model[512] = {};
    std::uint8_t group[64] = {};
    explicit SBreakableDefinitions(SGimmickGroupFixture& fixture) {
        model[474] = 0xFF;
        model[475] = 0xFF;
        model[476] = 3;
        for (std::uint32_t i = 0; i < fixture.group.objectCount; ++i) fixture.objects[i].definition = model;
        group[CGimmickBasic::kDefinitionDurabilityClass] = 1;
        fixture.group.definition = group;
    }
    SBreakableDefinitions(const SBreakableDefinitions&) = delete;
    SBreakableDefinitions& operator=(const SBreakableDefinitions&) = delete;
};

} // namespace

// A breakable wall of the generated wall model (group model 5) drawn before and after the
// blows that break it: standing, it covers the middle of the view; worn down below one
// point of durability it breaks at its next update, and where it stood the view is empty.
TEST_F(StageModelsGl, ABreakableWallStandsUntilItsBlowsBreakItAndThenTheViewIsEmptyThere) {
    if (!IsReady()) GTEST_SKIP();
    constexpr std::int32_t kWallModel = 5;
    SGimmickGroupFixture fixture(1);
    const SBreakableDefinitions definitions(fixture);
    CGimmickBreak wall;
    wall.type = 18;
    wall.InitFromData(&fixture.group);
    wall.Start();
    ASSERT_GT(wall.maxHp, 1.0f);
    const auto frame = [&]() {
        std::uint32_t entries = 0;
        std::vector<SPlaced> placed;
        if ((fixture.objects[0].flags & SStageObject::kHidden) == 0) placed.push_back({kWallModel, fixture.objects[0].worldMatrix});
        return Frame(placed, &entries);
    };
    const std::vector<std::uint8_t> standing = frame();
    // Blows of a quarter of its durability each: three leave it standing, the fourth
    // brings it below one point and the next update breaks it.
    SGimmickAttack blow{Vector4{0.0f, 100.0f, 0.0f, 1.0f}, Vector4{0.0f, 0.0f, -1.0f, 0.0f}, 536, -1, wall.maxHp * 0.25f, 0, 1};
    for (int i = 0; i < 3; ++i) wall.OnAttackHit(0, &blow);
    wall.Update(1.0f / 60.0f);
    EXPECT_TRUE(wall.IsInState(0)) << "three blows leave it standing";
    const std::vector<std::uint8_t> worn = frame();
    wall.OnAttackHit(0, &blow);
    wall.Update(1.0f / 60.0f);
    EXPECT_TRUE(wall.IsInState(1)) << "broken";
    const std::vector<std::uint8_t> broken = frame();
    gltest::ExpectFrameMatchesGolden(standing, kStageFrameWidth, kStageFrameHeight, OVT_GOLDEN_DIR, "breakable_wall_standing");
    const std::uint32_t middle = Covered(standing, kStageFrameWidth / 3, 2 * kStageFrameWidth / 3);
    EXPECT_GT(middle, 300u) << "the wall stands in the middle of the view";
    EXPECT_EQ(Covered(standing, 0, kStageFrameWidth), middle) << "and nowhere else";
    EXPECT_EQ(Covered(worn, kStageFrameWidth / 3, 2 * kStageFrameWidth / 3), middle) << "worn, it still stands whole";
    EXPECT_EQ(Covered(broken, 0, kStageFrameWidth), 0u) << "broken, nothing stands where it stood";
}

// The gate row's breakable gate (type 55) of its two generated leaves, each drawn as
// its own boards and ledges of the leaf's size: it stands open as it is made; closed at
// once, its leaves meet across the view without overlapping; two blows of half its
// durability bring it below one point, its next update breaks it and nothing stands where
// it stood.
TEST_F(StageModelsGl, ABreakableGateClosedAcrossTheViewBreaksUnderItsBlowsAndLeavesTheViewEmpty) {
    if (!IsReady()) GTEST_SKIP();
    const std::int32_t kLeafModel = datagen::StageGroupModelIndex(0, "gateleaf");
    ASSERT_GE(kLeafModel, 0);
    SGimmickGroupFixture fixture(2);
    fixture.objects[0].position = Vector4{-datagen::kBreakGateLeafHalfWidth, 0.0f, datagen::kBreakGateLeafLine, 1.0f};
    fixture.objects[1].position = Vector4{datagen::kBreakGateLeafHalfWidth, 0.0f, datagen::kBreakGateLeafLine, 1.0f};
    const SBreakableDefinitions definitions(fixture);
    CGimmickAllBreakGate gate;
    gate.type = 55;
    gate.InitFromData(&fixture.group);
    ASSERT_TRUE(gate.RequestState(0));
    ASSERT_EQ(gate.state, CGimmickGateBasic::kClosed);
    const auto frame = [&]() {
        std::uint32_t entries = 0;
        std::vector<SPlaced> placed;
        for (std::uint32_t i = 0; i < 2; ++i)
            if ((fixture.objects[i].flags & SStageObject::kHidden) == 0) placed.push_back({kLeafModel, fixture.objects[i].worldMatrix});
        return Frame(placed, &entries);
    };
    const std::vector<std::uint8_t> closed = frame();
    SGimmickAttack blow{Vector4{0.0f, 100.0f, 0.0f, 1.0f}, Vector4{0.0f, 0.0f, -1.0f, 0.0f}, 536, -1, gate.maxHp * 0.5f, 0, 1};
    gate.OnAttackHit(&blow);
    gate.Update(1.0f / 60.0f);
    EXPECT_TRUE(gate.IsInState(0)) << "one blow leaves it closed";
    gate.OnAttackHit(&blow);
    gate.Update(1.0f / 60.0f);
    EXPECT_TRUE(gate.IsInState(6)) << "broken";
    const std::vector<std::uint8_t> broken = frame();
    gltest::ExpectFrameMatchesGolden(closed, kStageFrameWidth, kStageFrameHeight, OVT_GOLDEN_DIR, "breakable_gate_closed");
    const std::uint32_t middle = Covered(closed, kStageFrameWidth / 3, 2 * kStageFrameWidth / 3);
    EXPECT_GT(middle, 200u) << "the closed gate (two leaves of 10 by 2.2 m) stands in the middle of the view";
    EXPECT_EQ(Covered(broken, 0, kStageFrameWidth), 0u) << "broken, nothing stands where it stood";
}
