// A frame of the alchemist's product list in mode 0 (its update, its drawing pass and
// the colour of each visible row, which tests the learned recipes of the row's
// accessory against the gold and the bags) side by side with a frame of a bare menu of
// 999 items over 11 line objects. All 200 recipes are learned, two per accessory, each
// asking for items of a full material bag and for one accessory that a full 999-entry
// equipment bag holds for every other accessory only, so a row's test walks the bag.
// Each step checks the rows' colours. The goal: under 0.5 ms a frame on one core.
#include "bench/SideBySide.h"
#include "bench/game/ui/MenuBenchRig.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/ItemFixData.h"
#include "game/ui/menu/AlchemyProductMenu.h"
#include "tools/fixtures/SaveDataBuilder.h"
#include "tools/fixtures/StoredRecords.h"

#include <benchmark/benchmark.h>

namespace {

constexpr std::int32_t kBareItems = 999;
constexpr std::uint16_t kAccessories = 100, kRecipes = 200, kItems = 150;

// Recipe r makes accessory r % 100 from two of item r % 150 and one accessory: the
// next even one, which the bag holds, for even accessories; an odd one it never
// holds for odd accessories.
bool PutAlchemyTables() {
    bool ok = true;
    for (std::uint16_t id = 0; id < kAccessories; ++id) {
        CAccessoryFixData a;
        a.Reset();
        a.id = id;
        a.sortOrder = static_cast<std::uint16_t>((id * 37) % kAccessories);
        ok = ok && fixtures::PutTableRecord<CAllAccessoryFixData>(a);
    }
    for (std::uint16_t id = 0; id < kItems; ++id) {
        CItemFixData item;
        item.Reset();
        item.id = id;
        item.bag = 0;
        ok = ok && fixtures::PutTableRecord<CAllItemFixData>(item);
    }
    for (std::uint16_t r = 0; r < kRecipes; ++r) {
        const std::uint16_t product = r % kAccessories;
        CHermeticRecipeFixData recipe;
        recipe.Reset();
        recipe.id = r;
        recipe.productAccessoryId = static_cast<std::int16_t>(product);
        recipe.cost = 10;
        recipe.materialIds[0] = r % kItems;
        recipe.materialKinds[0] = 0;
        recipe.materialCounts[0] = 2;
        recipe.materialIds[1] = static_cast<std::uint16_t>(product % 2 == 0 ? (product + 2) % kAccessories : 99);
        recipe.materialKinds[1] = 1;
        recipe.materialCounts[1] = 1;
        ok = ok && fixtures::PutTableRecord<CAllHermeticRecipeFixData>(recipe);
    }
    return ok;
}

void DropAlchemyTables() {
    CAllHermeticRecipeFixData::Destroy();
    CAllItemFixData::Destroy();
    CAllAccessoryFixData::Destroy();
}

void BM_AlchemyProductFrame(benchmark::State& state) {
    menubench::MenuPools pools(state, 16 << 20, 4096);
    if (!pools.Ready()) return;
    fixtures::SaveDataBuilder builder;
    builder.Gold(999999).With([](CGameSaveData& s) {
        s.equipmentBag.SetUsableCapacity(999);
        s.materialBag.SetUsableCapacity(150);
    });
    for (std::int32_t r = 0; r < kRecipes; ++r) builder.Recipe(r);
    for (std::int16_t id = 0; id < static_cast<std::int16_t>(kItems); ++id) builder.Item(id, 99);
    // 999 stored accessories, the even ids only: odd accessories' second ingredient
    // is never found, so their rows walk the whole bag for each of their recipes.
    for (std::int32_t i = 0; i < 999; ++i) builder.Accessory(static_cast<std::int16_t>((i * 2) % kAccessories));
    std::unique_ptr<CGameSaveData> save = builder.Build();
    SetCurrentGameData(save.get());
    if (!PutAlchemyTables()) state.SkipWithError("tables not filled");
    {
        CMenuAlchemistProduct menu;
        menu.Initialize();
        menu.SetMode(CMenuAlchemistProduct::kMakeable);
        menu.Open(true, true);
        menubench::SortedValueMenu bare(kBareItems);
        bare.Initialize();
        bare.Open(true, true);
        std::uint32_t frame = 0;
        auto ours = [&] {
            // Walk the list so the visible rows change from frame to frame.
            menu.list.cursor = frame++ % menu.list.count;
            menu.Update();
            menu.DrawMain();
            std::uint32_t bright = 0, dim = 0;
            for (std::uint32_t i = 0; i < CMenuAlchemistProduct::kLines; ++i) {
                const std::uint32_t row = (menu.list.top + i) % menu.list.count;
                const CListElement* e = menu.list.GetItem(row);
                const void* data = e->shownData != nullptr ? e->shownData : e->addedData;
                const std::int32_t colour = menu.GetItemColor(static_cast<const MenuValueRecord*>(data));
                const std::int32_t id = static_cast<const ItemRef*>(data)->id;
                // Even accessories can be made, odd ones cannot.
                if (colour != (id % 2 == 0 ? CMenuAlchemistProduct::kCanMakeColour : CMenuAlchemistProduct::kCannotMakeColour))
                    return false;
                (colour == CMenuAlchemistProduct::kCanMakeColour ? bright : dim)++;
            }
            return menu.list.count == kAccessories && bright + dim == CMenuAlchemistProduct::kLines;
        };
        auto peer = [&] {
            bare.Update();
            bare.DrawMain();
            return bare.list.count == static_cast<std::uint32_t>(kBareItems);
        };
        if (!state.error_occurred()) benchside::RunPair(state, "bare_menu_frame", 1.0, ours, peer);
        bare.Terminate();
        menu.Terminate();
    }
    DropAlchemyTables();
    SetCurrentGameData(nullptr);
}
BENCHMARK(BM_AlchemyProductFrame)->Unit(benchmark::kMicrosecond);

} // namespace
