/*
 * Checks the free functions that find parts of the save block in play, and the rules by which the
 * block, its play record and its bags limit what is stored. The accessors work through one
 * current-block pointer that SetCurrentGameData sets, so a test that sets it must clear it before
 * its block is freed. The other tests call the records directly, mostly at the edges of a range.
 * Totals also reach the trophy manager, which has to exist before they are raised.
 */
#include "game/data/SaveDataAccessors.h"

#include "TableTestSupport.h"
#include "game/data/PlayRecord.h"
#include "game/main/TrophyManager.h"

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

    // Records 0 to 15 exist. An index on either side gives null, not a neighbouring part of the
    // block.
    EXPECT_EQ(GetCharacterRecord(15), &block->characters[15]);
    EXPECT_EQ(GetCharacterRecord(16), nullptr);
    EXPECT_EQ(GetCharacterRecord(-1), nullptr);
    // Family ids are mapped to record positions and are not indexes: 43 leads to record 12, while
    // 1 and 44 lead nowhere.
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
    // The lowest 32-bit int, written as a subtraction because 2147483648 does not fit an int. It
    // has no positive counterpart, so code that negates the amount before comparing would overflow
    // here.
    block->AddGold(-2147483647 - 1);
    EXPECT_EQ(block->GetGold(), 0u);
    block->medals = 5;
    block->AddMedal(-1000);
    EXPECT_EQ(block->GetMedals(), 0u);
    // Medals stop at 999, gold at 999999. Both stop at 0 when more is taken than is held: 5 - 1000
    // gives 0.
    block->AddMedal(2000);
    EXPECT_EQ(block->GetMedals(), 999u);

    block->recipeSet[6] = 0xFFFFFFFFu;  // bits 192..223
    EXPECT_TRUE(block->IsRecipeKnown(199));
    // Bit 200 is set in the word, so the refusal comes from the limit of 200 recipes and not from
    // the stored data.
    EXPECT_FALSE(block->IsRecipeKnown(200));
    EXPECT_FALSE(block->IsRecipeKnown(-1));
    // The block is freed at the end of this test, and the shared pointer would otherwise still
    // refer to it.
    SetCurrentGameData(nullptr);
}

TEST(SaveDataAccessors, ItemCountsStayWithinNinetyNine) {
    CBagItem item = CBagItem::Make(CBagItem::kItem, 7, 1);
    // The return value is the count after limiting, not the number asked for.
    EXPECT_EQ(item.SetNum(150), 99);
    EXPECT_EQ(item.count, 99);
    item.SetNum(-3);
    EXPECT_EQ(item.count, 0);
    item.SetNum(50);
    // 50 - 200 stops at 0, so the next call starts from 0 and 120 stops at 99.
    EXPECT_EQ(item.AddNum(-200), 0);
    EXPECT_EQ(item.AddNum(120), 99);
    EXPECT_TRUE(item.Is(CBagItem::kItem, 7));
    EXPECT_FALSE(item.Is(CBagItem::kWeapon, 7));
    // The id is 7, but the item is not a guard, so asking for its guard id gives -1.
    EXPECT_EQ(item.GetGuardId(), -1);
}

TEST(SaveDataAccessors, StatisticCountersKeepTheirGroupsRules) {
    auto record = std::make_unique<CPlayRecord>();
    record->Reset();
    // Increment has no upper clamp; Add and Set do.
    record->SetDefeatCount(199, 9999);
    record->IncrementDefeatCount(199);
    EXPECT_EQ(record->GetDefeatCount(199), 10000u);
    // The counter stands at 10000, above the limit. Adding 1 makes 10001, and Add brings it back
    // to 9999.
    record->AddDefeatCount(199, 1);
    EXPECT_EQ(record->GetDefeatCount(199), 9999u);
    record->AddDefeatCount(3, -5);
    EXPECT_EQ(record->GetDefeatCount(3), 0u);
    record->SetDefeatCount(3, -7);
    EXPECT_EQ(record->GetDefeatCount(3), 0u);
    record->AddDefeatCount(3, 2147483647);
    EXPECT_EQ(record->GetDefeatCount(3), 9999u);
    // Index 200 and index -1 are ignored on writing and read as 0.
    record->IncrementDefeatCount(200);
    record->SetDefeatCount(-1, 5);
    EXPECT_EQ(record->GetDefeatCount(200), 0u);
    EXPECT_EQ(record->GetDefeatCount(-1), 0u);

    // The ally group takes increments for 0..4 only, Add and Set for 0..199.
    record->IncrementAllyCount(4);
    record->IncrementAllyCount(5);
    record->AddAllyCount(5, 3);
    EXPECT_EQ(record->GetAllyCount(4), 1u);
    // The result is 3 and not 4, because the increment of index 5 before it was ignored.
    EXPECT_EQ(record->GetAllyCount(5), 3u);
    EXPECT_EQ(record->allyCounts[5], 3u);
    // The last defeat counter still holds its value after the refused writes and the ally updates.
    EXPECT_EQ(record->defeatCounts[199], 9999u);
}

TEST(SaveDataAccessors, TotalsCapAndAskForTheirTrophyOnEveryIncrease) {
    tabletest::EnsureSystemHeap();
    CTrophyManager::Create();
    ASSERT_NE(CTrophyManager::GetInstance(), nullptr);
    auto record = std::make_unique<CPlayRecord>();
    record->Reset();
    struct Case {
        // Ties a total to its index in counters, the cap it stops at, and the number its trophy
        // request is made under.
        CPlayRecord::Total total;
        std::uint32_t counter;
        std::uint32_t cap;
        std::uint32_t checker;
    };
    const Case cases[] = {{CPlayRecord::kTotalFirst, 0, 99999999, 11},
                          {CPlayRecord::kTotalSecond, 1, 99999999, 12},
                          {CPlayRecord::kTotalThird, 4, 9999, 14},
                          {CPlayRecord::kTotalFourth, 5, 9999, 32}};
    CTrophyManager* trophies = CTrophyManager::GetInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checker);
        // Requests stay until cleared, so each case starts from none. Otherwise the check that 0
        // and -4 request nothing could see an older request.
        trophies->ClearRequests();
        EXPECT_EQ(record->AddTotal(c.total, 0), 0u);
        EXPECT_EQ(record->AddTotal(c.total, -4), 0u);
        EXPECT_FALSE(trophies->IsRequested(c.checker));

        EXPECT_EQ(record->AddTotal(c.total, 3), 3u);
        EXPECT_EQ(record->counters[c.counter], 3u);
        EXPECT_TRUE(trophies->IsRequested(c.checker));
        // At the cap the request is made all the same; the sum does not wrap.
        record->counters[c.counter] = c.cap - 1;
        trophies->ClearRequests();
        // For the first cap this is 99999998 + 2147483647 = 2247483645, too large for a signed
        // 32-bit sum but within an unsigned one.
        EXPECT_EQ(record->AddTotal(c.total, 2147483647), c.cap);
        EXPECT_TRUE(trophies->IsRequested(c.checker));
        EXPECT_EQ(record->GetTotal(c.total), c.cap);
    }
    CTrophyManager::Destroy();
}

TEST(SaveDataAccessors, ContentFlagsAndTheSlotByteList) {
    tabletest::EnsureSystemHeap();
    auto block = std::make_unique<CGameSaveData>();
    block->Reset();
    block->SetContentFlag(49, true);
    block->SetContentFlag(0, true);
    EXPECT_TRUE(block->GetContentFlag(49));
    EXPECT_TRUE(block->GetContentFlag(0));
    // Flag 49 is 32 + 17, so it lands in bit 17 of the second word.
    EXPECT_EQ(block->playRecord.words4968[1], 1u << 17);
    const std::uint32_t before[2] = {block->playRecord.words4968[0], block->playRecord.words4968[1]};
    // Flags run from 0 to 49. Number 50 would still fall inside the second word, as bit 18, so
    // only a range check keeps the words unchanged.
    block->SetContentFlag(50, true);
    block->SetContentFlag(-1, true);
    EXPECT_EQ(block->playRecord.words4968[0], before[0]);
    EXPECT_EQ(block->playRecord.words4968[1], before[1]);
    EXPECT_FALSE(block->GetContentFlag(50));
    block->SetContentFlag(49, false);
    EXPECT_FALSE(block->GetContentFlag(49));

    block->slotCount = 2;
    block->SetEntry(0, 7);
    block->SetEntry(1, -3);
    block->SetEntry(12, 5);  // past the stored entries: ignored
    EXPECT_EQ(block->GetEntryCount(), 2u);
    EXPECT_EQ(block->GetEntry(0), 7u);
    EXPECT_EQ(block->GetEntry(1), 0xFFFFFFFDu);  // read signed
    // Reads stop at the entry count of 2, and an index outside it gives all ones.
    EXPECT_EQ(block->GetEntry(2), 0xFFFFFFFFu);
    EXPECT_EQ(block->GetEntry(-1), 0xFFFFFFFFu);
}

TEST(SaveDataAccessors, FindInABagMatchesKindAndId) {
    tabletest::EnsureSystemHeap();
    auto bag = std::make_unique<CEquipmentBagSaveData>();
    // The entries share id 9, so only the kind tells them apart. Weapon 9 is stored twice, at 5
    // and 7, and the search has to return the lower position.
    bag->GetEntry(3)->item = CBagItem::Make(CBagItem::kGuard, 9, 1);
    bag->GetEntry(5)->item = CBagItem::Make(CBagItem::kWeapon, 9, 1);
    bag->GetEntry(998)->item = CBagItem::Make(CBagItem::kItem, 9, 4);
    bag->GetEntry(7)->item = CBagItem::Make(CBagItem::kWeapon, 9, 1);
    EXPECT_EQ(bag->FindGuard(9), &bag->GetEntry(3)->item);
    EXPECT_EQ(bag->FindWeapon(9), &bag->GetEntry(5)->item);
    EXPECT_EQ(bag->FindItem(9), &bag->GetEntry(998)->item);  // the last entry is searched too
    EXPECT_EQ(bag->FindAccessory(9), nullptr);
    EXPECT_EQ(bag->FindWeapon(8), nullptr);
    EXPECT_EQ(bag->FindWeaponIndex(9), 5);
    EXPECT_EQ(bag->FindItemIndex(9), 998);
    EXPECT_EQ(bag->FindWeaponIndex(10), -1);
}

} // namespace
