#pragma once
// The sort callbacks the menus' lists install, and two small value mappers of the
// same lists. Each callback takes two list entries and answers true when the first
// belongs after the second (the list swaps them then), which gives ascending order.
//
// An entry is an item reference {kind, id}; for the quest, mail and monster lists a
// record of the same layout whose second word is the list value (a quest id, a quest
// progress slot, a mailbox index or a monster catalogue entry). A missing table, record
// or entry never fails a comparison: it counts as the empty name, number 0 or id -1.
//
// Several orders are no strict weak order (text order never answers 0 for two equal
// Latin-script names; the quest-slot state order decides only one pair of states), so
// lists sort with the list's comb sort, never std::sort.
#include <cstdint>

struct ItemRef;

// Monster catalogue entries (the value is the entry's index).
bool CompareMemoByName(const void* a, const void* b);
bool CompareMemoByNumber(const void* a, const void* b); // false when either entry is missing
bool CompareMemoByNumberSafe(const void* a, const void* b);
bool CompareMemoByDefeats(const void* a, const void* b);
bool CompareMemoByNameThenNumber(const void* a, const void* b);

// The goods collection's lists of item references.
bool CompareAccessoriesByName(const void* a, const void* b);
bool CompareAccessoriesByNumber(const void* a, const void* b);
bool CompareItemsByNameGoods(const void* a, const void* b);
bool CompareItemsByNumberGoods(const void* a, const void* b);
bool CompareArmsByName(const void* a, const void* b);
bool CompareArmsByClass(const void* a, const void* b);
bool CompareStoredEquipment(const void* a, const void* b);

// Quests (the value is the quest id) and quest progress slots (the slot index).
bool CompareQuestsByNumber(const void* a, const void* b);
bool CompareQuestsNewFirst(const void* a, const void* b);
bool CompareQuestSlotsByNumber(const void* a, const void* b);
bool CompareQuestSlotsByState(const void* a, const void* b);
bool CompareQuestsByName(const void* a, const void* b);

// Mail (the value is the mailbox index).
bool CompareMailBySender(const void* a, const void* b);
bool CompareMailByState(const void* a, const void* b);
// Swaps equal values too, so only for lists whose values are unique: two equal
// values would be swapped on every pass and the comb sort would never end.
bool CompareValueAscending(const void* a, const void* b);

// The shop's goods lists: medal exchange records (the value is the record id) and
// item references.
bool CompareExchangeByName(const void* a, const void* b);
bool CompareExchangeByPrice(const void* a, const void* b);
bool CompareExchangeByClass(const void* a, const void* b);
bool CompareRefsByPrice(const void* a, const void* b);
bool CompareRefsByPriceGroup(const void* a, const void* b);
bool CompareRefsByKindThenColour(const void* a, const void* b);
bool CompareStoredRefsByColour(const void* a, const void* b);

// Item and skill lists of the bag, shop, alchemy and status menus (skills: the value
// is the skill id).
bool CompareSkillsByName(const void* a, const void* b);
bool CompareSkillsBySortNumber(const void* a, const void* b);
bool CompareItemsByName(const void* a, const void* b);
bool CompareItemsBySortNumber(const void* a, const void* b);
bool CompareAccessoriesBySortNumber(const void* a, const void* b);
bool CompareRecipesBySortNumber(const void* a, const void* b);
bool CompareEquipmentBySortNumber(const void* a, const void* b);

// Sorts the first count (at most 1024) entries in place as a list sorts its items: the
// comb sort through the callback, each name ranked once. For menus that keep their
// entries in an array of their own.
void SortItemRefs(ItemRef* entries, std::uint32_t count, bool (*after)(const void*, const void*));

// A manual page 0..42 to its group 0..5; any other page to group 0.
std::int32_t ManualPageGroup(std::int32_t page);
// A resolution setting 0..6 as it stands; anything else as the largest resolution that
// fits the desktop.
std::uint32_t ResolutionSettingToIndex(std::int32_t setting);
