// The battle result record from the world progress: gains as clamped differences, the
// obtained stacks merged, the list rows in their order, and nothing without a result;
// the result menu's rows per page and the values its plates are given.
#include "game/data/BattleFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/PartyFormation.h"
#include "game/data/SaveDataAccessors.h"
#include "game/data/WorldProgress.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/menu/BattleResult.h"
#include "game/ui/menu/BattleResultMenu.h"
#include "game/ui/window/MenuValuePool.h"
#include "source/system/FrameStep.h"
#include "tests/game/ui/QueryFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class BattleResultTest : public querytest::QueryFixture {
protected:
    // The base set-up runs first because it provides the block that progress points into. Every
    // experience value in every snapshot then becomes 0xFFFFFFFF, so a test brings a character
    // into the battle by writing that character's start value.
    void SetUp() override {
        QueryFixture::SetUp();
        progress = &block->worldProgress;
        progress->Reset();
        progress->scenarioId = 7;
        for (CWorldSnapshot& s : progress->snapshots)
            for (std::uint32_t& e : s.experience) e = 0xFFFFFFFFu; // no one took part
    }
    // The battle table lives outside the fixture, so a row added by one test is dropped here and
    // cannot reach the next one.
    void TearDown() override {
        CAllBtlSnFixData::Destroy();
        QueryFixture::TearDown();
    }
    // Kind 0 is a weapon, 1 a guard, 2 an accessory and 3 an item. A failed ASSERT_TRUE leaves
    // only this helper; the failure is recorded, but the calling test runs on.
    void Obtain(std::uint8_t kind, std::int16_t id, std::uint8_t count) {
        ASSERT_TRUE(progress->AddObtainedItem(CBagItem::Make(kind, id, count)));
    }
    CWorldProgress* progress = nullptr;
    // One record serves several builds within a test, so each build has to replace what the one
    // before it left.
    std::unique_ptr<S_BATTLE_RESULT> result = std::make_unique<S_BATTLE_RESULT>();
};

TEST_F(BattleResultTest, GainsAreClampedDifferencesAndWhatWentDownGainedNothing) {
    CWorldSnapshot& start = progress->snapshots[0];
    CWorldSnapshot& now = progress->snapshots[1];
    // In 32-bit unsigned arithmetic 400 - 500 wraps to 4294967196, and an upper clamp alone would
    // make that 999999. The expected 0 shows that the fall is recognised before the range is
    // applied.
    start.gold = 500, now.gold = 400;          // down: 0, not 999999
    start.medals = 3, now.medals = 2000;       // up past the range: 999
    start.experience[0] = 100, now.experience[0] = 250;
    start.experience[1] = 900, now.experience[1] = 800;  // down
    start.experience[2] = 0, now.experience[2] = 20000000; // past the range
    start.skillPoints[0] = 10, now.skillPoints[0] = 40;
    // The same trap in the narrower field: a wrapped 10 - 40 would end at the upper limit of 10000
    // instead of 0.
    start.skillPoints[1] = 40, now.skillPoints[1] = 10;   // down: 0, not 10000
    start.skillPoints[2] = 0, now.skillPoints[2] = 60000;
    BuildBattleResult(*result);
    EXPECT_EQ(result->gold, 0u);
    EXPECT_EQ(result->medals, 999u);
    EXPECT_EQ(result->exp[0], 150u);
    EXPECT_EQ(result->exp[1], 0u);
    EXPECT_EQ(result->exp[2], 9999999u);
    EXPECT_EQ(result->tookPart[0], 1);
    // Character 3 was not written by this test and still holds the 0xFFFFFFFF from SetUp, which
    // reads as -1 when signed.
    EXPECT_EQ(result->tookPart[3], 0) << "a negative start: not in the battle";
    EXPECT_EQ(result->exp[3], 0u);
    EXPECT_EQ(result->skillPoints[0], 30);
    EXPECT_EQ(result->skillPoints[1], 0);
    EXPECT_EQ(result->skillPoints[2], 10000);
    EXPECT_EQ(result->levelAtStart[0], 1) << "no growth table: level 1";
    EXPECT_EQ(result->leaderOnly, 0);

    // The second build goes into the same record: a rise of 5000000 stops at 999999 and replaces
    // the 0 from the first build.
    start.gold = 0, now.gold = 5000000;
    BuildBattleResult(*result);
    EXPECT_EQ(result->gold, 999999u);
}

// Goods rows are coded as a base plus the index in the record's array: 0 for medals, then weapons
// from 1, guards from 256, items from 511, accessories from 766 and recipes from 1021. The list
// order is not the numeric order, since 766 stands before 511.
TEST_F(BattleResultTest, StacksMergeUpToNinetyNineAndTheRowsPutAccessoriesBeforeItems) {
    Obtain(3, 10, 60);  // item
    Obtain(2, 7, 1);    // accessory
    Obtain(3, 10, 60);  // the same item again: 99, not 120
    Obtain(0, 1, 1);    // weapon
    Obtain(3, 11, 2);   // another item
    Obtain(1, 5, 1);    // guard
    // Obtained recipes are bits in the progress rather than stacks. Bits 4 and 199 become the
    // first two recipe entries, and -1 marks the entry after them.
    ASSERT_TRUE(progress->MarkBit(4));
    ASSERT_TRUE(progress->MarkBit(199));
    progress->snapshots[1].medals = 2;
    BuildBattleResult(*result);
    EXPECT_EQ(result->items[0].id, 10);
    EXPECT_EQ(result->items[0].count, 99);
    EXPECT_EQ(result->items[1].id, 11);
    // The second 60 of item 10 opened no stack of its own: id 11 follows directly at index 1 and
    // index 2 stays empty.
    EXPECT_FALSE(result->items[2].IsValid());
    EXPECT_EQ(result->accessories[0].id, 7);
    EXPECT_EQ(result->recipes[0], 4);
    EXPECT_EQ(result->recipes[1], 199);
    EXPECT_EQ(result->recipes[2], -1);
    std::int32_t rows[S_BATTLE_RESULT::kEntries];
    const std::uint32_t n = BuildBattleResultGoodsRows(*result, rows);
    // Item 10 is at index 0 and item 11 at index 1, giving 511 and 512; the two recipes give 1021
    // and 1022 in the same way.
    const std::int32_t want[] = {0, 1, 256, 766, 511, 512, 1021, 1022};
    // The count must match before the loop, because n also bounds the reads from want.
    ASSERT_EQ(n, std::size(want));
    for (std::uint32_t i = 0; i < n; ++i) EXPECT_EQ(rows[i], want[i]) << i;
}

// Gold is kept in the record but has no goods row, so a battle that gave nothing else yields an
// empty list.
TEST_F(BattleResultTest, OnlyGoldGivesNoRowsAndNoPendingResultLeavesTheRecordReset) {
    progress->snapshots[1].gold = 300;
    BuildBattleResult(*result);
    std::int32_t rows[S_BATTLE_RESULT::kEntries];
    EXPECT_EQ(BuildBattleResultGoodsRows(*result, rows), 0u);
    EXPECT_EQ(result->gold, 300u);

    CBtlSnFixData row;
    row.Reset();
    // The id equals the scenarioId set in SetUp; that match is how the build finds the row and
    // copies its protagonistOnly into leaderOnly.
    row.id = 7;
    row.protagonistOnly = 1;
    querytest::AddFixtureRecord<CAllBtlSnFixData>(row);
    BuildBattleResult(*result);
    EXPECT_EQ(result->leaderOnly, 1);

    // The snapshots still hold the 300 gold and the row for id 7 still exists, yet both results go
    // back to their reset values because the id no longer leads to a pending result.
    progress->scenarioId = 500;
    BuildBattleResult(*result);
    EXPECT_EQ(result->gold, 0u);
    EXPECT_EQ(result->leaderOnly, 0);
    // Without current game data the build still resets the record: levels are 1 and recipes are
    // -1, not zero.
    SetCurrentGameData(nullptr);
    BuildBattleResult(*result);
    EXPECT_EQ(result->levelAtStart[5], 1);
    EXPECT_EQ(result->recipes[0], -1);
}

// The menu over the same block: a party of characters 0, 1 and 2 (families 0, 11, 12),
// of whom 0 and 2 took part.
class BattleResultMenuTest : public BattleResultTest {
protected:
    void SetUp() override {
        BattleResultTest::SetUp();
        // Both pools are set up before the menu is created and initialised. The list pool is
        // handed the fixture's own array, which therefore has to outlive its use.
        SetListElementPool(kElements, elements.get());
        ASSERT_TRUE(CreateMenuValuePool(512));
        CPartyFormation& party = *GetCurrentPartyFormation();
        party.ClearMembers();
        for (std::uint32_t c : {0u, 1u, 2u}) ASSERT_TRUE(party.AddMember(c));
        // A start value other than 0xFFFFFFFF puts characters 0 and 2 in the battle; character 1
        // is in the party but keeps the mark of absence.
        progress->snapshots[0].experience[0] = 100;
        progress->snapshots[1].experience[0] = 400;
        progress->snapshots[0].experience[2] = 0;
        progress->snapshots[1].experience[2] = 50;
        progress->snapshots[1].skillPoints[2] = 7;
        // Totals and present levels are read from the character records, gains from the snapshots,
        // so both sources are filled.
        CCharacterRecord* zero = GetCharacterRecord(0);
        zero->experience = 400;
        zero->level = 3;
        GetCharacterRecord(2)->skillPoints = 20;
        menu = std::make_unique<CMenuBtlResult>();
        menu->Initialize();
    }
    void TearDown() override {
        // The order is the reverse of the set-up: the menu goes while its pools still exist, and
        // the list pool lets go of the array before the fixture frees it.
        menu.reset();
        DestroyMenuValuePool();
        ClearListElementPool();
        BattleResultTest::TearDown();
    }
    // Choosing a page does not by itself give the rows read here; Rebuild fills valueRecords, of
    // which the first recordCount are valid.
    std::vector<std::int32_t> Rows(std::uint32_t page) {
        menu->SetPage(page);
        menu->Rebuild();
        std::vector<std::int32_t> rows;
        for (std::uint32_t i = 0; i < menu->list.recordCount; ++i) rows.push_back(menu->valueRecords[i].value);
        EXPECT_EQ(menu->list.count, menu->list.recordCount);
        return rows;
    }
    static constexpr std::uint32_t kElements = 1024;
    std::unique_ptr<CListElement[]> elements = std::make_unique<CListElement[]>(kElements);
    std::unique_ptr<CMenuBtlResult> menu;
};

TEST_F(BattleResultMenuTest, EachPageListsItsRows) {
    Obtain(3, 10, 2);
    Obtain(0, 1, 1);
    progress->snapshots[1].medals = 1;
    // The record is taken from the progress by this call, so the goods and medals above have to be
    // in place first, and each later change needs another call.
    menu->SetResultData();
    EXPECT_EQ(Rows(0), (std::vector<std::int32_t>{0, 12})) << "family 11 did not take part";
    EXPECT_TRUE(menu->list.cursorLocked) << "the rebuilt page stands still";
    EXPECT_EQ(Rows(1), (std::vector<std::int32_t>{0, 12}));
    // Character 0 goes from level 1 to 3 while character 2 stands at 1, and only character 0
    // appears on this page.
    EXPECT_EQ(Rows(2), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(Rows(3), (std::vector<std::int32_t>{0, 1, 511}));
    EXPECT_TRUE(menu->list.scrollOnly) << "the things obtained scroll";
    EXPECT_FALSE(menu->list.cursorLocked);
    EXPECT_FLOAT_EQ(menu->lines[0].pitch, 48.0f);

    // A leader-only battle lists the first member alone, who need not have taken part.
    CBtlSnFixData row = querytest::Scenario(7);
    row.protagonistOnly = 1;
    querytest::AddFixtureRecord<CAllBtlSnFixData>(row);
    // Character 0 is now marked absent and character 2 still took part, yet only the leader is
    // listed.
    progress->snapshots[0].experience[0] = 0xFFFFFFFFu;
    menu->SetResultData();
    EXPECT_EQ(Rows(0), (std::vector<std::int32_t>{0}));
    // No pending result: the record stays reset, the pages list no one.
    progress->scenarioId = -1;
    menu->SetResultData();
    EXPECT_TRUE(Rows(0).empty());
    EXPECT_TRUE(Rows(3).empty());
}

TEST_F(BattleResultMenuTest, ThePlatesAreGivenGainsTotalsAndLevels) {
    menu->SetResultData();
    // The outputs start at -5, a value no answer here has, so one left unwritten would show.
    std::int32_t gain = -5, total = -5, from = -5, to = -5;
    menu->SetPage(0);
    // The gain is 400 - 100 = 300, the total 400 comes from the character record, and the level
    // runs from 1 to the record's 3.
    CMenuBtlResult::GetCharaRow(menu.get(), &gain, &total, &from, &to, 0);
    EXPECT_EQ((std::vector<std::int32_t>{gain, total, from, to}), (std::vector<std::int32_t>{300, 400, 1, 3}));
    menu->SetPage(1);
    // The last argument is a character index: character 2 is asked for as 2, though its list row
    // carries the family value 12. On this page gain and total are skill points.
    CMenuBtlResult::GetCharaRow(menu.get(), &gain, &total, &from, &to, 2);
    EXPECT_EQ((std::vector<std::int32_t>{gain, total, from, to}), (std::vector<std::int32_t>{7, 20, 1, 1}));
    // Index 13 has no character, 16 no record: the missing-data answer.
    for (std::uint32_t c : {13u, 16u}) {
        CMenuBtlResult::GetCharaRow(menu.get(), &gain, &total, &from, &to, c);
        EXPECT_EQ((std::vector<std::int32_t>{gain, total, from, to}), (std::vector<std::int32_t>{0, 0, 1, 1})) << c;
    }
}

TEST_F(BattleResultMenuTest, GoodsRowsNameTheirThingWithGainAndHeld) {
    Obtain(0, 1, 1);
    Obtain(1, 5, 1);
    Obtain(2, 7, 2);
    Obtain(3, 10, 60);
    Obtain(3, 10, 60);
    ASSERT_TRUE(progress->MarkBit(6));
    progress->snapshots[1].medals = 4;
    // Held medals are limited for display, so 1200 is answered as 999, while the gain of 4 comes
    // from the result.
    block->medals = 1200;
    // Held amounts come from the bags, not from what was obtained: item 10 is stocked here and
    // reads 99, while the weapon, guard and accessory read 0.
    ASSERT_GE(block->materialBag.AddItem(10, 150), 0);
    menu->SetResultData();
    struct Case {
        std::int32_t value;
        ItemRef ref;
        std::int32_t gain, held;
    } cases[] = {
        {0, {kItemRefMedals, 0}, 4, 999}, {1, {kItemRefWeapon, 1}, 1, 0},     {256, {kItemRefGuard, 5}, 1, 0},
        {766, {kItemRefAccessory, 7}, 2, 0}, {511, {kItemRefItem, 10}, 99, 99}, {1021, {kItemRefRecipe, 6}, 1, 1},
        {2, {kItemRefNone, -1}, 0, 0} /* an empty weapon entry */,             {1276, {kItemRefNone, -1}, 0, 0},
    };
    // Value 2 is weapon index 1, which is empty, and 1276 lies past the recipe rows. Both must
    // overwrite the seeded 99 and -1 with the empty answer.
    for (const Case& c : cases) {
        const MenuValueRecord record{0, c.value};
        ItemRef ref{99, 99};
        std::int32_t gain = -1, held = -1;
        CMenuBtlResult::GetGoodsRow(&ref, &gain, &held, menu.get(), &record);
        EXPECT_EQ(ref.kind, c.ref.kind) << c.value;
        EXPECT_EQ(ref.id, c.ref.id) << c.value;
        EXPECT_EQ(gain, c.gain) << c.value;
        EXPECT_EQ(held, c.held) << c.value;
    }
}

TEST_F(BattleResultMenuTest, APageTurnRunsThirtyUnitsOfFrameStep) {
    EXPECT_EQ(menu->m_transTimer, 0) << "set up with the first page coming in";
    menu->SetPage(1);
    SetFrameStep(4);
    // Seven updates of 4 units reach 28; the eighth would give 32 and is held at 30.
    for (int i = 0; i < 7; ++i) menu->UpdateMain();
    EXPECT_EQ(menu->m_transTimer, 28);
    menu->UpdateMain();
    EXPECT_EQ(menu->m_transTimer, 30) << "it stops at 30";
    // The frame step is set through a free function and outlasts the fixture, so it goes back to 1
    // for the tests that follow.
    SetFrameStep(1);
}

} // namespace
