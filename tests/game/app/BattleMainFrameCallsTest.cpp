// The battle frame's slots that live above the scene: the pause screen, the end
// sequence's headline wait and its drops, the story's messages and the victory line.
#include "AppFixture.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/app/BattleMainFrame.h"
#include "game/app/story/StoryAdvanceMgr.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattlePlayer.h"
#include "game/battle/PlayerManager.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/RewardManager.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/BattleCaption.h"
#include "game/ui/hud/BattleMessagePanel.h"
#include "game/ui/menu/InfoMenuWin.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/Texture.h"
#include "source/system/SceneRender.h"
#include "tests/engine/graphics/NullGfxDevice.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class BattleMainFrameCalls : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        setup_.Reset();
        // Frames live on the system heap the fixture set up.
        frame_.reset(new CBattleMainFrame(setup_, 30));
        ASSERT_NE(frame_, nullptr);
        SetBattleCallTable(&frame_->GetCallTable());
    }
    void TearDown() override {
        SetBattleCallTable(nullptr);
        CBattle2D::Destroy();
        frame_.reset();
        AppFixture::TearDown();
    }
    S_BATTLE_SCENARIO_SETUP setup_;
    std::unique_ptr<CBattleMainFrame> frame_;
};

} // namespace

namespace {

// The pause screen through the battle frame's slots: made with the scene's systems (as
// the scene's state 0 makes it) in the variant of the scene type, opened by the pause
// state, answering the scene's
// question, and closed at once by the scene's check when a flag of the mask rises.
TEST_F(BattleMainFrameCalls, ThePauseStateOpensThePauseScreenOfTheSceneType) {
    CBattleEnv env;
    CBattleEnv::SetInstance(&env);
    for (const std::int32_t sceneType : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "scene type " << sceneType);
        S_BATTLE_SCENARIO_SETUP setup = env.GetSetup();
        setup.sceneType = sceneType;
        env.SetScenarioSetupUnchecked(setup);
        CInfoMenuWin::Create();
        CInfoMenuWin* win = CInfoMenuWin::GetInstance();
        ASSERT_NE(win, nullptr);
        EXPECT_EQ(win->pauseMenu.sceneMode, sceneType == 0 ? 1 : 0);
        EXPECT_FALSE(AskBattleQuery(EBattleQuery::kInfoMenuOpen));
        RunBattleCall(EBattleCall::kOpenPauseMenu);
        EXPECT_TRUE(AskBattleQuery(EBattleQuery::kInfoMenuOpen));
        RunBattleCall(EBattleCall::kCloseInfoMenu);
        EXPECT_TRUE(AskBattleQuery(EBattleQuery::kInfoMenuOpen)) << "no flag of the mask";
        env.SetFlags(1ull << 10);
        RunBattleCall(EBattleCall::kCloseInfoMenu);
        EXPECT_FALSE(AskBattleQuery(EBattleQuery::kInfoMenuOpen));
        env.SetFlags(0);
        CInfoMenuWin::Detach(nullptr);
        CInfoMenuWin::Destroy();
    }
    CBattleEnv::SetInstance(nullptr);
}

// The end sequence waits on the headline strip while it shows (opening 8 frames, shown
// 210, closing 4).
TEST_F(BattleMainFrameCalls, TheHeadlineIsTheBusyMessagePart) {
    EXPECT_FALSE(AskBattleQuery(EBattleQuery::kMessagePartBusy)) << "no HUD: nothing busy";
    CBattle2D::Create();
    CBattleMessagePanel* panel = CBattle2D::GetMessagePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(AskBattleQuery(EBattleQuery::kMessagePartBusy));
    panel->ShowHeadline("The gate is open");
    const TalkTick tick{1.0f / 60.0f, 1, 0, 0};
    std::uint32_t frames = 0;
    while (AskBattleQuery(EBattleQuery::kMessagePartBusy) && frames < 1000) {
        panel->Step(tick);
        ++frames;
    }
    EXPECT_EQ(frames, 222u);
}

// The story's queued messages go into the scene's window oldest first, one per call.
TEST_F(BattleMainFrameCalls, TheStorysMessagesOpenTheScenesWindowOldestFirst) {
    EXPECT_FALSE(AskBattleQuery(EBattleQuery::kStoryMessagesQueued)) << "no story";
    CStoryAdvanceMgr::CreateAndRegister();
    CStoryNotifications& queued = CStoryAdvanceMgr::GetInstance()->Notifications();
    EXPECT_FALSE(AskBattleQuery(EBattleQuery::kStoryMessagesQueued));
    queued.Append(5);
    queued.Append(9);
    EXPECT_TRUE(AskBattleQuery(EBattleQuery::kStoryMessagesQueued));
    const CTalkWindow& window = frame_->GetScene().GetMessageWindow();
    EXPECT_EQ(window.state, CTalkWindow::kIdle);
    RunBattleCall(EBattleCall::kShowStoryMessage);
    EXPECT_NE(window.state, CTalkWindow::kIdle);
    EXPECT_EQ(queued.GetCount(), 1u);
    EXPECT_EQ(queued.PopOldest(), 9) << "the oldest went first";
    CStoryAdvanceMgr::UnregisterAndDestroy();
}

// The first player's family member announces the victory with one of the four lines of
// its type on the caption (the second twin's from row 3159); a type without lines and a
// unit that is no family member show none.
TEST_F(BattleMainFrameCalls, TheVictoryLineIsOneOfTheFourOfTheLeadersType) {
    const struct {
        std::uint16_t id;
        std::uint8_t kind;
        std::uint32_t first; // kNone: no caption
    } cases[] = {{11, CUnitKey::kFamilyMember, 3159}, {0, CUnitKey::kFamilyMember, 3155},
                 {1, CUnitKey::kFamilyMember, CBattleCaption::kNone}, {11, CUnitKey::kEnemyMonster, CBattleCaption::kNone}};
    CBattle2D::Create();
    auto battle = std::make_unique<CBattle>();
    CBattle::SetInstance(battle.get());
    CPlayerManager::Create();
    CPlayerManager::GetInstance()->GetPlayer(0)->SetUnitSlot(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        CBattleCaption* caption = CBattle2D::GetCaption();
        caption->Reset();
        battle->GetArmy(0).SetKey(CUnitKey::Make(c.id, c.kind, 0));
        RunBattleCall(EBattleCall::kAnnounceVictory);
        if (c.first == CBattleCaption::kNone) {
            EXPECT_FALSE(caption->IsShown());
        } else {
            EXPECT_GE(caption->row, c.first);
            EXPECT_LE(caption->row, c.first + 3);
            EXPECT_EQ(caption->remaining, 300);
        }
    }
    CPlayerManager::Destroy();
    CBattle::SetInstance(nullptr);
}

} // namespace

namespace {

// The won battle's end through the frame's slots: it waits while a thrown drop still
// flies (not for the coins, which need no wait), collects the reward items the battle
// holds (their flags rise), and takes every drop off the field.
TEST_F(BattleMainFrameCalls, TheEndWaitsForAFlyingDropCollectsTheRewardsAndClearsTheDrops) {
    CreateActionSystem();
    ASSERT_NE(GetActionSystem(), nullptr);
    InitActionSystem();
    GameParameterBlocks::Create();
    CRewardManager::Create();
    CRewardManager* rewards = CRewardManager::GetInstance();
    rewards->Reset();
    CVeskActorManager& actors = GetActionSystem()->m_actors;
    auto drop = [&actors](std::int32_t kind, float angle) {
        S_VESK_SPAWN_REQUEST request;
        request.kind = kind;
        request.id = actors.AllocateActorId(kind);
        request.objectValueB = 4;
        request.angle = angle;
        request.angleValueA = 2.0f;
        return actors.CreateFromSpawnRequest(request);
    };
    CVeskDataBase* coin = drop(80, 1.0f);
    ASSERT_NE(coin, nullptr);
    EXPECT_FALSE(AskBattleQuery(EBattleQuery::kItemActorsBusy)) << "a flying coin is not waited for";
    CVeskDataBase* thrown = drop(77, 1.0f);
    ASSERT_NE(thrown, nullptr);
    EXPECT_TRUE(AskBattleQuery(EBattleQuery::kItemActorsBusy));

    CRewardItem item;
    item.Init();
    item.kind = 1;
    item.noticeFlag = 0; // the kind with the three bytes after it reads 1
    item.managerFlagIndex = 3;
    ASSERT_GE(rewards->AddItem(item), 0);
    RunBattleCall(EBattleCall::kCollectRewards);
    EXPECT_EQ(rewards->GetFlag(3), 1u);

    RunBattleCall(EBattleCall::kRemoveItemActors);
    EXPECT_TRUE(coin->GetStatusModule()->TestState(actorstate::kRemoved));
    EXPECT_TRUE(thrown->GetStatusModule()->TestState(actorstate::kRemoved));

    actors.ClearRequests();
    ResetActionSystem();
    DestroyActionSystem();
    CRewardManager::Destroy();
    GameParameterBlocks::Destroy();
}

// The view's overlay (the bodies', the effects' and the HUD's 3D part) draws into a set
// of its own that its end pops: the frame's target nesting comes back to where it was.
// With no device there is nothing to push and the overlay is not drawn.
TEST_F(BattleMainFrameCalls, TheOverlayDrawsIntoASetItPushesAndItsEndPops) {
    EXPECT_FALSE(AskBattleQuery(EBattleQuery::kOverlayPushed));
    NullGfxDevice device;
    device.Start();
    // The frame's own target, as the scene's draw has it pushed.
    fzgl::CDX11Texture* frameTarget = device.gfx->CreateRenderTexture(64, 64, 1, 0, 0, 0);
    ASSERT_NE(frameTarget, nullptr);
    fzgl::CDX11Surface* frameDepth = device.gfx->CreateDepthSurface(64, 64, 78, 0, 0);
    ASSERT_NE(frameDepth, nullptr);
    fzgl::CDX11Surface* frameSurfaces[1] = {frameTarget->m_surfaces};
    ASSERT_TRUE(PushRenderTargets(frameSurfaces, frameDepth, 1, 0, 0, 0, 1.0f, 0));
    const std::int32_t outer = RenderTargetNesting();
    EXPECT_TRUE(AskBattleQuery(EBattleQuery::kOverlayPushed));
    EXPECT_EQ(RenderTargetNesting(), outer + 1);
    // The overlay keeps the view's depth: what stands in front of a unit still hides it.
    ASSERT_NE(device.gfx->CurrentEntry(), nullptr);
    EXPECT_EQ(device.gfx->CurrentEntry()->depth, frameDepth);
    RunBattleCall(EBattleCall::kOverlayPop);
    EXPECT_EQ(RenderTargetNesting(), outer);
    PopRenderTargets(0);
    fzgl::ReleaseRefLocked(frameTarget);
    fzgl::ReleaseRefLocked(frameDepth);
}

} // namespace
