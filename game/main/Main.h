#pragma once
// The main application object: the hub the whole game reads (the quit flag above
// all, the delta time of the step, the running flow and frame) and the owner of the
// "FrameStepLoop" thread.
//
// The hub lives here, at the base of the game layer, because the archive and the
// tables read it. Start-up, the flow loop, frame running and shutdown create and run
// objects of every game folder, so those members are defined by the application
// library at the top of the game layer (game/app).
#include "game/main/FrameTimeMeter.h"
#include "source/system/GameHooks.h"
#include "source/system/ThreadObject.h"

#include <atomic>
#include <cstdint>

class CFrame;
class CGameflow;
struct SFrameLimiter;

class CMain {
public:
    static constexpr float kMaxDeltaMicroseconds = 166666.67f; // ten sixtieths

    static CMain* Instance();

    // Defined by the application library.
    bool Init();
    void RunFlows();
    void Term();
    bool InitSubsystems();
    bool CreateSingletons();
    void DestroySingletons();
    void TermSubsystems();
    std::int32_t RunFrame(CFrame* frame);
    bool StepFrame(SFrameLimiter* limiter);
    static std::uint32_t FrameStepLoop(void* argument);

    // Written by the main thread, the window procedure and the save worker; read
    // by every thread. It only ever goes from 0 to 1.
    std::uint8_t GetQuitFlag() const { return m_quitFlag.load(); }
    void SetQuitFlag(std::uint8_t value) { m_quitFlag.store(value); }
    std::uint8_t GetPauseFlag() const { return m_pauseFlag.load(); }
    void SetPauseFlag(std::uint8_t value) { m_pauseFlag.store(value); }
    // What the battle's loops stop for: the quit flag, or the game paused.
    static bool IsQuitOrPaused() { return IsGameQuitRequested() || Instance()->GetPauseFlag() != 0; }

    static void OnSystemMessage(unsigned long long code);
    // Runs the platform step hook under the re-entrancy guard; answers the quit flag
    // (false when re-entered).
    bool UpdatePlatform();
    bool IsPlatformGuardSet() const { return m_platformGuard.load() != 0; }
    // Presents `count` empty frames; true when the quit flag stopped it.
    bool DrawBlankFrames(std::int32_t count, bool clear, bool black);

    CFrame* GetCurrentFrame() const { return m_currentFrame.load(); }
    void SetCurrentFrame(CFrame* frame) { m_currentFrame.store(frame); }

    CGameflow* GetRunningFlow() const { return m_runningFlow; }
    void SetRunningFlow(CGameflow* flow) { m_runningFlow = flow; }
    std::int32_t GetCurrentFlowNumber() const { return m_currentFlow; }
    std::int32_t GetNextFlowNumber() const { return m_nextFlow; }
    std::int32_t GetPreviousFlowNumber() const { return m_previousFlow; }
    void SetFlowNumbers(std::int32_t current, std::int32_t next, std::int32_t previous) {
        m_currentFlow = current;
        m_nextFlow = next;
        m_previousFlow = previous;
    }

    void ResetTimerBase();
    std::int64_t GetTimeSinceTimerBase() const;
    // Counter ticks since the timer base; 0 when the counter reads below the base.
    std::uint64_t GetElapsedTicks() const {
        const std::int64_t t = GetTimeSinceTimerBase();
        return t > 0 ? static_cast<std::uint64_t>(t) : 0u;
    }
    void UpdateDeltaTime();
    // Starts the delta time afresh from now (a new frame loop, a test).
    void ResetDeltaClock();
    float GetDeltaTime() const { return m_deltaSeconds; }
    float GetDeltaFrames() const { return m_deltaFrames; }
    // Each frame step counts a sixtieth of a second, whatever the clock says: a
    // headless run's frames then show the same pictures at the same frame numbers,
    // however fast the machine draws them. A window run keeps the clock.
    void SetFixedFrameStep(bool on) { m_fixedFrameStep.store(on); }
    bool IsFixedFrameStep() const { return m_fixedFrameStep.load(); }
    // In a run by fixed steps, how many of a threaded scene's steps go to each one drawn
    // (1: every step). The steps drawn are fixed by the step count, so the pictures stay
    // the same run after run; a scripted capture's steps are drawn whatever the count. A
    // long scripted run on a slow renderer then draws what a slow machine would.
    void SetFixedStepDrawInterval(std::uint32_t steps) { m_fixedStepDrawInterval.store(steps < 1 ? 1 : steps); }
    std::uint32_t GetFixedStepDrawInterval() const { return m_fixedStepDrawInterval.load(); }
    // The same asked of the running program, false before it has started: a read or a
    // job that must land in the frame that asks for it in such a run (so that what it
    // starts counts from the same step however loaded the machine) asks here.
    static bool RunsByFixedStep() {
        const CMain* main = Instance();
        return main != nullptr && main->IsFixedFrameStep();
    }

    CThreadObject& StepThread() { return m_stepThread; }
    bool IsThreadedStepping() const { return m_threadedStepping.load() != 0; }
    void SetThreadedStepping(bool on) { m_threadedStepping.store(on ? 1 : 0); }
    FrameTimeMeter& StepMeter() { return m_stepMeter; }
    FrameTimeMeter& IntervalMeter() { return m_intervalMeter; }

    bool GetBlankFramesFlag() const { return m_blankFrames != 0; }
    std::int32_t GetFrameHookWord() const { return m_frameHookWord; }
    // Bit 0: the adventure-diary screens run (they turn the second view on).
    static constexpr std::uint32_t kDiaryScreenFlag = 1u;
    std::uint32_t GetScreenFlags() const { return m_screenFlags.load(); }
    void SetScreenFlags(std::uint32_t flags) { m_screenFlags.store(flags); }

private:
    CMain() = default;

    std::atomic<std::uint8_t> m_quitFlag{0};
    std::atomic<std::uint8_t> m_pauseFlag{0};
    CGameflow* m_runningFlow = nullptr;
    std::int32_t m_currentFlow = -1;
    std::int32_t m_nextFlow = -1;
    std::int32_t m_previousFlow = -1;
    std::atomic<CFrame*> m_currentFrame{nullptr};
    std::int64_t m_timerBase = 0;
    std::int64_t m_lastStepCount = 0;
    float m_deltaSeconds = 0.0f;
    float m_deltaFrames = 0.0f;
    std::atomic<bool> m_fixedFrameStep{false};
    std::atomic<std::uint32_t> m_fixedStepDrawInterval{1};
    std::uint8_t m_blankFrames = 1;
    CThreadObject m_stepThread;
    std::atomic<std::uint8_t> m_threadedStepping{0};
    FrameTimeMeter m_stepMeter;
    FrameTimeMeter m_intervalMeter;
    std::int32_t m_frameHookWord = -1;
    std::atomic<std::uint8_t> m_platformGuard{0};
    std::atomic<std::uint32_t> m_screenFlags{0};
};

// Thread roles: false while the role was never recorded.
bool IsMainThread();
bool IsFrameStepThread();
bool IsAlgoUpdateThread();
void RegisterMainThread();
void RegisterFrameStepThread();
void RegisterAlgoUpdateThread();
// Forgets every recorded role (tests).
void ResetThreadRoles();
