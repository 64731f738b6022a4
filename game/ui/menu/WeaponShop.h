#pragma once
// The two goods counters, weapons and guards: a greeting (the guard shop's four
// explanations once per save), buy or sell, the goods list, the price asked through
// the camp's yes/no window, the piece stored in the bag or the goods sold from it, and
// the farewell. Both run one flow and differ only in their messages.
#include "game/ui/item/ItemRef.h"
#include "game/ui/menu/ShopModuleBase.h"
#include "game/ui/prim/Prim.h"
#include "game/ui/window/ShopOperateWnd.h"

#include <cstdint>

class CUIShopModuleGoods : public CUIShopModuleBase {
public:
    // The guard shop's explanations: bit 8 of the counter-intro flags.
    static constexpr std::uint32_t kGuardIntroBit = 1u << 8;
    static constexpr float kOperateAnchor[2] = {1140.0f, 760.0f};

    void Init(CUICampShop* owner);
    void Step() override;
    void OnEnterState() override;
    void OnLeaveState() override;
    // Behind the message window: the screen dimmed while a wearer is presented.
    void Draw(std::int32_t argument) override;
    // Above it: the presentation's picture while the exhibition runs.
    void DrawFront() override;
    void ShowStateMessage() override;
    void OnMenuDecided(std::int32_t value) override;
    void OnMenuCancelled(std::int32_t value) override;
    void OnYesNoDecided(bool yes) override;
    void OnCountDecided(std::int32_t count) override;
    // The operation window's callback: a decided entry or a cancel (-1) is the choice
    // the counter's state reads.
    static void OnOperateChosen(void* module);

    // The row of a state's message in this shop (0 none) and whether it waits for the
    // player's confirmation.
    std::uint32_t MessageRow(std::int32_t s) const;
    static bool WaitsForConfirmation(std::int32_t s);
    // The row with the goods, price, count and total or the character filled in.
    void FormatStateLine(std::uint32_t row, const char* format, char* out, std::uint32_t size) const;

    ItemRef item = {kItemRefNone, -1};
    std::uint32_t count = 1;
    CUIShopOperateWnd operateWindow;
    std::uint32_t sellingEquipment = 0;
    std::int32_t chosenCharacter = -1;
    std::int32_t dimCounter = -1; // -1 off, else frames of the fade-in up to 40
    CPrimSprt dimSprite;

protected:
    virtual bool IsGuardShop() const = 0;

private:
    bool Shown() const;
    bool Confirmed() const;
    // What runs after every state's own step: the parameter pages and sort order by
    // the pad, the gold panel's value, and the parameters following the selection.
    void StepEveryFrame();
    // The buy and sell lists' model view: Back enters it, Back or cancel leaves it, and
    // the list takes input again 16 frames later once the exhibition is idle.
    void StepBrowsing();
    void OpenGoodsList();
    void CloseGoodsList();
    void OpenYesNo();
    void CloseYesNo();
    void OpenOperateWindow(std::int32_t kind);
    void CloseOperateWindow();
    void BuyDecided();
    void SellDecided();
    // The goods chosen for sale: an item asks how many, equipment its price.
    void SellSelected();
    bool IsYesNoState() const;
    // The price board beside the goods: layout 0 in the weapon shop, 1 in the guard shop
    // and for every sale.
    void ShowPriceConfirm(std::uint32_t layout, const ItemRef* goods);
    void ClosePriceConfirm();
    std::uint32_t ShopLayout() const;
    // The joined characters who could wear the bought piece; the last of them is kept.
    std::int32_t CountWearers();
    void EquipChosen();
    // The exhibition told to end once; the waiting flag says it was told.
    void EndModelUnlessWaiting();
    // The chosen character presented (holding the piece when it is a weapon), the
    // screen dimming behind.
    void PresentWearer();
    void OpenCharacterSelect();
    void CloseCharacterSelect();
};

class CUIShopModuleWeapon : public CUIShopModuleGoods {
protected:
    bool IsGuardShop() const override { return false; }
};
class CUIShopModuleGuard : public CUIShopModuleGoods {
protected:
    bool IsGuardShop() const override { return true; }
};
