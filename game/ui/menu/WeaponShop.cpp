#include "game/ui/menu/WeaponShop.h"

#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/ui/TalkWindow.h"
#include "game/ui/TalkYesNoWnd.h"
#include "game/ui/menu/GoodsList.h"
#include "game/ui/query/ShopServices.h"

namespace {

constexpr float kTextWidthUnits = 31.0f;
const char kEmptyText[] = "";

// Messages by state: the weapon shop's row, the guard shop's row (0: none).
struct StateRows {
    std::int32_t state;
    std::uint32_t weapon, guard;
};
constexpr StateRows kRows[] = {
    {0, 4108, 3933}, {4, 0, 3918},     {5, 0, 3919},     {6, 0, 3920},     {7, 0, 3921},     {9, 4096, 3922},
    {1, 4094, 3917}, {10, 4092, 3915}, {25, 4082, 3906}, {26, 4091, 3914}, {11, 4090, 3913}, {13, 4088, 3911},
    {14, 4089, 3912}, {19, 4093, 3916}, {28, 4107, 3932},
};

std::uint32_t* CounterIntroFlags() {
    CGameSaveData* data = GetCurrentGameData();
    return data != nullptr ? &data->words6232[0] : nullptr;
}

} // namespace

void CUIShopModuleGoods::Init(CUICampShop* shop) {
    CUIShopModuleBase::Init(shop);
    item = {kItemRefNone, -1};
    count = 1;
    dimCounter = -1;
    sellingEquipment = 0;
    chosenCharacter = -1;
    operateWindow.Initialize();
}

std::uint32_t CUIShopModuleGoods::MessageRow(std::int32_t s) const {
    for (const StateRows& r : kRows)
        if (r.state == s) return IsGuardShop() ? r.guard : r.weapon;
    return 0;
}

bool CUIShopModuleGoods::WaitsForConfirmation(std::int32_t s) {
    return (s >= 4 && s <= 7) || s == 13 || s == 14 || s == 19;
}

bool CUIShopModuleGoods::Shown() const {
    const CTalkWindow* window = MessageWindow();
    return window == nullptr || window->textBox.pageDone != 0;
}

bool CUIShopModuleGoods::Confirmed() const {
    const CTalkWindow* window = MessageWindow();
    return window == nullptr || window->textBox.advanced != 0;
}

void CUIShopModuleGoods::ShowStateMessage() {
    const std::uint32_t row = MessageRow(state);
    CTalkWindow* window = MessageWindow();
    if (row == 0 || window == nullptr) return;
    // The goods' name and price are not filled into the rows yet; they show as written.
    const char* text = GameTextSet().GetGameText(row);
    window->ShowMessage(-1, text != nullptr ? text : kEmptyText, WaitsForConfirmation(state) ? 1 : 0, 1, 0, 0, 0, 0, 1.0f, 0,
                        kTextWidthUnits, 0, 0);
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
    yesNo.SelectValue(0);
    yesNo.CUIWindow::SetInputFocus(true);
}

void CUIShopModuleGoods::CloseYesNo() {
    ShopShared* shared = Shared();
    if (shared == nullptr || shared->yesNo == nullptr) return;
    CUITalkYesNoWnd& yesNo = *shared->yesNo;
    if (yesNo.CUIWindow::IsRegistered()) yesNo.CUIOperateWnd::Open(false, false);
    yesNo.CUIWindow::SetInputFocus(false);
}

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

void CUIShopModuleGoods::OnEnterState() {
    if (state == 12) OpenYesNo();
    else CloseYesNo();
    if (state == 8) OpenOperateWindow(1);
    else CloseOperateWindow();
    ShopShared* shared = Shared();
    CMenuShopWeapon* list = shared != nullptr ? shared->goodsList : nullptr;
    switch (state) {
    case 0:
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
    case 25:
    case 26: OpenGoodsList(); break;
    default:
        if (list != nullptr) list->SetInputFocus(false);
        break;
    }
}

void CUIShopModuleGoods::OnLeaveState() {}

void CUIShopModuleGoods::Step() {
    CTalkWindow* window = MessageWindow();
    switch (state) {
    case kEntryState: {
        std::uint32_t* flags = CounterIntroFlags();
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
        // Selling is not offered yet: the choice comes back to the menu.
        nextState = operateWindow.result == 0 ? 10 : operateWindow.result == 1 ? 9 : 1;
        break;
    case 1:
        if (!Confirmed() || !IsShopExhibitionIdle()) break;
        if (window != nullptr) {
            window->textBox.Clear();
            if (window->state != CTalkWindow::kIdle) window->Close();
        }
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
    case 19:
        if (Confirmed()) nextState = 26;
        break;
    default: break;
    }
}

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
    nextState = 11;
}

void CUIShopModuleGoods::OnMenuDecided(std::int32_t) {
    if (!IsActive() || nextState == kNone || !Shown()) return;
    if (state == 10 || state == 25 || state == 26) BuyDecided();
}

void CUIShopModuleGoods::OnMenuCancelled(std::int32_t) {
    if (!IsActive() || nextState == kNone || !Shown()) return;
    if (state == 10 || state == 25 || state == 26) nextState = 9;
}

void CUIShopModuleGoods::OnYesNoDecided(bool yes) {
    if (state != 12) return;
    if (!yes) {
        nextState = 25;
        return;
    }
    const std::int32_t entry = BuyItemRef(&item, 1);
    item = {kItemRefStoredPiece, entry >= 0 ? kStoredPieceIdsPerBag + entry : -1};
    // The offer to equip the piece at once is not built yet: thanks, and back to the list.
    nextState = 19;
}
