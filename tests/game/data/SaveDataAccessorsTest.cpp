#include "game/data/SaveDataAccessors.h"

#include "TableTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(SaveDataAccessors, WithoutABlockEverythingIsNull) {
    SetCurrentGameData(nullptr);
    EXPECT_EQ(GetCharacterRecord(3), nullptr);
    EXPECT_EQ(GetCharacterRecordOfFamily(0), nullptr);
    EXPECT_EQ(GetCharacterRecordOfPartyPosition(0), nullptr);
    EXPECT_EQ(GetSaveBag(0), nullptr);
    EXPECT_EQ(GetWorldProgress(), nullptr);
    EXPECT_EQ(GetMailBox(), nullptr);
    EXPECT_EQ(GetCurrentPartyFormation(), nullptr);
}

TEST(SaveDataAccessors, RecordsBagsMoneyAndRecipesOfTheBlockInPlay) {
    tabletest::EnsureSystemHeap();
    auto block = std::make_unique<CGameSaveData>();
    block->Reset();
    SetCurrentGameData(block.get());

    EXPECT_EQ(GetCharacterRecord(15), &block->characters[15]);
    EXPECT_EQ(GetCharacterRecord(16), nullptr);
    EXPECT_EQ(GetCharacterRecord(-1), nullptr);
    EXPECT_EQ(GetCharacterRecordOfFamily(43), &block->characters[12]);
    EXPECT_EQ(GetCharacterRecordOfFamily(1), nullptr);
    EXPECT_EQ(GetCharacterRecordOfFamily(44), nullptr);

    EXPECT_EQ(GetSaveBag(0), &block->materialBag);
    EXPECT_EQ(GetSaveBag(1), &block->equipmentBag);  // kind 1 is the third bag
    EXPECT_EQ(GetSaveBag(2), &block->importantBag);
    EXPECT_EQ(GetSaveBag(3), nullptr);
    EXPECT_EQ(GetSaveBag(-1), nullptr);
    EXPECT_EQ(GetMailBox(), &block->mailBox);

    block->gold = 999999;
    block->AddGold(1);
    EXPECT_EQ(block->GetGold(), 999999u);
    block->AddGold(-2147483647 - 1);
    EXPECT_EQ(block->GetGold(), 0u);
    block->medals = 5;
    block->AddMedal(-1000);
    EXPECT_EQ(block->GetMedals(), 0u);
    block->AddMedal(2000);
    EXPECT_EQ(block->GetMedals(), 999u);

    block->recipeSet[6] = 0xFFFFFFFFu;  // bits 192..223
    EXPECT_TRUE(block->IsRecipeKnown(199));
    EXPECT_FALSE(block->IsRecipeKnown(200));
    EXPECT_FALSE(block->IsRecipeKnown(-1));
    SetCurrentGameData(nullptr);
}

TEST(SaveDataAccessors, ItemCountsStayWithinNinetyNine) {
    CBagItem item = CBagItem::Make(CBagItem::kItem, 7, 1);
    EXPECT_EQ(item.SetNum(150), 99);
    EXPECT_EQ(item.count, 99);
    item.SetNum(-3);
    EXPECT_EQ(item.count, 0);
    item.SetNum(50);
    EXPECT_EQ(item.AddNum(-200), 0);
    EXPECT_EQ(item.AddNum(120), 99);
    EXPECT_TRUE(item.Is(CBagItem::kItem, 7));
    EXPECT_FALSE(item.Is(CBagItem::kWeapon, 7));
    EXPECT_EQ(item.GetGuardId(), -1);
}

} // namespace
