#pragma once
// The camp's eleven counters, for the camp shop that owns one of each.
#include "game/ui/menu/BarShop.h"
#include "game/ui/menu/CommendationCounter.h"
#include "game/ui/menu/ChurchShop.h"
#include "game/ui/menu/AlchemistShop.h"
#include "game/ui/menu/PostOffice.h"
#include "game/ui/menu/QuestCounter.h"
#include "game/ui/menu/MedalExchange.h"
#include "game/ui/menu/ShopModuleBase.h"
#include "game/ui/menu/ShrineShop.h"
#include "game/ui/menu/TheaterShop.h"
#include "game/ui/menu/WeaponShop.h"
