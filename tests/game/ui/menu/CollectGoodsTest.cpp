#include "tests/game/ui/menu/CollectionRig.h"

#include "game/data/ItemFixData.h"
#include "game/data/PlayRecord.h"
#include "game/ui/list/SortOrders.h"
#include "game/ui/menu/CollectGoods.h"
#include "game/ui/menu/CollectionShowcase.h"

#include <gtest/gtest.h>

namespace collectionrig {

namespace {

class CollectGoodsTest : public CollectionRig {
protected:
    void SetUp() override {
        CollectionRig::SetUp();
        for (const auto& [id, bag] : {std::pair{1, 0}, std::pair{3, 1}, std::pair{130, 0}}) {
            CItemFixData item;
            item.Reset();
            item.id = static_cast<std::uint16_t>(id);
            item.bag = static_cast<std::uint8_t>(bag);
            ASSERT_TRUE(fixtures::PutTableRecord<CAllItemFixData>(item));
        }
        menu.Initialize();
    }
    void TearDown() override {
        if (menu.IsRegistered()) menu.Open(false, true);
        menu.Terminate();
        CAllItemFixData::Destroy();
        CollectionRig::TearDown();
    }
    // Obtained weapons and guards, accessories and items.
    void UseObtained(std::vector<std::uint32_t> weapons, std::vector<std::uint32_t> guards,
                     std::vector<std::uint32_t> accessories = {}, std::vector<std::uint32_t> items = {}) {
        UseSave(fixtures::SaveDataBuilder().With([&](CGameSaveData& s) {
            for (std::uint32_t id : weapons) s.playRecord.SetWeaponObtained(id);
            for (std::uint32_t id : guards) s.playRecord.SetGuardObtained(id);
            for (std::uint32_t id : accessories) s.playRecord.SetAccessoryObtained(id);
            for (std::uint32_t id : items) s.playRecord.SetItemObtained(id);
        }));
    }
    // As the collection opens it: the group, its table order, then the list.
    void OpenGroup(std::uint32_t group) {
        if (menu.IsRegistered()) menu.Open(false, true);
        menu.group = group;
        menu.sortMode = 2 * group + 1;
        menu.ApplySortOrder();
        Show(menu);
        for (int i = 0; i < 10 && menu.showcase.state != 1 && menu.showcase.state != 3; ++i) Frame();
    }
    std::vector<ItemRef> Refs() const {
        std::vector<ItemRef> out;
        for (std::uint32_t i = 0; i < menu.list.count; ++i)
            out.push_back(*static_cast<const ItemRef*>(menu.list.GetItem(i)->shownData));
        return out;
    }
    static std::vector<std::int32_t> Ids(const std::vector<ItemRef>& refs) {
        std::vector<std::int32_t> out;
        for (const ItemRef& r : refs) out.push_back(r.id);
        return out;
    }

    CMenuCollectGoods menu;
};

TEST_F(CollectGoodsTest, GuardsWithoutAWeaponGiveTwoTabs) {
    struct Case {
        std::vector<std::uint32_t> weapons, guards;
        std::vector<std::int32_t> tabs;
    };
    for (const Case& c : {Case{{}, {4, 0}, {0x7FFFFFFF, 3}}, Case{{7}, {}, {0x7FFFFFFF, 2}},
                          Case{{7}, {4}, {0x7FFFFFFF, 2, 3}}, Case{{}, {}, {}}}) {
        UseObtained(c.weapons, c.guards);
        OpenGroup(CMenuCollectGoods::kArms);
        std::vector<std::int32_t> tabs(menu.tabs.tabIds, menu.tabs.tabIds + menu.tabs.tabCount);
        EXPECT_EQ(tabs, c.tabs);
        EXPECT_EQ(menu.tabs.current, 0);
    }
    EXPECT_EQ(menu.showcase.state, 3) << "nothing obtained: nothing to show";
}

// A tab switch lists its kind in table order again and keeps the cursor's row where the
// new list has one; the filter follows the tab's own value.
TEST_F(CollectGoodsTest, ATabSwitchKeepsTheRowAndGoesBackToTableOrder) {
    UseObtained({9, 2, 150}, {1, 0});
    OpenGroup(CMenuCollectGoods::kArms);
    EXPECT_EQ(menu.list.count, 5u) << "weapons of every id, then guards";
    PressSort();
    ASSERT_EQ(menu.sortMode, 0u);
    menu.list.cursor = 4;
    menu.tabs.current = 2; // guards only
    Frames(2);
    EXPECT_EQ(menu.filter, CMenuCollectGoods::kGuardsOnly);
    EXPECT_EQ(menu.sortMode, 1u) << "back to table order";
    EXPECT_EQ(menu.list.sortCallback, &CompareArmsByClass);
    EXPECT_EQ(Ids(Refs()), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(menu.list.cursor, 1u) << "row 4 clamped to the last";
    // The moved cursor ends its rest first; the filter follows in the next update.
    menu.tabs.current = 1; // weapons only
    Frames(3);
    EXPECT_EQ(menu.filter, CMenuCollectGoods::kWeaponsOnly);
    EXPECT_EQ(menu.list.cursor, 1u) << "row 1 kept";
    EXPECT_EQ(menu.list.count, 3u);
    menu.tabs.tabIds[1] = 5; // a value that names no filter changes nothing
    Frame();
    EXPECT_EQ(menu.filter, CMenuCollectGoods::kWeaponsOnly);
    EXPECT_EQ(CMenuCollectGoods::FilterOfTabValue(0x7FFFFFFF), 0);
    EXPECT_EQ(CMenuCollectGoods::FilterOfTabValue(0), -1) << "tab 0's family value is no filter";
}

TEST_F(CollectGoodsTest, AccessoriesAndListedItemsInIdOrder) {
    UseObtained({}, {}, {40, 2}, {130, 3, 1, 2});
    OpenGroup(CMenuCollectGoods::kAccessories);
    EXPECT_EQ(Ids(Refs()), (std::vector<std::int32_t>{2, 40}));
    OpenGroup(CMenuCollectGoods::kItems);
    EXPECT_EQ(Ids(Refs()), (std::vector<std::int32_t>{1, 130}))
        << "item 3 is an important one (byte 10 set), item 2 has no record";
    EXPECT_EQ(Refs()[0].kind, static_cast<std::uint32_t>(kItemRefItem));
}

// Only a weapon the cursor rested on is shown, kind 3 with its id.
TEST_F(CollectGoodsTest, OnlyWeaponsStartAModel) {
    UseObtained({12}, {3}, {5}, {1});
    struct Case {
        std::uint32_t group;
        std::uint32_t row;
        bool model;
    };
    for (const Case& c : {Case{CMenuCollectGoods::kArms, 0, true}, Case{CMenuCollectGoods::kArms, 1, false},
                          Case{CMenuCollectGoods::kAccessories, 0, false}, Case{CMenuCollectGoods::kItems, 0, false}}) {
        SCOPED_TRACE(c.group * 10 + c.row);
        showcase = FakeShowcase{};
        OpenGroup(c.group);
        if (c.row == 1) {
            Press(shoprig::kDown);
            Frames(6);
        }
        Frames(40);
        if (c.model) {
            ASSERT_EQ(showcase.begins.size(), 1u);
            EXPECT_EQ(showcase.begins[0], (std::pair<std::int32_t, std::int32_t>{3, 12}));
        } else {
            EXPECT_TRUE(showcase.begins.empty());
        }
    }
}

// The sort button works while a model is shown and with nothing to show.
TEST_F(CollectGoodsTest, TheSortButtonWorksInEveryState) {
    UseObtained({12}, {});
    OpenGroup(CMenuCollectGoods::kArms);
    Frames(35);
    ASSERT_EQ(showcase.begins.size(), 1u);
    PressSort();
    EXPECT_EQ(menu.sortMode, 0u);
    EXPECT_EQ(menu.list.sortCallback, &CompareArmsByName);
    EXPECT_EQ(menu.showcase.state, 1) << "the model stays";
    UseObtained({}, {});
    showcase = FakeShowcase{};
    OpenGroup(CMenuCollectGoods::kItems);
    ASSERT_EQ(menu.showcase.state, 3);
    PressSort();
    EXPECT_EQ(menu.sortMode, 4u);
    PressSort();
    EXPECT_EQ(menu.sortMode, 5u);
    EXPECT_EQ(CMenuCollectGoods::NextSortMode(1, 3), 2u);
    EXPECT_EQ(CMenuCollectGoods::NextSortMode(0, 3), CMenuCollectGoods::kNoSortMode) << "a mode of another group";
    EXPECT_EQ(CMenuCollectGoods::NextSortMode(3, 6), CMenuCollectGoods::kNoSortMode);
    // Cancel from state 3 closes at once.
    Press(shoprig::kCancel);
    EXPECT_TRUE(menu.inputDone);
}

// The program's showcase answers -1 while it shows nothing (reset, never begun): the
// list takes it as ended, so it starts and its cancel closes it instead of waiting
// for an end that never comes.
TEST_F(CollectGoodsTest, AShowcaseShowingNothingCountsAsEnded) {
    UseObtained({}, {});
    showcase.state = -1;
    EXPECT_EQ(GetCollectionShowcaseState(), 3);
    OpenGroup(CMenuCollectGoods::kItems);
    ASSERT_EQ(menu.showcase.state, 3);
    Press(shoprig::kCancel);
    EXPECT_TRUE(menu.inputDone);
    showcase.state = 1;
    EXPECT_EQ(GetCollectionShowcaseState(), 1) << "a showing model is not ended";
}

} // namespace

} // namespace collectionrig
