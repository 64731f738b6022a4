// Equipment and the shop services over the fixture game data: who may wear what,
// putting pieces on, buying and selling against the gold, the stone shelf, the medal
// exchange and the memo rewards.
#include "game/battle/UnitTypes.h"
#include "game/data/CharacterRecord.h"
#include "game/data/UnitType.h"
#include "game/ui/item/ItemRef.h"
#include "game/ui/query/EquipmentQueries.h"
#include "game/ui/query/ShopServices.h"
#include "tests/game/ui/QueryFixture.h"

namespace querytest {

// Runs the equip and shop services for one character, the hero of family 0, and checks the answers
// against the saved data in block. SetUp joins the hero and rebuilds the family and weapon
// records, so a test can replace a table without touching the next one. Tests write gold, shop
// level or shelf slots straight into block, then call a service and read the result back. A stored
// piece is named by 999 plus its index in the equipment bag, while the hero's equip slots hold the
// bare index, so expectations convert between the two.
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
        // The family's default weapons, one per weapon slot. Selling the worn first weapon falls
        // back to a spare piece of weapon 1.
        family.weaponIds[0] = 1;
        family.weaponIds[1] = 2;
        AddFixtureRecord<CAllFamilyData>(family);
        block->characters[0].joined = 1;
        // Class masks: weapons 1 and 2 name classes 2 and 3; guard 5 class 2 only.
        CAllWeaponFixData::Destroy();
        for (CWeaponFixData w : {Weapon(1, 2, 12, 5), Weapon(2, 0, 20, 8), Weapon(3, 12, 1, 1)}) {
            // Bit n of the mask stands for class n: 0x0C sets bits 2 and 3, and the hero's class 2
            // matches bit 2. Weapon 3 keeps an empty mask, so it exists in the table and still
            // fits nobody.
            w.bytes36to38[0] = w.id == 3 ? 0x00 : 0x0C;
            AddFixtureRecord<CAllWeaponFixData>(w);
        }
        // The one weapon here of category 1, the kind that lets a second-slot weapon go on beside
        // it.
        CWeaponFixData firstSlotCat1 = Weapon(6, 1, 10, 10);
        firstSlotCat1.bytes36to38[0] = 0x04;
        AddFixtureRecord<CAllWeaponFixData>(firstSlotCat1);
    }
    // These two tables are filled by the medal and memo test alone. They are static, so without
    // this their records would still be there for whichever test runs next.
    void TearDown() override {
        CAllMedalChangeFixData::Destroy();
        CAllMonsterMemoFixData::Destroy();
        QueryFixture::TearDown();
    }
    CCharacterRecord& Hero() { return block->characters[0]; }
    // A new piece in the equipment bag as its stored reference.
    ItemRef Stored(std::uint8_t kind, std::int16_t id) { return ItemRef{kItemRefStoredPiece, 999 + PutPiece(kind, id)}; }
    // Guard 5 (defence 40) that the hero may wear, on sale from the rank; with a bonus
    // type, a bonus of 2 of it.
    static CGuardFixData WearableGuard(std::int8_t rank, std::int16_t bonusType) {
        CGuardFixData g;
        g.Reset();
        g.id = 5;
        g.defence = 40;
        g.shopLevel = rank;
        // Bit 2, the hero's class. A guard carries a class mask of its own, separate from the
        // weapons' one.
        g.bytes18to20[0] = 0x04;
        // Restriction 2 admits the hero's sex 1, as 1 does; 0 would refuse him, as WhoMayWearWhat
        // shows.
        g.byte17 = 2;
        if (bonusType != 0) {
            g.bonusType = bonusType;
            g.bonusAmount = 2;
        }
        return g;
    }
};

// Wearing a weapon or guard needs a table record and a mask bit for the class; a guard must also
// pass its sex restriction. The mask stays the same through the guard cases, so the restriction
// alone decides them.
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
        // The table is emptied on every pass so that id 5 has a single record, the one with the
        // current restriction.
        CAllGuardFixData::Destroy();
        guard.id = 5;
        guard.byte17 = c.restriction;
        AddFixtureRecord<CAllGuardFixData>(guard);
        EXPECT_EQ(CanEquipGuard(kHero, 5), c.wearable) << int(c.restriction);
    }
    // Replaces the hero's family by one of class 25. The three mask bytes cover classes 0 to 23,
    // so the lookup must refuse the class instead of reading a fourth byte.
    CAllFamilyData::Destroy();
    CFamilyData high;
    high.Reset();
    high.id = kHero;
    high.jobRow = 25; // masks have 24 bits
    AddFixtureRecord<CAllFamilyData>(high);
    EXPECT_FALSE(CanEquipWeapon(kHero, 1));
    EXPECT_FALSE(CanEquipGuard(kHero, 5));
    // Class does not bar accessories: 7 is accepted for the same class 25 that was just refused a
    // weapon and a guard.
    EXPECT_TRUE(CanEquipAccessory(kHero, 7));
    EXPECT_FALSE(CanEquipAccessory(kHero, 9));
}

// Walks one second-slot weapon through refusal and acceptance. The shield (category 0) is turned
// down beside the sword (category 2) and goes on once the axe (category 1) has taken the first
// slot.
TEST_F(ShopServiceTest, SecondSlotWeaponsGoOnlyBesideACategoryOneWeapon) {
    const std::int32_t sword = PutPiece(CBagItem::kWeapon, 1), shield = PutPiece(CBagItem::kWeapon, 2),
                       axe = PutPiece(CBagItem::kWeapon, 6);
    const ItemRef swordRef{kItemRefStoredPiece, 999 + sword}, shieldRef{kItemRefStoredPiece, 999 + shield},
        axeRef{kItemRefStoredPiece, 999 + axe};
    EXPECT_TRUE(EquipItemRef(kHero, &swordRef, 0, false)); // category 2
    EXPECT_EQ(Hero().GetEntryValue(0), sword);
    EXPECT_FALSE(EquipItemRef(kHero, &shieldRef, 1, false)) << "the refusal is answered";
    // The unsigned cast makes one test of both empty forms: -1 becomes a huge number, and 999 or
    // more lies past the last bag index, 998.
    EXPECT_GE(static_cast<std::uint32_t>(Hero().GetEntryValue(1)), 999u) << "beside a category-2 weapon: nothing";
    EXPECT_TRUE(EquipItemRef(kHero, &axeRef, 0, false));
    EXPECT_TRUE(EquipItemRef(kHero, &shieldRef, 1, false));
    EXPECT_EQ(Hero().GetEntryValue(1), shield);
    EXPECT_TRUE(IsItemRefEquippedBy(kHero, &shieldRef));
    // A reference by weapon id counts as worn when the worn piece is of that weapon. Finding the
    // wearer is stricter and answers -1 for it.
    const ItemRef plainShield{kItemRefWeapon, 2};
    EXPECT_TRUE(IsItemRefEquippedBy(kHero, &plainShield));
    EXPECT_EQ(FindEquippingCharacter(&shieldRef), kHero);
    EXPECT_EQ(FindEquippingCharacter(&plainShield), -1) << "only stored pieces";
    UnequipSlot(kHero, 1); // weapons are never taken off here
    EXPECT_EQ(Hero().GetEntryValue(1), shield);
    ItemRef worn{};
    // The slot's bare index comes back as a stored reference, with 999 added again. The empty slot
    // 2 gives id -1.
    GetEquippedRef(&worn, kHero, 1);
    EXPECT_EQ(worn.kind, static_cast<std::uint32_t>(kItemRefStoredPiece));
    EXPECT_EQ(worn.id, 999 + shield);
    GetEquippedRef(&worn, kHero, 2);
    EXPECT_EQ(worn.id, -1);
}

// Selling a worn weapon must also settle the slot that names its bag entry, because entries are
// reused: the next purchase lands in the same index and would otherwise count as worn.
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
    // BuyItemRef answers the bag index it filled, or -1 when nothing was bought.
    EXPECT_EQ(BuyItemRef(&axeKind, 1), axe) << "the same entry is reused";
    EXPECT_FALSE(IsItemRefEquippedBy(kHero, &axeRef));

    // With a spare default piece (weapon 1 for the first slot) that one goes on.
    const std::int32_t spare = PutPiece(CBagItem::kWeapon, 1);
    // axeRef is valid again here because the axe bought above sits in the same entry.
    EquipItemRef(kHero, &axeRef, 0, false);
    SellItemRef(&axeRef, 1);
    EXPECT_EQ(Hero().GetEntryValue(0), spare);
}

// Gold may drop only after the goods are really added. A herb costs 35, so two leave 100 - 70 =
// 30, and a refused purchase leaves the gold as it was.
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
    // Fills all 999 entries, so a weapon finds no room although 5000 gold would pay for it.
    for (std::int32_t i = 0; i < 999; ++i) Equipment().GetEntry(i)->item = CBagItem::Make(CBagItem::kGuard, 5, 1);
    const ItemRef sword{kItemRefWeapon, 1};
    EXPECT_EQ(BuyItemRef(&sword, 1), -1);
    EXPECT_EQ(GetGold(), 5000);
    // The two herbs bought earlier are still held, so two can be sold and three cannot. They bring
    // 12 each: 5000 + 24.
    EXPECT_TRUE(CanSellItemRef(&herb, 2));
    EXPECT_FALSE(CanSellItemRef(&herb, 3));
    SellItemRef(&herb, 2);
    EXPECT_EQ(GetGold(), 5024);
}

// The purse and the lifetime total have separate limits. Gold is held between 0 and 999999, while
// the total takes the full gain even when the purse is capped, ignores losses and stops at
// 99999999.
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
    // Medals follow the same pattern: the purse stops at 999 and the total records all 1200.
    AddMedals(1200);
    EXPECT_EQ(GetMedals(), 999);
    EXPECT_EQ(block->playRecord.GetTotal(CPlayRecord::kTotalSecond), 1200u);
}

TEST_F(ShopServiceTest, StoneShelf) {
    block->gold = 1000;
    block->slotCount = 3;
    // -1 marks a free slot. Zero will not do, since 0 is a stone that can be bought.
    for (std::int8_t& s : block->slotList) s = -1;
    block->slotList[0] = 4;
    block->slotList[1] = 1;
    EXPECT_FALSE(IsStoneShelfFull());
    EXPECT_FALSE(IsStoneShelfEmpty());
    // The answer is the slot that was filled. Slots 0 and 1 are taken, so the stone goes into slot
    // 2, the last of three.
    EXPECT_EQ(BuyRecoverStone(0), 2);
    std::int32_t shelf[9];
    // The list comes out in ascending stone order, although the slots were filled with 4, 1 and 0.
    ASSERT_EQ(ListStoneShelf(shelf, 9), 3);
    EXPECT_EQ(shelf[0], 0);
    EXPECT_EQ(shelf[1], 1);
    EXPECT_EQ(shelf[2], 4);
    EXPECT_TRUE(IsStoneShelfFull());
    EXPECT_EQ(BuyRecoverStone(3), -1);
    RemoveRecoverStone(0);
    EXPECT_EQ(shelf[0] = static_cast<std::int32_t>(block->slotList[0]), 1);
    // The removal closed the gap at the front, so the free slot is again the last one, 2.
    EXPECT_EQ(BuyRecoverStone(3), 2);
    EXPECT_EQ(GetGold(), 750) << "stone 3 costs 25 tens";
    block->slotCount = 9;
    for (std::int8_t& s : block->slotList) s = 2;
    EXPECT_EQ(BuyRecoverStone(3), -1);
    EXPECT_EQ(GetGold(), 750);
    EXPECT_EQ(BuyRecoverStone(10), -1);
    // With no slots at all the shelf is both full and empty, so callers must not take one answer
    // as the opposite of the other.
    block->slotCount = 0;
    EXPECT_TRUE(IsStoneShelfFull());
    EXPECT_TRUE(IsStoneShelfEmpty());
    EXPECT_EQ(FindFreeStoneSlot(), -1);
}

// Medals are paid only when the goods fit in the bag: 40 stay 40 while it is full, and one cleared
// entry lets the 30 be taken. A memo reward then adds its level in medals, 10 + 5 = 15, and a
// second claim adds none.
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
    // Defeats are counted by monster id, here 12, while the memo calls below take 0 for the memo
    // itself.
    block->playRecord.defeatCounts[12] = 730;
    EXPECT_EQ(GetMemoDefeatLevel(0), 5);
    EXPECT_EQ(ClaimMemoReward(0), 5);
    EXPECT_EQ(ClaimMemoReward(0), 0) << "paid once";
    EXPECT_EQ(GetMedals(), 15);
    // A claimed reward still counts in the sum; claiming stops the payment, not the level.
    EXPECT_EQ(SumMemoRewardLevels(), 5);
    EXPECT_EQ(GetMemoRewardLevel(1), 0);
}

TEST_F(ShopServiceTest, TotalsAndPreviewsOfTheSavedCharacter) {
    // Level 3's growth values A 50 and B 30; sword 1 (attack 101, secondary 7), shield 2
    // (category 0, attack 102), axe 6 (category 1, attack 106, secondary 9, bonus 6 of
    // 4); guard 5 (defence 40).
    CGrowFixData growth;
    growth.Reset();
    // Row 3 is the one read once the hero's level is set to 3. Attack is 50 + 101 = 151 and
    // defence 30 + 40 = 70.
    growth.rows[3].stats[0] = 50;
    growth.rows[3].stats[1] = 30;
    AddFixtureGrowth(kHero, growth);
    CAllWeaponFixData::Destroy();
    for (CWeaponFixData w : {Weapon(1, 2, 12, 5), Weapon(2, 0, 20, 8), Weapon(6, 1, 10, 10)}) {
        w.bytes36to38[0] = 0x0C;
        w.strength2 = w.id == 1 ? 7 : (w.id == 6 ? 9 : 5);
        if (w.id == 6) {
            w.bonusType = 6;
            w.bonusAmount = 4;
        }
        AddFixtureRecord<CAllWeaponFixData>(w);
    }
    CAllGuardFixData::Destroy();
    AddFixtureRecord<CAllGuardFixData>(WearableGuard(0, 0));
    Hero().level = 3;
    const ItemRef swordRef = Stored(CBagItem::kWeapon, 1), axeRef = Stored(CBagItem::kWeapon, 6),
                  guardRef = Stored(CBagItem::kGuard, 5);
    EquipItemRef(kHero, &swordRef, 0, false);
    EquipItemRef(kHero, &guardRef, 2, false);

    EXPECT_EQ(GetAttackTotal(kHero), 151);
    EXPECT_EQ(GetDefenceTotal(kHero), 70);
    EXPECT_EQ(GetSecondaryAttackTotal(kHero), 7);
    const ItemRef axeKind{kItemRefWeapon, 6}, swordKind{kItemRefWeapon, 1}, shieldKind{kItemRefWeapon, 2},
        guardKind{kItemRefGuard, 5};
    // The previews run while this array is built, so it must stay ahead of the line that puts the
    // axe on. A preview swaps the piece's value into the total: 151 - 101 + 106 = 156 for the axe.
    // An id missing from the table adds nothing, so the worn piece's share just drops out: 151 -
    // 101 = 50. In the DefenceWithGuard case 40 is a guard id that happens to equal the worn
    // guard's defence.
    struct Case {
        const char* what;
        std::int32_t got, expected;
    } cases[] = {
        {"the axe in the first slot", PreviewAttackTotal(kHero, &axeKind), 151 - 101 + 106},
        {"the stored axe alike", PreviewAttackTotal(kHero, &axeRef), 156},
        {"the worn sword piece", PreviewAttackTotal(kHero, &swordRef), 151},
        {"the worn sword by id", PreviewAttackTotal(kHero, &swordKind), 151},
        {"the shield takes the empty second slot", PreviewAttackTotal(kHero, &shieldKind), 151 + 102},
        {"a weapon the table does not hold", AttackWithWeapon(kHero, 150), 151 - 101},
        {"a guard is no weapon", PreviewAttackTotal(kHero, &guardKind), 151},
        {"the axe's secondary value", PreviewSecondaryAttackTotal(kHero, &axeKind), 9},
        {"the worn guard", PreviewDefenceTotal(kHero, &guardKind), 70},
        {"a guard the table does not hold", DefenceWithGuard(kHero, 40), 30},
        {"no family past 99", GetAttackTotal(100), 0},
        {"a family without a record", GetDefenceTotal(99), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;

    EquipItemRef(kHero, &axeRef, 0, false);
    EXPECT_EQ(GetAttackTotal(kHero), 156);
    // The preview above gave 9, without the bonus; wearing the axe gives 13.
    EXPECT_EQ(GetSecondaryAttackTotal(kHero), 9 + 4) << "the axe's bonus of type 6 counts once worn";
}

// Guards and accessories put on through the shop must reach the unit type already built for the
// hero, bonuses included, and leave it again when taken off. Weapons change the saved record only.
TEST_F(ShopServiceTest, TheLiveUnitTypeFollowsGuardsAndAccessories) {
    CAllGuardFixData::Destroy();
    AddFixtureRecord<CAllGuardFixData>(WearableGuard(0, 3));
    CUnitTypeManager::Create();
    CUnitTypeManager& types = *CUnitTypeManager::GetInstance();
    // The factory has to be set before AddUnitType, which needs it to build the family type that
    // the cast below expects.
    types.SetFactory(&GetBattleUnitTypeFactory());
    ASSERT_TRUE(types.AddUnitType(CUnitKey::Make(kHero, CUnitKey::kFamilyMember)));
    const auto* live = dynamic_cast<const CUnitTypeFamily*>(types.FindFamilyType(kHero));
    ASSERT_NE(live, nullptr);
    const std::int32_t weaponBefore = live->GetEquipment()->GetWeapon(0);

    const ItemRef guardRef = Stored(CBagItem::kGuard, 5), ringRef = Stored(CBagItem::kAccessory, 8),
                  axeRef = Stored(CBagItem::kWeapon, 6);
    // Slot 2 of the record is guard 0 of the live type, and slot 4 is its accessory 1.
    EquipItemRef(kHero, &guardRef, 2, false);
    EquipItemRef(kHero, &ringRef, 4, false);
    EquipItemRef(kHero, &axeRef, 0, false);
    EXPECT_EQ(live->GetEquipment()->GetGuard(0), 5);
    EXPECT_EQ(live->GetEquipment()->GetAccessory(1), 8);
    // Raw bonus values are in tenths: the guard's bonus of 2 reads 20.
    EXPECT_EQ(live->GetBonusValues(0)->GetRaw(3), 20) << "bonuses summed again from the record";
    EXPECT_EQ(live->GetBonusValues(0)->GetRaw(12), 150);
    EXPECT_EQ(live->GetDefense(), 42);
    EXPECT_EQ(live->GetEquipment()->GetWeapon(0), weaponBefore) << "weapons leave the live type alone";

    UnequipSlot(kHero, 2);
    UnequipSlot(kHero, 4);
    EXPECT_EQ(live->GetEquipment()->GetGuard(0), -1);
    EXPECT_EQ(live->GetEquipment()->GetAccessory(1), -1);
    EXPECT_EQ(live->GetBonusValues(0)->GetRaw(3), 0);
    EXPECT_EQ(live->GetBonusValues(0)->GetRaw(12), 0);
    // The manager is a singleton and would outlast the test. live points into it and must not be
    // used after this.
    CUnitTypeManager::Destroy();
}

// A new-goods mark needs three things at once: a rank no higher than the shop level, a joined
// character who may wear the piece, and no seen mark. The steps change one of them at a time.
TEST_F(ShopServiceTest, NewGoodsMarks) {
    // Weapons 1 (rank 0), 2 (rank 2) and 3 (rank 0, wearable by nobody); guard 5 rank 1.
    CAllWeaponFixData::Destroy();
    for (CWeaponFixData w : {Weapon(1, 2, 12, 5), Weapon(2, 0, 20, 8), Weapon(3, 12, 1, 1)}) {
        w.bytes36to38[0] = w.id == 3 ? 0x00 : 0x0C;
        w.shopLevel = w.id == 2 ? 2 : 0;
        AddFixtureRecord<CAllWeaponFixData>(w);
    }
    CAllGuardFixData::Destroy();
    AddFixtureRecord<CAllGuardFixData>(WearableGuard(1, 0));
    block->headBytes6196[1] = 1; // the shop level
    const ItemRef w1{kItemRefWeapon, 1}, w2{kItemRefWeapon, 2}, w3{kItemRefWeapon, 3}, g5{kItemRefGuard, 5},
        item{kItemRefItem, 10};
    EXPECT_TRUE(IsShopGoodAvailable(&w1));
    EXPECT_FALSE(IsShopGoodAvailable(&w2)) << "rank 2 above shop level 1";
    EXPECT_FALSE(IsShopGoodAvailable(&w3)) << "nobody may wear it";
    EXPECT_TRUE(IsShopGoodAvailable(&g5));
    EXPECT_FALSE(IsShopGoodAvailable(&item));
    EXPECT_TRUE(HasUnseenShopWeapon());
    SetItemRefSeenMark(&w1, true);
    EXPECT_FALSE(HasUnseenShopWeapon()) << "weapon 2 is not on sale, 3 fits nobody";
    // Level 2 puts weapon 2 on sale, so there is an unseen weapon again even though weapon 1 stays
    // marked.
    block->headBytes6196[1] = 2;
    EXPECT_TRUE(HasUnseenShopWeapon());
    EXPECT_TRUE(HasUnseenShopGuard());
    SetItemRefSeenMark(&g5, true);
    EXPECT_FALSE(HasUnseenShopGuard());
    block->characters[0].joined = 0;
    block->headBytes6196[1] = 2;
    // Takes weapon 1's seen mark away again, so the false below can come only from nobody having
    // joined.
    SetItemRefSeenMark(&w1, false);
    EXPECT_FALSE(HasUnseenShopWeapon()) << "no joined character";

    // Stones: 3 from the fixture (rank 1) and 6 (rank 3).
    CAllRecoverStoneFixData::Destroy();
    for (std::int16_t id : {3, 6}) {
        CRecoverStoneFixData stone;
        stone.Reset();
        stone.id = id;
        stone.requiredProgress = static_cast<std::int8_t>(id == 3 ? 1 : 3);
        AddFixtureRecord<CAllRecoverStoneFixData>(stone);
    }
    EXPECT_FALSE(HasNewRecoverStone()) << "the shelf is not open";
    // Bit 7 opens the stone shelf. Stones need no wearer, so the answer turns true although no
    // character is joined.
    block->flagWords3388[0] = 1u << 7;
    EXPECT_TRUE(HasNewRecoverStone());
    block->marks10Seen[0] = 1u << 3;
    EXPECT_FALSE(HasNewRecoverStone()) << "stone 6 is above shop level 2";
    block->headBytes6196[1] = 3;
    EXPECT_TRUE(HasNewRecoverStone());
    // The church's announcements and the cure-stone list mark the one set of ten.
    SetRecoverStoneSeen(6);
    EXPECT_TRUE(IsRecoverStoneSeen(6));
    EXPECT_FALSE(HasNewRecoverStone());
    // Only ids 0 to 9 have a mark. 10 and 31 would still fit in the 32-bit word and 32 would fall
    // outside it; all are ignored, and the word checked last keeps just bits 3 and 6.
    for (std::int32_t id : {-1, 10, 31, 32}) {
        SetRecoverStoneSeen(id);
        EXPECT_FALSE(IsRecoverStoneSeen(id)) << id;
    }
    EXPECT_EQ(block->marks10Seen[0], (1u << 3) | (1u << 6));
}

// One bit per commendation, 32 to a word: words1940 holds the earned ones and words1948 those
// received, so 49 is bit 17 of the second word. Pending means earned and not yet received: of 0,
// 3, 31 and 49, 3 is received and 0 is left out, which leaves two.
TEST_F(ShopServiceTest, CommendationsAreTheEarnedTrophies) {
    CPlayRecord& record = block->playRecord;
    record.words1940[0] = (1u << 0) | (1u << 3) | (1u << 31);
    record.words1940[1] = 1u << (49 - 32);
    record.words1948[0] = 1u << 3;
    EXPECT_EQ(CountPendingCommendations(), 2) << "31 and 49: commendation 0 never counts";
    record.words1948[0] |= 1u << 0;
    EXPECT_EQ(CountReceivedCommendations(), 1) << "commendation 0 never counts";
    EXPECT_TRUE(ReceiveCommendation(49));
    EXPECT_EQ(CountPendingCommendations(), 1);
    EXPECT_EQ(CountReceivedCommendations(), 2);
    EXPECT_FALSE(ReceiveCommendation(50));
    EXPECT_FALSE(ReceiveCommendation(-1));
    EXPECT_EQ(record.words1948[1], 1u << (49 - 32)) << "nothing written past bit 49";
    // Without current game data the calls answer 0 and false instead of reading through a null
    // pointer. This comes last because the calls after it no longer see the record.
    SetCurrentGameData(nullptr);
    EXPECT_EQ(CountPendingCommendations(), 0);
    EXPECT_FALSE(ReceiveCommendation(2));
}

} // namespace querytest
