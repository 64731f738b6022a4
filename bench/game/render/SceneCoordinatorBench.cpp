// The scene coordinators' counting sort and the frame publication beside their natural
// peers. End: 5,000 primitive sets of 200 objects over 64 layers and 255 levels placed
// by the coordinator, against std::stable_sort of the same entries by (layer, level);
// goal: at most 0.5 of the sort's time (ratio >= 2). Publication: 5,000 entries and 500
// draw states copied and re-pointed, against memcpy of the same bytes; goal: at most 1.5
// times memcpy (ratio >= 0.67). Both sides' results are checked every step.
#include "bench/SideBySide.h"
#include "engine/core/System.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelRecords.h"
#include "game/render/DisplayListPublication.h"
#include "game/render/SceneCoordinatorTemplate.h"
#include "platform/Memory.h"
#include "tools/fixtures/HandMeshGroup.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <random>
#include <vector>

namespace {

struct BenchKindObject : fzgl::CModelObject {};

void DrawPrimSetMesh(BenchKindObject&, const fzgl::S_MODEL_MESH&, const SCoordinatorDrawState&,
                     fzgl::CDX11SynergisticGraphicsContext*, fzgl::CShader*) {}
[[maybe_unused]] const fzgl::S_JOINT_PALETTE_TABLES* JointPaletteTablesOf(const BenchKindObject&, bool) { return nullptr; }

using BenchCoordinator = fzgl::CSceneCoordinatorTemplate<TCoordinatorEntry<BenchKindObject>>;

// The engine system whose allocator the models' data comes from. It lives for one row's
// models only: a system left standing for the run would be the one every later row's rig
// finds, with no file system of its own, and their archives would not open.
struct CoordinatorBenchEngine {
    static constexpr std::uint64_t kBlock = 64ull << 20;
    void* block = plat::AllocateProcessBlock(kBlock);
    fzgl::CDX11System* system = nullptr;
    CoordinatorBenchEngine() {
        static const fzgl::S_SYSTEM_CREATE_PARAM kNoFileSystem = {{0, 0, 0, 0, 0, 0}, nullptr};
        if (block != nullptr) system = fzgl::CreateSystemInBlock(block, kBlock, &kNoFileSystem);
    }
    ~CoordinatorBenchEngine() {
        if (system != nullptr) fzgl::ReleaseRefLocked(system);
        if (block != nullptr) plat::FreeProcessBlock(block, kBlock);
    }
};

// `objects` models of `meshes` meshes each, the first half of each model opaque, shader
// slots spread over 64 layers.
struct BenchModels {
    BenchModels(std::uint32_t objects, std::uint32_t meshes) : all(objects * meshes) {
        if (engine.system == nullptr) return;
        ok = true;
        std::mt19937 random(161);
        for (fzgl::S_MODEL_MESH& mesh : all) mesh.shaderIndex = static_cast<std::uint16_t>(random() % 64);
        for (std::uint32_t o = 0; o < objects; ++o) {
            models.push_back(std::make_unique<fixtures::HandMeshGroup>(&all[o * meshes], meshes, meshes / 2));
            objects_.emplace_back();
            objects_.back().modelData = models.back()->Data();
        }
    }
    ~BenchModels() {
        for (BenchKindObject& object : objects_) object.modelData = nullptr;
    }
    // First, so it is made before the models' data and released after it.
    CoordinatorBenchEngine engine;
    std::vector<fzgl::S_MODEL_MESH> all;
    std::vector<std::unique_ptr<fixtures::HandMeshGroup>> models;
    std::deque<BenchKindObject> objects_;
    bool ok = false;
};

void BM_CoordinatorEndBesideStableSort(benchmark::State& state) {
    constexpr std::uint32_t kObjects = 200, kMeshes = 25, kLevels = 255;
    BenchModels models(kObjects, kMeshes);
    if (!models.ok) return state.SkipWithError("no model data");
    BenchCoordinator coordinator;
    if (!coordinator.Initialize(kLevels, kObjects * kMeshes, kObjects)) return state.SkipWithError("no storage");
    std::vector<std::uint8_t> bytes(1u << 20);
    SFrameLinearBuffer frame{bytes.data(), 0, bytes.size()};
    std::mt19937 random(7);
    std::vector<std::uint32_t> levels(kObjects);
    struct SortKey {
        std::uint32_t layer, level;
        const fzgl::S_MODEL_MESH* mesh;
    };
    std::vector<SortKey> keys;
    benchside::PairTimes times;
    for (auto _ : state) {
        frame.Reset();
        for (std::uint32_t& level : levels) level = random() % kLevels;
        if (!coordinator.Begin(&frame)) return state.SkipWithError("begin");
        keys.clear();
        for (std::uint32_t o = 0; o < kObjects; ++o) {
            BenchKindObject& object = models.objects_[o];
            if (!coordinator.AddPrimSetToDisplayList(&object, levels[o], BenchCoordinator::kAllOpaque, 0, 0, 0, nullptr))
                return state.SkipWithError("add");
            for (std::uint32_t m = 0; m < kMeshes; ++m) {
                const fzgl::S_MODEL_MESH* mesh = &models.all[o * kMeshes + m];
                keys.push_back({mesh->shaderIndex, levels[o], mesh});
            }
        }
        const auto t0 = benchside::Clock::now();
        coordinator.End();
        const auto t1 = benchside::Clock::now();
        std::stable_sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
            return a.layer != b.layer ? a.layer < b.layer : a.level < b.level;
        });
        const auto t2 = benchside::Clock::now();
        times.ours += benchside::Seconds(t0, t1);
        times.peer += benchside::Seconds(t1, t2);
        // Both put the same layer at every place.
        const TCoordinatorEntry<BenchKindObject>* entries = coordinator.GetEntries();
        if (coordinator.GetOpaqueTotal() != keys.size()) return state.SkipWithError("our side failed");
        for (std::size_t i = 0; i < keys.size(); i += 97) {
            if (entries[i].primSet->shaderIndex != keys[i].layer) return state.SkipWithError("the sides differ");
        }
    }
    benchside::ReportPair(state, times, "stable_sort", kObjects * kMeshes);
}
BENCHMARK(BM_CoordinatorEndBesideStableSort)->Unit(benchmark::kMicrosecond);

void BM_PublicationBesideMemcpy(benchmark::State& state) {
    constexpr std::uint32_t kObjects = 500, kMeshes = 10;
    BenchModels models(kObjects, kMeshes);
    if (!models.ok) return state.SkipWithError("no model data");
    BenchCoordinator coordinator;
    if (!coordinator.Initialize(16, kObjects * kMeshes, kObjects)) return state.SkipWithError("no storage");
    std::vector<std::uint8_t> recordBytes(1u << 20);
    SFrameLinearBuffer records{recordBytes.data(), 0, recordBytes.size()};
    if (!coordinator.Begin(&records)) return state.SkipWithError("begin");
    for (std::uint32_t o = 0; o < kObjects; ++o) {
        if (!coordinator.AddPrimSetToDisplayList(&models.objects_[o], o % 16, 0, 0, 0, 0, nullptr))
            return state.SkipWithError("add");
    }
    coordinator.End();
    alignas(16) static std::uint8_t frameBytes[1u << 20];
    alignas(16) static std::uint8_t peerBytes[1u << 20];
    SFrameLinearBuffer frame{frameBytes, 0, sizeof frameBytes};
    CDisplayListMgr::SDisplayList<BenchKindObject> list;
    const std::size_t entryBytes = sizeof(TCoordinatorEntry<BenchKindObject>) * kObjects * kMeshes;
    const std::size_t stateBytes = sizeof(SCoordinatorDrawState) * kObjects;
    benchside::RunPair(
        state, "memcpy", kObjects * kMeshes,
        [&] {
            frame.Reset();
            return PublishDisplayListEntries(0, coordinator, frame, list) &&
                   list.opaqueCount[0] + list.blendCount[0] == kObjects * kMeshes;
        },
        [&] {
            std::memcpy(peerBytes, coordinator.GetEntries(), entryBytes);
            std::memcpy(peerBytes + entryBytes, coordinator.GetDrawStates(), stateBytes);
            benchmark::DoNotOptimize(peerBytes);
            return true;
        });
}
BENCHMARK(BM_PublicationBesideMemcpy)->Unit(benchmark::kMicrosecond);

} // namespace
