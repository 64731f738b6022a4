/*
 * Runs a visit to the medal exchange as a numbered state machine: Step and the menu callbacks set
 * nextState, while the enter and leave hooks open and close the goods list, parameter, price and
 * yes/no windows. A visit with the introduction passes 4 to 7, then 0, 8, 10 and browsing in 11.
 * An accepted exchange goes 12, 13, 14, then 15 or 16 to 18, then 22 back to 11, or 9 when no
 * medals are left. States 1 and 9 lead to the farewell in 3. The members cursorEntry, sortOrder,
 * waiting and countdown carry the choice, list order and model showcase between states.
 */
#include "game/ui/menu/MedalExchange.h"

#include "game/data/BagItem.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/ItemFixData.h"
#include "game/sound/BGMPlay.h"
#include "game/sound/BattleSoundManager.h"
#include "game/sound/SoundPlay.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/TalkYesNoWnd.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/menu/GoodsList.h"
#include "game/ui/menu/ShopLines.h"
#include "game/ui/plate/EquipBoards.h"
#include "game/ui/plate/ShopEquipMenus.h"
#include "game/ui/query/ShopServices.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/CheckedFormat.h"
#include "source/system/PadManager.h"

namespace {
constexpr float kMedalTalkWidth = 31.0f;
constexpr std::int32_t kMaxStack = 99;
// Used both to request the jingle in state 14 and to recognise it in states 16 and 17, so the
// request and the two tests must name the same id.
constexpr std::uint32_t kMedalMusic = 42;
constexpr float kMedalMusicFade = 0.4975f;
constexpr std::uint32_t kMedalTextBytes = 512;
constexpr std::uint32_t kClerkPortrait = 2, kSystemPortrait = 0xFFFFFFFFu;
// The clerk's bow after an exchange.
constexpr std::int32_t kClerkThanksMotion = 510;
constexpr std::uint32_t kPreviewButton = 0x1, kPageButton = 0x800000;
// Frames the list stays hidden after the model view is left.
constexpr std::int32_t kPreviewReturnFrames = 16;
// Exclusive upper bound: weapon ids 0 to 199 are shown as a model when decided, others go to the
// price window without one.
constexpr std::int32_t kWeaponModels = 200;
constexpr std::uint32_t kWeaponLayout = 0, kOtherLayout = 1;

// Returns null for a missing table and for ids outside 0 to 149, so the "no record" value -1 can
// be passed in unchecked; callers test the result instead.
const CMedalChangeFixData* MedalEntry(std::int32_t id) {
    const CAllMedalChangeFixData* table = CAllMedalChangeFixData::GetInstance();
    return table != nullptr && id >= 0 && id < 150 ? table->GetById(id) : nullptr;
}

// A missing window counts as confirmed, and below as shown, so the states that wait on the clerk's
// text still advance without one.
bool MedalTalkConfirmed(const CTalkWindow* w) { return w == nullptr || w->textBox.advanced != 0; }
bool MedalTalkShown(const CTalkWindow* w) { return w == nullptr || w->textBox.pageDone != 0; }

// The talk motion the clerk speaks a row with.
std::uint32_t MedalTalkMotion(std::uint32_t row) {
    if (row == 3936 || (row >= 3943 && row <= 3946)) return 7;
    return row == 3938 ? 11 : 4;
}
} // namespace

// A recipe is settled first because its goods id is used directly; the other kinds go through a
// bag item. On failure out is still written, as {0, -1}, so a caller that ignores the result never
// reads an unset reference.
bool GetMedalRewardRef(const CMedalChangeFixData& entry, ItemRef* out) {
    if (entry.goodsKind == CMedalChangeFixData::kRecipeGoods) {
        *out = ItemRef{kItemRefRecipe, entry.goodsId};
        return true;
    }
    const CBagItem item = MakeBagItemFromShopEntry(entry);
    switch (item.kind) {
    case CBagItem::kWeapon: *out = ItemRef{kItemRefWeapon, item.id}; return true;
    case CBagItem::kGuard: *out = ItemRef{kItemRefGuard, item.id}; return true;
    case CBagItem::kAccessory: *out = ItemRef{kItemRefAccessory, item.id}; return true;
    case CBagItem::kItem: *out = ItemRef{kItemRefItem, item.id}; return true;
    default: *out = ItemRef{0, -1}; return false;
    }
}

bool MedalRewardFits(std::int32_t entryId) {
    const CMedalChangeFixData* entry = MedalEntry(entryId);
    const CGameSaveData* game = GetCurrentGameData();
    if (entry == nullptr || game == nullptr) return false;
    if (entry->goodsKind == CMedalChangeFixData::kRecipeGoods) return true;
    const CBagItem item = MakeBagItemFromShopEntry(*entry);
    switch (item.kind) {
    case CBagItem::kWeapon:
    // Weapons and guards share one bag and take a free slot each, with no stacking.
    case CBagItem::kGuard: return game->equipmentBag.FindFirstFree(false) >= 0;
    case CBagItem::kItem: {
        const CAllItemFixData* items = CAllItemFixData::GetInstance();
        if (items == nullptr || items->GetById(item.id) == nullptr) return false;
        // An item already held needs room in its stack, not a free slot; only a new item needs the
        // slot.
        const std::int32_t stack = game->materialBag.FindItemIndex(item.id);
        // Tests the count after adding one: holding 98 gives 99 and fits, holding 99 gives 100 and
        // does not.
        if (stack >= 0) return static_cast<std::int32_t>(game->materialBag.CountHeldItems(static_cast<std::uint32_t>(item.id))) + 1 <= kMaxStack;
        return game->materialBag.FindFirstFree(false) >= 0;
    }
    default: return false;
    }
}

void CUIShopModuleMedal::Init(CUICampShop* shop) {
    CUIShopModuleBase::Init(shop);
    nextState = kNone;
    counter.position[0] = 1456.0f;
    counter.position[1] = 32.0f;
    counter.shown = 0;
    sortOrder = -1;
    cursorEntry = -1;
    answeredYes = false;
}

// Fills the text for one row and hands it to the message window. The reward's name comes from
// cursorEntry, so that must still point at the record being exchanged when the lines after the
// exchange are shown.
void CUIShopModuleMedal::ShowLine(std::uint32_t row, bool prompt, bool system) {
    CTalkWindow* w = MessageWindow();
    if (w == nullptr) return;
    const char* format = GameTextSet().GetGameText(row);
    if (format == nullptr) format = "";
    char name[128] = "";
    const CMedalChangeFixData* entry = MedalEntry(cursorEntry);
    ItemRef ref{0, -1};
    if (entry != nullptr && GetMedalRewardRef(*entry, &ref)) FormatItemRefName(name, sizeof name, &ref);
    char text[kMedalTextBytes];
    ShopLineValues values;
    values.goods = ref;
    switch (row) {
    case 3947:
        values.price = GetMedals();
        FormatShopLine(text, sizeof text, format, values, {FormatArg::Int(values.price)});
        break;
    case 3939:
        values.price = entry != nullptr ? entry->price : 0;
        FormatShopLine(text, sizeof text, format, values, {FormatArg::Text(name), FormatArg::Int(values.price)});
        break;
    case 3935:
    case 3936: FormatShopLine(text, sizeof text, format, values, {FormatArg::Text(name)}); break;
    // The row's text goes in as an argument and not as the format, so a percent sign inside it is
    // not read as a conversion.
    default: FormatGameText(text, sizeof text, "%s", {FormatArg::Text(format)}); break;
    }
    // System lines have no speaker and start a page of their own.
    w->ShowMessage(system ? -1 : speaker, text, prompt ? 1 : 0, system ? 1 : 0, system ? 0 : 1,
                   system ? kSystemPortrait : kClerkPortrait, MedalTalkMotion(row), 0, 1.0f, 0, kMedalTalkWidth, 0, 0);
    // The clerk's voice follows three of the lines.
    if (row == 3948) BattleSoundPlayVoice(1226);
    if (row == 3942) BattleSoundPlayVoice(1227);
    if (row == 3936) BattleSoundPlayVoice(1228);
}

// Picks the line for the current state. States without a case, such as 11 and 13, leave the
// previous text standing, which keeps the question of state 12 on screen while the yes/no window
// is up.
void CUIShopModuleMedal::ShowStateMessage() {
    // While this flag is unset the exchange has one line, shown in state 0; entering another state
    // closes the window.
    if (!IsStoryFlagSet(kCounterOpenFlag)) {
        if (state == 0) {
            if (CTalkWindow* w = MessageWindow()) {
                const char* text = GameTextSet().GetExtraText(3, 80);
                w->ShowMessage(speaker, text != nullptr ? text : "", 1, 0, 1, kClerkPortrait, 4, 0, 1.0f, 0,
                               kMedalTalkWidth, 0, 0);
            }
        } else if (CTalkWindow* w = MessageWindow()) {
            w->ClearAndClose();
        }
        return;
    }
    switch (state) {
    case 0: ShowLine(3948, true, false); break;
    case 1: ShowLine(3942, false, false); break;
    case 4: ShowLine(3943, true, false); break;
    case 5: ShowLine(3944, true, false); break;
    case 6: ShowLine(3945, true, false); break;
    case 7: ShowLine(3946, true, false); break;
    case 8: ShowLine(3947, true, false); break;
    case 9: ShowLine(3942, true, false); break;
    case 10: ShowLine(3941, false, false); break;
    case 12: ShowLine(3939, false, false); break;
    case 14: ShowLine(3936, true, false); break;
    case 15:
    case 16: ShowLine(3935, true, true); break;
    case 19: ShowLine(3937, true, false); break;
    case 20: ShowLine(3938, true, false); break;
    case 21: ShowLine(3934, false, false); break;
    case 22: ShowLine(3940, false, false); break;
    default: break;
    }
}

void CUIShopModuleMedal::Step() {
    // Refreshed here too because the path below returns before StepEveryFrame, which otherwise
    // does it.
    counter.shown = GetMedals();
    if (!IsStoryFlagSet(kCounterOpenFlag)) {
        CUIShopModuleBase::Step();
        return;
    }
    CTalkWindow* w = MessageWindow();
    const bool confirmed = MedalTalkConfirmed(w);
    switch (state) {
    // The introduction is the run of lines in states 4 to 7, which then joins the ordinary
    // greeting in state 0.
    case kEntryState: nextState = TakeIntroduction(kIntroductionBit) ? 4 : 0; break;
    case 0:
        if (!confirmed) break;
        if (ShopShared* shared = Shared(); shared != nullptr && shared->goodsList != nullptr) {
            shared->goodsList->BuildMode(CMenuShopWeapon::kExchange);
            // Takes the freshly built list's order as the starting one; before this sortOrder is
            // still -1 from Init, and RestoreSort would write that into the list.
            sortOrder = shared->goodsList->sortIndex;
        }
        // With no medals the visit skips browsing: 9 says the farewell line and leads straight to
        // 3.
        nextState = GetMedals() < 1 ? 9 : 8;
        break;
    case 1:
        // The farewell waits for a shown model to finish.
        if (!confirmed || !IsShopExhibitionIdle()) break;
        ResetShopExhibition();
        if (w != nullptr) w->ClearAndClose();
        waiting = 0;
        nextState = 3;
        break;
    case 3: StepFarewell(); break;
    case kBrowseState: StepBrowsing(); break;
    case 4:
    case 5:
    case 6:
        if (confirmed) nextState = state + 1;
        break;
    case 7:
        if (confirmed) nextState = 0;
        break;
    case 8:
        if (confirmed) nextState = 10;
        break;
    case 9:
        if (!confirmed) break;
        if (w != nullptr) w->ClearAndClose();
        nextState = 3;
        break;
    case 10:
    case 21:
    case 22:
        // These lines, like the one in state 12, are shown without a prompt, so the state moves on
        // when the page is fully written instead of waiting for a button.
        if (MedalTalkShown(w)) nextState = kBrowseState;
        break;
    case 12:
        if (MedalTalkShown(w)) nextState = 13;
        break;
    case 14: {
        // OnYesNoDecided has just told the showcase to end. The player's confirmation is looked at
        // only from the frame after the exhibition has gone idle and been reset.
        if (waiting != 0) {
            if (IsShopExhibitionIdle()) {
                ResetShopExhibition();
                waiting = 0;
            }
            break;
        }
        if (!confirmed) break;
        const CMedalChangeFixData* entry = MedalEntry(cursorEntry);
        // Goods kinds 0 and 1 get the jingle and pass through 16 to 18; the rest get a sound
        // effect and the single state 15. Both paths show the same system line.
        if (entry != nullptr && entry->goodsKind >= 0 && entry->goodsKind < 2) {
            RequestBGM(kMedalMusic, kMedalMusicFade, true, false, false, nullptr);
            nextState = 16;
        } else {
            PlaySystemSE2();
            nextState = 15;
        }
        break;
    }
    case 15:
    case 18:
        // Medals are counted after the payment, so spending the last one ends the visit through 9
        // instead of returning to the list.
        if (confirmed) nextState = GetMedals() < 1 ? 9 : 22;
        break;
    case 16:
        // Without music playing (no sound device) the jingle is taken as begun, so the
        // visit cannot wait on it for ever.
        if (GetTargetBGMId() == kMedalMusic || !IsBGMPlaying()) nextState = 17;
        break;
    case 17:
        // The jingle counts as over once the music target is some other id; only then does 18 wait
        // for the confirmation.
        if (GetTargetBGMId() != kMedalMusic) nextState = 18;
        break;
    case 19:
        if (confirmed) nextState = 21;
        break;
    case 20:
        if (confirmed) nextState = 10;
        break;
    default: break;
    }
    StepEveryFrame();
}

// Works in three modes: the model view is on, nothing is pending, or the list is waiting to come
// back after a showcase. The last applies while waiting is nonzero.
void CUIShopModuleMedal::StepBrowsing() {
    const CPadManager* pads = CPadManager::Instance();
    const std::uint32_t pressed = pads != nullptr ? pads->GetPressed(0) : 0;
    if (modelView != 0) {
        if ((pressed & kPreviewButton) != 0 || (pads != nullptr && pads->IsCancelPressed(0))) {
            SetModelView(false);
            countdown = kPreviewReturnFrames;
        }
        // Checked again because the button above may just have left the view, which must not be
        // stepped in that same frame.
        if (modelView != 0) StepModelView();
        return;
    }
    if (waiting == 0) {
        if ((pressed & kPreviewButton) != 0) SetModelView(true);
        return;
    }
    // Both conditions must hold. The countdown set to 16 drops to 15 in the same frame through
    // StepEveryFrame, so the list can return 16 frames later at the earliest, and later still if
    // the exhibition is not idle by then.
    if (countdown > 0 || !IsShopExhibitionIdle()) return;
    ResetShopExhibition();
    waiting = 0;
    ShowGoodsList();
    RestoreSort();
    OpenParameters(true);
}

void CUIShopModuleMedal::ShowGoodsList() {
    ShopShared* shared = Shared();
    CMenuShopWeapon* list = shared != nullptr ? shared->goodsList : nullptr;
    if (list == nullptr) return;
    if (!list->IsRegistered()) list->Open(true, false);
    list->state = CPartWindow::kOpen;
    list->SetInputFocus(true);
}

// Writes the remembered order back into the list and sorts by it. Whoever changes the list's order
// must also store it in sortOrder, or the next call here undoes the change.
void CUIShopModuleMedal::RestoreSort() {
    ShopShared* shared = Shared();
    if (shared == nullptr || shared->goodsList == nullptr) return;
    shared->goodsList->sortIndex = sortOrder;
    shared->goodsList->ApplySort();
}

void CUIShopModuleMedal::OpenParameters(bool open) {
    ShopShared* shared = Shared();
    CMenuShopEquipParam* parameters = shared != nullptr ? shared->parameterWindow : nullptr;
    // Asking for the state the window is already in does nothing, so the leave and enter hooks can
    // both ask for it on the way back to browsing.
    if (parameters == nullptr || parameters->IsRegistered() == open) return;
    parameters->Open(open, false);
}

void CUIShopModuleMedal::ClosePriceConfirm() {
    ShopShared* shared = Shared();
    CUIEquipPriceConfirmWnd* confirm = shared != nullptr ? shared->priceConfirm : nullptr;
    if (confirm != nullptr && confirm->IsRegistered()) confirm->Open(false, false);
}

// Called for every yes/no answer that changes state, even when no model was begun. Setting waiting
// is what makes states 14 and 11 hold until the exhibition is idle and reset; a second call before
// that does nothing.
void CUIShopModuleMedal::EndShowcase() {
    if (waiting != 0) return;
    EndShopExhibition();
    waiting = 1;
}

void CUIShopModuleMedal::StepEveryFrame() {
    // Counts down in every state once the flag is set, not just while browsing.
    if (countdown > 0) --countdown;
    counter.shown = GetMedals();
    ShopShared* shared = Shared();
    CMenuShopWeapon* list = shared != nullptr ? shared->goodsList : nullptr;
    if (list != nullptr) {
        // The goods list's cursor names the record; without the list a test sets it.
        if (list->mode == CMenuShopWeapon::kExchange && list->list.count > 0) cursorEntry = list->SelectedExchangeId();
        CMenuShopEquipParam* parameters = shared->parameterWindow;
        if (list->HasInputFocus()) {
            const CPadManager* pads = CPadManager::Instance();
            const std::uint32_t pressed = pads != nullptr ? pads->GetPressed(0) : 0;
            const std::uint32_t repeated = pads != nullptr ? pads->GetRepeat(0) : 0;
            // Paging wins over sorting when both buttons arrive in one frame, and it follows the
            // repeat input, so holding the button can keep turning pages. Sorting reacts to a
            // fresh press only.
            if ((repeated & kPageButton) != 0 && parameters != nullptr && parameters->IsRegistered()) {
                parameters->NextPage();
            } else if ((pressed & CMenuShopWeapon::kSortButton) != 0) {
                list->ToggleSort(true);
                list->ApplySort();
                sortOrder = list->sortIndex;
            }
        }
        ItemRef selected{kItemRefNone, -1};
        list->GetSelectedRef(&selected);
        // The item is set only when kind or id differs from the one shown, so a resting cursor
        // does not set it again each frame.
        if (parameters != nullptr && (selected.kind != parameters->item.kind || selected.id != parameters->item.id))
            parameters->SetItem(&selected);
    }
    // Outside the list check on purpose of order: the states above wait for the exhibition to go
    // idle, so it is advanced every frame even when there is no goods list.
    UpdateShopExhibition();
}

void CUIShopModuleMedal::OnEnterState() {
    ShopShared* shared = Shared();
    CMenuShopWeapon* list = shared != nullptr ? shared->goodsList : nullptr;
    // Cleared before the question opens, so an answer left from an earlier exchange cannot make
    // OnLeaveState skip restoring the list.
    if (state == 13) answeredYes = false;
    if (state == 0) {
        RemoveKeeperShopNotice();
        if (list != nullptr) list->ForgetPosition();
    }
    if (shared != nullptr && shared->yesNo != nullptr) {
        CUITalkYesNoWnd& yesNo = *shared->yesNo;
        if (state == 13) {
            if (!yesNo.CUIWindow::IsRegistered()) yesNo.CUIOperateWnd::Open(true, false);
            yesNo.SelectValue(0);
            yesNo.CUIWindow::SetInputFocus(true);
        } else {
            // Each state other than 13 closes the question and takes its focus away, so no other
            // state has to do it.
            if (yesNo.CUIWindow::IsRegistered()) yesNo.CUIOperateWnd::Open(false, false);
            yesNo.CUIWindow::SetInputFocus(false);
        }
    }
    if (state == 1 || state == 9) {
        if (list != nullptr && list->IsRegistered()) list->Open(false, false);
        OpenParameters(false);
    }
    if (state == kBrowseState) {
        if (list != nullptr) {
            // The list was closed when a reward was decided, so returning to browsing opens it
            // again, building the exchange list first if it is in another mode.
            if (!list->IsRegistered()) {
                if (list->mode != CMenuShopWeapon::kExchange) list->BuildMode(CMenuShopWeapon::kExchange);
                list->Open(true, false);
            }
            RestoreSort();
        }
        OpenParameters(true);
        ClosePriceConfirm();
        if (list != nullptr) list->SetInputFocus(true);
    } else if (list != nullptr) {
        // Only browsing gives the list input focus. DecideAllowed relies on this to reject
        // decisions while the clerk is speaking.
        list->SetInputFocus(false);
    }
    if (state == 14 || state == 16 || state == 19) ClosePriceConfirm();
}

void CUIShopModuleMedal::OnLeaveState() {
    // Relies on state still holding the state being left. After a yes the list stays closed behind
    // the clerk's lines, and entering 11 reopens it; after a no it comes back at once.
    if (state != 13 || answeredYes) return;
    ShopShared* shared = Shared();
    CMenuShopWeapon* list = shared != nullptr ? shared->goodsList : nullptr;
    if (list != nullptr && !list->IsRegistered()) list->Open(true, false);
    ClosePriceConfirm();
    OpenParameters(true);
    RestoreSort();
}

void CUIShopModuleMedal::DrawFront() {
    ShopShared* shared = Shared();
    if (shared == nullptr || shared->goodsList == nullptr || !shared->goodsList->IsRegistered()) return;
    DrawCounter();
}

void CUIShopModuleMedal::DrawCounter() {
    SetupMedalBox(counter.prims, counter.position, counter.shown);
    QueueBlock(counter.prims);
}

// Shared gate for deciding and cancelling: refused before the visit has a state, during the
// farewell, while text is still being written, and when the goods list exists without input focus.
bool CUIShopModuleMedal::DecideAllowed() const {
    if (state < 0 && nextState < 0) return false;
    if (state == 3 || nextState == 3) return false;
    if (!MedalTalkShown(MessageWindow())) return false;
    ShopShared* shared = Shared();
    return shared == nullptr || shared->goodsList == nullptr || shared->goodsList->HasInputFocus();
}

// Opens the price window for the chosen reward and moves to the question; nothing is paid or given
// here. The record is read from the list again, so the choice matches the cursor at the moment of
// deciding.
void CUIShopModuleMedal::OnMenuDecided(std::int32_t /*value*/) {
    // A model still on show (an earlier exchange's, ending) keeps the list waiting.
    if (!DecideAllowed() || IsShopExhibitionRunning() || state != kBrowseState) return;
    ShopShared* shared = Shared();
    if (shared != nullptr && shared->goodsList != nullptr) cursorEntry = shared->goodsList->SelectedExchangeId();
    const CMedalChangeFixData* entry = MedalEntry(cursorEntry);
    if (entry == nullptr) return;
    // A price equal to the medals held is accepted: with 5 medals a price of 5 goes on, a price of
    // 6 leads to the refusal in state 20.
    if (entry->price > GetMedals()) {
        nextState = 20;
        return;
    }
    ItemRef ref{0, -1};
    if (!GetMedalRewardRef(*entry, &ref) && entry->goodsKind != CMedalChangeFixData::kRecipeGoods) return;
    const bool weapon = ref.kind == kItemRefWeapon;
    if (shared != nullptr && shared->priceConfirm != nullptr) {
        shared->priceConfirm->SetLayoutMode(weapon ? kWeaponLayout : kOtherLayout);
        shared->priceConfirm->SetItem(&ref);
    }
    if (weapon && ref.id >= 0 && ref.id < kWeaponModels) {
        // A finished showcase is reset before the new model begins, and waiting is cleared so that
        // EndShowcase can later end the new one.
        if (IsShopExhibitionIdle()) {
            ResetShopExhibition();
            waiting = 0;
        }
        BeginShopWeaponModel(ref.id);
    }
    if (shared != nullptr) {
        if (shared->goodsList != nullptr) {
            // Saved before the list closes, since OnLeaveState and the return to browsing sort by
            // this value.
            sortOrder = shared->goodsList->sortIndex;
            if (shared->goodsList->IsRegistered()) shared->goodsList->Open(false, false);
        }
        if (shared->priceConfirm != nullptr && !shared->priceConfirm->IsRegistered()) shared->priceConfirm->Open(true, false);
    }
    OpenParameters(false);
    nextState = 12;
}

// Unlike deciding, this does not insist on state 11; DecideAllowed is its only check.
void CUIShopModuleMedal::OnMenuCancelled(std::int32_t /*value*/) {
    if (!DecideAllowed()) return;
    nextState = 1;
}

// Answers count only in state 13. A no ends the showcase and returns through 21; a yes tests the
// bags before anything is exchanged.
void CUIShopModuleMedal::OnYesNoDecided(bool yes) {
    if (state != 13) return;
    answeredYes = yes;
    if (!yes) {
        EndShowcase();
        nextState = 21;
        return;
    }
    if (!CanExchangeMedals(cursorEntry)) return;
    // Must come before ExchangeMedals, so that full bags lead to state 19 with no exchange made.
    if (!MedalRewardFits(cursorEntry)) {
        EndShowcase();
        nextState = 19;
        return;
    }
    ExchangeMedals(cursorEntry);
    PlayKeeperMotion(kClerkThanksMotion);
    // Sets waiting before state 14 is entered, which is what makes that state hold for the model
    // to finish.
    EndShowcase();
    nextState = 14;
}
