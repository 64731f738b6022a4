#pragma once
// The frame of every battle, camp and town: it brings the battle systems up in state
// 0, loads the scene through background jobs, moves through fourteen states, hands its
// steps to the "FrameStepLoop" thread in the intro, battle and end states (7, 8, 13)
// while the main thread draws the newest render buffer, plays the end sequence and
// tears everything down in the reverse order.
// The frame the flows run (game/app's CFrame) forwards its operations here and answers
// what the scene needs of it through IBattleFrameHost; the systems without a body yet
// are reached through the named slots of BattleMainCalls.h.
#include "game/ui/TalkWindow.h"
#include "game/ui/prim/Prim.h"
#include "source/system/ThreadObject.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace fzgl { class CDX11CriticalSection; }
struct S_BATTLE_SCENARIO_SETUP;
class CBattleEnv;
class CRenderManager;
class CGossipEventMgr;

// The battle frame's side of the frame that runs it.
class IBattleFrameHost {
public:
    virtual std::int32_t GetEndState() const = 0;
    virtual void SetEndState(std::int32_t state) = 0;
    // Bit value 2 of the frame's flag word: a battle scene runs.
    virtual void SetSceneFlag(bool on) = 0;
    virtual void ResetFreeWindows() = 0;
    // The frame's own 2D layer (its windows, fade and panels).
    virtual void QueueFrame2D() = 0;

protected:
    ~IBattleFrameHost() = default;
};

// The lock the record and draw steps hold around shadow and stage work; null outside a
// battle frame.
fzgl::CDX11CriticalSection* GetBattleStageLock();
// Input mapping, all actions and the game stick together; turning them off drops the
// held buttons. Event-script commands and the HUD call it too.
void SetBattleInputEnabled(bool enabled);
// True on the thread of a camp's step while it runs: the step runs the actors' frame
// itself, so a showcase stepped from inside it leaves its own frame out.
bool IsInCampStep();
// The game's time scale, 1.0 at start; the AI worker steps by the frame step times it.
float GetGameTimeScale();
void SetGameTimeScale(float scale);

// The battle step's operations and the AI worker's, in the order they may run: a trace
// installed by a test (or a profile) hears each as it begins, on the thread that runs
// it. Null (the default) hears nothing.
enum class EBattleStep : std::uint8_t {
    kAiPreUpdate,
    kBattleUpdate,
    kEventScripts,
    kApplySorterResults,
    kBeginActionFrame,
    kLightUpdate,
    kConditionOwnerSet,
    kMotionPhase,
    kModelPhase,
    kCollisionPhase,
    kWaitAiWorker,
    kConditionOwnerClear,
    kCollisionWorldUpdate,
    kPhysicsStep,
    kPostCollisionPhase,
    kEnvironmentStep,
    kActionFrameEnd,
    kSorterKick,
    kHudUpdate,
    kSoundUpdate,
    kAiUpdate,
    kAreaPathCaches,
    kUnitSimulation,
    kResetActionRenderSlot,
    kSorterWait,
    kActionBackground,
    kCount
};
using BattleStepTrace = void (*)(EBattleStep step);
void SetBattleStepTrace(BattleStepTrace trace);
void TraceBattleStep(EBattleStep step);
const char* GetBattleStepName(EBattleStep step);

// What the battle state's notice checks read of the battle and the save.
struct SBattleNoticeInputs {
    bool combat = true;
    // Battle flag 0x40: the scenario's pop-up dialog is still to open.
    bool popupPending = false;
    // The play record's notices seen, bit n for notice n.
    std::uint64_t seenNotices = 0;
    std::uint32_t partyCount = 0;
    // The save's unlocked gauge level: the gauge notices wait for 1 or more.
    std::int32_t gaugeNoticeLevel = 0;
    std::int32_t scenario = -1;
    // Player 0's unit alive and on the field, its gauge full, the level it holds.
    bool playerPresent = false;
    bool playerGaugeFull = false;
    std::int32_t playerGaugeLevel = 0;
};
// The notices due in this step, in posting order (at most three), into `out`. The
// notice timer (-1 idle) counts the step's sixtieths from the moment player 0's gauge
// first reaches the unlocked level; at 60 it posts notice 18 and goes idle.
std::uint32_t CollectBattleNotices(const SBattleNoticeInputs& in, std::int32_t frameStep, std::int32_t& timer,
                                   std::int32_t out[3]);

class CBattleMain {
public:
    enum EndState : std::int32_t { kRunning = 0, kFinished = 1, kToTitle = 3, kQuit = 4 };
    enum State : std::int32_t {
        kInit = 0,
        kLoadData = 1,
        kWaitScripts = 2,
        kBuildScene = 3,
        kPreBattleEvent = 4,
        kPrepare = 5,
        kOpening = 6,
        kIntro = 7,
        kBattle = 8,
        kPause = 9,
        kMovieQueue = 10,
        kEventMovie = 11,
        kRetry = 12,
        kEnd = 13
    };
    static constexpr std::uint32_t kPrimitiveSlots = 11000;
    static constexpr std::int32_t kWaitLimit = 600;

    explicit CBattleMain(IBattleFrameHost* host);
    ~CBattleMain();
    CBattleMain(const CBattleMain&) = delete;
    CBattleMain& operator=(const CBattleMain&) = delete;

    // The running battle frame (the load jobs and the AI worker reach it here).
    static CBattleMain* GetCurrent();

    // Lifecycle (BattleMainLifecycle.cpp).
    void Setup(const S_BATTLE_SCENARIO_SETUP& setup);
    void Finish();

    // The frame's operations, in the frame loop's order.
    void Update();
    void PostUpdate();
    bool IsFinished();
    void Draw();
    bool StepsInline(bool current);
    bool IsThreadedStepDone();
    void OnStepThreadExit();
    bool DrawsWhileThreaded();
    bool DrawsInline();
    bool HoldsUndrawnStep() const;
    void OfferNewestStep();
    void OnAfterDraw();
    void OnFrameEnd(bool drawn);
    void OnEnterInline();
    void OnEnterThreaded();
    bool PresentsWorkTexture();

    // Readings for the program and the tests.
    std::int32_t GetState() const { return m_state.load(std::memory_order_acquire); }
    std::int32_t GetPreviousState() const { return m_previousState.load(std::memory_order_acquire); }
    std::int32_t GetRequestedState() const { return m_requestedState.load(std::memory_order_acquire); }
    std::int32_t GetReturnState() const { return m_returnState; }
    std::int32_t GetStateTimer() const { return m_stateTimer; }
    std::uint32_t GetEndSequenceFlags() const { return m_sequenceFlags; }
    std::int32_t GetDimCounter() const { return m_dimCounter; }
    bool GetShadowRefresh() const { return m_shadowRefresh != 0; }
    bool GetHold2D() const { return m_hold2D != 0; }
    bool HasBattleLock() const { return m_battleLock != nullptr; }
    bool HasAiWorker() const { return m_aiWorker.HasThread(); }
    bool IsPreBattleEvent() const { return m_preBattleEvent != 0; }
    std::uint32_t GetLoadSteps() const { return m_loadSteps; }
    CRenderManager* GetRenderManager() const { return m_renderManager; }
    std::int32_t GetPauseRequestCount() const { return m_pauseRequestCount; }
    bool GetCameraPause() const { return m_cameraPause != 0; }
    // The pause's still of the scene, copied as the pause begins, and its two sprites.
    bool HasPauseStill() const { return m_pauseStill != 0; }
    const CPrimSprt& GetDimSprite() const { return m_dimSprite; }
    const CPrimSprt& GetPauseSprite() const { return m_pauseSprite; }
    // The end state's message window (the story's messages after a result), stepped
    // and drawn with the HUD while it is open.
    CTalkWindow& GetMessageWindow() { return m_message; }
    const CTalkWindow& GetMessageWindow() const { return m_message; }

    // The step and record (BattleMainStep.cpp, BattleMainRecord.cpp).
    void StepBattle(bool reduced);
    void RecordLightsAndShadows();
    void RecordFrame(bool reduced);
    void DrawViews(bool reduced);
    // The HUD's screen layer and the UI render state before the frame's 2D layers.
    void DrawUiLayers();
    void CheckPauseRequest();
    bool TakePauseRequest();
    static std::uint32_t ThreadUpdateAlgoEntry(void* argument);

    // The end sequence (BattleMainEnd.cpp).
    void UpdateEndSequence();
    void UpdateEndState();
    void DrawDimOverlay();
    void StepMessageWindow();
    // The pause (BattleMainPause.cpp): the still taken on the main thread as the steps
    // turn inline for it, and the blinking sprite of a camera pause.
    void CapturePauseStill();
    void SetPauseSprite();
    void DrawPauseSprite();
    void RecordBattleResult();
    void TakeStartSnapshot();
    // The overlay's colour for a dim counter: 0xAARRGGBB.
    static std::uint32_t DimOverlayColour(std::int32_t dimCounter);
    // The pause sprite's alpha for the pause frame counter, 0.3..1.0 of 255.
    static std::uint8_t PauseSpriteAlpha(std::int32_t pauseFrames);

    // The load jobs on "BackRead" (the scheduler knows a job by its function).
    static void BattleLoadJobA();
    static void BattleLoadJobB();
    static void BattleLoadJobEmpty();

private:
    // States (BattleMainStates.cpp).
    std::int32_t ComputeNextState();
    void ApplyStateChange();
    void EnterState(std::int32_t current, std::int32_t next);
    void LeaveState(std::int32_t state);
    void UpdateState();
    std::int32_t GetNextIntroState();
    std::int32_t GetNextBattleState();
    void RequestState(std::int32_t state) { m_requestedState.store(state, std::memory_order_release); }
    void UpdateLoadJob(void (*job)(), std::int32_t next);
    void UpdatePreBattleEvent();
    void UpdatePrepare();
    void UpdateOpening();
    void UpdateIntro();
    void UpdateBattle();
    void UpdatePause();
    void UpdateMovieQueue();
    void UpdateEventMovie();
    void UpdateRetry();
    void EnterIntro(std::int32_t from);
    void EnterBattle();
    void EnterPause();
    void LeaveIntro();
    void SetPartyUnitsHidden(bool hidden);
    void RunNoticeChecks();
    void SetEndState(std::int32_t state);
    std::int32_t GetFrameEndState() const;
    void QueueFrame2D();
    void LoadingDraw();

    // The end sequence's paths.
    void BeginVictorySequence();
    void StepVictorySequence();
    void BeginDefeatSequence();
    void StepDefeatSequence();
    void StopInputAndSounds();
    bool StepHalt(CBattleEnv& env);

    // Lifecycle (BattleMainLifecycle.cpp).
    void StartInit();
    void CreateBattleSystems();
    void DestroyBattleSystems();
    void BuildRenderSystems();
    void DestroyRenderSystems();
    void BindSceneRenderers();
    void ResetForRetry();
    // The HUD's opening preparation (state 6 and the retry) and the battle's start hook.
    void OpenHud();
    void RunBattleStartHook();
    void RunJobB();
    std::uint32_t GetLoadProgressTotal(std::uint32_t step) const;
    void ShowJobBProgress();
    void TakeBuiltRenderSystems();
    void BeginSceneEffects();
    static void ResetJobBProgress();

    IBattleFrameHost* m_host = nullptr;
    fzgl::CDX11CriticalSection* m_battleLock = nullptr;
    fzgl::CDX11CriticalSection* m_stageLock = nullptr;
    std::atomic<std::uint8_t> m_stepThreadDone{0};
    CThreadObject m_aiWorker;
    // The AI worker's own random sequence, restarted with each battle: its passes draw
    // from it, never from the shared one the step draws from beside them.
    std::uint32_t m_aiRandomState = 0;
    std::uint8_t m_renderInputsBound = 0;
    std::uint8_t m_deviceBuffersAllocated = 0;
    std::uint8_t m_actionResourcesAcquired = 0;
    std::int32_t m_dimCounter = 0;
    std::int32_t m_pauseFrames = 0;
    std::uint8_t m_cameraPause = 0;
    // Full screen over the still of the scene (pause) and common sprite 241 (a camera
    // pause); the still byte is set while the capture texture holds this scene.
    CPrimSprt m_dimSprite;
    CPrimSprt m_pauseSprite;
    // The scene's 2D sprites, lent to the UI primitive pool while its systems stand (the
    // battle's screens draw more than the program's block holds). Made with the frame;
    // none when that failed, and the pool keeps its own.
    static constexpr std::uint32_t kPrimSlots = 11000;
    std::unique_ptr<CPrimSprt[]> m_primSlots;
    std::uint8_t m_pauseStill = 0;
    std::int32_t m_pauseRequestCount = 0;
    std::uint8_t m_hold2D = 0;

    // End sequence.
    std::int32_t m_haltTimer = 0;
    std::int32_t m_haltLimit = 0;
    std::uint8_t m_waitStarted = 0;
    std::int32_t m_waitTimer = 0;
    std::int32_t m_waitLimit = 0;
    std::int32_t m_sequenceTimer = 0;
    std::int32_t m_sequenceLimit = 0;
    std::uint32_t m_sequenceFlags = 0;
    std::uint8_t m_defeat = 0;
    std::uint8_t m_movieStepping = 0;
    std::int32_t m_countdown = -1;

    // Full steps since state 0: the teardown's log sets the worker's runs beside them.
    std::uint32_t m_fullSteps = 0;
    // Once per scene the log names the first full step's steps in the order they ran.
    std::uint8_t m_stepOrderLogged = 0;
    std::uint8_t m_shadowRefresh = 1;
    std::int32_t m_shadowCounter = 0;
    // The refresh steps so far (the first step's counted) and, on the drawing side, the
    // count the last drawn buffer carried: a draw that follows undrawn steps still
    // refreshes once if one of them was a refresh step.
    std::uint32_t m_shadowRefreshes = 1;
    std::atomic<std::uint32_t> m_drawnShadowRefreshes{0};

    // States: read by the main thread's StepsInline while "FrameStepLoop" changes them.
    std::atomic<std::int32_t> m_previousState{-1};
    std::atomic<std::int32_t> m_state{-1};
    std::atomic<std::int32_t> m_requestedState{-1};
    std::int32_t m_returnState = -1;
    std::int32_t m_stateTimer = 0;
    std::int32_t m_noticeTimer = -1;

    std::uint8_t m_preBattleEvent = 0;
    std::uint8_t m_openingEvent = 0;
    std::uint8_t m_scriptsPending = 0;
    std::uint8_t m_state4Phase = 0;
    std::uint8_t m_inputHandedOver = 0;
    std::uint8_t m_startSnapshotTaken = 0;
    std::uint8_t m_resultRecorded = 0;
    std::uint8_t m_voiceStopped = 0;
    std::uint8_t m_openingPhase = 0;

    std::uint32_t m_loadSteps = 17;
    // Made by load job B's first step and taken over by the frame once the job is done
    // (the frame never touches what a job builds before); released by the teardown.
    CRenderManager* m_renderManager = nullptr;
    std::atomic<CRenderManager*> m_builtRenderManager{nullptr};
    std::uint8_t m_jobBFailed = 0;
    CTalkWindow m_message;
};
