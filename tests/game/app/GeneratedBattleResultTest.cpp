// A story battle's results in the save, through the whole program on the generated
// data: the won side scenario is recorded cleared with the battle's gains, the battle
// end's automatic save writes them to the save file, and a lost battle clears nothing.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "tests/game/app/HeadlessStepping.h"
#include "tests/game/app/GeneratedDataFixture.h"
#include "tests/tools/datagen/CapturedLog.h"
#include "tests/engine/core/FsFixture.h"
#include "tests/game/data/SaveManagerImageHooks.h"
#include "StoryThenQuit.h"
#include "tests/game/app/HeadlessNullGpuWindow.h"
#include "game/app/BattleMainFrame.h"
#include "game/app/Flows.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/BattlePlayer.h"
#include "game/battle/PlayerManager.h"
#include "game/data/GameSaveData.h"
#include "game/data/RewardItem.h"
#include "game/data/SaveDataManager.h"
#include "game/main/Main.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/query/ProgressQueries.h"
#include "platform/UserFolders.h"
#include "source/system/LogFile.h"
#include "source/system/SaveFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class GeneratedBattleResult : public GeneratedDataFixture {
protected:
    // Steps counted, not timed, and one threaded step in four drawn (nothing here looks at
    // the pictures): the case costs its steps' work, not their real time.
    HeadlessStepping stepping_{4};
    void TearDown() override {
        SetFlowFrameRunners(nullptr);
        GeneratedDataFixture::TearDown();
    }
};

// Story mode on a new game with side scenario 1 waiting in the play log, its short
// battle, then the end.
CGameflow* SideBattleThenQuit(std::int32_t number) {
    if (number != kFlowStartup) {
        CMain::Instance()->SetQuitFlag(1);
        return nullptr;
    }
    if (CUIPlayLog* log = CUIPlayLog::Create()) log->nextBattleId = 1;
    return CreateGameflow(kFlowStoryMode);
}

// With side scenario 1 cleared and the other side one closed, the battle end asks
// nothing: the story goes on to main scenario 2, whose battle is only noted.
std::vector<std::int32_t> g_battles;
std::int32_t SideBattleThenNote(std::int32_t scenario, bool& won) {
    g_battles.push_back(scenario);
    if (g_battles.size() == 1) return RunStoryBattleScene(scenario, won, kStoryBattleFightLimit);
    won = false;
    CMain::Instance()->SetQuitFlag(1);
    return 4;
}

TEST_F(GeneratedBattleResult, AWonSideBattleIsSavedClearedWithWhatItGave) {
    // The side battle is fought to its win on a headless window's keys.
    HeadlessNullGpuWindow window("SIDE_BATTLE");
    ASSERT_TRUE(window.made);
    ASSERT_TRUE(CMain::Instance()->Init());
    CSaveDataManager* saves = CSaveDataManager::GetInstance();
    ASSERT_NE(saves, nullptr);
    // A new adventure in slot 0, as the diary makes one: the battle plays on its data.
    ASSERT_TRUE(saves->LoadSlot(0, false));
    saves->CreateNewGameData(false, false);
    CGameSaveData* data = GetCurrentGameData();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->GetScenarioState(1), 1) << "a new game opens side scenario 1";
    data->SetScenarioState(3, 0);
    data->gold = 100;
    // A stale record of an earlier battle: the new one's start snapshot replaces it.
    data->worldProgress.scenarioId = 2;
    data->worldProgress.snapshots[0].gold = 999;
    ASSERT_TRUE(saves->SaveSlot(0));
    WriteFirstSave();
    const std::uint32_t experienceBefore = data->characters[0].experience;

    g_battles.clear();
    SFlowFrameRunners runners = DefaultFlowFrameRunners();
    runners.runBattleScene = SideBattleThenNote;
    runners.runCampScene = nullptr;
    SetFlowFrameRunners(&runners);
    ASSERT_TRUE(StartTheBattleFight());
    SetGameflowFactory(SideBattleThenQuit);
    CMain::Instance()->RunFlows();
    SetGameflowFactory(nullptr);
    plat::StopInputScript();
    SetFlowFrameRunners(nullptr);
    WaitForSaveJob();

    char folder[kSavePathChars] = "";
    ASSERT_NE(GetSaveFolderPath(nullptr, folder, sizeof folder), nullptr);
    ReadSaveFileWithFreshManager(std::string(folder) + kSaveDataFileName, &saves);
    ASSERT_NE(saves, nullptr);
    const CGameSaveData saved = saves->GetBlock(CSaveDataManager::kExtraSlot);
    CMain::Instance()->Term();

    const std::string text = Log();
    EXPECT_NE(text.find("Battle Frame : scenario 1 recorded with result 0, saved state 3"), std::string::npos) << text;
    EXPECT_EQ(text.find("Battle End : the automatic save failed"), std::string::npos) << text;
    EXPECT_EQ(text.find("Battle End : the player chooses"), std::string::npos) << "no side scenario is left open";
    EXPECT_EQ(g_battles, (std::vector<std::int32_t>{1, 2})) << "the story goes on to the main scenario";

    // Read back from the file by a fresh manager: the scenario cleared, the main one
    // still open and named as the current scenario, and the battle's record.
    EXPECT_EQ(saved.GetScenarioState(1), 3);
    EXPECT_EQ(saved.GetScenarioState(2), 1);
    EXPECT_EQ(saved.currentScenario, 2u);
    const CWorldProgress& progress = saved.worldProgress;
    EXPECT_EQ(progress.scenarioId, 1);
    EXPECT_EQ(progress.snapshots[0].gold, 100u) << "the start snapshot";
    EXPECT_EQ(progress.snapshots[0].experience[0], experienceBefore);
    EXPECT_EQ(progress.snapshots[1].gold, saved.gold) << "the settled snapshot";
    EXPECT_EQ(progress.snapshots[1].experience[0], saved.characters[0].experience);
    // The gold the battle gave (its units carry none today) is kept.
    const char* const recorded = "Battle Frame : scenario 1 recorded with result 0, saved state 3, ";
    const std::size_t at = text.find(recorded);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(saved.gold, 100u + static_cast<std::uint32_t>(std::atoi(text.c_str() + at + std::strlen(recorded))));
}

CRewardItem Reward(std::uint8_t kind, std::uint16_t id, std::int32_t amount) {
    CRewardItem item;
    item.Init();
    item.kind = kind;
    item.id = id;
    item.amount = amount;
    return item;
}

// The record of the end state through the frame's slot, over the program's save data
// and story on the generated data: a won battle clears its scenario and keeps its gold
// and its items; a lost one ends the scenario uncleared, keeps the gold and the
// experience, and commits no item.
TEST_F(GeneratedBattleResult, TheEndStatesRecordClearsOnlyAWonBattleAndKeepsItsItems) {
    const struct {
        std::int32_t outcome;
        std::int32_t state;
        std::uint8_t firstItemKind;
    } cases[] = {{0, 3, CBagItem::kWeapon}, {3, 2, CBagItem::kEmpty}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        ASSERT_TRUE(CMain::Instance()->Init());
        CSaveDataManager::GetInstance()->CreateNewGameData(false, false);
        CGameSaveData* data = GetCurrentGameData();
        ASSERT_NE(data, nullptr);
        CBattleEnv* env = CBattleEnv::GetInstance();
        ASSERT_NE(env, nullptr);
        S_BATTLE_SCENARIO_SETUP setup;
        setup.Reset();
        ASSERT_TRUE(setup.SetupFromScenario(1, 0));
        env->SetScenarioSetup(setup);
        const bool madePlayers = !CPlayerManager::Exists();
        if (madePlayers) CPlayerManager::Create();
        CBattlePlayer* player = CPlayerManager::GetInstance()->GetPlayer(0);
        ASSERT_NE(player, nullptr);
        player->AddGold(40);
        ASSERT_TRUE(player->AddCollectedItem(Reward(3, 12, 1)));
        data->gold = 100;

        auto frame = std::make_unique<CBattleMainFrame>(setup, 30);
        SetBattleCallTable(&frame->GetCallTable());
        RunBattleCall(EBattleCall::kTakeStartSnapshot);
        env->SetBattleResult(c.outcome);
        RunBattleCall(EBattleCall::kRecordBattleResult, {0.0f, 0, c.outcome, false});
        SetBattleCallTable(nullptr);
        frame.reset();

        EXPECT_EQ(data->GetScenarioState(1), c.state);
        EXPECT_EQ(data->gold, 140u);
        EXPECT_EQ(data->worldProgress.scenarioId, 1);
        EXPECT_EQ(data->worldProgress.snapshots[0].gold, 100u) << "the start";
        EXPECT_EQ(data->worldProgress.snapshots[1].gold, 140u) << "settled";
        EXPECT_EQ(data->worldProgress.items[0].kind, c.firstItemKind);
        if (madePlayers) CPlayerManager::Destroy();
        CMain::Instance()->Term();
    }
}

// The story's main scenarios on the generated data: a won battle of main scenario 2 is
// recorded cleared and the story line that waits for it opens main scenario 4, which the
// story then names next and the world map offers at location 3 in scenario 2's place. A
// lost battle clears nothing and opens nothing; the camp (scenario 0, a main scenario's
// row too) fights no battle and is never marked cleared.
TEST_F(GeneratedBattleResult, AWonMainBattleIsClearedAndTheStoryOpensTheNextMainScenario) {
    const struct {
        const char* name;
        bool camp;
        std::int32_t outcome;
        std::int32_t state2, state4, campState, next;
        std::vector<std::int32_t> offered;
    } cases[] = {
        {"won", false, 0, 3, 1, 0, 4, {4}},
        {"lost", false, 3, 1, 0, 0, 2, {2}},
        {"camp", true, 0, 1, 0, 0, 2, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(CMain::Instance()->Init());
        CSaveDataManager::GetInstance()->CreateNewGameData(false, false);
        CGameSaveData* data = GetCurrentGameData();
        ASSERT_NE(data, nullptr);
        ASSERT_EQ(data->GetScenarioState(2), 1);
        ASSERT_EQ(data->GetScenarioState(4), 0);
        CBattleEnv* env = CBattleEnv::GetInstance();
        ASSERT_NE(env, nullptr);
        S_BATTLE_SCENARIO_SETUP setup;
        setup.Reset();
        if (c.camp) ASSERT_TRUE(setup.SetupSingleMember(0, 0));
        else ASSERT_TRUE(setup.SetupFromScenario(2, 0));
        env->SetScenarioSetup(setup);
        const bool madePlayers = !CPlayerManager::Exists();
        if (madePlayers) CPlayerManager::Create();

        auto frame = std::make_unique<CBattleMainFrame>(setup, 30);
        SetBattleCallTable(&frame->GetCallTable());
        RunBattleCall(EBattleCall::kTakeStartSnapshot);
        env->SetBattleResult(c.outcome);
        RunBattleCall(EBattleCall::kRecordBattleResult, {0.0f, 0, c.outcome, false});
        SetBattleCallTable(nullptr);
        frame.reset();

        EXPECT_EQ(data->GetScenarioState(2), c.state2);
        EXPECT_EQ(data->GetScenarioState(4), c.state4);
        EXPECT_EQ(data->GetScenarioState(0), c.campState);
        EXPECT_EQ(GetNextStoryScenario(), c.next);
        std::int32_t offered[4];
        const std::int32_t n = ListWorldMapScenarios(offered, 4, 3, false);
        EXPECT_EQ(std::vector<std::int32_t>(offered, offered + n), c.offered);
        if (madePlayers) CPlayerManager::Destroy();
        CMain::Instance()->Term();
    }
}

} // namespace
