#include "game/app/Flows.h"

#include "game/app/EndingFrame.h"
#include "game/app/PlaceholderBattleFrame.h"
#include "game/app/PlaceholderFrame.h"
#include "game/app/StartupFrames.h"
#include "game/app/movie/FullScreenMovie.h"
#include "game/app/movie/MovieCallers.h"
#include "game/app/movie/MovieStream.h"
#include "game/battle/BattleEnv.h"
#include "game/main/Main.h"
#include "game/sound/BGMPlay.h"

#include <atomic>

namespace {

std::atomic<GameflowFactory> g_gameflowFactory{nullptr};

// Runs one placeholder frame; answers its end state (-1 when it cannot be made).
std::int32_t RunPlaceholderFrame() {
    CPlaceholderFrame* frame = new CPlaceholderFrame(kPlaceholderFrameSteps);
    if (!frame) return -1;
    const std::int32_t state = CMain::Instance()->RunFrame(frame);
    delete frame;
    return state;
}

// The story and challenge modes are played in the battle scene: its stand-in runs the
// action system's scene.
std::int32_t RunPlaceholderBattleFrame() {
    CPlaceholderBattleFrame* frame = new CPlaceholderBattleFrame(kPlaceholderFrameSteps);
    if (!frame) return -1;
    const std::int32_t state = CMain::Instance()->RunFrame(frame);
    delete frame;
    return state;
}

void ChooseNext(CGameflow* flow, std::int32_t next) {
    flow->SetNextFlow(CMain::Instance()->GetQuitFlag() ? -1 : next);
}

} // namespace

void CStartup::Run() { ChooseNext(this, RunStartupFrames() ? kFlowOpening : -1); }

void COpening::Run() {
    // The opening movies, each skippable by the start button.
    PlayMovie(1, true, false, false);
    if (!CMain::Instance()->GetQuitFlag()) PlayMovie(2, true, false, false);
    RunPlaceholderFrame();
    ChooseNext(this, kFlowTitle);
}

std::int32_t NextFlowAfterTitle(std::int32_t endState) {
    if (endState == CFrame::kFinished) return kFlowAdventureDiary;
    // Back to the title from the title itself means its opening again.
    if (endState == 2 || endState == CFrame::kToTitle) return kFlowOpening;
    return -1;
}

// The title's and the diary's music, as their screens request it once loaded.
constexpr std::uint32_t kTitleMusic = 61;
constexpr std::uint32_t kDiaryMusic = 20;
constexpr float kMenuMusicVolume = 0.55875f;

void CTitle::Run() {
    RequestBGM(kTitleMusic, kMenuMusicVolume, true, false, false, nullptr);
    const std::int32_t state = RunPlaceholderFrame();
    LogBGMState("title");
    ChooseNext(this, NextFlowAfterTitle(state));
}

// The diary's choice of mode comes with its screen; its default leads to the title.
void CAdventureDiaryFlow::Run() {
    RequestBGM(kDiaryMusic, kMenuMusicVolume, true, false, false, nullptr);
    RunPlaceholderFrame();
    LogBGMState("diary");
    ChooseNext(this, kFlowTitle);
}

namespace {

// Movies the scene's event commands queued play once its battle frame has ended.
void FlowPlaySceneMovieRequests() {
    if (!CMain::Instance()->GetQuitFlag()) GetSceneMovieRequests().PlayAll();
    GetSceneMovieRequests().Clear();
}

// The battle of the last story scenario leads to the ending.
bool FlowIsEndingDue() {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env && env->GetScenarioId() == CEndingFrame::kLastStoryScenario;
}

} // namespace

void CStoryModeFlow::Run() {
    RunPlaceholderBattleFrame();
    FlowPlaySceneMovieRequests();
    if (FlowIsEndingDue() && !CMain::Instance()->GetQuitFlag()) RunEndingFrame();
    ChooseNext(this, kFlowTitle);
}

void CChallengeFlow::Run() {
    RunPlaceholderBattleFrame();
    FlowPlaySceneMovieRequests();
    ChooseNext(this, kFlowAdventureDiary);
}

CGameflow* CreateGameflow(std::int32_t number) {
    switch (number) {
    case kFlowStartup: return new CStartup;
    case kFlowOpening: return new COpening;
    case kFlowTitle: return new CTitle;
    case kFlowAdventureDiary: return new CAdventureDiaryFlow;
    case kFlowStoryMode: return new CStoryModeFlow;
    case kFlowChallenge: return new CChallengeFlow;
    default: return nullptr;
    }
}

void SetGameflowFactory(GameflowFactory factory) { g_gameflowFactory.store(factory); }

void CMain::RunFlows() {
    const GameflowFactory factory = g_gameflowFactory.load() ? g_gameflowFactory.load() : CreateGameflow;
    m_nextFlow = kFlowStartup;
    for (;;) {
        CGameflow* flow = factory(m_nextFlow);
        if (!flow) {
            // Without memory for the title itself there is nowhere left to go.
            m_nextFlow = m_nextFlow == kFlowTitle ? -1 : kFlowTitle;
        } else {
            m_currentFlow = m_nextFlow;
            m_runningFlow = flow;
            flow->Run();
            // No movie outlives the flow that started it.
            StopAllMovies();
            m_runningFlow = nullptr;
            m_nextFlow = flow->GetNextFlow();
            delete flow;
            m_previousFlow = m_currentFlow;
            m_currentFlow = -1;
        }
        if (static_cast<std::uint32_t>(m_nextFlow) > kFlowChallenge || GetQuitFlag()) break;
    }
}
