// A tab switch of the camp's goods list (the refill from the bag or the weapon table,
// the counts, the sort) side by side with a bare opening of a menu over 11 line objects
// and its sort, the bare menu listing as many items as the tab switched to: selling
// with 999 stored pieces across three tabs, and buying from a weapon table of 200 on
// sale. Each step checks both sides list what they should. The goal: under 1 ms a
// switch (held shoulders switch every 4 frames).
#include "bench/SideBySide.h"
#include "bench/game/ui/MenuBenchRig.h"
#include "game/data/CharacterFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/ui/menu/GoodsList.h"
#include "tools/fixtures/SaveDataBuilder.h"
#include "tools/fixtures/StoredRecords.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr std::int32_t kItems = 999;

// 200 weapons in 13 categories worn by the one joined character, 50 guards, 100
// accessories, their sort keys scrambled.
bool PutTables() {
    CFamilyData hero;
    hero.Reset();
    hero.id = 0;
    hero.jobRow = 2;
    bool ok = fixtures::PutTableRecord<CAllFamilyData>(hero);
    for (std::uint16_t id = 0; id < 200; ++id) {
        CWeaponFixData w;
        w.Reset();
        w.id = id;
        w.weaponType = static_cast<std::int8_t>(id % 14);
        w.sortOrder = static_cast<std::uint16_t>((id * 7919) % 200);
        w.purchasePrice = static_cast<std::int16_t>(1 + id % 37);
        w.shopLevel = 0;
        w.bytes36to38[0] = 0x0C;
        ok = ok && fixtures::PutTableRecord<CAllWeaponFixData>(w);
    }
    for (std::uint16_t id = 0; id < 50; ++id) {
        CGuardFixData g;
        g.Reset();
        g.id = id;
        g.sortOrder = static_cast<std::uint16_t>((id * 31) % 50);
        ok = ok && fixtures::PutTableRecord<CAllGuardFixData>(g);
    }
    for (std::uint16_t id = 0; id < 100; ++id) {
        CAccessoryFixData a;
        a.Reset();
        a.id = id;
        a.sortOrder = static_cast<std::uint16_t>((id * 37) % 100);
        ok = ok && fixtures::PutTableRecord<CAllAccessoryFixData>(a);
    }
    return ok;
}

void DropTables() {
    CAllAccessoryFixData::Destroy();
    CAllGuardFixData::Destroy();
    CAllWeaponFixData::Destroy();
    CAllFamilyData::Destroy();
}

void BM_GoodsListTabSwitch(benchmark::State& state) {
    const std::int32_t mode = static_cast<std::int32_t>(state.range(0));
    // Value records for every tab's bare menu at once (each keeps its last opening).
    menubench::MenuPools pools(state, 16 << 20, 8192);
    if (!pools.Ready()) return;
    fixtures::SaveDataBuilder builder;
    builder.With([](CGameSaveData& s) {
        s.characters[0].joined = 1;
        s.equipmentBag.SetUsableCapacity(999);
    });
    // 999 stored pieces: 333 each of weapons, guards and accessories, interleaved.
    for (std::int32_t i = 0; i < kItems; ++i)
        builder.Equipment(static_cast<std::uint8_t>(i % 3), static_cast<std::int16_t>((i * 13) % (i % 3 == 0 ? 200 : i % 3 == 1 ? 50 : 100)));
    std::unique_ptr<CGameSaveData> save = builder.Build();
    SetCurrentGameData(save.get());
    if (!PutTables()) state.SkipWithError("tables not filled");
    {
        CMenuShopWeapon goods;
        goods.Initialize();
        goods.BuildMode(mode);
        std::vector<std::uint32_t> expected;
        std::vector<std::unique_ptr<menubench::SortedValueMenu>> bare;
        std::uint32_t listed = 0;
        for (std::uint32_t t = 0; t < goods.tabs.tabCount; ++t) {
            goods.tabs.current = static_cast<std::int32_t>(t);
            goods.UpdateMain();
            expected.push_back(goods.list.count);
            listed += goods.list.count;
            bare.push_back(std::make_unique<menubench::SortedValueMenu>(static_cast<std::int32_t>(goods.list.count)));
            bare.back()->Initialize();
        }
        std::uint32_t tab = 0, peerTab = 0;
        auto ours = [&] {
            tab = tab + 1 < goods.tabs.tabCount ? tab + 1 : 0;
            goods.tabs.current = static_cast<std::int32_t>(tab);
            goods.UpdateMain();
            return goods.tabs.tabCount > 1 && goods.list.count == expected[tab] && goods.list.count > 0;
        };
        // The peer opens the bare menu of the same tab: the same item count in each step.
        auto peer = [&] {
            peerTab = peerTab + 1 < bare.size() ? peerTab + 1 : 0;
            menubench::SortedValueMenu& menu = *bare[peerTab];
            menu.Open(false, true);
            menu.Open(true, true);
            if (menu.list.count != expected[peerTab]) return false;
            if (menu.list.count == 0) return true;
            const auto* first = static_cast<const MenuValueRecord*>(menu.list.GetItem(0)->shownData);
            return first != nullptr && first->value == 0;
        };
        if (!state.error_occurred()) {
            benchside::RunPair(state, "bare_menu_open", 1.0, ours, peer);
            state.counters["items_per_switch"] = static_cast<double>(listed) / static_cast<double>(expected.size());
        }
        for (auto& menu : bare) menu->Terminate();
        goods.Terminate();
    }
    DropTables();
    SetCurrentGameData(nullptr);
}
BENCHMARK(BM_GoodsListTabSwitch)->Arg(CMenuShopWeapon::kEquipmentToSell)->Arg(CMenuShopWeapon::kWeaponsForSale)->Unit(benchmark::kMicrosecond);

} // namespace
