// The equipment boards and the shops' stat menus over the fixture game data: a guard's
// comparison and refusal, the note's end before and after the layout, costumes, a board
// without a thing, the purchase window's held count, and the parameter window's pages.
#include "game/data/CharacterRecord.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameTextSet.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/plate/EquipBoards.h"
#include "game/ui/plate/ShopEquipMenus.h"
#include "game/ui/query/EquipmentQueries.h"
#include "game/ui/window/MenuValuePool.h"
#include "game/ui/plate/PlateCommon.h"
#include "tests/game/ui/PlateFixture.h"

#include <gtest/gtest.h>

namespace {

using querytest::AddFixtureGrowth;
using querytest::AddFixtureRecord;

// Seeds one hero, two guards and an accessory in the global record tables before each test. The
// totals the tests expect follow from these records: 30 without a guard, 30 + 40 = 70 with guard
// 5. The tables are reached through static calls and outlive the fixture object, so whatever SetUp
// adds TearDown has to destroy.
class BoardTest : public PlateFixture {
protected:
    static constexpr std::int32_t kHero = 0;

    void SetUp() override {
        PlateFixture::SetUp();
        // The hero (class 2, sex 1) at level 3: defence B 30 without a guard.
        CFamilyData family;
        family.Reset();
        family.id = kHero;
        family.jobRow = 2;
        family.motionDefSelector = 1;
        AddFixtureRecord<CAllFamilyData>(family);
        block->characters[0].joined = 1;
        block->characters[0].level = 3;
        CGrowFixData growth;
        growth.Reset();
        // Row 3 goes with the level 3 set above; its stats[1] of 30 is the defence total the first
        // test asserts before anything is worn.
        growth.rows[3].stats[0] = 50;
        growth.rows[3].stats[1] = 30;
        AddFixtureGrowth(kHero, growth);
        AddGuard(5, 0x04, 2); // defence 40, the hero may wear it
        AddGuard(6, 0x00, 2); // no class may wear it
        CAccessoryFixData accessory;
        accessory.Reset();
        accessory.id = 8;
        accessory.bonusType = 12;
        accessory.bonusAmount = 15;
        AddFixtureRecord<CAllAccessoryFixData>(accessory);
    }
    void TearDown() override {
        CAllGuardFixData::Destroy();
        CAllAccessoryFixData::Destroy();
        CAllFamilyData::Destroy();
        CAllGrowFixData::Destroy();
        PlateFixture::TearDown();
    }
    // The class byte is a bit mask: 0x04 has only bit 2 set, which matches the hero's jobRow 2,
    // while 0x00 matches no row at all. Defence is 40 for every guard made here, so guards differ
    // only in what the caller passes.
    static void AddGuard(std::int16_t id, std::uint8_t classes, std::uint8_t restriction) {
        CGuardFixData g;
        g.Reset();
        g.id = id;
        g.defence = 40;
        g.bytes18to20[0] = classes;
        g.byte17 = restriction;
        AddFixtureRecord<CAllGuardFixData>(g);
    }
};

TEST_F(BoardTest, AGuardRaisingDefenceComparesAndAWornOneShowsTheMark) {
    const ItemRef guard{kItemRefGuard, 5};
    // Both totals are asserted because the colours and the arrow checked below depend on a rise
    // from 30 to 70; with other totals those checks would mean nothing.
    ASSERT_EQ(GetDefenceTotal(kHero), 30);
    ASSERT_EQ(PreviewDefenceTotal(kHero, &guard), 70);
    // Static storage keeps the board alive past the test body, so the sprites handed to the draw
    // queue still exist while TearDown runs.
    static CUIEquipParamInfoBoard board;
    board.SetupLayout();
    board.SetDefaultPosition(nullptr);
    board.SetItem(kHero, &guard, true);
    board.Draw();
    EXPECT_EQ(ColourOf(board.currentGlyphs, 72), 14);
    EXPECT_EQ(ColourOf(board.newGlyphs, 72), 29);
    // The total 30 has two digits, hence two shown glyphs out of the 72.
    EXPECT_EQ(CountShown(board.currentGlyphs, 72), 2u);
    EXPECT_TRUE(Queued(&board.arrow));
    EXPECT_FALSE(Queued(&board.equippedMark));
    EXPECT_FALSE(Queued(board.messageGlyphs));
    EXPECT_TRUE(Queued(board.noteGlyphs));

    // Worn: the mark instead of the arrow, and the preview is the current total.
    const ItemRef stored{kItemRefStoredPiece, 999 + block->equipmentBag.AddEquipment(CBagItem::Make(CBagItem::kGuard, 5, 1))};
    // The piece has to lie in the equipment bag before it can be worn; AddEquipment's result plus
    // 999 gives the id of the reference passed here. The board gets no new SetItem and still holds
    // plain guard 5, so the change of mark shows that Draw picks up the worn state by itself.
    EquipItemRef(kHero, &stored, 2, false);
    // Without a new frame the arrow queued by the first draw would still be found and the check
    // that it is gone would fail.
    NewFrame();
    board.Draw();
    EXPECT_TRUE(Queued(&board.equippedMark));
    EXPECT_FALSE(Queued(&board.arrow));
    // Current and preview are now equal, so there is no rise to colour and the new value takes the
    // same 14 as the current one.
    EXPECT_EQ(ColourOf(board.newGlyphs, 72), 14);

    // A guard the hero may not wear: text 2855 in colour 30 and no numbers.
    const ItemRef refused{kItemRefGuard, 6};
    // Guard 6 differs from guard 5 only in its id and its class mask, so the refusal can come from
    // the mask alone.
    board.SetItem(kHero, &refused, true);
    NewFrame();
    board.Draw();
    EXPECT_TRUE(Queued(board.messageGlyphs));
    EXPECT_EQ(ColourOf(board.messageGlyphs, 72), 30);
    EXPECT_FALSE(Queued(board.currentGlyphs));
}

TEST_F(BoardTest, AnAccessoryShowsItsBonusNameWhereTheLabelStands) {
    const ItemRef accessory{kItemRefAccessory, 8};
    ASSERT_TRUE(CanEquipItemRef(kHero, &accessory));
    static CUIEquipParamInfoBoard board;
    board.SetupLayout();
    board.SetItem(kHero, &accessory, false);
    // The count is compared as a difference, so entries queued before this draw do not matter.
    const std::uint32_t before = list->Count();
    board.Draw();
    EXPECT_TRUE(board.arrow.IsHidden());
    // The two value arrays are still queued, as the seven entries below show: frame block,
    // description, bonus name, label, two value arrays and a sprite. The test therefore looks for
    // ink instead of asking Queued.
    EXPECT_EQ(CountInked(board.currentGlyphs, 72), 0u);
    EXPECT_EQ(CountInked(board.newGlyphs, 72), 0u);
    // Frame block, description, the pooled bonus name, label, values and a sprite.
    EXPECT_EQ(list->Count() - before, 7u);
}

TEST_F(BoardTest, TheNoteEndsWhereItsOffsetSaysAndCostumesHaveNeitherNoteNorComparison) {
    const ItemRef guard{kItemRefGuard, 5};
    static CUIEquipParamInfoBoard board;
    board.position[0] = 100.0f;
    board.position[1] = 200.0f;
    board.SetItem(kHero, &guard, true);
    // Constructed offset (0, 0): the note ends at the board's corner.
    board.Draw();
    // The offset names the note's right end, so its expected left edge is that end less the width
    // of the same text. The assertion that follows rules out an empty text, which would have no
    // left edge to check.
    const float width = TextWidth(GetGameText(4301), 28, 28);
    ASSERT_GT(width, 0.0f);
    EXPECT_NEAR(LeftOfInked(board.noteGlyphs, 72), 100.0f - width, 0.5f);
    EXPECT_NEAR(board.noteGlyphs[0].rect[1], 200.0f, 0.5f);
    NewFrame();
    // SetupLayout leaves the board's position alone and changes only the offset: 100 + 412 = 512
    // is the note's end and 200 + 76 = 276 its top.
    board.SetupLayout();
    board.Draw();
    EXPECT_NEAR(LeftOfInked(board.noteGlyphs, 72), 512.0f - width, 0.5f) << "(412, 76) in English";
    EXPECT_NEAR(board.noteGlyphs[0].rect[1], 276.0f, 0.5f);
    // Negative offsets fall back to (476, 76).
    NewFrame();
    // A negative x alone is enough for the fallback: the note then ends at 100 + 476 = 576.
    board.noteOffset[0] = -1.0f;
    board.Draw();
    EXPECT_NEAR(LeftOfInked(board.noteGlyphs, 72), 576.0f - width, 0.5f);

    const ItemRef costume{kItemRefCostume, 0};
    board.SetItem(kHero, &costume, true);
    NewFrame();
    board.Draw();
    EXPECT_TRUE(Queued(board.descriptionGlyphs));
    EXPECT_FALSE(Queued(board.noteGlyphs));
    EXPECT_FALSE(Queued(board.labelGlyphs));

    // No thing: the frame, box and bars only.
    board.SetItem(kHero, nullptr, true);
    // A null thing replaces the costume with an empty reference, kind 0 and id -1; the earlier
    // item is not kept.
    EXPECT_EQ(board.item.kind, 0u);
    EXPECT_EQ(board.item.id, -1);
    NewFrame();
    board.Draw();
    EXPECT_EQ(list->Count(), 1u);
}

TEST_F(BoardTest, ThePurchaseWindowCountsWhatIsHeldAndLeavesThePanelAwayWithoutAThing) {
    static CUIEquipPriceConfirmWnd window;
    window.Setup();
    EXPECT_FLOAT_EQ(window.priceBoard.position[0], 680.0f);
    EXPECT_FLOAT_EQ(window.goodsBoard.heightOverride, 308.0f);
    window.SetLayoutMode(1);
    EXPECT_FLOAT_EQ(window.heldPanelPosition[0], 742.0f);
    // Mode 7 is stored like any other but has no position of its own, so the panel keeps the 742
    // that mode 1 gave it. The check only works because mode 1 was set just before.
    window.SetLayoutMode(7);
    EXPECT_EQ(window.layoutMode, 7u);
    EXPECT_FLOAT_EQ(window.heldPanelPosition[0], 742.0f) << "other modes move nothing";

    // The bag is filled before SetItem so that there is something to count: one guard 5 gives 1. A
    // recipe or a null thing gives -1, which stays distinct from a count of zero.
    block->equipmentBag.AddEquipment(CBagItem::Make(CBagItem::kGuard, 5, 1));
    const ItemRef guard{kItemRefGuard, 5}, recipe{kItemRefRecipe, 3};
    window.SetItem(&guard);
    EXPECT_EQ(window.heldCount, 1);
    window.SetItem(&recipe);
    EXPECT_EQ(window.heldCount, -1);
    window.SetItem(nullptr);
    EXPECT_EQ(window.heldCount, -1);
    EXPECT_EQ(window.goodsBoard.item.id, -1);
    // A goods board without a thing queues no stale name.
    window.SetLayoutMode(1);
    NewFrame();
    window.DrawMain();
    EXPECT_FALSE(Queued(window.goodsBoard.nameGlyphs));
    EXPECT_FALSE(Queued(&window.heldPanel));
    window.SetItem(&guard);
    NewFrame();
    window.DrawMain();
    EXPECT_TRUE(Queued(window.goodsBoard.nameGlyphs));
    EXPECT_TRUE(Queued(&window.heldPanel));
    EXPECT_FALSE(Queued(&window.priceBoard.frame)) << "mode 1 has no model board";
}

// Adds what the menus need on top of the boards: a pool of list elements, a value pool and a party
// of four. Only id 0 has a family record, which the selection test relies on. TearDown gives the
// pools back in reverse order, before the tables go.
class ShopMenuTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        SetListElementPool(kElements, elements);
        ASSERT_TRUE(CreateMenuValuePool(256));
        // Ids 0 to 3 enter both the roster and the party, so nobody is left over as a reserve.
        for (std::uint32_t i = 0; i < 4; ++i) {
            block->party.AddToRoster(i);
            block->party.AddMember(i);
        }
    }
    void TearDown() override {
        DestroyMenuValuePool();
        ClearListElementPool();
        BoardTest::TearDown();
    }
    static constexpr std::uint32_t kElements = 512;
    static inline CListElement elements[kElements];
};

TEST_F(ShopMenuTest, APartyWithoutReserveHasOnePageAndFiveReservesTwo) {
    static CMenuShopEquipParam menu;
    menu.Setup();
    menu.OnOpen();
    EXPECT_EQ(menu.pageCount, 1u);
    EXPECT_EQ(menu.list.count, 4u);
    menu.NextPage();
    EXPECT_EQ(menu.page, 0u);
    menu.SetPage(3);
    EXPECT_EQ(menu.page, 0u) << "beyond the pages: ignored";

    // Ids 4 to 8 join the roster only and so become five reserves. OnOpen is called again to bring
    // the page count up to date; the four members fill the first page and the reserves the second.
    for (std::uint32_t i = 4; i < 9; ++i) block->party.AddToRoster(i);
    menu.OnOpen();
    EXPECT_EQ(menu.pageCount, 2u);
    menu.NextPage();
    EXPECT_EQ(menu.page, 1u);
    EXPECT_EQ(menu.list.count, 5u);
    std::uint32_t empty = 0;
    // An unused plate carries a family id above 99. Five reserves and three empty plates account
    // for the menu's eight.
    for (const CEquipParamPlate& p : menu.plates) empty += p.familyId > 99 ? 1 : 0;
    EXPECT_EQ(empty, 3u);
    menu.NextPage();
    EXPECT_EQ(menu.page, 0u) << "wraps";
}

TEST_F(ShopMenuTest, TheSameThingAgainIsNotRefreshedAndAnotherIs) {
    static CMenuShopEquipParam menu;
    menu.Setup();
    menu.OnOpen();
    const ItemRef guard{kItemRefGuard, 5}, refused{kItemRefGuard, 6};
    menu.SetItem(&guard);
    ASSERT_EQ(menu.plates[0].familyId, 0u);
    EXPECT_EQ(menu.plates[0].currentValue, 30);
    EXPECT_EQ(menu.plates[0].newValue, 70);
    EXPECT_FALSE(menu.plates[0].showMessage);
    // The 1 is a marker: a refresh would bring back 70, so finding 1 after the second SetItem
    // proves that none took place.
    menu.plates[0].newValue = 1;
    menu.SetItem(&guard);
    EXPECT_EQ(menu.plates[0].newValue, 1) << "the same thing is stored without refreshing";
    menu.SetItem(&refused);
    EXPECT_TRUE(menu.plates[0].showMessage) << "nobody may wear guard 6";

    // An accessory: the message rows with their wear colour.
    const ItemRef accessory{kItemRefAccessory, 8};
    menu.SetItem(&accessory);
    EXPECT_TRUE(menu.plates[0].accessoryMode);
    EXPECT_FALSE(menu.plates[0].showValues);
}

TEST_F(ShopMenuTest, TheSelectionListsOnlyWhoMayWearTheThing) {
    static CMenuShopEquipSelect menu;
    const ItemRef refused{kItemRefGuard, 6}, guard{kItemRefGuard, 5};
    menu.SetItem(&refused);
    menu.Setup();
    menu.OnOpen();
    EXPECT_EQ(menu.list.count, 0u);
    EXPECT_EQ(GetMenuCursorValue(menu), -1);
    // OnOpen follows SetItem here as it did above, so the list is opened anew for the thing now
    // chosen.
    menu.SetItem(&guard);
    menu.OnOpen();
    EXPECT_EQ(menu.list.count, 1u) << "the hero only: the others have no record";
    std::int32_t current = -1, next = -1;
    // The outputs start at values the source should not return, so the zeros checked below must
    // have been written by the call.
    std::uint8_t worn = 9, refusedFlag = 9;
    const MenuValueRecord hero{0, kHero};
    // The plate's value source is called directly with its own context, which checks the numbers
    // without drawing a plate.
    menu.plates[0].valueSource(menu.plates[0].valueSourceContext, &hero, &current, &next, &worn, &refusedFlag);
    EXPECT_EQ(current, 30);
    EXPECT_EQ(next, 70);
    EXPECT_EQ(worn, 0);
    EXPECT_EQ(refusedFlag, 0);
}

} // namespace
