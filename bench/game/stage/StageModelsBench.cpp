// The stage's model resources beside their floors: the texture pool's 4,800 slots made on
// the device beside writing as many texel bytes into memory; stage 0's collision file,
// model package and pool package read from memory beside copying the same entries (what
// reading them costs at least); and a frame of 1,536 objects filed into the stage's
// object coordinator and ended beside std::sort of the same entries by layer and level.
// The pool and load rows run on the null backend and, where GL is built, on the GL one.
#include "../../GlBenchFrame.h"
#include "../../SideBySide.h"

#include "engine/core/Resource.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelRecords.h"
#include "engine/physics/CollisionContext.h"
#include "game/stage/StageCoordinators.h"
#include "game/stage/StageResourceManager.h"
#include "game/stage/StageTexturePool.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "tools/datagen/StageModels.h"
#include "tools/fixtures/HandMeshGroup.h"
#include "tools/fixtures/NullGraphics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace {

// The system heap of the manager's tables, for one benchmark.
struct BenchSystemHeap {
    BenchSystemHeap() {
        SetLargeMemoryFlag(false);
        ready = SystemMemoryBlocks() && SystemHeap::Initialize();
    }
    ~BenchSystemHeap() {
        SystemHeap::Terminate();
        SystemHeap::Reset();
        FreeSystemMemoryBlocks();
        SetLargeMemoryFlag(true);
    }
    bool ready = false;
};

// The pool's texel bytes: 192 x 512^2 + 512 x 256^2 + 1024 x 128^2 + 1024 x 64^2 +
// 2048 x 32^2, one byte a texel.
constexpr std::uint64_t kPoolTexelBytes = 106954752;

// `settle` runs after each round of ours: nothing on the null backend, a wait for the GL
// thread to have made (or filled) the textures on the GL one.
void PoolSlotsRows(benchmark::State& state, const std::function<void()>& settle) {
    auto pool = std::make_unique<CStageTexturePool>();
    std::vector<std::uint8_t> texels;
    benchside::RunPair(
        state, "fill", 4800.0,
        [&] {
            pool->CreateSlots();
            const bool made = pool->CountCreatedSlots() == CStageTexturePool::kSlots;
            pool->ReleaseAll();
            settle();
            return made;
        },
        [&] {
            texels.assign(kPoolTexelBytes, 0);
            benchmark::DoNotOptimize(texels.data());
            return texels.size() == kPoolTexelBytes;
        });
}

void ModelsLoadRows(benchmark::State& state, const std::function<void()>& settle) {
    BenchSystemHeap heap;
    fzgl::CCollisionContext* context = fzgl::CCollisionContext::Create(nullptr, 1, nullptr, 512, true);
    CStageResourceManager::Create();
    CStageResourceManager* resources = GetStageResourceManager();
    if (!heap.ready || context == nullptr || resources == nullptr || !resources->Initialize()) {
        state.SkipWithError("no stage resource manager");
        return;
    }
    settle();
    const fixtures::Bytes collision = datagen::BuildStageCollisionFile(0);
    fixtures::Bytes models = datagen::BuildStageModelPackage(0);
    fixtures::Bytes pool = datagen::BuildStageTexturePool(0);
    const std::uint32_t modelCount = static_cast<std::uint32_t>(datagen::StageGroupModels(0).size());
    std::vector<StageTexturePoolUser> users(modelCount);
    std::vector<fixtures::Bytes> copies;
    benchside::RunPair(
        state, "copy", 1.0,
        [&] {
            if (!resources->ParseCollisionFile(collision.data(), static_cast<std::uint32_t>(collision.size())) ||
                !resources->LoadModelPackageBytes(models.data(), models.size()))
                return false;
            for (std::uint32_t i = 0; i < modelCount; ++i) users[i] = {static_cast<std::int32_t>(i), 1.0f + i, nullptr};
            CStageTexturePool* texturePool = resources->GetTexturePool();
            if (!texturePool->LoadBytes(pool.data(), pool.size(), users.data(), modelCount)) return false;
            const bool all = texturePool->CountSlotsInUse() == modelCount && resources->GetGroupModelCount(0) == modelCount;
            settle();
            resources->Unload();
            // The next round starts with a free pool, as a new stage does.
            for (std::uint32_t i = 0; i < CStageTexturePool::kSlots; ++i) texturePool->ReleaseSlotImage(texturePool->GetSlot(i));
            return all;
        },
        [&] {
            copies.clear();
            for (const fixtures::Bytes* entry : std::initializer_list<const fixtures::Bytes*>{&collision, &models, &pool})
                copies.emplace_back(entry->begin(), entry->end());
            benchmark::DoNotOptimize(copies.data());
            return copies.size() == 3;
        });
    CStageResourceManager::Destroy();
    fzgl::ReleaseRefLocked(context);
    settle();
}

void BM_StageTexturePoolCreateSlots(benchmark::State& state) {
    fixtures::NullGraphics device(256ull << 20);
    PoolSlotsRows(state, [] {});
}
BENCHMARK(BM_StageTexturePoolCreateSlots)->Unit(benchmark::kMillisecond);

void BM_StageZeroModelsLoad(benchmark::State& state) {
    fixtures::NullGraphics device(512ull << 20);
    ModelsLoadRows(state, [] {});
}
BENCHMARK(BM_StageZeroModelsLoad)->Unit(benchmark::kMillisecond);

#ifdef OVT_BENCH_GL
// The rows on a GL device, each round of ours waited for on the GL thread.
void OnGl(benchmark::State& state, void (*rows)(benchmark::State&, const std::function<void()>&)) {
    benchgl::GlBenchFrame frame(64, 64);
    if (!frame.Ok()) {
        state.SkipWithError("no GL backend");
        return;
    }
    rows(state, [&] { frame.SubmitAndWait(); });
}

void BM_StageTexturePoolCreateSlotsGl(benchmark::State& state) { OnGl(state, PoolSlotsRows); }
BENCHMARK(BM_StageTexturePoolCreateSlotsGl)->Unit(benchmark::kMillisecond);

void BM_StageZeroModelsLoadGl(benchmark::State& state) { OnGl(state, ModelsLoadRows); }
BENCHMARK(BM_StageZeroModelsLoadGl)->Unit(benchmark::kMillisecond);
#endif

// 1,536 objects (the frame pool's stage model objects) of one opaque mesh each, at
// distances spread over the range, through a frame of the coordinator; the peer sorts
// the same entries by (layer, level) with std::sort.
void BM_StageCoordinatorFrame(benchmark::State& state) {
    fixtures::NullGraphics device(64ull << 20);
    constexpr std::uint32_t kObjects = 1536;
    fzgl::S_MODEL_MESH mesh{};
    fixtures::HandMeshGroup hand(&mesh, 1, 1);
    fzgl::CModelData* data = hand.Data();
    std::vector<CStageModelObject> objects(kObjects);
    std::vector<float> distances(kObjects);
    for (std::uint32_t i = 0; i < kObjects; ++i) {
        objects[i].modelData = data;
        distances[i] = static_cast<float>((i * 7919u) % 8000u);
    }
    std::vector<std::uint8_t> memory(16u << 20);
    fzgl::CSafeMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    CStageObjectCoordinator coordinator;
    if (!coordinator.Init(&heap, 1024, 4 * kObjects + 4, kObjects + 1, 8000.0f)) {
        state.SkipWithError("no coordinator");
        return;
    }
    struct SEntry {
        std::uint32_t layer, level;
        const void* object;
    };
    std::vector<SEntry> entries(kObjects);
    benchside::RunPair(
        state, "std_sort", static_cast<double>(kObjects),
        [&] {
            if (!coordinator.BeginFrame()) return false;
            for (std::uint32_t i = 0; i < kObjects; ++i)
                if (!coordinator.TryReserve() || !coordinator.AddByDistance(&objects[i], distances[i], false)) return false;
            coordinator.EndFrame();
            return coordinator.GetOpaqueTotal() == kObjects;
        },
        [&] {
            for (std::uint32_t i = 0; i < kObjects; ++i)
                entries[i] = {mesh.shaderIndex, coordinator.DistanceToLevel(distances[i]), &objects[i]};
            std::sort(entries.begin(), entries.end(), [](const SEntry& a, const SEntry& b) {
                return a.layer != b.layer ? a.layer < b.layer : a.level < b.level;
            });
            benchmark::DoNotOptimize(entries.data());
            return entries.front().level <= entries.back().level;
        });
    for (CStageModelObject& object : objects) object.modelData = nullptr;
}
BENCHMARK(BM_StageCoordinatorFrame)->Unit(benchmark::kMicrosecond);

} // namespace
