/*
 * Fills small tables of weapons, guards, an accessory, items and medal exchanges, gives a hero
 * some bags, and checks what CMenuShopWeapon lists, sorts, remembers and draws from them. Tables
 * and hero come first, then BuildMode makes the tabs and rows, UpdateMain takes up a changed tab
 * or cursor, and DrawMain fills the sprites. The early tests read the fixture's own list; the
 * drawing and model view tests use the camp shop's goodsList instead. The model view tests also
 * swap in a fake exhibition, whose progress they set by hand between calls to the shop module.
 */
#include "tests/game/ui/menu/ShopRig.h"

#include "game/data/CharacterFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/ItemFixData.h"
#include "game/ui/menu/GoodsList.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/prim/PrimDrawList.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <vector>

namespace shoprig {

namespace {

template <class Table>
void Put(const typename Table::Record& record) {
    // A failed ASSERT returns from this helper alone, so the calling test runs on without the
    // record and its later expectations fail as well.
    ASSERT_TRUE(fixtures::PutTableRecord<Table>(record));
}

// Makes one exchange entry, reset first so that the fields not named here hold their cleared
// values. The id is what an exchange row carries; goodsId names the good it leads to, and once
// makes a good that can no longer be chosen when the hero already has it.
CMedalChangeFixData Exchange(std::uint16_t id, std::int8_t kind, std::int16_t goods, std::int16_t price, bool once = false) {
    CMedalChangeFixData e;
    e.Reset();
    e.id = id;
    e.goodsKind = kind;
    e.goodsId = goods;
    e.price = price;
    e.onceOnly = once ? 1 : 0;
    return e;
}

} // namespace

class GoodsListTest : public ShopRig {
protected:
    void SetUp() override {
        ShopRig::SetUp();
        PutHero();
        // Weapons 1-3 of categories 1, 12 and 2; weapon 4 of category 1 wearable by nobody.
        Put<CAllWeaponFixData>(SoldWeapon(1, 1, 30, 50));
        // The third argument sets the table order and the fourth the price. Sort keys 30, 20 and
        // 10 list weapons 1 to 3 as 3, 2, 1, while prices 50, 10 and 30 list them as 2, 3, 1, so
        // the two orders can't be mistaken for each other.
        Put<CAllWeaponFixData>(SoldWeapon(2, 12, 20, 10));
        Put<CAllWeaponFixData>(SoldWeapon(3, 2, 10, 30));
        // With sort key 5 and price 5 this weapon would head both the table order and the price
        // order, so a filter that let it through would show at once.
        CWeaponFixData nobody = SoldWeapon(4, 1, 5, 5);
        nobody.bytes36to38[0] = 0;
        Put<CAllWeaponFixData>(nobody);
        // Guard 5 sorts at 10 and guard 6 at 1, so a bag filled with 5 before 6 must be listed the
        // other way round.
        for (std::uint16_t id : {5, 6}) {
            CGuardFixData g;
            g.Reset();
            g.id = id;
            g.sortOrder = static_cast<std::uint16_t>(id == 5 ? 10 : 1);
            Put<CAllGuardFixData>(g);
        }
        CAccessoryFixData a;
        a.Reset();
        a.id = 7;
        a.sortOrder = 10;
        Put<CAllAccessoryFixData>(a);
        for (std::uint16_t id : {10, 11, 12}) {
            CItemFixData item;
            item.Reset();
            item.id = id;
            item.bag = 0;
            // Item 11 is the dearest at 90, and items 10 and 12 tie at 40, which makes the price
            // sort fall back on its tie rules.
            item.purchasePrice = static_cast<std::int16_t>(id == 11 ? 90 : 40);
            Put<CAllItemFixData>(item);
        }
        list.Initialize();
    }
    void TearDown() override {
        list.Terminate();
        CAllMedalChangeFixData::Destroy();
        CAllItemFixData::Destroy();
        CAllAccessoryFixData::Destroy();
        CAllGuardFixData::Destroy();
        CAllWeaponFixData::Destroy();
        CAllFamilyData::Destroy();
        ShopRig::TearDown();
    }
    // Copies the record behind each row in list order. An element without shownData is read from
    // addedData, so rows are found either way; at least one of the two must be set, as the pointer
    // is read unchecked. The copies stay valid after the list is rebuilt.
    std::vector<ItemRef> Shown() const {
        std::vector<ItemRef> out;
        for (std::uint32_t i = 0; i < list.list.count; ++i) {
            const CListElement* e = list.list.GetItem(i);
            const void* data = e->shownData != nullptr ? e->shownData : e->addedData;
            out.push_back(*static_cast<const ItemRef*>(data));
        }
        return out;
    }
    std::vector<std::int32_t> Ids() const {
        std::vector<std::int32_t> out;
        for (const ItemRef& r : Shown()) out.push_back(r.id);
        return out;
    }
    // Packs each tab into one number, kind times 100 plus the last two digits of its id. Kind 4
    // with id 3 gives 403. The remainder keeps the sign, so the tab {-1, -1} gives -100 - 1 =
    // -101.
    std::vector<std::int32_t> Tabs() const {
        std::vector<std::int32_t> out;
        for (std::uint32_t i = 0; i < list.tabs.tabCount; ++i)
            out.push_back(static_cast<std::int32_t>(list.tabs.tabKinds[i]) * 100 + list.tabs.tabIds[i] % 100);
        return out;
    }
    // Sets the tab directly, without a key press. UpdateMain must follow, since it refills the
    // rows for the new tab; Ids read before it would still be those of the old one.
    void SelectTab(std::int32_t tab) {
        list.tabs.current = tab;
        list.UpdateMain();
    }

    // Separate from Shop().goodsList: a change to one does not show in the other, so a test has to
    // build and read the same list.
    CMenuShopWeapon list;
};

// Tabs are built from the fillers' counts: categories with a sold weapon in their own
// order, never category 12; the sell modes by what the bags hold, with no all tab.
TEST_F(GoodsListTest, TabsFollowWhatEachModeWouldList) {
    // The bag order matters: guard 5, accessory 7 and guard 6 take positions 0, 1 and 2. The
    // equipment sale rows carry 999 plus that position, so they read 999, 1000 and 1001 below, not
    // the ids 5, 7 and 6.
    UseHero(fixtures::SaveDataBuilder().Guard(5).Accessory(7).Guard(6).Item(10, 3));
    list.BuildMode(CMenuShopWeapon::kWeaponsForSale);
    const std::int32_t all = -100 + CategoryTabBar::kWholeFamily % 100;
    EXPECT_EQ(Tabs(), (std::vector<std::int32_t>{all, 1, 2})) << "all, then categories 1 and 2; 12 is never offered";
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{3, 2, 1})) << "every sold weapon on the all tab, in table order";
    SelectTab(1);
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1})) << "weapon 4 of category 1 is worn by nobody and not sold";

    list.BuildMode(CMenuShopWeapon::kEquipmentToSell);
    EXPECT_EQ(Tabs(), (std::vector<std::int32_t>{403, 404})) << "guards and accessories held, no weapons";
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1001, 999})) << "guards 6 then 5 by their sort keys";
    SelectTab(1);
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1000})) << "the accessory";

    list.BuildMode(CMenuShopWeapon::kItemsToSell);
    EXPECT_EQ(Tabs(), (std::vector<std::int32_t>{-101})) << "one tab {-1, -1}";

    // A hero with empty bags leaves the sale list with no tab and no row. GetSelectedRef must then
    // return false with the ref at kind 0 and id -1, so a caller can't take a stale good for the
    // selection.
    UseHero(fixtures::SaveDataBuilder());
    list.BuildMode(CMenuShopWeapon::kEquipmentToSell);
    EXPECT_EQ(list.tabs.tabCount, 0u);
    EXPECT_EQ(list.list.count, 0u);
    ItemRef ref;
    EXPECT_FALSE(list.GetSelectedRef(&ref));
    EXPECT_EQ(ref.kind, 0u);
    EXPECT_EQ(ref.id, -1);
}

// Every exchange tab filters by its own kind, the last one (recipes) too; a held
// one-of-a-kind good is listed but cannot be chosen.
TEST_F(GoodsListTest, EveryExchangeTabFiltersByItsOwnKind) {
    // The held item 10 and the known recipe 4 are the goods of entries 2 and 3, both once only, so
    // these are the two entries that must be refused further down.
    UseHero(fixtures::SaveDataBuilder().Item(10, 1).Recipe(4));
    Put<CAllMedalChangeFixData>(Exchange(0, CMedalChangeFixData::kWeaponGoods, 1, 30));
    Put<CAllMedalChangeFixData>(Exchange(1, CMedalChangeFixData::kGuardGoods, 5, 20));
    Put<CAllMedalChangeFixData>(Exchange(2, CMedalChangeFixData::kItemGoods, 10, 10, true));
    Put<CAllMedalChangeFixData>(Exchange(3, CMedalChangeFixData::kRecipeGoods, 4, 40, true));
    Put<CAllMedalChangeFixData>(Exchange(4, CMedalChangeFixData::kRecipeGoods, 9, 5, true));
    list.BuildMode(CMenuShopWeapon::kExchange);
    // No accessory exchange was put in, so 404 is absent and the recipe tab 406 stands at index 4.
    ASSERT_EQ(Tabs(), (std::vector<std::int32_t>{-100 + CategoryTabBar::kWholeFamily % 100, 402, 403, 405, 406}));
    // The costs run 5, 10, 20, 30, 40 for entries 4, 2, 1, 0, 3. Entry 3 is listed although its
    // recipe is known.
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{4, 2, 1, 0, 3})) << "all goods by medal cost";
    SelectTab(4);
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{4, 3})) << "the recipe tab lists recipes only";
    ItemRef ref;
    // The row under the cursor carries exchange entry 4, but GetSelectedRef resolves it to the
    // good itself, recipe 9.
    ASSERT_TRUE(list.GetSelectedRef(&ref));
    EXPECT_EQ(ref.kind, static_cast<std::uint32_t>(kItemRefRecipe));
    EXPECT_EQ(ref.id, 9);
    // The second value is the exchange entry. Entry 0 is a weapon exchange that may be repeated,
    // and entry 4 leads to recipe 9, which the hero lacks, so both can be chosen.
    const MenuValueRecord known{0, 3}, unknown{0, 4}, held{0, 2}, many{0, 0};
    EXPECT_FALSE(list.IsItemSelectable(&known)) << "a known recipe";
    EXPECT_TRUE(list.IsItemSelectable(&unknown));
    EXPECT_FALSE(list.IsItemSelectable(&held)) << "a held one-of-a-kind item";
    EXPECT_TRUE(list.IsItemSelectable(&many));
    // A tab bar of sixteen reads the tab at any index.
    for (std::uint32_t i = list.tabs.tabCount; i < CategoryTabBar::kMaxTabs; ++i) {
        // Every spare tab becomes a guard tab. Entry 1 is the one guard exchange, so the tab at
        // index 15 must list exactly that row.
        list.tabs.tabKinds[i] = CMenuShopWeapon::kGoodsKindTab;
        list.tabs.tabIds[i] = 3;
    }
    list.tabs.tabCount = CategoryTabBar::kMaxTabs;
    SelectTab(15);
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{1}));
}

// The pairs: toggling alternates between the mode's two orders; a category tab of the
// weapon shop and the guard shop keep the table order either way.
TEST_F(GoodsListTest, SortPairsAlternate) {
    UseHero(fixtures::SaveDataBuilder().Item(10, 1).Item(11, 1).Item(12, 1));
    struct Case {
        std::int32_t mode;
        std::int32_t tab;
        std::int32_t first, second;
    } cases[] = {
        {CMenuShopWeapon::kWeaponsForSale, 0, CMenuShopWeapon::kByTable, CMenuShopWeapon::kByPriceUp},
        {CMenuShopWeapon::kWeaponsForSale, 1, CMenuShopWeapon::kByTable, CMenuShopWeapon::kByTable},
        {CMenuShopWeapon::kGuardsForSale, 0, CMenuShopWeapon::kByTable, CMenuShopWeapon::kByTable},
        {CMenuShopWeapon::kExchange, 0, CMenuShopWeapon::kByMedalCost, CMenuShopWeapon::kByExchangeName},
        {CMenuShopWeapon::kEquipmentToSell, 0, CMenuShopWeapon::kByTable, CMenuShopWeapon::kByName},
        {CMenuShopWeapon::kItemsToSell, 0, CMenuShopWeapon::kByPriceDown, CMenuShopWeapon::kByName},
    };
    for (const Case& c : cases) {
        list.BuildMode(c.mode);
        // The bar is overwritten so that index 1 is a category tab in every mode, whatever tabs
        // the bags and tables gave. ApplySort then has a valid tab to look at for both values of
        // c.tab.
        list.tabs.tabCount = 2;
        list.tabs.tabKinds[1] = CMenuShopWeapon::kCategoryTab;
        list.tabs.current = c.tab;
        list.ApplySort();
        EXPECT_EQ(list.sortOrder, c.first) << c.mode;
        // ToggleSort switches between the pair and ApplySort turns that choice into sortOrder for
        // the current mode and tab, so the order is read after both. The second toggle has to come
        // back to the first order, which shows that the pair has no third step.
        list.ToggleSort(true);
        list.ApplySort();
        EXPECT_EQ(list.sortOrder, c.second) << c.mode;
        list.ToggleSort(true);
        list.ApplySort();
        EXPECT_EQ(list.sortOrder, c.first) << c.mode;
    }
    list.BuildMode(CMenuShopWeapon::kItemsToSell);
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{11, 10, 12})) << "dearest first, equal prices by name then bag order";

    list.BuildMode(CMenuShopWeapon::kWeaponsForSale);
    // Weapons 2, 3 and 1 cost 10, 30 and 50. The list's own Update runs after the sort and before
    // the rows are read.
    list.ToggleSort(true);
    list.ApplySort();
    list.list.Update();
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{2, 3, 1})) << "cheapest first";
}

// The cursor is remembered per mode and tab, clamped to a shrunken list, and forgotten
// when another mode opens.
TEST_F(GoodsListTest, PositionIsRememberedPerModeAndClamped) {
    fixtures::SaveDataBuilder b;
    for (int i = 0; i < 30; ++i) b.Guard(5);
    UseHero(std::move(b));
    list.BuildMode(CMenuShopWeapon::kEquipmentToSell);
    ASSERT_EQ(list.list.count, 30u);
    // Cursor 25 with top 18 is a scrolled position, eight rows down the window. It is written
    // straight into the list, and UpdateMain is what copies it to remembered.
    list.list.cursor = 25;
    list.list.top = 18;
    list.UpdateMain();
    EXPECT_EQ(list.remembered.cursor, 25);

    list.BuildMode(CMenuShopWeapon::kEquipmentToSell);
    EXPECT_EQ(list.list.cursor, 25u) << "reopening the same mode and tab";
    EXPECT_EQ(list.list.top, 18u);

    // Clearing 20 of the 30 guards leaves 10 rows, so the remembered cursor 25 and top 18 both lie
    // past the end. The cursor must fall to index 9 and the top to 0.
    for (int i = 0; i < 20; ++i) Block().equipmentBag.ClearEntry(i, 1);
    list.BuildMode(CMenuShopWeapon::kEquipmentToSell);
    ASSERT_EQ(list.list.count, 10u);
    EXPECT_EQ(list.list.cursor, 9u) << "the last item of the shrunken list";
    EXPECT_EQ(list.list.top, 0u);

    list.BuildMode(CMenuShopWeapon::kItemsToSell);
    EXPECT_EQ(list.remembered.cursor, -1) << "another mode forgets it";
    // Coming back to the first mode starts at row 0: the visit to the item list has already set
    // the remembered cursor to -1, so there is nothing to restore.
    list.BuildMode(CMenuShopWeapon::kEquipmentToSell);
    EXPECT_EQ(list.list.cursor, 0u);
}

// Browsing the shop's lists marks the goods seen and writes nothing else; selling
// lists write nothing at all.
TEST_F(GoodsListTest, BrowsingWritesOnlySeenMarks) {
    UseHero(fixtures::SaveDataBuilder().Guard(5).Item(10, 150));
    list.BuildMode(CMenuShopWeapon::kItemsToSell);
    EXPECT_EQ(Ids(), (std::vector<std::int32_t>{10})) << "two stacks, one row";
    // Taken once the list is built, so the comparison covers what UpdateMain does to the save
    // while item 10 is selected. heldCount adds up both stacks to 150.
    const fixtures::Bytes before = Snapshot();
    list.UpdateMain();
    EXPECT_EQ(list.heldCount, 150);
    ExpectUnchanged(before, "item sale list");
    list.BuildMode(CMenuShopWeapon::kWeaponsForSale);
    list.UpdateMain();
    ExpectSaveSound("weapon list");
    // Weapon 3 has the lowest sort key, so it is the row under the cursor when the list opens and
    // must carry the seen mark after one update.
    const ItemRef first{kItemRefWeapon, 3};
    EXPECT_TRUE(GetItemRefSeenMark(&first));
}

} // namespace shoprig

namespace shoprig {

namespace {

// The exhibition as the model view sees it: what was begun, ended and reset, and a
// mode, state and busy flag each test sets.
struct FakeExhibition {
    std::vector<std::int32_t> begun;
    int ends = 0, resets = 0;
    // -1 in both means that no exhibition is set up; the reset callback returns to these values.
    std::int32_t mode = -1, state = -1;
    bool busy = false;
};
// The callbacks below are lambdas without captures, so what they record has to live at namespace
// scope. ModelViewTest::SetUp replaces it with a new value, which keeps one test's calls out of
// the next.
FakeExhibition g_exhibition;
// The entries go by position: begin, end, reset, busy, mode and state, then two left null. Begin
// puts the exhibition in mode 2, state 0 and busy. End only counts its calls and leaves the state
// alone, so a test must move state and busy itself to let the model view go on.
const ShopExhibitionOps kFakeExhibition = {
    [](std::int32_t id) {
        g_exhibition.begun.push_back(id);
        g_exhibition.mode = 2;
        g_exhibition.state = 0;
        g_exhibition.busy = true;
    },
    [] { ++g_exhibition.ends; },
    [] {
        ++g_exhibition.resets;
        g_exhibition.mode = -1;
        g_exhibition.state = -1;
    },
    [] { return g_exhibition.busy; },
    [] { return g_exhibition.mode; },
    [] { return g_exhibition.state; },
    nullptr,
    nullptr,
};

} // namespace

// The list's own panels follow its mode and selection: the frame and parameter bars at
// the origin's offsets, the bag's fill only when selling, the held count for goods and
// the recipe block only for a recipe.
TEST_F(GoodsListTest, TheListDrawsItsPanelsFromItsModeAndSelection) {
    UseHero(fixtures::SaveDataBuilder().Guard(5));
    CPrimDrawList* drawList = CPrimDrawList::Create();
    ASSERT_NE(drawList, nullptr);
    CTextDrawer::Create()->UseFontTexture(reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)));
    // The shop's list is used because its panels are placed from the shop's origin, here 604, 200.
    CMenuShopWeapon& goods = Shop().goodsList;
    // Glyphs that show ink: padding shows the drawer's blank.
    const auto shown = [](const CPrimSprt* s, std::uint32_t n) {
        std::uint32_t k = 0;
        for (std::uint32_t i = 0; i < n; ++i) k += !s[i].IsHidden() && !CTextDrawer::Get()->IsSpaceGlyphSprite(s[i]) ? 1 : 0;
        return k;
    };
    // Selling comes first on purpose: it leaves glyphs in bagCount, so the buying pass also shows
    // that the same sprites are blanked again.
    for (std::int32_t mode : {CMenuShopWeapon::kEquipmentToSell, CMenuShopWeapon::kWeaponsForSale}) {
        goods.BuildMode(mode);
        goods.UpdateMain();
        // Emptied before each draw, so that an entry found for prims comes from this pass and not
        // from the previous mode.
        drawList->ResetQueue();
        goods.DrawMain();
        const SGoodsListPrims& p = goods.prims;
        bool queued = false;
        for (std::uint32_t i = 0; i < drawList->Count(); ++i)
            queued = queued || drawList->Entries()[i].first == static_cast<const void*>(&p);
        EXPECT_TRUE(queued) << mode;
        EXPECT_EQ(p.frame.rect[0], 604.0f);
        EXPECT_EQ(p.frame.rect[1], 200.0f);
        EXPECT_EQ(p.frame.rect[2], 604.0f + 1172.0f);
        EXPECT_EQ(p.frame.rect[3], 200.0f + 616.0f);
        EXPECT_EQ(p.bars[2].rect[0], 604.0f + 724.0f);
        // The third bar lies two steps below the first: 200 + 164 + 2 x 44 = 452.
        EXPECT_EQ(p.bars[2].rect[1], 200.0f + 164.0f + 88.0f) << "44 apart in English";
        ASSERT_GE(goods.heldCount, 0);
        EXPECT_FALSE(p.held.bar.IsHidden());
        EXPECT_EQ(p.held.bar.rect[0], 604.0f + 712.0f);
        EXPECT_EQ(p.held.bar.rect[1], 200.0f + 280.0f);
        EXPECT_TRUE(p.recipeBar.IsHidden()) << "no recipe selected";
        EXPECT_EQ(shown(p.recipeName, 64), 0u);
        if (mode == CMenuShopWeapon::kEquipmentToSell)
            EXPECT_GE(shown(p.bagCount, 9), 3u) << "count, separator and capacity";
        else
            EXPECT_EQ(shown(p.bagCount, 9), 0u) << "buying shows no bag fill";
    }
    CTextDrawer::Destroy();
    CPrimDrawList::Destroy();
}

// The rows the lines carry follow the mode: the exchange's rows show each good's cost
// (greyed when the medals held fall short, colour 56 for a one-of-a-kind good) or, for
// a good that cannot be exchanged, the note in place of the cost; the sell modes' shop
// rows price at what the shop pays.
TEST_F(GoodsListTest, TheExchangeRowsShowTheCostAndTheSellRowsTheShopsPrice) {
    // With 25 medals the costs 7, 25 and 30 fall below, on and above what the hero can pay. The
    // accessory matters only later, as the single row of the equipment sale list.
    UseHero(fixtures::SaveDataBuilder().Medals(25).Item(10, 1).Accessory(7));
    Put<CAllMedalChangeFixData>(Exchange(0, CMedalChangeFixData::kWeaponGoods, 1, 30));
    Put<CAllMedalChangeFixData>(Exchange(1, CMedalChangeFixData::kGuardGoods, 5, 25, true));
    Put<CAllMedalChangeFixData>(Exchange(2, CMedalChangeFixData::kItemGoods, 10, 7, true));
    CPrimDrawList* drawList = CPrimDrawList::Create();
    ASSERT_NE(drawList, nullptr);
    CTextDrawer::Create()->UseFontTexture(reinterpret_cast<TextureHandle>(static_cast<std::uintptr_t>(0x1000)));
    ASSERT_NE(CUIPrimPool::Create(CUIPrimPool::kDefaultSprites), nullptr);
    const auto ink = [](const CPrimSprt* s, std::uint32_t n) {
        std::uint32_t k = 0;
        for (std::uint32_t i = 0; i < n; ++i) k += !s[i].IsHidden() && !CTextDrawer::Get()->IsSpaceGlyphSprite(s[i]) ? 1 : 0;
        return k;
    };
    CMenuShopWeapon& goods = Shop().goodsList;
    goods.BuildMode(CMenuShopWeapon::kExchange);
    goods.Open(true, true);
    goods.UpdateMain();
    ASSERT_EQ(goods.list.count, 3u);
    // The pool is open just for the draw. The plates' glyph pointers are checked after it is
    // closed.
    CUIPrimPool::Get()->Open();
    drawList->ResetQueue();
    goods.DrawMain();
    CUIPrimPool::Get()->Close();
    // Colour 24 has two causes here: entry 2 costs only 7 but is already held, and entry 0 costs
    // 30 against 25 medals. Entry 1 costs exactly 25, which is enough, so it keeps colour 56.
    struct Row {
        std::int32_t entry, colour;
        bool costShown;
        const char* why;
    };
    // By medal cost: 7, 25, 30.
    const Row rows[] = {
        {2, 24, false, "a held one-of-a-kind item cannot be exchanged: the note, no cost"},
        {1, 56, true, "a cost equal to the medals held, one of a kind"},
        {0, 24, true, "a cost above the medals held"},
    };
    for (std::uint32_t i = 0; i < 3; ++i) {
        const CMedalShopPlate& plate = goods.medalPlates[i];
        ASSERT_EQ(goods.lines[i].plate, &plate) << i;
        ASSERT_NE(plate.line, nullptr);
        const auto* data = static_cast<const ItemRef*>(plate.line->data);
        ASSERT_NE(data, nullptr) << i;
        EXPECT_EQ(data->id, rows[i].entry) << rows[i].why;
        EXPECT_EQ(plate.EffectiveNameColour(), rows[i].colour) << rows[i].why;
        EXPECT_NE(plate.nameGlyphs, nullptr) << rows[i].why;
        if (rows[i].costShown) {
            // The cost has room for three glyphs. Both 25 and 30 ink two of them, and the padding
            // doesn't count.
            EXPECT_EQ(ink(plate.costGlyphs, 3), 2u) << rows[i].why << ": two digits";
            EXPECT_FALSE(plate.costUnit.IsHidden()) << rows[i].why;
        }
    }
    // Looks for each plate's cost by the address of its glyphs. rowTwoCost is about exchange entry
    // 2, which is the cheapest and so sits in the top row, medalPlates[0].
    bool costQueued = false, rowTwoCost = false;
    for (std::uint32_t i = 0; i < drawList->Count(); ++i) {
        costQueued = costQueued || drawList->Entries()[i].first == static_cast<const void*>(goods.medalPlates[1].costGlyphs);
        rowTwoCost = rowTwoCost || drawList->Entries()[i].first == static_cast<const void*>(goods.medalPlates[0].costGlyphs);
    }
    EXPECT_TRUE(costQueued);
    EXPECT_FALSE(rowTwoCost) << "the row that cannot be exchanged queues the note instead";

    goods.BuildMode(CMenuShopWeapon::kEquipmentToSell);
    goods.UpdateMain();
    ASSERT_EQ(goods.list.count, 1u);
    // The same line now points at a shop plate in place of the medal plate, so changing the mode
    // must relink the lines. Item 10 is not equipment, which leaves accessory 7 as the only row.
    EXPECT_EQ(goods.lines[0].plate, &goods.shopPlates[0]);
    EXPECT_TRUE(goods.shopPlates[0].sellMode);
    goods.BuildMode(CMenuShopWeapon::kWeaponsForSale);
    // Checked straight after BuildMode, with no UpdateMain between: the plate and its sellMode are
    // already right by then.
    EXPECT_EQ(goods.lines[0].plate, &goods.shopPlates[0]);
    EXPECT_FALSE(goods.shopPlates[0].sellMode);
    CUIPrimPool::Destroy();
    CTextDrawer::Destroy();
    CPrimDrawList::Destroy();
}

// Adds a running weapon counter and the fake exhibition to the goods list tables, so that
// Current() is a live shop module whose model view can be stepped.
class ModelViewTest : public GoodsListTest {
protected:
    void SetUp() override {
        GoodsListTest::SetUp();
        g_exhibition = FakeExhibition{};
        SetShopExhibitionOps(&kFakeExhibition);
        StartCounter(CUICampShop::kWeapon);
    }
    void TearDown() override {
        // Unhooks the fake before the shop is torn down, so neither the teardown nor a later test
        // calls into it.
        SetShopExhibitionOps(nullptr);
        GoodsListTest::TearDown();
    }
    CMenuShopWeapon& Goods() { return Shop().goodsList; }
};

// A guard changes the detail view only: no model, the shown weapon stays none.
TEST_F(ModelViewTest, AGuardShowsItsDetailWithoutAModel) {
    UseHero(fixtures::SaveDataBuilder().Guard(5));
    Goods().BuildMode(CMenuShopWeapon::kEquipmentToSell);
    CUIShopModuleBase& module = *Current();
    module.SetModelView(true);
    // Only weapons have a model here. A guard begins no exhibition, so there is no loading to wait
    // for and modelViewStep goes straight to 1, where a weapon would first stay at 0.
    EXPECT_TRUE(g_exhibition.begun.empty());
    EXPECT_EQ(module.shownWeaponId, CUIShopModuleBase::kNoWeapon);
    EXPECT_EQ(module.modelViewStep, 1);
    EXPECT_EQ(Shop().shared.equipmentDetailItem.kind, static_cast<std::uint32_t>(kItemRefGuard));
    // The detail view gets the guard's own id 5, resolved from the row, which carries a bag
    // position.
    EXPECT_EQ(Shop().shared.equipmentDetailItem.id, 5);
    EXPECT_EQ(Goods().modelView, 1);
    EXPECT_EQ(Goods().state, static_cast<std::uint32_t>(CPartWindow::kClosed)) << "hidden, still registered";
    module.SetModelView(false);
    EXPECT_EQ(module.modelViewStep, 2);
    EXPECT_EQ(module.waiting, 1);
    EXPECT_EQ(module.noRestart, 1);
    EXPECT_EQ(Goods().modelView, 0);
    EXPECT_EQ(module.modelView, 0);
}

// The camp shop draws the selected goods' detail view at its place while the model
// view is on, and only then.
TEST_F(ModelViewTest, TheShopDrawsTheDetailViewOnlyInTheModelView) {
    UseHero(fixtures::SaveDataBuilder().Guard(5));
    Goods().BuildMode(CMenuShopWeapon::kEquipmentToSell);
    CPrimDrawList* list = CPrimDrawList::Create();
    ASSERT_NE(list, nullptr);
    Shop().Draw();
    // The detail view is recognised in the queue by the address of its prims, the pointer each
    // queue entry holds first.
    const void* view = &Shop().equipmentDetail.panel.prims;
    const auto queued = [&] {
        for (std::uint32_t i = 0; i < list->Count(); ++i)
            if (list->Entries()[i].first == view) return true;
        return false;
    };
    EXPECT_FALSE(queued()) << "the list is up, no detail view";
    Current()->SetModelView(true);
    Shop().Draw();
    EXPECT_TRUE(queued());
    EXPECT_EQ(Shop().equipmentDetail.ref.id, 5);
    EXPECT_EQ(Shop().equipmentDetail.panel.prims.frame.rect[0], 372.0f);
    EXPECT_EQ(Shop().equipmentDetail.panel.prims.frame.rect[1], 132.0f);
    // On the first of several goods only the arrow down leads somewhere.
    ASSERT_GE(Goods().list.count, 1u);
    EXPECT_TRUE(Goods().modelViewArrows[0].IsHidden());
    // The hero has one guard, so the count is 1 and the lower arrow is hidden as well.
    EXPECT_EQ(Goods().modelViewArrows[1].IsHidden(), Goods().list.count < 2);
    // Without this the entry from the draw before would still be queued, and the last check would
    // find the detail view although it is no longer drawn.
    list->ResetQueue();
    Current()->SetModelView(false);
    Shop().Draw();
    EXPECT_FALSE(queued());
    CPrimDrawList::Destroy();
}

// Moving on quickly: the next weapon's model is begun only after the shown one has run
// and ended.
TEST_F(ModelViewTest, ANewModelWaitsForThePreviousToEnd) {
    UseHero(fixtures::SaveDataBuilder());
    Goods().BuildMode(CMenuShopWeapon::kWeaponsForSale);
    ASSERT_EQ(Goods().list.count, 3u);
    CUIShopModuleBase& module = *Current();
    module.SetModelView(true);
    EXPECT_EQ(g_exhibition.begun, (std::vector<std::int32_t>{3})) << "the first weapon in table order";
    // Step 0 means that a model was begun and is still loading, 1 that it is up, and 2 that it has
    // been told to end. The fake reports busy from begin on, so the step holds at 0 until the test
    // clears it.
    EXPECT_EQ(module.modelViewStep, 0);
    module.FollowModelSelection();
    EXPECT_EQ(module.modelViewStep, 0) << "still loading";
    g_exhibition.busy = false;
    module.FollowModelSelection();
    EXPECT_EQ(module.modelViewStep, 1);

    // The second row is weapon 2. The exhibition is still in state 0, so the first follow call
    // must not end it yet; the change is taken up once the state reaches 1.
    Goods().list.cursor = 1;
    module.FollowModelSelection();
    EXPECT_EQ(g_exhibition.ends, 0) << "the model has not started running";
    g_exhibition.state = 1;
    module.FollowModelSelection();
    EXPECT_EQ(g_exhibition.ends, 1);
    EXPECT_EQ(module.modelViewStep, 2);
    // shownWeaponId already names the new weapon while the exhibition has begun only weapon 3. It
    // says what should be shown next, not which model is loaded.
    EXPECT_EQ(module.shownWeaponId, 2u);
    module.FollowModelSelection();
    EXPECT_EQ(g_exhibition.begun.size(), 1u) << "the exhibition is still ending";
    // State 3 is what lets the module go on. In a single call it resets the old exhibition and
    // begins weapon 2, and the step returns to 0 for the new load.
    g_exhibition.state = 3;
    module.FollowModelSelection();
    EXPECT_EQ(g_exhibition.resets, 1);
    EXPECT_EQ(g_exhibition.begun, (std::vector<std::int32_t>{3, 2}));
    EXPECT_EQ(module.modelViewStep, 0);
}

} // namespace shoprig
