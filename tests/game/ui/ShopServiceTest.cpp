// Equipment and the shop services over the fixture game data: who may wear what,
// putting pieces on, buying and selling against the gold, the stone shelf, the medal
// exchange and the memo rewards.
#include "game/data/CharacterRecord.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/query/EquipmentQueries.h"
#include "game/ui/query/ShopServices.h"
#include "tests/game/ui/QueryFixture.h"

namespace querytest {

class ShopServiceTest : public QueryFixture {
protected:
    static constexpr std::int32_t kHero = 0; // family 0 is character record 0
    void SetUp() override {
        QueryFixture::SetUp();
        CFamilyData family;
        family.Reset();
        family.id = kHero;
        family.jobRow = 2;            // class 2
        family.motionDefSelector = 1; // sex 1
        family.weaponIds[0] = 1;
        family.weaponIds[1] = 2;
        AddFixtureRecord<CAllFamilyData>(family);
        block->characters[0].joined = 1;
        // Class masks: weapons 1 and 2 name classes 2 and 3; guard 5 class 2 only.
        CAllWeaponFixData::Destroy();
        for (CWeaponFixData w : {Weapon(1, 2, 12, 5), Weapon(2, 0, 20, 8), Weapon(3, 12, 1, 1)}) {
            w.bytes36to38[0] = w.id == 3 ? 0x00 : 0x0C;
            AddFixtureRecord<CAllWeaponFixData>(w);
        }
        CWeaponFixData firstSlotCat1 = Weapon(6, 1, 10, 10);
        firstSlotCat1.bytes36to38[0] = 0x04;
        AddFixtureRecord<CAllWeaponFixData>(firstSlotCat1);
    }
    void TearDown() override {
        CAllMedalChangeFixData::Destroy();
        CAllMonsterMemoFixData::Destroy();
        QueryFixture::TearDown();
    }
    CCharacterRecord& Hero() { return block->characters[0]; }
};

TEST_F(ShopServiceTest, WhoMayWearWhat) {
    EXPECT_TRUE(CanEquipWeapon(kHero, 1));
    EXPECT_FALSE(CanEquipWeapon(kHero, 3)) << "its mask names no class";
    EXPECT_FALSE(CanEquipWeapon(kHero, 9)) << "not in the table";
    CGuardFixData guard;
    guard.Reset();
    guard.bytes18to20[0] = 0x04;
    struct Case {
        std::uint8_t restriction;
        bool wearable; // by the hero, sex 1
    } cases[] = {{0, false}, {1, true}, {2, true}};
    for (const Case& c : cases) {
        CAllGuardFixData::Destroy();
        guard.id = 5;
        guard.byte17 = c.restriction;
        AddFixtureRecord<CAllGuardFixData>(guard);
        EXPECT_EQ(CanEquipGuard(kHero, 5), c.wearable) << int(c.restriction);
    }
    CAllFamilyData::Destroy();
    CFamilyData high;
    high.Reset();
    high.id = kHero;
    high.jobRow = 25; // masks have 24 bits
    AddFixtureRecord<CAllFamilyData>(high);
    EXPECT_FALSE(CanEquipWeapon(kHero, 1));
    EXPECT_FALSE(CanEquipGuard(kHero, 5));
    EXPECT_TRUE(CanEquipAccessory(kHero, 7));
    EXPECT_FALSE(CanEquipAccessory(kHero, 9));
}

TEST_F(ShopServiceTest, SecondSlotWeaponsGoOnlyBesideACategoryOneWeapon) {
    const std::int32_t sword = PutPiece(CBagItem::kWeapon, 1), shield = PutPiece(CBagItem::kWeapon, 2),
                       axe = PutPiece(CBagItem::kWeapon, 6);
    const ItemRef swordRef{kItemRefStoredPiece, 999 + sword}, shieldRef{kItemRefStoredPiece, 999 + shield},
        axeRef{kItemRefStoredPiece, 999 + axe};
    EquipItemRef(kHero, &swordRef, 0, false); // category 2
    EXPECT_EQ(Hero().GetEntryValue(0), sword);
    EquipItemRef(kHero, &shieldRef, 1, false);
    EXPECT_GE(static_cast<std::uint32_t>(Hero().GetEntryValue(1)), 999u) << "beside a category-2 weapon: nothing";
    EquipItemRef(kHero, &axeRef, 0, false);
    EquipItemRef(kHero, &shieldRef, 1, false);
    EXPECT_EQ(Hero().GetEntryValue(1), shield);
    EXPECT_TRUE(IsItemRefEquippedBy(kHero, &shieldRef));
    const ItemRef plainShield{kItemRefWeapon, 2};
    EXPECT_TRUE(IsItemRefEquippedBy(kHero, &plainShield));
    EXPECT_EQ(FindEquippingCharacter(&shieldRef), kHero);
    EXPECT_EQ(FindEquippingCharacter(&plainShield), -1) << "only stored pieces";
    UnequipSlot(kHero, 1); // weapons are never taken off here
    EXPECT_EQ(Hero().GetEntryValue(1), shield);
    ItemRef worn{};
    GetEquippedRef(&worn, kHero, 1);
    EXPECT_EQ(worn.kind, static_cast<std::uint32_t>(kItemRefStoredPiece));
    EXPECT_EQ(worn.id, 999 + shield);
    GetEquippedRef(&worn, kHero, 2);
    EXPECT_EQ(worn.id, -1);
}

TEST_F(ShopServiceTest, SellingAWornWeaponWithoutASpareEmptiesTheSlot) {
    block->gold = 0;
    const std::int32_t axe = PutPiece(CBagItem::kWeapon, 6);
    const ItemRef axeRef{kItemRefStoredPiece, 999 + axe};
    EquipItemRef(kHero, &axeRef, 0, false);
    ASSERT_EQ(Hero().GetEntryValue(0), axe);
    SellItemRef(&axeRef, 1);
    EXPECT_EQ(GetGold(), 100);
    EXPECT_FALSE(Equipment().GetEntry(axe)->IsOccupied());
    // Before, the slot kept naming the emptied entry, and the next purchase refilling it
    // was worn without the player choosing it.
    EXPECT_GE(static_cast<std::uint32_t>(Hero().GetEntryValue(0)), 999u);
    block->gold = 1000;
    const ItemRef axeKind{kItemRefWeapon, 6};
    EXPECT_EQ(BuyItemRef(&axeKind, 1), axe) << "the same entry is reused";
    EXPECT_FALSE(IsItemRefEquippedBy(kHero, &axeRef));

    // With a spare default piece (weapon 1 for the first slot) that one goes on.
    const std::int32_t spare = PutPiece(CBagItem::kWeapon, 1);
    EquipItemRef(kHero, &axeRef, 0, false);
    SellItemRef(&axeRef, 1);
    EXPECT_EQ(Hero().GetEntryValue(0), spare);
}

TEST_F(ShopServiceTest, BuyingPaysOnlyForWhatWasAdded) {
    block->gold = 100;
    const ItemRef herb{kItemRefItem, 10};
    EXPECT_EQ(BuyItemRef(&herb, 3), -1) << "105 > 100";
    EXPECT_EQ(GetGold(), 100);
    EXPECT_GE(BuyItemRef(&herb, 2), 0);
    EXPECT_EQ(GetGold(), 30);
    EXPECT_EQ(BuyItemRef(&herb, 0), -1);
    // 35 x 122,713,352 wraps to 24 in 32 bits: it must stay unaffordable.
    EXPECT_FALSE(CanAffordItemRef(&herb, 122713352));
    EXPECT_EQ(BuyItemRef(&herb, 122713352), -1);
    EXPECT_EQ(GetGold(), 30);

    // A full bag adds nothing: -1 compared signed would have charged the player.
    block->gold = 5000;
    for (std::int32_t i = 0; i < 999; ++i) Equipment().GetEntry(i)->item = CBagItem::Make(CBagItem::kGuard, 5, 1);
    const ItemRef sword{kItemRefWeapon, 1};
    EXPECT_EQ(BuyItemRef(&sword, 1), -1);
    EXPECT_EQ(GetGold(), 5000);
    EXPECT_TRUE(CanSellItemRef(&herb, 2));
    EXPECT_FALSE(CanSellItemRef(&herb, 3));
    SellItemRef(&herb, 2);
    EXPECT_EQ(GetGold(), 5024);
}

TEST_F(ShopServiceTest, GoldAndMedalTotals) {
    block->gold = 999998;
    AddGold(5);
    EXPECT_EQ(GetGold(), 999999);
    EXPECT_EQ(block->playRecord.GetTotal(CPlayRecord::kTotalFirst), 5u) << "the whole gain counts as earned";
    block->gold = 3;
    AddGold(-10);
    EXPECT_EQ(GetGold(), 0);
    AddGold(0);
    EXPECT_EQ(block->playRecord.GetTotal(CPlayRecord::kTotalFirst), 5u);
    block->playRecord.counters[0] = 99999990;
    AddGold(50);
    EXPECT_EQ(block->playRecord.GetTotal(CPlayRecord::kTotalFirst), 99999999u);
    AddMedals(1200);
    EXPECT_EQ(GetMedals(), 999);
    EXPECT_EQ(block->playRecord.GetTotal(CPlayRecord::kTotalSecond), 1200u);
}

TEST_F(ShopServiceTest, StoneShelf) {
    block->gold = 1000;
    block->slotCount = 3;
    for (std::int8_t& s : block->slotList) s = -1;
    block->slotList[0] = 4;
    block->slotList[1] = 1;
    EXPECT_FALSE(IsStoneShelfFull());
    EXPECT_FALSE(IsStoneShelfEmpty());
    EXPECT_EQ(BuyRecoverStone(0), 2);
    std::int32_t shelf[9];
    ASSERT_EQ(ListStoneShelf(shelf, 9), 3);
    EXPECT_EQ(shelf[0], 0);
    EXPECT_EQ(shelf[1], 1);
    EXPECT_EQ(shelf[2], 4);
    EXPECT_TRUE(IsStoneShelfFull());
    EXPECT_EQ(BuyRecoverStone(3), -1);
    RemoveRecoverStone(0);
    EXPECT_EQ(shelf[0] = static_cast<std::int32_t>(block->slotList[0]), 1);
    EXPECT_EQ(BuyRecoverStone(3), 2);
    EXPECT_EQ(GetGold(), 750) << "stone 3 costs 25 tens";
    block->slotCount = 9;
    for (std::int8_t& s : block->slotList) s = 2;
    EXPECT_EQ(BuyRecoverStone(3), -1);
    EXPECT_EQ(GetGold(), 750);
    EXPECT_EQ(BuyRecoverStone(10), -1);
    block->slotCount = 0;
    EXPECT_TRUE(IsStoneShelfFull());
    EXPECT_TRUE(IsStoneShelfEmpty());
    EXPECT_EQ(FindFreeStoneSlot(), -1);
}

TEST_F(ShopServiceTest, MedalExchangeAndMemoRewards) {
    CMedalChangeFixData entry;
    entry.Reset();
    entry.id = 4;
    entry.price = 30;
    entry.goodsId = 1;
    entry.goodsKind = CMedalChangeFixData::kWeaponGoods;
    AddFixtureRecord<CAllMedalChangeFixData>(entry);
    block->medals = 40;
    EXPECT_TRUE(CanExchangeMedals(4));
    for (std::int32_t i = 0; i < 999; ++i) Equipment().GetEntry(i)->item = CBagItem::Make(CBagItem::kGuard, 5, 1);
    ExchangeMedals(4);
    EXPECT_EQ(GetMedals(), 40) << "a full bag takes no medals";
    Equipment().GetEntry(7)->Clear();
    ExchangeMedals(4);
    EXPECT_EQ(GetMedals(), 10);
    EXPECT_FALSE(CanExchangeMedals(4));
    EXPECT_FALSE(CanExchangeMedals(-1));

    CMonsterMemoFixData memo;
    memo.Reset();
    memo.monsterId = 12;
    memo.counted = 1;
    AddFixtureRecord<CAllMonsterMemoFixData>(memo);
    block->playRecord.defeatCounts[12] = 730;
    EXPECT_EQ(GetMemoDefeatLevel(0), 5);
    EXPECT_EQ(ClaimMemoReward(0), 5);
    EXPECT_EQ(ClaimMemoReward(0), 0) << "paid once";
    EXPECT_EQ(GetMedals(), 15);
    EXPECT_EQ(SumMemoRewardLevels(), 5);
    EXPECT_EQ(GetMemoRewardLevel(1), 0);
}

} // namespace querytest
