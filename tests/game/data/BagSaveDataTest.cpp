// Item bags: stacking, free entries, serials, scenario links, flags and capacity steps.
#include "game/data/BagSaveData.h"
#include "game/data/BattleFixData.h"
#include "game/data/IdExclusion.h"
#include "game/data/ItemFixData.h"
#include "game/data/RewardItem.h"

#include "SaveTestSupport.h"

#include <gtest/gtest.h>

namespace {

using savetest::SaveWorld;

TEST(BagSaveData, StacksAddUpWithinNinetyNine) {
    SaveWorld world;
    // AddItem needs an item record for the id. Ids without one, such as 9 further down, are
    // refused with -1.
    world.Put(savetest::Item(7));
    CMaterialBagSaveData& bag = world.Block().materialBag;
    const std::int32_t first = bag.AddItem(7, 60);
    ASSERT_EQ(first, 0);
    const std::int16_t serial = bag.GetEntry(0)->serial;
    bag.SetNew(0, false);
    bag.SetNew(0, true);
    // 60 + 50 would be 110; the stack stops at 99 and the excess is dropped. The call returns the
    // index of the existing entry, which keeps its serial.
    EXPECT_EQ(bag.AddItem(7, 50), 0);
    EXPECT_EQ(bag.GetEntry(0)->item.count, 99);
    EXPECT_EQ(bag.GetEntry(0)->serial, serial);
    EXPECT_TRUE(bag.IsNew(0));
    EXPECT_EQ(bag.CountItems(), 1);
    EXPECT_EQ(bag.CountHeldItems(7), 99u);

    // A new stack with a negative count still occupies its entry, with count 0.
    world.Put(savetest::Item(8));
    EXPECT_EQ(bag.AddItem(8, -5), 1);
    EXPECT_TRUE(bag.GetEntry(1)->IsOccupied());
    EXPECT_EQ(bag.GetEntry(1)->item.count, 0);
    // No record, or a record id beyond 149: refused.
    EXPECT_EQ(bag.AddItem(9, 1), -1);
    EXPECT_EQ(bag.CountItems(), 2);
}

TEST(BagSaveData, UsableCapacityLimitsTheMenusButNotAddItem) {
    SaveWorld world;
    CMaterialBagSaveData& bag = world.Block().materialBag;
    // 21 records, one more than the usable capacity set below, so that the last add has to go past
    // the limit.
    for (std::uint16_t id = 0; id < 21; ++id) world.Put(savetest::Item(id));
    bag.SetUsableCapacity(20);
    // Entries fill from index 0, so each id here is also the index of its entry.
    for (std::int32_t id = 0; id < 20; ++id) ASSERT_EQ(bag.AddItem(id, 1), id);
    EXPECT_FALSE(bag.UseFirstFreeEntry());
    EXPECT_EQ(bag.CountFree(true), 0);
    EXPECT_EQ(bag.FindFirstFree(true), -1);
    // The 21st item goes into entry 20, outside the usable 20 but inside the array of 150.
    EXPECT_EQ(bag.AddItem(20, 1), 20);
    EXPECT_EQ(bag.CountFree(false), 150 - 21);

    // Capacities read from a damaged save stay within the array.
    struct Case {
        std::int32_t capacity;
        std::int32_t free;
        bool valid;
    };
    // With entries 0 to 20 occupied, capacity 25 leaves 21 to 24 free, which is 4. Capacity 5000
    // counts as 150 and gives 129, and -1 counts as 0. IsValid still reports both odd values as
    // invalid.
    for (const Case& c : {Case{-1, 0, false}, Case{5000, 150 - 21, false}, Case{25, 4, true}, Case{150, 129, true}}) {
        bag.SetUsableCapacity(c.capacity);
        EXPECT_EQ(bag.CountFree(true), c.free) << c.capacity;
        EXPECT_EQ(bag.IsValid(), c.valid) << c.capacity;
        // The call reports a free entry without occupying it: it succeeds for 5000, and the next
        // case still finds its full 4 free.
        EXPECT_EQ(bag.UseFirstFreeEntry(), c.free > 0) << c.capacity;
    }
}

TEST(BagSaveData, RemovingTheLastOfALinkedItemClosesItsScenario) {
    SaveWorld world;
    world.Put(savetest::Scenario(30, 4)); // a dungeon: its state never goes down otherwise
    world.Put(savetest::Item(12, 0, 30));
    CGameSaveData& block = world.Block();
    const std::int32_t at = block.materialBag.AddItem(12, 5);
    EXPECT_EQ(block.GetScenarioState(30), 1); // obtaining opens it
    // Raised above the state that obtaining sets, so a change made by the partial removal would
    // show.
    block.SetScenarioState(30, 2);
    // 5 - 4 leaves one item, so the entry and the scenario state must both stay.
    block.materialBag.RemoveCount(at, 4);
    EXPECT_EQ(block.materialBag.GetEntry(at)->item.count, 1);
    EXPECT_EQ(block.GetScenarioState(30), 2);
    // Taking the last one empties the entry, puts its serial back to -1 and drops the scenario
    // from 2 to 0.
    block.materialBag.RemoveCount(at, 1);
    EXPECT_FALSE(block.materialBag.GetEntry(at)->IsOccupied());
    EXPECT_EQ(block.materialBag.GetEntry(at)->serial, -1);
    EXPECT_EQ(block.GetScenarioState(30), 0);
    // Counts below 1 and bad indexes change nothing.
    block.materialBag.AddItem(12, 3);
    block.materialBag.RemoveCount(0, 0);
    // Valid indexes are 0 to 149, so -1 and 150 are the nearest ones outside on either side.
    block.materialBag.RemoveCount(-1, 5);
    block.materialBag.RemoveCount(150, 5);
    EXPECT_EQ(block.materialBag.CountHeldItems(12), 3u);
}

TEST(BagSaveData, SerialsAreUniqueAcrossBagsAndStayEquippable) {
    SaveWorld world;
    CGameSaveData& block = world.Block();
    // Planted in the important bag to show that the search covers the bags together and not just
    // the one receiving an item.
    block.importantBag.GetEntry(3)->serial = 5;
    block.importantBag.GetEntry(3)->item = CBagItem::Make(CBagItem::kItem, 1, 1);
    struct Case {
        std::uint32_t counter;
        std::int16_t serial;
        std::uint32_t after;
    };
    // Each row gives the counter before, the serial handed out and the counter after. Going past
    // 32,767 restarts at 0 and is not a 15-bit mask: 0x7FFFFFFE + 1 masked that way would be
    // 32,767, but 0 is expected.
    const Case cases[] = {
        {4, 6, 6},          // 5 is held
        {0, 1, 1},
        {32766, 32767, 32767},
        {32767, 0, 0},      // wraps within 0..32,767 instead of going negative
        {0x7FFFFFFEu, 0, 0}, // the largest counter a valid block holds
    };
    for (const Case& c : cases) {
        std::uint32_t counter = c.counter;
        EXPECT_EQ(AllocateItemSerial(counter), c.serial) << c.counter;
        EXPECT_EQ(counter, c.after) << c.counter;
    }
    // Serial -1 of every cleared entry is never a candidate; a run of taken serials is skipped.
    for (std::int16_t s = 1; s <= 40; ++s) block.equipmentBag.GetEntry(s)->serial = s;
    std::uint32_t counter = 0;
    EXPECT_EQ(AllocateItemSerial(counter), 41);
}

// The three bags hold 1,299 entries, fewer than the 2,997 attempts the search allows:
// with every entry holding the serials right after the counter, the next one is free.
TEST(BagSaveData, SerialSearchSkipsEveryHeldSerial) {
    SaveWorld world;
    CGameSaveData& block = world.Block();
    std::int16_t s = 1;
    // Serials run on from bag to bag: 999 + 150 + 150 entries take 1 to 1299, which leaves 1300 as
    // the first free one.
    for (std::int32_t i = 0; i < 999; ++i) block.equipmentBag.GetEntry(i)->serial = s++;
    for (std::int32_t i = 0; i < 150; ++i) block.materialBag.GetEntry(i)->serial = s++;
    for (std::int32_t i = 0; i < 150; ++i) block.importantBag.GetEntry(i)->serial = s++;
    std::uint32_t counter = 0;
    EXPECT_EQ(AllocateItemSerial(counter), 1300);
    EXPECT_EQ(counter, 1300u);
    // Without a current block nothing is held.
    SetCurrentGameData(nullptr);
    EXPECT_EQ(GetNextItemSerial(), 1);
    SetCurrentGameData(&block);
    // With a block set, the counter comes from that block and the result is stored back into it,
    // so the next call continues from 1301.
    block.itemSerialCounter = 1300;
    EXPECT_EQ(GetNextItemSerial(), 1301);
    EXPECT_EQ(block.itemSerialCounter, 1301u);
}

TEST(BagSaveData, EquipmentGoesOnlyToTheEquipmentBagAndMarksItObtained) {
    SaveWorld world;
    CGameSaveData& block = world.Block();
    const CBagItem sword = CBagItem::Make(CBagItem::kWeapon, 12, 1);
    EXPECT_EQ(block.materialBag.AddEquipment(sword), -1);
    // A leftover seen flag on a free entry must not pass to the new item: adding replaces the
    // flags, leaving just the new mark.
    block.equipmentBag.GetEntry(0)->flags = CBagEntry::kSeenFlag;
    EXPECT_EQ(block.equipmentBag.AddEquipment(sword), 0);
    EXPECT_EQ(block.equipmentBag.GetEntry(0)->flags, CBagEntry::kNewFlag);
    EXPECT_TRUE(block.playRecord.IsWeaponObtained(12));
    EXPECT_TRUE(world.TrophyRequested(5));

    struct Case {
        std::uint8_t kind;
        std::int16_t id;
        bool excluded;
        std::uint32_t trophy;
        bool requested;
    };
    const Case cases[] = {
        {CBagItem::kWeapon, 160, false, 5, false}, // ids 150..199 never count
        {CBagItem::kWeapon, 40, true, 5, false},
        {CBagItem::kWeapon, 250, false, 5, true},
        {CBagItem::kGuard, 3, false, 5, true},
        {CBagItem::kGuard, 3, true, 5, false},
        {CBagItem::kAccessory, 99, false, 6, true},
        {CBagItem::kAccessory, 99, true, 6, false},
    };
    for (const Case& c : cases) {
        // Requests and exclusion flags would otherwise carry over from the previous row and hide a
        // wrong result.
        world.ClearTrophies();
        ClearIdExclusionFlags();
        if (c.excluded) {
            if (c.kind == CBagItem::kWeapon) g_weaponExclusionFlags[c.id] = 1;
            if (c.kind == CBagItem::kGuard) g_guardExclusionFlags[c.id] = 1;
            if (c.kind == CBagItem::kAccessory) g_accessoryExclusionFlags[c.id] = 1;
        }
        // Every row must still get an entry. Exclusion and the uncounted id range hold back the
        // trophy, not the item.
        ASSERT_GE(block.equipmentBag.AddEquipment(CBagItem::Make(c.kind, c.id, 1)), 0);
        EXPECT_EQ(world.TrophyRequested(c.trophy), c.requested) << int(c.kind) << " " << c.id;
    }
    // The exclusion flags are global and would reach into later tests.
    ClearIdExclusionFlags();
    EXPECT_TRUE(block.playRecord.IsGuardObtained(3));
    EXPECT_TRUE(block.playRecord.IsAccessoryObtained(99));

    // The equipment bag clears a whole entry whatever the count.
    block.equipmentBag.RemoveCount(0, 1);
    EXPECT_FALSE(block.equipmentBag.GetEntry(0)->IsOccupied());
}

TEST(BagSaveData, BlockPicksTheBagByItemRecord) {
    SaveWorld world;
    // The second argument decides the bag: 0 leads to the material bag, 1 to the important bag.
    world.Put(savetest::Item(3, 0));
    world.Put(savetest::Item(4, 1));
    world.Put(savetest::Item(120, 2));
    CGameSaveData& block = world.Block();
    EXPECT_EQ(block.AddItemById(3, 2), 0);
    EXPECT_EQ(block.materialBag.CountHeldItems(3), 2u);
    EXPECT_TRUE(world.TrophyRequested(4));
    // Item 3 has already requested trophy 4, so the request is cleared before checking that item 4
    // makes none.
    world.ClearTrophies();
    EXPECT_EQ(block.AddBagItem(CBagItem::Make(CBagItem::kItem, 4, 6)), 0);
    EXPECT_EQ(block.importantBag.CountHeldItems(4), 6u);
    EXPECT_FALSE(world.TrophyRequested(4)); // important items do not count
    EXPECT_TRUE(block.playRecord.IsItemObtained(4));
    // Id 99 has no record, so there is no bag to choose; adding returns -1 and removing returns
    // false.
    EXPECT_EQ(block.AddItemById(99, 1), -1);
    EXPECT_TRUE(block.RemoveItemById(4, 2));
    EXPECT_EQ(block.importantBag.CountHeldItems(4), 4u);
    EXPECT_FALSE(block.RemoveItemById(99, 1));
    // The refused ids use up no entry: accessory 99 gets index 0 and the guard after it index 1.
    EXPECT_EQ(block.AddWeaponById(200), -1);
    EXPECT_EQ(block.AddGuardById(50), -1);
    EXPECT_EQ(block.AddAccessoryById(100), -1);
    EXPECT_EQ(block.AddAccessoryById(99), 0);
    EXPECT_EQ(block.AddBagItem(CBagItem::Make(CBagItem::kGuard, 2, 1)), 1);
}

TEST(BagSaveData, FlagsByIndexAndById) {
    SaveWorld world;
    world.Put(savetest::Item(5));
    CMaterialBagSaveData& bag = world.Block().materialBag;
    bag.AddItem(5, 1);
    EXPECT_TRUE(bag.IsNewById(5));
    bag.SetSeenById(5, true);
    EXPECT_TRUE(bag.IsSeen(0));
    // An id that is not in the bag reads as not seen instead of failing.
    EXPECT_FALSE(bag.IsSeenById(6));
    bag.SetNew(200, true); // no entry: nothing
    EXPECT_FALSE(bag.IsNew(200));
    // Removes the new mark where the seen mark is set and leaves the seen mark alone.
    bag.ClearNewOfSeen();
    EXPECT_FALSE(bag.IsNew(0));
    EXPECT_TRUE(bag.IsSeen(0));
}

TEST(BagSaveData, ModesAndCapacitySteps) {
    SaveWorld world;
    // Words 10 to 13 are the material bag's capacity steps, in ascending order; word 14 supplies
    // the equipment bag's 300.
    world.SetParameter(65, 10, 40);
    world.SetParameter(65, 11, 60);
    world.SetParameter(65, 12, 90);
    world.SetParameter(65, 13, 120);
    world.SetParameter(65, 14, 300);
    CGameSaveData& block = world.Block();
    CMaterialBagSaveData& bag = block.materialBag;
    bag.SetMode(0);
    EXPECT_EQ(bag.GetUsableCapacity(), 40);
    bag.SetMode(7);
    EXPECT_EQ(bag.GetUsableCapacity(), 150); // "999", held within the array
    bag.SetMode(2);
    EXPECT_EQ(bag.GetUsableCapacity(), 150);
    block.equipmentBag.SetMode(1);
    EXPECT_EQ(block.equipmentBag.GetUsableCapacity(), 300);

    bag.SetMode(0);
    struct Step {
        std::int32_t before;
        std::int32_t after;
        bool trophy;
    };
    // The upgrade finds the first step not below the current capacity and moves to the one after
    // it. 40 matches the first step and gives 60; 41 matches 60 and gives 90. 120 is the last
    // step, so it stays and still requests the trophy. 121 lies above every step, so nothing
    // changes and no trophy is requested.
    for (const Step& s : {Step{40, 60, false}, Step{41, 90, false}, Step{90, 120, true}, Step{120, 120, true}, Step{121, 121, false}}) {
        world.ClearTrophies();
        bag.SetUsableCapacity(s.before);
        bag.UpgradeCapacity();
        EXPECT_EQ(bag.GetUsableCapacity(), s.after) << s.before;
        EXPECT_EQ(world.TrophyRequested(28), s.trophy) << s.before;
    }
    // A step word below 30 still gives 30; above the array, the array.
    world.SetParameter(65, 11, 10);
    // 20 matches the first step, 40, so the next word applies. It now holds 10, which is raised to
    // 30.
    bag.SetUsableCapacity(20);
    bag.UpgradeCapacity();
    EXPECT_EQ(bag.GetUsableCapacity(), 30);
    // The equipment bag stands at 300 from its mode above, so its next step is this word, cut from
    // 5000 to the array size of 999.
    world.SetParameter(65, 15, 5000);
    block.equipmentBag.UpgradeCapacity();
    EXPECT_EQ(block.equipmentBag.GetUsableCapacity(), 999);
    block.importantBag.SetUsableCapacity(10);
    // The important bag has no steps, so an upgrade leaves its capacity as it was.
    block.importantBag.UpgradeCapacity();
    EXPECT_EQ(block.importantBag.GetUsableCapacity(), 10);
}

TEST(BagSaveData, CopyItemsFromTakesCapacityAndStacks) {
    SaveWorld world;
    world.Put(savetest::Item(1));
    world.Put(savetest::Item(2));
    auto old = std::make_unique<CMaterialBagSaveData>();
    CGameSaveData& block = world.Block();
    block.materialBag.AddItem(1, 4);
    block.materialBag.AddItem(2, 9);
    old->SetLimitFrom(block.materialBag);
    *old = block.materialBag;
    block.materialBag.ResetBag(0);
    // 3 and 77 differ on purpose, so the final capacity can only have come from the copied bag.
    block.materialBag.SetUsableCapacity(3);
    old->SetUsableCapacity(77);
    block.materialBag.CopyItemsFrom(*old);
    EXPECT_EQ(block.materialBag.GetUsableCapacity(), 77);
    EXPECT_EQ(block.materialBag.CountHeldItems(1), 4u);
    EXPECT_EQ(block.materialBag.CountHeldItems(2), 9u);
}

TEST(BagItem, BonusSlotsAndRewards) {
    CBagItem item = CBagItem::Empty();
    EXPECT_TRUE(item.AddBonus(4, 30));
    EXPECT_TRUE(item.AddBonus(5, -20));
    // Type 100 is refused and takes no slot, so the next add still finds the third one free.
    EXPECT_FALSE(item.AddBonus(100, 1));
    EXPECT_TRUE(item.AddBonus(6, 10));
    EXPECT_TRUE(item.AreBonusesFull());
    EXPECT_FALSE(item.AddBonus(7, 1));
    // Removal closes the gap: types 5 and 6 move down one slot and the last becomes 0xFF, the
    // empty type. Removing slot 2 afterwards fails because it is already empty.
    EXPECT_TRUE(item.RemoveBonus(0));
    EXPECT_EQ(item.slots[0].type, 5);
    EXPECT_EQ(item.slots[0].value, -20);
    EXPECT_EQ(item.slots[1].type, 6);
    EXPECT_EQ(item.slots[2].type, 0xFF);
    EXPECT_FALSE(item.RemoveBonus(2));
    EXPECT_EQ(item.CountBonuses(), 2u);
    EXPECT_FALSE(item.SetBonus(1, 120, 3));
    EXPECT_EQ(item.GetBonusSlot(3), nullptr);

    item.kind = 0x7F;
    EXPECT_FALSE(item.IsWellFormed());
    item.kind = CBagItem::kEmpty;
    EXPECT_TRUE(item.IsWellFormed());
    // 0xFF passed as an empty slot just before; 0x80 is neither empty nor a valid type.
    item.slots[2].type = 0x80;
    EXPECT_FALSE(item.IsWellFormed());

    struct Case {
        std::uint8_t rewardKind;
        bool ok;
        std::uint8_t kind;
        std::int32_t amount;
        std::uint8_t count;
    };
    // Amounts are held to 0..99: 150 becomes 99 and -3 becomes 0. An unknown reward kind returns
    // false, yet still sets the item to empty with count 0.
    for (const Case& c : {Case{1, true, CBagItem::kItem, 150, 99}, Case{3, true, CBagItem::kWeapon, 1, 1}, Case{4, true, CBagItem::kGuard, -3, 0},
                          Case{8, true, CBagItem::kAccessory, 2, 2}, Case{0, false, CBagItem::kEmpty, 5, 0}}) {
        CRewardItem reward;
        reward.Init();
        reward.kind = c.rewardKind;
        reward.id = 17;
        reward.amount = c.amount;
        CBagItem out = CBagItem::Empty();
        out.AddBonus(3, 50);
        EXPECT_EQ(MakeBagItemFromReward(out, reward), c.ok) << int(c.rewardKind);
        EXPECT_EQ(out.kind, c.kind);
        EXPECT_EQ(out.count, c.count);
        EXPECT_EQ(out.slots[0].type, 3); // slots kept either way
    }
}

} // namespace
