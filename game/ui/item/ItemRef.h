#pragma once
// The item reference: the one small value shops, bags, reward lists and the text's
// grammar tags name a thing the player can hold by. A stored piece (kind 5) is one
// entry of the equipment bag; it resolves to the weapon, guard or accessory it is.
#include <cstdint>

enum ItemRefKind : std::uint32_t {
    kItemRefNone = 0,
    kItemRefWeapon = 1,
    kItemRefGuard = 2,
    kItemRefAccessory = 3,
    kItemRefItem = 4,
    kItemRefStoredPiece = 5,
    kItemRefRecoverStone = 6,
    kItemRefRecipe = 7,
    kItemRefMedals = 8,
    kItemRefCostume = 9,
};

// A trivial record: the menus' value records are copied into it bytewise, so "none"
// is spelled {kItemRefNone, -1} where one is made.
struct ItemRef {
    std::uint32_t kind;
    std::int32_t id; // negative: none
};

// A stored piece's id: 999 x bag index + entry index; only bag 1 (the equipment bag)
// holds pieces.
constexpr std::int32_t kStoredPieceIdsPerBag = 999;

// A stored piece of bag `type` (0..2), entry `index` (0..998); any other pair names
// no piece and gets id -1.
constexpr ItemRef MakeStoredPieceRef(std::uint32_t type, std::uint32_t index) {
    return {kItemRefStoredPiece, type < 3 && index < 999u ? static_cast<std::int32_t>(type) * kStoredPieceIdsPerBag +
                                                                static_cast<std::int32_t>(index)
                                                          : -1};
}
// The bag and entry of a stored piece; both -1 for anything else or a piece of no id.
constexpr void SplitStoredPiece(const ItemRef& ref, std::int32_t* type, std::int32_t* index) {
    const bool piece = ref.kind == kItemRefStoredPiece && ref.id >= 0;
    *type = piece ? ref.id / kStoredPieceIdsPerBag : -1;
    *index = piece ? ref.id % kStoredPieceIdsPerBag : -1;
}
// The id when the reference is of that kind, else -1.
constexpr std::int32_t ItemRefIdAs(const ItemRef& ref, std::uint32_t kind) { return ref.kind == kind ? ref.id : -1; }
constexpr bool IsWeaponOrGuardRef(const ItemRef& ref) {
    return ref.kind == kItemRefWeapon || ref.kind == kItemRefGuard;
}
constexpr bool IsEquipmentRef(const ItemRef& ref) {
    return ref.kind == kItemRefWeapon || ref.kind == kItemRefGuard || ref.kind == kItemRefAccessory;
}

// The base reference of a stored piece ({0, -1} first) and the piece's bonus count
// (0..3); -1 (out left {0, -1}) unless the reference is a kind-5 id of the equipment bag
// whose entry exists in the current game data. An entry of another kind byte leaves
// out at {0, -1} but still answers its bonus count.
std::int32_t ResolveStoredEquipment(ItemRef* out, const ItemRef* ref);

struct CBagItem;
struct CBagBonusSlot;

// Every query below answers neutrally (0, -1, false, {0, -1}, the empty text) for a
// null reference, an id its kind does not hold, a missing table or no game data.
// The "Resolved" forms, and those marked "resolves", answer for a stored piece's base
// reference (and as for kind 0 when it does not resolve).

// Stored pieces.
void GetStoredPieceItem(CBagItem* out, const ItemRef* ref);
bool StoredPieceHasBonus(std::uint32_t entryIndex);
void GetStoredPieceLastBonus(CBagBonusSlot* out, const ItemRef* ref);
std::int32_t ListStoredPiecesOfAccessory(ItemRef* out, std::int32_t capacity, const ItemRef* accessory);
// The other entries of a stored piece's bag holding the same thing; never the piece.
std::int32_t ListTwinPieces(ItemRef* out, std::int32_t capacity, const ItemRef* piece);
std::int32_t ListStoredAccessoriesWithTwins(ItemRef* out, std::int32_t capacity);
bool HasEquipmentBagRoom();

// Holding, adding and removing.
std::int32_t GetItemRefHeldCount(const ItemRef* ref);
std::int32_t GetItemRefHeldCountResolved(const ItemRef* ref);
// Adds (delta >= 1) or removes (delta < 0; one piece for a stored piece); the changed
// bag entry index or -1. A delta of 0 changes nothing.
std::int32_t ChangeItemRefCount(const ItemRef* ref, std::int32_t delta);
void ItemRefFromBagItem(ItemRef* out, const CBagItem* item);

// Prices, values and tests (resolve, unless said).
std::int32_t GetItemRefPrice(const ItemRef* ref);
std::int32_t GetItemRefSellPrice(const ItemRef* ref);
std::int32_t GetItemRefWeaponAttack(const ItemRef* ref);
std::int32_t GetItemRefGuardDefence(const ItemRef* ref);
std::int32_t GetGuardRefDefence(const ItemRef* ref); // kind 2 only
// 0 first weapon slot, 1 second (category-0 weapons), 2 guard, -1 none.
std::int32_t GetItemRefEquipSlot(const ItemRef* ref);
std::int32_t GetBaseItemRefEquipSlot(const ItemRef* ref); // does not resolve: -1 for kind 5
bool IsItemRefFirstSlotWeapon(const ItemRef* ref);
bool IsItemRefSecondSlotWeapon(const ItemRef* ref);
bool IsItemRefGuard(const ItemRef* ref);
bool IsItemRefAccessory(const ItemRef* ref);
bool IsItemRefRare(const ItemRef* ref); // does not resolve
bool IsItemRefRareResolved(const ItemRef* ref);
std::int32_t GetWeaponMarkKind(std::int32_t weaponId);
std::int32_t GetGuardMarkKind(std::int32_t guardId);
bool IsMaterialItem(std::int32_t itemId);
bool IsImportantItem(std::int32_t itemId);

// Names and texts, into a caller buffer; each answers the bytes written.
std::uint32_t FormatItemRefName(char* buffer, std::uint32_t length, const ItemRef* ref);
std::uint32_t FormatBaseItemRefName(char* buffer, std::uint32_t length, const ItemRef* ref);
std::uint32_t FormatBagItemName(char* buffer, std::uint32_t length, const CBagItem* item);
std::uint32_t FormatAccessoryNameWithBonusCount(char* buffer, std::uint32_t length, std::int32_t accessoryId,
                                                std::int32_t bonusCount);
const char* GetItemRefNameText(const ItemRef* ref); // resolves
const char* GetItemRefDescription(const ItemRef* ref);
const char* GetItemRefDescriptionResolved(const ItemRef* ref);
const char* GetItemRefBonusName(const ItemRef* ref); // resolves
// 1 with the thing's table bonus (weapon, accessory, recipe), else 0; resolves.
std::int32_t GetItemRefBonus(const ItemRef* ref, std::int32_t* value, bool* whole);

// The new and seen marks (stored pieces read their bag entry; none resolves).
bool GetItemRefNewMark(const ItemRef* ref);
bool GetItemRefSeenMark(const ItemRef* ref);
void SetItemRefNewMark(const ItemRef* ref, bool on);
void SetItemRefSeenMark(const ItemRef* ref, bool on);

std::int32_t GetEquipmentBagCapacity();
std::int32_t CountEquipmentBagEntries();
std::int32_t GetMaterialBagCapacity();
std::int32_t CountMaterialBagEntries();
