#pragma once
// The counter side of the camp: the eleven shop modules, one of them current at a
// time, and the forwarders through which the shared windows' and the camp yes/no
// window's answers reach the current module.
#include "game/ui/PictureLibrary.h"
#include "game/ui/hud/LetterView.h"
#include "game/ui/menu/GoodsList.h"
#include "game/ui/menu/ItemDetail.h"
#include "game/ui/menu/ShopKeeper.h"
#include "game/ui/menu/ShopModules.h"
#include "game/ui/plate/EquipBoards.h"
#include "game/ui/plate/ShopEquipMenus.h"
#include "game/ui/prim/PrimStretch.h"
#include "game/ui/window/InfoPanels.h"
#include "game/ui/window/ShopCountWnd.h"

#include <cstdint>

class CTalkWindow;
class CUITalkYesNoWnd;
class CUICampShop;

// The keeper of the camp shop's current counter: its entry of the camp's keeper table,
// the unit talked to, and its notice on the camp field's marker layer.
class CCampShopKeeper final : public IShopKeeper {
public:
    explicit CCampShopKeeper(const CUICampShop& shop) : m_shop(shop) {}
    std::int32_t GetSpeaker() const override;
    std::uint32_t GetUnit() const override;
    void RemoveShopNotice() override;
    void PlayMotion(std::int32_t motion) override;

private:
    const CUICampShop& m_shop;
};

class CUICampShop {
public:
    static constexpr std::int32_t kModules = 11;
    enum Module : std::int32_t {
        kWeapon = 0,
        kGuard = 1,
        kChurch = 2,
        kPost = 3,
        kMedal = 4,
        kBar = 5,
        kQuest = 6,
        kCommendation = 7,
        kAlchemist = 8,
        kShrine = 9,
        kTheater = 10,
    };

    static constexpr std::int32_t kMaxCount = 99;

    CUICampShop();
    // The keeper it installed is taken out again.
    ~CUICampShop();
    CUICampShop(const CUICampShop&) = delete;
    CUICampShop& operator=(const CUICampShop&) = delete;
    // The unit of the keeper talked to, for the counters that start a conversation
    // (536: none).
    void SetKeeperUnit(std::uint32_t unit) { keeperUnit = unit; }
    // The camp's message window and yes/no window, which the modules talk through.
    void Attach(CTalkWindow* messageWindow, CUITalkYesNoWnd* yesNo);
    void Init();
    // The open windows closed first, then Init.
    void Reset();
    void Term();

    // Any index outside 0-10 starts the weapon shop, but the index is kept as given.
    void StartModule(std::int32_t index);
    // The index stays: the camp reads it afterwards to free the keeper's unit.
    void LeaveModule();
    // The gold panel while a list that costs or pays gold is up, the current counter's
    // detail view (in its model view), then the counter's own front.
    void Draw();
    void DrawGoldPanel();
    // The church made current for a visit the camp was asked for, without its entry.
    void StartRequestedChurchVisit(std::int32_t kind);

    static void ForwardMenuDecided(void* context, std::int32_t value);
    static void ForwardMenuCancelled(void* context, std::int32_t value);
    static void ForwardCountDecided(void* context, std::int32_t count);
    static void ForwardYesNoDecided(void* context, bool yes);

    CUIShopModuleBase* GetCurrentModule() const { return m_current; }
    std::int32_t GetCurrentModuleIndex() const { return m_currentIndex; }
    CUIShopModuleBase* GetModule(std::int32_t index);
    CTalkWindow* GetMessageWindow() const { return m_messageWindow; }
    CUIShopModuleChurch& GetChurch() { return m_church; }

    // The windows and panels the counters share. The mail list and the two detail
    // views join them with their counters.
    // The gold box, shown while the goods list or the character select is up.
    SAmountBox goldPanel;
    float goldPanelPoint[2] = {1456.0f, 32.0f};
    std::uint32_t goldValue = 0;
    CLetterView letterView;
    // What the modules reach of the windows here, and the detail views' records.
    ShopShared shared;
    // The parameter window is built before the goods list and goes after it.
    CMenuShopEquipParam parameterWindow;
    CMenuShopWeapon goodsList;
    CMenuShopEquipSelect characterSelect;
    CUIEquipPriceConfirmWnd priceConfirm;
    CUIShopCountWnd countWindow;
    // The selected goods shown large while a counter's model view is on.
    SItemDetailRecord equipmentDetail;
    SMaterialDetailRecord materialDetail;
    std::uint32_t keeperUnit = 536;

private:
    void BindYesNo();
    void ClearYesNoCallback();
    static void CountWindowNotified(void* context);
    static void YesNoNotified(void* context);

    CTalkWindow* m_messageWindow = nullptr;
    CUITalkYesNoWnd* m_yesNo = nullptr;
    std::int32_t m_currentIndex = -1;
    CUIShopModuleBase* m_current = nullptr;
    CCampShopKeeper m_keeper{*this};
    // The detail views' guard, accessory and item pictures.
    CGoodsPictureHold m_pictures;
    // In the order the camp lays them out (the medal exchange before the post office).
    CUIShopModuleWeapon m_weapon;
    CUIShopModuleGuard m_guard;
    CUIShopModuleChurch m_church;
    CUIShopModuleMedal m_medal;
    CUIShopModulePost m_post;
    CUIShopModuleBar m_bar;
    CUIShopModuleQuest m_quest;
    CUIShopModuleCommendation m_commendation;
    CUIShopModuleAlchemist m_alchemist;
    CUIShopModuleShrine m_shrine;
    CUIShopModuleTheater m_theater;
};
