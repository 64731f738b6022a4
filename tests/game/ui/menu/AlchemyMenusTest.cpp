#include "tests/game/ui/menu/ShopRig.h"

#include "game/data/EquipmentFixData.h"
#include "game/data/GameTextSet.h"
#include "game/data/ItemFixData.h"
#include "game/ui/menu/AlchemyPanels.h"
#include "game/ui/menu/AlchemyProductMenu.h"
#include "game/ui/menu/AlchemyRecipeMenu.h"
#include "game/ui/menu/BonusDiscardMenu.h"
#include "game/ui/menu/BonusInheritMenu.h"
#include "game/ui/plate/PlateCommon.h"
#include "game/ui/prim/PrimDrawList.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shoprig {

namespace {

constexpr std::uint16_t kNoIngredient = 0xFFFF;

// A recipe of accessory `product`: `count` of item `item` and, unless it is
// kNoIngredient, one accessory `second`; the fee in tens.
CHermeticRecipeFixData Recipe(std::uint16_t id, std::int16_t product, std::int16_t feeTens = 0, std::uint16_t item = 10,
                              std::uint8_t count = 2, std::uint16_t second = kNoIngredient) {
    CHermeticRecipeFixData r;
    r.Reset();
    r.id = id;
    r.productAccessoryId = product;
    r.cost = feeTens;
    r.materialIds[0] = item;
    r.materialKinds[0] = 0;
    r.materialCounts[0] = count;
    // The table keeps only records naming two ids; a kind of neither item nor
    // accessory is no ingredient.
    r.materialIds[1] = second != kNoIngredient ? second : 0;
    r.materialKinds[1] = second != kNoIngredient ? 1 : 255;
    r.materialCounts[1] = 1;
    return r;
}

CAccessoryFixData Accessory(std::uint16_t id, std::uint16_t sortKey, std::int16_t bonusType = -1, std::int16_t bonus = 0) {
    CAccessoryFixData a;
    a.Reset();
    a.id = id;
    a.sortOrder = sortKey;
    a.bonusType = bonusType;
    a.bonusAmount = bonus;
    return a;
}

// Full-width digits, as the panels write numbers.
std::string Wide(const std::string& digits) {
    std::string out;
    for (char c : digits) {
        out += '\xEF';
        out += '\xBC';
        out += static_cast<char>(0x90 + (c - '0'));
    }
    return out;
}
std::string Text(std::uint32_t row) { return GetGameText(row); }

CBagItem WithBonuses(std::uint8_t kind, std::int16_t id, std::initializer_list<std::pair<std::uint8_t, std::int16_t>> bonuses) {
    CBagItem item = CBagItem::Make(kind, id, 1);
    for (const auto& b : bonuses) item.AddBonus(b.first, b.second);
    return item;
}

// Pad bits of the game buttons no key of the headless keyboard reaches.
constexpr std::uint16_t kPadBack = 0x0020, kPadY = 0x8000;

} // namespace

class AlchemyMenusTest : public ShopRig {
protected:
    void SetUp() override {
        ShopRig::SetUp();
        CAllItemFixData::Destroy();
        CItemFixData item;
        item.Reset();
        item.id = 10;
        item.bag = 0;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllItemFixData>(item));
        plat::InputPadAdded(kPad);
    }
    void TearDown() override {
        plat::InputPadChanged(kPad, plat::PadState{});
        CAllHermeticRecipeFixData::Destroy();
        CAllAccessoryFixData::Destroy();
        CAllItemFixData::Destroy();
        ShopRig::TearDown();
    }
    static void Put(const CHermeticRecipeFixData& r) { ASSERT_TRUE(fixtures::PutTableRecord<CAllHermeticRecipeFixData>(r)); }
    static void Put(const CAccessoryFixData& a) { ASSERT_TRUE(fixtures::PutTableRecord<CAllAccessoryFixData>(a)); }

    // A menu set up, opened at once and given the focus, as its owner does.
    template <class Menu>
    void Show(Menu& menu) {
        menu.Initialize();
        menu.Open(true, true);
        menu.SetInputFocus(true);
    }
    // One frame of a shown menu: the pad read, its input while it has the focus, its update.
    template <class Menu>
    void MenuFrame(Menu& menu) {
        Step();
        if (menu.HasInputFocus()) menu.UpdateInput();
        menu.Update();
    }
    template <class Menu>
    void MenuTap(Menu& menu, std::uint8_t key) {
        plat::InputKeyEvent(key, true);
        MenuFrame(menu);
        plat::InputKeyEvent(key, false);
        MenuFrame(menu);
    }
    template <class Menu>
    void MenuPadTap(Menu& menu, std::uint16_t buttons) {
        plat::PadState s{};
        s.buttons = buttons;
        plat::InputPadChanged(kPad, s);
        MenuFrame(menu);
        plat::InputPadChanged(kPad, plat::PadState{});
        MenuFrame(menu);
    }
    static std::vector<std::int32_t> Ids(const CMenuWindow& menu) {
        std::vector<std::int32_t> out;
        for (std::uint32_t i = 0; i < menu.list.count; ++i) {
            const CListElement* e = menu.list.GetItem(i);
            const void* data = e->shownData != nullptr ? e->shownData : e->addedData;
            out.push_back(static_cast<const ItemRef*>(data)->id);
        }
        return out;
    }
    void SetCursor(CMenuWindow& menu, std::uint32_t cursor) {
        menu.list.cursor = cursor;
        menu.list.LayoutLines(menu.list.top);
    }

    static constexpr std::int64_t kPad = 41;
};

// Mode 0: one row per accessory the learned recipes make, at most once, below 100,
// ordered by the accessories' sort numbers.
TEST_F(AlchemyMenusTest, TheProductListHasOneRowPerAccessoryOfTheLearnedRecipes) {
    Put(Accessory(12, 5));
    Put(Accessory(4, 9));
    Put(Recipe(3, 12));
    Put(Recipe(5, 12));
    Put(Recipe(7, 4));
    Put(Recipe(8, 150));
    Put(Recipe(9, 20));
    UseHero(fixtures::SaveDataBuilder().Recipe(3).Recipe(5).Recipe(7).Recipe(8));
    CMenuAlchemistProduct menu;
    Show(menu);
    EXPECT_EQ(Ids(menu), (std::vector<std::int32_t>{12, 4})) << "two recipes of 12 give one row; 150 and unlearned 20 none";
    ItemRef ref;
    ASSERT_TRUE(menu.GetCursorRef(&ref));
    EXPECT_EQ(ref.kind, static_cast<std::uint32_t>(kItemRefAccessory));
    menu.Terminate();
}

// "Can make now": learned, present, the fee paid from the gold, each ingredient held.
TEST_F(AlchemyMenusTest, ARowIsBrightOnlyWhenARecipeCanBeMadeNow) {
    Put(Accessory(12, 1));
    struct Case {
        const char* what;
        std::uint32_t gold;
        std::int16_t feeTens;
        std::uint32_t itemsHeld;
        bool secondIngredient, secondHeld, learned;
        std::int32_t colour;
    } cases[] = {
        {"all held and paid", 100, 10, 2, false, false, true, 14},
        {"no gold, a fee", 0, 10, 2, false, false, true, 24},
        {"no gold, a free recipe", 0, 0, 2, false, false, true, 14},
        {"one item short", 100, 10, 1, false, false, true, 24},
        {"the accessory ingredient held", 100, 10, 2, true, true, true, 14},
        {"the accessory ingredient missing", 100, 10, 2, true, false, true, 24},
        {"not learned", 100, 10, 2, false, false, false, 24},
    };
    for (const Case& c : cases) {
        CAllHermeticRecipeFixData::Destroy();
        Put(Accessory(30, 2));
        Put(Recipe(6, 12, c.feeTens, 10, 2, c.secondIngredient ? 30 : kNoIngredient));
        fixtures::SaveDataBuilder b;
        b.Gold(c.gold);
        if (c.learned) b.Recipe(6);
        if (c.itemsHeld > 0) b.Item(10, c.itemsHeld);
        if (c.secondHeld) b.Accessory(30);
        UseHero(b);
        const MenuValueRecord row{kItemRefAccessory, 12};
        CMenuAlchemistProduct menu;
        EXPECT_EQ(menu.GetItemColor(&row), c.colour) << c.what;
    }
    const MenuValueRecord stored{kItemRefStoredPiece, 999};
    CMenuAlchemistProduct menu;
    EXPECT_EQ(menu.GetItemColor(&stored), 24) << "only accessory rows are tested";
}

// Modes 1-3 list stored pieces: the copies of an accessory (nothing for another kind
// of filter), the accessories with a twin, and a piece's twins without the piece.
TEST_F(AlchemyMenusTest, TheStoredModesListCopiesAndTwins) {
    Put(Accessory(7, 1));
    Put(Accessory(8, 2));
    UseHero(fixtures::SaveDataBuilder().Accessory(7).Accessory(8).Accessory(7).Weapon(3).Accessory(7));
    CMenuAlchemistProduct menu;
    menu.Initialize();
    const ItemRef seven{kItemRefAccessory, 7}, weapon{kItemRefWeapon, 3}, piece{kItemRefStoredPiece, 999 + 2};
    menu.SetModeAndFilter(CMenuAlchemistProduct::kCopiesOfAccessory, &seven);
    menu.Open(true, true);
    EXPECT_EQ(Ids(menu), (std::vector<std::int32_t>{999, 1001, 1003}));
    EXPECT_EQ(menu.windowPos[0], 772.0f);
    menu.SetModeAndFilter(CMenuAlchemistProduct::kCopiesOfAccessory, &weapon);
    menu.Open(true, true);
    EXPECT_TRUE(Ids(menu).empty()) << "a filter that is no accessory lists nothing";
    menu.filter = {kItemRefNone, -1};
    menu.SetMode(CMenuAlchemistProduct::kWithTwins);
    menu.mode = CMenuAlchemistProduct::kWithTwins;
    menu.Open(true, true);
    EXPECT_EQ(Ids(menu), (std::vector<std::int32_t>{999, 1001, 1003})) << "accessory 8 has no twin";
    menu.SetModeAndFilter(CMenuAlchemistProduct::kTwinsOfPiece, &piece);
    menu.Open(true, true);
    EXPECT_EQ(Ids(menu), (std::vector<std::int32_t>{999, 1003})) << "never the filter's own entry";
    EXPECT_EQ(menu.windowPos[0], 800.0f);
    menu.Terminate();
}

// The cursor and the order are kept per mode; another accessory forgets its mode's
// pair; Y toggles only in the list view with the focus; the detail view moves the
// cursor with the panel following and Back returns to the list where it moved.
TEST_F(AlchemyMenusTest, CursorAndOrderAreKeptPerModeAndTheDetailViewBrowses) {
    for (std::uint16_t id = 0; id < 5; ++id) Put(Accessory(id, static_cast<std::uint16_t>(10 - id)));
    for (std::uint16_t id = 0; id < 5; ++id) Put(Recipe(id, static_cast<std::int16_t>(id)));
    fixtures::SaveDataBuilder b;
    for (std::int32_t r = 0; r < 5; ++r) b.Recipe(r);
    b.Accessory(1).Accessory(1).Accessory(2);
    UseHero(b);
    const fixtures::Bytes before = Snapshot();
    CMenuAlchemistProduct menu;
    Show(menu);
    EXPECT_EQ(Ids(menu), (std::vector<std::int32_t>{4, 3, 2, 1, 0})) << "by sort number";
    MenuTap(menu, kDown);
    MenuTap(menu, kDown);
    EXPECT_EQ(menu.rememberedCursor[0], 2u);

    MenuPadTap(menu, kPadY);
    EXPECT_EQ(menu.sortKind[0], static_cast<std::uint32_t>(CMenuAlchemistProduct::kByName));
    menu.SetInputFocus(false);
    MenuPadTap(menu, kPadY);
    EXPECT_EQ(menu.sortKind[0], static_cast<std::uint32_t>(CMenuAlchemistProduct::kByName)) << "no focus, no toggle";
    menu.SetInputFocus(true);
    MenuPadTap(menu, kPadY);
    EXPECT_EQ(menu.sortKind[0], static_cast<std::uint32_t>(CMenuAlchemistProduct::kBySortNumber));

    // The detail view: down moves the cursor, the detail follows, Back returns.
    MenuPadTap(menu, kPadBack);
    ASSERT_EQ(menu.detailState, CMenuAlchemistProduct::kDetailView);
    EXPECT_FALSE(menu.HasInputFocus());
    MenuPadTap(menu, kPadY);
    EXPECT_EQ(menu.sortKind[0], static_cast<std::uint32_t>(CMenuAlchemistProduct::kBySortNumber)) << "not in the detail view";
    const std::uint32_t at = menu.list.cursor;
    MenuTap(menu, kDown);
    EXPECT_EQ(menu.list.cursor, at + 1);
    ItemRef cursorRef;
    ASSERT_TRUE(menu.GetCursorRef(&cursorRef));
    EXPECT_EQ(menu.detail.ref.id, cursorRef.id) << "the panel follows the cursor";
    MenuPadTap(menu, kPadBack);
    EXPECT_EQ(menu.detailState, CMenuAlchemistProduct::kListView);
    EXPECT_TRUE(menu.HasInputFocus());
    EXPECT_EQ(menu.list.cursor, at + 1) << "the cursor stays where it moved";

    // Mode 1 over accessory 1, then over accessory 2: the second forgets the first's pair.
    const ItemRef one{kItemRefAccessory, 1}, two{kItemRefAccessory, 2};
    menu.SetModeAndFilter(CMenuAlchemistProduct::kCopiesOfAccessory, &one);
    menu.Open(true, true);
    MenuTap(menu, kDown);
    MenuPadTap(menu, kPadY);
    EXPECT_EQ(menu.rememberedCursor[1], 1u);
    menu.SetModeAndFilter(CMenuAlchemistProduct::kCopiesOfAccessory, &one);
    EXPECT_EQ(menu.rememberedCursor[1], 1u) << "the same accessory keeps its place";
    EXPECT_EQ(menu.sortKind[1], static_cast<std::uint32_t>(CMenuAlchemistProduct::kByName));
    menu.SetModeAndFilter(CMenuAlchemistProduct::kCopiesOfAccessory, &two);
    EXPECT_EQ(menu.rememberedCursor[1], 0u);
    EXPECT_EQ(menu.sortKind[1], static_cast<std::uint32_t>(CMenuAlchemistProduct::kBySortNumber));
    EXPECT_EQ(menu.rememberedCursor[0], at + 1) << "mode 0 keeps its own";
    menu.filter = {kItemRefNone, -1};
    menu.mode = CMenuAlchemistProduct::kMakeable;
    menu.SetMode(CMenuAlchemistProduct::kMakeable);
    menu.Open(true, true);
    EXPECT_EQ(menu.list.cursor, at + 1) << "reopened where it was left";
    menu.ResetCursors();
    EXPECT_EQ(menu.rememberedCursor[0], 0u);
    // The bobbing arrows' counter grows by the frame step.
    UseFrameStep(3);
    const std::uint32_t counter = menu.animationCounter;
    MenuFrame(menu);
    EXPECT_EQ(menu.animationCounter, counter + 3);
    UseFrameStep(1);
    menu.Terminate();
    ExpectSaveSound("after browsing");

    // Browsing wrote nothing but the seen marks of the accessories under the cursor.
    EXPECT_NE(Block().accessorySeen[0], 0u) << "the accessories under the cursor were seen";
    EXPECT_EQ(Block().accessorySeen[0] & ~0x1Fu, 0u) << "and only they";
    for (std::uint32_t& word : Block().accessorySeen) word = 0;
    ExpectUnchanged(before, "browsing the product list");
}

// The information column: the resolved accessory's holding and its bonus line.
TEST_F(AlchemyMenusTest, TheInformationColumnShowsTheResolvedAccessory) {
    Put(Accessory(7, 1, 10, 7)); // type 10 is a percentage
    Put(Accessory(8, 2, 0, 1));
    Put(Accessory(9, 3, 0, 25));
    UseHero(fixtures::SaveDataBuilder().Accessory(7).Accessory(7).Accessory(8));
    SAlchemyProductInfo info;
    const ItemRef piece{kItemRefStoredPiece, 999};
    CMenuAlchemistProduct::LayoutInfo(&info, &piece);
    EXPECT_TRUE(info.shown);
    EXPECT_EQ(info.held, 2) << "a stored piece counts as the accessory it is";
    EXPECT_EQ(std::string(info.bonus), Text(2872) + Wide("7") + Text(2898) + Wide("0") + Text(2830));
    const ItemRef eight{kItemRefAccessory, 8}, nine{kItemRefAccessory, 9}, none{kItemRefAccessory, -1};
    CMenuAlchemistProduct::LayoutInfo(&info, &eight);
    EXPECT_EQ(std::string(info.bonus), "") << "a whole-number bonus of 1 shows nothing";
    CMenuAlchemistProduct::LayoutInfo(&info, &nine);
    EXPECT_EQ(std::string(info.bonus), Text(2872) + Wide("25"));
    CMenuAlchemistProduct::LayoutInfo(&info, &none);
    EXPECT_FALSE(info.shown);
}

// Every recipe of the accessory is listed in recipe order; a learned one is decided
// with sound 1 and told to the owner once, a locked one is refused with sound 5 and
// the owner never hears of it.
TEST_F(AlchemyMenusTest, OnlyALearnedRecipeCanBeDecided) {
    Put(Accessory(12, 1));
    Put(Recipe(9, 12));
    Put(Recipe(4, 12));
    Put(Recipe(6, 3));
    UseHero(fixtures::SaveDataBuilder().Recipe(9));
    const fixtures::Bytes before = Snapshot();
    CMenuAlchemistRecipe menu;
    int notified = 0;
    menu.SetNotify(&notified, [](void* n) { ++*static_cast<int*>(n); });
    const ItemRef twelve{kItemRefAccessory, 12};
    menu.Initialize();
    menu.SetFilter(&twelve);
    menu.Open(true, true);
    menu.SetInputFocus(true);
    EXPECT_EQ(Ids(menu), (std::vector<std::int32_t>{4, 9})) << "learned and unlearned alike, by recipe id";

    sounds().clear();
    MenuTap(menu, kDecide);
    EXPECT_EQ(notified, 0) << "recipe 4 is locked";
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{5}));
    EXPECT_FALSE(menu.inputDone);
    EXPECT_EQ(menu.GetDecidedRecipe(), -1);

    MenuTap(menu, kDown);
    sounds().clear();
    std::int32_t decided = -2;
    menu.SetNotify(&decided, [](void*) {});
    struct Owner {
        CMenuAlchemistRecipe* menu;
        int calls;
        std::int32_t recipe;
    } owner{&menu, 0, -1};
    menu.SetNotify(&owner, [](void* o) {
        Owner* w = static_cast<Owner*>(o);
        ++w->calls;
        w->recipe = w->menu->GetDecidedRecipe();
    });
    MenuTap(menu, kDecide);
    EXPECT_EQ(owner.calls, 1);
    EXPECT_EQ(owner.recipe, 9) << "read while the item carries its decided flag";
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{1}));
    EXPECT_TRUE(menu.inputDone);
    menu.Terminate();

    // An accessory without recipes: decide does nothing, cancel works.
    const ItemRef none{kItemRefAccessory, 40};
    CMenuAlchemistRecipe empty;
    owner = {&empty, 0, -1};
    empty.SetNotify(&owner, [](void* o) { ++static_cast<Owner*>(o)->calls; });
    empty.Initialize();
    empty.SetFilter(&none);
    empty.Open(true, true);
    empty.SetInputFocus(true);
    EXPECT_TRUE(Ids(empty).empty());
    MenuTap(empty, kDecide);
    EXPECT_EQ(owner.calls, 0);
    MenuTap(empty, kCancel);
    EXPECT_EQ(owner.calls, 1);
    EXPECT_EQ(empty.GetDecidedRecipe(), -1);
    empty.Terminate();
    ExpectUnchanged(before, "the recipe menu");
}

// The page starts where the remembered cursor can be seen without running past the
// last row; another accessory starts at the top.
TEST_F(AlchemyMenusTest, TheRecipeCursorComesBackOnItsPage) {
    struct Case {
        std::uint16_t recipes;
        std::uint32_t cursor, top;
    } cases[] = {{10, 5, 5}, {7, 5, 4}, {7, 2, 0}, {4, 3, 1}};
    // One menu for every case, as the shop keeps its own for the whole visit.
    CMenuAlchemistRecipe menu;
    menu.Initialize();
    const ItemRef twelve{kItemRefAccessory, 12}, thirteen{kItemRefAccessory, 13};
    for (const Case& c : cases) {
        CAllHermeticRecipeFixData::Destroy();
        for (std::uint16_t r = 0; r < c.recipes; ++r) Put(Recipe(r, 12));
        menu.SetFilter(&twelve);
        menu.rememberedCursor = c.cursor;
        menu.Open(true, true);
        ASSERT_EQ(menu.list.count, c.recipes);
        EXPECT_EQ(menu.list.cursor, c.cursor) << c.recipes;
        EXPECT_EQ(menu.list.top, c.top) << c.recipes << " recipes, cursor " << c.cursor;
        menu.SetFilter(&twelve);
        EXPECT_EQ(menu.rememberedCursor, c.cursor) << "the same accessory";
        menu.SetFilter(&thirteen);
        EXPECT_EQ(menu.rememberedCursor, 0u) << "another accessory";
        menu.Open(false, true);
    }
    menu.Terminate();
}

// Item B's n bonuses give n + 1 rows; the last hands on nothing (slot -1), and with
// three bonuses the fourth row's bonus is empty.
TEST_F(AlchemyMenusTest, TheInheritanceRowsAreItemBsBonusesAndANothingRow) {
    UseHero(fixtures::SaveDataBuilder());
    struct Case {
        CBagItem itemB;
        std::uint32_t rows;
    } cases[] = {
        {WithBonuses(CBagItem::kAccessory, 3, {}), 1},
        {WithBonuses(CBagItem::kAccessory, 3, {{10, 55}, {12, 20}}), 3},
        {WithBonuses(CBagItem::kAccessory, 3, {{10, 55}, {12, 20}, {0, 30}}), 4},
    };
    for (const Case& c : cases) {
        CMenuRecipeBefore menu;
        menu.Initialize();
        const CBagItem itemA = WithBonuses(CBagItem::kAccessory, 5, {});
        menu.SetItems(&itemA, &c.itemB);
        menu.Open(true, true);
        menu.SetInputFocus(true);
        ASSERT_EQ(menu.list.count, c.rows);
        for (std::uint32_t r = 0; r < c.rows; ++r) {
            SetCursor(menu, r);
            CBagBonusSlot bonus;
            std::int32_t slot = 99;
            menu.GetSelectedBonus(&bonus, &slot);
            const bool handsOn = r + 1 < c.rows;
            EXPECT_EQ(slot, handsOn ? static_cast<std::int32_t>(r) : -1) << c.rows << " rows, row " << r;
            EXPECT_EQ(bonus.type, handsOn ? c.itemB.slots[r].type : 0xFF);
        }
        // Decide the last row: result row n, done; the owner then reads slot -1.
        int calls = 0;
        menu.SetNotify(&calls, [](void* n) { ++*static_cast<int*>(n); });
        MenuTap(menu, kDecide);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(menu.result, static_cast<std::int32_t>(c.rows - 1));
        EXPECT_TRUE(menu.inputDone);
        menu.Terminate();
    }
    // Cancel: the result stays -1, done, the decided-value flag clear.
    CMenuRecipeBefore menu;
    menu.Initialize();
    menu.SetItems(nullptr, nullptr);
    menu.Open(true, true);
    menu.SetInputFocus(true);
    MenuTap(menu, kCancel);
    EXPECT_EQ(menu.result, -1);
    EXPECT_TRUE(menu.inputDone);
    EXPECT_FALSE(menu.valueChanged);
    CBagBonusSlot bonus;
    std::int32_t slot = 0;
    menu.list.count = 0;
    menu.GetSelectedBonus(&bonus, &slot);
    EXPECT_EQ(slot, -1) << "no row, no bonus";
    EXPECT_EQ(bonus.type, 0xFF);
    menu.Terminate();
}

// Item A's rows: placeholders past its bonuses, the value rule in full-width digits
// (the whole part above 99 drops the sign).
TEST_F(AlchemyMenusTest, ItemARowsShowItsBonusesByTheValueRule) {
    CMenuRecipeBefore menu;
    const CBagItem none = WithBonuses(CBagItem::kAccessory, 5, {});
    menu.SetItems(&none, nullptr);
    SBonusRowText row;
    for (std::uint32_t i = 0; i < 3; ++i) {
        menu.LayoutItemARow(&row, i);
        EXPECT_EQ(std::string(row.name), Text(3719));
        EXPECT_EQ(std::string(row.value), Text(2861));
        EXPECT_EQ(row.colour, 24);
    }
    const CBagItem some = WithBonuses(CBagItem::kAccessory, 5, {{10, 125}, {11, 1234}, {0, 30}});
    menu.SetItems(&some, nullptr);
    menu.LayoutItemARow(&row, 0);
    EXPECT_EQ(std::string(row.value), Text(2872) + Wide("12") + Text(2898) + Wide("5") + Text(2830));
    EXPECT_EQ(row.colour, 14);
    menu.LayoutItemARow(&row, 1);
    EXPECT_EQ(std::string(row.value), Wide("123") + Text(2898) + Wide("4") + Text(2830));
    menu.LayoutItemARow(&row, 2);
    EXPECT_EQ(std::string(row.value), Text(2872) + Wide("3")) << "a whole type shows tenths / 10";
}

// The discard rows: 0-2 decide once and the owner reads the row; row 3 sounds the
// decide and then the refusal and stays open; the page buttons never move the list;
// nothing writes the bag.
TEST_F(AlchemyMenusTest, TheNewBonusRowIsRefusedAndPagingDoesNothing) {
    UseHero(fixtures::SaveDataBuilder().Accessory(3));
    const fixtures::Bytes before = Snapshot();
    const CBagItem full = WithBonuses(CBagItem::kAccessory, 3, {{10, 5}, {11, 6}, {12, 7}});
    const CBagBonusSlot extra{40, 13, 0};
    CMenuMaterialDelete menu;
    menu.Initialize();
    menu.SetData(&full, &extra);
    menu.Open(true, true);
    menu.SetInputFocus(true);
    ASSERT_EQ(menu.list.count, 4u);
    for (std::uint8_t key : {kRight, kLeft}) {
        SetCursor(menu, 1);
        plat::InputKeyEvent(key, true);
        for (int i = 0; i < 30; ++i) MenuFrame(menu);
        plat::InputKeyEvent(key, false);
        MenuFrame(menu);
        EXPECT_EQ(menu.list.cursor, 1u) << "a page button held through its repeats";
    }
    int calls = 0;
    menu.SetNotify(&calls, [](void* n) { ++*static_cast<int*>(n); });
    SetCursor(menu, 3);
    sounds().clear();
    MenuTap(menu, kDecide);
    EXPECT_EQ(sounds(), (std::vector<std::uint32_t>{1, 5}));
    EXPECT_EQ(menu.GetDiscardRow(), -1);
    EXPECT_FALSE(menu.inputDone);
    SetCursor(menu, 2);
    MenuTap(menu, kDecide);
    EXPECT_EQ(menu.GetDiscardRow(), 2);
    EXPECT_TRUE(menu.inputDone);
    EXPECT_EQ(calls, 2) << "the owner acts only on the done flag";
    menu.Terminate();

    CMenuMaterialDelete cancelled;
    cancelled.Initialize();
    cancelled.SetData(&full, &extra);
    cancelled.Open(true, true);
    cancelled.SetInputFocus(true);
    MenuTap(cancelled, kCancel);
    EXPECT_TRUE(cancelled.inputDone);
    EXPECT_FALSE(cancelled.valueChanged);
    EXPECT_EQ(cancelled.GetDiscardRow(), -1);
    EXPECT_EQ(cancelled.accessory.slots[0].value, 5) << "the accessory is left as it was";
    cancelled.Terminate();
    ExpectUnchanged(before, "the discard menu");
}

// The summary shows the whole holding, the card two digits; a missing recipe leaves
// the ingredients empty; rates read 100 - R and R with R held to 0..100; the preview's
// fee is always 500.
TEST_F(AlchemyMenusTest, PanelsShowHoldingsRatesAndFees) {
    Put(Accessory(12, 1));
    Put(Accessory(60, 2));
    CHermeticRecipeFixData r = Recipe(6, 12, 35, 10, 3);
    r.bonusChance = 2500;
    Put(r);
    UseHero(fixtures::SaveDataBuilder().Item(10, 150));
    const CBagItem product = CBagItem::Make(CBagItem::kAccessory, 12, 1);

    CAlchemyRecipeInfoPanel info;
    info.SetRecipe(&product, 6);
    info.Draw();
    EXPECT_EQ(info.held[0], 150) << "uncapped";
    EXPECT_EQ(std::string(info.rows[0].held), Text(2859) + Wide("150") + Text(2860));
    EXPECT_EQ(std::string(info.rows[0].needed), Text(2891) + Wide("3"));
    info.SetRecipe(&product, 77);
    info.Draw();
    EXPECT_FALSE(info.ingredients[0].IsValid());
    EXPECT_EQ(std::string(info.rows[0].name), "");
    EXPECT_EQ(info.held[0], 0);

    CAlchemyRecipeDetailPanel detail;
    detail.SetFromRecipe(6, 3, 0);
    detail.Draw();
    EXPECT_EQ(detail.product.id, 12);
    EXPECT_EQ(detail.ingredients[0].id, 10);
    EXPECT_EQ(std::string(detail.rows[0].held), Text(2859) + Wide("99") + Text(2860)) << "capped at 99 here";
    EXPECT_EQ(std::string(detail.feeLine), Wide("350") + Text(2807));
    struct Rate {
        std::int32_t rate;
        std::uint32_t failure, success;
    } rates[] = {{2500, 75, 25}, {0, 100, 0}, {12000, 0, 100}, {-300, 100, 0}, {10099, 0, 100}};
    for (const Rate& c : rates) {
        EXPECT_EQ(CAlchemyRecipeDetailPanel::FailurePercent(c.rate), c.failure) << c.rate;
        EXPECT_EQ(CAlchemyRecipeDetailPanel::SuccessPercent(c.rate), c.success) << c.rate;
    }
    detail.SetContents(6, &product, nullptr, nullptr);
    EXPECT_FALSE(detail.ingredients[0].IsValid());
    EXPECT_EQ(detail.needed[0], 0u);

    CAlchemyResultPanel result;
    const CAlchemyResultPanel::Bonus bonuses[] = {{10, 125}, {150, 5}, {0, 30}, {11, 9}};
    result.SetResult(12, 4, bonuses);
    result.Draw();
    EXPECT_EQ(std::string(result.feeLine), Wide("500") + Text(2807));
    EXPECT_TRUE(result.pictureShown);
    EXPECT_EQ(std::string(result.rowValues[0]), Text(2872) + Wide("12") + Text(2898) + Wide("5") + Text(2830));
    EXPECT_EQ(std::string(result.rowNames[1]), Text(3717)) << "a type of 100 or more";
    EXPECT_EQ(std::string(result.rowValues[1]), "");
    result.SetResult(60, 1, bonuses);
    result.Draw();
    EXPECT_FALSE(result.pictureShown) << "accessory 60 has no picture";
    EXPECT_EQ(std::string(result.rowNames[2]), Text(3717)) << "past the bonus count";
    EXPECT_EQ(std::string(result.feeLine), Wide("500") + Text(2807)) << "whatever the recipe";
}

// Every window and panel lays its pieces out and queues them: a panel two blocks (its
// frame part and its contents), each menu its frame and its list's rows; the product
// list's detail view its two arrows.
TEST_F(AlchemyMenusTest, EveryWindowAndPanelQueuesItsPieces) {
    const bool made = CPrimDrawList::Get() == nullptr;
    CPrimDrawList* drawList = CPrimDrawList::Create();
    ASSERT_NE(drawList, nullptr);
    Put(Accessory(12, 1, 10, 7));
    Put(Recipe(6, 12));
    UseHero(fixtures::SaveDataBuilder().Recipe(6).Item(10, 5));
    auto queued = [&](auto draw) {
        drawList->ResetQueue();
        draw();
        return drawList->Count();
    };
    const CBagItem product = CBagItem::Make(CBagItem::kAccessory, 12, 1);
    CAlchemyRecipeInfoPanel info;
    info.pos[0] = 120.0f;
    info.pos[1] = 212.0f;
    info.SetRecipe(&product, 6);
    EXPECT_EQ(queued([&] { info.Draw(); }), 2u);
    CAlchemyRecipeDetailPanel detail;
    detail.SetFromRecipe(6, 2, 0);
    EXPECT_EQ(queued([&] { detail.Draw(); }), 2u);
    CAlchemyResultPanel result;
    result.SetResult(12, 0, nullptr);
    EXPECT_EQ(queued([&] { result.Draw(); }), 2u);

    CMenuAlchemistProduct products;
    Show(products);
    EXPECT_GE(queued([&] { products.DrawMain(); }), 2u) << "the frame and information column, then the rows";
    products.detailRequest = CMenuAlchemistProduct::kDetailView;
    MenuFrame(products);
    EXPECT_EQ(queued([&] { products.DrawMain(); }), 2u) << "the two arrows";
    products.Terminate();

    const ItemRef twelve{kItemRefAccessory, 12};
    CMenuAlchemistRecipe recipes;
    recipes.Initialize();
    recipes.SetFilter(&twelve);
    recipes.Open(true, true);
    EXPECT_GE(queued([&] { recipes.DrawMain(); }), 3u) << "frame, title and the row";
    EXPECT_STRNE(recipes.title, "") << "the title names the accessory";
    recipes.Terminate();

    const CBagItem withBonus = WithBonuses(CBagItem::kAccessory, 12, {{10, 55}});
    CMenuRecipeBefore before;
    before.Initialize();
    before.SetItems(&product, &withBonus);
    before.Open(true, true);
    EXPECT_GE(queued([&] { before.DrawMain(); }), 2u);
    before.Terminate();

    const CBagBonusSlot extra{40, 13, 0};
    CMenuMaterialDelete discard;
    discard.Initialize();
    discard.SetData(&withBonus, &extra);
    discard.Open(true, true);
    EXPECT_GE(queued([&] { discard.DrawMain(); }), 3u);
    discard.Terminate();
    drawList->ResetQueue();
    if (made) CPrimDrawList::Destroy();
}

} // namespace shoprig
