#pragma once
// The contract every camp counter builds on: a small state machine that writes the
// state it wants next and switches at the start of the following update, so a state
// is entered once however often its step asks for it. The camp shop owns the modules,
// binds them to itself and runs the one current module each frame.
#include "game/ui/item/ItemRef.h"

#include <cstdint>

class CMenuShopWeapon;
class CPartWindow;
class CUIEquipPriceConfirmWnd;
class IShopKeeper;
class CTalkWindow;
class CUICampShop;
class CUITalkYesNoWnd;
class CUIShopCountWnd;
class CMenuShopEquipSelect;
class CMenuShopEquipParam;
struct ShopShared;

class CUIShopModuleBase {
public:
    static constexpr std::int32_t kNone = -1;
    static constexpr std::int32_t kEntryState = 2;
    static constexpr std::uint32_t kNoWeapon = 0xFFFFFFFFu;

    CUIShopModuleBase() = default;
    virtual ~CUIShopModuleBase() = default;
    CUIShopModuleBase(const CUIShopModuleBase&) = delete;
    CUIShopModuleBase& operator=(const CUIShopModuleBase&) = delete;

    // The per-frame step of the current state; the base is the greeting-and-farewell
    // flow through the camp's message window (2, 0, 1, 3, finished).
    virtual void Step();
    virtual void OnEnterState() {}
    virtual void OnLeaveState() {}
    virtual void Draw(std::int32_t /*argument*/) {}
    virtual void DrawFront() {}
    virtual void ShowStateMessage() = 0;
    // The result is ignored by every caller.
    virtual bool Start(std::int32_t /*argument*/) { return true; }
    virtual void End() {}
    virtual void OnMenuDecided(std::int32_t /*value*/) {}
    virtual void OnMenuCancelled(std::int32_t /*value*/) {}
    virtual void OnCountDecided(std::int32_t /*count*/) {}
    virtual void OnYesNoDecided(bool /*yes*/) {}

    // Binds the module to its camp shop: state none, timer, countdown and flags clear.
    void Init(CUICampShop* owner);
    // Switch, message on a switch, step, timer.
    void Update();
    bool IsActive() const { return state >= 0 || nextState >= 0; }
    void RequestState(std::int32_t s) { nextState = s; }

    // The selected goods shown large: the weapon's model through the exhibition and the
    // camp shop's detail view, the goods list hidden but still registered.
    void SetModelView(bool on);
    // Each frame of the model view: the list driven while hidden, the detail view and
    // the model following its cursor.
    void StepModelView();
    // A new weapon's model is begun only once the previous one has ended.
    void FollowModelSelection();

    std::int32_t state = kNone;
    std::int32_t nextState = kNone;
    std::uint32_t stateTimer = 0;
    std::int32_t modelViewStep = -1;
    std::uint32_t shownWeaponId = kNoWeapon;
    std::uint8_t noRestart = 0;
    CUICampShop* owner = nullptr;
    std::int32_t countdown = 0;
    std::uint8_t waiting = 0;
    std::uint8_t modelView = 0;

    // A counter's introduction mark (a bit of a game-data word): true on the first visit
    // of a save, the mark set then.
    static bool TakeIntroductionMark(std::uint32_t& word, std::uint32_t bit) {
        if ((word & bit) != 0) return false;
        word |= bit;
        return true;
    }

protected:
    CTalkWindow* MessageWindow() const;
    // The farewell's end: the text box cleared and the window closing, then state 3,
    // which finishes the visit once the window is idle.
    void CloseFarewell();
    void StepFarewellEnd();
    ShopShared* Shared() const;
    // The current page typed out whole, and confirmed by the player; both true without
    // a message window, so no flow waits on a window that is not there.
    bool PageShown() const;
    bool PageConfirmed() const;
    // Story flag n of the current game data (false without one).
    static bool IsStoryFlagSet(std::uint32_t flag);
    // A counter's introduction bit in progress word 0: true only the first time asked,
    // when the bit is set (false without game data).
    static bool TakeIntroduction(std::uint32_t bit);
    // The farewell (1: once confirmed the window lets go) and the leaving (3: over once
    // the window is idle); false in any other state.
    bool StepFarewell();
    // The keeper of the counter being visited (null: none installed).
    IShopKeeper* Keeper() const;
    // -1 without a keeper.
    std::int32_t KeeperSpeaker() const;
    // The keeper's shop notice goes as the visit begins; a story notice stays.
    void RemoveKeeperShopNotice() const;
    void PlayKeeperMotion(std::int32_t motion) const;
};

// The save's word of counter introductions already given (one bit a counter); null
// without game data.
std::uint32_t* CounterIntroFlags();

// The camp's message window as the modules reach it through their owner; the camp
// shop, which lives above this folder, installs the answer (null: no window, and the
// default flow does not wait).
using ShopMessageWindowOf = CTalkWindow* (*)(CUICampShop* owner);
void SetShopMessageWindowOf(ShopMessageWindowOf of);

// The camp shop's shared goods list and parameter window and the records its detail
// views show, as the modules reach them through their owner; installed like the
// message window.
struct ShopShared {
    CMenuShopWeapon* goodsList = nullptr;
    CUITalkYesNoWnd* yesNo = nullptr;
    CUIShopCountWnd* countWindow = nullptr;
    CMenuShopEquipSelect* characterSelect = nullptr;
    CMenuShopEquipParam* parameterWindow = nullptr;
    CUIEquipPriceConfirmWnd* priceConfirm = nullptr;
    // The camp shop's gold panel: the value it shows and where it stands.
    std::uint32_t* goldValue = nullptr;
    float* goldPanelPoint = nullptr;
    ItemRef equipmentDetailItem = {kItemRefNone, -1};
    std::int32_t itemDetailId = -1;
};
using ShopSharedOf = ShopShared* (*)(CUICampShop* owner);
void SetShopSharedOf(ShopSharedOf of);

// The exhibition as the model view drives it; the application installs it (none: no
// model is shown and the exhibition counts as idle).
struct ShopExhibitionOps {
    void (*beginWeapon)(std::int32_t weaponId);
    void (*end)();
    void (*reset)();
    bool (*isBusy)();
    // -1 none, else 0..2; the state 1 running, 3 ended.
    std::int32_t (*mode)();
    std::int32_t (*state)();
    // The exhibition's frame, run by the counter while it has a mode.
    void (*update)();
    // A character presented holding a weapon (-1: the character alone) in an equipment
    // slot.
    void (*beginWearer)(std::int32_t familyId, std::int32_t weaponId, std::int32_t slot);
};
void SetShopExhibitionOps(const ShopExhibitionOps* ops);
// No mode, or ended.
bool IsShopExhibitionIdle();
// A mode (0..2) is set, ended or not.
bool IsShopExhibitionRunning();
void BeginShopWeaponModel(std::int32_t weaponId);
void BeginShopWearer(std::int32_t familyId, std::int32_t weaponId, std::int32_t slot);
void EndShopExhibition();
void ResetShopExhibition();
// The exhibition's frame while it has a mode.
void UpdateShopExhibition();
