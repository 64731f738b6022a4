/*
 * Supplies the table of functions the flows call to run their screens: an installed one, or else a
 * constant default. Some default entries wrap a runner to log the music state or to give the
 * battle its step limit. RunStoryBattleScene builds the battle's set-up, runs the frame, keeps its
 * result and then plays the queued movies.
 */
#include "game/app/AdventureDiaryFrame.h"
#include "game/app/BattleMainFrame.h"
#include "game/app/EndingFrame.h"
#include "game/app/FlowFrames.h"
#include "game/app/Flows.h"
#include "game/app/OpeningFrames.h"
#include "game/app/StartupFrames.h"
#include "game/app/StoryGossipFrame.h"
#include "game/app/TitleFrame.h"
#include "game/app/movie/FullScreenMovie.h"
#include "game/app/movie/MovieCallers.h"
#include "game/battle/BattleEnv.h"
#include "game/main/Main.h"
#include "game/sound/BGMPlay.h"

#include <atomic>

namespace {

// Only the pointer is kept, so an installed table must outlive its use.
std::atomic<const SFlowFrameRunners*> g_flowFrameRunners{nullptr};

// Runs one frame made by `make`; -1 when it cannot be made.
template <class F>
std::int32_t RunFlowFrame(F* frame) {
    if (!frame) return -1;
    const std::int32_t state = CMain::Instance()->RunFrame(frame);
    delete frame;
    return state;
}

std::int32_t RunTitleScreenDefault() {
    const std::int32_t answer = RunTitleScreen();
    LogBGMState("title");
    return answer;
}

std::int32_t RunDiaryFrameDefault(DiaryFrameResult& result) {
    const std::int32_t state = RunAdventureDiary(result);
    LogBGMState("diary");
    return state;
}

std::int32_t RunBattleSceneDefault(std::int32_t scenario, bool& won) {
    return RunStoryBattleScene(scenario, won, kStoryBattleStepLimit);
}

// Filled by position, so the entries must follow the field order of SFlowFrameRunners.
constexpr SFlowFrameRunners kDefaultFlowFrameRunners{
    RunStartupFrames,     RunOpeningSequence, RunTitleScreenDefault, RunDiaryFrameDefault,
    IsStoryTownEventDue,  RunStoryGossipFrame, RunBattleSceneDefault, RunEndingFrame,
    RunStoryCampDefault,
};

} // namespace

std::int32_t RunStoryBattleScene(std::int32_t scenario, bool& won, std::uint32_t frameLimit) {
    S_BATTLE_SCENARIO_SETUP setup;
    setup.Reset();
    // When the scenario cannot fill the set-up, it is reset again so that nothing from the failed
    // try remains, and the battle runs with stage 0 and scene type 1.
    if (!setup.SetupFromScenario(scenario, 0)) {
        setup.Reset();
        setup.scenarioId = scenario;
        setup.stageId = 0;
        setup.sceneType = 1;
    }
    auto* frame = new CBattleMainFrame(setup, frameLimit);
    const std::int32_t state = CMain::Instance()->RunFrame(frame);
    // Read from the frame: the scene's teardown has reset the environment's result.
    const std::int32_t result = frame->GetBattleResult();
    delete frame;
    // Movies the scene's event commands queued play once its battle frame has ended.
    if (!CMain::Instance()->GetQuitFlag()) GetSceneMovieRequests().PlayAll();
    // Also runs on a quit, so unplayed requests do not reach the next scene.
    GetSceneMovieRequests().Clear();
    // Zero alone counts as won; any other result leaves won false.
    won = result == 0;
    return state;
}

const SFlowFrameRunners& DefaultFlowFrameRunners() { return kDefaultFlowFrameRunners; }

const SFlowFrameRunners& GetFlowFrameRunners() {
    // Loaded once, so the test and the dereference see the same pointer even if another thread
    // stores a new one in between.
    const SFlowFrameRunners* runners = g_flowFrameRunners.load();
    return runners ? *runners : kDefaultFlowFrameRunners;
}

void SetFlowFrameRunners(const SFlowFrameRunners* runners) { g_flowFrameRunners.store(runners); }
