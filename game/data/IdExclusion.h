#pragma once
// Per-id exclusion flags of six id kinds. Trophy requests and collection statistics
// skip an excluded id. Only the application data's initialisation touches them (it
// clears them), so nothing is excluded in practice; the arrays stay readable for the
// code that walks them directly.
#include <cstdint>

extern std::uint8_t g_monsterExclusionFlags[200];
extern std::uint8_t g_weaponExclusionFlags[200];
extern std::uint8_t g_guardExclusionFlags[50];
extern std::uint8_t g_accessoryExclusionFlags[100];
extern std::uint8_t g_itemExclusionFlags[150];
extern std::uint8_t g_questExclusionFlags[150];

void ClearIdExclusionFlags();
// False for ids outside the array.
bool IsMonsterExcluded(std::int32_t monsterId);
bool IsQuestExcluded(std::int32_t questId);
bool IsWeaponExcluded(std::int32_t weaponId);
bool IsGuardExcluded(std::int32_t guardId);
bool IsAccessoryExcluded(std::int32_t accessoryId);
bool IsItemExcluded(std::int32_t itemId);
