#pragma once
// The program-wide pool menus take their value records from, beside the list element
// pool: its owner (a screen, the battle scene) creates it when it starts and destroys
// it when it ends; a sub-pool is a stretch a screen rewinds before re-creating a menu.
#include "game/ui/list/ListCtrl.h"

#include <cstdint>

// False when the heap has no room: there is no pool then.
bool CreateMenuValuePool(std::uint32_t n);
void DestroyMenuValuePool();
void SetMenuValueSubPoolMode(bool on);
void OpenMenuValueSubPool(std::uint32_t n);
void CloseMenuValueSubPool();
void RewindMenuValueSubPool();
// n records set to {0, -1}: from the sub-pool in sub-pool mode while it has room, else
// from the pool; null when neither has room.
MenuValueRecord* TakeMenuValueRecords(std::uint32_t n);
// A stretch of records an owner keeps itself, put in the sub-pool's place with its
// routing mode; answers the one it replaced, for the owner to put back.
struct SMenuValueSubPool {
    MenuValueRecord* base = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t used = 0;
    bool mode = false;
};
SMenuValueSubPool ExchangeMenuValueSubPool(const SMenuValueSubPool& next);
std::uint32_t GetMenuValuePoolCapacity();
std::uint32_t GetMenuValuePoolUsed();
