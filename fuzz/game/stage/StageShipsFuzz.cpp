// Input: a stage's object container. The ships, the harbour and their riders are made
// from it by their own creators, so their link blocks and tracks come from the input's
// gimmick data; every ship is put into a chained group by slot order, started, asked for
// the input's requests, stepped, its chains solved (link targets as the file gives them),
// its stand points asked, its state saved and loaded back.
#include "fuzz/FuzzTarget.h"
#include "fuzz/game/stage/FlatStageTerrain.h"
#include "game/stage/GimmickCreators.h"
#include "game/stage/GimmickManager.h"
#include "game/stage/GimmickShip.h"
#include "game/stage/GimmickShipLinks.h"
#include "game/stage/StageObjectManager.h"
#include "tools/datagen/StageObjects.h"
#include "tools/datagen/StageTerrains.h"

#include <cstdlib>
#include <vector>

namespace {

volatile float g_shipsFuzzSink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool built = (RegisterShipGimmicks(), true);
    static const bool made = CStageObjectManager::Create() && CGimmickManager::Create();
    if (!made || !built) std::abort();
    CStageObjectManager& objects = *GetStageObjectManager();
    CGimmickManager& gimmicks = *CGimmickManager::Instance();
    std::vector<std::uint8_t> bytes(data, data + size);
    if (!objects.LoadContainer(bytes.data(), bytes.size(), 0)) return 0;
    gimmicks.StartAll();
    SGimmickShipGroup group{};
    group.kind = 0;
    group.state = 1;
    std::uint32_t ships = 0;
    for (std::uint32_t s = 0; s < CGimmickManager::kGimmicks && ships < SGimmickShipGroup::kShips; ++s)
        if (GetShipLinks(gimmicks.GetGimmick(s)) != nullptr) group.ships[ships++] = gimmicks.GetGimmick(s);
    float sum = 0.0f;
    for (std::uint32_t step = 0; step < 6; ++step) {
        for (std::uint32_t i = 0; i < ships; ++i) {
            const std::uint8_t request = size > step * 7 + i ? data[step * 7 + i] : 0;
            sum += group.ships[i]->RequestState(request % 32) ? 1.0f : 0.0f;
            sum += group.ships[i]->IsInState(request % 32) ? 1.0f : 0.0f;
        }
        gimmicks.Update(0.5f);
        sum += static_cast<float>(SolveShipChains(group));
        for (std::uint32_t i = 0; i < ships; ++i) {
            Vector4 moved{}, turned{};
            const auto* ship = static_cast<const CGimmickShipBasic*>(group.ships[i]);
            const std::int32_t first = ship->objects[0] != nullptr ? ship->objects[0]->index : 0;
            if (group.ships[i]->GetStandPoint(&moved, &turned, Vector4{1, 2, 3, 1}, Vector4{}, first + static_cast<std::int32_t>(step)))
                sum += moved.x + turned.y;
        }
    }
    for (std::uint32_t i = 0; i < ships; ++i) {
        std::uint8_t record[48] = {};
        if (group.ships[i]->SaveState(record)) (void)group.ships[i]->LoadState(record);
        std::uint8_t offered[48] = {};
        for (std::uint32_t b = 0; b < sizeof offered && b < size; ++b) offered[b] = data[(b + i) % size];
        (void)group.ships[i]->LoadState(offered);
        gimmicks.Update(0.25f);
    }
    g_shipsFuzzSink = sum;
    objects.Unload();
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    const datagen::StageTerrainHeights flat = FlatStageTerrain();
    seeds.push_back(fixtures::WriteStageObjectContainer(datagen::StageObjectLayout(0, flat), datagen::StageGimmickData(0)));
}
