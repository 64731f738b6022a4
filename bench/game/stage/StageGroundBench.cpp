// The ground under seeded points of a whole field: the terrain of 257 x 257 samples and
// 1,000 stage objects (boxes tagged with their index) in the battle collision world. The
// stage's query casts its one downward ray only where the model bits say an object is
// near, through the world's broad phase; beside it the plain way: the terrain, then a ray
// against every object. Both answer the same heights.
#include "../../SideBySide.h"

#include "engine/core/SafeMemoryAllocator.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/stage/StageAreaData.h"
#include "game/stage/StageQueries.h"
#include "tests/game/battle/BattleCollisionScope.h"
#include "tools/fixtures/StageAreaWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr std::uint32_t kObjects = 1000;
constexpr std::uint32_t kSamples = 257;
constexpr float kSampleSpacing = 250.0f;

struct SGroundBox {
    float minX, minZ, maxX, maxZ, top;
};

bool EveryObjectIsGround(std::uint16_t slot, SStageModelCollision* out) {
    if (slot < kObjects) *out = {1, 1, 1};
    return slot < kObjects;
}

struct SGroundBenchField {
    std::unique_ptr<BattleCollisionScope> scope = std::make_unique<BattleCollisionScope>();
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(1u << 20);
    fzgl::CSafeMemoryAllocator heap;
    std::vector<float> terrain;
    std::vector<SGroundBox> boxes;
    std::vector<Vector4> points;
    bool ready = false;
};

bool BuildGroundBenchField(SGroundBenchField& f) {
    if (!f.scope->IsReady()) return false;
    SBattleCollisionStageHooks hooks;
    hooks.getStageModel = EveryObjectIsGround;
    SetBattleCollisionStageHooks(hooks);
    ClearNextStateFlags(actionflags::kStageWorldInactive);
    SwapTimeState();
    f.heap.Initialize(f.memory.data(), f.memory.size(), 4, 4, 20);
    CStageAreaData* area = CreateStageAreaData();
    if (area == nullptr || !area->Setup(&f.heap)) return false;
    // Rolling ground up to 1,500 high.
    f.terrain.resize(std::size_t{kSamples} * kSamples);
    for (std::uint32_t z = 0; z < kSamples; ++z)
        for (std::uint32_t x = 0; x < kSamples; ++x)
            f.terrain[std::size_t{z} * kSamples + x] =
                750.0f + 700.0f * std::sin(0.05f * static_cast<float>(x)) * std::cos(0.04f * static_cast<float>(z));
    // Boxes 200..600 across, their tops 50..400 over the ground at their centre, with the
    // model-ground bits of every 100-unit square they cover.
    std::mt19937 random(1000);
    std::uniform_real_distribution<float> place(1000.0f, 63000.0f), half(100.0f, 300.0f), rise(50.0f, 400.0f);
    auto w = std::make_unique<fixtures::StageAreaWriter>();
    w->Size(128, 128);
    for (std::uint32_t i = 0; i < kObjects; ++i) {
        const float cx = place(random), cz = place(random), hx = half(random), hz = half(random);
        const float ground = f.terrain[std::size_t{static_cast<std::uint32_t>(cz / kSampleSpacing)} * kSamples +
                                       static_cast<std::uint32_t>(cx / kSampleSpacing)];
        const float top = ground + rise(random);
        f.boxes.push_back({cx - hx, cz - hz, cx + hx, cz + hz, top});
        for (auto x = static_cast<std::uint32_t>((cx - hx) / 100.0f); x <= static_cast<std::uint32_t>((cx + hx) / 100.0f); ++x)
            for (auto z = static_cast<std::uint32_t>((cz - hz) / 100.0f); z <= static_cast<std::uint32_t>((cz + hz) / 100.0f); ++z)
                w->Bit(x, z, 0);
    }
    const fixtures::Bytes bytes = w->Build();
    if (!area->LoadPackage(0, bytes.data(), bytes.size())) return false;
    StageAreaGrids* grids = area->GetGrids();
    grids->terrain = f.terrain.data();
    grids->terrainX = grids->terrainZ = kSamples;
    grids->terrainCell = kSampleSpacing;
    SetStageAreaGrids(grids);
    for (std::uint32_t i = 0; i < kObjects; ++i) {
        const SGroundBox& b = f.boxes[i];
        const float height = 40.0f;
        const std::uint32_t id = RegisterOrientedBoxFromRotation(
            {0.5f * (b.minX + b.maxX), b.top - 0.5f * height, 0.5f * (b.minZ + b.maxZ), 1.0f}, {0, 0, 0, 1},
            {0.5f * (b.maxX - b.minX), 0.5f * height, 0.5f * (b.maxZ - b.minZ), 0.0f}, 3, kBattleCollisionOnly);
        if (id == kBattleCollisionNone) return false;
        GetBattleCollisionWorld()->SetObjectTag(id, static_cast<std::uint16_t>(i));
    }
    UpdateBattleCollisionWorld();
    std::uniform_real_distribution<float> anywhere(10.0f, 63990.0f);
    for (int i = 0; i < 100000; ++i) f.points.push_back({anywhere(random), 3000.0f, anywhere(random), 1.0f});
    return true;
}

// What the field installs is taken down with it, so the rows that load a stage after
// this one find no area data, grids, hooks or collision world of it.
struct SGroundBenchFieldScope {
    SGroundBenchField field;
    SGroundBenchFieldScope() { field.ready = BuildGroundBenchField(field); }
    ~SGroundBenchFieldScope() {
        SetStageAreaGrids(nullptr);
        DestroyStageAreaData();
        SetBattleCollisionStageHooks({});
    }
};

// The plain way: the terrain, then every object's top under the ray from 50 above.
float GroundByEveryObject(const SGroundBenchField& f, const StageAreaGrids& grids, const Vector4& p) {
    float ground = SampleStageTerrain(grids, p.x, p.z, nullptr);
    float model = -1.0f;
    for (const SGroundBox& b : f.boxes)
        if (p.x >= b.minX && p.x <= b.maxX && p.z >= b.minZ && p.z <= b.maxZ && b.top < p.y + 50.0f && b.top > model)
            model = b.top;
    if (model > 0.0f && model >= ground) ground = model;
    return ground < 0.0f ? 0.0f : (ground > 30000.0f ? 30000.0f : ground);
}

void BM_StageGroundHeight(benchmark::State& state) {
    const auto scope = std::make_unique<SGroundBenchFieldScope>();
    SGroundBenchField& field = scope->field;
    if (!field.ready) {
        state.SkipWithError("the field did not build");
        return;
    }
    const StageAreaGrids& grids = *GetStageAreaGrids();
    constexpr std::size_t kBatch = 1000;
    std::size_t next = 0, nextPeer = 0;
    double sum = 0.0, peerSum = 0.0;
    std::uint64_t onObjects = 0, answered = 0, withoutRay = 0;
    benchside::RunPair(
        state, "every_object", static_cast<double>(kBatch),
        [&] {
            for (std::size_t i = 0; i < kBatch; ++i) {
                const Vector4& p = field.points[next++ % field.points.size()];
                std::int32_t object = -1;
                Vector4 normal{};
                sum += GetGroundHeight(p, &normal, &object);
                onObjects += object >= 0 ? 1u : 0u;
                ++answered;
            }
            return true;
        },
        [&] {
            for (std::size_t i = 0; i < kBatch; ++i) peerSum += GroundByEveryObject(field, grids, field.points[nextPeer++ % field.points.size()]);
            return true;
        });
    // The same points gave the same heights on both sides, and some stood on objects.
    if (onObjects == 0 || std::fabs(sum - peerSum) > 1e-3 * std::fabs(peerSum)) state.SkipWithError("the answers differ");
    // Points whose four squares hold no model bit are answered without a ray.
    for (const Vector4& p : field.points) {
        const auto cx = static_cast<std::uint32_t>(p.x / 100.0f + 0.5f), cz = static_cast<std::uint32_t>(p.z / 100.0f + 0.5f);
        bool bits = false;
        for (std::uint32_t x = cx - 1; x <= cx; ++x)
            for (std::uint32_t z = cz - 1; z <= cz; ++z) bits |= IsModelGroundCell(x, z) || IsModelObstacleCell(x, z);
        withoutRay += bits ? 0u : 1u;
    }
    state.counters["on_objects"] = static_cast<double>(onObjects) / static_cast<double>(answered);
    state.counters["without_ray"] = static_cast<double>(withoutRay) / static_cast<double>(field.points.size());
}
BENCHMARK(BM_StageGroundHeight)->Unit(benchmark::kMillisecond);

} // namespace
