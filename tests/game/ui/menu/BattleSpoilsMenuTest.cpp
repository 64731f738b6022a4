#include "tests/game/ui/menu/PauseMenuRig.h"

#include "game/data/GameTextSet.h"
#include "tests/game/battle/UnitLifeFixture.h"

#include "game/data/EquipmentFixData.h"
#include "game/data/ItemFixData.h"
#include "game/data/RewardItem.h"
#include "game/ui/menu/BattleSpoilsMenu.h"

#include <vector>

namespace pauserig {

namespace {

struct SpoilRow {
    std::uint32_t kind;
    std::int32_t id;
    std::int32_t gained, held;
};

class BattleSpoilsMenuTest : public PauseMenuRig {
protected:
    // A reward the battle hands player 0 (kinds: 0 gold, 1 item, 3 weapon, 4 guard,
    // 5 medals, 8 accessory, 9 recipe).
    static void Collect(std::uint8_t kind, std::uint16_t id, std::int32_t amount) {
        ASSERT_TRUE(CPlayerManager::GetInstance()->GetPlayer(0)->AddCollectedItem(MakeRewardForTest(kind, id, amount)));
    }
    std::vector<SpoilRow> Rows(CMenuBtlBag& menu) const {
        std::vector<SpoilRow> rows;
        for (std::uint32_t i = 0; i < menu.list.count; ++i) {
            SpoilRow row{};
            ItemRef ref{};
            const CListElement* e = menu.list.GetItem(i);
            const void* data = e->shownData != nullptr ? e->shownData : e->addedData;
            CMenuBtlBag::GetPlateValues(&ref, &row.gained, &row.held, &menu, data);
            row.kind = ref.kind;
            row.id = ref.id;
            rows.push_back(row);
        }
        return rows;
    }
    StandInOwner<CMenuBtlBag> owner;
};

// Medals first, then weapons, guards, accessories and items, then every recipe as the
// battle listed it; counts shown to 99 (the held ones too), medals to 999.
TEST_F(BattleSpoilsMenuTest, RowsFollowTheSpoilsWithTheirCaps) {
    CWeaponFixData w;
    w.Reset();
    w.id = 3;
    ASSERT_TRUE(fixtures::PutTableRecord<CAllWeaponFixData>(w));
    CItemFixData material;
    material.Reset();
    material.id = 10;
    material.bag = 0;
    ASSERT_TRUE(fixtures::PutTableRecord<CAllItemFixData>(material));
    UseSave(fixtures::SaveDataBuilder().Medals(998).Weapon(3).Weapon(3).Item(10, 99).With([](CGameSaveData& s) {
        s.equipmentBag.SetUsableCapacity(999);
        s.materialBag.SetUsableCapacity(150);
    }));
    Collect(8, 7, 1);
    Collect(1, 10, 150);
    Collect(9, 12, 1);
    Collect(3, 3, 1);
    Collect(5, 0, 1200);
    Collect(4, 4, 2);
    Collect(9, 12, 1);
    CMenuBtlBag& menu = *owner.Open();
    const std::vector<SpoilRow> rows = Rows(menu);
    const std::vector<SpoilRow> expected = {
        {kItemRefMedals, 0, 999, 998}, {kItemRefWeapon, 3, 1, 2}, {kItemRefGuard, 4, 2, 0},
        {kItemRefAccessory, 7, 1, 0},  {kItemRefItem, 10, 99, 99}, {kItemRefRecipe, 12, 1, 0},
        {kItemRefRecipe, 12, 1, 0},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].kind, expected[i].kind) << i;
        EXPECT_EQ(rows[i].id, expected[i].id) << i;
        EXPECT_EQ(rows[i].gained, expected[i].gained) << i;
        EXPECT_EQ(rows[i].held, expected[i].held) << i;
    }
    CAllWeaponFixData::Destroy();
    CAllItemFixData::Destroy();
}

// Without medals the list starts with the first weapon; an empty battle shows no rows,
// no gold gained and the gold held; a missing row or a negative id names nothing.
TEST_F(BattleSpoilsMenuTest, AnEmptyBattleShowsNothingGained) {
    UseSave(fixtures::SaveDataBuilder().Gold(1234));
    CMenuBtlBag& menu = *owner.Open();
    EXPECT_EQ(menu.list.count, 0u);
    EXPECT_EQ(menu.GainedGold(), 0);
    EXPECT_EQ(menu.GoldAfter(), 1234);
    ItemRef ref{};
    std::int32_t gained = -1, held = -1;
    const ItemRef none{kItemRefWeapon, -1};
    CMenuBtlBag::GetPlateValues(&ref, &gained, &held, &menu, &none);
    EXPECT_EQ(ref.kind, static_cast<std::uint32_t>(kItemRefNone));
    EXPECT_EQ(ref.id, -1);
    EXPECT_EQ(gained, 0);
    EXPECT_EQ(held, 0);
    CMenuBtlBag::GetPlateValues(&ref, &gained, &held, &menu, nullptr);
    EXPECT_EQ(ref.id, -1);

    owner.Close();
    Collect(3, 5, 1);
    EXPECT_EQ(owner.Open()->list.count, 1u);
    EXPECT_EQ(Rows(*owner.Get())[0].kind, static_cast<std::uint32_t>(kItemRefWeapon));
}

// The gold gained is the first amount and the reward gold; the gold after is capped at
// 999999 even when the sum is higher.
TEST_F(BattleSpoilsMenuTest, GoldAfterIsCapped) {
    struct Case {
        std::uint32_t held;
        std::int32_t first, reward;
        std::int32_t gained, after;
    };
    const Case cases[] = {
        {1000, 300, 200, 500, 1500},
        {999000, 3000, 2500, 5500, 999999},
        {999999, 0, 0, 0, 999999},
        {10, -50, 20, 0, 10},
    };
    for (const Case& c : cases) {
        owner.Close();
        CPlayerManager::Destroy();
        CPlayerManager::Create();
        CPlayerManager::GetInstance()->SetPlayer(0, 0, 0);
        UseSave(fixtures::SaveDataBuilder().Gold(c.held));
        CPlayerManager::GetInstance()->GetPlayer(0)->AddGold(c.first);
        if (c.reward > 0) Collect(0, 0, c.reward);
        CMenuBtlBag& menu = *owner.Open();
        EXPECT_EQ(menu.GainedGold(), c.gained) << c.held;
        EXPECT_EQ(menu.GoldAfter(), c.after) << c.held;
    }
}

class BattleSpoilsHeapTest : public BattleSpoilsMenuTest {
protected:
    BattleSpoilsHeapTest() { programHeap = true; }
};

// Read-only: deciding a row plays nothing and leaves the page open; cancel plays the
// cursor sound and marks it done for its owner. Opened, drawn and closed again and
// again, the page takes only the owner's reserved records and nothing of the heap.
TEST_F(BattleSpoilsHeapTest, DecideDoesNothingCancelHandsBack) {
    Collect(3, 5, 1);
    const std::uint32_t used = GetMenuValuePoolUsed();
    const std::uint64_t heap = HeapUsed();
    ASSERT_GT(heap, 0u) << "the pools stand on the heap";
    for (int i = 0; i < 20; ++i) {
        CMenuBtlBag& menu = *owner.Open();
        menu.Update();
        menu.Draw();
        EXPECT_EQ(HeapUsed(), heap) << "while open";
        menu.list.decisionValid = true;
        menu.OnDecide();
        EXPECT_FALSE(menu.inputDone);
        menu.OnCancel();
        EXPECT_TRUE(menu.inputDone);
        EXPECT_TRUE(menu.resultReady);
        drawList->ResetQueue();
        menu.DrawMain();
        EXPECT_TRUE(Queued(&menu.frame));
        EXPECT_TRUE(Queued(&menu.goldBar));
        owner.Close();
        EXPECT_EQ(GetMenuValuePoolUsed(), used);
        EXPECT_EQ(HeapUsed(), heap);
    }
}

// The first column header only in the camp and towns; the title by the scene; the
// gold label drawn.
TEST_F(BattleSpoilsMenuTest, TheCampShowsTheFirstHeader) {
    UseSave(fixtures::SaveDataBuilder().Gold(70));
    Collect(0, 0, 30);
    for (std::int32_t scene : {0, 1}) {
        UseScene(0, scene, 1);
        CMenuBtlBag& menu = *owner.Open();
        drawList->ResetQueue();
        menu.DrawMain();
        EXPECT_EQ(Inked(menu.headerGlyphs[0], 72), scene == 0 ? Letters(GetGameText(2929)) : 0u) << scene;
        EXPECT_EQ(Inked(menu.headerGlyphs[1], 72), Letters(GetGameText(2930)));
        EXPECT_EQ(Inked(menu.titleGlyphs, 45), Letters(GetGameText(scene == 0 ? 2936 : 2965)));
        EXPECT_GT(Inked(menu.goldLabelGlyphs, 72), 0u);
        owner.Close();
    }
}

// The gold line and its bar stand alone above the rows: the list queues no caption or
// caption bar of its own, which would lie under the gold label.
TEST_F(BattleSpoilsMenuTest, TheGoldLineStandsAloneAboveTheRows) {
    UseSave(fixtures::SaveDataBuilder().Gold(70));
    Collect(0, 0, 30);
    Collect(3, 5, 1);
    CMenuBtlBag& menu = *owner.Open();
    menu.Update();
    drawList->ResetQueue();
    menu.Draw();
    EXPECT_FALSE(Queued(menu.list.titleGlyphs));
    EXPECT_FALSE(Queued(&menu.list.titleBar));
    EXPECT_TRUE(Queued(&menu.goldBar));
    EXPECT_EQ(Inked(menu.goldLabelGlyphs, 72), Letters(GetGameText(2884)));
}

} // namespace

} // namespace pauserig
