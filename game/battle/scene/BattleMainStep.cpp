// One battle step in its fixed order, the AI worker beside it and the pause request
// taken at its end.
#include "game/battle/scene/BattleMain.h"

#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActorQueries.h"
#include "game/battle/AreaRouteTable.h"
#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/battle/DamageCalc.h"
#include "game/battle/BattlePhysics.h"
#include "game/battle/BattleUnitSimulation.h"
#include "game/battle/BattleUnitWorker.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/scene/BattleMainParts.h"
#include "game/battle/scene/BattleMainSystems.h"
#include "game/battle/scene/BattleSoundWorld.h"
#include "game/main/Main.h"
#include "game/render/CameraManager.h"
#include "game/render/PostEffectManager.h"
#include "game/render/RenderManager.h"
#include "game/stage/StageSystem.h"
#include "engine/model/ClothStepThreads.h"
#include "game/ui/prim/ScreenFade.h"
#include "platform/Assert.h"
#include "source/system/FrameFigures.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"
#include "source/system/LogFile.h"
#include "source/system/Random.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstddef>

using namespace battle_main;

namespace {

// Neither the AI's pre-update nor the sorter runs while any of these is set.
constexpr std::uint64_t kAiPreUpdateStopMask = 0x0018017800D80530ull;
constexpr std::uint64_t kSorterStopMask = 0x0018017800D80000ull;
constexpr std::uint64_t kNoPauseMask = 0x0008000000030500ull;
constexpr std::uint64_t kPauseRequestFlag = 0x10000;
constexpr std::uint64_t kNoPauseBitsMask = (1ull << 42) | 0x1C00000ull;
// Player 0's actor in a node of this attribute keeps every unit from ordinary hits.
constexpr std::int32_t kShieldingNodeAttribute = 18;

std::atomic<float> g_gameTimeScale{1.0f};
thread_local bool t_inCampStep = false;

// Marks the calling thread as inside a camp's step for the step's length.
struct SCampStepMark {
    explicit SCampStepMark(bool camp) : m_camp(camp) {
        if (m_camp) t_inCampStep = true;
    }
    ~SCampStepMark() {
        if (m_camp) t_inCampStep = false;
    }
    bool m_camp;
};
std::atomic<BattleStepTrace> g_battleStepTrace{nullptr};

// The first full step of each battle, step by step as the step and its worker ran them,
// for the log: a reader sees the order the scene keeps and the worker's run inside it.
struct SStepOrderRecord {
    static constexpr std::uint32_t kCapacity = 64;
    std::atomic<bool> armed{false};
    std::atomic<std::uint32_t> count{0};
    std::atomic<std::uint8_t> steps[kCapacity] = {};
};
SStepOrderRecord g_stepOrder;

void BeginStepOrderRecord() {
    g_stepOrder.count.store(0, std::memory_order_relaxed);
    g_stepOrder.armed.store(true, std::memory_order_release);
}

void LogStepOrderRecord() {
    g_stepOrder.armed.store(false, std::memory_order_release);
    const std::uint32_t count = std::min(g_stepOrder.count.load(std::memory_order_acquire), SStepOrderRecord::kCapacity);
    char line[900] = {};
    std::size_t used = 0;
    for (std::uint32_t i = 0; i < count && used + 1 < sizeof(line); ++i) {
        const auto step = static_cast<EBattleStep>(g_stepOrder.steps[i].load(std::memory_order_relaxed));
        const int n = std::snprintf(line + used, sizeof(line) - used, "%s%s", i == 0 ? "" : " ", GetBattleStepName(step));
        if (n < 0) break;
        used += static_cast<std::size_t>(n);
    }
    LogPrintf(GetLog(), "Battle Scene : first full step ran %u steps: %s\n", count, line);
}

constexpr const char* kBattleStepNames[] = {
    "AiPreUpdate",      "BattleUpdate",         "EventScripts",
    "ApplySorterResults", "BeginActionFrame",   "LightUpdate",            "ConditionOwnerSet",
    "MotionPhase",      "ModelPhase",           "CollisionPhase",         "WaitAiWorker",
    "ConditionOwnerClear",
    "CollisionWorldUpdate", "PhysicsStep",      "PostCollisionPhase",     "EnvironmentStep",
    "ActionFrameEnd",   "SorterKick",           "HudUpdate",              "SoundUpdate",
    "AiUpdate",         "AreaPathCaches",       "UnitSimulation",         "ResetActionRenderSlot",
    "SorterWait",       "ActionBackground",
};
static_assert(sizeof(kBattleStepNames) / sizeof(kBattleStepNames[0]) == static_cast<std::size_t>(EBattleStep::kCount));

bool FadeChannelActive(bool channelB) {
    const CScreenFade* fade = GetScreenFade();
    return fade != nullptr && (channelB ? fade->IsActiveB() : fade->IsActiveA());
}

} // namespace

void SetBattleStepTrace(BattleStepTrace trace) { g_battleStepTrace.store(trace, std::memory_order_release); }

void TraceBattleStep(EBattleStep step) {
    if (g_stepOrder.armed.load(std::memory_order_acquire)) {
        const std::uint32_t at = g_stepOrder.count.fetch_add(1, std::memory_order_acq_rel);
        if (at < SStepOrderRecord::kCapacity) g_stepOrder.steps[at].store(static_cast<std::uint8_t>(step), std::memory_order_relaxed);
    }
    if (BattleStepTrace trace = g_battleStepTrace.load(std::memory_order_acquire)) trace(step);
}

const char* GetBattleStepName(EBattleStep step) {
    const auto index = static_cast<std::size_t>(step);
    return index < static_cast<std::size_t>(EBattleStep::kCount) ? kBattleStepNames[index] : "?";
}

bool IsInCampStep() { return t_inCampStep; }

float GetGameTimeScale() { return g_gameTimeScale.load(std::memory_order_relaxed); }
void SetGameTimeScale(float scale) { g_gameTimeScale.store(scale, std::memory_order_relaxed); }

void CBattleMain::StepBattle(bool reduced) {
    // The stage's cloth is stepped inside the step, on this thread and no other.
    fzgl::DeclareClothStepThread(fzgl::EClothStepThread::BattleStep);
    if (GetCurrent() != this) return;
    const bool full = !reduced;
    const std::int32_t frameStep = static_cast<std::int32_t>(GetFrameStep());
    const float t = static_cast<float>(frameStep) / 60.0f;
    const bool combat = IsCombatSceneSystems();
    // The actors' phases run in either kind: the camp's people walk as the battle's
    // units do, and a showcase stepped inside the camp's step leaves its frame to them.
    const bool actions = GetActionSystem() != nullptr;
    const SCampStepMark campStep(!combat);
    const std::uint64_t stepStart = FrameFigureNowMicroseconds();
    const bool logOrder = full && m_stepOrderLogged == 0 && GetState() == kBattle;
    if (logOrder) BeginStepOrderRecord();
    if (full) {
        // Taken here, before the battle's update, the worker and the hits of the step.
        SetPlayerNodeShieldsUnits(TestPlayerActionAttr(0, kShieldingNodeAttribute));
        UpdateEndSequence();
        if (!AnyFlag(kAiPreUpdateStopMask)) {
            TraceBattleStep(EBattleStep::kAiPreUpdate);
            if (CAlgManager* ai = CAlgManager::GetInstance()) ai->PreUpdate(t * GetGameTimeScale());
        }
    }
    if (full) {
        // The battle's update runs its paragraphs on this thread, and in either kind its
        // units take their actors' places (the camp's people walk as actors). A scene
        // without combat loads no scenario and has no paragraphs to run: the camp's
        // counters show their pieces and wearers through the showcase, stepped here as
        // the pause steps it.
        TraceBattleStep(EBattleStep::kBattleUpdate);
        if (CBattle* battle = CBattle::GetInstance()) battle->Update();
        if (!combat) Call(EBattleCall::kExhibitionUpdate);
        // The showcase's in-scene work is the program's (its body lives above the scene).
        Call(EBattleCall::kExhibitionActorRequest);
    }
    TraceBattleStep(EBattleStep::kEventScripts);
    if (CGossipEventMgr* gossip = CGossipEventMgr::GetInstance()) gossip->Update();
    if (full) {
        TraceBattleStep(EBattleStep::kApplySorterResults);
        ApplySorterResults();
        TraceBattleStep(EBattleStep::kBeginActionFrame);
        if (actions) BeginActionFrame();
    }
    Call(EBattleCall::kSceneDirectorEvents);
    if (CPostEffectManager* pfx = GetPostEffectManager()) pfx->ResetFrameParams();
    Call(EBattleCall::kSceneDirectorStep);
    TraceBattleStep(EBattleStep::kLightUpdate);
    UpdateSceneLights();
    // From here to the collision work the AI and the units without actors run beside
    // the step; conditions may then be added only from the worker.
    const bool workerRuns = full && m_aiWorker.HasThread();
    if (full) {
        ++m_fullSteps;
        TraceBattleStep(EBattleStep::kConditionOwnerSet);
        if (CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance()) conditions->BeginAlgoPhase();
        if (workerRuns) {
            FreezeSceneAiArmies();
            m_aiWorker.Kick();
        }
    }
    if (m_renderManager != nullptr && m_renderManager->GetWriteFrame() == nullptr) {
        m_renderManager->WaitBeginUpdateFrame();
    }
    Call(EBattleCall::kWaitEffectJobs);
    if (full) {
        TraceBattleStep(EBattleStep::kMotionPhase);
        if (actions) RunActionMotionPhase();
        TraceBattleStep(EBattleStep::kModelPhase);
        if (actions) RunActionModelPhase();
    }
    // The stage's part of the step, told with the battle update's figure.
    const std::uint64_t stageFrom = FrameFigureNowMicroseconds();
    StepStage(t);
    std::uint64_t stageMicroseconds = FrameFigureNowMicroseconds() - stageFrom;
    if (full) {
        TraceBattleStep(EBattleStep::kCollisionPhase);
        if (actions) RunActionCollisionPhase();
        if (workerRuns) {
            // Traced once the wait has returned: the worker's steps are then always
            // before it in the record, however far the worker had got at the wait's start.
            m_aiWorker.WaitIdle();
            ThawSceneAiArmies();
            TraceBattleStep(EBattleStep::kWaitAiWorker);
        }
        TraceBattleStep(EBattleStep::kConditionOwnerClear);
        if (CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance()) conditions->EndAlgoPhase();
    }
    TraceBattleStep(EBattleStep::kCollisionWorldUpdate);
    UpdateBattleCollisionWorld();
    TraceBattleStep(EBattleStep::kPhysicsStep);
    StepBattlePhysics(t);
    if (full) {
        // The damage collision runs here: the hits' numbers go to the HUD from it.
        TraceBattleStep(EBattleStep::kPostCollisionPhase);
        if (actions) RunActionPostCollisionPhase();
    }
    UpdateCameraManager();
    const std::uint64_t stageViewsFrom = FrameFigureNowMicroseconds();
    StepStageViews();
    DeliverStageObjectHits();
    FinishStageGimmickLogs();
    stageMicroseconds += FrameFigureNowMicroseconds() - stageViewsFrom;
    PostUpdateCameraManager();
    RecordLightsAndShadows();
    TraceBattleStep(EBattleStep::kEnvironmentStep);
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->CountFrame(frameStep, true);
    if (full) {
        TraceBattleStep(EBattleStep::kActionFrameEnd);
        if (actions) EndActionFrame();
        if (!AnyFlag(kSorterStopMask)) {
            TraceBattleStep(EBattleStep::kSorterKick);
            KickSorter();
        }
    }
    TraceBattleStep(EBattleStep::kHudUpdate);
    StepSceneHud();
    StepMessageWindow();
    if (full) CheckPauseRequest();
    TraceBattleStep(EBattleStep::kSoundUpdate);
    StepBattleSceneSound();
    // The battle state's steps are the program's battle update figure.
    if (full && combat && GetState() == kBattle) {
        const CVeskActionSystem* actions = GetActionSystem();
        MarkFrameFigureBattleStep(actions != nullptr ? actions->m_actors.CountActors() : 0u,
                                  FrameFigureNowMicroseconds() - stepStart, stageMicroseconds);
    }
    if (logOrder) {
        LogStepOrderRecord();
        m_stepOrderLogged = 1;
    }
    // The deferred renderer's shadows are refreshed once in every 8 sixtieths.
    m_shadowCounter += frameStep;
    if (m_shadowCounter > 7) {
        m_shadowRefresh = 1;
        ++m_shadowRefreshes;
        m_shadowCounter = 0;
    } else {
        m_shadowRefresh = 0;
    }
}

std::uint32_t CBattleMain::ThreadUpdateAlgoEntry(void* argument) {
    RegisterAlgoUpdateThread();
    auto* self = static_cast<CBattleMain*>(argument);
    OVT_ASSERT(self != nullptr);
    const CRandomSequenceScope sequence(&self->m_aiRandomState);
    g_aiWorkerRuns.fetch_add(1, std::memory_order_relaxed);
    if (AnyFlag(kEventRunningFlag)) return 0;
    const float aiTime = static_cast<float>(GetFrameStep()) * GetGameTimeScale() / 60.0f;
    TraceBattleStep(EBattleStep::kAiUpdate);
    RunAlgUpdate(aiTime);
    TraceBattleStep(EBattleStep::kAreaPathCaches);
    if (AreaRouteTable* routes = GetAreaRouteTable()) routes->StepOnAlgoThread();
    TraceBattleStep(EBattleStep::kUnitSimulation);
    UpdateBattleUnits(aiTime, GetSceneSorter());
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
    if (IsNoticeShown()) return;
    if (!IsNoticePending() && (mask == 0 || !Ask(EBattleQuery::kPadNewlyPressed, mask))) return;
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
    if (!IsNoticeShown() && IsNoticePendingKindZero() && AnyFlag(0x180000)) {
        m_pauseRequestCount = 0;
        PostClear(kPauseRequestFlag);
        CloseNotice();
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
