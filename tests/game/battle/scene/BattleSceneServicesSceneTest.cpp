// The scene's answers for the battle code reach the systems around it: the HUD's message
// panel, damage numbers and modal card, the event scripts' talk, the player's camera,
// the option settings and the stage's area kinds; each keeps the neutral answer while
// its system is absent.
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/BattleScene.h"
#include "game/battle/scene/EventManagers.h"
#include "game/battle/scene/TalkQueue.h"
#include "game/data/GameOptions.h"
#include "game/data/SaveDataManager.h"
#include "game/data/TextLanguage.h"
#include "game/render/CameraManager.h"
#include "game/render/ViewManager.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/BattleMessagePanel.h"
#include "game/ui/hud/DamagePopupLayer.h"
#include "game/ui/hud/TitleCard.h"
#include "source/system/FrameStep.h"
#include "source/system/Settings.h"
#include "tests/game/battle/scene/ParagraphTestWorld.h"
#include "tests/game/battle/scene/SceneHudTest.h"
#include "tests/game/main/ArchiveFixture.h"

#include <gtest/gtest.h>

namespace {

class SceneHudServices : public SceneHudTest {
protected:
    static std::uint32_t PopupsOf(const CDamagePopupLayer& layer, std::uint32_t digits) {
        std::uint32_t found = 0;
        for (const auto& p : layer.popups)
            if (p.digitCount == digits) ++found;
        return found;
    }
    CBattleSceneServices services;
};

} // namespace

// A condition's message shows on the panel's notice line, its number joins the layer at
// the point, and the title card is the modal card the first contact waits on.
TEST_F(SceneHudServices, MessagesNumbersAndTheModalCardReachTheHud) {
    CBattleMessagePanel& panel = *CBattle2D::GetMessagePanel();
    services.ShowBattleMessage(3605);
    EXPECT_EQ(panel.noticeId, 3605);
    EXPECT_EQ(panel.noticeState, 1u);
    EXPECT_EQ(panel.noticeFront, 0);

    CDamagePopupLayer& numbers = *CBattle2D::GetDamagePopupLayer();
    const std::uint32_t before = PopupsOf(numbers, 3);
    services.AddDamagePopup(Vector4{1200.0f, 50.0f, -300.0f, 1.0f}, 345);
    ASSERT_EQ(PopupsOf(numbers, 3), before + 1) << "a three-digit number at the point";
    for (const auto& p : numbers.popups) {
        if (p.digitCount != 3) continue;
        EXPECT_FLOAT_EQ(p.position[0], 1200.0f);
        EXPECT_FLOAT_EQ(p.position[2], -300.0f);
        EXPECT_EQ(p.unit, CDamagePopupLayer::kNoUnit);
    }

    CTitleCard& card = *CBattle2D::GetTitleCard();
    card.shown = 0;
    EXPECT_FALSE(services.IsPopupDialogShown());
    card.shown = 1;
    EXPECT_TRUE(services.IsPopupDialogShown());
    card.shown = 0;
}

TEST(SceneServicesWithoutSystems, EveryAnswerIsNeutral) {
    ASSERT_EQ(CBattle2D::GetInstance(), nullptr);
    ASSERT_EQ(CCameraManager::Get(), nullptr);
    CBattleSceneServices services;
    services.ShowBattleMessage(3605);
    services.AddDamagePopup(Vector4{0.0f, 0.0f, 0.0f, 1.0f}, 10);
    services.PlaySE(30);
    services.PlaySEAt(12, Vector4{0.0f, 0.0f, 0.0f, 1.0f});
    services.SetSEPosition(5, Vector4{0.0f, 0.0f, 0.0f, 1.0f});
    services.RequestSituationVoice(1, 0, 536, 1);
    EXPECT_FALSE(services.IsSEPlaying(5));
    EXPECT_FALSE(services.IsSEPlaying(0));
    EXPECT_FALSE(services.IsPopupDialogShown());
    EXPECT_FALSE(services.IsEventTalkVoiced());
    EXPECT_TRUE(services.IsCameraNormalView(0)) << "nothing keeps the player from the normal view";
    EXPECT_FALSE(services.IsOptionOn(25));
}

// Option 25 hides the conditions' numbers: the answer is the options record's on/off
// byte, and only on/off bytes answer at all.
TEST(SceneOptionServices, AnOptionIsTheOptionSettingsOnOffByte) {
    SystemHeapScope heap;
    ASSERT_TRUE(heap.laid);
    CSaveDataManager::Create();
    CSaveDataManager::GetInstance()->Reset();
    CGameOptions& options = *GetOptionSettings();
    CBattleSceneServices services;
    options.bytes[25] = 0;
    EXPECT_FALSE(services.IsOptionOn(25));
    options.bytes[25] = 1;
    EXPECT_TRUE(services.IsOptionOn(25));
    options.bytes[23] = 1; // a level byte, not an on/off one
    EXPECT_FALSE(services.IsOptionOn(23));
    EXPECT_FALSE(services.IsOptionOn(CGameOptions::kStoredSize));
    CSaveDataManager::Destroy();
}

// The gauge request waits for the player's camera to be back in its normal view.
TEST(SceneCameraServices, TheNormalViewIsThePlayersCurrentCamera) {
    SystemHeapScope heap;
    ASSERT_TRUE(heap.laid);
    (void)SetFrameStep(1);
    CViewManager::Create();
    CCameraManager::Create();
    CCameraManager& cameras = *CCameraManager::Get();
    cameras.Begin();
    CBattleSceneServices services;
    cameras.RequestWorldMapView(0, 1);
    UpdateCameraManager();
    ASSERT_EQ(cameras.GetCurrentType(0), CCameraManager::kWorldMap);
    EXPECT_FALSE(services.IsCameraNormalView(0));
    cameras.RequestNormalView(0, 0);
    UpdateCameraManager();
    ASSERT_EQ(cameras.GetCurrentType(0), CCameraManager::kNormal);
    EXPECT_TRUE(services.IsCameraNormalView(0));
    cameras.End();
    CCameraManager::Destroy();
    CViewManager::Destroy();
}

// Outside the field counts as kind-12 ground (the AI's placement refuses it); inside a
// field without area cells of that kind it does not.
TEST(SceneAreaKinds, AreaKind12IsTheStagesAnswer) {
    CBattleSceneServices services;
    EXPECT_TRUE(services.IsAreaKind12(Vector4{-10.0f, 0.0f, 500.0f, 1.0f}));
    EXPECT_TRUE(services.IsAreaKind12(Vector4{500.0f, 0.0f, -10.0f, 1.0f}));
    EXPECT_FALSE(services.IsAreaKind12(Vector4{500.0f, 0.0f, 500.0f, 1.0f}));
}

namespace {

class SceneEventTalkServices : public ParagraphTestWorld {};

} // namespace

// While the battle stands still for an event, its talk's voice holds the battle: the
// answer is the event scripts' head talk having started its voice.
TEST_F(SceneEventTalkServices, TheEventScriptsHeadTalkCarriesTheVoice) {
    CBattleSceneServices services;
    CGossipEventMgr::Create();
    ASSERT_NE(CGossipEventMgr::GetInstance(), nullptr);
    CTalkQueue& talks = CGossipEventMgr::GetInstance()->m_talkQueue;
    talks.SetPresenter(&presenter_);
    presenter_.talks[1].voice = 10;
    presenter_.talks[2].voice = 3265; // past the voices: a silent talk
    ASSERT_TRUE(talks.Append(0, 1));
    EXPECT_FALSE(services.IsEventTalkVoiced()) << "queued, no voice yet";
    talks.Update(1, false);
    ASSERT_EQ(presenter_.voices, std::vector<std::int32_t>{10});
    EXPECT_TRUE(services.IsEventTalkVoiced());
    EXPECT_FALSE(services.IsParagraphTalkVoiced()) << "the paragraphs' own talk is another's";
    talks.Clear();
    ASSERT_TRUE(talks.Append(0, 2));
    talks.Update(1, false);
    EXPECT_FALSE(services.IsEventTalkVoiced());
    talks.SetPresenter(nullptr);
    CGossipEventMgr::Destroy();
    EXPECT_FALSE(services.IsEventTalkVoiced());
}
