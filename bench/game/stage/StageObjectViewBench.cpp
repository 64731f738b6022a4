// A view's stage objects on a stage of 5,000 groups over 128 eye regions (8 x 16 blocks
// of cells, each seeing its neighbours): the sector grid's visible list and the view's
// record of its objects, beside a peer that tests every group's box against the frustum
// and then records the objects of the groups it keeps in the same way. The groups the
// grid leaves out lie in regions the eye's region cannot see, so ours draws no more than
// the peer; both must draw. Also timed: one collision streaming pass from the same eye.
#include "../../SideBySide.h"

#include "engine/collision/Frustum.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/Camera.h"
#include "game/stage/StageAreaData.h"
#include "game/stage/StageObjectManager.h"
#include "tools/fixtures/StageAreaWriter.h"
#include "tools/fixtures/StageObjectWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t kGroups = 5000;
constexpr std::uint32_t kViewCapacity = CStageObjectManager::kRegularCapacity;

struct SObjectBenchStage {
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(1u << 20);
    fzgl::CSafeMemoryAllocator heap;
    fixtures::Bytes container;
    std::vector<CStageObjectManager::SViewDraw> draws = std::vector<CStageObjectManager::SViewDraw>(kViewCapacity);
    fzgl::CCamera cameras[2];
    std::int32_t eyeRegions[2] = {-1, -1};
    bool ready = false;
};

// Region of cell (c, r): 8 blocks of 16 columns by 16 blocks of 8 rows.
std::uint32_t BenchRegion(std::uint32_t c, std::uint32_t r) { return c / 16 + 8 * (r / 8); }

bool BuildObjectBenchStage(SObjectBenchStage& s) {
    s.heap.Initialize(s.memory.data(), s.memory.size(), 4, 4, 20);
    CStageAreaData* area = CreateStageAreaData();
    if (area == nullptr || !area->Setup(&s.heap)) return false;
    auto w = std::make_unique<fixtures::StageAreaWriter>();
    w->Size(128, 128);
    for (std::uint32_t r = 0; r < 128; r += 8) {
        for (std::uint32_t c = 0; c < 128; c += 16) {
            fixtures::StageAreaWriter::SCell cell;
            cell.eyeRegion = static_cast<std::int8_t>(BenchRegion(c, r));
            w->Cells(c, r, c + 15, r + 7, cell);
        }
    }
    for (std::int32_t bz = 0; bz < 16; ++bz) {
        for (std::int32_t bx = 0; bx < 8; ++bx) {
            std::uint32_t seen[4] = {};
            for (std::int32_t dz = -1; dz <= 1; ++dz)
                for (std::int32_t dx = -1; dx <= 1; ++dx) {
                    const std::int32_t x = bx + dx, z = bz + dz;
                    if (x < 0 || x >= 8 || z < 0 || z >= 16) continue;
                    const auto region = static_cast<std::uint32_t>(x + 8 * z);
                    seen[region / 32] |= 1u << (region % 32);
                }
            w->RegionA(static_cast<std::uint32_t>(bx + 8 * bz), seen);
        }
    }
    const fixtures::Bytes package = w->Build();
    if (!area->LoadPackage(0, package.data(), package.size())) return false;

    // Two kinds of group of two boxes each (classes 4 and 6), scattered over the stage.
    fixtures::StageObjectFile file;
    for (std::int8_t cls : {4, 4, 6, 6}) {
        fixtures::StageObjectModel m;
        m.models[0] = 0;
        m.boxMin = {-150.0f, 0.0f, -150.0f};
        m.boxMax = {150.0f, 200.0f, 150.0f};
        m.position = {static_cast<float>(file.models.size() % 2) * 400.0f, 0.0f, 0.0f};
        m.distanceClass = cls;
        file.models.push_back(m);
    }
    file.types = {{0, 2, -1, 0, 0, 0}, {2, 2, -1, 0, 0, 0}};
    std::mt19937 random(5000);
    std::uniform_real_distribution<float> place(300.0f, 63500.0f), turn(0.0f, 6.2831853f);
    for (std::uint32_t g = 0; g < kGroups; ++g) {
        fixtures::StageObjectPlacement p;
        p.type = static_cast<std::uint16_t>(g % 2);
        p.position = {place(random), 0.0f, place(random)};
        p.angles = {0.0f, turn(random), 0.0f};
        file.placements.push_back(p);
    }
    s.container = fixtures::WriteStageObjectContainer(file, {});
    if (!CStageObjectManager::Create()) return false;
    CStageObjectManager* manager = GetStageObjectManager();
    if (!manager->LoadContainer(s.container.data(), s.container.size(), 0)) return false;
    // View 0 at the middle looking across the stage; view 1 from a corner.
    const Vector4 eyes[2] = {{32000, 1800, 30000, 1}, {6000, 1800, 6000, 1}};
    const Vector4 targets[2] = {{36000, 0, 42000, 1}, {16000, 0, 14000, 1}};
    for (int v = 0; v < 2; ++v) {
        s.cameras[v].Set(eyes[v], targets[v], {0, 1, 0, 0}, 0, 0.9f, 10.0f, 64000.0f, 16.0f / 9.0f, 0);
        s.cameras[v].Update(true, true);
        s.eyeRegions[v] = area->GetEyeRegion(eyes[v]);
    }
    s.ready = manager->GetGroupCount() == kGroups && s.eyeRegions[0] >= 0 && s.eyeRegions[1] >= 0;
    return s.ready;
}

SObjectBenchStage& ObjectBenchStage() {
    static SObjectBenchStage stage;
    static const bool built = BuildObjectBenchStage(stage);
    (void)built;
    return stage;
}

// The peer: every group's box against the view's frustum, then the kept groups' objects
// by class distance and clip space as the record does.
std::uint32_t RecordEveryGroup(const CStageObjectManager& m, const fzgl::CCamera& camera, std::uint32_t capacity) {
    fzgl::S_FRUSTUM frustum;
    fzgl::BuildFrustum(&frustum, camera.viewProjection, false, fzgl::FRUSTUM_NEAR_Z_ZERO);
    const Vector4& eye = camera.eye;
    const auto squared = [&](const Vector4& p) {
        const float dx = p.x - eye.x, dy = p.y - eye.y, dz = p.z - eye.z;
        return dx * dx + dy * dy + dz * dz;
    };
    std::uint32_t n = 0;
    for (std::uint32_t g = 0; g < m.GetGroupCount(); ++g) {
        const SStageObjectGroup& group = *m.GetGroup(g);
        if (group.firstObject == nullptr) continue;
        const fzgl::S_AABB box{group.boxMax, group.boxMin};
        if (!fzgl::IsAabbInFrustum(box, frustum)) continue;
        const float reach = m.GetDistance(static_cast<std::uint32_t>(group.largestClass)) + group.diagonal * 0.5f;
        if (squared(group.centre) > reach * reach) continue;
        for (std::uint32_t i = 0; i < group.objectCount; ++i) {
            const SStageObject& object = group.firstObject[i];
            const float r = m.GetDistance(static_cast<std::uint32_t>(object.DistanceClass())) + object.diagonal * 0.5f;
            if (squared(object.centre) > r * r) continue;
            if (IsBoxOutsideClip(camera.viewProjection, object.worldMatrix, object.localBoxMin, object.localBoxMax)) continue;
            if (n < capacity) ++n;
        }
    }
    return n;
}

void BM_StageObjectViews(benchmark::State& state) {
    SObjectBenchStage& s = ObjectBenchStage();
    if (!s.ready) {
        state.SkipWithError("the stage did not load");
        return;
    }
    CStageObjectManager& manager = *GetStageObjectManager();
    std::uint64_t ours = 0, peer = 0;
    const auto oursStep = [&] {
        for (std::uint32_t v = 0; v < 2; ++v)
            ours += manager.RecordView(v, s.cameras[v].eye, s.cameras[v].viewProjection, s.draws.data(), kViewCapacity,
                                       s.eyeRegions[v]);
        return true;
    };
    const auto peerStep = [&] {
        for (std::uint32_t v = 0; v < 2; ++v) peer += RecordEveryGroup(manager, s.cameras[v], kViewCapacity);
        return true;
    };
    benchside::PairTimes times;
    for (auto _ : state)
        if (!benchside::TimeStep(state, times, oursStep, peerStep)) break;
    benchside::ReportPair(state, times, "every_group", 2.0);
    if (ours == 0 || ours > peer) state.SkipWithError("the views drew nothing, or more than every group holds");
    const double views = 2.0 * static_cast<double>(state.iterations());
    state.counters["draws_per_view"] = static_cast<double>(ours) / views;
    state.counters["peer_draws_per_view"] = static_cast<double>(peer) / views;
    state.counters["ms_per_view"] = times.ours * 1000.0 / views;
    state.counters["peer_ms_per_view"] = times.peer * 1000.0 / views;
    // One collision streaming pass from view 0's eye (no collision world: the distance
    // walk over every group and object).
    const auto t0 = benchside::Clock::now();
    constexpr int kPasses = 50;
    for (int i = 0; i < kPasses; ++i) {
        manager.Update(2.0f);
        manager.StreamPass(&s.cameras[0].eye, 1);
    }
    state.counters["stream_pass_ms"] = benchside::Seconds(t0, benchside::Clock::now()) * 1000.0 / kPasses;
}
BENCHMARK(BM_StageObjectViews)->Unit(benchmark::kMicrosecond);

} // namespace
