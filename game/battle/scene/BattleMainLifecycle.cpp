// The battle frame's life: the set-up before the frame runs, the systems state 0
// makes, the load jobs on "BackRead", the one-time binding of the scene's render
// inputs, the retry reset and the teardown in the reverse order of the making.
#include "game/battle/scene/BattleMain.h"
#include "engine/cloth/ClothObjectSet.h"

#include "engine/core/Resource.h"
#include "engine/core/System.h"
#include "engine/model/ClothStepThreads.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleSetting.h"
#include "game/battle/scene/BattleMainParts.h"
#include "game/battle/scene/BattleMainSystems.h"
#include "game/battle/scene/BattleScene.h"
#include "game/battle/scene/CampOnline.h"
#include "game/data/SaveDataManager.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/Main.h"
#include "game/battle/scene/BattleCameraQueries.h"
#include "game/effect/EffectSystem.h"
#include "game/render/CameraManager.h"
#include "game/render/PostEffectManager.h"
#include "game/render/RenderManager.h"
#include "game/render/ViewManager.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/flow/LoadingDisplay.h"
#include "game/ui/prim/ScreenFade.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"
#include "source/system/Settings.h"

#include <atomic>
#include <new>

using namespace battle_main;

namespace {

std::atomic<CBattleMain*> g_currentBattleMain{nullptr};
std::atomic<fzgl::CDX11CriticalSection*> g_battleStageLock{nullptr};
// Job B's progress, counted on "BackRead" and shown by the main thread's step.
std::atomic<std::uint32_t> g_jobBProgress{0};
// A holder the program keeps for the whole run never goes idle: the teardown's wait
// for it is bounded.
constexpr std::uint32_t kOnlineIdleSteps = 120;

bool QuitFlagSet() { return CMain::Instance() != nullptr && CMain::Instance()->GetQuitFlag() != 0; }

void SystemCall(EBattleCall call, EBattleSystem system) { Call(call, static_cast<std::int32_t>(system)); }

void ReleaseLock(fzgl::CDX11CriticalSection*& lock) {
    if (lock == nullptr) return;
    ReleaseRefLocked(lock);
    lock = nullptr;
}

} // namespace

fzgl::CDX11CriticalSection* GetBattleStageLock() { return g_battleStageLock.load(std::memory_order_acquire); }

CBattleMain* CBattleMain::GetCurrent() { return g_currentBattleMain.load(std::memory_order_acquire); }

CBattleMain::CBattleMain(IBattleFrameHost* host) : m_host(host), m_primSlots(new (std::nothrow) CPrimSprt[kPrimSlots]) {}

CBattleMain::~CBattleMain() {
    // A frame deleted without its teardown still leaves nothing running behind it.
    if (GetCurrent() == this) Finish();
}

std::int32_t CBattleMain::GetFrameEndState() const { return m_host != nullptr ? m_host->GetEndState() : kRunning; }

void CBattleMain::SetEndState(std::int32_t state) {
    if (m_host != nullptr) m_host->SetEndState(state);
}

void CBattleMain::QueueFrame2D() {
    if (m_host != nullptr) m_host->QueueFrame2D();
}

void CBattleMain::Setup(const S_BATTLE_SCENARIO_SETUP& setup) {
    g_currentBattleMain.store(this, std::memory_order_release);
    PostClear(0x20000000);
    SetEndState(kRunning);
    if (m_host != nullptr) {
        m_host->SetSceneFlag(true);
        m_host->ResetFreeWindows();
    }
    m_haltTimer = m_haltLimit = 0;
    m_waitStarted = 0;
    m_waitTimer = m_waitLimit = 0;
    m_sequenceTimer = m_sequenceLimit = 0;
    m_sequenceFlags = 0;
    m_defeat = m_movieStepping = 0;
    m_countdown = -1;
    m_shadowRefresh = 1;
    m_shadowCounter = 0;
    m_shadowRefreshes = 1;
    m_drawnShadowRefreshes.store(0, std::memory_order_relaxed);
    m_renderInputsBound = m_deviceBuffersAllocated = m_actionResourcesAcquired = 0;
    m_battleLock = m_stageLock = nullptr;
    m_dimCounter = m_pauseFrames = m_pauseRequestCount = 0;
    m_cameraPause = m_hold2D = 0;
    m_noticeTimer = -1;
    m_preBattleEvent = m_openingEvent = m_scriptsPending = m_state4Phase = 0;
    m_inputHandedOver = m_startSnapshotTaken = m_resultRecorded = m_voiceStopped = m_openingPhase = 0;
    m_previousState.store(-1);
    m_state.store(-1);
    m_requestedState.store(-1);
    m_returnState = -1;
    m_loadSteps = 17;
    if (CBattleEnv* env = CBattleEnv::GetInstance()) {
        env->Reset();
        env->SetScenarioSetup(setup);
        // A set-up the scenario table does not hold (tests, a table not loaded) is
        // taken as it is.
        if (env->GetScenarioId() != setup.scenarioId) env->SetScenarioSetupUnchecked(setup);
        env->MergeFlags(0x1);
    }
    Call(EBattleCall::kSaveTemporaryOn);
    if (setup.scenarioId == 0 || setup.scenarioId == 1) {
        SetBattleNewNotice(false);
        CampOnlineConnect();
    }
    m_previousState.store(-1);
    m_state.store(kInit);
    m_requestedState.store(kInit);
    m_stateTimer = 0;
    StartInit();
}

void CBattleMain::StartInit() {
    CreateLoadingDisplay();
    CreateBattleSystems();
    if (QuitFlagSet()) return;
    if (fzgl::CDX11System* system = fzgl::GetSystem()) {
        m_battleLock = system->CreateCriticalSection();
        m_stageLock = system->CreateCriticalSection();
    }
    g_battleStageLock.store(m_stageLock, std::memory_order_release);
    m_stepThreadDone.store(0);
    g_aiWorkerRuns.store(0);
    m_fullSteps = 0;
    m_stepOrderLogged = 0;
    m_aiRandomState = 0;
    if (m_aiWorker.Start(&CBattleMain::ThreadUpdateAlgoEntry, "ThreadUpdateAlgo", 0, 4, 0x10000)) {
        // Start clears the argument; the thread waits for its first kick, so the
        // argument is in place before any pass reads it.
        m_aiWorker.SetArgument(this);
        LogPrintf(GetLog(), "Battle Scene : AI worker ThreadUpdateAlgo started\n");
    }
    SetRightStickAsDpad(true);
    StartFadeA(CScreenFade::kFadeIn, 1.0f, CScreenFade::kBlackPreset);
    TakeStartSnapshot();
}

void CBattleMain::CreateBattleSystems() {
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(EBattleSystem::kCount); ++i) {
        const auto system = static_cast<EBattleSystem>(i);
        switch (system) {
        case EBattleSystem::kViewManager:
            // Before the views are set up: their far plane is built with it.
            SetViewFarFactor(GetScenarioViewFarFactor(GetCurrentScenarioId(), GetDrawDistanceScale()));
            CViewManager::Create();
            break;
        case EBattleSystem::kCameraManager:
            CCameraManager::Create();
            if (CCameraManager* camera = CCameraManager::Get()) camera->Begin();
            InstallBattleCameraQueries();
            break;
        case EBattleSystem::kUiPrimPool:
            if (CUIPrimPool* pool = CUIPrimPool::Get(); pool != nullptr && m_primSlots != nullptr)
                pool->Lend(m_primSlots.get(), kPrimSlots);
            break;
        case EBattleSystem::kBattleWorld:
            // The scene's managers with the battle world they serve: paragraphs,
            // switches, gimmick packs, the gossip and world-map event managers, and the
            // services the battle world asks.
            BeginBattleSceneManagers();
            break;
        default:
            break;
        }
        CreateSceneSystem(system);
        SystemCall(EBattleCall::kCreateSystems, system);
    }
    // A story event at battle start shortens the loading and hides its bar.
    m_loadSteps = Ask(EBattleQuery::kTownTriggerKind2) ? 10 : 17;
}

void CBattleMain::DestroyBattleSystems() {
    Call(EBattleCall::kReleaseSceneResources, 2);
    DestroyRenderSystems();
    static constexpr EBattleSystem kOrder[] = {
        EBattleSystem::kTownManager,    EBattleSystem::kWorldMapEvents, EBattleSystem::kGossipEventMgr,
        EBattleSystem::kClusteredShading, EBattleSystem::kSceneDirector, EBattleSystem::kArmySorter,
        EBattleSystem::kBattleWorld,    EBattleSystem::kBattleHud,      EBattleSystem::kUiPrimPool,
        EBattleSystem::kBattleSound,    EBattleSystem::kCameraManager,  EBattleSystem::kActionSystem,
        EBattleSystem::kStageSystems,   EBattleSystem::kPhysics,        EBattleSystem::kCollisionWorld,
        EBattleSystem::kPostEffectManager, EBattleSystem::kViewManager,
    };
    for (const EBattleSystem system : kOrder) {
        SystemCall(EBattleCall::kDestroySystems, system);
        DestroySceneSystem(system);
        switch (system) {
        case EBattleSystem::kBattleWorld:
            EndBattleSceneManagers();
            break;
        case EBattleSystem::kUiPrimPool:
            if (CUIPrimPool* pool = CUIPrimPool::Get()) pool->TakeBack();
            // The camp-online notices go with the scene.
            if (ScenarioId() == 1) CampOnlineClearNoticeState();
            (void)CampOnlineReset();
            break;
        case EBattleSystem::kCameraManager:
            RemoveBattleCameraQueries();
            if (CCameraManager* camera = CCameraManager::Get()) camera->End();
            CCameraManager::Destroy();
            break;
        case EBattleSystem::kViewManager:
            // Where the lights measured their distances from this battle, for the run log.
            if (const CViewManager* views = CViewManager::Get()) {
                const fzgl::CCamera* camera = views->GetCamera(0);
                LogPrintf(GetLog(), "Battle Scene : view 0 eye (%.1f, %.1f, %.1f) far %.1f after %u camera updates\n",
                          static_cast<double>(camera->eye.x), static_cast<double>(camera->eye.y),
                          static_cast<double>(camera->eye.z), static_cast<double>(camera->farDistance),
                          views->GetCameraUpdates());
            }
            CViewManager::Destroy();
            break;
        default:
            break;
        }
    }
    SetRightStickAsDpad(true);
}

void CBattleMain::BuildRenderSystems() {
    CViewManager* views = CViewManager::Get();
    if (views != nullptr) views->Init();
    if (m_renderManager == nullptr && m_builtRenderManager.load() == nullptr) {
        if (CRenderManager* manager = CRenderManager::Create()) {
            manager->Init();
            manager->InitFrameData();
            manager->ResetStageModelPool();
            // The scene's named slots: a shader registered with the manager is bound where
            // the materials naming its slot find it.
            if (views != nullptr) manager->GetShaderTable().Initialize(views->GetScene());
            m_builtRenderManager.store(manager, std::memory_order_release);
        }
    }
    BuildSceneLights();
    Call(EBattleCall::kBuildRenderSystems);
}

void CBattleMain::BeginSceneEffects() {
    CRenderManager* manager = m_renderManager != nullptr ? m_renderManager : m_builtRenderManager.load();
    if (manager != nullptr) Effect::BeginBattleEffects(manager->GetShaderTable());
}

void CBattleMain::TakeBuiltRenderSystems() {
    CRenderManager* built = m_builtRenderManager.exchange(nullptr, std::memory_order_acq_rel);
    if (built == nullptr) return;
    m_renderManager = built;
    BindSceneRenderManager(m_renderManager);
    // From here on the 2D the steps queue reaches the draw through the render buffers.
    SetDrawListSnapshots(m_renderManager);
}

void CBattleMain::DestroyRenderSystems() {
    // The effect shaders leave the shader table before the render manager takes it down;
    // the needed marks are cleared for the next battle's loaders.
    Effect::ClearChannelHolds();
    Effect::EndBattleEffects();
    Effect::ClearNeededEffects();
    Call(EBattleCall::kDestroyRenderSystems);
    BindSceneRenderManager(nullptr);
    DestroySceneLights();
    // A job that was cancelled after its first step leaves its manager unclaimed; either
    // way the battle made the program's instance and takes it down.
    const bool made = m_builtRenderManager.exchange(nullptr) != nullptr || m_renderManager != nullptr;
    if (m_renderManager != nullptr && GetDrawListSnapshots() == m_renderManager) SetDrawListSnapshots(nullptr);
    m_renderManager = nullptr;
    if (made) CRenderManager::Destroy();
}

void CBattleMain::BattleLoadJobA() {
    if (GetCurrent() == nullptr) return;
    RunLoadJobA();
    LogPrintf(GetLog(), "Battle Scene : load job A done\n");
}

void CBattleMain::BattleLoadJobB() {
    if (CBattleMain* frame = GetCurrent()) frame->RunJobB();
}

void CBattleMain::BattleLoadJobEmpty() {}

void CBattleMain::RunJobB() {
    constexpr std::uint32_t kSteps = 16;
    g_jobBProgress.store(0);
    for (std::uint32_t step = 1; step <= kSteps; ++step) {
        if (step == 1) BuildRenderSystems();
        RunLoadJobBStep(step);
        // The effects' battle start: once the stage has loaded (its environment map goes
        // on the effect shaders) and the shader table stands.
        if (step == 2) BeginSceneEffects();
        // The effects the battle needs: once the units, their resources and personal data
        // have marked theirs, and again at the end for what the stage's start marked.
        if (step == 10 || step == kSteps) (void)Effect::LoadBattleEffects();
        Call(EBattleCall::kLoadJobBStep, static_cast<std::int32_t>(step));
        if (step == 7) PostSet(0x4);
        g_jobBProgress.store(step);
    }
    LogPrintf(GetLog(), "Battle Scene : load job B done in %u steps\n", kSteps);
}

std::uint32_t CBattleMain::GetLoadProgressTotal(std::uint32_t step) const { return step <= 10 ? m_loadSteps : 17; }

void CBattleMain::ResetJobBProgress() { g_jobBProgress.store(0); }

void CBattleMain::ShowJobBProgress() {
    const std::uint32_t step = g_jobBProgress.load();
    if (step != 0) SetLoadingProgress(step, GetLoadProgressTotal(step));
}

void CBattleMain::BindSceneRenderers() {
    if (m_renderInputsBound != 0) return;
    m_renderInputsBound = 1;
    ClearFlagNow(0x1);
    if (CPostEffectManager* pfx = GetPostEffectManager()) pfx->BindSceneInputs();
    Call(EBattleCall::kBindSceneRenderers);
    if (!QuitFlagSet()) m_actionResourcesAcquired = 1;
}

void CBattleMain::ResetForRetry() {
    m_sequenceTimer = m_sequenceLimit = 0;
    m_sequenceFlags = 0;
    m_defeat = 0;
    m_waitStarted = 0;
    m_waitTimer = m_waitLimit = 0;
    OpenHud();
    Call(EBattleCall::kRetryReset, 0);
    // A retry in temporary play keeps what the lost try added to the play record and
    // options, and plays on in a fresh copy.
    if (CSaveDataManager* saves = CSaveDataManager::GetInstance()) saves->RenewTemporaryGameData();
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->BeginBattle();
    SetFlagNow(0x1 | 0x40000);
    Call(EBattleCall::kRetryReset, 1);
    ResetSceneForRetry();
    if (CCameraManager* camera = CCameraManager::Get()) camera->ResetToNormalView(0);
    ClearFlagNow(0x1);
    RunBattleStartHook();
    PostClear(0x40000);
}

void CBattleMain::OpenHud() {
    OpenSceneHud();
    Call(EBattleCall::kHudOpening);
}

void CBattleMain::RunBattleStartHook() {
    if (CBattle* battle = CBattle::GetInstance()) battle->OnBattleStart();
}

void CBattleMain::Finish() {
    PostClear(0x20000000);
    Call(EBattleCall::kCloseInfoMenu);
    (void)CampOnlineTerminate();
    for (std::uint32_t i = 0; i < kOnlineIdleSteps && !CampOnlineIsIdle(); ++i) {
        CampOnlineStep();
        // Its connections close on their own threads between the steps.
        SleepMs(1);
    }
    StopVibrationBothPads();
    CBackReadScheduler::CancelAllAndWait();
    for (void (*job)() : {&CBattleMain::BattleLoadJobA, &CBattleMain::BattleLoadJobB, &CBattleMain::BattleLoadJobEmpty}) {
        if (CBackReadScheduler::HasRequest(job)) CBackReadScheduler::RemoveRequest(job);
    }
    Call(EBattleCall::kReleaseSceneResources, 0);
    if (m_renderInputsBound != 0) {
        Call(EBattleCall::kUnbindSceneRenderers);
        m_renderInputsBound = 0;
        m_actionResourcesAcquired = 0;
    }
    Effect::ReleaseEffectRenderTargets();
    Call(EBattleCall::kWaitEffectJobs);
    Effect::ReleaseBattleEffects();
    Call(EBattleCall::kWaitEffectJobs);
    Call(EBattleCall::kReleaseSceneResources, 1);
    ReleaseSceneModelWork();
    if (m_deviceBuffersAllocated != 0) {
        // The HUD's and the stage's, then the render manager's own.
        Call(EBattleCall::kReleaseDeviceResources);
        if (m_renderManager != nullptr) m_renderManager->ReleaseDisplayBuffers();
        m_deviceBuffersAllocated = 0;
    }
    LogSceneCombat();
    DestroyBattleSystems();
    Call(EBattleCall::kSaveTemporaryOff);
    if (CBattleEnv* env = CBattleEnv::GetInstance()) env->Term();
    if (m_aiWorker.HasThread())
        LogPrintf(GetLog(), "Battle Scene : AI worker ran %u times beside %u full steps\n", g_aiWorkerRuns.load(), m_fullSteps);
    LogPrintf(GetLog(), "Cloth : %llu sets, %llu steps on the cloth workers\n",
              static_cast<unsigned long long>(fzgl::ClothSetsCreated()),
              static_cast<unsigned long long>(fzgl::ClothWorkerSteps()));
    const fzgl::S_CLOTH_STEP_THREADS threads = fzgl::ReadClothStepThreads();
    LogPrintf(GetLog(),
              "Cloth : actor sets stepped %llu times on the cloth workers and %llu elsewhere, stage sets %llu times on "
              "the battle's step thread and %llu elsewhere\n",
              static_cast<unsigned long long>(threads.actorOnWorkers), static_cast<unsigned long long>(threads.actorElsewhere),
              static_cast<unsigned long long>(threads.stageOnBattleStep),
              static_cast<unsigned long long>(threads.stageElsewhere));
    m_aiWorker.Stop();
    g_battleStageLock.store(nullptr, std::memory_order_release);
    ReleaseLock(m_stageLock);
    ReleaseLock(m_battleLock);
    m_stepThreadDone.store(0);
    DestroyLoadingDisplay();
    if (m_host != nullptr) m_host->SetSceneFlag(false);
    g_currentBattleMain.store(nullptr, std::memory_order_release);
}
