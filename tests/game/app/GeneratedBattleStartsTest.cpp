// The story battle nobody plays, from several starts of the game's random sequence: the
// field's rolls (think timers, order radii, swing picks, guard and evade rolls, damage
// spreads) differ from one start to the next, while what the monsters are made to do
// does not, so player 0 is struck from every start within the time the whole-program
// run of the unfought battle gives it. (Which foe the enemy leader takes does depend on
// the rolls: the nearest when it thinks, at times the party's other unit, which the
// play-through's keys, swinging where the leader stands, then never reach.) Three starts:
// 0, from which the leader takes the party's other unit, 1, the one the in-process
// fights use, and 7; each case runs the battle until it is lost, at the most for the
// fight's longest wait.
#include "tests/tools/datagen/GeneratedDataOnce.h"
#include "tests/tools/datagen/UnfoughtBattleScript.h"
#include "tests/game/app/HeadlessStepping.h"
#include "tests/game/app/GeneratedDataFixture.h"
#include "tests/game/app/HeadlessNullGpuWindow.h"
#include "tests/game/app/StoryThenQuit.h"
#include "game/app/FlowFrames.h"
#include "game/app/Flows.h"
#include "game/data/SaveDataManager.h"
#include "game/main/Main.h"
#include "game/ui/UIPlayLog.h"
#include "platform/InputScript.h"
#include "source/system/Random.h"
#include "tools/datagen/PlayThroughWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>

namespace {

// The cap only keeps a run from going on for ever: the script's quit comes first.
std::int32_t RunCappedBattle(std::int32_t scenario, bool& won) {
    return RunStoryBattleScene(scenario, won, kStoryBattleFightLimit);
}

// The fight's keys taken out, as the whole-program run of the battle nobody plays takes
// them: from the first message the script waits as many frames as the fight may last at
// the most (each stretch up to its last frame), then quits. A fallen party's battle is
// lost and cannot be won after, so the loss cuts that wait short and the run quits a
// second after it (the defeat panel open, waiting for an answer nobody gives); a start
// whose battle is not lost still runs the whole wait. Once player 0 has fallen the
// battle's steps no longer count towards the runner's cap, so the quit ends the run.
std::string UnfoughtBattleScript() {
    return datagentest::CutToTheUnfoughtBattle(datagen::PlayThroughBattleFightScript()).text +
           "until Battle Result : lost\n60 quit\n";
}

void QuitTheGame() { CMain::Instance()->SetQuitFlag(1); }

SFlowFrameRunners g_startRunners;

CGameflow* StoryBattleFromAStartThenQuit(std::int32_t number) {
    if (number != kFlowStartup) {
        CMain::Instance()->SetQuitFlag(1);
        return nullptr;
    }
    if (CUIPlayLog* log = CUIPlayLog::Create()) log->nextBattleId = 2;
    return CreateGameflow(kFlowStoryMode);
}

class GeneratedBattleStarts : public GeneratedDataFixture, public ::testing::WithParamInterface<std::uint32_t> {
protected:
    // Steps counted, not timed, and one threaded step in four drawn (nothing here looks at
    // the pictures): the case costs its steps' work, not their real time.
    HeadlessStepping stepping_{4};
    void TearDown() override {
        plat::StopInputScript();
        SetGameflowFactory(nullptr);
        SetFlowFrameRunners(nullptr);
        GeneratedDataFixture::TearDown();
    }
    // The story battle nobody plays, from the test's start of the random sequence; the
    // log of the run.
    std::string RunUnfoughtBattle() {
        g_startRunners = DefaultFlowFrameRunners();
        g_startRunners.runBattleScene = RunCappedBattle;
        g_startRunners.runCampScene = nullptr;
        if (!CMain::Instance()->Init()) return "";
        // A new game's party: its leader is player 0 on the field.
        CSaveDataManager::GetInstance()->CreateNewGameData(false, false);
        SetFlowFrameRunners(&g_startRunners);
        const std::string text = UnfoughtBattleScript();
        plat::InputScriptError error;
        if (!plat::ParseInputScript(text.data(), text.size(), &m_idle, &error)) return "";
        plat::SetInputScriptQuitHandler(QuitTheGame);
        SetRandomState(GetParam());
        plat::StartInputScript(m_idle);
        SetGameflowFactory(StoryBattleFromAStartThenQuit);
        CMain::Instance()->RunFlows();
        plat::StopInputScript();
        plat::SetInputScriptQuitHandler(nullptr);
        SetGameflowFactory(nullptr);
        SetFlowFrameRunners(nullptr);
        CMain::Instance()->Term();
        return Log();
    }
    plat::InputScript m_idle;
};

TEST_P(GeneratedBattleStarts, NobodyPlaysAndAnEnemyStrikesPlayerZero) {
    HeadlessNullGpuWindow window("BATTLE_STARTS");
    ASSERT_TRUE(window.made);
    const std::string text = RunUnfoughtBattle();
    ASSERT_NE(text.find("Battle Paragraphs : message 1 shown"), std::string::npos) << text;
    std::smatch vitals;
    ASSERT_TRUE(std::regex_search(text, vitals, std::regex("Battle Players : player 0 felled [0-9]+ enemies, hit points ([0-9]+) of ([0-9]+)")))
        << text;
    EXPECT_LT(std::stoi(vitals[1].str()), std::stoi(vitals[2].str())) << "no enemy's blow landed on player 0";
    EXPECT_EQ(text.find("Battle Units : 11 felled"), std::string::npos) << "the enemy leader fell to nobody's blow";
    // A party that has fallen (player 0 is the party's only member here) loses the
    // battle: its result is recorded and the defeat panel asks whether to fight again,
    // waiting for the player (nobody answers here, so the script's quit ends the frame).
    if (std::stoi(vitals[1].str()) == 0) {
        EXPECT_NE(text.find("Battle Result : lost (result 1), the defeat panel asks whether to retry"), std::string::npos)
            << text;
        EXPECT_NE(text.find(", result 1, "), std::string::npos) << "the frame ended without the lost result: " << text;
    }
}

INSTANTIATE_TEST_SUITE_P(RandomStarts, GeneratedBattleStarts, ::testing::Values(0u, 1u, 7u));

} // namespace
