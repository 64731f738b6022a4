/*
 * Runs the state machine shared by the camp counters. Update applies the requested state, calls
 * the leave and enter hooks, shows the state's message and then steps. The default Step walks 2,
 * 0, 1, 3 and then kNone, waiting on the message window in between. The window and the keeper come
 * from installed globals, and without a window the flow moves on unhindered.
 */
#include "game/ui/menu/ShopModuleBase.h"

#include "game/data/GameSaveData.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/menu/ShopKeeper.h"
#include "source/system/FrameStep.h"

namespace {
ShopMessageWindowOf g_shopMessageWindowOf = nullptr;
IShopKeeper* g_shopKeeper = nullptr;

// Shown and not yet acknowledged by the player: the flow waits on it.
bool ShopMessagePending(const CTalkWindow* window) {
    return window != nullptr && window->state != CTalkWindow::kIdle && window->textBox.advanced == 0;
}
} // namespace

// Points into the game data itself, so writing through it changes that data. TakeIntroduction
// marks a different word, flagWords3428[0].
std::uint32_t* CounterIntroFlags() {
    CGameSaveData* data = GetCurrentGameData();
    return data != nullptr ? &data->words6232[0] : nullptr;
}

void SetShopMessageWindowOf(ShopMessageWindowOf of) { g_shopMessageWindowOf = of; }


void SetShopKeeper(IShopKeeper* keeper) { g_shopKeeper = keeper; }
IShopKeeper* GetShopKeeper() { return g_shopKeeper; }

IShopKeeper* CUIShopModuleBase::Keeper() const { return g_shopKeeper; }

std::int32_t CUIShopModuleBase::KeeperSpeaker() const {
    const IShopKeeper* keeper = Keeper();
    return keeper != nullptr ? keeper->GetSpeaker() : -1;
}

void CUIShopModuleBase::RemoveKeeperShopNotice() const {
    if (IShopKeeper* keeper = Keeper()) keeper->RemoveShopNotice();
}

void CUIShopModuleBase::PlayKeeperMotion(std::int32_t motion) const {
    if (IShopKeeper* keeper = Keeper()) keeper->PlayMotion(motion);
}

CTalkWindow* CUIShopModuleBase::MessageWindow() const {
    return g_shopMessageWindowOf != nullptr && owner != nullptr ? g_shopMessageWindowOf(owner) : nullptr;
}

bool CUIShopModuleBase::PageShown() const {
    const CTalkWindow* w = MessageWindow();
    return w == nullptr || w->textBox.pageDone != 0;
}

bool CUIShopModuleBase::PageConfirmed() const {
    const CTalkWindow* w = MessageWindow();
    return w == nullptr || w->textBox.advanced != 0;
}

bool CUIShopModuleBase::IsStoryFlagSet(std::uint32_t flag) {
    const CGameSaveData* game = GetCurrentGameData();
    // Flag 40 is bit 8 of word 1; flags from 256 up read as unset.
    return game != nullptr && flag < 256 && ((game->flagWords3388[flag / 32] >> (flag % 32)) & 1u) != 0;
}

bool CUIShopModuleBase::TakeIntroduction(std::uint32_t bit) {
    CGameSaveData* game = GetCurrentGameData();
    return game != nullptr && TakeIntroductionMark(game->flagWords3428[0], bit);
}

// For derived steps: true means the state was handled here, and the caller goes on to its own
// states only on false.
bool CUIShopModuleBase::StepFarewell() {
    CTalkWindow* w = MessageWindow();
    if (state == 1) {
        if (!PageConfirmed()) return true;
        if (w != nullptr) w->ClearAndClose();
        nextState = 3;
        return true;
    }
    if (state != 3) return false;
    if (w == nullptr || w->state == CTalkWindow::kIdle) nextState = kNone;
    return true;
}

// nextState is not touched, so a state already requested is entered by the next Update.
void CUIShopModuleBase::Init(CUICampShop* shop) {
    owner = shop;
    state = kNone;
    stateTimer = 0;
    countdown = 0;
    waiting = 0;
    modelView = 0;
}

void CUIShopModuleBase::Update() {
    const std::int32_t before = state;
    if (nextState != state) {
        // Called while state still holds the old value, so an override can tell which state is
        // being left. The switch to kNone passes through these hooks as well.
        OnLeaveState();
        state = nextState;
        stateTimer = 0;
        OnEnterState();
    }
    // One message per switch; a state that needs further messages must call ShowStateMessage from
    // its own step.
    if (state != before) ShowStateMessage();
    // Runs in the same update as the switch, but a nextState written here is not applied until the
    // next one.
    Step();
    stateTimer += GetFrameStep();
}

void CUIShopModuleBase::Step() {
    CTalkWindow* window = MessageWindow();
    switch (state) {
    // The entry state lasts a single step and waits for nothing.
    case kEntryState: nextState = 0; break;
    case 0:
        if (!ShopMessagePending(window)) nextState = 1;
        break;
    case 1:
        if (!ShopMessagePending(window)) CloseFarewell();
        break;
    case 3: StepFarewellEnd(); break;
    default: break;
    }
}

void CUIShopModuleBase::CloseFarewell() {
    if (CTalkWindow* window = MessageWindow()) window->ClearAndClose();
    // State 3 gives the window time to finish closing before the visit ends.
    nextState = 3;
}

void CUIShopModuleBase::StepFarewellEnd() {
    const CTalkWindow* window = MessageWindow();
    if (window == nullptr || window->state == CTalkWindow::kIdle) nextState = kNone;
}
