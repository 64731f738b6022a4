// Moving a sphere among the stage's walls: the wall table's sweep, which tests only
// the walls of the cells the path passes, beside testing every wall of the table for
// the nearest contact over the same seeded moves.
#include "../../SideBySide.h"

#include "engine/core/SafeMemoryAllocator.h"
#include "game/stage/StageAreaData.h"
#include "tools/fixtures/StageAreaWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

struct SWallBenchMove {
    Vector4 from, to;
};

struct SWallBenchField {
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(1u << 20);
    fzgl::CSafeMemoryAllocator heap;
    std::unique_ptr<CStageAreaData> area = std::make_unique<CStageAreaData>();
    std::vector<SWallBenchMove> moves;
    bool ready = false;
};

// 128 x 128 cells with closed cells scattered until the table is full.
bool BuildWallBenchField(SWallBenchField& f) {
    f.heap.Initialize(f.memory.data(), f.memory.size(), 4, 4, 20);
    if (!f.area->Setup(&f.heap)) return false;
    auto w = std::make_unique<fixtures::StageAreaWriter>();
    w->Size(128, 128);
    std::mt19937 random(6144);
    fixtures::StageAreaWriter::SCell closed;
    closed.wallCodes = 1;
    for (int i = 0; i < 1700; ++i) {
        const auto c = static_cast<std::uint32_t>(random() % 128), r = static_cast<std::uint32_t>(random() % 128);
        w->Cells(c, r, c, r, closed);
    }
    const fixtures::Bytes bytes = w->Build();
    f.ready = f.area->LoadPackage(0, bytes.data(), bytes.size()) && f.area->GetWalls().GetCount() > 5000;
    std::uniform_real_distribution<float> place(100.0f, 63900.0f), step(-400.0f, 400.0f);
    for (int i = 0; i < 4096; ++i) {
        const Vector4 from{place(random), 0, place(random), 1};
        f.moves.push_back({from, {from.x + step(random), 0, from.z + step(random), 1}});
    }
    return f.ready;
}

SWallBenchField& WallBenchField() {
    static SWallBenchField field;
    static const bool built = BuildWallBenchField(field);
    (void)built;
    return field;
}

// The nearest wall of the mask within the radius of the path, over every wall.
bool SweepEveryWall(const CStageWalls& walls, const SWallBenchMove& m, float radius, std::int32_t mask) {
    float best = 1e30f;
    for (std::uint32_t k = 0; k < walls.GetCount(); ++k) {
        const SStageWall& w = walls.GetWall(k);
        const Vector4 n = CStageWalls::GetWallNormal(w.type);
        if ((w.mask & mask) == 0 || (m.from.x - m.to.x) * n.x + (m.from.z - m.to.z) * n.z < 0.0f) continue;
        // Distance between the path and the wall, both flattened.
        const float d1x = m.to.x - m.from.x, d1z = m.to.z - m.from.z, d2x = w.x1 - w.x0, d2z = w.z1 - w.z0;
        const float rx = m.from.x - w.x0, rz = m.from.z - w.z0;
        const float a = d1x * d1x + d1z * d1z, e = d2x * d2x + d2z * d2z, f = d2x * rx + d2z * rz;
        const float c = d1x * rx + d1z * rz, b = d1x * d2x + d1z * d2z, denom = a * e - b * b;
        float s = denom != 0.0f ? std::fmin(std::fmax((b * f - c * e) / denom, 0.0f), 1.0f) : 0.0f;
        float t = (b * s + f) / e;
        if (t < 0.0f || t > 1.0f) {
            t = std::fmin(std::fmax(t, 0.0f), 1.0f);
            s = std::fmin(std::fmax((t * b - c) / a, 0.0f), 1.0f);
        }
        const float dx = rx + s * d1x - t * d2x, dz = rz + s * d1z - t * d2z;
        const float d = std::sqrt(dx * dx + dz * dz);
        if (d < radius && s < best) best = s;
    }
    return best <= 1.0f;
}

void BM_StageMoveSphere(benchmark::State& state) {
    SWallBenchField& field = WallBenchField();
    if (!field.ready) {
        state.SkipWithError("the field did not load");
        return;
    }
    const CStageWalls& walls = field.area->GetWalls();
    std::size_t next = 0, nextPeer = 0;
    std::uint32_t hits = 0, peerHits = 0;
    benchside::RunPair(
        state, "every_wall", 256.0,
        [&] {
            for (int i = 0; i < 256; ++i) {
                const SWallBenchMove& m = field.moves[next++ % field.moves.size()];
                Vector4 out{}, normal{};
                std::int32_t type = 0, mask = 0;
                hits += walls.MoveSphere(m.from, m.to, 40.0f, &out, &normal, &type, &mask, 2, false, nullptr) ? 1u : 0u;
            }
            return true;
        },
        [&] {
            for (int i = 0; i < 256; ++i) peerHits += SweepEveryWall(walls, field.moves[nextPeer++ % field.moves.size()], 40.0f, 2) ? 1u : 0u;
            return true;
        });
    // Both sides met walls on the same moves: the work was done.
    if (hits == 0 || peerHits == 0) state.SkipWithError("no move met a wall");
    state.counters["walls"] = static_cast<double>(walls.GetCount());
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(peerHits);
}
BENCHMARK(BM_StageMoveSphere)->Unit(benchmark::kMicrosecond);

} // namespace
