// The stand-in battle's player unit driven by a scripted pad through the real action
// phases: the pad manager's action word reaches the unit's pad module, the command
// assist sees the presses, the vibration the unit asks for reaches the pad's log, and
// the effect requests go to the action-effect manager.
#include "AppFixture.h"
#include "StoryThenQuit.h"
#include "game/app/BattleSceneStandIn.h"
#include "game/app/Flows.h"
#include "game/app/StandInPlayerPad.h"
#include "engine/physics/CollisionContext.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattlePhysics.h"
#include "game/data/AutoAttackFixData.h"
#include "game/data/CharacterFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/main/DataArchive.h"
#include "game/data/GameSaveData.h"
#include "platform/Input.h"
#include "platform/InputHeadless.h"
#include "platform/Message.h"
#include "platform/Window.h"
#include "platform/WindowHeadless.h"
#include "source/system/GameWindow.h"
#include "source/system/PadManager.h"
#include "tools/datagen/EntrySink.h"
#include "tools/datagen/MotionCartridges.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class StandInPlayerTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        plat::ResetInputForTest();
        plat::UseHeadlessWindows();
        plat::HeadlessReset();
        ASSERT_TRUE(plat::RegisterWindowClass("STAND_IN_PAD", plat::DefaultWindowProc));
        GameWindow() = GameWindowState{};
        GameWindow().window = plat::CreateWindow("STAND_IN_PAD", u"Pad", plat::kStyleVisible, 0);
        GameWindow().active = true;
        InitPadManager();
        SetFrameStep(1);
        CPrimDrawList::Create();
    }
    void TearDown() override {
        CPrimDrawList::Destroy();
        TermPadManager();
        GameWindow() = GameWindowState{};
        plat::HeadlessReset();
        plat::ResetInputForTest();
        SetGameflowFactory(nullptr);
        CUIPlayLog::Destroy();
        CMain::Instance()->SetQuitFlag(0);
        AppFixture::TearDown();
    }
};

TEST_F(StandInPlayerTest, AScriptedPadDrivesThePlayerUnit) {
    // A game with its default options (attack assist on) and the assist's turn radius.
    auto game = std::make_unique<CGameSaveData>();
    game->options.SetDefaults();
    SetCurrentGameData(game.get());
    CBattleEnv::Create();
    GameParameterBlocks::Create();
    std::int32_t* assist = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(62));
    ASSERT_NE(assist, nullptr);
    assist[2] = 1000; // enemies within 1000 units are turned to
    assist[13] = 50;
    SetGameflowFactory(StoryThenQuit);
    CMain::Instance()->RunFlows();
    GameParameterBlocks::Destroy();
    CBattleEnv::Destroy();
    SetCurrentGameData(nullptr);
    const SStandInPlayerReport& report = GetLastStandInPlayerReport();
    EXPECT_TRUE(report.padScripted);
    // Pad X held for two frames twice and pad Y once: actions 0 and 1, pressed and held.
    EXPECT_GE(report.framesWithActions, 3u);
    EXPECT_NE(report.lastActionWord, 0u);
    EXPECT_GE(report.vibrationLines, 1u);
    // Each accepted press turned the unit towards the enemy unit 100 units away.
    EXPECT_GE(report.assistTurns, 3u);
}

// The generated node sets and the player's family naming motion set 1, whose command
// row 1 the first hit of the attack string is: the first attack button, held and let
// go, fires the hold, and the assist issues the idle node's link to the first hit.
// Over the battle collision world, what that hit throws meets the other unit.
TEST_F(StandInPlayerTest, TheAssistIssuesACommandFromThePlayersRunningNode) {
    datagen::EntrySink sink;
    ASSERT_TRUE(datagen::WriteMotionCartridges(sink)) << sink.Error();
    WriteArchive(sink.Archive());
    ASSERT_TRUE(OpenDataArchive());
    auto game = std::make_unique<CGameSaveData>();
    game->options.SetDefaults();
    SetCurrentGameData(game.get());
    CBattleEnv::Create();
    GameParameterBlocks::Create();
    // The generated flight words: gravity and the vertical speed bounds.
    std::int32_t* common = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(2));
    common[2] = -3;
    common[12] = 300;
    common[13] = -600;
    CAllFamilyData::Create();
    CAllAutoAttackData::Create();
    CAllHoldAttackData::Create();
    CFamilyData family;
    family.Reset();
    family.id = 0;
    family.battleMotionCategory = 1;
    ASSERT_TRUE(fixtures::ReadInto(*CAllFamilyData::GetInstance(), fixtures::WriteRecord(family)));
    CAutoAttackData row;
    row.Reset();
    row.id = 1; // set 1, command 1
    row.skillId = 250;
    row.conditionKinds[0] = 1;
    row.weightAllHold = 10;
    row.latchPercent = 100;
    for (std::int8_t& next : row.followUps) next = -1;
    ASSERT_TRUE(fixtures::ReadInto(*CAllAutoAttackData::GetInstance(), fixtures::WriteRecord(row)));
    CHoldAttackData hold;
    hold.Reset();
    for (std::uint8_t& slot : hold.listA) slot = 255;
    for (std::uint8_t& slot : hold.listB) slot = 255;
    hold.listA[0] = 1; // the first hold button allows command 1
    ASSERT_TRUE(fixtures::ReadInto(*CAllHoldAttackData::GetInstance(), fixtures::WriteRecord(hold)));
    fzgl::CCollisionContext* context = fzgl::CCollisionContext::Create(nullptr, 1, nullptr, 512, true);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(CreateBattlePhysics());
    SetGameflowFactory(StoryThenQuit);
    CMain::Instance()->RunFlows();
    DestroyBattlePhysics();
    fzgl::ReleaseRefLocked(context);
    CAllHoldAttackData::Destroy();
    CAllAutoAttackData::Destroy();
    CAllFamilyData::Destroy();
    GameParameterBlocks::Destroy();
    CBattleEnv::Destroy();
    SetCurrentGameData(nullptr);
    const SStandInPlayerReport& report = GetLastStandInPlayerReport();
    EXPECT_EQ(report.motionSet, 1);
    EXPECT_GE(report.assistedCommands, 1u);
    EXPECT_EQ(report.lastAssistedCommand, 1);
    // The first hit throws its stone at the unit it faces. The stone meets its own
    // thrower (no hit: the same side) and then the other unit's hurt body: one hit lands
    // through the damage calculation and the stone, its one hit spent, ends before it
    // reaches the ground to leave its trap.
    const CBattleSceneStandIn::SAttackLife attacks = GetLastStandInAttackLife();
    EXPECT_EQ(attacks.made, 1);
    EXPECT_EQ(attacks.ended, 1);
    EXPECT_EQ(attacks.judgedHits, 2);
    EXPECT_EQ(attacks.landedHits, 1);
    EXPECT_GT(attacks.damageDealt, 0);
}

} // namespace
