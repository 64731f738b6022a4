// The detail views over generated text and fixture records: the value formats by
// script, the statistics lines of each kind of goods, the bonus slots of a stored
// accessory only, goods without a price, and where a material is found.
#include "game/data/BagItem.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/ItemFixData.h"
#include "game/data/PlayRecord.h"
#include "game/ui/menu/BagMenu.h"
#include "game/ui/menu/ItemDetail.h"
#include "tests/game/ui/PlateFixture.h"
#include "tests/game/ui/QueryFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using querytest::AddFixtureRecord;

class ItemDetailTest : public PlateFixture {
protected:
    void TearDown() override {
        CAllWeaponFixData::Destroy();
        CAllGuardFixData::Destroy();
        CAllAccessoryFixData::Destroy();
        CAllItemFixData::Destroy();
        PlateFixture::TearDown();
    }
    static std::string Whole(std::int32_t v, bool stats) {
        char b[48];
        FormatDetailBonusWhole(b, sizeof b, v, stats, DetailScript::kLatin);
        return b;
    }
    static std::string Tenths(std::int32_t v, DetailScript s, bool bonus) {
        char b[48];
        if (bonus)
            FormatDetailBonusTenths(b, sizeof b, v, s);
        else
            FormatDetailTenths(b, sizeof b, v, s);
        return b;
    }
};

TEST_F(ItemDetailTest, ValueFormatsByScript) {
    char b[48];
    FormatDetailWhole(b, sizeof b, 305);
    EXPECT_EQ(std::string(b), "３０５");
    EXPECT_EQ(Whole(1, true), "") << "below 2 shows nothing in the statistics";
    EXPECT_EQ(Whole(100, true), "");
    EXPECT_EQ(Whole(1, false), "+１") << "the slot block hides only 100";
    EXPECT_EQ(Whole(100, false), "");
    EXPECT_EQ(Whole(7, true), "+７");
    EXPECT_EQ(Tenths(125, DetailScript::kLatin, false), "１２.5%");
    EXPECT_EQ(Tenths(125, DetailScript::kKorean, false), "12.5%") << "Korean digits are plain";
    EXPECT_EQ(Tenths(125, DetailScript::kLatin, true), "+１２.５%");
    EXPECT_EQ(Tenths(995, DetailScript::kLatin, true), "+９９.５%");
    EXPECT_EQ(Tenths(1000, DetailScript::kLatin, true), "") << "above 99 shows nothing";
}

TEST_F(ItemDetailTest, RecipeRatesShowTwoDecimalsOnlyWhenTheLastDigitIsSet) {
    char b[48];
    const std::pair<std::int32_t, const char*> cases[] = {
        {1234, "１２.３４"}, {1205, "１２.０５"}, {1230, "１２.３"}, {12345, "１００.０"}, {-5, "０.０"}};
    for (const auto& [rate, expected] : cases) {
        FormatRecipeRate(b, sizeof b, rate);
        EXPECT_EQ(std::string(b), expected) << rate;
    }
}

TEST_F(ItemDetailTest, StatisticsByKindAndTheSlotBlockOfStoredAccessoriesOnly) {
    CWeaponFixData weapon = querytest::Weapon(1, 2, 12, 5);
    weapon.strength2 = 0;
    weapon.bonusType = 3;
    weapon.bonusAmount = 7;
    AddFixtureRecord<CAllWeaponFixData>(weapon);
    CGuardFixData guard;
    guard.Reset();
    guard.id = 5;
    guard.defence = 40;
    guard.bonusType = 120;
    AddFixtureRecord<CAllGuardFixData>(guard);
    CAccessoryFixData accessory;
    accessory.Reset();
    accessory.id = 7;
    accessory.bonusType = 12;
    accessory.bonusAmount = 99;
    AddFixtureRecord<CAllAccessoryFixData>(accessory);

    SItemDetailRecord view;
    view.SetItem(nullptr);
    EXPECT_EQ(view.ref.id, -1);
    const ItemRef w{1, 1};
    view.SetItem(&w);
    view.panel.Layout(view);
    EXPECT_EQ(std::string(view.panel.stats[0].value), "１０１") << "attack 101";
    EXPECT_NE(std::string(view.panel.stats[1].label), "") << "no second value: the bonus takes line 1";
    EXPECT_EQ(std::string(view.panel.stats[2].label), "");
    EXPECT_FALSE(view.panel.slotBlock);

    const ItemRef g{2, 5};
    view.SetItem(&g);
    view.panel.Layout(view);
    EXPECT_EQ(std::string(view.panel.stats[0].value), "４０");
    EXPECT_EQ(std::string(view.panel.stats[1].label), "") << "a bonus type of 100 or more shows defence only";

    const ItemRef a{3, 7};
    view.SetItem(&a);
    view.panel.Layout(view);
    EXPECT_NE(std::string(view.panel.stats[0].label), "");
    EXPECT_EQ(std::string(view.panel.stats[0].value), "") << "a value of 99 shows the name alone";
    EXPECT_EQ(std::string(view.panel.buyPrice), "") << "not sold";
    EXPECT_FALSE(view.panel.slotBlock);

    CBagItem stored = CBagItem::Make(CBagItem::kAccessory, 7, 1);
    stored.slots[0] = CBagBonusSlot{25, 12, 0};
    const std::int32_t index = block->equipmentBag.AddEquipment(stored);
    ASSERT_GE(index, 0);
    const ItemRef piece{5, 999 + index};
    view.SetItem(&piece);
    view.panel.Layout(view);
    EXPECT_TRUE(view.panel.slotBlock);
    EXPECT_NE(std::string(view.panel.slots[0].value), "");
    EXPECT_EQ(std::string(view.panel.slots[1].label), "") << "an empty slot shows nothing";

    const std::int32_t weaponIndex = block->equipmentBag.AddEquipment(CBagItem::Make(CBagItem::kWeapon, 1, 1));
    const ItemRef storedWeapon{5, 999 + weaponIndex};
    view.SetItem(&storedWeapon);
    view.panel.Layout(view);
    EXPECT_FALSE(view.panel.slotBlock) << "a stored weapon has no slot block";
    EXPECT_EQ(std::string(view.panel.slots[0].value), "") << "laid out afresh: the last piece's slots are gone";
}

TEST_F(ItemDetailTest, MaterialRankAndWhereItIsFound) {
    AddFixtureRecord<CAllItemFixData>(querytest::Item(10, 0, 35, 12, 1));
    SMaterialDetailRecord view;
    view.itemId = 10;
    view.panel.Layout(view);
    EXPECT_EQ(std::string(view.panel.price), "３５");
    EXPECT_EQ(view.panel.rankRow, 2889);
    EXPECT_EQ(view.panel.sourceCount, 0u) << "no recorded sources, no monster icons";
    EXPECT_FALSE(view.panel.moreSources);
    view.itemId = 150;
    view.panel.Layout(view);
    EXPECT_EQ(std::string(view.panel.name), "");
}

} // namespace
