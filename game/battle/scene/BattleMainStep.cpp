// One battle step in its fixed order, the AI worker beside it and the pause request
// taken at its end.
#include "game/battle/scene/BattleMain.h"

#include "game/battle/scene/BattleMainParts.h"
#include "game/main/Main.h"
#include "game/render/CameraManager.h"
#include "game/render/RenderManager.h"
#include "game/ui/prim/ScreenFade.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"

#include <atomic>

using namespace battle_main;

namespace {

// Neither the AI's pre-update nor the sorter runs while any of these is set.
constexpr std::uint64_t kAiPreUpdateStopMask = 0x0018017800D80530ull;
constexpr std::uint64_t kSorterStopMask = 0x0018017800D80000ull;
constexpr std::uint64_t kNoPauseMask = 0x0008000000030500ull;
constexpr std::uint64_t kPauseRequestFlag = 0x10000;
constexpr std::uint64_t kNoPauseBitsMask = (1ull << 42) | 0x1C00000ull;

std::atomic<float> g_gameTimeScale{1.0f};

void CallStep(EBattleCall call, float seconds) {
    SBattleCallArgs args;
    args.seconds = seconds;
    RunBattleCall(call, args);
}

bool FadeChannelActive(bool channelB) {
    const CScreenFade* fade = GetScreenFade();
    return fade != nullptr && (channelB ? fade->IsActiveB() : fade->IsActiveA());
}

} // namespace

float GetGameTimeScale() { return g_gameTimeScale.load(std::memory_order_relaxed); }
void SetGameTimeScale(float scale) { g_gameTimeScale.store(scale, std::memory_order_relaxed); }

void CBattleMain::StepBattle(bool reduced) {
    if (GetCurrent() != this) return;
    const bool full = !reduced;
    const std::int32_t frameStep = static_cast<std::int32_t>(GetFrameStep());
    const float t = static_cast<float>(frameStep) / 60.0f;
    if (full) {
        UpdateEndSequence();
        if (!AnyFlag(kAiPreUpdateStopMask)) CallStep(EBattleCall::kAiPreUpdate, t * GetGameTimeScale());
    }
    if (CCameraManager* camera = CCameraManager::Get()) camera->PreStep();
    if (full) {
        Call(EBattleCall::kBattleUpdate);
        Call(EBattleCall::kExhibitionActorRequest);
    }
    if (CGossipEventMgr* gossip = CGossipEventMgr::GetInstance()) gossip->Update();
    if (full) {
        Call(EBattleCall::kApplySorterResults);
        Call(EBattleCall::kBeginActionFrame);
    }
    Call(EBattleCall::kSceneDirectorEvents);
    Call(EBattleCall::kPostEffectResetFrame);
    Call(EBattleCall::kSceneDirectorStep);
    Call(EBattleCall::kLightUpdate);
    // From here to the collision work the AI and the units without actors run beside
    // the step; conditions may then be added only from the worker.
    const bool workerRuns = full && m_aiWorker.HasThread();
    if (full) {
        Call(EBattleCall::kConditionOwnerSet);
        if (workerRuns) m_aiWorker.Kick();
    }
    if (m_renderManager != nullptr && m_renderManager->GetWriteFrame() == nullptr) {
        while (!m_renderManager->BeginUpdateFrame()) WaitMicroseconds(30);
    }
    Call(EBattleCall::kWaitEffectJobs);
    if (full) {
        Call(EBattleCall::kMotionPhase);
        Call(EBattleCall::kModelPhase);
    }
    CallStep(EBattleCall::kStageUpdate, t);
    if (full) {
        Call(EBattleCall::kCollisionPhase);
        if (workerRuns) m_aiWorker.WaitIdle();
        Call(EBattleCall::kConditionOwnerClear);
    }
    Call(EBattleCall::kCollisionWorldUpdate);
    CallStep(EBattleCall::kPhysicsStep, t);
    if (full) Call(EBattleCall::kPostCollisionPhase);
    UpdateCameraManager(frameStep);
    Call(EBattleCall::kStageLateUpdates);
    RecordLightsAndShadows();
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->CountFrame(frameStep, true);
    if (full) {
        Call(EBattleCall::kActionFrameEnd);
        if (!AnyFlag(kSorterStopMask)) Call(EBattleCall::kSorterKick);
    }
    Call(EBattleCall::kHudUpdate);
    if (full) CheckPauseRequest();
    Call(EBattleCall::kSoundUpdate);
    // The deferred renderer's shadows are refreshed once in every 8 sixtieths.
    m_shadowCounter += frameStep;
    if (m_shadowCounter > 7) {
        m_shadowRefresh = 1;
        m_shadowCounter = 0;
    } else {
        m_shadowRefresh = 0;
    }
}

std::uint32_t CBattleMain::ThreadUpdateAlgoEntry(void* /*argument*/) {
    RegisterAlgoUpdateThread();
    if (AnyFlag(kEventRunningFlag)) return 0;
    const float aiTime = static_cast<float>(GetFrameStep()) * GetGameTimeScale() / 60.0f;
    SBattleCallArgs args;
    args.seconds = aiTime;
    RunBattleCall(EBattleCall::kAiUpdate, args);
    RunBattleCall(EBattleCall::kAreaPathCaches, args);
    RunBattleCall(EBattleCall::kUnitSimulation, args);
    return 0;
}

void CBattleMain::CheckPauseRequest() {
    if (TakePauseRequest()) {
        Call(EBattleCall::kDecideSound);
        PostClear(kPauseRequestFlag);
        PostSet(kPausedFlag);
        m_hold2D = 1;
        return;
    }
    if (AnyFlag(kNoPauseMask) || FadeChannelActive(false) || FadeChannelActive(true)) return;
    const bool eventRuns = AnyFlag(kEventRunningFlag);
    std::int32_t mask = 8;
    if (!IsCombat()) {
        if (eventRuns && !Ask(EBattleQuery::kSpecialBgm)) mask = 8;
        else mask = !Ask(EBattleQuery::kCampMainActive) && !Ask(EBattleQuery::kCampMainBusy) ? 0x100008 : 0;
    }
    bool cameraPause = false;
    if (eventRuns) {
        if (Ask(EBattleQuery::kEventForbidsPause)) mask = 0;
    } else if (const CCameraManager* camera = CCameraManager::Get()) {
        if (camera->IsNormalView(0)) cameraPause = false;
        else if (camera->IsMotionView(0)) cameraPause = true;
        else mask = 0;
    }
    if (AnyFlag(kNoPauseBitsMask)) mask = 0;
    if (Ask(EBattleQuery::kNoticeShown)) return;
    if (!Ask(EBattleQuery::kNoticePending) && (mask == 0 || !Ask(EBattleQuery::kPadNewlyPressed, mask))) return;
    PostSet(kPauseRequestFlag);
    m_hold2D = 1;
    m_cameraPause = cameraPause ? 1 : 0;
}

bool CBattleMain::TakePauseRequest() {
    if (!AnyFlag(kPauseRequestFlag)) {
        m_pauseRequestCount = 0;
        return false;
    }
    if (FadeChannelActive(false)) {
        m_pauseRequestCount = 0;
        PostClear(kPauseRequestFlag);
        return false;
    }
    if (!Ask(EBattleQuery::kNoticeShown) && Ask(EBattleQuery::kNoticePendingKindZero) && AnyFlag(0x180000)) {
        m_pauseRequestCount = 0;
        PostClear(kPauseRequestFlag);
        Call(EBattleCall::kCloseNotice);
        return false;
    }
    ++m_pauseRequestCount;
    m_hold2D = 1;
    if (m_pauseRequestCount < 3) return false;
    // The request has stood for three consecutive steps.
    m_pauseRequestCount = 0;
    PostClear(kPauseRequestFlag);
    return true;
}

void SetBattleInputEnabled(bool enabled) {
    CPadManager* pads = CPadManager::Instance();
    if (pads == nullptr) return;
    const std::uint8_t on = enabled ? 1 : 0;
    pads->SetActionMapEnabled(on);
    pads->SetAllActionsEnabled(on);
    pads->SetGameStickEnabled(on);
    // Held buttons are dropped, so nothing pressed before acts after.
    if (!enabled) pads->ClearPressedAllPads();
}

namespace battle_main {

bool FadeRunning() {
    const CScreenFade* fade = GetScreenFade();
    return fade != nullptr && fade->GetRemainingA() > 0.0f;
}

void StartFadeA(std::uint32_t direction, float seconds, std::int32_t preset) {
    if (CScreenFade* fade = GetScreenFade()) fade->StartFade(direction, seconds, preset);
}

void StopVibrationBothPads() {
    if (CPadManager* pads = CPadManager::Instance()) {
        pads->StopVibration(0);
        pads->StopVibration(1);
    }
}

void SetRightStickAsDpad(bool on) {
    if (CPadManager* pads = CPadManager::Instance()) pads->SetRightStickAsDpad(on ? 1 : 0);
}

void ClearPadsPressed() {
    if (CPadManager* pads = CPadManager::Instance()) pads->ClearPressedAllPads();
}

} // namespace battle_main
