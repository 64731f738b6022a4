#pragma once
// The battle's rewards: a reward table's roll into reward items, the drops a defeated
// unit leaves in the reward manager, and the grant of an item to the unit credited
// with it. The roll and the commit to the save data are registered as the data
// tables' reward hooks for the whole run (quests and the post office use them too).
#include "engine/math/MathTypes.h"
#include "game/data/RewardItem.h"

#include <cstdint>

// The contents record's reward set up into the item; false when the record is missing,
// its kind has no set-up or a value lies outside the kind's limits.
bool SetupRewardItem(CRewardItem* item, std::int32_t contentsId);
// Up to kMaxRewardResults items; bonusRates (six words) may be null.
std::uint32_t RollBattleRewardTable(std::int32_t tableId, CRewardItem* out, const std::int32_t* bonusRates);
// Fills the producer fields and places the drop, or grants at once; true only when a
// monster was spawned.
bool SpawnRewardDrop(CRewardItem* item, std::uint32_t unitSlot, const Vector4& position, float facing, bool allowDrop,
                     std::int32_t sourceValue, std::uint8_t forced, std::int8_t flagIndex);
// Registers the item as a drop in the reward manager; false when granted at once or
// when the manager is full.
bool PlaceRewardDrop(CRewardItem* item, const Vector4& position, float facing);
// Counts pickups down; true when the last one granted the item and freed its slot.
bool CollectRewardDrop(CRewardItem* item, std::int32_t pieces);
bool ReleaseRewardDrop(CRewardItem* item);
// What the battle's drops came to, for its closing log line: drops placed in the reward
// manager (money and its coins, other rewards) and rewards granted at once instead (the
// battle stopped, or a reward without a look). Reset with the battle world.
struct SRewardDropCounts {
    std::uint32_t moneyDrops;
    std::uint32_t coins;
    std::uint32_t itemDrops;
    std::uint32_t grantedAtOnce;
};
SRewardDropCounts GetRewardDropCounts();
void ResetRewardDropCounts();
// The kind's grant in battle to the unit slot.
bool GrantRewardItem(CRewardItem& item, std::uint32_t unitSlot, const CUnitKey& key, std::int16_t nameIndex);
// The table's entries that set up as items (ids below 150), and the drop looks 0..99 its
// entries may show; each writes at most eight and answers the count.
std::uint32_t ListRewardTableItemIds(std::int32_t tableId, std::uint16_t* out);
std::uint32_t ListRewardTableDropLooks(std::int32_t tableId, std::int16_t* out);
// The monster memo: up to five monsters seen dropping each item, and for the first two
// items of a monster's table whether they were found.
void RecordItemDropper(std::uint32_t itemId, std::uint32_t monsterId);
void RecordMonsterDropFound(std::uint32_t itemId, std::uint32_t monsterId);
// What the monster list shows of a monster's drops: the normal-bag items of its first
// reward table in order, each known once found (its memo bit for the first two, the
// item's obtained bit past them).
struct SMonsterDropList {
    static constexpr std::uint32_t kEntries = 8;
    std::uint16_t itemIds[kEntries];
    bool known[kEntries];
    std::uint32_t count;
};
void BuildMonsterDropList(std::uint32_t monsterId, SMonsterDropList* out);
// The kind's commit to the save data; the registered grant hook.
std::int32_t CommitRewardItem(CRewardItem& item);
// Whether the save data has room for the item (a stack or free entry for items of the
// normal bag, free equipment entries for equipment pieces); false for no kind. A table
// is rolled without bonus rates and every item it gives must fit.
bool CanReceiveRewardItem(const CRewardItem& item);
bool CanReceiveRewardTable(std::int32_t tableId);
// Registers the roll and the commit as the data tables' reward hooks.
void RegisterBattleRewardHooks();
void UnregisterBattleRewardHooks();
