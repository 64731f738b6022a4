// Input: one byte choosing what the rest is (0 a scenario container, 1 a stage
// container, 2 an area-group container), then its bytes. The world loads them as the
// scenario loader would, then answers lookups at positions and areas the input also
// names, so a table filled from damaged bytes is walked as the game walks it.
#include "fuzz/FuzzTarget.h"
#include "fuzz/game/data/FuzzSystemHeap.h"
#include "game/battle/Battle.h"
#include "tools/fixtures/BattleSetupWriter.h"

#include <cstring>
#include <limits>
#include <memory>

namespace {

volatile std::uint32_t g_battleFuzzSink;

CBattle& FuzzWorld() {
    static CBattle* world = [] {
        EnsureFuzzSystemHeap(64u << 20);
        auto* made = new CBattle;
        made->Init();
        return made;
    }();
    return *world;
}

float FuzzCoordinate(const std::uint8_t* p) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, p, 4);
    float value = 0.0f;
    std::memcpy(&value, &bits, 4);
    return value;
}

void WalkTheField(CBattle& world, const std::uint8_t* data, std::size_t size) {
    std::uint32_t sum = 0;
    // Positions from the input's words, the edges and a NaN among them.
    const float edges[] = {-1.0f, 0.0f, 63999.9f, 64000.0f, std::numeric_limits<float>::quiet_NaN(), 1e30f};
    for (const float x : edges) {
        sum += world.GetAreaIndexAt({x, 0.0f, x, 1.0f}, true);
        sum += world.GetAreaIndexAtXZ({x, x, 100.0f, 1.0f}, true);
    }
    for (std::size_t i = 0; i + 12 <= size && i < 240; i += 12) {
        const Vector4 p = {FuzzCoordinate(data + i), FuzzCoordinate(data + i + 4), FuzzCoordinate(data + i + 8), 1.0f};
        sum += world.GetAreaIndexAt(p, true) + world.GetAreaIndexAtXZ(p, false);
        sum += world.GetUnitGrid().GetCellIndex(p);
    }
    // Every area's links, both ways, and its cell list.
    for (std::uint32_t a = 0; a < CBattle::kAreaCount; ++a) {
        const S_BATTLE_AREA& area = *world.GetArea(a);
        for (const S_AREA_LINK& link : area.links) {
            sum += FindOpenAreaLink(area, link.neighbour, a & 3) + GetAreaLinkWeight(area, link.neighbour);
            const S_BATTLE_AREA* back = world.GetArea(link.neighbour);
            if (back != nullptr) sum += GetAreaLinkIndex(*back, a);
        }
        std::uint32_t column = 0, row = 0;
        area.GetFirstEntry(&column, &row);
        sum += column + row + world.GetAreaCellCount(a);
        for (std::uint32_t e = 0; e < area.entryCount; ++e) sum += area.entries[e];
    }
    const std::uint8_t* groups = world.GetAreaGroupTable();
    for (std::uint32_t g = 0; g < 32; ++g) sum += world.GetArea(groups[g * 50]) != nullptr ? 1u : 0u;
    const S_SCENARIO_OBJECTS& objects = world.GetScenarioObjects();
    for (const S_PLACEMENT_RECORD& placement : objects.placements) sum += placement.IsValidPlacement() ? placement.unitSlot : 0u;
    for (const S_MONSTER_GROUP& group : objects.groups) sum += CountGroupUnits(group);
    g_battleFuzzSink = sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    CBattle& world = FuzzWorld();
    const std::uint8_t* bytes = data + 1;
    const std::size_t length = size - 1;
    switch (data[0] % 3) {
    case 0: (void)world.LoadScenarioBytes(bytes, length); break;
    case 1: (void)world.LoadStageBytes(bytes, length); break;
    default: (void)world.LoadAreaGroupBytes(bytes, length); break;
    }
    WalkTheField(world, bytes, length);
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    fixtures::ScenarioWriter scenario;
    scenario.Placement(10, 20003, 1, 5, 5, 3).Record(4, {1, 2, 0, 1, 3, 4, 5, 6, 2}).Record(6, {3, 1, 2, 3});
    fixtures::StageWriter stage;
    stage.Area(1, 0, 2, 2).Area(2, 0, 3, 3).Cells(0, 0, 5, 5, 1, 2, 2);
    stage.Link(1, 0, 2, {1, 2, 0, 3}, {1, 2, 0, 3}).Link(2, 0, 1, {1, 2, 0, 3}, {1, 2, 0, 3});
    fixtures::AreaGroupWriter groups;
    groups.Group(0, {1, 2});
    const fixtures::Bytes files[3] = {scenario.Build(), stage.Build(), groups.Build()};
    for (std::uint8_t kind = 0; kind < 3; ++kind) {
        OvtFuzzInput seed{kind};
        seed.insert(seed.end(), files[kind].begin(), files[kind].end());
        seeds.push_back(seed);
    }
}
