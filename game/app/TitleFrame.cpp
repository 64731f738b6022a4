/*
 * Shows the title screen: a back-read job loads its textures, then the screen fades in, waits for
 * a start button or a long quiet spell, and fades out. Step drives these states from Update, while
 * PostUpdate advances the timers and queues the picture once the textures are in. Job and frame
 * share the texture slots of this file, so TestLoaded must have retired the request before they
 * are drawn, and OnEnd waits for the job before releasing them. RunTitleScreen turns the frame's
 * end state into 0, 2 or 3.
 */
#include "game/app/TitleFrame.h"

#include "game/data/TextLanguage.h"
#include "game/main/BackReadScheduler.h"
#include "game/main/Main.h"
#include "game/sound/BGMPlay.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/ScreenFade.h"
#include "game/ui/prim/SharedTextureSlot.h"
#include "game/ui/prim/UIServices.h"
#include "sound/MusicRequests.h"
#include "source/system/FailureExit.h"
#include "source/system/FrameFigures.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"

#include <atomic>

namespace {

// The title's texture slots: filled by the back-read job, drawn and released on the
// main thread only while no job runs.
TextureList* g_titleSheet = nullptr;
TextureList* g_titlePictures[kTitlePictures] = {};
std::atomic<std::uint8_t> g_titleLoaded{0};
// The first picture of the last load that could not be read.
constexpr std::uint32_t kNoTitleFailure = 0xFFFFFFFFu;
std::atomic<std::uint32_t> g_titleFailedFile{kNoTitleFailure};
constexpr STitleTextureOps kUiTitleTextureOps{LoadTextureById, ReleaseTexture};
std::atomic<const STitleTextureOps*> g_titleTextureOps{&kUiTitleTextureOps};

bool TitleLoadInto(TextureList*& slot, std::uint32_t fileId) {
    // A filled slot is kept, so a repeated load after a partial one fetches only what is still
    // missing.
    if (slot) return true;
    slot = g_titleTextureOps.load()->load(fileId);
    if (slot) return true;
    LogPrintf(GetLog(), "Title : texture file %u could not be loaded\n", fileId);
    std::uint32_t none = kNoTitleFailure;
    // The exchange succeeds only while no failure is noted, so the first one stays: if pictures 0
    // and 1 both fail, kTitleFirstPictureId is kept, though both are logged.
    g_titleFailedFile.compare_exchange_strong(none, fileId);
    return false;
}

float TitleFadeRemaining() {
    const CScreenFade* fade = GetScreenFade();
    // No fade object reads as a finished fade, so the fading states still move on without one.
    return fade ? fade->GetRemainingA() : 0.0f;
}

void TitleStartFade(std::uint32_t direction) {
    if (CScreenFade* fade = GetScreenFade()) fade->StartFade(direction, CTitleCreditFrame::kFadeSeconds, CScreenFade::kBlackPreset);
}

} // namespace

void LoadTitleTextures() {
    g_titleLoaded.store(0);
    g_titleFailedFile.store(kNoTitleFailure);
    // Without the sheet the pictures are not tried at all.
    if (!TitleLoadInto(g_titleSheet, SharedUiHandleFileId(kHandleTitleSheet, GetLoadTextLanguage()))) return;
    bool all = true;
    // The &= does not short-circuit: every picture is tried even after one fails, so the log names
    // each unreadable file.
    for (std::uint32_t i = 0; i < kTitlePictures; ++i) all &= TitleLoadInto(g_titlePictures[i], kTitleFirstPictureId + i);
    // Set last, when every slot is filled. A quit during the load leaves the flag at 0 with no
    // failure noted, which TestLoaded tells apart from an unreadable file.
    if (all && CMain::Instance()->GetQuitFlag() == 0) g_titleLoaded.store(1);
}

bool IsTitleLoaded() { return g_titleLoaded.load() != 0; }

void ReleaseTitleTextures() {
    const STitleTextureOps* ops = g_titleTextureOps.load();
    // The slot's address is passed so that release can clear it; TitleLoadInto takes a non-null
    // slot as already loaded.
    for (TextureList*& picture : g_titlePictures) ops->release(&picture);
    ops->release(&g_titleSheet);
    g_titleLoaded.store(0);
}

// Change the table only while the slots are empty: textures are released through the table
// installed at that moment, not the one that loaded them.
void SetTitleTextureOps(const STitleTextureOps* ops) { g_titleTextureOps.store(ops ? ops : &kUiTitleTextureOps); }

void CTitleCreditFrame::OnBegin() {
    ResetFreeWindows(false, true);
    m_state = kLoading;
    m_idleTime = 0;
    m_silentTime = 0;
    m_timedOut = false;
    m_timers = TitleTimers{};
    for (int i = 0; i < 2; ++i) {
        m_timers.twinkleTime[i] = NewTwinklePeriod();
        m_timers.twinklePeriod[i] = NewTwinklePeriod();
    }
    CBackReadScheduler::AddRequest(&LoadTitleTextures, nullptr, 32);
}

void CTitleCreditFrame::OnEnd() {
    m_state = kEnded;
    // The order matters: cancel, wait for the job to stop, drop its request, and only then release
    // the slots it writes to.
    if (CBackReadScheduler::IsActive()) {
        CBackReadScheduler::CancelAll();
        (void)CBackReadScheduler::WaitFinished(true);
    }
    CBackReadScheduler::RemoveRequest(&LoadTitleTextures);
    ReleaseTitleTextures();
}

// More than a test: it retires the finished request, ends the frame on a failed load and asks
// again for a lost one. Both Step and PostUpdate call it; once the textures are in and the request
// is gone, further calls just return true.
bool CTitleCreditFrame::TestLoaded() {
    if (CBackReadScheduler::HasRequest(&LoadTitleTextures)) {
        if (!CBackReadScheduler::IsRequestInState(&LoadTitleTextures, CBackReadScheduler::kFinished)) return false;
        CBackReadScheduler::RemoveRequest(&LoadTitleTextures);
        if (!IsTitleLoaded()) {
            // A damaged archive, not a player's choice: the start ends as for a missing
            // one, saying why and with the failure status. A quit asked for while the
            // pictures loaded is no failure.
            const std::uint32_t failed = g_titleFailedFile.load();
            if (failed != kNoTitleFailure && CMain::Instance()->GetQuitFlag() == 0)
                ReportFailureExit("the title's pictures cannot be read (texture file %u)", failed);
            // Leaving kRunning also keeps the branch below from requesting the failed load again
            // on the next call.
            SetEndState(kQuit);
        }
    } else if (!IsTitleLoaded() && GetEndState() == kRunning) {
        // A request the full queue dropped (or a cancel) is asked for again rather than
        // leaving the title waiting for ever.
        CBackReadScheduler::AddRequest(&LoadTitleTextures, nullptr, 32);
    }
    return IsTitleLoaded();
}

void CTitleCreditFrame::Update() { Step(IsPadPressed(kStartButtons), IsBGMPlaying()); }

// Start is looked at only in kWaiting, so a press during the load or either fade has no effect.
void CTitleCreditFrame::Step(bool startPressed, bool musicPlaying) {
    switch (m_state) {
    case kLoading:
        if (TestLoaded()) {
            if (CScreenFade* fade = GetScreenFade()) fade->StartFade(CScreenFade::kFadeIn, kFadeSeconds, CScreenFade::kBlackPreset);
            RequestBGM(kTitleMusic, kTitleMusicVolume, true, false, false, nullptr);
            m_state = kFadingIn;
            // Its pictures take as long as the disk does; scripted runs count from here.
            LogPrintf(GetLog(), "Title : shown at %llu ms since the start\n",
                      static_cast<unsigned long long>(MillisecondsSinceProcessStart()));
        }
        break;
    case kFadingIn:
        if (TitleFadeRemaining() <= 0.0f) {
            m_state = kWaiting;
            m_idleTime = 0;
            m_silentTime = 0;
        }
        break;
    case kWaiting: {
        // Tested before the timers, so a press on the very step that would time out still counts
        // as a start.
        if (startPressed) {
            PlayDecideSE();
            TitleStartFade(CScreenFade::kFadeOut);
            m_state = kFadingOut;
            m_timedOut = false;
            break;
        }
        const std::uint32_t step = GetFrameStep();
        m_idleTime += step;
        // Any step with music sets the silence back to 0, and both limits must be met. If the
        // music is last heard at time T of the wait, the timeout comes at the later of
        // kIdleTimeout and T + kSilentTimeout.
        m_silentTime = musicPlaying ? 0 : m_silentTime + step;
        if (m_idleTime >= kIdleTimeout && m_silentTime >= kSilentTimeout) {
            TitleStartFade(CScreenFade::kFadeOut);
            m_state = kFadingOut;
            m_timedOut = true;
        }
        break;
    }
    case kFadingOut:
        if (TitleFadeRemaining() <= 0.0f) m_state = kDone;
        break;
    case kDone:
        // An end state set elsewhere, such as a quit, is not overwritten. The 2 marks a timeout,
        // as opposed to a start press.
        if (GetEndState() == kRunning) SetEndState(m_timedOut ? 2 : kFinished);
        break;
    default: break;
    }
}

void CTitleCreditFrame::PostUpdate() {
    // Keeps the slots from being read while the job may still be filling them.
    if (!TestLoaded()) return;
    AdvanceTitleTimers(m_timers, CMain::Instance()->GetDeltaTime());
    SetupTitlePicture(m_picture, m_timers, g_titleSheet, g_titlePictures, IsLatinScriptLanguage());
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->Add(m_picture, CPrimDrawList::kNoLayer);
}

void CTitleCreditFrame::Draw() {
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->DrawLayer(CPrimDrawList::kNoLayer);
}

std::int32_t RunTitleScreen() {
    StopBGM(500);
    CTitleCreditFrame* frame = new CTitleCreditFrame;
    if (!frame) return 3;
    const std::int32_t state = CMain::Instance()->RunFrame(frame);
    delete frame;
    // A start press gives 0; the timeout and a return to the title both give 2; any other end
    // state, a quit for one, gives 3.
    if (state == CFrame::kFinished) return 0;
    return state == 2 || state == CFrame::kToTitle ? 2 : 3;
}
