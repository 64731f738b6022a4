// The scene's answers to a motion node's frames: the actors' view requests, fades, notices and
// paragraph marks reach the scene's own cameras, screen fade, message panel and
// paragraph manager, and nothing happens while a system is missing.
#include "game/action/core/ActionWorld.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/BattleSceneActionWorld.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/render/CameraManager.h"
#include "game/render/View.h"
#include "game/render/ViewManager.h"
#include "game/render/ViewSceneDirector.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/ScreenFade.h"
#include "source/system/FrameStep.h"
#include "tests/game/battle/scene/SceneCamerasTest.h"
#include "tests/game/main/SystemHeapScope.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const Vector4 kLookAt{1000.0f, 100.0f, 1000.0f, 1.0f};
const Vector4 kEye{1000.0f, 300.0f, 0.0f, 1.0f};

// Installs the scene's world as the global action world but creates none of the systems behind it.
// Each test can therefore call the world first with a system missing and then create that system
// and repeat the call.
class BattleSceneActionWorldFramesTest : public SystemHeapTest {
protected:
    void SetUp() override {
        SystemHeapTest::SetUp();
        (void)SetFrameStep(1);
        SetActionWorld(&m_world);
    }
    // The global pointer is cleared first because the world is a member of this fixture. The
    // managers are destroyed whichever of them the test created; only End needs the null check,
    // since it is called on the instance. The base teardown comes last, after everything made
    // during the test is gone.
    void TearDown() override {
        SetActionWorld(nullptr);
        if (CCameraManager::Get() != nullptr) CCameraManager::Get()->End();
        CCameraManager::Destroy();
        CViewSceneDirector::Destroy();
        CViewManager::Destroy();
        CParagraphManager::Destroy();
        CScreenFade::Destroy();
        CPrimDrawList::Destroy();
        SystemHeapTest::TearDown();
    }
    // View 0 on its normal camera.
    static void StartCameras() {
        CViewManager::Create();
        CViewSceneDirector::Create();
        CCameraManager::Create();
        ASSERT_NE(CCameraManager::Get(), nullptr);
        CCameraManager::Get()->Begin();
        PlaceViewZero(kEye, kLookAt);
        // A request only takes effect in the camera manager's update, so the normal view is
        // checked after it.
        CCameraManager::Get()->RequestNormalView(0, 1);
        UpdateCameraManager();
        ASSERT_TRUE(CCameraManager::Get()->IsNormalView(0));
    }
    CBattleSceneActionWorld m_world;
};

TEST_F(BattleSceneActionWorldFramesTest, ViewRequestsReachTheCameraManager) {
    IActionWorld& world = GetActionWorld();
    // Without cameras nothing answers.
    world.ResetToNormalView(0);
    EXPECT_EQ(world.GetViewTarget(0), -1);

    StartCameras();
    CCameraManager& cameras = *CCameraManager::Get();
    EXPECT_EQ(world.GetViewTarget(0), cameras.GetViewTarget(0));
    EXPECT_EQ(world.GetViewTarget(1), -1) << "view 1 has no camera";
    // View 0 is moved off its normal camera first, so that the reset has something to change. No
    // update follows the reset, which is why the test looks for a normal view requested and not
    // for one already active.
    cameras.RequestRullerView(0);
    UpdateCameraManager();
    ASSERT_TRUE(cameras.IsRullerView(0));
    world.ResetToNormalView(0);
    EXPECT_TRUE(cameras.IsNormalViewRequested(0));
}

TEST_F(BattleSceneActionWorldFramesTest, TheDownedFadeRunsOnTheScreenFadesMainChannel) {
    IActionWorld& world = GetActionWorld();
    world.StartFade(1, 0.25f, 10);
    EXPECT_FALSE(world.IsScreenFadeRunning()) << "no screen fade";

    CPrimDrawList::Create();
    CScreenFade* fade = CScreenFade::Create();
    ASSERT_NE(fade, nullptr);
    EXPECT_FALSE(world.IsScreenFadeRunning());
    world.StartFade(1, 0.25f, 10);
    EXPECT_TRUE(world.IsScreenFadeRunning());
    EXPECT_EQ(fade->GetDirectionA(), CScreenFade::kFadeOut);
    EXPECT_EQ(fade->GetPresetA(), 10);
    // A quarter second: 15 frames of ramp and the 3 the channel stays before it ends.
    EXPECT_FLOAT_EQ(fade->GetRemainingA(), 18.0f);
    EXPECT_FALSE(fade->IsActiveB()) << "the HUD's own channel stays";

    // The refused call carries preset 11, different from the running fade's 10, so an accepted
    // kind 2 would show in the preset.
    world.StartFade(2, 1.0f, 11);
    EXPECT_EQ(fade->GetPresetA(), 10) << "only fades in (0) and out (1)";
    // A length of zero is still taken: the channel turns to fading in.
    world.StartFade(0, 0.0f, 10);
    EXPECT_EQ(fade->GetDirectionA(), CScreenFade::kFadeIn);
}

TEST_F(BattleSceneActionWorldFramesTest, ANoticeGoesToTheMessagePanelsNoticeBox) {
    IActionWorld& world = GetActionWorld();
    world.ShowTextId(3621); // no HUD: nothing to reach
    CPrimDrawList::Create();
    CBattle2D::Create();
    CBattleMessagePanel* panel = CBattle2D::GetMessagePanel();
    ASSERT_NE(panel, nullptr);
    world.ShowTextId(3621);
    EXPECT_EQ(panel->noticeId, 3621);
    EXPECT_EQ(panel->noticeState, 1u) << "opening";
    EXPECT_EQ(panel->noticeFront, 0) << "behind the talk";
    // Destroyed here because the fixture's teardown does not cover the HUD.
    CBattle2D::Destroy();
}

TEST_F(BattleSceneActionWorldFramesTest, AUnitFlagMarksItsTypesParagraphRow) {
    IActionWorld& world = GetActionWorld();
    world.SetParagraphUnitFlag(CUnitKey::Make(5, CUnitKey::kFamilyMember), 0, 1); // no manager
    CParagraphManager::Create();
    CParagraphManager* paragraphs = CParagraphManager::GetInstance();
    ASSERT_NE(paragraphs, nullptr);
    // A reference into the manager's live state, so later marks show through it without fetching
    // it again.
    const auto& marks = paragraphs->GetState().unitTypeMarks;
    const struct {
        CUnitKey key;
        std::int32_t flag;
        // A family member's row is its id, while monsters of either side lie 100 higher: ally 7
        // gives 107 and enemy 199 gives 299. Enemy 200 would need row 300 and is refused, as is an
        // arms key. Flag 8 is accepted, 9 and -1 are not.
        std::uint32_t row; // kUnitTypeMarks: no row takes it
    } cases[] = {
        {CUnitKey::Make(5, CUnitKey::kFamilyMember), 0, 5},
        {CUnitKey::Make(7, CUnitKey::kAllyMonster), 8, 107},
        {CUnitKey::Make(199, CUnitKey::kEnemyMonster), 3, 299},
        {CUnitKey::Make(200, CUnitKey::kEnemyMonster), 3, CParagraphState::kUnitTypeMarks},
        {CUnitKey::Make(2, CUnitKey::kArms), 1, CParagraphState::kUnitTypeMarks},
        {CUnitKey::Make(6, CUnitKey::kFamilyMember), 9, CParagraphState::kUnitTypeMarks},
        {CUnitKey::Make(6, CUnitKey::kFamilyMember), -1, CParagraphState::kUnitTypeMarks},
    };
    for (const auto& c : cases) {
        world.SetParagraphUnitFlag(c.key, c.flag, 1);
        // Refused cases are not looked up, since their row or flag would index outside the table.
        // The sum below covers them.
        if (c.row < CParagraphState::kUnitTypeMarks) {
            EXPECT_EQ(marks[c.row][c.flag], 1) << c.key.id;
        }
    }
    // Each of the three accepted cases wrote a 1 into a cell of its own, so the whole table adds
    // up to 3. A refused call that marked some other cell would raise the sum.
    std::uint32_t set = 0;
    for (const auto& row : marks)
        for (const std::uint8_t mark : row) set += mark;
    EXPECT_EQ(set, 3u) << "the refused keys and flags mark nothing";
    // The last argument is the value stored, so 0 takes back the mark set by the first case.
    world.SetParagraphUnitFlag(CUnitKey::Make(5, CUnitKey::kFamilyMember), 0, 0);
    EXPECT_EQ(marks[5][0], 0);
}

} // namespace
