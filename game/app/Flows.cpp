/*
 * Runs the program as a chain of flows, each naming its successor. RunFlows creates the flow for a
 * number, runs it, reads the next number and deletes it, until that number is outside 0 to 4 or
 * the quit flag is set. The Run methods here turn a frame runner's answer into that number and
 * pass it through ChooseNext, where a quit overrides it.
 */
#include "game/app/Flows.h"

#include "engine/graphics/GraphicsDevice.h"
#include "game/app/FlowFrames.h"
#include "game/app/movie/MovieStream.h"
#include "game/main/Main.h"
#include "game/ui/UIPlayLog.h"
#include "sound/MusicRequests.h"
#include "source/system/GraphicsLock.h"

#include <atomic>

namespace {

std::atomic<GameflowFactory> g_gameflowFactory{nullptr};

void ChooseNext(CGameflow* flow, std::int32_t next) {
    flow->SetNextFlow(CMain::Instance()->GetQuitFlag() ? -1 : next);
}

bool FlowQuitRequested() { return CMain::Instance()->GetQuitFlag() != 0; }

} // namespace

void CStartup::Run() { ChooseNext(this, GetFlowFrameRunners().runStartupFrames() ? kFlowOpening : -1); }

void COpening::Run() {
    if (!FlowQuitRequested()) GetFlowFrameRunners().runOpeningSequence();
    ChooseNext(this, kFlowTitle);
}

std::int32_t NextFlowAfterTitle(std::int32_t answer) {
    if (answer == 0) return kFlowAdventureDiary;
    // A timeout, or back to title on the title itself, shows the opening again.
    if (answer == 2) return kFlowOpening;
    return -1;
}

void CTitle::Run() {
    const std::int32_t next = NextFlowAfterTitle(GetFlowFrameRunners().runTitleScreen());
    StopBGM(500);
    ChooseNext(this, next);
}

void EndSceneFrames(bool blankFrames) {
    if (blankFrames) CMain::Instance()->DrawBlankFrames(3, false, true);
    if (fzgl::CDX11GraphicsDevice* device = fzgl::CDX11GraphicsDevice::GetInstance()) {
        LockGraphics();
        device->UnbindAllShaders();
        UnlockGraphics();
    }
}

void CAdventureDiaryFlow::Run() {
    DiaryFrameResult result;
    const std::int32_t state = GetFlowFrameRunners().runDiaryFrame(result);
    EndSceneFrames(false);
    std::int32_t next = kFlowTitle;
    // Cast to unsigned, a negative slot fails the same test as one above 10: -1 becomes
    // 4294967295. A failed state or slot leads back to the title.
    if (state == 1 && static_cast<std::uint32_t>(result.slot) <= 10) {
        CUIPlayLog* log = CUIPlayLog::Get();
        if (log && log->campEntryMode == 1) {
            // A new adventure always goes on to story mode.
            next = kFlowStoryMode;
            // Cleared once used, so a later visit to the diary follows requestedFlow unless the
            // mode is set anew.
            log->campEntryMode = 0;
        } else {
            next = result.requestedFlow;
        }
    }
    ChooseNext(this, next);
}

CGameflow* CreateGameflow(std::int32_t number) {
    switch (number) {
    case kFlowStartup: return new CStartup;
    case kFlowOpening: return new COpening;
    case kFlowTitle: return new CTitle;
    case kFlowAdventureDiary: return new CAdventureDiaryFlow;
    case kFlowStoryMode: return new CStoryModeFlow;
    default: return nullptr;
    }
}

void SetGameflowFactory(GameflowFactory factory) { g_gameflowFactory.store(factory); }

void CMain::RunFlows() {
    // Chosen once for the whole loop; a factory set later counts from the next RunFlows.
    const GameflowFactory factory = g_gameflowFactory.load() ? g_gameflowFactory.load() : CreateGameflow;
    m_nextFlow = kFlowStartup;
    for (;;) {
        // A flow that cannot be made falls back to the title: a null for 4 makes the next round
        // try 2, and a null for 2 ends the loop.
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
            // Must be read before the flow is deleted.
            m_nextFlow = flow->GetNextFlow();
            delete flow;
            m_previousFlow = m_currentFlow;
            m_currentFlow = -1;
        }
        if (static_cast<std::uint32_t>(m_nextFlow) >= kFlowEnd || GetQuitFlag()) break;
    }
}
