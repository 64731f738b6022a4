// The director's camera-motion scenes: which entries of a unit's camera list are due,
// the motion camera asked for once while the scene goes on, and the gate that keeps
// another unit's scene for the finish.
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/model/MotionCartridge.h"
#include "game/action/model/MotionResources.h"
#include "game/action/model/MotionRscPack.h"
#include "game/render/CameraManager.h"
#include "game/render/View.h"
#include "source/system/FrameStep.h"
#include "tools/fixtures/G2aWriter.h"
#include "game/render/ViewManager.h"
#include "game/render/ViewSceneDirector.h"
#include "source/system/SystemHeap.h"
#include "tests/game/action/ModulelessActor.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class SceneTestWorld final : public IActionWorld {
public:
    std::uint32_t GetArmySlotOfUnit(std::uint32_t) const override { return 536u; }
};

constexpr std::uint32_t Entry(std::int16_t motion, std::int16_t frame) {
    return static_cast<std::uint16_t>(motion) | static_cast<std::uint32_t>(static_cast<std::uint16_t>(frame)) << 16;
}

class ViewSceneDirectorScenes : public ::testing::Test {
protected:
    static constexpr std::size_t kHeapSize = 4u << 20;
    void SetUp() override {
        m_heap = std::aligned_alloc(64, kHeapSize);
        ASSERT_TRUE(SystemHeap::Instance().Initialize(m_heap, kHeapSize));
        SetActionWorld(&m_world);
        ResetTimeState();
        CViewManager::Create();
        CViewSceneDirector::Create();
        Director().Initialize();
        CCameraManager::Create();
        CCameraManager::Get()->Begin();
        // Player one's unit, whose action time reads 0; another unit beside it.
        m_player.SetIdentity(&m_playerActor, 2, 41, 0);
        m_player.SetState(1ull << 0);
        m_other.SetIdentity(&m_otherActor, 3, 42, 0);
    }
    void TearDown() override {
        CCameraManager::Get()->End();
        CCameraManager::Destroy();
        CViewSceneDirector::Destroy();
        CViewManager::Destroy();
        ResetTimeState();
        SetActionWorld(nullptr);
        SystemHeap::Reset();
        std::free(m_heap);
    }
    static CViewSceneDirector& Director() { return *CViewSceneDirector::GetInstance(); }
    // The node's list as its motion set keeps it.
    void Node(const std::uint32_t* list, std::uint16_t count) {
        m_node.cameraList = list;
        m_node.cameraValues = {0, count};
    }
    void Post(const CVeskModuleStatusBase& source) {
        Director().PostEvent(&source, &m_node, CViewSceneDirector::kCameraMotion);
        Director().ProcessEvents();
    }

    void* m_heap = nullptr;
    CVeskMotionHeapAllocator m_motionHeap; // outlives the director's motions
    SceneTestWorld m_world;
    ModulelessActor m_playerActor, m_otherActor;
    CVeskModuleStatusBase m_player, m_other;
    CVeskMotionEntry m_node;
};

// At action time 0 with a step of 1, the entries due are those before frame 1: a
// negative motion number or a frame of 1 (exactly t + d) waits. Two due entries ask for
// the motion camera once; a player's scene is mode 0 with the player as its actor.
TEST_F(ViewSceneDirectorScenes, DueEntriesAskForTheMotionCameraOnceAndNameTheScene) {
    ASSERT_FLOAT_EQ(GetScaledFrameStep(), 1.0f);
    struct Case {
        std::uint32_t list[3];
        std::uint16_t count;
        bool scene;
    };
    for (const Case& c : {Case{{Entry(5, 0), Entry(6, 0), Entry(7, 1)}, 3, true}, Case{{Entry(7, 1)}, 1, false},
                          Case{{Entry(-1, 0)}, 1, false}, Case{{Entry(3, -4)}, 1, true}}) {
        SCOPED_TRACE(c.count);
        Director().Reset();
        Director().ClearFigures();
        Node(c.list, c.count);
        Post(m_player);
        EXPECT_EQ(Director().HasSceneActor(0), c.scene);
        EXPECT_EQ(CCameraManager::Get()->IsMotionViewRequested(0), c.scene);
        EXPECT_EQ(Director().GetFigures().cameraScenes, c.scene ? 1u : 0u);
        EXPECT_EQ(Director().GetPendingSceneMode(0), c.scene ? 0 : -1);
        // The motions are not loaded: the scene has nothing to play.
        EXPECT_EQ(Director().GetCurrentCameraMotion(0), nullptr);
        CCameraManager::Get()->RequestNormalView(0, 1);
    }
}

// The motion camera takes the scene's mode as it starts; while the same actor's node goes
// on posting, the scene is not asked for again (a request would start the motion over).
// Another unit's scene plays only in the finish's camera states.
TEST_F(ViewSceneDirectorScenes, AScenePlaysOnWithoutNewRequestsAndAnotherUnitsWaitsForTheFinish) {
    const std::uint32_t list[1] = {Entry(5, 0)};
    Node(list, 1);
    Post(m_player);
    ASSERT_TRUE(CCameraManager::Get()->IsMotionViewRequested(0));
    UpdateCameraManager();
    ASSERT_TRUE(CCameraManager::Get()->IsMotionView(0));
    EXPECT_EQ(Director().GetPendingSceneMode(0), -1) << "taken by the motion camera";
    EXPECT_EQ(CCameraManager::Get()->GetViewTarget(0), 0);
    Post(m_player);
    EXPECT_FALSE(CCameraManager::Get()->IsMotionViewRequested(0));
    EXPECT_EQ(Director().GetFigures().cameraScenes, 1u);
    EXPECT_TRUE(Director().HasSceneActor(0));
    // A step without the node's post: the scene has no actor.
    Director().ProcessEvents();
    EXPECT_FALSE(Director().HasSceneActor(0));

    Post(m_other);
    EXPECT_FALSE(Director().HasSceneActor(0)) << "no finish: another unit's scene waits";
    EXPECT_EQ(Director().GetFigures().cameraScenes, 1u);
}

// The motion camera plays the scene's motion, placed at the scene actor, for as long as
// the motion runs: 90 frames at 30 a second from action time 0, the first update at the
// step of 1 and the others at the held step of 2 (play time 2n - 1 after n updates), end
// when the play time and two steps pass 180, at the 89th; the frame step goes back.
TEST_F(ViewSceneDirectorScenes, TheMotionCameraPlaysTheScenesMotionUntilItRunsOut) {
    CView* view = CViewManager::Get()->GetView(0);
    view->Setup(nullptr);
    view->SetEye(Vector4{0.0f, 300.0f, -800.0f, 1.0f});
    view->SetTarget(Vector4{0.0f, 0.0f, 0.0f, 1.0f});
    view->Update(false);
    fixtures::G2aMotion motion;
    motion.frameRate = 30.0f;
    motion.frameCount = 90;
    // The eye runs straight from 300 in front to 300 behind, looking at the chest through
    // a lens of 0.5 radians.
    const fixtures::G2aTrack eye{0, {0}, {fixtures::G2aHermite({100, 200, 300}, {100, 200, -300}, {0, 0, -600}, {0, 0, -600})}};
    const fixtures::G2aTrack look{1, {0}, {fixtures::G2aConstant({0, 100, 0})}};
    const fixtures::G2aTrack lens{2, {0}, {fixtures::G2aConstant({0, 0.5f, 0})}};
    motion.joints.push_back(fixtures::G2aJoint{0, {eye, look, lens}});
    const fixtures::Bytes bytes = fixtures::WriteG2a(motion);
    // The motion is built from the motion heap, as the battle's motion sets are.
    SetCurrentMotionAllocator(&m_motionHeap);
    const bool added = Director().AddCameraMotionData(0, 7, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    SetCurrentMotionAllocator(nullptr);
    ASSERT_TRUE(added);
    const std::uint32_t list[1] = {Entry(7, 0)};
    Node(list, 1);
    const std::uint32_t step = GetFrameStep();
    int played = 0;
    for (int i = 0; i < 400; ++i) {
        Post(m_player);
        ASSERT_NE(Director().GetCurrentCameraMotion(0), nullptr);
        UpdateCameraManager();
        if (!CCameraManager::Get()->IsMotionView(0)) break;
        ++played;
        const Vector4* at = CCameraManager::Get()->GetViewEye(0);
        if (played == 1) {
            EXPECT_NEAR(at->x, 100.0f, 0.01f);
            EXPECT_NEAR(at->z, 300.0f, 0.01f) << "the motion's first frame";
            EXPECT_NEAR(view->m_fieldOfViewDegrees, 0.5f * 57.29578f, 1e-3f);
            EXPECT_EQ(GetFrameStep(), 2u) << "held while the scene plays";
        }
        if (played == 46) {
            EXPECT_NEAR(at->z, 300.0f - 600.0f * 44.5f / 90.0f, 0.5f) << "sampled at play time 89";
        }
    }
    EXPECT_EQ(played, 89);
    EXPECT_EQ(GetFrameStep(), step);
    EXPECT_EQ(Director().GetFigures().cameraScenes, 1u);
}

} // namespace
