#include "game/app/movie/FullScreenMovie.h"

#include "game/app/movie/MoviePaths.h"
#include "game/app/movie/MovieRenderer.h"
#include "game/app/movie/MovieStream.h"
#include "game/main/FrameRender.h"
#include "game/data/GameTextSet.h"
#include "game/data/TextLanguage.h"
#include "game/ui/OPLogoCtrl.h"
#include "game/ui/prim/PrimDrawList.h"
#include "game/ui/prim/ScreenFade.h"
#include "game/ui/prim/UIServices.h"
#include "game/ui/text/CommonSheet.h"
#include "game/ui/StaffrollCtrl.h"
#include "game/ui/SystemDialogWindow.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/UIPrimPool.h"
#include "game/app/Frame.h"
#include "sound/MusicRequests.h"
#include "game/main/Main.h"
#include "platform/DebugOutput.h"
#include "platform/movie/MovieGraph.h"
#include "source/system/LogFile.h"
#include "source/system/FrameLimiter.h"
#include "source/system/FrameStep.h"
#include "source/system/GraphicsLock.h"
#include "source/system/PadManager.h"
#include "source/system/Settings.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr std::uint32_t kMovieClearAll = 63;
constexpr std::uint32_t kMovieOpaqueBlack = 0xFF000000u;
constexpr std::uint32_t kMovieFadeFrames = 8;
constexpr std::int32_t kMovieWhitePreset = 11;

// A flat full-screen sprite of colour 0xRRGGBB (its bytes after the 2.2 gamma curve, as
// every UI colour), drawn with alpha blending and no texture.
void SetupMovieVeil(CPrimSprt& sprite, std::uint32_t rgb, std::uint8_t alpha, bool hidden) {
    SetupFullScreenColorSprite(sprite);
    sprite.color = {GammaExpand(static_cast<std::uint8_t>(rgb >> 16)), GammaExpand(static_cast<std::uint8_t>(rgb >> 8)),
                    GammaExpand(static_cast<std::uint8_t>(rgb)), alpha};
    sprite.SetHidden(hidden);
}

// The yes/no window's notify: its first entry (value 0) is yes; the second and a cancel
// (-1) keep the movie playing.
void MovieSkipNotify(void* owner) {
    auto* player = static_cast<CFullScreenMovie*>(owner);
    player->OnSkipAnswer(player->YesNoWindow().result == 0);
}

// The opening logo runs over movie 2 in the Latin-script languages only.
bool MovieHasOpeningLogo(std::uint32_t movie) { return movie == 2 && IsLatinScriptLanguage(); }

std::uint32_t MoviePadPressed() {
    CPadManager* pads = CPadManager::Instance();
    return pads ? pads->GetPressed(0) : 0;
}

// What the movie did, with what its graph delivered, for the run log.
void MovieLogOutcome(std::uint32_t movie, std::int32_t result) {
    const char* how = result == 1 ? "played to its end" : result == 4 ? "ended by quitting" : "skipped";
    unsigned long long frames = 0, sound = 0, dropped = 0;
    if (CMovieRenderer* renderer = CMovieStream::Instance()->GetRenderer()) {
        if (plat::MovieGraph* graph = renderer->GetGraph()) {
            frames = graph->FramesRendered();
            sound = graph->AudioSink().FramesPlayed();
            dropped = graph->FramesDropped();
        }
    }
    LogPrintf(GetLog(), "Movie %u %s (%llu pictures, %llu dropped late, %llu sound frames)\n",
              static_cast<unsigned>(movie), how, frames, dropped, sound);
}

} // namespace

std::uint32_t CFullScreenMovie::NextClock(std::uint32_t clock, std::uint32_t previous, std::uint32_t step,
                                          std::uint32_t p) {
    const std::uint32_t c = clock + step;
    return std::max(previous, std::min(std::max(c, p), p + 8));
}

bool CFullScreenMovie::Begin(std::uint32_t movie, bool skippable, bool captions, bool confirmSkip, bool darkEnd,
                             bool black) {
    m_movie = movie;
    m_skippable = skippable;
    m_captions = captions;
    m_confirmSkip = confirmSkip;
    m_darkEnd = darkEnd;
    m_state = kSetUp;
    m_started = m_paused = m_skipped = false;
    m_clock = m_previousClock = m_fadeOut = m_dim = m_pulse = 0;
    CTextDrawer* drawer = CTextDrawer::Get();
    if (drawer && !drawer->IsGlyphCacheSetUp()) {
        drawer->SetupGlyphCache(m_glyphCache, kGlyphCacheEntries);
        m_ownsGlyphCache = true;
    }
    m_talk.Reset();
    // The window's rows lie in the player: a movie plays over whatever screen called it,
    // with whatever list pool that screen has lent out.
    CloseSkipQuestion();
    m_yesNo.InitializeIn(m_yesNoElements);
    m_yesNo.SetNotify(this, MovieSkipNotify);
    m_yesNo.SetFrameSkip(true);
    m_skipAnswer = -1;
    if (movie > 69) return false;
    if (captions && !m_subtitle.Load(movie)) {
        plat::DebugOutput("movie: the captions do not load\n");
        return false;
    }
    if (movie == 42) {
        CUIStaffrollCtrl* roll = CUIStaffrollCtrl::Create();
        if (!roll) return false;
        roll->Load();
    }
    if (MovieHasOpeningLogo(movie)) {
        CUIOPLogoCtrl* logo = CUIOPLogoCtrl::Create();
        if (!logo) return false;
        logo->Load();
    }
    m_cues.Build(movie);
    SetupMovieVeil(m_fadeSprite, darkEnd ? 0x000000u : 0xFFFFFFu, 255, true);
    SetupMovieVeil(m_dimSprite, 0x000000u, 128, true);
    // Without the common sheet (no UI loaded) the icon has no picture and stays hidden.
    m_pauseIcon.SetSpriteAt(&GetCommonSpriteDef(kPauseIconDef), CommonSheet, PrimVec2{kPauseIconX, kPauseIconY});
    m_pauseIcon.SetHidden(true);
    CMovieStream* stream = CMovieStream::Instance();
    if (!stream->Open(black)) return false;
    stream->PrepareMovie(movie);
    // A file that is there but does not open as a movie would leave the player
    // waiting for ever: it is not set up.
    if (!stream->IsLoaded()) {
        plat::DebugOutput("movie: the movie file does not open as a movie\n");
        return false;
    }
    // A run counted by its frames plays the movie by them too (RunFullScreenMovie
    // moves its clock), so the movie takes the same frames however fast they go.
    if (CMain::Instance()->IsFixedFrameStep()) stream->GetRenderer()->UseFrameClock();
    return true;
}

void CFullScreenMovie::Start() {
    if (m_started) return;
    m_state = kPlaying;
    CMovieStream* stream = CMovieStream::Instance();
    if (AreMoviesEnabled() && stream->IsLoaded()) StartMovieStream(stream);
    m_started = true;
}

void CFullScreenMovie::Pause() {
    if (m_paused) return;
    CMovieStream* stream = CMovieStream::Instance();
    if (stream->GetRenderer() && !stream->IsStopped() && !stream->IsEnded()) stream->GetRenderer()->Pause();
    PauseBGM(33);
    m_paused = true;
    m_dim = kMovieFadeFrames;
}

void CFullScreenMovie::Resume() {
    if (!m_paused) return;
    CMovieStream* stream = CMovieStream::Instance();
    if (stream->GetRenderer() && !stream->IsStopped() && !stream->IsEnded()) stream->GetRenderer()->Run();
    ResumeBGM(33);
    m_paused = false;
}

void CFullScreenMovie::End() {
    Resume();
    if (m_started) {
        CMovieStream* stream = CMovieStream::Instance();
        if (CMovieRenderer* renderer = stream->GetRenderer()) {
            renderer->WaitStateSettled();
            renderer->Stop();
            renderer->WaitStateSettled();
        }
        stream->SetStopped();
        m_started = false;
        m_fadeOut = kMovieFadeFrames;
    }
}

void CFullScreenMovie::Shutdown() {
    CMovieStream::Instance()->Close();
    m_cues.Finish();
    if (MovieHasOpeningLogo(m_movie) && CUIOPLogoCtrl::Get()) {
        CUIOPLogoCtrl::Get()->Unload();
        CUIOPLogoCtrl::Destroy();
    }
    if (CUIStaffrollCtrl* roll = CUIStaffrollCtrl::Get()) {
        roll->Unload();
        CUIStaffrollCtrl::Destroy();
    }
    m_subtitle.Term();
    CloseSkipQuestion();
    m_yesNo.SetNotify(nullptr, nullptr);
    m_yesNo.Terminate();
    m_talk.Reset();
    if (m_ownsGlyphCache) {
        if (CTextDrawer* drawer = CTextDrawer::Get()) drawer->TeardownGlyphCache();
        m_ownsGlyphCache = false;
    }
}

void CFullScreenMovie::OnSkipAnswer(bool yes) {
    m_skipAnswer = yes ? 1 : 0;
    CloseSkipQuestion();
}

void CFullScreenMovie::OpenSkipQuestion() {
    m_yesNo.SelectValue(0);
    m_yesNo.result = -1;
    m_yesNo.resultReady = false;
    m_yesNo.Open(true, false);
    m_yesNo.CUIWindow::SetInputFocus(true);
    m_yesNoOpen = true;
}

// Only a window this player opened is put away: the screen's focus may belong to another.
void CFullScreenMovie::CloseSkipQuestion() {
    if (!m_yesNoOpen) return;
    m_yesNo.CUIWindow::SetInputFocus(false);
    m_yesNo.Open(false, true);
    m_yesNoOpen = false;
}

std::uint32_t CFullScreenMovie::FadeAlpha() const {
    const float t = std::clamp(static_cast<float>(m_fadeOut) * 0.125f, 0.0f, 1.0f);
    return static_cast<std::uint32_t>((1.0f - t) * 255.0f);
}

void CFullScreenMovie::Draw() {
    SMovieOverlay& o = m_overlay;
    const bool paused = m_state == kPausedNoQuestion || m_state == kAsking;
    o.dimShown = paused;
    o.dimAlpha = paused ? static_cast<std::uint32_t>(
                              (1.0f - std::clamp(static_cast<float>(m_dim) * 0.125f, 0.0f, 1.0f)) * 224.0f)
                        : 0;
    o.pauseIconShown = m_state == kPausedNoQuestion;
    if (o.pauseIconShown) {
        // A slow pulse between 30 % and 100 % over one second.
        const double phase = 2.0 * 3.14159265358979 * static_cast<double>(m_pulse % 60) / 60.0 - 3.14159265358979 / 2.0;
        o.pauseIconAlpha = static_cast<std::uint32_t>(((std::sin(phase) + 1.0) * 0.5 * 0.7 + 0.3) * 255.0);
    } else {
        o.pauseIconAlpha = 0;
    }
    o.fadeShown = m_fadeOut != 0;
    o.fadeAlpha = o.fadeShown ? FadeAlpha() : 0;
    o.fadeColor = m_darkEnd ? 0xFF000000u : 0xFFFFFFFFu;
    m_dimSprite.SetHidden(!o.dimShown);
    m_dimSprite.color.a = static_cast<std::uint8_t>(o.dimAlpha);
    m_pauseIcon.SetHidden(!o.pauseIconShown || m_pauseIcon.texture == nullptr);
    m_pauseIcon.color.a = static_cast<std::uint8_t>(o.pauseIconAlpha);
    m_fadeSprite.SetHidden(!o.fadeShown);
    m_fadeSprite.color.a = static_cast<std::uint8_t>(o.fadeAlpha);
    if (!o.fadeShown) m_subtitle.Draw();
    if (MovieHasOpeningLogo(m_movie)) {
        if (CUIOPLogoCtrl* logo = CUIOPLogoCtrl::Get()) logo->Draw();
    }
    if (CUIStaffrollCtrl* roll = CUIStaffrollCtrl::Get()) roll->Draw();
    // Over the picture and under the question's windows: the dim, the fade (a hidden
    // sprite records nothing) and, while paused without the question, the icon.
    if (CPrimDrawList* list = CPrimDrawList::Get()) {
        list->Add(m_dimSprite, CPrimDrawList::kNoLayer);
        list->Add(m_fadeSprite, CPrimDrawList::kNoLayer);
        if (o.pauseIconShown) list->Add(m_pauseIcon, CPrimDrawList::kNoLayer);
    }
    m_talk.Draw();
    if (m_yesNoOpen) m_yesNo.Draw();
}

void CFullScreenMovie::Update() {
    CPadManager* pads = CPadManager::Instance();
    Step(MoviePadPressed(), pads ? pads->GetDecideMask() : 0, pads ? pads->GetCancelMask() : 0);
}

void CFullScreenMovie::Step(std::uint32_t pressed, std::uint32_t decideMask, std::uint32_t cancelMask) {
    const std::uint32_t step = GetFrameStep();
    if (!AreMoviesEnabled()) {
        End();
        m_skipped = true;
        m_state = kEnding;
        m_fadeOut = m_fadeOut > 0 ? m_fadeOut - 1 : 0;
        return;
    }
    CMovieStream* stream = CMovieStream::Instance();
    std::uint32_t skipMask = kStartButton;
    if (!m_confirmSkip) skipMask |= decideMask;
    bool skipPress = (pressed & skipMask) != 0;
    if (m_state == kPlaying && !(stream->IsPlaying() && (stream->GetStateCode() & 2))) skipPress = false;
    m_talk.Update();
    if (m_yesNoOpen) m_yesNo.Update();

    if (m_state == kPlaying && stream->IsPlaying()) {
        if (stream->IsStopped() || stream->IsEnded()) {
            End();
            m_skipped = false;
            m_state = kEnding;
        }
        if (stream->GetPosition() != 0 && m_state == kPlaying && skipPress) {
            if (m_confirmSkip) {
                Pause();
                if (m_skippable) {
                    m_talk.ShowMessage(-1, GameTextSet().GetGameText(kSkipQuestionRow), 0, 1, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0,
                                       1.0f, 0, 31.0f, 0, 0);
                    m_state = kAsking;
                } else {
                    m_state = kPausedNoQuestion;
                }
                m_pulse = 0;
            } else if (m_skippable) {
                UpdateSoundLibrary();
                End();
                m_skipped = true;
                m_state = kEnding;
            }
        }
    } else if (m_state == kPausedNoQuestion) {
        if (pressed & (skipMask | cancelMask)) {
            Resume();
            m_state = kPlaying;
        }
    } else if (m_state == kAsking) {
        if (m_skipped) {
            PlaySystemSE(3);
            UpdateSoundLibrary();
            End();
            m_state = kEnding;
        } else if (m_skipAnswer >= 0) {
            m_talk.Close();
            CloseSkipQuestion();
            if (m_skipAnswer == 1) {
                m_skipped = true;
            } else {
                Resume();
                m_state = kPlaying;
            }
            m_skipAnswer = -1;
        } else if (m_talk.textBox.pageDone && !m_yesNoOpen) {
            OpenSkipQuestion();
        }
    }
    // The window's input reads pad 0 as the running screen's focus window would, once
    // its opening has run.
    if (m_yesNoOpen && !m_yesNo.IsBusy()) m_yesNo.UpdateInput();

    if (m_captions) m_subtitle.Update(m_clock, m_clock > m_previousClock ? m_clock - m_previousClock : 0);
    if (CUIStaffrollCtrl* roll = CUIStaffrollCtrl::Get()) roll->SetTime(m_clock);
    if (MovieHasOpeningLogo(m_movie)) {
        if (CUIOPLogoCtrl* logo = CUIOPLogoCtrl::Get()) logo->SetTime(m_clock);
    }
    m_cues.Update(m_clock, stream->IsPlaying());
    m_previousClock = m_clock;
    if (m_started && !m_paused) {
        const std::uint64_t p = stream->IsPlaying() ? stream->GetPosition() * 60u / 1000000u : 0;
        m_clock = NextClock(m_clock, m_previousClock, step, static_cast<std::uint32_t>(p));
    }
    m_fadeOut = m_fadeOut > step ? m_fadeOut - step : 0;
    m_dim = m_dim > step ? m_dim - step : 0;
    m_pulse += step;
}

std::int32_t RunFullScreenMovie(CFullScreenMovie* player) {
    CMain* main = CMain::Instance();
    std::int32_t result = 0;
    main->ResetDeltaClock();
    SFrameLimiter pacing;
    FrameLimiterReset(&pacing);
    FrameLimiterStart(&pacing);
    while (result == 0) {
        main->UpdateDeltaTime();
        SystemDialogWindow& dialog = SystemDialogWindow::Global();
        if (!dialog.IsHeld()) dialog.Update();
        if (dialog.GetState() == SystemDialogWindow::kShown) dialog.Close();
        if (CScreenFade* fade = GetScreenFade()) fade->Update();
        if (player) {
            player->Update();
            if (!player->IsStarted() && player->GetFadeOutCounter() == 0) result = player->IsSkipped() ? 2 : 1;
        } else {
            result = 2;
        }
        // Window messages are pumped on the main thread only; an event-script movie
        // plays on the frame-step thread.
        FrameLimiter(&pacing, GetFrameStep());
        if (IsMainThread() && !main->IsPlatformGuardSet()) main->UpdatePlatform();
        UpdateInput();
        if (main->GetQuitFlag()) {
            result = 4;
            break;
        }
        if (result != 0) break;
        CUIPrimPool* pool = CUIPrimPool::Get();
        if (pool) pool->Open();
        if (CPrimDrawList* list = CPrimDrawList::Get()) {
            list->SetDefaultLayer(0);
            if (CScreenFade* fade = GetScreenFade()) fade->QueueDraw();
            dialog.Draw();
            list->ClearDefaultLayer();
        }
        if (player) player->Draw();
        if (pool) pool->Close();
        LockGraphics();
        if (BeginFrameScene(kMovieClearAll, kMovieOpaqueBlack, 1.0f, 0)) {
            CMovieStream::Instance()->Poll();
            // Over the picture: what the player queued without a layer (subtitles, the
            // opening logo, the staff roll), then the screen fade and the dialog.
            if (CPrimDrawList* list = CPrimDrawList::Get()) {
                list->DrawLayer(CPrimDrawList::kNoLayer);
                list->DrawLayer(0);
            }
            EndFrameScene();
        } else {
            // Without a graphics device the stream's events are still taken.
            CMovieStream::Instance()->Poll();
        }
        // Nothing queued for one step outlives it.
        if (CPrimDrawList* list = CPrimDrawList::Get()) list->ResetQueue();
        RunFrameSystemTick();
        UnlockGraphics();
        // The frame is presented: a movie on the frame clock moves on by its step,
        // outside the graphics lock the picture's upload takes.
        if (CMovieRenderer* renderer = CMovieStream::Instance()->GetRenderer())
            renderer->AdvanceFrameClock(GetFrameStep());
    }
    if (main->GetQuitFlag()) result = 4;
    return result;
}

bool PlayMovie(std::uint32_t movie, bool skippable, bool captions, bool confirmSkip) {
    if (CFrame* frame = CMain::Instance()->GetCurrentFrame()) frame->ResetFreeWindows(false, false);
    // The screen starts clear, in the colour the movie opens with.
    if (CScreenFade* fade = GetScreenFade())
        fade->StartFadeFrames(0, 0.0f, IsWhiteStartMovie(movie) ? kMovieWhitePreset : CScreenFade::kBlackPreset);
    const std::uint32_t m = SelectProtagonistMovie(movie);
    if (!MovieFileExists(m)) return false;
    if (m >= 2) MarkMovieSeen(m);
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->ResetQueue();
    StopVoices();
    PauseAllSE();
    std::int32_t result = 2;
    auto* player = new (std::nothrow) CFullScreenMovie;
    if (player) {
        if (player->Begin(m, skippable, captions, confirmSkip, !IsWhiteEndMovie(m), !IsWhiteStartMovie(m))) {
            player->Start();
            result = RunFullScreenMovie(player);
            MovieLogOutcome(m, result);
        } else {
            LogPrintf(GetLog(), "Movie %u could not be set up\n", static_cast<unsigned>(m));
        }
        player->End();
        player->Shutdown();
        delete player;
    }
    if (CPrimDrawList* list = CPrimDrawList::Get()) list->ResetQueue();
    CMain::Instance()->DrawBlankFrames(2, true, !IsWhiteEndMovie(m));
    ResumeAllSE();
    ResumeBGM(0);
    // Movies that end in white hand a white screen to what follows.
    if (m == 32 || m == 36) {
        if (CUIPlayLog* log = CUIPlayLog::Get()) log->useSpecialFade = 1;
        if (CScreenFade* fade = GetScreenFade()) fade->StartFadeFrames(1, 0.0f, kMovieWhitePreset);
    }
    return result != 1;
}
