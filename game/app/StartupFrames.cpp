/*
 * Runs the start-up flow as four frames in a row, each a small state machine that Update advances
 * by at most one case per call. RunOneStartupFrame drives a frame from StartupBegin through
 * CMain's frame loop to StartupEnd, and the next frame starts only if the last one ended as
 * finished. Update starts a job or request and polls it on later calls, so waiting does not block
 * the loop. The loading icon is stepped in PostUpdate under conditions of its own, and the save
 * and download work is reached through the start-up services.
 */
#include "game/app/StartupFrames.h"

#include "game/app/StartupServices.h"
#include "game/main/Main.h"
#include "game/main/SaveDataJob.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/ScreenFade.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/window/DrawHelpers.h"
#include "source/system/FailureExit.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"
#include "source/system/PlatformServiceMgr.h"
#include "source/system/SystemDialog.h"

namespace {

constexpr float kStartupDaySeconds = 86400.0f;
constexpr std::uint32_t kStartupThreadPriority = 3;
constexpr std::uint64_t kStartupThreadStack = 0x8000;
constexpr std::uint32_t kRowNoSaveData = 1;
constexpr std::uint32_t kRowDamagedSaveData = 0;
constexpr std::uint32_t kRowOlderSaveData = 11;
// Writes failing twice in a row will not succeed by asking again.
constexpr std::uint32_t kStartupWriteAttempts = 2;
// Where the save frame waits once it has asked the game to quit: nothing more is
// tried or written.
constexpr std::int32_t kStepStopped = 30;

std::uint32_t StartupEmptyJob(void*) { return 0; }

float StartupDeltaSeconds() { return CMain::Instance()->GetDeltaTime(); }

void StartupFade(std::uint32_t direction) {
    if (CScreenFade* fade = GetScreenFade()) fade->StartFadeFrames(direction, 0.0f, CScreenFade::kBlackPreset);
}

} // namespace

// Corrects by one day at most, which is enough for a timer that grows by a frame at a time:
// 86400.5 becomes 0.5 and -1 becomes 86399.
float WrapStartupTimer(float seconds) {
    if (seconds >= kStartupDaySeconds) seconds -= kStartupDaySeconds;
    if (seconds < 0.0f) seconds += kStartupDaySeconds;
    return seconds;
}

void StartupLoadingIcon::Reset() {
    timer = 0.0f;
    height = velocity = 0.0f;
}

void StartupLoadingIcon::Step(float deltaSeconds) {
    timer = WrapStartupTimer(timer + deltaSeconds);
    // The icon needs the common sheet's sprites; without them it only keeps time.
    if (!CommonSheet) return;
    const float pos[2] = {1724.0f, 944.0f};
    // Height and velocity go in by address because the jump carries over from one step to the
    // next; Reset puts both back to zero.
    SetupLoadingIcon(sprites, 0, pos, timer, 1.0f / 60.0f, &height, &velocity);
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(sprites, CPrimDrawList::kNoLayer);
}

void CStartupFrame::Draw() {
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->DrawLayer(CPrimDrawList::kNoLayer);
}

// --- the empty back-read job ---

CStartupBackReadFrame::~CStartupBackReadFrame() { m_thread.Stop(); }

void CStartupBackReadFrame::StartupBegin() {
    ResetFreeWindows(false, true);
    m_icon.Reset();
    // Kicked only if the thread started; Update treats a missing thread as finished, so a failed
    // start cannot hold up the flow.
    if (m_thread.Start(&StartupEmptyJob, nullptr, 0, kStartupThreadPriority, kStartupThreadStack)) m_thread.Kick();
}

void CStartupBackReadFrame::Update() {
    // A thread that could not start has nothing to wait for either.
    if (!m_thread.HasThread() || m_thread.IsIdle()) SetEndState(kFinished);
}

void CStartupBackReadFrame::StartupEnd() {
    if (!m_thread.HasThread()) return;
    // Lets the job run out before the thread is stopped.
    m_thread.WaitIdle();
    m_thread.Stop();
}

// --- the achievement statistics ---

void CStartupTrophyFrame::StartupBegin() {
    m_step = 1;
    m_icon.Reset();
}

void CStartupTrophyFrame::Update() {
    switch (m_step) {
    case 1:
    // Two updates pass before the statistics are requested on the third.
    case 2: ++m_step; break;
    case 3:
        RequestUserStats();
        m_step = 4;
        break;
    case 4:
        // Polled once per update. Step 5 then falls to the default case, so the end state is set
        // only once.
        if (IsStatsRequestSettled()) {
            SetEndState(kFinished);
            m_step = 5;
        }
        break;
    default: break;
    }
}

void CStartupTrophyFrame::PostUpdate() {
    if (!SystemDialog::Instance().IsOpen()) m_icon.Step(StartupDeltaSeconds());
}

// --- the save data ---

void CStartupSavedataFrame::StartupBegin() {
    ResetFreeWindows(false, true);
    m_step = 1;
    m_countdown = kEndCountdown;
    m_icon.Reset();
    m_keepOnDisk = false;
    m_failedWrites = 0;
    StartupSaveServices().SetSavingEnabled(true);
}

void CStartupSavedataFrame::StartupEnd() {
    m_step = 0;
    SystemFreeWin(0).Close(false);
}

void CStartupSavedataFrame::AfterDialog() {
    IStartupSaveServices& save = StartupSaveServices();
    if (save.IsDialogOpen()) return;
    // Both questions, no save and damaged save, end here. Yes goes on to create data at step 13;
    // no returns to step 1, which looks at the disk again.
    m_step = save.AnsweredYes() ? 13 : 1;
}

void CStartupSavedataFrame::Update() {
    IStartupSaveServices& save = StartupSaveServices();
    // Without a save job there is nothing to load or write, so the frame finishes at once.
    if (!save.HasJob()) {
        SetEndState(kFinished);
        return;
    }
    // A good save takes steps 1, 2, 5, 6, 18, 20. A missing or damaged one branches at 6 to a
    // question (7 or 9), then 13, 14 and 15 create and write fresh data before 18.
    switch (m_step) {
    case 1:
        save.StartJob(CSaveDataJob::kExists);
        m_step = 2;
        break;
    case 2:
        if (!save.IsJobBusy()) m_step = 5;
        break;
    case 5:
        save.StartJob(CSaveDataJob::kRead);
        m_step = 6;
        break;
    case 6:
        if (save.IsJobBusy()) break;
        // Has to be tested before IsLoaded and IsCorrupt, or an unreadable file would fall through
        // to the questions that lead to a fresh save.
        if (save.IsUnreadable()) {
            // Not damage: the player's save may be whole behind a permission or a
            // failing disk, so it is neither set aside nor replaced; the game stops.
            ReportFailureExit("the save file cannot be read; it is left untouched");
            CMain::Instance()->SetQuitFlag(1);
            m_step = kStepStopped;
            break;
        }
        // Set anew by each read, so a second pass after a failed write decides again from what is
        // on disk then.
        m_keepOnDisk = !save.IsLoaded();
        m_step = save.IsLoaded() ? 18 : save.IsCorrupt() ? 9 : 7;
        break;
    case 7:
        save.Ask(kRowNoSaveData, true);
        m_step = 8;
        break;
    case 9:
        save.Ask(kRowDamagedSaveData, true);
        m_step = 10;
        break;
    case 8:
    case 10: AfterDialog(); break;
    case 13:
        save.InitAppData();
        m_step = 14;
        break;
    case 14:
        // The dialog answers yes by itself here, so no one chose to lose the old file.
        if (m_keepOnDisk) save.KeepRefusedFile();
        m_keepOnDisk = false;
        save.StartJob(CSaveDataJob::kWrite);
        m_step = 15;
        break;
    case 15:
        if (save.IsJobBusy()) break;
        if (save.Succeeded()) {
            save.SetDataMismatch(false);
            m_failedWrites = 0;
            m_step = 18;
        } else if (++m_failedWrites >= kStartupWriteAttempts) {
            LogPrintf(GetLog(), "Save Data Write Failed\n");
            ReportFailureExit("the save file cannot be written (the log says why)");
            CMain::Instance()->SetQuitFlag(1);
            m_step = kStepStopped;
        } else {
            // The first failure makes the count 1, below the limit of 2, so the whole check starts
            // over. The count survives that pass, and a second failure stops the game.
            m_step = 1;
        }
        break;
    case 18:
        if (save.HoldsOlderImage()) {
            save.Ask(kRowOlderSaveData, false);
            m_step = 19;
        } else {
            m_step = 20;
        }
        break;
    case 19:
        if (!save.IsDialogOpen()) m_step = 20;
        break;
    case kStepStopped: break;
    // Step 20 lands here. With a frame step of 1 the countdown of 8 takes eight updates and the
    // ninth finishes; with a step of 2 the fifth does.
    default:
        if (m_countdown > 0) {
            m_countdown -= static_cast<std::int32_t>(GetFrameStep());
            break;
        }
        SetEndState(kFinished);
        break;
    }
}

void CStartupSavedataFrame::PostUpdate() {
    // The icon covers only the check and the read, steps 1 to 6.
    if (m_step >= 1 && m_step <= 6 && !StartupSaveServices().IsDialogOpen()) m_icon.Step(StartupDeltaSeconds());
}

// --- the downloadable content ---

void CStartupDLCFrame::StartupBegin() {
    StartupDlcJob().Start(0);
    m_step = 1;
    m_waitTimer = 0.0f;
    m_icon.height = m_icon.velocity = 0.0f;
    StartupFade(0);
}

void CStartupDLCFrame::Update() {
    m_waitTimer = WrapStartupTimer(m_waitTimer + StartupDeltaSeconds());
    switch (m_step) {
    case 1:
    case 2: ++m_step; break;
    case 3:
        // Both conditions must hold: a job done after 0.4 seconds still waits for the full second.
        // The frame finishes two updates after this fade starts.
        if (!StartupDlcJob().IsRunning() && m_waitTimer >= kMinimumSeconds) {
            StartupFade(1);
            m_step = 4;
        }
        break;
    case 4: m_step = 5; break;
    case 5: SetEndState(kFinished); break;
    default: break;
    }
}

void CStartupDLCFrame::PostUpdate() {
    // Mirrors the wait in step 3, so the icon stops once the job and the minimum time are both
    // over.
    if (StartupDlcJob().IsRunning() || m_waitTimer < kMinimumSeconds) m_icon.Step(StartupDeltaSeconds());
}

// --- the flow's run ---

namespace {

template <class Frame>
bool RunOneStartupFrame() {
    Frame* frame = new Frame;
    if (!frame) return false;
    frame->StartupBegin();
    // StartupEnd runs whatever state comes back, so a frame cleans up even when it did not finish.
    const std::int32_t state = CMain::Instance()->RunFrame(frame);
    frame->StartupEnd();
    delete frame;
    return state == CFrame::kFinished;
}

} // namespace

bool RunStartupFrames() {
    // The && chain stops at the first frame that does not finish, and the later ones are never
    // created.
    return RunOneStartupFrame<CStartupBackReadFrame>() && RunOneStartupFrame<CStartupTrophyFrame>() &&
           RunOneStartupFrame<CStartupSavedataFrame>() && RunOneStartupFrame<CStartupDLCFrame>();
}
