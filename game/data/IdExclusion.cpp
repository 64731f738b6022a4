/*
 * Keeps one flag byte per id for six kinds of game data and answers whether an id's byte is
 * nonzero. The six queries share one bounds-checked lookup, and one function zeroes all the
 * arrays.
 */
#include "game/data/IdExclusion.h"

#include <cstring>

std::uint8_t g_monsterExclusionFlags[200];
std::uint8_t g_weaponExclusionFlags[200];
std::uint8_t g_guardExclusionFlags[50];
std::uint8_t g_accessoryExclusionFlags[100];
std::uint8_t g_itemExclusionFlags[150];
std::uint8_t g_questExclusionFlags[150];

void ClearIdExclusionFlags() {
    std::memset(g_monsterExclusionFlags, 0, sizeof g_monsterExclusionFlags);
    std::memset(g_weaponExclusionFlags, 0, sizeof g_weaponExclusionFlags);
    std::memset(g_guardExclusionFlags, 0, sizeof g_guardExclusionFlags);
    std::memset(g_accessoryExclusionFlags, 0, sizeof g_accessoryExclusionFlags);
    std::memset(g_itemExclusionFlags, 0, sizeof g_itemExclusionFlags);
    std::memset(g_questExclusionFlags, 0, sizeof g_questExclusionFlags);
}

namespace {

// N is deduced from the array, so the bound follows its declared size. The unsigned cast turns -1
// into 4294967295, which fails the same test as an id that is too large, and the array is read
// only after that test passes.
template <std::uint32_t N>
bool Flag(const std::uint8_t (&flags)[N], std::int32_t id) {
    return static_cast<std::uint32_t>(id) < N && flags[id] != 0;
}

} // namespace

bool IsMonsterExcluded(std::int32_t monsterId) { return Flag(g_monsterExclusionFlags, monsterId); }
bool IsQuestExcluded(std::int32_t questId) { return Flag(g_questExclusionFlags, questId); }
bool IsWeaponExcluded(std::int32_t weaponId) { return Flag(g_weaponExclusionFlags, weaponId); }
bool IsGuardExcluded(std::int32_t guardId) { return Flag(g_guardExclusionFlags, guardId); }
bool IsAccessoryExcluded(std::int32_t accessoryId) { return Flag(g_accessoryExclusionFlags, accessoryId); }
bool IsItemExcluded(std::int32_t itemId) { return Flag(g_itemExclusionFlags, itemId); }
