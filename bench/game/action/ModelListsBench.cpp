// Two model-side passes of a full frame against their plain peers, side by side:
// - BM_FullViewDisplayLists: the five display lists of a full view (1,032 models of 16
//   meshes over 64 shader slots and 128 depth buckets, 16,512 entries) begun, filled and
//   built, against std::sort of the same 16,512 (slot, key) records. Goal: at most 1.0x
//   (ratio = sort time / our time >= 1.0).
// - BM_EncodeHierarchyLists: 1,251 models' hierarchy lists (hierarchy and palette
//   operations, half of them hung at a parent's joint) recorded and encoded into a
//   model worker's stream, against memcpy of the stream they make. Goal: at most 4x
//   (ratio >= 0.25).
// Both check the work was done (entry totals, stream bytes) before they report.
#include "bench/SideBySide.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelObjectChannel.h"
#include "engine/model/ModelRecords.h"
#include "game/action/model/MainModelObject.h"
#include "game/action/model/MocOps.h"
#include "game/action/model/PrimSetDisplayList.h"
#include "tools/fixtures/NullGraphics.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr std::uint32_t kViewModels = 1032;
constexpr std::uint32_t kMeshesPerModel = 16;
constexpr std::uint32_t kViewLists = 5;
constexpr std::uint32_t kViewBuckets = 128;
constexpr std::uint32_t kViewSlots = 64;
constexpr std::uint32_t kHierarchyModels = 1251;

// A mesh group of 16 meshes, 12 opaque then 4 translucent, over chosen shader slots.
struct BenchMeshGroup {
    explicit BenchMeshGroup(std::uint32_t firstSlot) : block(sizeof(fzgl::S_MODEL_MESH_GROUP) + kMeshesPerModel * sizeof(void*)) {
        auto* group = new (block.data()) fzgl::S_MODEL_MESH_GROUP{};
        group->meshCountA = 12;
        group->meshCountB = kMeshesPerModel - 12;
        for (std::uint32_t m = 0; m < kMeshesPerModel; ++m) {
            meshes[m] = {};
            meshes[m].shaderIndex = static_cast<std::uint16_t>((firstSlot + m * 7) % kViewSlots);
            group->Meshes()[m] = &meshes[m];
        }
        pointer = group;
        data = fzgl::CModelData::CreateEmpty(nullptr);
        data->m_meshGroups = &pointer;
        data->m_meshGroupCount = 1;
        data->m_groupCount[0] = 1;
    }
    ~BenchMeshGroup() {
        data->m_meshGroups = nullptr;
        data->m_meshGroupCount = 0;
        data->m_groupCount[0] = 0;
        fzgl::ReleaseRefLocked(data);
    }
    fzgl::S_MODEL_MESH meshes[kMeshesPerModel];
    std::vector<std::uint8_t> block;
    fzgl::S_MODEL_MESH_GROUP* pointer = nullptr;
    fzgl::CModelData* data = nullptr;
};

struct SortRecord {
    std::uint32_t slot;
    float key;
    const void* mesh;
};

void BM_FullViewDisplayLists(benchmark::State& state) {
    fixtures::NullGraphics rig(32ull << 20);
    std::vector<std::unique_ptr<BenchMeshGroup>> groups;
    for (std::uint32_t g = 0; g < 8; ++g) groups.push_back(std::make_unique<BenchMeshGroup>(g * 5));
    std::unique_ptr<CVeskMainModelObject[]> objects(new CVeskMainModelObject[kViewModels]);
    for (std::uint32_t i = 0; i < kViewModels; ++i) objects[i].modelData = groups[i % groups.size()]->data;
    CPrimSetDisplayList lists[kViewLists];
    for (CPrimSetDisplayList& list : lists)
        if (!list.Create(kViewBuckets, kViewModels * kMeshesPerModel, kViewModels)) return state.SkipWithError("no list");

    std::vector<SortRecord> records, sorted;
    for (std::uint32_t i = 0; i < kViewModels; ++i) {
        const fzgl::S_MODEL_MESH_GROUP* group = groups[i % groups.size()]->pointer;
        const float key = float((i * 37) % kViewBuckets) / float(kViewBuckets - 1);
        for (std::uint32_t m = 0; m < kMeshesPerModel; ++m) records.push_back({group->Meshes()[m]->shaderIndex, key, group->Meshes()[m]});
    }
    sorted.reserve(records.size());

    std::uint32_t built = 0;
    const auto ours = [&] {
        built = 0;
        for (CPrimSetDisplayList& list : lists)
            if (!list.Begin()) return false;
        for (std::uint32_t i = 0; i < kViewModels; ++i)
            if (!lists[i % kViewLists].Add(&objects[i], (i * 37) % kViewBuckets, CPrimSetDisplayList::kSplit, 0, 0, nullptr))
                return false;
        for (CPrimSetDisplayList& list : lists) {
            list.Build(false);
            built += list.GetOpaqueTotal() + list.GetTranslucentTotal();
        }
        return built == kViewModels * kMeshesPerModel;
    };
    const auto peer = [&] {
        sorted.assign(records.begin(), records.end());
        std::sort(sorted.begin(), sorted.end(), [](const SortRecord& a, const SortRecord& b) {
            return a.slot != b.slot ? a.slot < b.slot : a.key < b.key;
        });
        benchmark::DoNotOptimize(sorted.data());
        return sorted.size() == records.size();
    };
    benchside::RunPair(state, "sort", double(kViewModels * kMeshesPerModel), ours, peer);
    state.counters["entries"] = built;
    for (std::uint32_t i = 0; i < kViewModels; ++i) objects[i].modelData = nullptr;
}
BENCHMARK(BM_FullViewDisplayLists)->Unit(benchmark::kMicrosecond);

void BM_EncodeHierarchyLists(benchmark::State& state) {
    std::unique_ptr<fzgl::CModelObject[]> objects(new fzgl::CModelObject[kHierarchyModels]);
    std::vector<Matrix44> joints(kHierarchyModels);
    const Matrix44 world{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    for (std::uint32_t i = 0; i < kHierarchyModels; ++i) {
        objects[i].jointMatrices = &joints[i];
        objects[i].m_paletteBuffer = &joints[i];
        // Every second model hangs at its predecessor's root, whose override it takes.
        if (i % 2 == 1) {
            objects[i].external = &objects[i - 1];
            objects[i].m_rootMatrix = &joints[i - 1];
            objects[i].m_attachJoint = 0;
        }
    }
    constexpr std::uint32_t kBytesPerModel = 48 + 16 + 16;
    std::vector<std::uint8_t> stream(kHierarchyModels * kBytesPerModel), copy(stream.size());
    fzgl::ModelCommandHalf half;
    half.buffer = stream.data();
    half.capacity = static_cast<std::uint32_t>(stream.size());
    fzgl::ModelCommandHalf* halves[] = {&half};
    CVeskMocOpRecorder recorder;
    recorder.UseWriteHalves(halves, 1);
    (void)recorder.AllocateArea();

    const auto ours = [&] {
        half.used = 0;
        half.count = 0;
        for (std::uint32_t i = 0; i < kHierarchyModels; ++i) {
            (void)recorder.SetCurrentWorker(0);
            recorder.SetModelObject(&objects[i], 1);
            recorder.RecordCalcHierarchy(&world, nullptr);
            recorder.RecordCalcDrawMatrixPalette();
            recorder.EncodeOperationList();
        }
        return half.used.load() == stream.size() && half.count.load() == kHierarchyModels;
    };
    const auto peer = [&] {
        std::memcpy(copy.data(), stream.data(), stream.size());
        benchmark::DoNotOptimize(copy.data());
        return copy[40] == 7;
    };
    benchside::RunPair(state, "memcpy", double(kHierarchyModels), ours, peer);
}
BENCHMARK(BM_EncodeHierarchyLists)->Unit(benchmark::kMicrosecond);

} // namespace
