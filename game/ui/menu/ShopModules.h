#pragma once
// The camp's eleven counters. Until each counter's own visit is built it runs the
// base greeting-and-farewell flow with no message of its own, so a visit ends within
// a few updates and hands the field back.
#include "game/ui/menu/AlchemistShop.h"
#include "game/ui/menu/PostOffice.h"
#include "game/ui/menu/MedalExchange.h"
#include "game/ui/menu/ShopModuleBase.h"
#include "game/ui/menu/ShrineShop.h"
#include "game/ui/menu/TheaterShop.h"
#include "game/ui/menu/WeaponShop.h"

#include <cstdint>


class CUIShopModuleChurch : public CUIShopModuleBase {
public:
    static constexpr std::int32_t kRequestedVisitState = 79;
    static constexpr std::int32_t kOutcomeState = 82;

    void ShowStateMessage() override {}
    // The requested visit and the outcome run the greeting flow until the church's own
    // states exist, so a requested visit still ends.
    void Step() override;
    // Called right after Start for a visit the camp was asked for, so the entry state
    // never runs: kind 0 the requested visit, 1 and 2 the outcome without and with its
    // flag; any other kind changes nothing.
    void BeginRequestedVisit(std::int32_t kind);

    std::uint8_t requestedVisit = 0;
    std::uint8_t outcome = 0;
};

class CUIShopModuleBar : public CUIShopModuleBase {
public:
    void ShowStateMessage() override {}
};
class CUIShopModuleQuest : public CUIShopModuleBase {
public:
    void ShowStateMessage() override {}
    void Term() { owner = nullptr; }
};
class CUIShopModuleCommendation : public CUIShopModuleBase {
public:
    void ShowStateMessage() override {}
    void Term() { owner = nullptr; }
};
