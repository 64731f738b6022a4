#pragma once
// The contract every camp counter builds on: a small state machine that writes the
// state it wants next and switches at the start of the following update, so a state
// is entered once however often its step asks for it. The camp shop owns the modules,
// binds them to itself and runs the one current module each frame.
#include <cstdint>

class CTalkWindow;
class CUICampShop;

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

protected:
    CTalkWindow* MessageWindow() const;
};

// The camp's message window as the modules reach it through their owner; the camp
// shop, which lives above this folder, installs the answer (null: no window, and the
// default flow does not wait).
using ShopMessageWindowOf = CTalkWindow* (*)(CUICampShop* owner);
void SetShopMessageWindowOf(ShopMessageWindowOf of);
