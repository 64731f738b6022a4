#include "tests/game/ui/menu/CollectionRig.h"

#include "game/data/EquipmentFixData.h"
#include "game/data/ItemFixData.h"
#include "game/data/PlayRecord.h"
#include "game/ui/menu/Collection.h"

#include <gtest/gtest.h>

namespace collectionrig {

namespace {

template <class Table, class Record>
void PutIds(std::initializer_list<int> ids, void (*fill)(Record&) = nullptr) {
    for (int id : ids) {
        Record r;
        r.Reset();
        r.id = static_cast<decltype(r.id)>(id);
        if (fill != nullptr) fill(r);
        ASSERT_TRUE(fixtures::PutTableRecord<Table>(r));
    }
}

// The tables of a played game: memo entries as the monster list's test has them, ally
// records 11, 12 (monster 12 left out) and 250, weapons 0, 1, 2, 4, 5, guards 0 and 1,
// items 1 (material), 3 (important) and 130, quests 0..2.
class CollectionTest : public CollectionRig {
protected:
    void SetUp() override {
        CollectionRig::SetUp();
        PutMemos({{5, 3}, {6, -1}, {7, 3}, {8, 1}, {250, 0}, {-1, 0, 9}, {10, 2, 11}});
        PutAllies({11, 12, 250});
        g_monsterExclusionFlags[12] = 1;
        PutIds<CAllWeaponFixData, CWeaponFixData>({0, 1, 2, 4, 5});
        PutIds<CAllGuardFixData, CGuardFixData>({0, 1});
        PutIds<CAllItemFixData, CItemFixData>({1, 130}, [](CItemFixData& r) { r.bag = 0; });
        PutIds<CAllItemFixData, CItemFixData>({3}, [](CItemFixData& r) { r.bag = 1; });
        PutIds<CAllQuestFixData, CQuestFixData>({0, 1, 2}, [](CQuestFixData& r) { r.requirementIds[0] = 0; });
        menu = std::make_unique<CMenuCollection>();
    }
    void TearDown() override {
        if (menu->IsRegistered()) menu->Open(false, true);
        for (CMenuWindow* w : {static_cast<CMenuWindow*>(&menu->monsterList), static_cast<CMenuWindow*>(&menu->goodsList),
                               static_cast<CMenuWindow*>(&menu->questList)})
            if (w->IsRegistered()) w->Open(false, true);
        menu->Terminate();
        menu.reset();
        for (void (*destroy)() : {CAllWeaponFixData::Destroy, CAllGuardFixData::Destroy, CAllItemFixData::Destroy,
                                  CAllQuestFixData::Destroy})
            destroy();
        CollectionRig::TearDown();
    }
    // Defeats 5: 4, 6: 3, 9: 2, 20: 1 (no entry); allies 8: 2, 11: 3, 12: 5; weapons
    // 0, 2, 5 and 160, guard 1, items 1 and 130, quest 1 cleared.
    void UseFilledSave() {
        UseSave(fixtures::SaveDataBuilder().With([](CGameSaveData& s) {
            CPlayRecord& p = s.playRecord;
            for (const auto& [m, n] : {std::pair{5, 4}, std::pair{6, 3}, std::pair{9, 2}, std::pair{20, 1}}) p.SetDefeatCount(m, n);
            for (const auto& [m, n] : {std::pair{8, 2}, std::pair{11, 3}, std::pair{12, 5}}) p.SetAllyCount(m, n);
            for (std::uint32_t w : {0u, 2u, 5u, 160u}) p.SetWeaponObtained(w);
            p.SetGuardObtained(1);
            p.SetItemObtained(1);
            p.SetItemObtained(130);
            p.SetQuestCompleted(1);
        }));
    }
    void OpenGrid() {
        menu->Initialize();
        Show(*menu);
        Frame();
    }
    void DecideOn(std::int32_t category) {
        menu->cursorCategory = category;
        menu->list.SetCursor(static_cast<std::uint32_t>(category));
        Press(shoprig::kDecide);
    }

    std::unique_ptr<CMenuCollection> menu;
};

TEST_F(CollectionTest, ANewGameShowsEveryTileGreyAndRefusesThem) {
    OpenGrid();
    menu->DrawMain();
    for (std::int32_t c = 0; c < 6; ++c) {
        SCOPED_TRACE(c);
        EXPECT_FALSE(CMenuCollection::IsCategoryAvailable(static_cast<std::uint32_t>(c)));
        EXPECT_EQ(CMenuCollection::CategoryRate(static_cast<std::uint32_t>(c)), 0);
        EXPECT_EQ(menu->tiles[c].icon.color.r, 55) << "128 of 255 as designed, gamma-expanded: (128 / 255)^2.2 x 255";
        EXPECT_TRUE(menu->tiles[c].glow.IsHidden());
        DecideOn(c);
        EXPECT_EQ(menu->openList, nullptr);
        EXPECT_EQ(menu->state, CPartWindow::kOpen);
        EXPECT_TRUE(menu->HasInputFocus());
    }
}

// Arms become available with the first weapon among 0, 1 and 4..149 that is not left
// out; guards alone, weapons 2 and 3 or weapons from 150 on never make them so.
TEST_F(CollectionTest, ArmsNeedAWeaponThatCounts) {
    struct Case {
        std::vector<std::uint32_t> weapons, guards;
        bool excludeFour;
        bool available;
    };
    for (const Case& c : {Case{{}, {0, 1}, false, false}, Case{{2, 3}, {}, false, false}, Case{{150, 199}, {}, false, false},
                          Case{{4}, {}, true, false}, Case{{4}, {}, false, true}, Case{{1}, {}, false, true}}) {
        g_weaponExclusionFlags[4] = c.excludeFour ? 1 : 0;
        UseSave(fixtures::SaveDataBuilder().With([&](CGameSaveData& s) {
            for (std::uint32_t w : c.weapons) s.playRecord.SetWeaponObtained(w);
            for (std::uint32_t g : c.guards) s.playRecord.SetGuardObtained(g);
        }));
        EXPECT_EQ(CMenuCollection::IsCategoryAvailable(2), c.available) << c.weapons.size() << " " << c.excludeFour;
    }
}

// The figures against counts worked by hand. Met: entries 0 and 1 (entry 5 has no
// monster of its own) of the five with a real monster, 40 %. Allied: entry 6 of the
// one ally record that counts (12 is left out, 250 names none), 100 %. Arms: weapons 0
// and 5 and guard 1 of weapons 0, 1, 4, 5 and guards 0, 1, 50 %. Items: item 1 of the
// material records 1 and 130 (130 is past the obtained range), 50 %. Quests 1 of 3.
TEST_F(CollectionTest, FiguresAndRatesCountOnlyWhatIsAvailable) {
    UseFilledSave();
    using F = CMenuCollection::SFigure;
    const std::vector<std::vector<F>> expected = {
        {{3024, 10, 2810}, {3023, 2, 2882}, {3022, 40, 2830}}, {{3032, 5, 2810}, {3031, 1, 2882}, {3030, 100, 2830}},
        {{3027, 2, 2882}, {3028, 1, 2882}, {3026, 50, 2830}},  {{3013, 0, 2882}, {3012, 0, 2830}},
        {{3035, 1, 2882}, {3034, 50, 2830}},                   {{3016, 1, 2809}, {3015, 33, 2830}},
    };
    const bool available[6] = {true, true, true, false, true, true};
    for (std::uint32_t c = 0; c < 6; ++c) {
        SCOPED_TRACE(c);
        F rows[CMenuCollection::kFigureRows];
        const std::uint32_t n = CMenuCollection::CategoryFigures(c, rows);
        ASSERT_EQ(n, expected[c].size());
        for (std::uint32_t r = 0; r < n; ++r) {
            EXPECT_EQ(rows[r].labelRow, expected[c][r].labelRow);
            EXPECT_EQ(rows[r].value, expected[c][r].value);
            EXPECT_EQ(rows[r].unitRow, expected[c][r].unitRow);
        }
        EXPECT_EQ(CMenuCollection::IsCategoryAvailable(c), available[c]);
    }
    EXPECT_EQ(CMenuCollection::CategoryRate(0), 40);
}

TEST_F(CollectionTest, TheGridMovesAsOneTableOfThreeColumns) {
    UseFilledSave();
    OpenGrid();
    struct GridMove {
        std::int32_t from;
        std::uint8_t key;
        std::int32_t to;
    };
    constexpr std::uint8_t U = shoprig::kUp, D = shoprig::kDown, L = shoprig::kLeft, R = shoprig::kRight;
    for (const GridMove& c : {GridMove{2, R, 2}, GridMove{2, D, 5}, GridMove{3, L, 3}, GridMove{0, U, 0}, GridMove{4, U, 1},
                              GridMove{1, D, 4}, GridMove{5, R, 5}, GridMove{0, L, 0}, GridMove{4, L, 3}, GridMove{1, R, 2},
                              GridMove{5, D, 5}}) {
        menu->cursorCategory = c.from;
        menu->list.SetCursor(static_cast<std::uint32_t>(c.from));
        Press(c.key);
        EXPECT_EQ(menu->cursorCategory, c.to) << c.from << " key " << int(c.key);
        EXPECT_EQ(menu->list.cursor, static_cast<std::uint32_t>(c.to));
    }
}

// Each list opens in place of the grid and, once done, gives the grid back on the same
// tile: the goods list through its model's end, the cleared quests, and a monster list
// left empty because the only defeated monster has no memo entry.
TEST_F(CollectionTest, ClosingAListReturnsToTheSameTile) {
    UseFilledSave();
    OpenGrid();
    DecideOn(2);
    ASSERT_EQ(menu->openList, &menu->goodsList);
    EXPECT_EQ(menu->state, CPartWindow::kClosed) << "the grid is hidden";
    EXPECT_TRUE(menu->goodsList.HasInputFocus());
    EXPECT_EQ(menu->goodsList.group, CMenuCollectGoods::kArms);
    EXPECT_EQ(menu->goodsList.sortMode, 1u);
    Frames(40);
    ASSERT_EQ(showcase.begins.size(), 1u) << "weapon 0 under the cursor";
    Press(shoprig::kCancel);
    Frames(4);
    EXPECT_EQ(showcase.ends, 1);
    EXPECT_EQ(menu->openList, nullptr);
    EXPECT_FALSE(menu->goodsList.IsRegistered());
    EXPECT_EQ(menu->state, CPartWindow::kOpen);
    EXPECT_TRUE(menu->HasInputFocus());
    EXPECT_EQ(menu->cursorCategory, 2);
    EXPECT_EQ(menu->list.cursor, 2u);

    DecideOn(5);
    ASSERT_EQ(menu->openList, &menu->questList);
    EXPECT_EQ(menu->questList.mode, CMenuShopQuestAccept::kCleared);
    EXPECT_EQ(ListedValues(menu->questList), (std::vector<std::int32_t>{1}));
    Frames(CPartWindow::kOpenFrames);
    Press(shoprig::kCancel);
    Frames(2);
    EXPECT_EQ(menu->openList, nullptr);
    EXPECT_EQ(menu->cursorCategory, 5);
    EXPECT_TRUE(menu->HasInputFocus());

    UseSave(fixtures::SaveDataBuilder().With([](CGameSaveData& s) { s.playRecord.SetDefeatCount(20, 1); }));
    DecideOn(0);
    ASSERT_EQ(menu->openList, &menu->monsterList);
    Frames(4);
    EXPECT_EQ(menu->monsterList.list.count, 0u);
    EXPECT_EQ(menu->monsterList.showcase.state, 3);
    Press(shoprig::kCancel);
    Frames(2);
    EXPECT_EQ(menu->openList, nullptr);
    EXPECT_EQ(menu->state, CPartWindow::kOpen);
    EXPECT_EQ(menu->cursorCategory, 0);
    // Cancel on the grid closes the collection for its owner.
    Press(shoprig::kCancel);
    EXPECT_TRUE(menu->inputDone);
}

} // namespace

} // namespace collectionrig
