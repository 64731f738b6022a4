// Input: one byte choosing what the rest is (0 a stage's area package, 1 a stage
// container of areas, links and cells), then its bytes. After an accepted load the
// AI's navigation layers are rebuilt; after any input they are queried from points and
// cells the input's words name, edges and NaN among them, so grids and area bytes from
// damaged files are walked as the AI walks them.
#include "fuzz/FuzzTarget.h"
#include "fuzz/game/data/FuzzSystemHeap.h"
#include "game/battle/AlgArmy.h"
#include "game/battle/AreaRouteTable.h"
#include "game/battle/Battle.h"
#include "game/battle/ai/navigation/AreaRouting.h"
#include "game/battle/ai/navigation/CoarseCells.h"
#include "game/battle/ai/navigation/FineCells.h"
#include "game/battle/ai/navigation/RouteCells.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "tools/fixtures/BattleSetupWriter.h"
#include "tools/fixtures/StageAreaWriter.h"

#include <cstring>
#include <limits>
#include <memory>

namespace {

// A write to a volatile has to be kept, so the query results summed into it cannot be thrown away
// as unused.
volatile std::uint32_t g_navFuzzSink;

// The objects are made once and kept for the life of the process, so what an accepted file loads
// stays in place for the inputs after it.
struct SNavFuzzWorld {
    CBattle* battle = nullptr;
    CAlgManager* ai = nullptr;
    StageAreaGrids* stage = nullptr;
    // The layers as last built. A refused file changes nothing the build reads, so the
    // layers are copied back instead of built again: building them is most of a run.
    CAlgNavGrid* built = nullptr;
};

// The battle, the manager and the reset stage grids are all in place before the first Build. Its
// copy in built means that even a refused first input has layers to go back to.
SNavFuzzWorld& NavFuzzWorld() {
    static SNavFuzzWorld world = [] {
        EnsureFuzzSystemHeap(64u << 20);
        SNavFuzzWorld made;
        made.battle = new CBattle;
        made.battle->Init();
        made.ai = new CAlgManager;
        CAlgManager::SetInstance(made.ai);
        made.stage = new StageAreaGrids;
        ResetStageAreaGrids(made.stage);
        SetStageAreaGrids(made.stage);
        made.built = new CAlgNavGrid;
        made.ai->m_pathHelper.Build();
        *made.built = made.ai->m_pathHelper;
        return made;
    }();
    return world;
}

// Copies the bits as they are, so NaN, infinities and huge values come through, and p needs no
// alignment. Four bytes must be readable at p.
float NavFuzzFloat(const std::uint8_t* p) {
    float value = 0.0f;
    std::memcpy(&value, p, 4);
    return value;
}

void QueryTheField(SNavFuzzWorld& world, const std::uint8_t* data, std::size_t size) {
    const CAlgNavGrid& grid = world.ai->m_pathHelper;
    std::uint32_t sum = 0;
    const float edges[] = {-1.0f, 0.0f, 63999.9f, 64000.0f, std::numeric_limits<float>::quiet_NaN(), 1e30f};
    std::uint32_t words[16] = {};
    for (std::size_t i = 0; i < 16; ++i) {
        // Spreads the sixteen reads over the input. size - 3 is the number of places where four
        // bytes still fit: with size 100, word 1 starts at 31676 % 97 = 54. Inputs of four bytes
        // or fewer use offset 0, which also keeps the divisor from being zero.
        const std::size_t at = size > 4 ? (i * 4 * 7919) % (size - 3) : 0;
        // With fewer than four bytes the words stay zero and the queries still run.
        if (size >= 4) std::memcpy(&words[i], data + at, 4);
    }
    // Four rounds, each from an edge of the field or a point of the input; the last
    // word picks the edge.
    for (std::uint32_t q = 0; q < 4; ++q) {
        const std::uint32_t* w = &words[q * 4];
        // Bit 2 of w[3] chooses between the edge list and raw float bits. With the bit set, w[0] =
        // 10 takes edges[4], the NaN, as x.
        const Vector4 a = (w[3] & 4) != 0 ? Vector4{edges[w[0] % 6], 0.0f, edges[w[1] % 6], 1.0f}
                                : Vector4{NavFuzzFloat(reinterpret_cast<const std::uint8_t*>(&w[0])), 0.0f,
                                          NavFuzzFloat(reinterpret_cast<const std::uint8_t*>(&w[1])), 1.0f};
        // Unlike a, this point is always finite and inside 0 to 63999, so the line queries get one
        // ordinary end.
        const Vector4 b = {static_cast<float>(w[2] % 64000), 0.0f, static_cast<float>(w[3] % 64000), 1.0f};
        const std::uint32_t area = w[2] >> 24, other = w[3] >> 24;
        const SAlgCell ca = {w[0] % 140, w[1] % 140, area}, cb = {w[2] % 140, w[3] % 140, other};
        // The second cell uses the same words shifted by eight, so the two differ without more
        // input: w[0] = 0x00010203 gives x = 11 for fa and 258 for fb.
        const SAlgCell fa = {w[0] % 260, w[1] % 260, area}, fb = {(w[0] >> 8) % 260, (w[1] >> 8) % 260, other};
        S_ALG_CELL_RULES rules;
        rules.checkObstacles = static_cast<std::uint8_t>(w[0] & 1);
        rules.checkSummary = static_cast<std::uint8_t>((w[0] >> 1) & 1);
        rules.moveClass = (w[1] >> 4) % 5;
        rules.heightLimit = w[2] & 0xFFF;
        std::uint32_t height = 0;
        // The rules keep a pointer to this local, so height has to live as long as they are used.
        // All the queries of one round share it, and it is added to the sum at the round's end.
        rules.maxHeightOut = &height;
        SAlgCell cell;
        SAlgPlace place;
        Vector4 found;
        sum += GetAreaIndexAtPosition(a) + GetCellAreasAt(a).first + GetCellAreasAt(a).second;
        sum += IsPositionInArea({a, area}) ? 1 : 0;
        sum += NextAreaToward(area, other, (w[3] & 1) != 0, rules.moveClass) + (IsAreaReachable(area, other, rules.moveClass) ? 1 : 0);
        sum += IsCellLineWalkableAt(a, b) ? 1 : 0;
        sum += IsCoarseLineWalkable(grid, ca, cb, area, rules) ? 1 : 0;
        sum += IsFineLineClear(grid, fa, fb, area, rules) ? 1 : 0;
        sum += IsFineLineClearForPair(grid, fa, fb, rules) ? 1 : 0;
        sum += IsFineStaircaseReachable(grid, fa, fb, area, rules) ? 1 : 0;
        // The out cell is read only when the call reports success; the same holds for the other
        // queries below that fill cell or place.
        sum += FindFineViaCell(grid, area, fa, fb, rules, &cell) ? cell.x : 0;
        sum += FindFineDetour(grid, fa, fb, rules, &cell) ? cell.z : 0;
        sum += FindStandablePosition(grid, {a, area}, (w[3] & 2) != 0, rules.moveClass, &place) ? place.area : 0;
        sum += FindNearbyGroundPosition(b, &found) ? 1 : 0;
        sum += ChooseCrossingCell(grid, area, other, ca, cb, w[3], rules, &cell) ? cell.x : 0;
        sum += NextRouteCell(world.ai->m_pathSearch, grid, ca, a, cb, b, w[1], rules, &cell) ? cell.x : 0;
        // The third argument is raw input bits, so it may be negative, huge or NaN.
        sum += IsBoxClear(grid, {a, area}, NavFuzzFloat(reinterpret_cast<const std::uint8_t*>(&w[3])), rules) ? 1 : 0;
        sum += height;
    }
    g_navFuzzSink = sum;
}

} // namespace

// An even first byte loads an area package and an odd one a stage container. Each replaces only
// its own part of the world, so a package is queried together with the areas of the last accepted
// container.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    SNavFuzzWorld& world = NavFuzzWorld();
    const std::uint8_t* bytes = data + 1;
    const std::size_t length = size - 1;
    bool loaded = false;
    if (data[0] % 2 == 0) {
        loaded = LoadStageAreaPackage(world.stage, bytes, length);
    } else if (world.battle->LoadStageBytes(bytes, length)) {
        loaded = true;
        // The areas have just been replaced, so link states and routes from the previous ones must
        // not be carried over. The route table may not exist, hence the check.
        ResetAreaLinkStates(world.battle->GetFieldTables().areas);
        if (AreaRouteTable* routes = GetAreaRouteTable()) routes->Invalidate();
    }
    if (loaded) {
        // The copy has to follow every Build, since built must match the last accepted load for
        // the refused case to restore the right layers.
        world.ai->m_pathHelper.Build();
        *world.built = world.ai->m_pathHelper;
    } else {
        world.ai->m_pathHelper = *world.built;
    }
    // Starts the search afresh for each input, so no search state is carried over from the one
    // before.
    world.ai->m_pathSearch.Init();
    QueryTheField(world, bytes, length);
    return 0;
}

void OvtFuzzSeeds(OvtFuzzSeedList& seeds) {
    auto package = std::make_unique<fixtures::StageAreaWriter>();
    package->Heights(10, 10, 12, 12, 500).Wall(10, 10, 11, 10).Bit(30, 30);
    // Two areas side by side, linked in both directions, with masks on columns 4 and 5, where
    // their cell blocks meet.
    fixtures::StageWriter stage;
    stage.Area(1, 0, 2, 2).Area(2, 0, 6, 2).Cells(0, 0, 4, 5, 1, 1, 0).Cells(5, 0, 9, 5, 2, 2, 0).Cell(4, 3, 2, 1, 2);
    stage.CellMasks(4, 0, 4, 5, {1, 1, 1, 1}, {1, 1, 1, 1}).CellMasks(5, 0, 5, 5, {1, 1, 1, 1}, {1, 1, 1, 1});
    stage.Link(1, 0, 2, {2, 2, 2, 2}, {2, 2, 2, 2}).Link(2, 0, 1, {2, 2, 2, 2}, {2, 2, 2, 2});
    const fixtures::Bytes files[2] = {package->Build(), stage.Build()};
    // The index doubles as the seed's first byte, so the order of files must match the target's
    // choice: package at 0, container at 1.
    for (std::uint8_t kind = 0; kind < 2; ++kind) {
        OvtFuzzInput seed{kind};
        seed.insert(seed.end(), files[kind].begin(), files[kind].end());
        seeds.push_back(seed);
    }
}
