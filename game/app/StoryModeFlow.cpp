// Story mode: scenario after scenario while the play log names one to play.
#include "game/app/BattleMainFrame.h"
#include "game/app/EndingFrame.h"
#include "game/app/FlowFrames.h"
#include "game/app/Flows.h"
#include "game/app/StoryGossipFrame.h"
#include "game/battle/BattleEnv.h"
#include "game/data/BattleFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/SaveDataManager.h"
#include "game/main/Main.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/list/ListElement.h"
#include "source/system/LogFile.h"

namespace {

StoryModeState g_storyModeState;

// The scenario step's list elements, lent to the gossip frame's menus and lists while
// it runs (the frame brings its own item-reference pool).
constexpr std::uint32_t kScenarioListElements = 11000;
CListElement g_scenarioListElements[kScenarioListElements];

// The saved state of a main scenario the story reaches becomes "open" the first time.
void MarkScenarioReached(std::int32_t scenario) {
    CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    CGameSaveData* data = GetCurrentGameData();
    const CBtlSnFixData* record = table ? table->GetById(scenario) : nullptr;
    if (!record || !data) return;
    if (record->type == 0 && data->GetScenarioState(static_cast<std::uint32_t>(scenario)) == 0)
        data->SetScenarioState(scenario, 1);
}

bool StoryQuitRequested() { return CMain::Instance()->GetQuitFlag() != 0; }

// The scenario's start record in the environment before its town event: the town rules
// and the gossip frame's load read the scenario from there. Battle flag 0 tells the
// battle code that no fight is on: the town event's scripts start without a player
// unit, and the stones and areas change quietly. The battle scene starts its own flags
// afresh.
void StoreStoryStartRecord(std::int32_t scenario) {
    CBattleEnv* env = CBattleEnv::GetInstance();
    S_BATTLE_SCENARIO_SETUP setup;
    setup.Reset();
    if (env == nullptr || !setup.SetupFromScenario(scenario, 0)) return;
    env->SetScenarioSetup(setup);
    env->MergeFlags(1ull << 0);
}

// The camp: camp scenario 0 on the field with the signpost, entered by the leader alone.
constexpr std::int32_t kCampScenario = 0;
constexpr std::int32_t kCampStage = 52;

// The camp opens on the battle result when the game data's last battle names a
// scenario. The battle world keeps no tally of its own yet, so a battle that left none
// is noted here under the scenario the story played.
void NoteBattleForTheCamp(std::int32_t scenario) {
    CGameSaveData* data = GetCurrentGameData();
    if (data == nullptr || data->worldProgress.HasScenario()) return;
    data->worldProgress.scenarioId = static_cast<std::int16_t>(scenario);
}

// After a battle that ended with result 1 the marks the player has already seen go:
// the mail box's new letters, then the new marks of the seen entries of the equipment,
// material and important bags, in that order.
void ClearPostBattleMarks() {
    CGameSaveData* data = GetCurrentGameData();
    if (data == nullptr) return;
    data->mailBox.ClearNewFlags();
    data->equipmentBag.ClearNewOfSeen();
    data->materialBag.ClearNewOfSeen();
    data->importantBag.ClearNewOfSeen();
}

bool NextScenarioNamed() {
    const CUIPlayLog* log = CUIPlayLog::Get();
    return log != nullptr && static_cast<std::uint32_t>(log->nextBattleId) < kNoScenario;
}

// The step's end by its frame's result: finished or its second outcome go on; back to
// title or quit stop story mode, the camp flag telling which way.
void EndStoryStep(StoryModeState& state, std::int32_t result) {
    if (result == 1 || result == 2) {
        state.stepState = StoryModeState::kContinue;
        return;
    }
    CUIPlayLog* log = CUIPlayLog::Get();
    const bool flagged = log && log->campFlag == 1;
    state.stepState = flagged ? StoryModeState::kStopToTitle : StoryModeState::kStop;
    if (log) log->campFlag = 0;
}

} // namespace

// The camp waits for its departure (or the player quitting): no step count ends it.
std::int32_t RunStoryCampDefault(std::int32_t scenario) { return RunStoryCamp(scenario, kCampStepLimit); }

std::int32_t RunStoryCamp(std::int32_t scenario, std::uint32_t worldSteps) {
    const CGameSaveData* data = GetCurrentGameData();
    const std::int32_t leader = data != nullptr && data->protagonistChoice != 0 ? 11 : 0;
    S_BATTLE_SCENARIO_SETUP setup;
    setup.Reset();
    if (!setup.SetupSingleMember(kCampScenario, leader)) return -1;
    setup.stageId = kCampStage;
    auto* frame = new CBattleMainFrame(setup, worldSteps);
    const std::int32_t result = CMain::Instance()->RunFrame(frame);
    delete frame;
    const CUIPlayLog* log = CUIPlayLog::Get();
    LogPrintf(GetLog(), "Story Mode : the camp after scenario %d ended with result %d, next scenario %d\n", scenario, result,
              log != nullptr ? log->nextBattleId : -1);
    return result;
}

StoryModeState& GetStoryModeState() { return g_storyModeState; }

void RunStoryScenario(StoryModeState& state) {
    const SFlowFrameRunners& runners = GetFlowFrameRunners();
    // A camp scenario is no battle to fight: fought as one it would set the camp's
    // scenario on a battle stage with the party, and the saved camp would never come
    // back. The story rests in the camp itself, which opens on the church the diary
    // asked for; its departure names the next scenario as after any battle.
    if (IsCampScenarioId(state.scenario) && runners.runCampScene != nullptr) {
        // The open main scenario tells how far the saved story had come.
        LogPrintf(GetLog(), "Story Mode : scenario %d is the camp, which the story resumes in (main scenario %d open)\n",
                  state.scenario, GetNextStoryScenario());
        const std::int32_t result = runners.runCampScene(state.previousScenario);
        EndSceneFrames(true);
        EndStoryStep(state, result);
        return;
    }
    MarkScenarioReached(state.scenario);
    StoreStoryStartRecord(state.scenario);
    if (runners.isTownEventDue() && !StoryQuitRequested()) {
        SetStoryTemporaryGameData(true);
        SetListElementPool(kScenarioListElements, g_scenarioListElements);
        runners.runGossipFrame();
        ClearListElementPool();
        EndSceneFrames(true);
    }
    bool won = false;
    // The battle's windows (the end controller's choice) take their list rows from here.
    SetListElementPool(kScenarioListElements, g_scenarioListElements);
    std::int32_t result = runners.runBattleScene(state.scenario, won);
    ClearListElementPool();
    EndSceneFrames(true);
    const bool ending = won && state.scenario == CEndingFrame::kLastStoryScenario;
    if (ending) {
        runners.runEndingFrame();
        EndSceneFrames(true);
    }
    if (result == 1) ClearPostBattleMarks();
    // Between two battles the story rests in the camp, unless the battle's end already
    // named the next scenario: the camp shows the result first, and its departure names
    // the next one.
    const auto camp = runners.runCampScene;
    if (result == 1 && !ending && camp != nullptr && !NextScenarioNamed() && !StoryQuitRequested()) {
        NoteBattleForTheCamp(state.scenario);
        result = camp(state.scenario);
        EndSceneFrames(true);
    }
    EndStoryStep(state, result);
}

void CStoryModeFlow::Run() {
    StoryModeState& state = g_storyModeState;
    state = StoryModeState{};
    CUIPlayLog* log = CUIPlayLog::Get();
    std::int32_t none = -1;
    std::int32_t& next = log ? log->nextBattleId : none;
    std::int32_t& follow = log ? log->followBattleId : none;
    if (static_cast<std::uint32_t>(next) >= kNoScenario) {
        const CGameSaveData* data = GetCurrentGameData();
        next = data ? static_cast<std::int32_t>(data->currentScenario) : -1;
    }
    while (static_cast<std::uint32_t>(next) < kNoScenario) {
        state.stepState = StoryModeState::kChosen;
        state.previousScenario = state.scenario;
        state.scenario = next;
        next = -1;
        if (state.scenario == kDetourScenario) {
            next = follow;
            follow = -1;
        }
        // The stepper: a chosen scenario runs until its step leaves the running state.
        state.stepState = StoryModeState::kRunning;
        while (state.stepState == StoryModeState::kRunning) RunStoryScenario(state);
        if (state.stepState != StoryModeState::kContinue) break;
    }
    state.result = 2;
    SetNextFlow(StoryQuitRequested() ? -1 : kFlowTitle);
    if (CSaveDataManager* saves = CSaveDataManager::GetInstance()) saves->CloseCurrentSlot();
}
