// Running a frame: its steps, inline between draws on the main thread or on the
// "FrameStepLoop" thread while the main thread only draws, and the end of the run.
#include "game/app/AppOnline.h"
#include "game/app/Frame.h"
#include "game/app/FrameLoop.h"
#include "game/app/exhibition/ExhibitionHost.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/ExhibitionManager.h"
#include "game/main/FrameRender.h"
#include "game/main/Gameflow.h"
#include "game/main/Main.h"
#include "game/main/TrophyManager.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/ScreenFade.h"
#include "game/ui/UIPrimPool.h"
#include "platform/InputScript.h"
#include "source/system/FrameFigures.h"
#include "source/system/FrameLimiter.h"
#include "source/system/LogFile.h"
#include "source/system/PadManager.h"
#include "source/system/FrameStep.h"
#include "game/sound/SoundManager.h"
#include "game/sound/SoundListener.h"
#include "source/system/GraphicsLock.h"
#include "source/system/MathUtilTiming.h"
#include "source/system/PlatformHooks.h"
#include "source/system/RealTimeUpdater.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<ThreadedPollWait> g_threadedPollWait{nullptr};
std::atomic<StepDrawWanted> g_stepDrawWanted{nullptr};

// A frame's worth: the step thread notes every step it records and its exit, so this
// only bounds a wait for a change made outside the loop.
constexpr std::uint32_t kFrameLoopWaitMs = 16;

// Sleeps until the step thread notes a change after `seen` was read.
void WaitBetweenPolls(std::uint32_t seen) {
    const ThreadedPollWait wait = g_threadedPollWait.load(std::memory_order_relaxed);
    if (wait) wait();
    else WaitFrameLoopChange(seen, kFrameLoopWaitMs);
}

constexpr std::uint32_t kFrameLoopOpaqueBlack = 0xFF000000u;
constexpr std::uint32_t kFrameLoopClearAll = 63;

// Blocks still queued when a frame's draw ends would point at blocks their owners
// reuse next step: the queue is emptied after every unthreaded draw, and what was
// left (layers nobody drew) is told once per screen.
bool g_drawListLeftoversTold = false;

void EndFrameDrawList() {
    CPrimDrawList* list = CPrimDrawList::Get();
    if (!list) return;
    if (list->Count() != 0 && !g_drawListLeftoversTold) {
        g_drawListLeftoversTold = true;
        LogPrintf(GetLog(), "Draw List : %u entries left undrawn\n", list->Count());
    }
    list->ResetQueue();
}

// A screen starts and ends with an empty queue and a fresh state cache.
void EmptyDrawList() {
    g_drawListLeftoversTold = false;
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->ResetAll();
}

// Slot 5 and the two layers of the draw list inside the frame's scene.
// A threaded draw reads the draw list only through a render manager's snapshots: the
// live queue belongs to the stepping thread then.
bool DrawFrameScene(CFrame* frame, bool copyWorkTexture, bool threaded) {
    // Asked one by one: the order of a call's arguments is not fixed.
    const std::uint32_t clearFlags = frame->GetClearFlags();
    const std::uint32_t clearColor = frame->GetClearColor();
    const float clearDepth = frame->GetClearDepth();
    const std::uint32_t clearStencil = frame->GetClearStencil();
    if (!BeginFrameScene(clearFlags, clearColor, clearDepth, clearStencil)) {
        if (!threaded) EndFrameDrawList();
        return false;
    }
    // The showcase's work textures asked to be cleared are, before anything draws them.
    ClearExhibitionTargets();
    frame->Draw();
    const IDrawListSnapshots* snapshots = GetDrawListSnapshots();
    CPrimDrawList* list = CPrimDrawList::Get();
    if (list && (!threaded || (snapshots && snapshots->IsInsideDrawFrame()))) {
        list->DrawLayer(0);
        list->DrawLayer(1);
    }
    if (!threaded) EndFrameDrawList();
    // The work-texture copy is a command of the graphics device, which comes later.
    (void)copyWorkTexture;
    EndFrameScene();
    return true;
}

void InlineDraw(CFrame* frame) {
    const bool drawn = frame->DrawsInline();
    LockGraphics();
    const std::uint64_t built = FrameFigureNowMicroseconds();
    DrawFrameScene(frame, false, false);
    AddFrameFigureBuild(FrameFigureNowMicroseconds() - built);
    UnlockGraphics();
    if (drawn) frame->OnAfterDraw();
    frame->OnFrameEnd(drawn);
}

bool DrawsSomeStepsOnly(const CMain* main);

// The draw interval's count, the same for inline and threaded steps: `undrawn` holds the
// steps left undrawn since the last drawn one (kDrawNextStep: a stretch's first step,
// drawn as the one after a draw). A step is drawn when it is the first, when it is asked
// for or when the interval is reached; its picture then stands for the undrawn steps and
// its own (the drawn step span).
constexpr std::uint32_t kDrawNextStep = ~0u;
// The steps to each drawn one where only some are drawn: the run's, or what its input
// script's last draw line asked for (a stretch that only waits draws fewer).
std::uint32_t StepDrawInterval(const CMain* main) {
    const std::uint32_t asked = plat::InputScriptDrawInterval();
    return asked != 0 ? asked : main->GetFixedStepDrawInterval();
}

bool CountsAsDrawnStep(std::uint32_t* undrawn, std::uint32_t interval, bool asked) {
    const bool first = *undrawn == kDrawNextStep;
    const std::uint32_t span = first ? 1 : *undrawn + 1;
    if (!first && !asked && span < interval) {
        *undrawn = span;
        return false;
    }
    *undrawn = 0;
    SetDrawnStepSpan(span);
    return true;
}

// Where only some steps are drawn (a fixed-step draw interval above 1), inline steps
// follow the same rule as threaded ones: the first step of an inline stretch, every
// interval-th after it and each step a capture is due at are drawn; the others end
// undrawn, their 2D blocks let go as a draw would have. The menus' steps then cost what
// the threaded ones do, and which of them are drawn follows the step count alone.
//
// A showcase's pictures are rendered by the draws: an undrawn step does the rest of its
// draw's work (LeaveInlineStepUndrawn), and the step its showcase becomes active at starts
// a stretch, so that its drawn steps count from the showcase's own start (which a loader
// thread's pace places) rather than from the menu's.
bool g_inlineShowcaseActive = false;

bool DrawsInlineStep(const CMain* main, std::uint32_t* undrawn) {
    const bool showcase = CExhibitionManager::IsActive();
    const bool begun = showcase && !g_inlineShowcaseActive;
    g_inlineShowcaseActive = showcase;
    if (!DrawsSomeStepsOnly(main)) {
        SetDrawnStepSpan(0);
        return true;
    }
    if (begun) *undrawn = kDrawNextStep;
    return CountsAsDrawnStep(undrawn, StepDrawInterval(main), plat::IsInputScriptCaptureDue());
}

void LeaveInlineStepUndrawn(CFrame* frame) {
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->ResetQueue();
    if (CExhibitionManager* showcase = CExhibitionManager::GetInstance()) {
        LockGraphics();
        showcase->LeaveUndrawn();
        UnlockGraphics();
    }
    frame->OnFrameEnd(false);
}

void EndAskedDraw();

void ThreadedDraw(CMain* main, CFrame* frame) {
    LockGraphics();
    // The frame's build on the main thread, without the wait for the lock.
    const std::uint64_t built = FrameFigureNowMicroseconds();
    DrawFrameScene(frame, frame->PresentsWorkTexture(), true);
    AddFrameFigureBuild(FrameFigureNowMicroseconds() - built);
    if (!frame->TakeSkipTick()) {
        main->IntervalMeter().Lap();
        OnFramePresent(main->GetFrameHookWord(), 2);
        RunFrameSystemTick();
        frame->IncrementFrameCount();
    }
    UnlockGraphics();
    frame->OnAfterDraw();
    // The step thread may wait for this draw of its last step.
    EndAskedDraw();
    NoteFrameLoopChange();
    frame->OnFrameEnd(true);
}

// A pass of three empty frames of the end sequence. Unlike DrawBlankFrames, a quit
// that was already requested does not stop it; one that arrives during its platform
// step ends the frame with state 4 and the pass.
void EndSequencePass(CMain* main, CFrame* frame, bool clear) {
    OnBeginDrawPasses();
    for (int i = 0; i < 3; ++i) {
        if (!main->IsPlatformGuardSet()) {
            const bool quitBefore = main->GetQuitFlag() != 0;
            if (main->UpdatePlatform() && !quitBefore) {
                frame->SetEndState(CFrame::kQuit);
                return;
            }
        }
        LockGraphics();
        if (BeginFrameScene(clear ? kFrameLoopClearAll : 0, kFrameLoopOpaqueBlack, 1.0f, 0)) EndFrameScene();
        RunFrameSystemTick();
        UnlockGraphics();
    }
}

void EndSequence(CMain* main, CFrame* frame) {
    const CScreenFade* fade = GetScreenFade();
    if (fade && fade->IsActiveA() && fade->AlphaA() > 0 && fade->GetPresetA() == CScreenFade::kBlackPreset) EndSequencePass(main, frame, true);
    CBackReadScheduler::CancelAllAndWait();
    // Shaders are unbound here once the graphics device exists.
    if (main->GetBlankFramesFlag()) EndSequencePass(main, frame, false);
    if (main->GetQuitFlag()) EndSequencePass(main, frame, true);
    CGameflow* flow = main->GetRunningFlow();
    if (frame->GetEndState() == CFrame::kToTitle) {
        EndSequencePass(main, frame, false);
        if (flow) flow->SetNextFlow(2);
    }
    if (frame->GetEndState() == CFrame::kQuit && flow) flow->SetNextFlow(-1);
}

FrameTimeSamples SamplesOf(const FrameTimeMeter& meter) { return meter.Samples(); }

// The step thread's whole step: the world's update, then the input it reads at its end,
// where a scripted capture is asked. Where steps are drawn one by one (see
// WaitForDrawOfLastStep), the main thread takes a step's picture only once that step
// has ended: a capture asked at a step's input is then taken at the present of that
// step, not at the next one when the draw happened to reach its present first.
std::mutex g_stepSpanLock;
bool g_stepRunning = false; // guarded by g_stepSpanLock

void MarkStepRunning(bool running) {
    std::lock_guard<std::mutex> lock(g_stepSpanLock);
    g_stepRunning = running;
}

// Where only some steps are drawn (a fixed-step draw interval above 1), the step thread
// asks for the draw of each step to be drawn and waits until the main thread has taken
// it or found nothing to take; the main thread draws no other step. Which steps are drawn
// then follows the step count alone, never how far either thread got.
bool g_drawAsked = false; // guarded by g_stepSpanLock

bool DrawsSomeStepsOnly(const CMain* main) { return main->IsFixedFrameStep() && main->GetFixedStepDrawInterval() > 1; }

void EndAskedDraw() {
    std::lock_guard<std::mutex> lock(g_stepSpanLock);
    g_drawAsked = false;
}

// The check and the take under one lock: a step that begins after it cannot hand the
// draw its picture before it ends.
bool TakeThreadedPicture(CMain* main, CFrame* frame) {
    if (!main->IsFixedFrameStep() && !plat::IsInputScriptCaptureDue()) return frame->DrawsWhileThreaded();
    std::lock_guard<std::mutex> lock(g_stepSpanLock);
    if (g_stepRunning) return false;
    if (!DrawsSomeStepsOnly(main)) return frame->DrawsWhileThreaded();
    if (!g_drawAsked) return false;
    if (frame->DrawsWhileThreaded()) return true;
    // Nothing new to draw: the step goes on undrawn.
    g_drawAsked = false;
    NoteFrameLoopChange();
    return false;
}

// The step thread's side of the asked draw: every interval-th step, each step a capture
// is due at and each one the installed StepDrawWanted names are asked for and waited for.
// The hook is asked after every step, so that it sees each one.
void WaitForAskedDraw(CMain* main, CFrame* frame, std::uint32_t* undrawn) {
    const StepDrawWanted wanted = g_stepDrawWanted.load(std::memory_order_relaxed);
    const bool named = wanted != nullptr && wanted();
    const bool asked = named || plat::IsInputScriptCaptureDue();
    if (!CountsAsDrawnStep(undrawn, StepDrawInterval(main), asked)) return;
    frame->OfferNewestStep();
    {
        std::lock_guard<std::mutex> lock(g_stepSpanLock);
        g_drawAsked = true;
    }
    NoteFrameLoopChange();
    for (;;) {
        const std::uint32_t seen = FrameLoopNoticeCount();
        {
            std::lock_guard<std::mutex> lock(g_stepSpanLock);
            if (!g_drawAsked) return;
        }
        if (frame->StepsInline(false) || main->GetQuitFlag() != 0) {
            EndAskedDraw();
            return;
        }
        WaitFrameLoopChange(seen, kFrameLoopWaitMs);
    }
}

// A headless run counts a sixtieth a step and takes its captures at drawn frames: each
// step (or each one its draw interval picks) is drawn before the next one starts, so a
// picture shows the state its step count fixes (the world, the HUD's and the talk box's
// clocks together), never how far the step thread got beside the draw. A window run keeps
// the two threads apart, but for the step before a scripted capture and the capture's own:
// the picture taken is then the capture's step, as in a headless run. The wait ends as
// soon as the frame leaves for inline steps or the program quits, when no draw of the
// threaded loop is coming.
void WaitForDrawOfLastStep(CMain* main, std::uint32_t* undrawn) {
    if (!main->IsFixedFrameStep() && !plat::IsInputScriptCaptureDue()) return;
    CFrame* frame = main->GetCurrentFrame();
    if (frame == nullptr) return;
    if (DrawsSomeStepsOnly(main)) {
        WaitForAskedDraw(main, frame, undrawn);
        return;
    }
    for (;;) {
        const std::uint32_t seen = FrameLoopNoticeCount();
        if (!frame->HoldsUndrawnStep() || frame->StepsInline(false) || main->GetQuitFlag() != 0) return;
        WaitFrameLoopChange(seen, kFrameLoopWaitMs);
    }
}

} // namespace

void SetThreadedPollWait(ThreadedPollWait wait) { g_threadedPollWait.store(wait); }
void SetStepDrawWanted(StepDrawWanted wanted) { g_stepDrawWanted.store(wanted); }

std::int32_t CMain::RunFrame(CFrame* frame) {
    SFrameLimiter pacing;
    FrameLimiterReset(&pacing);
    FrameLimiterStart(&pacing);
    EmptyDrawList();
    OnBeginDrawPasses();
    if (GetQuitFlag()) {
        frame->SetEndState(CFrame::kQuit);
        return CFrame::kQuit;
    }

    CFrame* previous = GetCurrentFrame();
    SetCurrentFrame(frame);
    frame->Begin();
    if (GetQuitFlag()) {
        frame->SetEndState(CFrame::kQuit);
        frame->End();
        SetCurrentFrame(previous);
        return CFrame::kQuit;
    }

    if (CPadManager* pads = CPadManager::Instance()) {
        pads->SetActionMapEnabled(0);
        pads->SetGameStickEnabled(1);
        pads->SetMenuMode(1);
    }
    UpdateInput();
    m_stepMeter.Reset();
    m_intervalMeter.Reset();
    m_intervalMeter.Start();
    OnFrameLoopBoundary(m_frameHookWord, 0);
    FrameLoadMonitor::Instance().Reset();

    bool inlineMode = frame->StepsInline(true);
    // The first inline step is drawn.
    std::uint32_t inlineUndrawn = kDrawNextStep;
    bool stepEnded = false;
    bool keep = true;
    while (keep) {
        CBackReadScheduler::Update();
        const FrameTimeSamples step = SamplesOf(m_stepMeter);
        const FrameTimeSamples interval = SamplesOf(m_intervalMeter);
        FrameLoadMonitor::Instance().Step(&step, &interval);

        if (inlineMode) {
            if (StepFrame(&pacing)) {
                if (frame->GetEndState() != CFrame::kRunning) break;
                stepEnded = true;
            }
            if (frame->StepsInline(true)) {
                if (DrawsInlineStep(this, &inlineUndrawn)) InlineDraw(frame);
                else LeaveInlineStepUndrawn(frame);
                continue;
            }
            frame->OnEnterThreaded();
            frame->SetSkipTick();
            if (!stepEnded) {
                SetThreadedStepping(true);
                m_stepThread.Kick();
            }
            inlineMode = false;
        }

        if (frame->IsThreadedStepDone()) break;
        for (;;) {
            const std::uint32_t seen = FrameLoopNoticeCount();
            if (TakeThreadedPicture(this, frame)) {
                ThreadedDraw(this, frame);
                break;
            }
            WaitBetweenPolls(seen);
            if (frame->StepsInline(false)) {
                m_stepThread.WaitIdle();
                SetThreadedStepping(false);
                frame->OnEnterInline();
                frame->SetSkipTick();
                inlineMode = true;
                inlineUndrawn = kDrawNextStep;
                break;
            }
            if (frame->IsThreadedStepDone()) {
                keep = false;
                break;
            }
        }
    }

    // The display list is closed and translated here once the graphics device exists.
    m_intervalMeter.Stop();
    OnFrameLoopBoundary(m_frameHookWord, 0);

    EndSequence(this, frame);

    frame->End();
    SetCurrentFrame(previous);
    EmptyDrawList();
    return frame->GetEndState();
}

bool CMain::StepFrame(SFrameLimiter* limiter) {
    CFrame* frame = GetCurrentFrame();
    m_stepMeter.Start();
    BeginFrameFigureUpdate();
    UpdateDeltaTime();
    if (CRealTimeUpdater* updater = CRealTimeUpdater::GetInstance())
        updater->Update(m_deltaSeconds, static_cast<std::uint64_t>(m_lastStepCount));

    UpdateSoundManagers();
    UpdateSoundListener();
    frame->PreUpdate();
    CUIPrimPool* pool = CUIPrimPool::Get();
    if (pool) pool->Open();
    frame->PostUpdate();
    frame->Draw2D();
    if (pool) pool->Close();
    // A step on the step thread hands its blocks to the render manager's snapshot; with
    // none, nothing draws them and they go at once.
    if (IsFrameStepThread()) {
        if (CPrimDrawList* list = CPrimDrawList::Get()) {
            if (GetDrawListSnapshots()) list->Snapshot();
            else list->ResetQueue();
        }
    }
    // The online manager's update (its Destroy) and the census step of the battle world.
    UpdateOnlineLayer();
    CTrophyManager::Flush();
    // The sound managers' step joins here.

    if (frame->StepsInline(true)) {
        if (!frame->TakeSkipTick()) {
            m_intervalMeter.Lap();
            OnFramePresent(m_frameHookWord, 0);
            RunFrameSystemTick();
            if (limiter) FrameLimiter(limiter, GetFrameStep());
            frame->IncrementFrameCount();
        }
    }
    UpdateInput();

    bool ended;
    if (!IsPlatformGuardSet() && UpdatePlatform()) {
        frame->SetEndState(CFrame::kQuit);
        ended = true;
    } else {
        ended = frame->CheckEnd();
    }
    EndFrameFigureUpdate();
    m_stepMeter.Stop();
    return ended;
}

std::uint32_t CMain::FrameStepLoop(void*) {
    RegisterFrameStepThread();
    CMain* main = Instance();
    SFrameLimiter pacing;
    FrameLimiterReset(&pacing);
    FrameLimiterStart(&pacing);
    // The first step of a threaded stretch is drawn.
    std::uint32_t undrawn = kDrawNextStep;
    for (;;) {
        MarkStepRunning(true);
        const bool ended = main->StepFrame(nullptr);
        MarkStepRunning(false);
        if (ended) break;
        // The main thread waits for this step's render buffer.
        NoteFrameLoopChange();
        FrameLimiter(&pacing, GetFrameStep());
        WaitForDrawOfLastStep(main, &undrawn);
    }
    if (CFrame* frame = main->GetCurrentFrame()) frame->OnStepThreadExit();
    NoteFrameLoopChange();
    return 0;
}
