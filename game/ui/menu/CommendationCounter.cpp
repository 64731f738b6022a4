/*
 * Runs a visit to the commendation counter as a numbered state machine. For the state entered,
 * OnEnterState arranges the windows and ShowStateMessage picks the clerk's line; Step then waits
 * for the talk, the texture job, the board or the music and writes nextState. The menus and the
 * monster report answer through OnWindowNotified, whereas the board's result is polled in Step.
 * Past Init, the code here changes only nextState, never state itself. While the counter's save
 * flag is unset, Step falls back to the base class and just a short message is shown.
 */
#include "game/ui/menu/CommendationCounter.h"

#include "game/action/core/ActorCommandInterface.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleAccessors.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/NameText.h"
#include "game/data/PlayRecord.h"
#include "game/data/QuestFixData.h"
#include "game/main/BackReadScheduler.h"
#include "game/sound/BGMPlay.h"
#include "game/sound/BattleSoundManager.h"
#include "game/sound/SoundPlay.h"
#include "game/data/TextLanguage.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/hud/MenuSheets.h"
#include "game/ui/menu/CommendationSheet.h"
#include "game/ui/query/ShopServices.h"
#include "sound/MusicRequests.h"
#include "source/system/CheckedFormat.h"

#include <initializer_list>

namespace {
constexpr float kCommendationTalkWidth = 31.0f;
constexpr std::uint32_t kCommendationTextBytes = 256;
constexpr float kCommendationAnchorX = 1140.0f, kCommendationAnchorY = 760.0f;
constexpr std::int32_t kCommendationMainMenuKind = 7, kCommendationExplanationKind = 11;
constexpr float kCommendationCelebrationFade = 0.78875f;
constexpr std::uint32_t kCounterTrophyNameRow = 2580;
constexpr std::int32_t kCommendationMaxRank = 5;

bool InCommendationState(std::int32_t state, std::initializer_list<std::int32_t> states) {
    for (std::int32_t s : states)
        if (s == state) return true;
    return false;
}

// The flag number is split into a 32-bit word and a bit within it: a flag 70 would be bit 6 of
// word 2. Without a current game the counter counts as closed.
bool CommendationCounterOpen() {
    const CGameSaveData* game = GetCurrentGameData();
    const std::uint32_t flag = CUIShopModuleCommendation::kCounterOpenFlag;
    return game != nullptr && ((game->flagWords3388[flag / 32] >> (flag % 32)) & 1u) != 0;
}

bool CommendationVisited() {
    const CGameSaveData* game = GetCurrentGameData();
    return game != nullptr && (game->flagWords3428[0] & CUIShopModuleCommendation::kVisitedBit) != 0;
}

void SetCommendationVisited() {
    if (CGameSaveData* game = GetCurrentGameData()) game->flagWords3428[0] |= CUIShopModuleCommendation::kVisitedBit;
}

// Shown: the page is out whole (or there is no window to wait on). A talk closed
// during a board claim counts as shown, so the board's result is still taken.
bool CommendationTalkShown(const CTalkWindow* w) {
    return w == nullptr || w->state == CTalkWindow::kIdle || w->textBox.pageDone != 0;
}
// Having no window counts as acknowledged, so states that wait for the player do not stall.
bool CommendationTalkAcknowledged(const CTalkWindow* w) { return w == nullptr || w->textBox.advanced != 0; }

// The function's address is what identifies the job, so adding, querying and removing it must all
// name LoadCommendationTextures.
bool CommendationJobQueued() { return CBackReadScheduler::HasRequest(LoadCommendationTextures); }

const CMonsterMemoFixData* CommendationMemo(std::int32_t memo) {
    const CAllMonsterMemoFixData* table = CAllMonsterMemoFixData::GetInstance();
    // The unsigned cast makes a negative entry huge, so one comparison rejects both ends; the
    // table's own count is checked as well.
    if (table == nullptr || static_cast<std::uint32_t>(memo) >= 128u || memo >= table->GetCount()) return nullptr;
    return table->GetByIndex(memo);
}

// An id outside 0 to 49, or one the table does not know, is worth 0.
std::int32_t CommendationTrophyReward(std::int32_t trophy) {
    const CAllTrophyFixData* table = CAllTrophyFixData::GetInstance();
    const CTrophyFixData* r =
        table != nullptr && static_cast<std::uint32_t>(trophy) < 50u ? table->GetById(trophy) : nullptr;
    return r != nullptr ? r->commendation : 0;
}

std::uint32_t CommendationTalkMotion(std::uint32_t row) {
    switch (row) {
    case 3867:
    case 3873:
    case 3875:
    case 3879:
    case 3882:
    case 3889:
    case 3894:
    case 3897: return 7;
    case 3881:
    case 3891: return 11;
    default: return 4;
    }
}

// Rows not listed here are shown without a voice, and rows 3875 and 3897 share one clip.
void PlayClerkVoice(std::uint32_t row) {
    switch (row) {
    case 3867: BattleSoundPlayVoice(1252); break;
    case 3875: BattleSoundPlayVoice(1254); break;
    case 3877: BattleSoundPlayVoice(1255); break;
    case 3889: BattleSoundPlayVoice(1251); break;
    case 3897: BattleSoundPlayVoice(1254); break;
    case 3899: BattleSoundPlayVoice(1253); break;
    default: break;
    }
}

// Can be repeated on every state change: a window that is already open only has its focus updated,
// and one caught while closing is opened again.
void OpenCommendationWindow(CPartWindow& window, bool focus) {
    if (window.state == CPartWindow::kNotSetUp) return;
    if (window.state == CPartWindow::kClosed || window.state == CPartWindow::kClosing) window.Open(true, false);
    window.SetInputFocus(focus);
}

// Focus is taken away even from a window that is already closing, but the close itself is not
// started twice.
void CloseCommendationWindow(CPartWindow& window) {
    if (window.state == CPartWindow::kNotSetUp || window.state == CPartWindow::kClosed) return;
    window.SetInputFocus(false);
    if (window.state != CPartWindow::kClosing) window.Open(false, false);
}
} // namespace

void LoadCommendationTextures() {
    LoadMonsterIconSheetC();
    LoadCommendationSheet();
}

// A memo counts as new when its earned level exceeds the claimed one, such as 3 earned against 2
// claimed. The search stops at the first such memo.
bool HasNewMonsterCommendation() {
    for (std::int32_t memo = 0; memo < 128; ++memo)
        if (GetMemoDefeatLevel(memo) > GetMemoRewardLevel(memo)) return true;
    return false;
}

// Each level takes 100 defeats. With level 2 claimed and 250 defeats, the next level needs 300, so
// 50 remain.
std::int32_t CUIShopModuleCommendation::DefeatsStillNeeded() const {
    const std::int32_t claimed = GetMemoRewardLevel(static_cast<std::int32_t>(memoEntry));
    const CPlayRecord* record = GetPlayRecordBlock();
    const std::uint32_t defeats = record != nullptr ? record->GetMonsterMemoDefeatCount(memoEntry) : 0;
    // Capped at 500 while still unsigned, so a very large count cannot turn negative in the cast.
    const std::int32_t counted = defeats > 500u ? 500 : static_cast<std::int32_t>(defeats);
    return (claimed + 1) * 100 - counted;
}

// Windows that are already set up are kept, while the callbacks, the board and the visit's own
// values are put back to their starting point each time.
void CUIShopModuleCommendation::Init(CUICampShop* shop) {
    CUIShopModuleBase::Init(shop);
    state = nextState = kNone;
    if (mainMenu.state == CPartWindow::kNotSetUp)
        mainMenu.Setup(kCommendationMainMenuKind, kCommendationAnchorX, kCommendationAnchorY);
    if (report.state == CPartWindow::kNotSetUp) report.Initialize();
    if (explanationMenu.state == CPartWindow::kNotSetUp)
        explanationMenu.Setup(kCommendationExplanationKind, kCommendationAnchorX, kCommendationAnchorY);
    if (board.state == CPartWindow::kNotSetUp) board.Initialize();
    // The board gets no callback here, because Step reads its resultReady and inputDone in state
    // 20.
    mainMenu.SetNotify(this, OnWindowNotified);
    report.SetNotify(this, OnWindowNotified);
    explanationMenu.SetNotify(this, OnWindowNotified);
    report.SetSounds(false, true);
    board.position[0] = 208.0f;
    board.position[1] = 100.0f;
    board.Reset();
    medalsGained = 0;
    leaveCountdown = 0;
    monsterId = -1;
    claimedTrophy = -1;
}

void CUIShopModuleCommendation::ReleaseSheets() {
    ReleaseMonsterIconSheetC();
    ReleaseCommendationSheet();
}

// The load request is withdrawn before the sheets are released, so it is not left in the queue to
// load them again. Each window is closed before it is terminated, and the owner is let go last.
void CUIShopModuleCommendation::Term() {
    if (CommendationJobQueued()) CBackReadScheduler::RemoveRequest(LoadCommendationTextures);
    ReleaseSheets();
    for (CPartWindow* w : {static_cast<CPartWindow*>(&explanationMenu), static_cast<CPartWindow*>(&report),
                           static_cast<CPartWindow*>(&mainMenu), static_cast<CPartWindow*>(&board)}) {
        CloseCommendationWindow(*w);
        w->Terminate();
    }
    owner = nullptr;
}

// Decides each window from the state number alone, so the result does not depend on which state
// came before. A window stays open without focus while the clerk comments on it: the report in
// states 10 to 13, the board in 21 to 26 and 31.
void CUIShopModuleCommendation::ArrangeWindows() {
    const std::int32_t s = state;
    if (s == 4)
        OpenCommendationWindow(mainMenu, true);
    else
        CloseCommendationWindow(mainMenu);
    if (s == 38)
        OpenCommendationWindow(explanationMenu, true);
    else
        CloseCommendationWindow(explanationMenu);
    if (s == 9) {
        // The previous answer is wiped before the report takes input again; otherwise
        // OnWindowNotified could act on the old result.
        report.resultReady = false;
        report.inputDone = false;
        OpenCommendationWindow(report, true);
    } else if (InCommendationState(s, {10, 11, 12, 13})) {
        OpenCommendationWindow(report, false);
    } else {
        CloseCommendationWindow(report);
    }
    if (s == 20)
        OpenCommendationWindow(board, true);
    else if (InCommendationState(s, {21, 22, 23, 24, 25, 26, 31}))
        OpenCommendationWindow(board, false);
    else
        CloseCommendationWindow(board);
}

void CUIShopModuleCommendation::OnEnterState() {
    if (!CommendationCounterOpen()) return;
    ArrangeWindows();
    switch (state) {
    // A greeting marks the counter as visited, so the next visit skips the introduction that
    // starts at state 34.
    case 0: SetCommendationVisited(); break;
    case 2: CBackReadScheduler::AddRequest(LoadCommendationTextures, nullptr, kSheetPriority); break;
    // Step lowers this once per call and goes on below zero, so starting from 3 the fourth call is
    // the first that can leave.
    case 3: leaveCountdown = 3; break;
    default: break;
    }
}

// Fills a text row with the numbers and the name it needs, taken from memoEntry, monsterId,
// claimedTrophy, claimedTrophies and medalsGained. Those have to be set before the line is shown.
// A new row with arguments needs its own case here, or it is printed as it stands.
void CUIShopModuleCommendation::ComposeLine(std::uint32_t row, char* text, std::uint32_t size) const {
    const char* format = GameTextSet().GetGameText(row);
    if (format == nullptr) format = "";
    // The row's numbers in order, and whether it names the monster or the trophy.
    std::int32_t numbers[2] = {0, 0};
    std::uint32_t count = 0;
    bool monster = false, trophy = false;
    switch (row) {
    case 3875: monster = true; break;
    case 3876:
        monster = true;
        numbers[count++] = DefeatsStillNeeded();
        break;
    case 3877:
        monster = true;
        // The first number is the defeat mark reached, so an earned level of 3 gives 300; the
        // second is the medals just received.
        numbers[count++] = GetMemoDefeatLevel(static_cast<std::int32_t>(memoEntry)) * 100;
        numbers[count++] = static_cast<std::int32_t>(medalsGained);
        break;
    case 3878:
    case 3879:
    case 3880: numbers[count++] = SumMemoRewardLevels(); break;
    case 3893:
    case 3894:
    case 3895:
    case 3896:
    case 3898: numbers[count++] = static_cast<std::int32_t>(claimedTrophies); break;
    case 3892: trophy = true; break;
    case 3977: numbers[count++] = CommendationTrophyReward(claimedTrophy); break;
    default: break;
    }
    const char* name = "";
    // A monsterId of -1 becomes a huge unsigned number and fails the range test, leaving the name
    // blank.
    if (monster && static_cast<std::uint32_t>(monsterId) < 200u && GetMonsterName(monsterId) != nullptr)
        name = GetMonsterName(monsterId);
    if (trophy && static_cast<std::uint32_t>(claimedTrophy) < 50u) {
        const char* t = GameTextSet().GetGameText(kCounterTrophyNameRow + static_cast<std::uint32_t>(claimedTrophy));
        name = t != nullptr ? t : "";
    }
    // The checked formatter takes the row's own conversions; a row without them comes
    // out as it stands.
    const FormatArg n0 = FormatArg::Int(numbers[0]), n1 = FormatArg::Int(numbers[1]);
    // The name always comes first and the numbers follow in the order collected, so the row's
    // conversions must be in that order too.
    if (monster || trophy) {
        if (count == 2) FormatGameText(text, size, format, {FormatArg::Text(name), n0, n1});
        else if (count == 1) FormatGameText(text, size, format, {FormatArg::Text(name), n0});
        else FormatGameText(text, size, format, {FormatArg::Text(name)});
    } else if (count == 1) {
        FormatGameText(text, size, format, {n0});
    } else {
        // The row is passed as an argument instead of as the format, so a percent sign in it is
        // not taken for a conversion.
        FormatGameText(text, size, "%s", {FormatArg::Text(format)});
    }
    // Latin-script rows name and count through the grammar tags: the names by kind in
    // slot 1, the numbers in slots 1 and 2.
    CTextDrawer* drawer = CTextDrawer::Get();
    if (IsLatinScriptLanguage() && drawer != nullptr) {
        TagParams params;
        params.Clear();
        if (monster && static_cast<std::uint32_t>(monsterId) < 200u)
            params.ids[11][1] = static_cast<std::int16_t>(monsterId);
        if (trophy && static_cast<std::uint32_t>(claimedTrophy) < 50u)
            params.ids[15][1] = static_cast<std::int16_t>(claimedTrophy);
        // Slots start at 1, so numbers[0] goes to counts[1].
        for (std::uint32_t i = 0; i < count; ++i) params.counts[i + 1] = numbers[i];
        drawer->PreprocessTags(text, size, &params);
    }
}

// Depends on the state as well as on the row, since the state sets the prompt, the fresh page and
// the speaker. The same row can therefore look different when shown from another state.
void CUIShopModuleCommendation::ShowLine(std::uint32_t row) {
    CTalkWindow* w = MessageWindow();
    if (w == nullptr) return;
    char text[kCommendationTextBytes];
    ComposeLine(row, text, sizeof text);
    const bool prompt = InCommendationState(state, {12, 21, 22, 24, 25, 26, 29, 30, 33, 35, 36});
    const bool freshPage = InCommendationState(state, {12, 25, 26, 29, 39});
    // States 12, 24 and 26 pass -1 in place of the clerk's speaker number.
    const std::int32_t who = InCommendationState(state, {12, 24, 26}) ? -1 : speaker;
    w->ShowMessage(who, text, prompt ? 1 : 0, freshPage ? 1 : 0, 0, 0, CommendationTalkMotion(row), 0, 1.0f, 0,
                   kCommendationTalkWidth, 0, 0);
    PlayClerkVoice(row);
}

// States without a case here, such as 4, 9 and 20, belong to a window and leave the talk as it is.
// With the counter closed, state 0 shows a message and any other state closes the talk.
void CUIShopModuleCommendation::ShowStateMessage() {
    if (!CommendationCounterOpen()) {
        CTalkWindow* w = MessageWindow();
        if (w == nullptr) return;
        if (state == 0) {
            const char* text = GameTextSet().GetExtraText(3, 79);
            w->ShowMessage(speaker, text != nullptr ? text : "", 1, 0, 0, 0, 4, 0, 1.0f, 0, kCommendationTalkWidth, 0,
                           0);
        } else {
            w->ClearAndClose();
        }
        return;
    }
    switch (state) {
    case 0: ShowLine(3889); break;
    case 1: ShowLine(3867); break;
    case 5: ShowLine(3888); break;
    case 7: ShowLine(3881); break;
    case 8: ShowLine(3882); break;
    case 10: ShowLine(3875); break;
    case 11: ShowLine(3876); break;
    case 12: ShowLine(3877); break;
    case 13: ShowLine(3883); break;
    case 15: {
        const std::int32_t total = SumMemoRewardLevels();
        // A total of 100 still takes the first row, 101 to 300 the second, and more than 300 the
        // third.
        ShowLine(total <= 100 ? 3878 : total <= 300 ? 3880 : 3879);
        break;
    }
    case 17: ShowLine(3897); break;
    case 18:
        // Counted anew before ShowLine, because ComposeLine prints claimedTrophies from the
        // member.
        claimedTrophies = static_cast<std::uint32_t>(CountReceivedCommendations());
        ShowLine(3896);
        break;
    case 19:
        claimedTrophies = static_cast<std::uint32_t>(CountReceivedCommendations());
        ShowLine(3898);
        break;
    case 21: ShowLine(3890); break;
    case 22: ShowLine(3891); break;
    case 23:
    case 31: ShowLine(3887); break;
    case 24: ShowLine(3892); break;
    case 25: ShowLine(3899); break;
    // Only row 3977 has a number filled in, so it is used for rewards of 2 or more.
    case 26: ShowLine(CommendationTrophyReward(claimedTrophy) >= 2 ? 3977 : 3976); break;
    case 29: ShowLine(3901); break;
    case 30: ShowLine(3902); break;
    case 33:
        claimedTrophies = static_cast<std::uint32_t>(CountReceivedCommendations());
        // Fewer than 10 takes the first row, 10 to 39 the second, and 40 or more the third.
        ShowLine(claimedTrophies < 10 ? 3893 : claimedTrophies < 40 ? 3895 : 3894);
        break;
    case 34: ShowLine(3871); break;
    case 35: ShowLine(3872); break;
    case 36: ShowLine(3873); break;
    case 37: ShowLine(3870); break;
    case 39: ShowLine(3868); break;
    default: break;
    }
}

void CUIShopModuleCommendation::Step() {
    if (!CommendationCounterOpen()) {
        CUIShopModuleBase::Step();
        return;
    }
    CTalkWindow* w = MessageWindow();
    // Two different waits: shown is enough where a window opens next, while acknowledged needs the
    // player to move the text on.
    const bool shown = CommendationTalkShown(w), acknowledged = CommendationTalkAcknowledged(w);
    switch (state) {
    case kEntryState:
        if (!CommendationJobQueued()) {
            // The job could not be queued: goodbye.
            nextState = 1;
        } else if (CBackReadScheduler::IsRequestInState(LoadCommendationTextures, CBackReadScheduler::kFinished)) {
            // The finished request is removed here, but the loaded sheets stay until state 3 or
            // Term releases them.
            CBackReadScheduler::RemoveRequest(LoadCommendationTextures);
            if (CommendationVisited()) {
                nextState = 0;
            } else {
                // The first visit goes to state 34 and does not pass through state 0, where the
                // mark would otherwise be made. It then runs 34, 35, 36 and 5 to the main menu.
                SetCommendationVisited();
                nextState = 34;
            }
        }
        break;
    case 0:
    case 5:
        if (shown) nextState = 4;
        break;
    case 1:
        if (!acknowledged) break;
        if (w != nullptr) w->ClearAndClose();
        nextState = 3;
        break;
    case 3:
        --leaveCountdown;
        // Leaving needs both the countdown to have run out and the talk window to be idle. Only
        // then are the sheets released and the visit ended with kNone.
        if (leaveCountdown < 0 && (w == nullptr || w->state == CTalkWindow::kIdle)) {
            if (CommendationJobQueued()) CBackReadScheduler::RemoveRequest(LoadCommendationTextures);
            ReleaseSheets();
            nextState = kNone;
        }
        break;
    case 7:
    case 8:
    case 10:
    case 11:
    case 13:
        // The report's comments all lead back to state 9, which clears its old answer and gives it
        // the focus again.
        if (shown) nextState = 9;
        break;
    case 12:
        if (acknowledged) nextState = 13;
        break;
    case 15:
    case 33:
        if (acknowledged) nextState = 5;
        break;
    case 17:
    case 18:
    case 19:
    case 23:
    case 31:
        if (shown) nextState = 20;
        break;
    case 20:
        // The claim animation plays without a message.
        if (board.claimState != CUITrophyEditWnd::kIdle && w != nullptr && w->state != CTalkWindow::kIdle &&
            w->textBox.pageDone != 0)
            w->ClearAndClose();
        // The window is fetched and tested again because the close just above may have changed it,
        // which makes the earlier shown value stale.
        if (!CommendationTalkShown(MessageWindow())) break;
        // A waiting result comes before the board's exit, so a claim is not lost when both are
        // set.
        if (board.resultReady != 0)
            TakeBoardResult();
        else if (board.inputDone)
            nextState = 33;
        break;
    case 21:
    case 22:
        if (acknowledged) nextState = 23;
        break;
    case 24:
        // A successful claim runs 24, 25, 26 and then 31 back to the board. The claim that
        // completes the set goes 27, 28, 29, 30 and 17 instead.
        if (acknowledged) nextState = 25;
        break;
    case 25:
        if (!acknowledged) break;
        PlaySystemSE2();
        nextState = 26;
        break;
    case 26:
        if (!acknowledged) break;
        if (w != nullptr) w->ClearAndClose();
        if (CountReceivedCommendations() < kAllClaimed) {
            nextState = 31;
        } else {
            // Played once: the visit waits for it to end.
            RequestBGM(kCelebrationMusic, kCommendationCelebrationFade, false, false, true, nullptr);
            nextState = 27;
        }
        break;
    case 27:
        // Without music (no sound device) the celebration is taken as begun, so the
        // visit cannot wait on it for ever.
        if (GetCurrentBGMId() != kCelebrationMusic && IsBGMPlaying()) break;
        // The motion is requested only if the keeper's unit exists and has an actor behind it.
        if (const CArmy* clerk = GetArmyByIndex(keeperUnit); clerk != nullptr && clerk->IsActorBacked())
            RequestActorMotion(clerk->GetActorId(), kCelebrationMotion);
        nextState = 28;
        break;
    case 28:
        // The celebration is over when the music stops or another piece has replaced it.
        if (!IsBGMPlaying() || GetCurrentBGMId() != kCelebrationMusic) nextState = 29;
        break;
    case 29:
        if (acknowledged) nextState = 30;
        break;
    case 30:
        if (acknowledged) nextState = 17;
        break;
    case 34:
    case 35:
        if (acknowledged) nextState = state + 1;
        break;
    case 36:
        if (acknowledged) nextState = 5;
        break;
    case 37:
        if (shown) nextState = 38;
        break;
    case 39:
        // After an explanation the visit returns through 37 to the menu in state 38, so several
        // can be read in a row.
        if (acknowledged) nextState = 37;
        break;
    default: break;
    }
}

// Turns the board's answer into the next state: 24 for a claimed trophy, 22 for one not earned, 21
// for one already claimed. The trophy and kind are copied before TakeResult, so they do not depend
// on what it leaves behind.
void CUIShopModuleCommendation::TakeBoardResult() {
    board.SetInputFocus(false);
    claimedTrophy = board.resultTrophy;
    const std::int32_t kind = board.resultKind;
    board.TakeResult();
    // -1 (no claim) compares above every trophy id.
    if (static_cast<std::uint32_t>(claimedTrophy) < 50u)
        nextState = 24;
    else if (kind == CUITrophyEditWnd::kNotEarned)
        nextState = 22;
    else if (kind == CUITrophyEditWnd::kAlreadyClaimed)
        nextState = 21;
}

void CUIShopModuleCommendation::OnMainMenu(std::int32_t item) {
    switch (item) {
    case 0:
        // All claimed is tested before pending ones, giving 17, then 19 for something to collect,
        // then 18. Each of these lines leads on to the board in state 20.
        if (CountReceivedCommendations() >= kAllClaimed)
            nextState = 17;
        else if (CountPendingCommendations() > 0)
            nextState = 19;
        else
            nextState = 18;
        break;
    // States 8 and 7 differ only in the clerk's line; both continue to the report in state 9.
    case 1: nextState = HasNewMonsterCommendation() ? 8 : 7; break;
    case 2: nextState = 37; break;
    // Any other result, a negative one included, is a goodbye.
    default: nextState = 1; break;
    }
}

void CUIShopModuleCommendation::OnReportDone() {
    const std::int32_t entry = report.GetDecidedValue();
    // Cleared first so that a name or medal count from an earlier entry cannot slip into the next
    // line.
    monsterId = -1;
    medalsGained = 0;
    const CMonsterMemoFixData* m = CommendationMemo(entry);
    // A decided value that names no valid memo, or a memo without a usable monster, ends the
    // report and goes to the summary of the total in state 15.
    if (m == nullptr || static_cast<std::uint16_t>(m->monsterId) >= 200u) {
        PlayDecideSE();
        nextState = 15;
        return;
    }
    monsterId = m->monsterId;
    memoEntry = static_cast<std::uint32_t>(entry);
    const std::int32_t claimed = GetMemoRewardLevel(entry), earned = GetMemoDefeatLevel(entry);
    // With level 1 claimed and 3 earned, the reward is paid at once and state 12 announces it.
    // With 2 and 2, state 11 tells how many defeats remain; with 5 claimed, state 10 says there is
    // no more to earn.
    if (claimed < kCommendationMaxRank && claimed < earned) {
        medalsGained = static_cast<std::uint32_t>(ClaimMemoReward(entry));
        PlaySystemSE2();
        nextState = 12;
    } else {
        PlayDecideSE();
        nextState = claimed < kCommendationMaxRank ? 11 : 10;
    }
}

// Each answer is accepted only in the state that its window belongs to, so a late notification
// from a closing window changes nothing.
void CUIShopModuleCommendation::OnWindowNotified(void* context) {
    auto* self = static_cast<CUIShopModuleCommendation*>(context);
    if (self == nullptr || !CommendationCounterOpen()) return;
    switch (self->state) {
    case 4: self->OnMainMenu(self->mainMenu.result); break;
    case 9:
        if (self->report.resultReady) self->OnReportDone();
        break;
    // A chosen topic leads to its text in state 39; a negative result goes back to the main menu
    // by way of state 5.
    case 38: self->nextState = self->explanationMenu.result >= 0 ? 39 : 5; break;
    default: break;
    }
}
