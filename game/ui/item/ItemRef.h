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

struct ItemRef {
    std::uint32_t kind;
    std::int32_t id; // negative: none
};

// A stored piece's id: 999 x bag index + entry index; only bag 1 (the equipment bag)
// holds pieces.
constexpr std::int32_t kStoredPieceIdsPerBag = 999;

// The base reference of a stored piece ({0, -1} first) and the piece's bonus count
// (0..3); -1 (out left {0, -1}) unless the reference is a kind-5 id of the equipment bag
// whose entry exists in the current game data. An entry of another kind byte leaves
// out at {0, -1} but still answers its bonus count.
std::int32_t ResolveStoredEquipment(ItemRef* out, const ItemRef* ref);
