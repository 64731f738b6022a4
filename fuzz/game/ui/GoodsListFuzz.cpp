// The camp's goods list played by arbitrary input on a random valid save: the first
// four bytes choose the save, the fifth the first mode, every further byte is one
// frame's press (tabs, the sort, the cursor, a sale that takes the selection away,
// another mode, a reopening), at most kMaxFrames of them. The save stays valid after
// every sale and survives its image when the play changed it, the cursor stays inside
// the list, and nothing is read outside the bags or the tables. A longer play is a
// longer input: repeating the presses over a fixed count of frames made a run cost a
// third of a second and found nothing the presses themselves do not.
#include "fuzz/FuzzTarget.h"

#include "game/data/CharacterFixData.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/ItemFixData.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/menu/GoodsList.h"
#include "game/ui/window/MenuValuePool.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "tools/fixtures/SaveDataBuilder.h"
#include "tools/fixtures/StoredRecords.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t kMaxFrames = 1024;

template <class Table>
void PutRecord(const typename Table::Record& r) {
    if (!fixtures::PutTableRecord<Table>(r)) std::abort();
}

// The heap, the pools and small tables, once for the process.
struct World {
    World() {
        constexpr std::size_t kHeap = 16 << 20;
        heap = std::aligned_alloc(64, kHeap);
        if (heap == nullptr || !SystemHeap::Instance().Initialize(heap, kHeap) || !CreateMenuValuePool(2048)) std::abort();
        SetListElementPool(static_cast<std::uint32_t>(elements.size()), elements.data());
        CFamilyData hero;
        hero.Reset();
        hero.id = 0;
        hero.jobRow = 2;
        PutRecord<CAllFamilyData>(hero);
        for (std::uint16_t id = 0; id < 200; id += 3) {
            CWeaponFixData w;
            w.Reset();
            w.id = id;
            w.weaponType = static_cast<std::int8_t>(id % 14);
            w.sortOrder = static_cast<std::uint16_t>((id * 7) % 50);
            w.purchasePrice = static_cast<std::int16_t>(id % 9);
            w.shopLevel = 0;
            w.bytes36to38[0] = 0x0C;
            PutRecord<CAllWeaponFixData>(w);
        }
        for (std::uint16_t id = 0; id < 50; id += 2) {
            CGuardFixData g;
            g.Reset();
            g.id = id;
            g.sortOrder = static_cast<std::uint16_t>(id % 5);
            PutRecord<CAllGuardFixData>(g);
        }
        for (std::uint16_t id = 0; id < 150; id += 5) {
            CItemFixData item;
            item.Reset();
            item.id = id;
            item.bag = 0;
            item.purchasePrice = static_cast<std::int16_t>(id % 7);
            PutRecord<CAllItemFixData>(item);
        }
        for (std::uint16_t id = 0; id < 20; ++id) {
            CMedalChangeFixData e;
            e.Reset();
            e.id = id;
            e.goodsKind = static_cast<std::int8_t>(id % 5); // 4: a kind that makes nothing
            e.goodsId = static_cast<std::int16_t>(id * 11 % 260);
            e.price = static_cast<std::int16_t>(id % 4);
            e.onceOnly = static_cast<std::uint8_t>(id & 1);
            PutRecord<CAllMedalChangeFixData>(e);
        }
    }
    void* heap = nullptr;
    std::vector<CListElement> elements = std::vector<CListElement>(4096);
};

void Check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    if (size < 5) return 0;
    const std::uint32_t seed = data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    fixtures::SaveDataBuilder builder = fixtures::SaveDataBuilder::Random(seed);
    builder.With([](CGameSaveData& s) {
        s.characters[0].joined = 1;
        s.equipmentBag.SetUsableCapacity(999);
        s.materialBag.SetUsableCapacity(150);
    });
    std::unique_ptr<CGameSaveData> save = builder.Build();
    // The save as built, byte for byte: an image round trip of a save the play left
    // alone proves nothing new, and it was most of a run.
    static std::vector<std::uint8_t> built(sizeof(CGameSaveData));
    std::memcpy(built.data(), static_cast<const void*>(save.get()), sizeof(CGameSaveData));
    SetCurrentGameData(save.get());
    {
        CMenuShopWeapon list;
        list.Initialize();
        list.BuildMode(static_cast<std::int32_t>(data[4] % 5));
        const std::size_t presses = size - 5;
        const std::size_t frames = presses == 0 ? 1 : presses < kMaxFrames ? presses : kMaxFrames;
        for (std::size_t frame = 0; frame < frames; ++frame) {
            const std::uint8_t press = presses == 0 ? data[4] : data[5 + frame];
            switch (press % 8) {
            case 0: list.tabs.current = list.tabs.tabCount > 0 ? (list.tabs.current + 1) % static_cast<std::int32_t>(list.tabs.tabCount) : 0; break;
            case 1: list.tabs.current = press / 8 % (CategoryTabBar::kMaxTabs + 2) - 1; break;
            case 2:
                list.ToggleSort(true);
                list.ApplySort();
                break;
            case 3:
                if (list.list.count > 0) list.list.cursor = (press / 8u) % list.list.count;
                break;
            case 4: {
                ItemRef selected;
                if (list.GetSelectedRef(&selected) && list.mode >= CMenuShopWeapon::kEquipmentToSell) {
                    ChangeItemRefCount(&selected, -1);
                    Check(save->IsValid());
                    list.Rebuild();
                }
                break;
            }
            case 5: list.BuildMode(press / 8 % 5); break;
            case 6: list.OnOpen(); break;
            default: break;
            }
            list.UpdateMain();
            Check(list.list.count <= CMenuShopWeapon::kCapacity);
            Check(list.list.count == 0 || list.list.cursor < list.list.count);
            Check(list.tabs.tabCount <= CategoryTabBar::kMaxTabs);
        }
        Check(save->IsValid());
        list.Terminate();
    }
    if (std::memcmp(built.data(), static_cast<const void*>(save.get()), sizeof(CGameSaveData)) != 0)
        Check(fixtures::SaveRoundTrips(*save));
    SetCurrentGameData(nullptr);
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    for (std::uint8_t mode = 0; mode < 5; ++mode)
        seeds.push_back({static_cast<std::uint8_t>(mode * 37), 1, 0, 0, mode, 0, 2, 3 + 8 * 5, 4, 1, 6, 4, 0});
    // A long play of every press in turn, sales among them, in each mode.
    OvtFuzzInput play{9, 0, 0, 0, 3};
    for (std::uint32_t frame = 0; frame < 400; ++frame) play.push_back(static_cast<std::uint8_t>(frame * 8 / 3 + frame % 8));
    seeds.push_back(play);
}
