/*
 * Runs a visit as a state machine: OnEnterState does the one-off work of a state, ShowStateMessage
 * gives its line of talk, and Step waits for the condition that sets nextState. Entry waits for
 * the sheet, then leads through 9 and 10 on a first visit, or 0 on a later one, to the selection
 * in 4. A chosen movie goes through 6, 7 and 8 back to the selection as 5; a cancel goes through 1
 * and 3 to kNone. chosenMovie carries the pick from the selection to the fade after playback, so
 * it must not change before 8 has been entered.
 */
#include "game/ui/menu/TheaterShop.h"

#include "game/battle/BattleEnv.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/MovieFades.h"
#include "game/data/MusicFixData.h"
#include "game/data/PlayRecord.h"
#include "game/main/BackReadScheduler.h"
#include "game/sound/BGMPlay.h"
#include "game/sound/BattleSoundManager.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/prim/ScreenFade.h"
#include "game/ui/prim/SharedTextureSlot.h"
#include "game/ui/prim/UIServices.h"
#include "source/system/FrameStep.h"
#include "sound/MusicRequests.h"

namespace {
constexpr float kTheaterMusicFade = 0.4975f;
constexpr float kTheaterFadeFrames = 60.0f;
constexpr float kTheaterTalkWidth = 31.0f;
constexpr std::uint32_t kFirstVisitText = 4117, kFirstVisitMoreText = 4118, kGreetingText = 4119, kFarewellText = 4120,
                        kChooseText = 4122;
constexpr std::uint32_t kDefaultMovies[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 52};

SharedTextureSlot g_theaterSheet;

struct MovieMusic {
    std::int32_t base;
    std::int32_t music;
};
// Keyed by base movie number and searched from the front, so the entries need no order. Several
// movies may share a track: 10 and 13 both give 58.
constexpr MovieMusic kMovieMusic[] = {{5, 62},  {7, 37},  {9, 18},  {10, 58}, {13, 58}, {11, 31}, {12, 31},
                                      {19, 13}, {30, 13}, {21, 6},  {22, 27}, {23, 25}, {24, 15}, {32, 15},
                                      {27, 23}, {29, 38}, {31, 26}, {34, 17}, {40, 17}, {36, 30}, {38, 1},
                                      {42, 59}};

// Both talk checks pass when there is no window, so a state waiting for the keeper's line cannot
// hang for lack of one.
bool TheaterTalkIdle(const CTalkWindow* w) { return w == nullptr || w->state == CTalkWindow::kIdle; }
bool TheaterTalkAcknowledged(const CTalkWindow* w) { return w == nullptr || w->textBox.advanced != 0; }

bool TheaterFadeRuns() {
    const CScreenFade* fade = GetScreenFade();
    return fade != nullptr && fade->IsActiveA();
}

void StartTheaterFade(std::uint32_t direction, bool white) {
    CScreenFade* fade = GetScreenFade();
    if (fade == nullptr) return;
    // (frame step + 20) x 3 of the 60-frame fade is left: the fade starts well in.
    const float remaining = static_cast<float>((GetFrameStep() + 20) * 3);
    fade->StartFadeFrames(direction, kTheaterFadeFrames, white ? CScreenFade::kWhitePreset : CScreenFade::kBlackPreset);
    fade->SetRemainingA(remaining);
}

// An argument of -1 arrives at the sound manager as 0xFFFFFFFF, the value StartMovie passes when
// the movie has no track.
void SetTheaterMusic(std::int32_t music) {
    CBattleSoundManager* sound = GetBattleSoundManager();
    if (sound != nullptr) sound->SetCurrentBGM(static_cast<std::uint32_t>(music));
}

// The entry state relies on a finished request still being listed until it is removed; that is how
// it tells a completed read from one that was refused.
bool TheaterSheetQueued() { return CBackReadScheduler::HasRequest(LoadTheaterSheet); }
} // namespace

void LoadTheaterSheet() { g_theaterSheet.Load(kHandleTheaterSheet); }

void ReleaseTheaterSheet() { g_theaterSheet.Release(); }

fzgl::CDX11TexContext* GetTheaterSheet() { return g_theaterSheet.Get(); }

// The number is reduced to its base movie first, so a movie whose base is 22 gives 27 whatever its
// own number is.
std::int32_t GetMovieBGM(std::int32_t movie) {
    const std::int32_t base = GetBaseMovieNumber(movie);
    for (const MovieMusic& m : kMovieMusic)
        if (m.base == base) return m.music;
    return -1;
}

// Runs on entry, before SetUpVisit builds the list, so that the list is built from the updated
// bits. Without a play record nothing is changed; without the movie table only the default movies
// are granted.
void UnlockDefaultMovies() {
    CGameSaveData* game = GetCurrentGameData();
    CPlayRecord* record = GetPlayRecordBlock();
    if (record == nullptr) return;
    for (std::uint32_t m : kDefaultMovies) record->SetMovieSeen(m, true);
    const CAllMovieFixData* table = CAllMovieFixData::GetInstance();
    if (table == nullptr) return;
    if (game != nullptr && game->IsStoryComplete())
        for (std::int32_t i = 0; i < table->GetCount(); ++i) {
            const CMovieFixData* row = table->GetByIndex(i);
            if (row == nullptr) continue;
            if (row->movie >= 0) record->SetMovieSeen(static_cast<std::uint32_t>(row->movie), true);
            if (row->variantMovie >= 0) record->SetMovieSeen(static_cast<std::uint32_t>(row->variantMovie), true);
        }
    // Only the current protagonist's version of a pair stays marked.
    const bool second = game != nullptr && game->protagonistChoice != 0;
    // This pass comes after the grants because it takes back half of what they may have set. For a
    // row with movie 12 and variant 13, choice 0 clears 13 and any other choice clears 12; missing
    // game data counts as choice 0. Rows without a second version are skipped.
    for (std::int32_t i = 0; i < table->GetCount(); ++i) {
        const CMovieFixData* row = table->GetByIndex(i);
        if (row == nullptr || row->movie < 0 || row->movie > CUIShopModuleTheater::kLastMovie || row->variantMovie < 0 ||
            row->variantMovie > CUIShopModuleTheater::kLastMovie)
            continue;
        record->SetMovieSeen(static_cast<std::uint32_t>(second ? row->movie : row->variantMovie), false);
    }
}

void CUIShopModuleTheater::Init(CUICampShop* shop) {
    CUIShopModuleBase::Init(shop);
    chosenMovie = -1;
    startDelay = 0;
    closeDelay = 0;
    window.Reset();
    window.position[0] = 228.0f;
    window.position[1] = 120.0f;
}

void CUIShopModuleTheater::Term() {
    // The request goes before the sheet, so that a read still waiting in the queue does not fill
    // the slot again after the release.
    if (TheaterSheetQueued()) CBackReadScheduler::RemoveRequest(LoadTheaterSheet);
    ReleaseTheaterSheet();
    // Also done here so that a visit ended in the middle of a movie does not leave the replay mode
    // on.
    SetMovieReplayMode(false);
    owner = nullptr;
}

void CUIShopModuleTheater::ShowStateMessage() {
    std::uint32_t row = 0;
    bool prompt = true;
    switch (state) {
    case 9: row = kFirstVisitText; break;
    case 10: row = kFirstVisitMoreText; break;
    case 0: row = kGreetingText; break;
    // The one line that Step does not wait on: the player picks from the list while it stands.
    // State 5 has no case, so the question is not asked again after a movie.
    case 4:
        row = kChooseText;
        prompt = false;
        break;
    case 1: row = kFarewellText; break;
    default: return;
    }
    CTalkWindow* w = MessageWindow();
    if (w == nullptr) return;
    const char* text = GameTextSet().GetGameText(row);
    w->ShowMessage(speaker, text != nullptr ? text : "", prompt ? 1 : 0, 0, 0, 0, 4, 0, 1.0f, 0, kTheaterTalkWidth, 0, 0);
}

void CUIShopModuleTheater::SetUpVisit() {
    chosenMovie = -1;
    startDelay = 0;
    CGameSaveData* game = GetCurrentGameData();
    // Set on entering 0 or 9, after Step has read the bit to choose between the two; setting it
    // earlier would skip the first-visit lines.
    if (game != nullptr) game->flagWords3428[0] |= kVisitedBit;
    window.BuildList();
}

void CUIShopModuleTheater::OpenWindow() {
    // Entering 5 after a movie finds the window still open and leaves it alone; state 8 has
    // already given the focus back.
    if (window.IsRegistered()) return;
    window.hasFocus = true;
    window.SetInputFocus(true);
    window.Open(true, true);
}

void CUIShopModuleTheater::OnEnterState() {
    switch (state) {
    case kEntryState:
        UnlockDefaultMovies();
        // The result is not checked here: Step looks for the request and treats a missing one as a
        // refusal.
        CBackReadScheduler::AddRequest(LoadTheaterSheet, nullptr, kSheetPriority);
        break;
    case 0:
    case 9: SetUpVisit(); break;
    case 4:
    case 5: OpenWindow(); break;
    case 6: StartMovie(); break;
    case 8: EndMovie(); break;
    case 3: closeDelay = kCloseDelayFrames; break;
    default: break;
    }
}

void CUIShopModuleTheater::StartMovie() {
    SetMovieReplayMode(true);
    const std::int32_t music = GetMovieBGM(chosenMovie);
    // Only 0 to 239 is requested as a track. Everything else, including the -1 of a movie without
    // an entry, stops the camp music so that the movie plays without it.
    if (music >= 0 && music < 240) {
        RequestBGM(static_cast<std::uint32_t>(music), kTheaterMusicFade, true, false, false, nullptr);
        SetTheaterMusic(music);
    } else {
        StopBGM(500);
        SetTheaterMusic(-1);
    }
    StartTheaterFade(CScreenFade::kFadeOut, IsWhiteStartMovie(static_cast<std::uint32_t>(chosenMovie)));
    // Counted down by Step only once the fade has ended.
    startDelay = kStartDelayFrames;
}

// Undoes StartMovie in turn: replay mode off, camp music back, screen faded in. The fade colour is
// asked for the movie just played, which is still in chosenMovie.
void CUIShopModuleTheater::EndMovie() {
    SetMovieReplayMode(false);
    RequestBGM(kCampMusic, kTheaterMusicFade, true, false, false, nullptr);
    SetTheaterMusic(kCampMusic);
    StartTheaterFade(CScreenFade::kFadeIn, IsWhiteEndMovie(static_cast<std::uint32_t>(chosenMovie)));
}

void CUIShopModuleTheater::SelectionRule() {
    if (IsDecideTriggered()) {
        PlayDecideSE();
        chosenMovie = window.GetCurrentMovie();
        // An empty list answers -1, read unsigned above every movie: only cancel helps.
        if (static_cast<std::uint32_t>(chosenMovie) > static_cast<std::uint32_t>(kLastMovie)) return;
        // The window loses only its focus and stays open during the movie, unlike the cancel
        // below, which closes it.
        window.hasFocus = false;
        if (window.HasInputFocus()) window.SetInputFocus(false);
        nextState = 6;
    } else if (IsCancelTriggered()) {
        window.hasFocus = false;
        if (window.HasInputFocus()) window.SetInputFocus(false);
        window.Open(false, true);
        nextState = 1;
    }
}

void CUIShopModuleTheater::Step() {
    CTalkWindow* w = MessageWindow();
    switch (state) {
    case kEntryState:
        // Tested before the finished state, since a request that was never accepted would
        // otherwise be waited for without end.
        if (!TheaterSheetQueued()) {
            // The scheduler had no free slot: straight to the farewell.
            nextState = 1;
        } else if (CBackReadScheduler::IsRequestInState(LoadTheaterSheet, CBackReadScheduler::kFinished)) {
            CBackReadScheduler::RemoveRequest(LoadTheaterSheet);
            const CGameSaveData* game = GetCurrentGameData();
            nextState = game != nullptr && (game->flagWords3428[0] & kVisitedBit) != 0 ? 0 : 9;
        }
        break;
    case 9:
        if (TheaterTalkAcknowledged(w)) nextState = 10;
        break;
    case 10:
    case 0:
        if (TheaterTalkAcknowledged(w)) nextState = 4;
        break;
    case 4:
    case 5: SelectionRule(); break;
    case 6:
        if (TheaterFadeRuns()) break;
        // With startDelay at 3, three steps after the fade only count down and the fourth sends
        // the request.
        if (startDelay > 0) {
            --startDelay;
            break;
        }
        // Without a battle environment nothing is sent, and state 7 then moves on at once, so the
        // player still gets back to the list.
        if (CBattleEnv* env = CBattleEnv::GetInstance()) {
            SBattleMovieRequest request;
            request.movie = chosenMovie;
            request.options[0] = request.options[1] = request.options[2] = 1;
            env->PushRequest(request);
        }
        nextState = 7;
        break;
    case 7: {
        const CBattleEnv* env = CBattleEnv::GetInstance();
        // Waits until the whole request queue is empty, not for this movie alone.
        if (env == nullptr || !env->HasRequests()) nextState = 8;
        break;
    }
    case 8:
        // The focus returns only after the fade-in, so no movie can be picked while the screen is
        // still fading.
        if (TheaterFadeRuns()) break;
        window.hasFocus = true;
        window.SetInputFocus(true);
        nextState = 5;
        break;
    case 1:
        // Reached by a cancel and also by a failed entry, where the window has never been opened.
        if (!TheaterTalkAcknowledged(w)) break;
        if (w != nullptr) w->ClearAndClose();
        nextState = 3;
        break;
    case 3:
        // Six steps pass first, and then the talk window must have become idle; only after both
        // are the sheet released and the module ended.
        if (closeDelay > 0) {
            --closeDelay;
            break;
        }
        if (!TheaterTalkIdle(w)) break;
        if (TheaterSheetQueued()) CBackReadScheduler::RemoveRequest(LoadTheaterSheet);
        ReleaseTheaterSheet();
        SetMovieReplayMode(false);
        nextState = kNone;
        window.hasFocus = false;
        if (window.HasInputFocus()) window.SetInputFocus(false);
        window.Open(false, true);
        break;
    default: break;
    }
}
