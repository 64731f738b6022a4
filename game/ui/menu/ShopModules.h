#pragma once
// The camp's eleven counters. Until each counter's own visit is built it runs the
// base greeting-and-farewell flow with no message of its own, so a visit ends within
// a few updates and hands the field back.
#include "game/ui/menu/BarShop.h"
#include "game/ui/menu/CommendationCounter.h"
#include "game/ui/menu/ChurchShop.h"
#include "game/ui/menu/PostOffice.h"
#include "game/ui/menu/QuestCounter.h"
#include "game/ui/menu/MedalExchange.h"
#include "game/ui/menu/ShopModuleBase.h"
#include "game/ui/menu/ShrineShop.h"
#include "game/ui/menu/TheaterShop.h"
#include "game/ui/menu/WeaponShop.h"

#include <cstdint>


class CUIShopModuleAlchemist : public CUIShopModuleBase {
public:
    void ShowStateMessage() override {}
    void Term() { owner = nullptr; }
};
