// The battle state's notice checks (which help notices are due in a step), and the HUD
// panels and the talk queue the frame's states drive.
#include "game/battle/scene/BattleMain.h"

#include "game/battle/scene/BattleMainParts.h"
#include "game/battle/scene/ParagraphManager.h"
#include "game/data/BattleFixData.h"
#include "game/ui/hud/Battle2D.h"
#include "game/ui/hud/BattleNoticePanel.h"
#include "game/ui/hud/DefeatPanel.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/FrameStep.h"

namespace {

// Notice ids double as bit numbers in seenNotices, so an id has to stay below the width of that
// word.
constexpr std::int32_t kPartyNotice = 4;
constexpr std::int32_t kGaugeFullNotice = 19;
constexpr std::int32_t kGaugeLevelNotice = 18;
// Compared with a sum of frame steps, not with a count of calls: at a frame step of 2 the delay is
// over after 30 counting calls.
constexpr std::int32_t kGaugeLevelNoticeDelay = 60;
constexpr std::int32_t kNoGaugeNoticeScenario = 5;

bool IsNoticeSeen(const SBattleNoticeInputs& in, std::int32_t notice) { return ((in.seenNotices >> notice) & 1u) != 0; }

} // namespace

// Fills out from the front and returns how many entries are valid; the rest stay unwritten. The
// three tests can each add one id, so out needs room for three. The caller keeps timer between
// calls: a negative value means no delay is running. Nothing here marks a notice as seen, so a due
// one is reported again until its bit is set.
std::uint32_t CollectBattleNotices(const SBattleNoticeInputs& in, std::int32_t frameStep, std::int32_t& timer,
                                   std::int32_t out[3]) {
    std::uint32_t count = 0;
    // In a combat scene the scenario's pop-up dialog comes first. The chapter notice and
    // the camp notice wait for the save's chapter byte and its notice test, which no
    // save field holds yet.
    const bool popupDone = !in.combat || !in.popupPending;
    if (!IsNoticeSeen(in, kPartyNotice) && in.partyCount >= 2 && popupDone) out[count++] = kPartyNotice;
    // This return also leaves timer as it is, so a delay already running stands still until a
    // later call gets past here.
    if (in.gaugeNoticeLevel < 1 || in.scenario == kNoGaugeNoticeScenario) return count;
    if (in.playerPresent && !IsNoticeSeen(in, kGaugeFullNotice) && in.playerGaugeFull) out[count++] = kGaugeFullNotice;
    // Once started, the delay runs on without looking at the player or the level again. The call
    // that starts it adds nothing: with a step of 1 the timer goes from -1 to 0, and the notice is
    // due 60 calls later.
    if (timer >= 0) {
        timer += frameStep;
    } else if (in.playerPresent && !IsNoticeSeen(in, kGaugeLevelNotice) && in.playerGaugeLevel >= in.gaugeNoticeLevel) {
        timer = 0;
    }
    if (timer >= kGaugeLevelNoticeDelay) {
        // Tested again because the bit may have been set during the delay. If it is still clear
        // afterwards, the reset to -1 lets a fresh delay begin on a later call.
        if (!IsNoticeSeen(in, kGaugeLevelNotice)) out[count++] = kGaugeLevelNotice;
        timer = -1;
    }
    return count;
}

namespace battle_main {

namespace {
// The battle state's notices are helps (kind 1); the panel drops a repeat.
constexpr std::uint32_t kHelpNotice = 1;
constexpr std::uint32_t kDefeatPanelKind = 1;
} // namespace

bool IsNoticeShown() {
    const CBattleNoticePanel* notices = CBattle2D::GetNoticePanel();
    return notices != nullptr && notices->shown != 0;
}
bool IsNoticePending() {
    const CBattleNoticePanel* notices = CBattle2D::GetNoticePanel();
    return notices != nullptr && notices->IsPending();
}
bool IsNoticePendingKindZero() {
    const CBattleNoticePanel* notices = CBattle2D::GetNoticePanel();
    return notices != nullptr && notices->IsPending() && notices->kind == 0;
}
bool IsNoticeFinished() {
    const CBattleNoticePanel* notices = CBattle2D::GetNoticePanel();
    return notices != nullptr && notices->IsFinished();
}
void ShowNotice() {
    if (CBattleNoticePanel* notices = CBattle2D::GetNoticePanel()) notices->Open();
}
void UpdateNotice() {
    if (CBattleNoticePanel* notices = CBattle2D::GetNoticePanel()) notices->Update();
}
void CloseNotice() {
    if (CBattleNoticePanel* notices = CBattle2D::GetNoticePanel()) notices->Close();
}
void DrawNotice() {
    CBattleNoticePanel* notices = CBattle2D::GetNoticePanel();
    CPrimDrawList* list = CPrimDrawList::Get();
    if (notices == nullptr || list == nullptr) return;
    // On layer 0 after the dim sprite: the frame loop draws that layer over the still,
    // while nothing draws the panel's blocks queued without a layer.
    const std::uint32_t previous = list->GetDefaultLayer();
    list->SetDefaultLayer(0);
    notices->Draw();
    // The default layer is state shared by all users of the list, so it goes back as found;
    // kNoLayer stands for no default and has to be restored by clearing.
    if (previous == CPrimDrawList::kNoLayer) list->ClearDefaultLayer();
    else list->SetDefaultLayer(previous);
}
// Only queues the notice. EnterPause opens the panel when it finds one pending.
void PostNotice(std::int32_t id) {
    if (CBattleNoticePanel* notices = CBattle2D::GetNoticePanel()) notices->Enqueue(kHelpNotice, id);
}

void OpenDefeatPanel() {
    if (CDefeatPanel* defeat = CBattle2D::GetDefeatPanel()) defeat->StartDefeatPanel(kDefeatPanelKind);
}
void CloseResultPanel() {
    if (CDefeatPanel* defeat = CBattle2D::GetDefeatPanel(); defeat != nullptr && defeat->shown != 0) defeat->CloseDefeatPanel();
}
// A panel that is done but still shown counts as idle too, so idle does not mean that
// CloseResultPanel has nothing left to close.
bool IsResultPanelIdle() {
    const CDefeatPanel* defeat = CBattle2D::GetDefeatPanel();
    return defeat == nullptr || defeat->shown == 0 || defeat->IsDefeatPanelDone();
}
bool IsResultPanelRetry() {
    const CDefeatPanel* defeat = CBattle2D::GetDefeatPanel();
    return defeat != nullptr && defeat->retry != 0;
}

void StartScenarioTitleCard() {
    CTitleCard* card = CBattle2D::GetTitleCard();
    if (card == nullptr) return;
    const CAllBtlSnFixData* table = CAllBtlSnFixData::GetInstance();
    const std::int32_t scenario = ScenarioId();
    // ScenarioId gives -1 without an environment; that skips the lookup and, with no row, leads to
    // ShowScenarioTitleCard.
    const CBtlSnFixData* row = table != nullptr && scenario >= 0 ? table->GetById(scenario) : nullptr;
    // One picture is enough: with displayByte 0, pictures of {-1, 3} choose the picture card and
    // {-1, -1} the name card.
    const bool hasPicture = row != nullptr && (row->pictures[0] >= 0 || row->pictures[1] >= 0);
    if (row != nullptr && row->displayByte != 1 && !hasPicture) card->ShowNameTitleCard();
    else (void)card->ShowScenarioTitleCard();
    if (COnlineNoticePanel* notice = CBattle2D::GetOnlineNoticePanel()) notice->Start();
}

bool IsTitleCardShown() {
    const CTitleCard* card = CBattle2D::GetTitleCard();
    return card != nullptr && card->shown != 0;
}

void ClearTalkQueue() {
    if (CParagraphManager* paragraphs = CParagraphManager::GetInstance()) paragraphs->GetTalks().Clear();
}
void UpdateTalkQueue() {
    if (CParagraphManager* paragraphs = CParagraphManager::GetInstance())
        paragraphs->GetTalks().Update(static_cast<std::int32_t>(GetFrameStep()), false);
}
// Counts as empty without the manager, so a wait for the queue to run out cannot hang on it.
bool IsTalkQueueEmpty() {
    CParagraphManager* paragraphs = CParagraphManager::GetInstance();
    return paragraphs == nullptr || paragraphs->GetTalks().IsEmpty();
}

} // namespace battle_main
