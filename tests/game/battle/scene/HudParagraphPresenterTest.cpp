// The HUD's presenter: a talk the queue hands over shows in the box its style names,
// the panel's states answer the queue's waits, messages become the headline and map
// marks go to the mini-map.
#include "game/battle/BattleEnv.h"
#include "game/battle/scene/BattleScene.h"
#include "game/battle/scene/EventScriptGameServices.h"
#include "game/battle/scene/EventScriptServices.h"
#include "game/battle/scene/HudParagraphPresenter.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/ui/PictureLibrary.h"
#include "game/battle/scene/TalkQueue.h"
#include "game/data/TalkFixData.h"
#include "game/data/TextLanguage.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/BattleMessagePanel.h"
#include "game/ui/hud/BattleNoticePanel.h"
#include "game/ui/hud/CardLists.h"
#include "game/ui/hud/MiniMap.h"
#include "game/ui/hud/RewardLog.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"
#include "source/system/Settings.h"
#include "tests/game/battle/scene/SceneHudTest.h"
#include "tests/game/ui/StageMapStandIn.h"
#include "tests/game/ui/TalkLineFixture.h"

#include <gtest/gtest.h>

namespace {

TalkTick Tick(std::uint32_t pressed = 0) { return TalkTick{1.0f / 60.0f, 1, pressed, 0}; }
// The decide button among the presses that advance a page.
constexpr std::uint32_t kConfirm = CTalkTextBox::kAdvanceMask & 0x400000u;

class HudPresenterTest : public SceneHudTest {
protected:
    void SetUp() override {
        SceneHudTest::SetUp();
        InstallSecondSpeakerTalkLine();
    }
    void TearDown() override {
        CAllTalkFixDataManager::Destroy();
        SceneHudTest::TearDown();
    }
    CHudParagraphPresenter presenter;
};

// A talk in the fight (the message log style) takes the speaker box, which closes by
// itself; outside it (the talk window style) the conversation box, which waits for a press.
TEST_F(HudPresenterTest, AFightsTalkShowsInTheSpeakerBoxAndClosesByItself) {
    CBattleMessagePanel& panel = *CBattle2D::GetMessagePanel();
    EXPECT_TRUE(presenter.IsMessagePanelIdle());
    CTalkQueue talks;
    talks.SetPresenter(&presenter);
    ASSERT_TRUE(QueueTalkChain(talks, 0, 7));
    talks.Update(1, true); // queued -> no voice
    talks.Update(1, true); // shown
    EXPECT_EQ(panel.speaker.state, 1u) << "the message log style";
    EXPECT_EQ(panel.conversation.state, 0u);
    EXPECT_EQ(panel.speaker.lastSpeaker, 5);
    EXPECT_FALSE(presenter.IsTalkTextShown()) << "still opening";
    EXPECT_TRUE(presenter.IsMessagePanelIdle()) << "a talk is the queue's to wait for";
    for (int i = 0; i < 30; ++i) panel.Step(Tick());
    EXPECT_TRUE(presenter.IsTalkTextShown());
    EXPECT_FALSE(presenter.IsTalkTextFinished()) << "within its display time";
    int frames = 0;
    for (; frames < 1000 && (!talks.IsEmpty() || panel.speaker.state != 0); ++frames) {
        talks.Update(1, true);
        panel.Step(Tick());
    }
    EXPECT_TRUE(talks.IsEmpty());
    EXPECT_EQ(panel.speaker.state, 0u) << "closed with nothing pressed";
    EXPECT_LT(frames, 1000);

    presenter.ShowTalk(0, 7, 0, -1);
    EXPECT_EQ(panel.conversation.state, 1u) << "the talk window style";
    EXPECT_EQ(panel.speaker.state, 0u);
    presenter.ResetMessagePanel();
    EXPECT_TRUE(presenter.IsTalkTextFinished());
    EXPECT_TRUE(presenter.IsMessagePanelIdle());
}

// A conversation's box stays open between its lines and closes once its last line is
// confirmed: nothing follows to keep it.
TEST_F(HudPresenterTest, TheConversationBoxStaysForTheNextLineAndClosesAfterTheLast) {
    CAllTalkFixDataManager::Destroy();
    InstallTwoLineConversation();
    CBattleMessagePanel& panel = *CBattle2D::GetMessagePanel();
    CTalkQueue talks;
    talks.SetPresenter(&presenter);
    ASSERT_TRUE(QueueTalkChain(talks, 0, 7));
    ASSERT_EQ(talks.GetCount(), 2u);
    // Steps the queue and the panel until the box has waited a while on its whole page.
    const auto settle = [&] {
        for (int i = 0; i < 200; ++i) {
            talks.Update(1, false);
            panel.Step(Tick());
        }
    };
    const auto confirm = [&] {
        talks.Update(1, false);
        panel.Step(Tick(kConfirm));
    };
    settle();
    ASSERT_EQ(panel.conversation.state, 2u);
    EXPECT_EQ(panel.conversation.lastSpeaker, 5);
    EXPECT_EQ(panel.conversation.keepOpen, 1) << "speaker 3 answers";
    EXPECT_EQ(panel.speaker.state, 0u);
    confirm();
    bool hidden = false;
    for (int i = 0; i < 200; ++i) {
        talks.Update(1, false);
        panel.Step(Tick());
        hidden = hidden || panel.conversation.state == 0;
    }
    EXPECT_FALSE(hidden) << "kept open for the answer";
    ASSERT_EQ(talks.GetCount(), 1u);
    ASSERT_EQ(panel.conversation.state, 2u);
    EXPECT_EQ(panel.conversation.lastSpeaker, 3) << "the answer shows";
    EXPECT_EQ(panel.conversation.keepOpen, 0);
    confirm();
    settle();
    EXPECT_TRUE(talks.IsEmpty());
    EXPECT_EQ(panel.conversation.state, 0u) << "the last line confirmed closes the box";
    EXPECT_TRUE(presenter.IsTalkTextFinished());
}

TEST_F(HudPresenterTest, MessagesBecomeTheHeadlineAndAnInactiveMapTakesNoMarks) {
    presenter.ShowMessage(3, "The gate falls");
    EXPECT_EQ(CBattle2D::GetMessagePanel()->headlineState, 1u);
    EXPECT_FALSE(presenter.IsMessagePanelIdle()) << "the headline holds the paragraphs";
    EXPECT_STREQ(CBattle2D::GetMessagePanel()->headline, "The gate falls");
    // Without a stage map the map is inactive and takes no marks.
    CBattleMiniMap* map = CBattle2D::GetMiniMap();
    ASSERT_NE(map, nullptr);
    presenter.AddPing(100.0f, 200.0f, 536);
    EXPECT_EQ(map->pingCount, 0);
}

// The event scripts' marks are the mini-map's, while it is active: a fixed marker in
// one of its 16 slots, a flash in its ring of pings, and a cleared slot.
TEST_F(HudPresenterTest, ScriptMarkersGoToTheActiveMiniMap) {
    IEventScriptServices& s = GetGameEventScriptServices();
    CBattleMiniMap& map = *CBattle2D::GetMiniMap();
    s.SetMarker(2, 100.0f, 200.0f, 7);
    EXPECT_EQ(map.areaMarkers[2].timer, 0) << "an inactive map takes no marks";
    InstallCombatScene(env);
    int standIn = 0;
    ASSERT_TRUE(UseGeneratedStageMap(reinterpret_cast<TextureList*>(&standIn)));
    ASSERT_TRUE(IsMiniMapActive(false));
    s.SetMarker(2, 100.0f, 200.0f, 7);
    s.SetMarker(16, 100.0f, 200.0f, 7);
    EXPECT_EQ(map.areaMarkers[2].timer, CBattleMiniMap::kMarkerLife);
    EXPECT_EQ(map.areaMarkers[2].x, 100.0f);
    EXPECT_EQ(map.areaMarkers[2].z, 200.0f);
    EXPECT_EQ(map.areaMarkers[2].unit, 7u);
    s.AddFlashMarker(300.0f, 400.0f, 536);
    ASSERT_EQ(map.pingCount, 1);
    EXPECT_EQ(map.pings[0].x, 300.0f);
    EXPECT_EQ(map.pings[0].timer, CBattleMiniMap::kMarkerLife);
    s.ClearMarker(2);
    EXPECT_EQ(map.areaMarkers[2].timer, 0);
    EXPECT_EQ(map.areaMarkers[2].x, -1.0f);
    EXPECT_EQ(map.areaMarkers[2].unit, CBattleMiniMap::kNoUnit);
    GetStageMapRecord(0)->textures = nullptr; // the stand-in is not a texture to release
    ResetStageMapRecords();
}

// A completed objective reaches the HUD's announcement, which then runs its 300 frames
// and asks for its spoken line once it is 100 frames past its first update.
TEST_F(HudPresenterTest, ACompletedObjectiveStartsTheHudsAnnouncementWithItsVoice) {
    CObjectiveAnnouncement& announcement = *CBattle2D::GetObjectiveAnnouncement();
    presenter.StartObjectiveAnnouncement(true);
    EXPECT_EQ(announcement.shown, 1);
    EXPECT_EQ(announcement.voiceDone, 0);
    for (int i = 0; i < 102; ++i) announcement.Update(false);
    EXPECT_EQ(announcement.voiceDone, 1);
    for (int i = 102; i < 301; ++i) announcement.Update(false);
    EXPECT_EQ(announcement.shown, 0);
}

// The scene's battle services carry the battle world's rewards into the reward log and
// its defeats into the monster card strip.
TEST_F(HudPresenterTest, TheSceneServicesPostRewardsAndDefeatsIntoTheHud) {
    CBattleSceneServices services;
    CRewardLog& log = *CBattle2D::GetRewardLog();
    log.Init();
    EXPECT_FALSE(log.HasLines());
    services.PostRewardLine(0, 50, 0);
    EXPECT_TRUE(log.HasLines());
    EXPECT_EQ(log.head, 1u);
    services.PostRewardLine(1, 1, 150); // no such item: nothing
    EXPECT_EQ(log.head, 1u);
    CMonsterCardList& cards = *CBattle2D::GetMonsterCardList();
    const std::uint32_t at = cards.defeatIndex;
    services.AddDefeatedUnit(12);
    EXPECT_EQ(cards.defeats[at].unit, 12u);
    services.AddDefeatedUnit(536);
    EXPECT_EQ(cards.defeatIndex, (at + 1) % CMonsterCardList::kCards) << "no unit, no record";
}

// Command 70's end panel is the clear-time banner; it lasts only while its jingle is
// the music heading in, and without a music device none ever is.
TEST_F(HudPresenterTest, TheEndPanelIsTheClearTimeBannerUntilOtherMusicHeadsIn) {
    CClearTimeBanner* banner = CBattle2D::GetClearTimeBanner();
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->IsShown());
    presenter.ShowEndPanel(3725, 2);
    EXPECT_TRUE(banner->IsShown());
    EXPECT_EQ(banner->time, 3725.0f);
    EXPECT_EQ(banner->record, 1);
    presenter.ShowEndPanel(0, 0);
    EXPECT_TRUE(banner->IsShown()) << "a time of 0 shows";
    EXPECT_EQ(banner->record, 0);
    banner->Draw();
    EXPECT_FALSE(banner->IsShown());
    EXPECT_EQ(banner->time, -1.0f);
    presenter.ShowEndPanel(60, 1);
    banner->Reset();
    EXPECT_FALSE(banner->IsShown());
    EXPECT_EQ(banner->sheet, nullptr);
}

} // namespace

namespace {

// The event scripts' notices go to the HUD's notice panel, where one waits until shown;
// without a condition manager a condition asked for changes nothing.
TEST_F(HudPresenterTest, TheGameEventServicesPostNoticesToTheHud) {
    IEventScriptServices& services = GetGameEventScriptServices();
    EXPECT_TRUE(services.IsNoticeIdle());
    services.PostNotice(1, 4);
    EXPECT_FALSE(services.IsNoticeIdle()) << "pending";
    const CBattleNoticePanel* notices = CBattle2D::GetNoticePanel();
    ASSERT_NE(notices, nullptr);
    EXPECT_TRUE(notices->IsPending());
    EXPECT_FALSE(services.HasConditionManager());
    services.AddCondition(0, 1);
    services.RemoveCondition(0, 1);
}

// The HUD's modal card is its title card: the paragraphs hold while it stands (the
// manager counts itself busy) and their card command opens it with the pictures' ids;
// the scripts' card commands open the name card or the scenario's.
TEST_F(HudPresenterTest, TheParagraphsAndTheScriptsWaitOnTheTitleCard) {
    CTitleCard* card = CBattle2D::GetTitleCard();
    ASSERT_NE(card, nullptr);
    CParagraphManager::Create();
    CParagraphManager* paragraphs = CParagraphManager::GetInstance();
    ASSERT_NE(paragraphs, nullptr);
    paragraphs->SetPresenter(&presenter);
    EXPECT_FALSE(presenter.IsPopupShown());
    EXPECT_FALSE(paragraphs->IsBusy());
    card->ShowNameTitleCard();
    EXPECT_TRUE(presenter.IsPopupShown());
    EXPECT_TRUE(paragraphs->IsBusy()) << "the paragraphs wait for the card";
    EXPECT_TRUE(GetGameEventScriptServices().IsPopupShown());
    card->HideTitleCard(true);
    EXPECT_FALSE(paragraphs->IsBusy());

    ClearScenarioPictures();
    SetScenarioPicture(kPictureBBase + 3, reinterpret_cast<TextureHandle>(std::uintptr_t{0x10}), 400, 60);
    presenter.OpenPopup(-1, kPictureBBase + 3);
    EXPECT_EQ(card->shown, 1);
    EXPECT_EQ(card->titleId, -1);
    EXPECT_EQ(card->subtitleId, 3);
    card->HideTitleCard(true);
    GetGameEventScriptServices().OpenPopupDialog();
    EXPECT_EQ(card->shown, 1);
    EXPECT_EQ(card->nameVariant, 1);
    ClearScenarioPictures();
    paragraphs->SetPresenter(nullptr);
    CParagraphManager::Destroy();
}

// The end of play turns every action off whether or not it keeps the input off; the
// action map follows the choice.
TEST_F(HudPresenterTest, TheEndOfPlayTurnsTheActionsOff) {
    presenter.SetPlayInputDisabled(true); // no pad manager: nothing to do
    InitPadManager();
    CPadManager* pads = CPadManager::Instance();
    ASSERT_NE(pads, nullptr);
    for (const bool disabled : {true, false}) {
        pads->SetActionMapEnabled(disabled ? 1 : 0);
        pads->SetAllActionsEnabled(1);
        presenter.SetPlayInputDisabled(disabled);
        EXPECT_EQ(pads->IsActionMapEnabled(), disabled ? 0 : 1) << disabled;
        EXPECT_EQ(pads->IsAllActionsEnabled(), 0) << disabled;
    }
    TermPadManager();
}

} // namespace
