// The AI's stage-cell line walk against a plain grid traversal over the same link
// bytes doing the same per-cell test, and the route cell over a 160-area field with
// the path-search pool emptied before every call (cold) and kept (warm).
#include "../../SideBySide.h"

#include "game/battle/AlgArmy.h"
#include "game/battle/AreaRouteTable.h"
#include "game/battle/Battle.h"
#include "game/battle/ai/navigation/AreaRouting.h"
#include "game/battle/ai/navigation/CoarseCells.h"
#include "game/battle/ai/navigation/RouteCells.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "platform/Memory.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "tools/fixtures/BattleSetupWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

struct SNavBenchSegment {
    std::uint32_t ax, az, bx, bz;
};

// Whether the segment between the cell centres passes a lattice point exactly: there
// the two walks may take different corners, so the benchmark leaves such segments out.
bool NavBenchHasTie(std::int64_t ax, std::int64_t az, std::int64_t bx, std::int64_t bz) {
    const std::int64_t dx = bx - ax, dz = bz - az;
    if (dx == 0 || dz == 0) return false;
    for (std::int64_t k = 1; k <= std::llabs(dx); ++k) {
        // z where x crosses its k-th boundary: az + 1/2 + (2k - 1) dz / (2 |dx|), whole
        // when (2k - 1) |dz| + |dx| is a multiple of 2 |dx|.
        if (((2 * k - 1) * std::llabs(dz) + std::llabs(dx)) % (2 * std::llabs(dx)) == 0) return true;
    }
    return false;
}

// The plain traversal: from cell to cell along the segment, each step's link bit from
// the cell left towards the cell entered; at a corner (never taken here) either way.
bool PlainLinkWalk(const StageAreaGrids& data, const SNavBenchSegment& s) {
    const double dx = static_cast<double>(s.bx) - s.ax, dz = static_cast<double>(s.bz) - s.az;
    std::int64_t x = s.ax, z = s.az;
    const std::int64_t stepX = dx > 0 ? 1 : -1, stepZ = dz > 0 ? 1 : -1;
    const double deltaX = dx != 0 ? std::abs(1.0 / dx) : 1e300, deltaZ = dz != 0 ? std::abs(1.0 / dz) : 1e300;
    double nextX = 0.5 * deltaX, nextZ = 0.5 * deltaZ;
    static constexpr std::int8_t kBits[3][3] = {{5, 3, 7}, {0, -1, 1}, {4, 2, 6}};
    while (x != s.bx || z != s.bz) {
        std::int64_t nx = x, nz = z;
        if (nextX < nextZ) {
            nx += stepX;
            nextX += deltaX;
        } else {
            nz += stepZ;
            nextZ += deltaZ;
        }
        const std::int8_t bit = kBits[nx - x + 1][nz - z + 1];
        if ((data.links[z * StageAreaGrids::kCells + x] & (1u << bit)) == 0) return false;
        x = nx;
        z = nz;
    }
    return true;
}

struct NavBenchStage {
    std::unique_ptr<StageAreaGrids> data = std::make_unique<StageAreaGrids>();
    std::vector<SNavBenchSegment> segments;
    NavBenchStage() {
        ResetStageAreaGrids(data.get());
        std::mt19937 random(92);
        // Closed cells: every link into them cut.
        for (int i = 0; i < 2000; ++i) {
            const std::int64_t cx = 1 + random() % 254, cz = 1 + random() % 254;
            static constexpr std::int8_t kBits[3][3] = {{5, 3, 7}, {0, -1, 1}, {4, 2, 6}};
            for (int ddz = -1; ddz <= 1; ++ddz)
                for (int ddx = -1; ddx <= 1; ++ddx)
                    if (ddx != 0 || ddz != 0)
                        data->links[(cz + ddz) * StageAreaGrids::kCells + cx + ddx] &= static_cast<std::uint8_t>(~(1u << kBits[1 - ddx][1 - ddz]));
        }
        while (segments.size() < 4096) {
            const std::uint32_t ax = random() % 256, az = random() % 256;
            const std::uint32_t bx = std::min<std::uint32_t>(255, ax + random() % 40), bz = std::min<std::uint32_t>(255, az + random() % 40);
            if (!NavBenchHasTie(ax, az, bx, bz)) segments.push_back({ax, az, bx, bz});
        }
    }
};

void BM_StageCellLineWalk(benchmark::State& state) {
    NavBenchStage stage;
    SetStageAreaGrids(stage.data.get());
    std::uint32_t oursClear = 0, peerClear = 0;
    benchside::RunPair(
        state, "plain_traversal", static_cast<double>(stage.segments.size()),
        [&] {
            std::uint32_t clear = 0;
            for (const SNavBenchSegment& s : stage.segments) clear += IsCellLineWalkable(s.ax, s.az, s.bx, s.bz) ? 1 : 0;
            oursClear = clear;
            return clear > 0;
        },
        [&] {
            std::uint32_t clear = 0;
            for (const SNavBenchSegment& s : stage.segments) clear += PlainLinkWalk(*stage.data, s) ? 1 : 0;
            peerClear = clear;
            // Both walks must have answered the same segments.
            return clear == oursClear;
        });
    state.counters["clear_segments"] = static_cast<double>(peerClear);
    SetStageAreaGrids(nullptr);
}
BENCHMARK(BM_StageCellLineWalk);

// 160 areas of 8 x 8 coarse cells (16 columns, 10 rows of areas), each linked to its
// four neighbours, borders marked in the cells' link masks.
struct NavBenchField {
    static constexpr std::size_t kHeap = 64u << 20;
    void* heap = plat::AllocateProcessBlock(kHeap);
    std::unique_ptr<CBattle> battle;
    std::unique_ptr<CAlgManager> ai = std::make_unique<CAlgManager>();
    std::unique_ptr<StageAreaGrids> stage = std::make_unique<StageAreaGrids>();
    NavBenchField() {
        SystemHeap::Instance().InitializeOverZeroedMemory(heap, kHeap);
        battle = std::make_unique<CBattle>();
        CBattle::SetInstance(battle.get());
        CAlgManager::SetInstance(ai.get());
        ResetStageAreaGrids(stage.get());
        SetStageAreaGrids(stage.get());
        fixtures::StageWriter writer;
        const std::array<std::uint8_t, 4> open = {2, 2, 2, 2};
        auto areaAt = [](std::uint32_t column, std::uint32_t row) { return row * 16 + column; };
        for (std::uint32_t row = 0; row < 10; ++row) {
            for (std::uint32_t column = 0; column < 16; ++column) {
                const std::uint32_t a = areaAt(column, row);
                writer.Area(a, 0, static_cast<std::uint8_t>(column * 8 + 4), static_cast<std::uint8_t>(row * 8 + 4));
                writer.Cells(column * 8, row * 8, column * 8 + 7, row * 8 + 7, static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(a), 0);
                std::uint32_t slot = 0;
                const int sides[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
                for (const auto& side : sides) {
                    const int nc = static_cast<int>(column) + side[0], nr = static_cast<int>(row) + side[1];
                    if (nc < 0 || nr < 0 || nc >= 16 || nr >= 10) continue;
                    writer.Link(a, slot++, static_cast<std::uint8_t>(areaAt(nc, nr)), open, open);
                }
            }
        }
        const fixtures::Bytes bytes = writer.Build();
        battle->LoadStageBytes(bytes.data(), bytes.size());
        SFieldTables tables = battle->GetFieldTables();
        ResetAreaLinkStates(tables.areas);
        for (std::uint32_t a = 0; a < 160; ++a) tables.areas[a].kind = 1;
        // Each border cell's mask bit of the link towards the area across it.
        for (std::uint32_t z = 0; z < 80; ++z) {
            for (std::uint32_t x = 0; x < 128; ++x) {
                SFieldCell& cell = tables.cells[FieldRecordIndex(x, z)];
                const S_BATTLE_AREA& area = tables.areas[cell.AreaA()];
                const int sides[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
                for (const auto& side : sides) {
                    const int nx = static_cast<int>(x) + side[0], nz = static_cast<int>(z) + side[1];
                    if (nx < 0 || nz < 0 || nx >= 128 || nz >= 80) continue;
                    const std::uint8_t other = tables.cells[FieldRecordIndex(nx, nz)].AreaA();
                    if (other == cell.AreaA()) continue;
                    for (std::uint32_t j = 0; j < 8; ++j)
                        if (area.links[j].neighbour == other)
                            for (std::uint32_t c = 0; c < 4; ++c) cell.bytes[2 + c] |= static_cast<std::uint8_t>(1u << j);
                }
            }
        }
        CreateAreaRouteTable(tables.areas);
        GetAreaRouteTable()->ComputeAll();
        ai->m_pathHelper.Build();
    }
    ~NavBenchField() {
        DestroyAreaRouteTable();
        SetStageAreaGrids(nullptr);
        CAlgManager::SetInstance(nullptr);
        CBattle::SetInstance(nullptr);
        battle.reset();
        SystemHeap::Reset();
        plat::FreeProcessBlock(heap, kHeap);
    }
};

struct SNavBenchRoute {
    SAlgCell from, to;
};

// 10,000 start and goal pairs: starts anywhere, goals at one of eight rally points;
// asked in the order the AI walks its armies, the units standing in one area and
// 5000-unit block one after another.
std::vector<SNavBenchRoute> NavBenchRoutes() {
    std::mt19937 random(160);
    const SAlgCell rally[8] = {{5, 5, 0}, {120, 5, 0}, {5, 75, 0}, {120, 75, 0}, {64, 40, 0}, {30, 60, 0}, {100, 20, 0}, {64, 2, 0}};
    std::vector<SNavBenchRoute> routes;
    for (std::uint32_t i = 0; i < 10000; ++i) {
        SAlgCell from = {static_cast<std::uint32_t>(random() % 128), static_cast<std::uint32_t>(random() % 80), 0};
        SAlgCell to = rally[random() % 8];
        from.area = (from.z / 8) * 16 + from.x / 8;
        to.area = (to.z / 8) * 16 + to.x / 8;
        routes.push_back({from, to});
    }
    std::sort(routes.begin(), routes.end(), [](const SNavBenchRoute& a, const SNavBenchRoute& b) {
        const std::uint32_t ka = ((a.from.z / 10) * 16 + a.from.x / 10) * 160 + a.from.area;
        const std::uint32_t kb = ((b.from.z / 10) * 16 + b.from.x / 10) * 160 + b.from.area;
        return ka != kb ? ka < kb : a.to.area < b.to.area;
    });
    return routes;
}

void BM_NextRouteCellPool(benchmark::State& state) {
    NavBenchField field;
    const std::vector<SNavBenchRoute> routes = NavBenchRoutes();
    CAlgPathSearchPool& pool = field.ai->m_pathSearch;
    std::uint32_t coldSteps = 0, warmSteps = 0, warmComputes = 0;
    auto run = [&](bool cold, std::uint32_t* steps) {
        std::uint32_t found = 0;
        for (const SNavBenchRoute& r : routes) {
            if (cold) pool.Init();
            S_ALG_CELL_RULES rules;
            rules.checkObstacles = 1;
            SAlgCell out;
            found += NextRouteCell(pool, field.ai->m_pathHelper, r.from, FieldCellCenterVector(r.from.x, r.from.z), r.to,
                                   FieldCellCenterVector(r.to.x, r.to.z), kNoCrossingSeed, rules, &out)
                         ? 1
                         : 0;
        }
        *steps = found;
        return found > routes.size() / 2;
    };
    pool.Init();
    benchside::RunPair(
        state, "cold_pool", static_cast<double>(routes.size()),
        [&] {
            const std::uint32_t before = pool.GetComputeCount();
            const bool ok = run(false, &warmSteps);
            warmComputes = pool.GetComputeCount() - before;
            return ok;
        },
        [&] { return run(true, &coldSteps) && coldSteps == warmSteps; });
    state.counters["warm_hit_rate"] = 1.0 - static_cast<double>(warmComputes) / static_cast<double>(routes.size());
    state.counters["routed"] = static_cast<double>(warmSteps);
}
BENCHMARK(BM_NextRouteCellPool)->Unit(benchmark::kMillisecond);

} // namespace
