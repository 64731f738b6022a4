// Stored pieces resolved through the current game data's equipment bag, and item
// references put into the grammar tags' parameter block.
#include "game/data/BagSaveData.h"
#include "game/data/GameSaveData.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/item/ItemRef.h"

#include <gtest/gtest.h>

#include <memory>

namespace itemreftest {

// Builds game data with three pieces in the equipment bag and makes it current, so stored-piece
// ids resolve against known entries. A stored-piece id is 999 times the bag index plus the entry:
// 1004 is bag 1, entry 5.
class ItemRefTest : public ::testing::Test {
protected:
    void SetUp() override {
        block = std::make_unique<CGameSaveData>();
        SetCurrentGameData(block.get());
        CBagSaveData& bag = block->equipmentBag;
        bag.GetEntry(0)->item = CBagItem::Make(CBagItem::kWeapon, 12, 1);
        bag.GetEntry(5)->item = CBagItem::Make(CBagItem::kAccessory, 40, 1);
        bag.GetEntry(5)->item.SetBonus(0, 3, 10);
        // Bonus slots 0 and 2 are set and slot 1 is left out. The tests expect 2 for this piece,
        // both as the resolver's result and as its level, so the answer is a count of bonuses and
        // not the highest slot.
        bag.GetEntry(5)->item.SetBonus(2, 7, -5);
        bag.GetEntry(998)->item = CBagItem::Make(CBagItem::kItem, 3, 4); // an item: no base
    }
    // Detaches the data before the fixture's unique_ptr frees it, since the global pointer would
    // otherwise outlive the block.
    void TearDown() override { SetCurrentGameData(nullptr); }
    std::unique_ptr<CGameSaveData> block;
};

TEST_F(ItemRefTest, StoredPiecesResolveOnlyInTheEquipmentBag) {
    struct Case {
        ItemRef ref;
        std::int32_t result;
        ItemRef base;
    } cases[] = {
        {{kItemRefStoredPiece, 999 + 0}, 0, {kItemRefWeapon, 12}},
        {{kItemRefStoredPiece, 999 + 5}, 2, {kItemRefAccessory, 40}},
        {{kItemRefStoredPiece, 999 + 998}, 0, {kItemRefNone, -1}}, // other kind byte: count still answered
        {{kItemRefStoredPiece, 999 + 1}, 0, {kItemRefNone, -1}},   // an empty entry exists too
        {{kItemRefStoredPiece, 5}, -1, {kItemRefNone, -1}},        // the material bag
        {{kItemRefStoredPiece, 1998}, -1, {kItemRefNone, -1}},     // bag index 2
        {{kItemRefStoredPiece, -999}, -1, {kItemRefNone, -1}},
        {{kItemRefWeapon, 999}, -1, {kItemRefNone, -1}},
    };
    for (const Case& c : cases) {
        // The output starts at a value that no case expects. A case with result -1 therefore also
        // proves that the resolver overwrites the output with kItemRefNone and -1.
        ItemRef out{kItemRefItem, 77};
        EXPECT_EQ(ResolveStoredEquipment(&out, &c.ref), c.result) << c.ref.id;
        EXPECT_EQ(out.kind, c.base.kind) << c.ref.id;
        EXPECT_EQ(out.id, c.base.id) << c.ref.id;
    }
    EXPECT_EQ(ResolveStoredEquipment(nullptr, nullptr), -1);
    SetCurrentGameData(nullptr);
    const ItemRef piece{kItemRefStoredPiece, 999};
    ItemRef out;
    EXPECT_EQ(ResolveStoredEquipment(&out, &piece), -1) << "no game data";
}

TEST_F(ItemRefTest, ItemReferencesFillTheirTagSlots) {
    struct Case {
        ItemRef ref;
        std::uint32_t kind; // which id row takes it, 0: none
        std::int16_t id;
        std::int32_t type, level;
    } cases[] = {
        {{kItemRefWeapon, 3}, 7, 3, 0, -1},
        {{kItemRefGuard, 4}, 7, 4, 1, -1},
        {{kItemRefAccessory, 5}, 7, 5, 2, -1},
        {{kItemRefItem, 6}, 7, 6, 3, -1},
        {{kItemRefStoredPiece, 999}, 7, 12, 0, -1},
        {{kItemRefStoredPiece, 1004}, 7, 40, 2, 2}, // an accessory piece keeps its level
        {{kItemRefStoredPiece, 1997}, 0, -1, -1, -1},
        {{kItemRefRecoverStone, 2}, 10, 2, -1, -1},
        {{kItemRefCostume, 8}, 8, 8, -1, -1},
        {{kItemRefMedals, 0}, 0, -1, -1, -1},
        {{kItemRefWeapon, -1}, 0, -1, -1, -1},
    };
    for (const Case& c : cases) {
        TagParams params;
        params.Clear();
        SetTagParamItem(params, &c.ref, 2);
        // Goes through every id row, so a write to a second row fails too. For a kind of 0 the
        // expected id is -1 itself, which makes the whole column expected empty.
        for (std::uint32_t k = 0; k < TagParams::kKinds; ++k) {
            EXPECT_EQ(params.ids[k][2], k == c.kind ? c.id : -1) << c.ref.kind << " " << c.ref.id << " kind " << k;
        }
        EXPECT_EQ(params.itemTypes[2], c.type) << c.ref.id;
        EXPECT_EQ(params.levels[2], c.level) << c.ref.id;
        EXPECT_EQ(params.ids[7][1], -1) << "other slots untouched";
    }

    // A recipe takes the recipe row while free, and the item row only while both of
    // its fields are free.
    TagParams params;
    params.Clear();
    const ItemRef recipe{kItemRefRecipe, 9}, other{kItemRefRecipe, 11};
    SetTagParamItem(params, &recipe, 1);
    EXPECT_EQ(params.ids[9][1], 9);
    EXPECT_EQ(params.ids[7][1], 9);
    EXPECT_EQ(params.itemTypes[1], 4);
    // Slot 1 already holds recipe 9 in both rows, so recipe 11 must change neither: the first
    // reference put into a slot wins.
    SetTagParamItem(params, &other, 1);
    EXPECT_EQ(params.ids[9][1], 9);
    EXPECT_EQ(params.ids[7][1], 9);
    const ItemRef weapon{kItemRefWeapon, 1};
    SetTagParamItem(params, &weapon, 0);
    SetTagParamItem(params, &weapon, 10);
    // Slot 0 and a null reference must leave the block as it is: ids[7][0] stays -1 and slot 1
    // keeps 9.
    SetTagParamItem(params, nullptr, 1);
    EXPECT_EQ(params.ids[7][0], -1);
    EXPECT_EQ(params.ids[7][1], 9);
}

} // namespace itemreftest
