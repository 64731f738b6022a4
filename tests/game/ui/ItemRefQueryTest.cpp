// The item reference queries over one fixture game data: id arithmetic of stored
// pieces, held counts, adding and removing, prices, slots, rarity and marks.
#include "game/data/BagSaveData.h"
#include "game/ui/item/ItemRef.h"
#include "tests/game/ui/QueryFixture.h"

namespace querytest {

// Runs the item reference queries against the game data the fixture supplies, with each test first
// storing the pieces, items or counters it needs. A reference is a kind and an id; for most kinds
// the id names a table record, while a stored piece's id names a bag and an entry in it. Queries
// that resolve a stored piece read that entry and go on with the base kind and id found there, so
// their answers depend on what was put in the bag before.
class ItemRefQueryTest : public QueryFixture {};

// The quotient selects the bag and the remainder the entry: 0 is the material bag, 1 the equipment
// bag, 2 the important bag. So 1001 is 1 * 999 + 2, equipment entry 2. Only the equipment bag
// holds pieces that resolve here.
TEST_F(ItemRefQueryTest, StoredPieceIdsDecodeByDivisionBy999) {
    ASSERT_EQ(PutPiece(CBagItem::kWeapon, 1), 0);
    ASSERT_EQ(PutPiece(CBagItem::kWeapon, 1), 1);
    ASSERT_EQ(PutPiece(CBagItem::kAccessory, 7), 2);
    Equipment().GetEntry(2)->item.SetBonus(0, 4, 10);
    Equipment().GetEntry(2)->item.SetBonus(1, 9, 20);
    struct Case {
        ItemRef ref;
        // Entry 0 is one of two weapons with id 1, so its resolved count is 2, not 1.
        std::int32_t heldResolved; // every piece of the base id
        std::int32_t lastBonusType;  // 0xFF: none
    } cases[] = {
        {{kItemRefStoredPiece, 999}, 2, 0xFF},      // entry 0
        {{kItemRefStoredPiece, 1001}, 1, 9},        // entry 2: the highest used slot
        {{kItemRefStoredPiece, 998}, 0, 0xFF},      // the material bag's last entry
        {{kItemRefStoredPiece, 1998}, 0, 0xFF},     // the important bag
        {{kItemRefStoredPiece, -1}, 0, 0xFF},
        {{kItemRefStoredPiece, -998}, 0, 0xFF},     // -998 / 999 is 0 in signed division, still refused
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetItemRefHeldCountResolved(&c.ref), c.heldResolved) << c.ref.id;
        EXPECT_EQ(GetItemRefHeldCount(&c.ref), 0) << "kind 5 itself holds nothing " << c.ref.id;
        CBagBonusSlot last{};
        GetStoredPieceLastBonus(&last, &c.ref);
        EXPECT_EQ(last.type, c.lastBonusType) << c.ref.id;
    }
    // Takes the bare equipment entry index, without the 999 added in a reference id. Index 999 is
    // one past the last entry, 998, and must answer false.
    EXPECT_FALSE(StoredPieceHasBonus(0));
    EXPECT_TRUE(StoredPieceHasBonus(2));
    EXPECT_FALSE(StoredPieceHasBonus(999));
}

TEST_F(ItemRefQueryTest, HeldCountsByKind) {
    PutPiece(CBagItem::kGuard, 5);
    block->materialBag.AddItem(10, 7);
    block->importantBag.AddItem(11, 2);
    block->medals = 321;
    // Recipes are held as bits, number 6 being bit 6 of the first word, so a recipe's count is 0
    // or 1.
    block->recipeSet[0] = 1u << 6;
    // Medals read the counter only for id 0; id 5 answers 1 whatever the counter holds. Items 10
    // and 11 lie in different bags, and the query picks the bag from the item's own record.
    struct Case {
        ItemRef ref;
        std::int32_t held;
    } cases[] = {
        {{kItemRefGuard, 5}, 1},       {{kItemRefGuard, 50}, 0},   {{kItemRefItem, 10}, 7},
        {{kItemRefItem, 11}, 2},       {{kItemRefItem, 12}, 0},    // storage class 2: no bag
        {{kItemRefItem, 150}, 0},      {{kItemRefRecoverStone, 8}, 1}, {{kItemRefRecipe, 6}, 1},
        {{kItemRefRecipe, 5}, 0},      {{kItemRefMedals, 0}, 321}, {{kItemRefMedals, 5}, 1},
        {{kItemRefCostume, 3}, 0},     {{kItemRefNone, 0}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetItemRefHeldCount(&c.ref), c.held) << c.ref.kind << " " << c.ref.id;
    EXPECT_EQ(GetItemRefHeldCount(nullptr), 0);
}

TEST_F(ItemRefQueryTest, OnlyAPositiveDeltaAdds) {
    // Before, a delta of 0 or below added a whole piece for kinds 1-3 (and 0 for a
    // stored piece): it now answers -1 and changes nothing.
    const ItemRef weapon{kItemRefWeapon, 1}, stored{kItemRefStoredPiece, 999};
    // The answer is the index of the entry concerned, here 0 for the first piece in an empty bag.
    EXPECT_EQ(ChangeItemRefCount(&weapon, 1), 0);
    EXPECT_EQ(ChangeItemRefCount(&weapon, 0), -1);
    EXPECT_EQ(ChangeItemRefCount(&weapon, -4), -1);
    EXPECT_EQ(ChangeItemRefCount(&stored, 0), -1);
    EXPECT_EQ(Equipment().CountItems(), 1);
    EXPECT_EQ(ChangeItemRefCount(&stored, 1), 1) << "a new piece of the stored piece's base id";
    EXPECT_EQ(Equipment().GetEntry(1)->item.id, 1);
    // Removal takes exactly the entry the reference names, so entry 1 stays although it has the
    // same base id. The answer is -1 although the removal worked: a caller cannot read -1 as
    // failure alone.
    EXPECT_EQ(ChangeItemRefCount(&stored, -50), -1) << "one piece goes, whatever the delta";
    EXPECT_FALSE(Equipment().GetEntry(0)->IsOccupied());
    EXPECT_TRUE(Equipment().GetEntry(1)->IsOccupied());

    const ItemRef item{kItemRefItem, 10}, important{kItemRefItem, 11}, unknown{kItemRefItem, 40};
    EXPECT_EQ(ChangeItemRefCount(&item, 0), -1);
    EXPECT_EQ(block->materialBag.CountItems(), 0);
    // Kept to show that a partial removal answers with the same entry: 5 - 2 leaves 3, and taking
    // those 3 frees it.
    const std::int32_t entry = ChangeItemRefCount(&item, 5);
    ASSERT_GE(entry, 0);
    EXPECT_EQ(ChangeItemRefCount(&item, -2), entry);
    EXPECT_EQ(GetItemRefHeldCount(&item), 3);
    EXPECT_EQ(ChangeItemRefCount(&item, -3), -1) << "the emptied entry is gone";
    EXPECT_GE(ChangeItemRefCount(&important, 1), 0);
    EXPECT_EQ(GetItemRefHeldCount(&important), 1);
    // Item 40 has no bag to go to, so even a positive delta is refused; the same holds for the
    // recover stone below.
    EXPECT_EQ(ChangeItemRefCount(&unknown, 1), -1);
    const ItemRef stone{kItemRefRecoverStone, 3};
    EXPECT_EQ(ChangeItemRefCount(&stone, 1), -1);
    EXPECT_EQ(ChangeItemRefCount(nullptr, 1), -1);
}

TEST_F(ItemRefQueryTest, PricesValuesAndSlots) {
    PutPiece(CBagItem::kWeapon, 2); // entry 0: a second-slot weapon
    // Slot 0 is a first-slot weapon, 1 a second-slot weapon, 2 a guard and -1 anything not
    // equipped this way. A weapon missing from the table still counts as first-slot, while a
    // missing guard gets -1. The stored piece answers as weapon 2, the piece in entry 0.
    struct Case {
        ItemRef ref;
        std::int32_t price, sell, slot;
        bool first, second, rare;
    } cases[] = {
        {{kItemRefWeapon, 1}, 120, 50, 0, true, false, false},
        {{kItemRefWeapon, 4}, 0, 0, 0, true, false, true}, // a negative price field gives 0
        {{kItemRefWeapon, 9}, 0, 0, 0, true, false, false}, // not in the table: category -1
        {{kItemRefStoredPiece, 999}, 200, 80, 1, false, true, false},
        {{kItemRefGuard, 5}, 300, 100, 2, false, false, true},
        {{kItemRefGuard, 6}, 0, 0, -1, false, false, false},
        {{kItemRefAccessory, 7}, 500, 200, -1, false, false, true},
        {{kItemRefAccessory, 8}, 500, 200, -1, false, false, false},
        {{kItemRefItem, 10}, 35, 12, -1, false, false, true},
        {{kItemRefItem, 11}, 0, 0, -1, false, false, false},
        {{kItemRefRecoverStone, 3}, 250, 0, -1, false, false, false},
        {{kItemRefRecipe, 6}, 0, 0, -1, false, false, false},
        {{kItemRefMedals, 0}, 0, 0, -1, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetItemRefPrice(&c.ref), c.price) << c.ref.kind << " " << c.ref.id;
        EXPECT_EQ(GetItemRefSellPrice(&c.ref), c.sell) << c.ref.kind << " " << c.ref.id;
        EXPECT_EQ(GetItemRefEquipSlot(&c.ref), c.slot) << c.ref.kind << " " << c.ref.id;
        // The form without resolution answers the same but for stored pieces.
        EXPECT_EQ(GetBaseItemRefEquipSlot(&c.ref), c.ref.kind == kItemRefStoredPiece ? -1 : c.slot) << c.ref.kind;
        EXPECT_EQ(IsItemRefFirstSlotWeapon(&c.ref), c.first) << c.ref.kind << " " << c.ref.id;
        EXPECT_EQ(IsItemRefSecondSlotWeapon(&c.ref), c.second) << c.ref.kind << " " << c.ref.id;
        EXPECT_EQ(IsItemRefRareResolved(&c.ref), c.rare) << c.ref.kind << " " << c.ref.id;
    }
    const ItemRef stored{kItemRefStoredPiece, 999};
    EXPECT_FALSE(IsItemRefRare(&stored)) << "the plain form does not resolve";
    EXPECT_EQ(GetBaseItemRefEquipSlot(nullptr), -1);
    // 102 is the attack of weapon 2, so this query resolves the stored piece by itself.
    EXPECT_EQ(GetItemRefWeaponAttack(&stored), 102);
    const ItemRef guard{kItemRefGuard, 5};
    EXPECT_EQ(GetItemRefGuardDefence(&guard), 40);
    EXPECT_EQ(GetGuardRefDefence(&guard), 40);
    EXPECT_TRUE(IsMaterialItem(10));
    EXPECT_FALSE(IsMaterialItem(11));
    EXPECT_TRUE(IsImportantItem(11));
    EXPECT_EQ(GetWeaponMarkKind(3), 12);
    // An id past the weapon table answers -1 instead of reading beyond it, as does guard 4, which
    // has no record.
    EXPECT_EQ(GetWeaponMarkKind(200), -1);
    EXPECT_EQ(GetGuardMarkKind(5), 0);
    EXPECT_EQ(GetGuardMarkKind(4), -1);

    std::int32_t value = 0;
    bool whole = false;
    const ItemRef recipe{kItemRefRecipe, 6}, plain{kItemRefAccessory, 7}, weapon{kItemRefWeapon, 4};
    // The recipe is followed to its accessory before the bonus is read. An answer of 1 therefore
    // says that a record was found, and does not promise that it names a bonus.
    EXPECT_EQ(GetItemRefBonus(&recipe, &value, &whole), 1);
    EXPECT_EQ(value, 15) << "the bonus of the accessory the recipe makes";
    EXPECT_EQ(GetItemRefBonus(&plain, &value, &whole), 1) << "a record without a bonus type still answers";
    EXPECT_EQ(GetItemRefBonus(&weapon, &value, &whole), 1);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(GetItemRefBonus(&guard, &value, &whole), 0) << "a guard carries no bonus";
    // Without a bonus the name is an empty string, not null, so it can be used as text directly.
    EXPECT_STREQ(GetItemRefBonusName(&guard), "");
}

TEST_F(ItemRefQueryTest, TwinsNeverListThePieceItself) {
    PutPiece(CBagItem::kAccessory, 7); // 0
    PutPiece(CBagItem::kAccessory, 8); // 1
    PutPiece(CBagItem::kAccessory, 7); // 2
    PutPiece(CBagItem::kWeapon, 7);    // 3: same id, another kind
    ItemRef out[4] = {};
    const ItemRef first{kItemRefStoredPiece, 999};
    // Entries 0 and 2 share kind and id. Entry 0 is the piece asked about, so only 999 + 2 = 1001
    // is listed.
    ASSERT_EQ(ListTwinPieces(out, 4, &first), 1);
    EXPECT_EQ(out[0].id, 1001);
    // Accessory 8 has no twin and weapon 7 differs in kind, which leaves entries 0 and 2, in bag
    // order.
    EXPECT_EQ(ListStoredAccessoriesWithTwins(out, 4), 2) << "both pieces of the pair";
    EXPECT_EQ(out[0].id, 999);
    EXPECT_EQ(out[1].id, 1001);
    const ItemRef accessory{kItemRefAccessory, 7}, weapon{kItemRefWeapon, 7};
    EXPECT_EQ(ListStoredPiecesOfAccessory(out, 4, &accessory), 2);
    // The result counts the references written, not the matches found: two exist, one fits.
    EXPECT_EQ(ListStoredPiecesOfAccessory(out, 1, &accessory), 1) << "up to the capacity";
    EXPECT_EQ(ListStoredPiecesOfAccessory(out, 4, &weapon), 0);
    // Entry 10 is empty, and so are many others, but empty entries are not twins of each other.
    const ItemRef empty{kItemRefStoredPiece, 999 + 10};
    EXPECT_EQ(ListTwinPieces(out, 4, &empty), 0);
    EXPECT_TRUE(HasEquipmentBagRoom());
    EXPECT_EQ(CountEquipmentBagEntries(), 4);
    EXPECT_EQ(GetEquipmentBagCapacity(), 999);
    EXPECT_EQ(GetMaterialBagCapacity(), 150);
}

TEST_F(ItemRefQueryTest, MarksByKind) {
    // Ids 199 and 49 are the top of their ranges, as 200 and 50 are refused elsewhere, so the
    // marks are tried at the far end of their storage.
    const ItemRef weapon{kItemRefWeapon, 199}, guard{kItemRefGuard, 49}, item{kItemRefItem, 10},
        costume{kItemRefCostume, 1};
    // Nothing has been put in the bag: weapon and guard marks belong to the id and need no stored
    // piece.
    for (const ItemRef& ref : {weapon, guard}) {
        SetItemRefNewMark(&ref, true);
        SetItemRefSeenMark(&ref, true);
        EXPECT_TRUE(GetItemRefNewMark(&ref)) << ref.kind;
        EXPECT_TRUE(GetItemRefSeenMark(&ref)) << ref.kind;
        SetItemRefNewMark(&ref, false);
        EXPECT_FALSE(GetItemRefNewMark(&ref)) << ref.kind;
    }
    EXPECT_FALSE(GetItemRefNewMark(&item)) << "no entry yet";
    SetItemRefSeenMark(&item, true); // nothing to mark
    block->materialBag.AddItem(10, 1);
    EXPECT_TRUE(GetItemRefNewMark(&item)) << "a new entry carries the new mark";
    // The call made before the entry existed was dropped, not remembered for it.
    EXPECT_FALSE(GetItemRefSeenMark(&item));
    SetItemRefNewMark(&item, false); // not settable for items
    EXPECT_TRUE(GetItemRefNewMark(&item));
    SetItemRefSeenMark(&item, true);
    EXPECT_TRUE(GetItemRefSeenMark(&item));
    // A stored piece has its marks in its own entry, and like a new item entry it starts with the
    // new mark set.
    PutPiece(CBagItem::kGuard, 5);
    const ItemRef piece{kItemRefStoredPiece, 999};
    EXPECT_TRUE(GetItemRefNewMark(&piece));
    SetItemRefSeenMark(&piece, true);
    EXPECT_TRUE(GetItemRefSeenMark(&piece));
    // Costumes keep no seen mark: setting one is ignored and reading it answers false.
    SetItemRefSeenMark(&costume, true);
    EXPECT_FALSE(GetItemRefSeenMark(&costume));
}

TEST_F(ItemRefQueryTest, EverythingIsNeutralWithoutGameData) {
    // Stored first, while the data is still current, so the zeros below come from the missing data
    // and not from an empty bag.
    PutPiece(CBagItem::kWeapon, 1);
    SetCurrentGameData(nullptr);
    const ItemRef weapon{kItemRefWeapon, 1}, stored{kItemRefStoredPiece, 999}, medals{kItemRefMedals, 0};
    EXPECT_EQ(GetItemRefHeldCount(&weapon), 0);
    EXPECT_EQ(GetItemRefHeldCount(&medals), 0);
    EXPECT_EQ(GetItemRefHeldCountResolved(&stored), 0);
    EXPECT_EQ(ChangeItemRefCount(&weapon, 1), -1);
    // Weapon 1 has a price of 120, but without the data the entry cannot be resolved to it.
    EXPECT_EQ(GetItemRefPrice(&stored), 0);
    EXPECT_FALSE(HasEquipmentBagRoom());
    EXPECT_EQ(CountEquipmentBagEntries(), 0);
    EXPECT_FALSE(GetItemRefNewMark(&weapon));
    // Has no result to compare; the call only has to return without touching the absent data.
    SetItemRefNewMark(&weapon, true);
}

} // namespace querytest
