/*
 * Runs the counter of the weapon shop and the guard shop as one numbered state machine for buying,
 * equipping and selling. Step moves on when a line has been shown or confirmed, and the windows'
 * callbacks answer in the states that wait for the player; both choose the way through nextState.
 * OnEnterState and OnLeaveState open and close windows to match. The decided goods stay in item,
 * with count and chosenCharacter, across the states that ask about them. The flag waiting is set
 * when the shown model has been told to end, and cleared once the display may be used again.
 */
#include "game/ui/menu/WeaponShop.h"

#include "game/data/CharacterIndex.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/TalkYesNoWnd.h"
#include "game/sound/BattleSoundManager.h"
#include "game/data/NameText.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/menu/GoodsList.h"
#include "game/ui/menu/ShopLines.h"
#include "source/system/CheckedFormat.h"
#include "game/ui/plate/EquipBoards.h"
#include "game/ui/plate/ShopEquipMenus.h"
#include "game/ui/query/EquipmentQueries.h"
#include "game/ui/query/ShopServices.h"
#include "game/ui/window/ShopCountWnd.h"
#include "game/main/ExhibitionManager.h"
#include "game/ui/plate/EquipBoards.h"
#include "game/ui/window/TextSteps.h"
#include "source/system/FrameStep.h"
#include "source/system/PadManager.h"

#include <algorithm>

namespace {

constexpr float kTextWidthUnits = 31.0f;
const char kEmptyText[] = "";

// Messages by state: the weapon shop's row, the guard shop's row (0: none).
struct StateRows {
    std::int32_t state;
    std::uint32_t weapon, guard;
};
// States missing here, such as 12 or 30, have no line of their own, and ShowStateMessage then
// leaves the window alone. State 11 gives row 4090 in the weapon shop and 3913 in the guard shop;
// 16 and 22 share one row.
constexpr StateRows kRows[] = {
    {0, 4108, 3933}, {4, 0, 3918},     {5, 0, 3919},     {6, 0, 3920},     {7, 0, 3921},     {9, 4096, 3922},
    {1, 4094, 3917}, {10, 4092, 3915}, {25, 4082, 3906}, {26, 4091, 3914}, {11, 4090, 3913}, {13, 4088, 3911},
    {14, 4089, 3912}, {19, 4093, 3916}, {28, 4107, 3932}, {43, 4098, 3923}, {45, 4105, 3930}, {32, 4101, 3926},
    {15, 4083, 3907}, {16, 3909, 3909}, {20, 4086, 3910}, {22, 3774, 3774}, {33, 4102, 3927}, {34, 4106, 3931}, {36, 4100, 3925}, {40, 4103, 3928}, {41, 4104, 3929}, {44, 4099, 3924},
};
constexpr float kCountAnchor[2] = {800.0f, 380.0f};
constexpr std::uint32_t kPageButton = 0x800000;
constexpr std::uint32_t kModelViewButton = 0x1;
constexpr std::int32_t kModelViewReturnFrames = 16;
constexpr std::int32_t kDimFrames = 40;
constexpr std::int32_t kMaxCount = 99;
// Weapon ids from here up are offered without a model: 199 gets one, 200 does not.
constexpr std::int32_t kWeaponModels = 200;
constexpr std::uint32_t kLineBytes = 512, kNameBytes = 64;
// The equipping line is the system's, not the keeper's.
constexpr std::int32_t kEquippedState = 22;
constexpr std::uint32_t kNoPortrait = 0xFFFFFFFFu, kNoExpression = 0xFFFFFFFFu;
constexpr std::uint32_t kWeaponPortrait = 2, kGuardPortrait = 1;
constexpr std::uint32_t kEquippedRow = 3774, kSoldRow = 4099;

// The guard keeper's face by row; the weapon keeper keeps one face throughout.
std::uint32_t GuardExpression(std::uint32_t row) {
    switch (row) {
    case 3906:
    case 3911:
    case 3923: return 11;
    case 3907:
    case 3909:
    case 3924: return 7;
    default: return 4;
    }
}

// The keeper's voice after a row; -1 none. The weapon keeper's thanks for a sale
// come from the other voice set when that set is chosen.
std::int32_t GoodsVoice(bool guard, std::uint32_t row) {
    if (guard) {
        switch (row) {
        case 3933: return 1223;
        case 3917: return 1224;
        case kEquippedRow:
        case 3916:
        case 3924: return 1225;
        default: return -1;
        }
    }
    switch (row) {
    case 4108: return 1220;
    case 4094: return 1221;
    case kEquippedRow:
    case 4093: return 1222;
    case kSoldRow: {
        const CGameSaveData* data = GetCurrentGameData();
        // Without save data the usual voice 1222 is kept; an option value of 0 picks 2930.
        const bool otherSet = data != nullptr && data->options.GetFlagOption(CGameOptions::kVoiceSetByte) == 0;
        return otherSet ? 2930 : 1222;
    }
    default: return -1;
    }
}

} // namespace

void CUIShopModuleGoods::Init(CUICampShop* shop) {
    CUIShopModuleBase::Init(shop);
    item = {kItemRefNone, -1};
    count = 1;
    // -1 means no dimming; 0 and up is the progress of the fade that Draw shows.
    dimCounter = -1;
    sellingEquipment = 0;
    chosenCharacter = -1;
    operateWindow.Initialize();
    operateWindow.SetNotify(this, OnOperateChosen);
}

// Static because the window calls back with a bare pointer, for which Init hands over this. It
// just raises the flag; Step reads the result in state 8 or 29, so the change of state is chosen
// there and not inside the window's call.
void CUIShopModuleGoods::OnOperateChosen(void* module) {
    // The window marks only a decided entry as its result; a cancel is a choice too
    // (buy or sell: leave the counter; sell what: back to the question).
    if (module != nullptr) static_cast<CUIShopModuleGoods*>(module)->operateWindow.resultReady = true;
}

// 0 stands both for a state without an entry and for an entry without a row in this shop, such as
// state 4 in the weapon shop.
std::uint32_t CUIShopModuleGoods::MessageRow(std::int32_t s) const {
    for (const StateRows& r : kRows)
        if (r.state == s) return IsGuardShop() ? r.guard : r.weapon;
    return 0;
}

// These are states that Step leaves through Confirmed rather than Shown, so a state added here
// needs the matching test there.
bool CUIShopModuleGoods::WaitsForConfirmation(std::int32_t s) {
    return (s >= 4 && s <= 7) || s == 13 || s == 14 || s == 19 || s == 22 || s == 32 || s == 33 || s == 44;
}

// OnYesNoDecided has a branch for each of these states, and entering any other state closes the
// question window.
bool CUIShopModuleGoods::IsYesNoState() const {
    return state == 12 || state == 17 || state == 18 || state == 35 || state == 37 || state == 42;
}

// Also true without a window, so the machine runs on instead of waiting for a page that can't
// finish.
bool CUIShopModuleGoods::Shown() const {
    const CTalkWindow* window = MessageWindow();
    return window == nullptr || window->textBox.pageDone != 0;
}

bool CUIShopModuleGoods::Confirmed() const {
    const CTalkWindow* window = MessageWindow();
    return window == nullptr || window->textBox.advanced != 0;
}

// State 22 goes out with no speaker, portrait or expression, and the weapon shop never sends an
// expression. The voice is looked up by row, after the message has been handed to the window.
void CUIShopModuleGoods::ShowStateMessage() {
    const std::uint32_t row = MessageRow(state);
    CTalkWindow* window = MessageWindow();
    if (row == 0 || window == nullptr) return;
    const char* format = GameTextSet().GetGameText(row);
    char text[kLineBytes];
    FormatStateLine(row, format != nullptr ? format : kEmptyText, text, sizeof text);
    const bool keeperSpeaks = state != kEquippedState;
    const std::int32_t speaker = keeperSpeaks ? KeeperSpeaker() : -1;
    const std::uint32_t portrait = !keeperSpeaks ? kNoPortrait : IsGuardShop() ? kGuardPortrait : kWeaponPortrait;
    const std::uint32_t expression = IsGuardShop() && keeperSpeaks ? GuardExpression(row) : kNoExpression;
    window->ShowMessage(speaker, text, WaitsForConfirmation(state) ? 1 : 0, 1,
                        speaker >= 0 ? 1 : 0, portrait, expression, 0, 1.0f, 0, kTextWidthUnits, 0, 0);
    const std::int32_t voice = GoodsVoice(IsGuardShop(), row);
    if (voice >= 0) BattleSoundPlayVoice(static_cast<std::uint32_t>(voice));
}

// Cases pair the weapon shop's row with the guard shop's. A row without a case gets no values, so
// a new row with placeholders needs one here.
void CUIShopModuleGoods::FormatStateLine(std::uint32_t row, const char* format, char* out, std::uint32_t size) const {
    char goods[kNameBytes] = "";
    FormatItemRefName(goods, sizeof goods, &item);
    const char* character = chosenCharacter >= 0 ? GetFamilyName(chosenCharacter) : kEmptyText;
    ShopLineValues v;
    v.goods = item;
    v.family = chosenCharacter;
    switch (row) {
    case 4090:
    case 3913:
        v.price = GetItemRefPrice(&item);
        FormatShopLine(out, size, format, v, {FormatArg::Text(goods), FormatArg::Int(v.price)});
        return;
    case kEquippedRow:
        FormatShopLine(out, size, format, v, {FormatArg::Text(character), FormatArg::Text(goods)});
        return;
    case 3909: FormatShopLine(out, size, format, v, {FormatArg::Text(character)}); return;
    case 4100:
    case 3925: FormatShopLine(out, size, format, v, {FormatArg::Text(goods)}); return;
    case 4103:
    case 3928:
        v.price = GetItemRefSellPrice(&item);
        FormatShopLine(out, size, format, v, {FormatArg::Text(goods), FormatArg::Int(v.price)});
        return;
    case 4104:
    case 3929:
        // A price of 120 and a count of 3 give a total of 360. The line's arguments are the name,
        // the count and the total; the single price travels only in v.
        v.price = GetItemRefSellPrice(&item);
        v.count = static_cast<std::int32_t>(count);
        v.total = v.price * v.count;
        FormatShopLine(out, size, format, v,
                       {FormatArg::Text(goods), FormatArg::Int(v.count), FormatArg::Int(v.total)});
        return;
    // The text is passed as the argument of %s, so a percent sign in it is printed and not taken
    // for a placeholder.
    default: FormatGameText(out, size, "%s", {FormatArg::Text(format)}); return;
    }
}

// Layout 0 is a purchase in the weapon shop and 1 a purchase in the guard shop; a sale uses 1 in
// both. On a board that is already open, layout and goods are changed in place.
void CUIShopModuleGoods::ShowPriceConfirm(std::uint32_t layout, const ItemRef* goods) {
    ShopShared* shared = Shared();
    CUIEquipPriceConfirmWnd* confirm = shared != nullptr ? shared->priceConfirm : nullptr;
    if (confirm == nullptr) return;
    confirm->SetLayoutMode(layout);
    confirm->SetItem(goods);
    if (!confirm->IsRegistered()) confirm->Open(true, false);
}

void CUIShopModuleGoods::ClosePriceConfirm() {
    ShopShared* shared = Shared();
    CUIEquipPriceConfirmWnd* confirm = shared != nullptr ? shared->priceConfirm : nullptr;
    if (confirm != nullptr && confirm->IsRegistered()) confirm->Open(false, false);
}

std::uint32_t CUIShopModuleGoods::ShopLayout() const { return IsGuardShop() ? 1u : 0u; }

// Once the end has been asked for, further calls do nothing until the flag is cleared, so several
// branches can call this without asking twice.
void CUIShopModuleGoods::EndModelUnlessWaiting() {
    if (waiting != 0) return;
    EndShopExhibition();
    waiting = 1;
}

// The display is reset at once, so callers test that it is idle first. A bought piece is held as a
// stored one, and its weapon id has to be resolved through base; anything but a weapon passes -1.
// Setting dimCounter to 0 starts the fade behind the wearer.
void CUIShopModuleGoods::PresentWearer() {
    waiting = 0;
    ResetShopExhibition();
    ItemRef base = item;
    if (item.kind == kItemRefStoredPiece) ResolveStoredEquipment(&base, &item);
    const std::int32_t weapon = base.kind == kItemRefWeapon ? base.id : -1;
    BeginShopWearer(chosenCharacter, weapon, GetItemRefEquipSlot(&item));
    dimCounter = 0;
}

void CUIShopModuleGoods::OpenGoodsList() {
    ShopShared* shared = Shared();
    CMenuShopWeapon* list = shared != nullptr ? shared->goodsList : nullptr;
    if (list == nullptr) return;
    if (!list->IsRegistered()) list->Open(true, false);
    list->SetInputFocus(true);
}

void CUIShopModuleGoods::CloseGoodsList() {
    ShopShared* shared = Shared();
    CMenuShopWeapon* list = shared != nullptr ? shared->goodsList : nullptr;
    if (list == nullptr) return;
    if (list->IsRegistered()) list->Open(false, false);
    list->SetInputFocus(false);
}

void CUIShopModuleGoods::OpenYesNo() {
    ShopShared* shared = Shared();
    if (shared == nullptr || shared->yesNo == nullptr) return;
    CUITalkYesNoWnd& yesNo = *shared->yesNo;
    if (!yesNo.CUIWindow::IsRegistered()) yesNo.CUIOperateWnd::Open(true, false);
    // The sale's questions start on no.
    yesNo.SelectValue(state == 35 || state == 37 || state == 42 ? 1 : 0);
    yesNo.CUIWindow::SetInputFocus(true);
}

void CUIShopModuleGoods::CloseYesNo() {
    ShopShared* shared = Shared();
    if (shared == nullptr || shared->yesNo == nullptr) return;
    CUITalkYesNoWnd& yesNo = *shared->yesNo;
    if (yesNo.CUIWindow::IsRegistered()) yesNo.CUIOperateWnd::Open(false, false);
    yesNo.CUIWindow::SetInputFocus(false);
}

// An earlier answer is wiped before the window opens, or state 8 or 29 would take it on the next
// Step. The -1 left here falls into the cancel branch of both.
void CUIShopModuleGoods::OpenOperateWindow(std::int32_t kind) {
    operateWindow.Setup(kind, kOperateAnchor[0], kOperateAnchor[1]);
    operateWindow.resultReady = false;
    operateWindow.result = -1;
    if (!operateWindow.IsRegistered()) operateWindow.Open(true, false);
    operateWindow.SetInputFocus(true);
}

void CUIShopModuleGoods::CloseOperateWindow() {
    if (operateWindow.IsRegistered()) operateWindow.Open(false, false);
    operateWindow.SetInputFocus(false);
}

// By this state item names the bought piece in the bag, so the window is given the same piece that
// EquipChosen puts on.
void CUIShopModuleGoods::OpenCharacterSelect() {
    ShopShared* shared = Shared();
    if (shared == nullptr || shared->characterSelect == nullptr) return;
    CMenuShopEquipSelect& select = *shared->characterSelect;
    select.SetItem(&item);
    if (!select.IsRegistered()) select.Open(true, false);
    select.SetInputFocus(true);
}

void CUIShopModuleGoods::CloseCharacterSelect() {
    ShopShared* shared = Shared();
    if (shared == nullptr || shared->characterSelect == nullptr) return;
    if (shared->characterSelect->IsRegistered()) shared->characterSelect->Open(false, false);
    shared->characterSelect->SetInputFocus(false);
}

// Leaves the last match in chosenCharacter. With one wearer that is the right one, with two or
// more it stands in until the player chooses in state 21, and with none the caller's value stays.
// Characters who have not joined and families outside 0..99 are passed over.
std::int32_t CUIShopModuleGoods::CountWearers() {
    const CGameSaveData* data = GetCurrentGameData();
    std::int32_t n = 0;
    for (std::uint32_t i = 0; data != nullptr && i < static_cast<std::uint32_t>(CGameSaveData::kCharacters); ++i) {
        if (data->characters[i].joined == 0) continue;
        const std::int32_t family = CharacterIndexToFamilyId(i);
        if (family < 0 || family >= 100 || !CanEquipItemRef(family, &item)) continue;
        chosenCharacter = family;
        ++n;
    }
    return n;
}

void CUIShopModuleGoods::EquipChosen() {
    // Refused (a second-slot weapon without its first), the thanks come without the
    // equipping message.
    nextState = chosenCharacter >= 0 && EquipItemRef(chosenCharacter, &item, GetItemRefEquipSlot(&item), true) ? 22 : 19;
    ItemRef base = item;
    if (item.kind == kItemRefStoredPiece) ResolveStoredEquipment(&base, &item);
    // The new weapon is shown on its wearer only if the display is idle; after state 18 the wearer
    // may still be on show and is then not started again.
    if (nextState == 22 && base.kind == kItemRefWeapon && IsShopExhibitionIdle()) PresentWearer();
}

// Matches the windows to the new state: the question, character and choice windows are open in
// their own states and closed in all others. The helpers test registration, so entering a state
// again does not open a window twice.
void CUIShopModuleGoods::OnEnterState() {
    if (IsYesNoState()) OpenYesNo();
    else CloseYesNo();
    if (state == 21) OpenCharacterSelect();
    else CloseCharacterSelect();
    if (state == 8 || state == 29) OpenOperateWindow(state == 8 ? 1 : 2);
    else CloseOperateWindow();
    ShopShared* shared = Shared();
    CMenuShopWeapon* list = shared != nullptr ? shared->goodsList : nullptr;
    if (state == 19) ClosePriceConfirm();
    if (CMenuShopEquipParam* parameters = shared != nullptr ? shared->parameterWindow : nullptr) {
        // States in neither set leave the parameter pages as they are, so they stay up while the
        // player goes back and forth between the list and a short line.
        const bool open = state == 10 || state == 31;
        const bool close = state == 1 || state == 8 || state == 21 || state == 29;
        if (open && !parameters->IsRegistered()) parameters->Open(true, false);
        if (close && parameters->IsRegistered()) parameters->Open(false, false);
    }
    switch (state) {
    case 0:
        RemoveKeeperShopNotice();
        if (modelView != 0) SetModelView(false);
        if (list != nullptr) list->ForgetPosition();
        break;
    case 8:
        sellingEquipment = 0;
        CloseGoodsList();
        if (list != nullptr) list->ForgetPosition();
        break;
    case 1: CloseGoodsList(); break;
    case 10:
        if (list != nullptr) {
            list->BuildMode(IsGuardShop() ? CMenuShopWeapon::kGuardsForSale : CMenuShopWeapon::kWeaponsForSale);
            OpenGoodsList();
        }
        break;
    // No BuildMode here: after a refused, declined or finished purchase the list keeps what state
    // 10 built.
    case 25:
    case 26: OpenGoodsList(); break;
    case 29:
        sellingEquipment = 0;
        CloseGoodsList();
        break;
    case 31:
        if (list != nullptr) {
            list->BuildMode(sellingEquipment != 0 ? CMenuShopWeapon::kEquipmentToSell : CMenuShopWeapon::kItemsToSell);
            OpenGoodsList();
        }
        break;
    case 39:
        if (list != nullptr) list->SetInputFocus(false);
        if (shared != nullptr && shared->countWindow != nullptr) {
            CUIShopCountWnd& window = *shared->countWindow;
            ItemRef goods{kItemRefNone, -1};
            if (list != nullptr) list->GetSelectedRef(&goods);
            const std::int32_t held = GetItemRefHeldCountResolved(&goods);
            // Holding 150 gives 99, holding 40 gives 40 and a negative answer gives 0, in which
            // case the last argument below is 0 instead of 1.
            const std::int32_t most = held < 0 ? 0 : held > kMaxCount ? kMaxCount : held;
            window.position[0] = kCountAnchor[0];
            window.position[1] = kCountAnchor[1];
            window.SetParams(GetItemRefSellPrice(&goods), 1, most, most < 1 ? most : 1);
            window.result = 0;
            if (!window.IsRegistered()) window.Open(true, false);
            window.SetInputFocus(true);
        }
        break;
    // States not named above take the focus from the list, so it does not react to the pad while a
    // line or another window has the player's attention.
    default:
        if (list != nullptr) list->SetInputFocus(false);
        break;
    }
}

void CUIShopModuleGoods::OnLeaveState() {
    // Back at the list after a declined purchase or an equipping: the price board goes
    // and takes this shop's layout again.
    const bool declined = state == 12 && nextState == 25;
    if (!declined && state != 19 && state != 23) return;
    OpenGoodsList();
    ClosePriceConfirm();
    ShopShared* shared = Shared();
    if (shared == nullptr) return;
    if (shared->priceConfirm != nullptr) shared->priceConfirm->SetLayoutMode(ShopLayout());
    // BuyDecided closed these pages for the price question; they come back with the list.
    if (shared->parameterWindow != nullptr && !shared->parameterWindow->IsRegistered()) shared->parameterWindow->Open(true, false);
}

// The switch writes nextState and leaves state itself alone. States missing from it (12, 17, 18,
// 21, 35, 37, 39 and 42) wait for a window's callback. StepEveryFrame runs afterwards in any
// state.
void CUIShopModuleGoods::Step() {
    CTalkWindow* window = MessageWindow();
    switch (state) {
    case kEntryState: {
        std::uint32_t* flags = CounterIntroFlags();
        // The bit is set before the first line is shown, so the introduction in states 4 to 7 is
        // played once and later entries go straight to the greeting.
        if (IsGuardShop() && flags != nullptr && (*flags & kGuardIntroBit) == 0) {
            *flags |= kGuardIntroBit;
            nextState = 4;
        } else {
            nextState = 0;
        }
        break;
    }
    case 0:
    case 9:
        if (Shown()) nextState = 8;
        break;
    case 4:
    case 5:
    case 6:
    case 7:
        if (Confirmed()) nextState = state == 7 ? 0 : state + 1;
        break;
    case 8:
        if (!operateWindow.resultReady) break;
        operateWindow.resultReady = false;
        // Entry 0 buys and 1 sells; any other result, the -1 of a cancel included, leaves the
        // counter through state 1.
        nextState = operateWindow.result == 0 ? 10 : operateWindow.result == 1 ? 28 : 1;
        break;
    case 29:
        if (!operateWindow.resultReady) break;
        operateWindow.resultReady = false;
        if (operateWindow.result == 0) {
            sellingEquipment = 0;
            // With no items to sell, state 32 shows its line and returns to the same question
            // through 28.
            nextState = CMenuShopWeapon::CountGoods(CMenuShopWeapon::kItemsToSell, -1, CMenuShopWeapon::kAllGoods) > 0 ? 30 : 32;
        } else if (operateWindow.result == 1) {
            sellingEquipment = 1;
            count = 1;
            nextState = 30;
        } else {
            nextState = 9;
        }
        break;
    case 28:
        if (Shown()) nextState = 29;
        break;
    case 30:
    case 43:
    case 45:
        if (Shown()) nextState = 31;
        break;
    case 32:
        if (Confirmed()) nextState = 28;
        break;
    case 33:
        if (Confirmed()) nextState = 45;
        break;
    case 34:
        if (Shown()) nextState = 35;
        break;
    case 36:
        if (Shown()) nextState = 37;
        break;
    case 38:
        if (Shown()) nextState = 39;
        break;
    case 40:
    case 41:
        if (Shown()) nextState = 42;
        break;
    case 44:
        if (Confirmed()) {
            ShopShared* shared = Shared();
            ItemRef left{kItemRefNone, -1};
            // The list was rebuilt right after the sale, so this asks whether anything is left to
            // sell. If so, browsing goes on through 45; if not, the talk returns to the buy or
            // sell question.
            const bool any = shared != nullptr && shared->goodsList != nullptr && shared->goodsList->GetSelectedRef(&left);
            nextState = any ? 45 : 9;
        }
        break;
    case 1:
        // Leaving waits for the display as well as the text, so the reset below does not cut off a
        // model on its way out. State 3 then waits for the message window to go idle before
        // nextState becomes kNone.
        if (!Confirmed() || !IsShopExhibitionIdle()) break;
        if (window != nullptr) {
            window->textBox.Clear();
            if (window->state != CTalkWindow::kIdle) window->Close();
        }
        ResetShopExhibition();
        waiting = 0;
        nextState = 3;
        break;
    case 3:
        if (window == nullptr || window->state == CTalkWindow::kIdle) nextState = kNone;
        break;
    case 11:
        if (Shown()) nextState = 12;
        break;
    case 13:
    case 14:
        if (Confirmed()) nextState = 26;
        break;
    case 19:
        // The model shown since the price question is let go before the list returns.
        if (stateTimer == 0) {
            EndShopExhibition();
            waiting = 1;
        }
        if (!Confirmed() || !IsShopExhibitionIdle()) break;
        waiting = 0;
        ResetShopExhibition();
        nextState = 26;
        break;
    case 15:
        if (Shown()) nextState = 17;
        break;
    case 16:
        // The weapon shown with the price has been told to end, and PresentWearer resets the
        // display, so it has to be idle first.
        if (Shown() && IsShopExhibitionIdle()) {
            PresentWearer();
            nextState = 18;
        }
        break;
    case 20:
        if (Shown()) nextState = 21;
        break;
    case 22:
        if (!Confirmed()) break;
        EndModelUnlessWaiting();
        nextState = 23;
        break;
    case 23:
        if (IsShopExhibitionIdle()) {
            waiting = 0;
            ResetShopExhibition();
            // The dimming that began with the wearer is held until the display is idle and goes
            // away with it.
            dimCounter = -1;
            nextState = 26;
        }
        break;
    // Reached by a yes in state 18. The character list calls EquipChosen from its callback and
    // skips this state.
    case 24: EquipChosen(); break;
    case 10:
    case 25:
    case 26:
    case 31: StepBrowsing(); break;
    default: break;
    }
    StepEveryFrame();
}

// The list states have three phases. In model view the pad belongs to the model; with waiting
// clear the player browses and may enter that view; with waiting set, the display has to go idle
// and be reset before the list is handed back.
void CUIShopModuleGoods::StepBrowsing() {
    const CPadManager* pads = CPadManager::Instance();
    const std::uint32_t pressed = pads != nullptr ? pads->GetPressed(0) : 0;
    if (modelView != 0) {
        if ((pressed & kModelViewButton) != 0 || (pads != nullptr && pads->IsCancelPressed(0))) {
            SetModelView(false);
            // StepEveryFrame takes one off in this same step, so the next step already finds 15.
            countdown = kModelViewReturnFrames;
        }
        // Tested again because the branch above may just have left the view.
        if (modelView != 0) StepModelView();
        return;
    }
    ShopShared* shared = Shared();
    CMenuShopWeapon* list = shared != nullptr ? shared->goodsList : nullptr;
    if (waiting == 0) {
        // Only from the list the player is browsing: not while a message takes the pad.
        if ((pressed & kModelViewButton) != 0 && list != nullptr && list->IsRegistered() && list->HasInputFocus())
            SetModelView(true);
        return;
    }
    if (countdown > 0 || !IsShopExhibitionIdle()) return;
    waiting = 0;
    ResetShopExhibition();
    if (list == nullptr) return;
    list->state = CPartWindow::kOpen;
    list->SetInputFocus(true);
    if (shared->parameterWindow != nullptr && !shared->parameterWindow->IsRegistered()) shared->parameterWindow->Open(true, false);
}

void CUIShopModuleGoods::Draw(std::int32_t) {
    if (dimCounter < 0) return;
    dimSprite.SetPixelShader(kPixelShaderColor);
    dimSprite.rect[0] = dimSprite.rect[1] = 0.0f;
    dimSprite.rect[2] = 1920.0f;
    dimSprite.rect[3] = 1080.0f;
    const std::int32_t shown = std::min(dimCounter, kDimFrames);
    // Multiplying first keeps the fade smooth in whole numbers: 20 of 40 frames give 224 * 20 / 40
    // = 112. Dividing first would give 0 up to the last frame and then jump to 224.
    dimSprite.color = Rgba8{0, 0, 0, static_cast<std::uint8_t>(224 * shown / kDimFrames)};
    dimSprite.SetHidden(false);
    QueueBlock(dimSprite);
}

void CUIShopModuleGoods::DrawFront() {
    const ExhibitionViewDrawer drawer = GetExhibitionViewDrawer();
    const CExhibitionManager* exhibition = CExhibitionManager::GetInstance();
    // The mode compares unsigned: none (-1) shows nothing.
    if ((state == 18 || state == 22) && drawer != nullptr && exhibition != nullptr && exhibition->GetMode() <= 2)
        drawer(960.0f, 450.0f, 764.0f, 430.0f, 1);
}

// The display, the countdown and the dimming go on in any state; page turning, sorting, the gold
// figure and the parameter item are handled only while the list is registered.
void CUIShopModuleGoods::StepEveryFrame() {
    UpdateShopExhibition();
    // One per step, whatever its length, while the dimming moves by the frame step and is capped:
    // 39 plus 2 stops at 40.
    if (countdown > 0) --countdown;
    if (dimCounter >= 0 && dimCounter < kDimFrames)
        dimCounter = std::min(dimCounter + static_cast<std::int32_t>(GetFrameStep()), kDimFrames);
    ShopShared* shared = Shared();
    CMenuShopWeapon* list = shared != nullptr ? shared->goodsList : nullptr;
    if (list == nullptr || !list->IsRegistered()) return;
    CMenuShopEquipParam* parameters = shared->parameterWindow;
    const bool pagesOpen = parameters != nullptr && parameters->IsRegistered();
    if (list->HasInputFocus()) {
        const CPadManager* pads = CPadManager::Instance();
        const std::uint32_t pressed = pads != nullptr ? pads->GetPressed(0) : 0;
        const std::uint32_t repeated = pads != nullptr ? pads->GetRepeat(0) : 0;
        // With 3 pages, page 2 is the last. Holding the button stops there, and a fresh press is
        // needed to call NextPage again. A page turn also wins over sorting in the same step.
        const bool lastPage = pagesOpen && parameters->page + 1 >= parameters->pageCount;
        if (pagesOpen && ((pressed & kPageButton) != 0 || ((repeated & kPageButton) != 0 && !lastPage))) {
            parameters->NextPage();
        } else if ((pressed & CMenuShopWeapon::kSortButton) != 0) {
            list->ToggleSort(true);
            list->ApplySort();
        }
    }
    if (shared->goldValue != nullptr) *shared->goldValue = static_cast<std::uint32_t>(GetGold());
    ItemRef selected{kItemRefNone, -1};
    list->GetSelectedRef(&selected);
    // Passed on only when kind or id differs, so a resting cursor does not set the same goods
    // every step.
    if (parameters != nullptr && (selected.kind != parameters->item.kind || selected.id != parameters->item.id))
        parameters->SetItem(&selected);
}

// The refusals change nothing but nextState, so item keeps its old value until both tests are
// passed. Money comes before room: with 500 gold, goods at 500 pass and goods at 501 lead to state
// 13 even when the bag is full as well.
void CUIShopModuleGoods::BuyDecided() {
    ShopShared* shared = Shared();
    CMenuShopWeapon* list = shared != nullptr ? shared->goodsList : nullptr;
    ItemRef ref{kItemRefNone, -1};
    if (list == nullptr || !list->GetSelectedRef(&ref) || ref.id < 0 || GetItemRefPrice(&ref) > GetGold()) {
        nextState = 13;
        return;
    }
    if (!HasEquipmentBagRoom()) {
        nextState = 14;
        return;
    }
    item = ref;
    CloseGoodsList();
    ShowPriceConfirm(ShopLayout(), &ref);
    if (shared->parameterWindow != nullptr && shared->parameterWindow->IsRegistered()) shared->parameterWindow->Open(false, false);
    if (ref.kind == kItemRefWeapon && ref.id < kWeaponModels) {
        // Clears away a model that has finished ending, because StepBrowsing, which would
        // otherwise do it, does not run in state 11.
        if (IsShopExhibitionIdle()) {
            ResetShopExhibition();
            waiting = 0;
        }
        BeginShopWeaponModel(ref.id);
    }
    nextState = 11;
}

// Goods without a positive sell price are refused in state 33. Rare goods are asked about first,
// and a yes there still looks for a wearer, so a rare piece that is being worn takes two questions
// before its price is named.
void CUIShopModuleGoods::SellDecided() {
    ShopShared* shared = Shared();
    CMenuShopWeapon* list = shared != nullptr ? shared->goodsList : nullptr;
    ItemRef ref{kItemRefNone, -1};
    if (list == nullptr || !list->GetSelectedRef(&ref) || GetItemRefSellPrice(&ref) <= 0) {
        nextState = 33;
        return;
    }
    item = ref;
    if (IsItemRefRareResolved(&ref)) nextState = 34;
    else if (FindEquippingCharacter(&ref) >= 0) nextState = 36;
    else SellSelected();
}

// Plain items are asked for a number through states 38 and 39; other goods go as a single piece
// straight to the price line. Both ways meet at the question in state 42.
void CUIShopModuleGoods::SellSelected() {
    if (item.kind == kItemRefItem) {
        nextState = 38;
        return;
    }
    count = 1;
    CloseGoodsList();
    ShowPriceConfirm(1, &item);
    nextState = 40;
}

// Ignored until the current line is fully shown, so a press during the text can't skip ahead. In
// state 21 value is the family that will wear the piece, negative for nobody; in the list states
// it is not used, as the selection is read from the list.
void CUIShopModuleGoods::OnMenuDecided(std::int32_t value) {
    if (!IsActive() || nextState == kNone || !Shown()) return;
    if (state == 21) {
        if (value < 0) {
            nextState = 19;
            return;
        }
        chosenCharacter = value;
        EquipChosen();
        return;
    }
    if (state == 10 || state == 25 || state == 26) BuyDecided();
    else if (state == 31) SellDecided();
}

// Backing out of the character choice does not undo the purchase: the piece is already in the bag,
// and the talk goes on to state 19.
void CUIShopModuleGoods::OnMenuCancelled(std::int32_t) {
    if (!IsActive() || nextState == kNone || !Shown()) return;
    if (state == 10 || state == 25 || state == 26 || state == 31) nextState = 9;
    else if (state == 21) nextState = 19;
}

void CUIShopModuleGoods::OnCountDecided(std::int32_t decided) {
    if (state != 39) {
        nextState = 1;
        return;
    }
    ShopShared* shared = Shared();
    if (shared != nullptr && shared->countWindow != nullptr) {
        if (shared->countWindow->IsRegistered()) shared->countWindow->Open(false, false);
        shared->countWindow->SetInputFocus(false);
    }
    // A decided 3 is kept as count and leads to the total in state 41; 0 or less sells nothing,
    // puts count back to 1 and returns to the list through 30.
    if (decided >= 1) {
        count = static_cast<std::uint32_t>(decided);
        ShowPriceConfirm(1, &item);
        nextState = 41;
    } else {
        count = 1;
        nextState = 30;
    }
}

void CUIShopModuleGoods::OnYesNoDecided(bool yes) {
    switch (state) {
    case 35:
        if (!yes) nextState = 43;
        else if (FindEquippingCharacter(&item) >= 0) nextState = 36;
        else SellSelected();
        return;
    case 37:
        if (!yes) nextState = 43;
        else SellSelected();
        return;
    case 42: {
        ClosePriceConfirm();
        if (!yes) {
            nextState = 43;
            return;
        }
        // A count no longer held sells nothing and goes back to the list unthanked.
        const std::int32_t n = static_cast<std::int32_t>(count);
        if (!CanSellItemRef(&item, n)) {
            nextState = 31;
            return;
        }
        SellItemRef(&item, n);
        ShopShared* shared = Shared();
        if (shared != nullptr && shared->goodsList != nullptr) shared->goodsList->Rebuild();
        nextState = 44;
        return;
    }
    case 17:
        // After a no the price board is left for state 19, which closes it on entry.
        if (yes) ClosePriceConfirm();
        EndModelUnlessWaiting();
        nextState = yes ? 20 : 19;
        return;
    case 18:
        if (yes) ClosePriceConfirm();
        nextState = yes ? 24 : 19;
        // A no lifts the dimming at once; after a successful equipping, state 23 does it.
        if (!yes) dimCounter = -1;
        return;
    case 12: break;
    default: return;
    }
    if (!yes) {
        // The weapon model is told to end here, and StepBrowsing in state 25 waits for it before
        // resetting the display.
        EndModelUnlessWaiting();
        nextState = 25;
        return;
    }
    const std::int32_t entry = BuyItemRef(&item, 1);
    // From here item names the bought piece in the bag instead of the shop's goods: entry 5
    // becomes kStoredPieceIdsPerBag + 5. The search for wearers and the equipping work on that id.
    item = {kItemRefStoredPiece, entry >= 0 ? kStoredPieceIdsPerBag + entry : -1};
    // A failed purchase goes on as if nobody could wear the piece.
    chosenCharacter = -1;
    const std::int32_t wearers = entry >= 0 ? CountWearers() : 0;
    // A single wearer is asked about at once in 16, so board and model make way for the wearer.
    // With two or more both stay up until the answer in 17. With none, state 19 closes the board
    // on entry.
    if (wearers == 1) ClosePriceConfirm();
    if (wearers <= 1) EndModelUnlessWaiting();
    nextState = wearers >= 2 ? 15 : wearers == 1 ? 16 : 19;
}
