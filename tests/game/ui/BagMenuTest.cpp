// The bag's pockets over a fixture save: rows by bag, the fresh sorts, browsing that
// writes only seen marks, the weapon model brought up 30 units after the detail and
// taken down on leaving, the letter pocket that gives nothing, and the top list.
#include "game/data/QuestFixData.h"
#include "game/data/RewardItem.h"
#include "game/ui/hud/LetterView.h"
#include "game/ui/menu/BagMenu.h"
#include "game/ui/menu/PostOffice.h"
#include "game/ui/query/MailQueries.h"
#include "tests/game/ui/QueryFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace querytest {
namespace {

// Records what the bag asks of the weapon model viewer. Mode 3 means nothing is up and a lower
// mode means a model is active.
class FakeShowcase : public IBagShowcase {
public:
    bool IsActive() const override { return mode < 3; }
    // Never busy, so the bag has no loading to wait for and the tests can count updates exactly.
    bool IsBusy() const override { return false; }
    bool IsEnded() const override { return ended; }
    void Begin(std::int32_t weaponId) override {
        begun.push_back(weaponId);
        mode = 0;
        ended = false;
    }
    // Ending only raises a flag and leaves the mode, so IsActive stays true until Reset is called.
    // A test that sees the showcase inactive after a Begin therefore knows the bag also made the
    // Reset call.
    void End() override { ended = true; }
    void Reset() override { mode = 3; }
    std::uint32_t mode = 3;
    bool ended = false;
    std::vector<std::int32_t> begun;
};

class BagMenuTest : public QueryFixture {
protected:
    void SetUp() override {
        QueryFixture::SetUp();
        // The record is added after the base set-up, which prepares the fixture tables it joins.
        AddFixtureRecord<CAllItemFixData>(Item(13, 0, 8, 2, 1)); // a second material
        SetBagShowcase(&showcase);
    }
    void TearDown() override {
        // The global pointer is cleared while the showcase member still exists, before the base
        // fixture is taken down.
        SetBagShowcase(nullptr);
        QueryFixture::TearDown();
    }
    // Each update advances one unit, so the update count equals the elapsed units. The same pad
    // goes to every update: a press with three updates is seen as pressed three times.
    void Run(const BagPadInput& pad, int updates = 1) {
        for (int i = 0; i < updates; ++i) bag.Update(pad, 1);
    }
    static BagPadInput Press(std::uint32_t bits) {
        BagPadInput p;
        p.pressed = bits;
        return p;
    }
    static BagPadInput Cancel() {
        BagPadInput p;
        p.cancel = true;
        return p;
    }

    FakeShowcase showcase;
    CMenuBag bag;
};

// Equipment rows carry 999 plus the index of the entry in the bag, not the piece's own id. The
// guard is put in first and gets 999, the weapon second and gets 1000, so a row order of 1000 then
// 999 proves the list was sorted and not copied.
TEST_F(BagMenuTest, PocketsListTheirBagSortedFreshAndToggle) {
    block->materialBag.AddItem(10, 4);
    PutPiece(CBagItem::kGuard, 5);
    PutPiece(CBagItem::kWeapon, 1);
    bag.SetBagKind(CMenuBag::kMaterials);
    bag.OnOpen();
    EXPECT_EQ(bag.CountFlag(), 1u);
    ASSERT_EQ(bag.m_itemCount, 1);
    EXPECT_EQ(bag.m_items[0].kind, 4u);
    EXPECT_EQ(bag.m_items[0].id, 10);
    EXPECT_EQ(bag.m_sortMode[0], 2u) << "materials fresh by mode 2";

    bag.SetBagKind(CMenuBag::kEquipment);
    bag.OnOpen();
    EXPECT_EQ(bag.CountFlag(), 0u);
    ASSERT_EQ(bag.m_itemCount, 2);
    EXPECT_EQ(bag.m_sortMode[1], 1u) << "equipment fresh by mode 1";
    EXPECT_EQ(bag.m_items[0].kind, 5u);
    EXPECT_EQ(bag.m_items[0].id, 999 + 1) << "the weapon sorts before the guard";
    EXPECT_EQ(bag.m_items[1].id, 999 + 0);
    // The sort button flips the equipment pocket from mode 1 to mode 0.
    Run(Press(CMenuBag::kSortButton));
    EXPECT_EQ(bag.m_sortMode[1], 0u);

    bag.SetBagKind(CMenuBag::kImportant);
    bag.OnOpen();
    EXPECT_EQ(bag.m_itemCount, 0);
    Run(Press(CMenuBag::kBackButton), 2);
    EXPECT_EQ(bag.m_state, 0) << "an empty pocket opens nothing";
    // With no detail open, a cancel in the list is what gives the pocket its result.
    Run(Cancel());
    EXPECT_TRUE(bag.HasResult());
}

// Copies the whole save, browses both pockets, then takes the seen marks back out and compares
// byte by byte. A sort that reordered the saved bag instead of the list would show up here as a
// difference.
TEST_F(BagMenuTest, BrowsingWritesOnlySeenMarks) {
    block->materialBag.AddItem(10, 4);
    block->materialBag.AddItem(13, 1);
    PutPiece(CBagItem::kWeapon, 1);
    PutPiece(CBagItem::kAccessory, 7);
    std::vector<std::uint8_t> before(sizeof(CGameSaveData));
    std::memcpy(before.data(), block.get(), sizeof(CGameSaveData));
    for (std::uint32_t kind : {CMenuBag::kMaterials, CMenuBag::kEquipment}) {
        bag.SetBagKind(kind);
        bag.OnOpen();
        Run(BagPadInput{}, 1);
        Run(Press(CMenuBag::kDown), 3);
        Run(Press(CMenuBag::kUp), 3);
        Run(Press(CMenuBag::kSortButton), 1);
    }
    // The casts give both bags their common base type, which a braced list in a range loop needs
    // to have one element type.
    for (CBagSaveData* b : {static_cast<CBagSaveData*>(&block->materialBag), static_cast<CBagSaveData*>(&block->equipmentBag)})
        for (std::int32_t i = 0; i < 2; ++i) {
            EXPECT_NE(b->GetEntry(i)->flags & CBagEntry::kSeenFlag, 0) << "entry " << i << " was under the cursor";
            // Removing the mark restores the copied bytes because the entries were still unseen
            // when the copy was made. The cast brings the promoted result of ~ back to 16 bits.
            b->GetEntry(i)->flags &= static_cast<std::uint16_t>(~CBagEntry::kSeenFlag);
        }
    EXPECT_EQ(std::memcmp(before.data(), block.get(), sizeof(CGameSaveData)), 0) << "nothing else was written";
}

// Three entries become rows 999 (weapon 1), 1000 (weapon 2) and 1001 (guard). The showcase
// receives the weapon's own id, 1 or 2, while m_detailRef holds the row id. State 2 is seen while
// the detail is opening, 1 once it is open and 0 in the list.
TEST_F(BagMenuTest, TheWeaponModelComesUpThirtyUnitsAfterTheDetailAndGoesDownOnLeaving) {
    PutPiece(CBagItem::kWeapon, 1);
    PutPiece(CBagItem::kWeapon, 2);
    PutPiece(CBagItem::kGuard, 5);
    bag.SetBagKind(CMenuBag::kEquipment);
    bag.OnOpen();
    Run(BagPadInput{});
    Run(Press(CMenuBag::kBackButton));
    Run(BagPadInput{});
    ASSERT_EQ(bag.m_state, 2);
    EXPECT_EQ(bag.m_detailRef.id, 999 + 0);
    // These 28 units keep the wait just under 30; the next three carry it past, and the model is
    // asked for once.
    Run(BagPadInput{}, 28);
    EXPECT_TRUE(showcase.begun.empty()) << "no model before 30 units";
    Run(BagPadInput{}, 3);
    EXPECT_EQ(showcase.begun, (std::vector<std::int32_t>{1}));
    Run(BagPadInput{}, 5);
    EXPECT_EQ(bag.m_state, 1);
    EXPECT_EQ(showcase.begun.size(), 1u) << "loaded once";

    Run(Press(CMenuBag::kDown)); // to weapon 2
    Run(BagPadInput{}, 3);
    EXPECT_TRUE(showcase.ended) << "the old model is taken down";
    // Forty units cover taking down the old model and a new 30-unit wait, which starts over when
    // the cursor moves to another weapon.
    Run(BagPadInput{}, 40);
    EXPECT_EQ(showcase.begun, (std::vector<std::int32_t>{1, 2}));

    Run(Press(CMenuBag::kDown)); // to the guard
    // Twice the usual wait, so a model that was merely late would have appeared by now.
    Run(BagPadInput{}, 60);
    EXPECT_EQ(showcase.begun.size(), 2u) << "a guard brings no model";
    EXPECT_FALSE(showcase.IsActive());
    EXPECT_EQ(bag.m_detailRef.id, 999 + 2) << "the detail follows the cursor";

    // This cancel leaves the detail alone: the pocket stays open and has no result yet.
    Run(Cancel());
    Run(BagPadInput{}, 3);
    EXPECT_EQ(bag.m_state, 0) << "back in the list once the showcase is down";
    EXPECT_FALSE(bag.HasResult());
}

// Mail 3 carries reward table 20, which would give a weapon.
std::uint32_t RollWeapon(std::int32_t tableId, CRewardItem* out, const std::int32_t*) {
    // Any other table rolls nothing, so a weapon could come only from the mail set up in the test.
    if (tableId != 20) return 0;
    out[0].Init();
    out[0].kind = 3;
    out[0].id = 1;
    out[0].amount = 1;
    return 1;
}
// Being called at all is the failure; the returned 0 just satisfies the hook's signature.
std::int32_t GrantNever(CRewardItem&) {
    ADD_FAILURE() << "the letter pocket granted a reward";
    return 0;
}
const SRewardHooks kLetterHooks{RollWeapon, GrantNever};

// Opens a letter whose attachment would roll a weapon and checks that the view offers no reward,
// the mail is not marked done and the equipment bag stays empty. The first cancel closes the
// letter, the second closes the pocket.
TEST_F(BagMenuTest, TheLetterPocketGivesNothing) {
    CMailFixData mail;
    mail.Reset();
    mail.id = 3;
    mail.attachmentRewardId = 20;
    AddFixtureRecord<CAllMailFixData>(mail);
    SetRewardHooks(&kLetterHooks);
    ASSERT_TRUE(AddMail(3));
    CMenuShopMail list;
    CLetterView view;
    CMenuLetterBag letters;
    letters.AttachMailList(&list, &view);
    EXPECT_EQ(list.filter, CMenuShopMail::kOpened);
    EXPECT_EQ(list.itemCount, 1) << "all mail, unopened too";
    letters.Decide();
    EXPECT_EQ(letters.state, 1);
    EXPECT_EQ(view.mailId, 3);
    EXPECT_EQ(view.rewardCount, 0u);
    EXPECT_FALSE(IsMailDone(0));
    EXPECT_EQ(block->equipmentBag.CountItems(), 0);
    letters.Cancel();
    EXPECT_EQ(letters.state, 0);
    letters.Cancel();
    EXPECT_TRUE(letters.resultReady);
    // The hooks and the mail table are global, so they are removed here to keep mail 3 and its
    // failing grant out of later tests.
    SetRewardHooks(nullptr);
    CAllMailFixData::Destroy();
}

TEST_F(BagMenuTest, TopListRowsAndOverLimitColour) {
    EXPECT_EQ(CountBagPockets(), 5);
    // Bit 9 of the first flag word unlocks the sixth pocket, the cure stones.
    block->flagWords3388[0] |= 1u << 9;
    EXPECT_EQ(CountBagPockets(), 6);
    EXPECT_EQ(GetBagPocketColor(0), 14);
    // The colour compares entries with the usable capacity: one entry against a limit of 1 keeps
    // colour 14, two entries turn it to 20. The other pockets checked keep their own colour.
    block->materialBag.SetUsableCapacity(1);
    block->materialBag.AddItem(10, 1);
    EXPECT_EQ(GetBagPocketColor(0), 14) << "at its limit";
    block->materialBag.AddItem(13, 1);
    EXPECT_EQ(GetBagPocketColor(0), 20) << "over its limit";
    EXPECT_EQ(GetBagPocketColor(1), 14);
    EXPECT_EQ(GetBagPocketColor(2), 14);
}

} // namespace
} // namespace querytest

namespace querytest {
namespace {

TEST_F(BagMenuTest, RecipeAndCureStonePocketRows) {
    // A recipe id is word times 32 plus bit, so bit 7 of word 6 is 6 x 32 + 7 = 199. Rows come out
    // in rising id order, whatever order the bits were set in.
    block->recipeSet[0] = (1u << 6) | (1u << 2);
    block->recipeSet[6] = 1u << 7; // recipe 199
    ItemRef rows[16];
    ASSERT_EQ(BuildRecipeBagRows(rows, 16), 3);
    EXPECT_EQ(rows[0].kind, 7u);
    EXPECT_EQ(rows[0].id, 2);
    EXPECT_EQ(rows[1].id, 6);
    EXPECT_EQ(rows[2].id, 199);
    EXPECT_EQ(BuildRecipeBagRows(rows, 1), 1) << "held to the room given";

    block->slotCount = 12;
    // Twelve slots are filled, but the rows stop at nine, so the last row is index 8 and holds
    // stone 8.
    for (std::int32_t i = 0; i < 12; ++i) block->slotList[i] = static_cast<std::int8_t>(i);
    ASSERT_EQ(BuildCureStoneBagRows(rows, 16), 9) << "at most nine stones";
    EXPECT_EQ(rows[8].kind, 6u);
    EXPECT_EQ(rows[8].id, 8);
    block->slotCount = 2;
    // Only the first two slots count now. The -1 still gets a row, so the row count follows
    // slotCount and not the contents.
    block->slotList[1] = -1;
    ASSERT_EQ(BuildCureStoneBagRows(rows, 16), 2);
    EXPECT_TRUE(IsCureStoneRowSelectable(rows[0]));
    EXPECT_TRUE(IsCureStoneRowSelectable(rows[1])) << "an empty slot (-1) is at most 9";
    // A row must be of kind 6 and have an id of at most 9: this one fails on its id, the next on
    // its kind.
    EXPECT_FALSE(IsCureStoneRowSelectable(ItemRef{6, 10}));
    EXPECT_FALSE(IsCureStoneRowSelectable(ItemRef{4, 1}));
}

} // namespace
} // namespace querytest

namespace querytest {
namespace {

// Closing needs two things at once: the pocket must have its result and the showcase must be
// inactive. The test gives neither, then the result alone, then both, and the current pocket turns
// to -1 only at the last step.
TEST_F(BagMenuTest, APocketClosesOnlyOnItsCancelAndNotWhileTheModelIsUp) {
    PutPiece(CBagItem::kWeapon, 1);
    CMenuBagTop top;
    EXPECT_FALSE(top.OnItemDecided(CMenuBagTop::kCureStones)) << "game flag 9 clear: five rows";
    ASSERT_TRUE(top.OnItemDecided(CMenuBagTop::kEquipment));
    EXPECT_FALSE(top.OnItemDecided(CMenuBagTop::kMaterials)) << "one pocket at a time";
    EXPECT_EQ(top.bag.m_bagKind, CMenuBag::kEquipment);
    top.OnPocketClosed();
    EXPECT_EQ(top.GetCurrentPocket(), CMenuBagTop::kEquipment) << "no result yet";
    showcase.mode = 0; // a model still up
    // The result is set directly, without a cancel, so that the showcase is the one thing still
    // holding the pocket open.
    top.bag.m_resultReady = true;
    top.OnPocketClosed();
    EXPECT_EQ(top.GetCurrentPocket(), CMenuBagTop::kEquipment);
    showcase.mode = 3;
    top.OnPocketClosed();
    EXPECT_EQ(top.GetCurrentPocket(), -1);
    block->flagWords3388[0] |= 1u << 9;
    EXPECT_TRUE(top.OnItemDecided(CMenuBagTop::kCureStones));
}

} // namespace
} // namespace querytest

namespace querytest {
namespace {

// The recipe pocket opens in the made accessory's table order, the Back button shows
// the detail and the cursor still moves there, Back or cancel returns to the list, and
// only the list's cancel closes the pocket; an empty pocket opens no detail. The
// cure-stone pocket lists the held stones and closes on cancel.
TEST_F(BagMenuTest, TheRecipeAndCureStonePocketsBrowseAndCloseOnCancel) {
    // The sort keys run against the ids, accessory 21 with key 1 before 20 with key 9, so an order
    // by id cannot pass for the table order.
    for (const auto& [id, sortKey] : {std::pair<std::uint16_t, std::uint16_t>{20, 9}, {21, 1}}) {
        CAccessoryFixData accessory;
        accessory.Reset();
        accessory.id = id;
        accessory.sortOrder = sortKey;
        AddFixtureRecord<CAllAccessoryFixData>(accessory);
    }
    // Appended after the fixture's own records, in id order.
    for (const auto& [id, made] : {std::pair<std::uint16_t, std::int16_t>{7, 20}, {9, 21}}) {
        CHermeticRecipeFixData recipe;
        recipe.Reset();
        recipe.id = id;
        recipe.productAccessoryId = made;
        recipe.materialIds[0] = recipe.materialIds[1] = 10; // a recipe takes two materials
        AddFixtureRecord<CAllHermeticRecipeFixData>(recipe);
    }
    block->flagWords3388[0] |= 1u << 9;
    CMenuBagTop top;
    CMenuRecipeBag& recipes = top.recipes;
    // One step updates the open pocket and then offers to close it, so a cancel that gives a
    // result closes the pocket within the same step.
    const auto step = [&](const BagPadInput& pad) { top.UpdatePocket(pad, 1), top.OnPocketClosed(); };
    // Reads the rows anew on each call, since opening and sorting refill them.
    const auto ids = [&] {
        std::vector<std::int32_t> out;
        for (std::int32_t i = 0; i < recipes.itemCount; ++i) out.push_back(recipes.items[i].id);
        return out;
    };

    ASSERT_TRUE(top.OnItemDecided(CMenuBagTop::kRecipes));
    step(Press(CMenuBag::kBackButton));
    step({});
    EXPECT_EQ(recipes.state, 0) << "an empty pocket opens no detail";
    step(Cancel());
    ASSERT_EQ(top.GetCurrentPocket(), -1);

    // Recipes 6, 7 and 9 become held while no pocket is open; opening the pocket again has to pick
    // them up.
    block->recipeSet[0] = (1u << 6) | (1u << 7) | (1u << 9);
    ASSERT_TRUE(top.OnItemDecided(CMenuBagTop::kRecipes));
    EXPECT_FALSE(recipes.plates[0].showCount);
    step({});
    ASSERT_EQ(recipes.state, 0);
    EXPECT_EQ(ids(), (std::vector<std::int32_t>{6, 9, 7})) << "made accessories 8 (key 0), 21 (1), 20 (9)";
    // The cursor moves to the second row, recipe 9, before the detail opens, so the detail is seen
    // to start at the cursor and not at the top.
    step(Press(CMenuBag::kDown));
    step(Press(CMenuBag::kBackButton));
    step({});
    ASSERT_EQ(recipes.state, 1);
    EXPECT_EQ(recipes.CursorRef()->id, 9);
    step(Press(CMenuBag::kDown));
    EXPECT_EQ(recipes.CursorRef()->id, 7) << "the detail follows the cursor";
    step(Cancel());
    step({});
    EXPECT_EQ(recipes.state, 0) << "cancel in the detail returns to the list";
    EXPECT_EQ(top.GetCurrentPocket(), CMenuBagTop::kRecipes);
    step(Press(CMenuBag::kSortButton));
    EXPECT_EQ(recipes.sortMode, CMenuRecipeBag::kByName);
    step(Cancel());
    EXPECT_EQ(top.GetCurrentPocket(), -1);

    block->slotCount = 2;
    // Stone 3 stands before stone 0, and the rows keep that slot order instead of sorting by id.
    block->slotList[0] = 3;
    block->slotList[1] = 0;
    ASSERT_TRUE(top.OnItemDecided(CMenuBagTop::kCureStones));
    CMenuCureStoneBag& stones = top.cureStones;
    ASSERT_EQ(stones.itemCount, 2);
    EXPECT_EQ(stones.items[0].id, 3);
    EXPECT_FALSE(stones.plates[0].showPrice) << "the bag sells nothing";
    step(Press(CMenuBag::kDown));
    step(Press(CMenuBag::kDown));
    EXPECT_EQ(stones.cursor, 1) << "held at the last stone";
    step(Cancel());
    EXPECT_EQ(top.GetCurrentPocket(), -1);
}

} // namespace
} // namespace querytest

namespace querytest {
namespace {

// Twelve pieces in ten rows: the list's down arrow stands at frame (630, 124) + (310,
// 556) while rows lie below, the up arrow at + (310, 72) once the cursor has scrolled
// the list; the bag's other pictures are untouched by it.
TEST_F(BagMenuTest, TheListsScrollArrowsShowWhereRowsLieHidden) {
    // The expression 1 + i % 3 repeats weapons 1, 2 and 3; equal pieces still take an entry each,
    // giving twelve rows.
    for (std::int16_t i = 0; i < 12; ++i) PutPiece(CBagItem::kWeapon, static_cast<std::int16_t>(1 + i % 3));
    bag.SetBagKind(CMenuBag::kEquipment);
    bag.OnOpen();
    Run({});
    ASSERT_EQ(bag.m_itemCount, 12);
    // Entry 0 is the up arrow and entry 1 the down arrow. The pointer reads the live pictures, so
    // it stays good for both draws.
    const CPrimSprt* arrows = bag.m_listPrims.scrollArrows;
    bag.DrawList();
    EXPECT_TRUE(arrows[0].IsHidden()) << "at the top";
    ASSERT_FALSE(arrows[1].IsHidden());
    // The tolerance of 40 leaves room for the picture's own size around its anchor point.
    EXPECT_NEAR((arrows[1].rect[0] + arrows[1].rect[2]) / 2.0f, 630.0f + 310.0f, 40.0f);
    EXPECT_NEAR(arrows[1].rect[1], 124.0f + 556.0f, 40.0f);
    // The cursor is moved without an update, so the draw itself has to scroll. Ten rows ending at
    // row 11 start at 11 - 9 = 2, which hides rows 0 and 1 above and nothing below.
    bag.m_cursor = 11;
    bag.DrawList();
    EXPECT_EQ(bag.m_topRow, 2);
    EXPECT_FALSE(arrows[0].IsHidden());
    EXPECT_NEAR(arrows[0].rect[1], 124.0f + 72.0f, 40.0f);
    EXPECT_TRUE(arrows[1].IsHidden()) << "the last row is shown";
}

} // namespace
} // namespace querytest
