/*
 * Runs the conversation at the bar counter as a state machine. Step watches the message window and
 * the choice window and requests a move by writing nextState, while OnEnterState opens and closes
 * the windows that the new state needs. One table gives the speaking states their message, prompt
 * flag and voice. The main choice in state 5 leads to the party editor, to the advice loop of
 * states 11 to 13, or to the farewell, and the first two come back to it. The party editor reports
 * its closing through a callback instead of being polled.
 */
#include "game/ui/menu/BarShop.h"

#include "game/data/GameTextSet.h"
#include "game/sound/BattleSoundManager.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/query/PartyQueries.h"
#include "source/system/FrameStep.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr float kBarTextWidthUnits = 31.0f;

struct BarLine {
    std::int32_t state;
    std::uint32_t row;
    bool prompt;
    std::int32_t voice; // -1 none
};
// The prompt column has to agree with Step: prompted states are left once the message is
// confirmed, while 4, 7 and 11 move on as soon as it is fully shown. States 5 and 12 have no
// entry, so the choice opens without a new message.
constexpr BarLine kBarLines[] = {
    {0, 4009, true, 1236},   {14, 4001, true, -1}, {15, 4002, true, -1},   {4, 4003, false, 1243},
    {7, 4006, false, 1244},  {9, 4008, false, -1}, {10, 3992, true, 1242}, {11, 4000, false, 1245},
    {13, 3997, true, -1},    {1, 3993, true, 1237},
};
constexpr std::int32_t kBarAdviceState = 11;
constexpr std::uint32_t kBarPortrait = 0;

// The keeper's face: a warmer one for the introduction and the advice choice.
std::uint32_t BarExpression(std::uint32_t row) { return row == 4001 || row == 4003 ? 7 : 4; }

// Gives the first match, so a state should be listed once; null means that the state says nothing.
const BarLine* BarLineOf(std::int32_t s) {
    for (const BarLine& line : kBarLines)
        if (line.state == s) return &line;
    return nullptr;
}

} // namespace

std::uint32_t CUIShopModuleBar::MessageRow(std::int32_t s) {
    const BarLine* line = BarLineOf(s);
    return line != nullptr ? line->row : 0;
}

bool CUIShopModuleBar::WaitsForConfirmation(std::int32_t s) {
    const BarLine* line = BarLineOf(s);
    return line != nullptr && line->prompt;
}

void CUIShopModuleBar::Init(CUICampShop* shop) {
    CUIShopModuleBase::Init(shop);
    stepTimer = 0;
    adviceVoicePlayed = 0;
    std::fill(std::begin(partyIds), std::end(partyIds), -1);
    std::fill(std::begin(candidateIds), std::end(candidateIds), -1);
    // Bound again while a visit had its windows up: they close first.
    ClosePartyEdit();
    CloseChoice();
    // Both windows are initialized only after they have been closed above, so a window still
    // registered from an earlier visit is not set up while open.
    choiceWindow.Initialize();
    partyEdit.Initialize();
    partyEdit.Reset();
    // The editor is given this module's address for its callback, so the module must stay in place
    // while the editor can still close.
    partyEdit.SetOwner(this, OnPartyEditClosed);
}

void CUIShopModuleBar::Term() {
    choiceWindow.Terminate();
    owner = nullptr;
}

// A missing message window counts as shown, and likewise as confirmed below, so the conversation
// goes on instead of waiting for input that cannot come.
bool CUIShopModuleBar::Shown() const {
    const CTalkWindow* window = MessageWindow();
    return window == nullptr || window->textBox.pageDone != 0;
}

bool CUIShopModuleBar::Confirmed() const {
    const CTalkWindow* window = MessageWindow();
    return window == nullptr || window->textBox.advanced != 0;
}

void CUIShopModuleBar::ShowStateMessage() {
    const BarLine* line = BarLineOf(state);
    CTalkWindow* window = MessageWindow();
    if (line == nullptr || window == nullptr) return;
    const char* text = GameTextSet().GetGameText(line->row);
    const std::int32_t speaker = KeeperSpeaker();
    window->ShowMessage(speaker, text != nullptr ? text : "", line->prompt ? 1 : 0, 1, speaker >= 0 ? 1 : 0, kBarPortrait,
                        BarExpression(line->row), 0, 1.0f, 0, kBarTextWidthUnits, 0, 0);
    if (line->voice < 0) return;
    // The advice is voiced once a visit to the choice.
    if (state == kBarAdviceState) {
        // Only the voice is skipped, as the message is already up. Going round 11, 12, 13 and back
        // to 11 stays silent; passing through state 5 clears the flag and the advice is voiced
        // again.
        if (adviceVoicePlayed != 0) return;
        adviceVoicePlayed = 1;
    }
    BattleSoundPlayVoice(static_cast<std::uint32_t>(line->voice));
}

void CUIShopModuleBar::OpenChoice(std::int32_t kind) {
    // The same choice already being open is left untouched, including a result it may hold.
    if (choiceWindow.IsRegistered() && choiceWindow.kind == kind) return;
    choiceWindow.Setup(kind, kChoiceAnchor[0], kChoiceAnchor[1]);
    // The old decision is cleared before the window opens, or Step would act on it at once.
    choiceWindow.resultReady = false;
    choiceWindow.result = -1;
    if (!choiceWindow.IsRegistered()) choiceWindow.Open(true, false);
    choiceWindow.SetInputFocus(true);
}

void CUIShopModuleBar::CloseChoice() {
    if (choiceWindow.IsRegistered()) choiceWindow.Open(false, false);
    choiceWindow.SetInputFocus(false);
}

void CUIShopModuleBar::OpenPartyEdit() {
    // The companions of positions 1..3, packed; the leader stays where it is.
    std::fill(std::begin(partyIds), std::end(partyIds), -1);
    std::int32_t companions[3];
    const std::int32_t nParty = ListPartyFamilyIds(companions, 3, true);
    // Only the returned number of ids is copied, so the unused slots keep the -1 filled in above.
    std::copy(companions, companions + nParty, partyIds);
    const std::int32_t nCandidates = ListPartyCharacters(candidateIds, 16);
    partyEdit.messageWindow = MessageWindow();
    partyEdit.Begin(partyIds, nParty, candidateIds, nCandidates);
    partyEdit.SetInputFocus(true);
    if (!partyEdit.IsRegistered()) partyEdit.Open(true, false);
}

void CUIShopModuleBar::ClosePartyEdit() {
    if (partyEdit.IsRegistered()) partyEdit.Open(false, false);
    partyEdit.SetInputFocus(false);
}

void CUIShopModuleBar::OnEnterState() {
    if (state == 0 || state == 14) {
        // The bit is set on entering the introduction, not on finishing it, so the next visit
        // starts at state 0 even if this one ends early.
        if (std::uint32_t* flags = CounterIntroFlags()) *flags |= kIntroBit;
        adviceVoicePlayed = 0;
        RemoveKeeperShopNotice();
    }
    if (state == 5) {
        OpenChoice(kChoiceKind);
        adviceVoicePlayed = 0;
    } else if (state == 12) {
        OpenChoice(kAdviceKind);
    } else {
        CloseChoice();
    }
    // The editor is closed on entering any other state, so it cannot stay up beside a message or a
    // choice.
    if (state == kPartyEditState) OpenPartyEdit();
    else ClosePartyEdit();
}

void CUIShopModuleBar::OnChoiceDecided(std::int32_t entry) {
    // Any entry other than 0 and 1, including -1, goes to the farewell. In the advice choice
    // everything but entry 0 returns through state 4 to the main choice.
    if (state == 5) nextState = entry == 0 ? kPartyEditState : entry == 1 ? 11 : 1;
    else if (state == 12) nextState = entry == 0 ? 13 : 4;
}

void CUIShopModuleBar::OnPartyEditClosed(void* bar) {
    auto* self = static_cast<CUIShopModuleBar*>(bar);
    // A changed party gets the message of state 10 first, which then leads to 7; an unchanged one
    // goes to 7 directly.
    self->nextState = self->partyEdit.changed != 0 ? 10 : 7;
}

void CUIShopModuleBar::Step() {
    stepTimer += GetFrameStep();
    switch (state) {
    case kEntryState: {
        const std::uint32_t* flags = CounterIntroFlags();
        nextState = flags != nullptr && (*flags & kIntroBit) != 0 ? 0 : 14;
        break;
    }
    case 0:
    case 15:
        if (Confirmed()) nextState = 4;
        break;
    case 14:
        if (Confirmed()) nextState = 15;
        break;
    case 4:
    case 7:
        if (Shown()) nextState = 5;
        break;
    case 5:
    case 12:
        if (!choiceWindow.resultReady) break;
        // The flag is consumed before the decision is handled, so one decision is acted on once.
        choiceWindow.resultReady = false;
        OnChoiceDecided(choiceWindow.result);
        break;
    case 10:
        if (Confirmed()) nextState = 7;
        break;
    case 11:
        if (Shown()) nextState = 12;
        break;
    case 13:
        if (Confirmed()) nextState = 11;
        break;
    case 1:
        if (Confirmed()) CloseFarewell();
        break;
    case 3: StepFarewellEnd(); break;
    default: break;
    }
}
