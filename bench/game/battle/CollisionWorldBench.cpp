// The battle collision world against its engine world's own use:
// - one update of 1,024 objects (316 moving capsules of characters, 308 stage boxes,
//   400 stage-ground triangles) against an engine world of copies of the same objects
//   updated with its default filter, which tests every candidate pair for contact;
// - the many identical downward casts of one step, answered from the ray cache, against
//   the engine world's ray query asked each time (one and four casting threads), and
//   the same with a different ray every cast (the cache's worst case).
#include "../../SideBySide.h"

#include "engine/collision/ShapeOps.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/math/VectorOperators.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionQueryRecords.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/battle/BattlePhysics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr std::uint32_t kBenchCapsules = 316;
constexpr std::uint32_t kBenchBoxes = 308;
constexpr std::uint32_t kBenchTriangles = 400;
constexpr float kBenchSpacing = 120.0f;

// One collision context, the battle physics and collision world over it, and the peer
// engine world holding copies of the battle world's objects; made once per process.
struct CollisionBenchWorlds {
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(96u << 20);
    fzgl::CSafeMemoryAllocator heap;
    fzgl::CCollisionContext* context = nullptr;
    fzgl::CCollisionWorld* peer = nullptr;
    fzgl::CCollisionShape* peerCapsules[kBenchCapsules] = {};
    std::uint32_t capsuleIds[kBenchCapsules] = {};
    std::int32_t groundId = -1;
    std::uint32_t frame = 0;
    bool ready = false;

    CollisionBenchWorlds() {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
        context = fzgl::CCollisionContext::Create(&heap, 2, nullptr, 512, false);
        if (context == nullptr || !CreateBattlePhysics()) return;
        CreateBattleCollisionWorld();
        peer = context->CreateWorld(1024);
        if (peer == nullptr || GetBattleCollisionEngineWorld() == nullptr) return;
        bool made = true;
        // Characters stand in pairs close enough to touch; boxes and triangles under them.
        for (std::uint32_t i = 0; i < kBenchCapsules && made; ++i) {
            const float x = float(i % 18) * kBenchSpacing + float(i & 1) * 30.0f;
            const float z = float(i / 18) * kBenchSpacing;
            capsuleIds[i] = RegisterCapsuleFrom({x, 90.0f, z, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, 50.0f, 30.0f, 0,
                                                kBattleCollisionOnly);
            made = capsuleIds[i] != kBattleCollisionNone;
        }
        for (std::uint32_t i = 0; i < kBenchBoxes && made; ++i) {
            const float x = float(i % 18) * kBenchSpacing + 60.0f;
            const float z = float(i / 18) * kBenchSpacing + 10.0f;
            made = RegisterOrientedBoxFromRotation({x, 40.0f, z, 0.0f}, Quaternion{0.0f, 0.0f, 0.0f, 1.0f},
                                                   {25.0f, 40.0f, 25.0f, 0.0f}, 3,
                                                   kBattleCollisionOnly) != kBattleCollisionNone;
        }
        for (std::uint32_t i = 0; i < kBenchTriangles && made; ++i) {
            const float x = float(i % 20) * kBenchSpacing, z = float(i / 20) * kBenchSpacing;
            const Vector4 a{x, 0.0f, z, 0.0f}, b{x, 0.0f, z + kBenchSpacing, 0.0f}, c{x + kBenchSpacing, 0.0f, z, 0.0f};
            const std::uint32_t id = RegisterTriangleFromPoints(a, b, c, 2, kBattleCollisionOnly, nullptr);
            if (i == 0) groundId = std::int32_t(id);
            made = id != kBattleCollisionNone;
        }
        // The peer holds copies of the same objects, in the same order.
        for (std::uint32_t id = 0; id < kBattleCollisionObjects && made; ++id) {
            fzgl::CCollisionShape* copy = fzgl::CCollisionShape::Clone(context, GetBattleCollisionObject(id));
            made = copy != nullptr && peer->AddObject(copy);
            if (id < kBenchCapsules && made) peerCapsules[id] = copy;
            if (copy != nullptr) fzgl::ReleaseRefLocked(copy);
        }
        UpdateBattleCollisionWorld();
        peer->Update(false, false, false, true, nullptr);
        peer->ProcessPairs();
        ready = made;
    }

    // The characters sway by a few units, so every update has changed objects.
    Vector4 CapsulePlace(std::uint32_t i) const {
        const float sway = std::sin(float(frame) * 0.1f + float(i)) * 5.0f;
        return {float(i % 18) * kBenchSpacing + float(i & 1) * 30.0f + sway, 90.0f, float(i / 18) * kBenchSpacing,
                0.0f};
    }
};

CollisionBenchWorlds& BenchWorlds() {
    static CollisionBenchWorlds worlds;
    return worlds;
}

void BM_UpdateBattleCollisionWorld(benchmark::State& state) {
    CollisionBenchWorlds& w = BenchWorlds();
    if (!w.ready) {
        state.SkipWithError("the worlds could not be made");
        return;
    }
    benchside::RunPair(
        state, "engine_default_filter", 1.0,
        [&] {
            ++w.frame;
            for (std::uint32_t i = 0; i < kBenchCapsules; ++i) SetObjectPosition(w.capsuleIds[i], w.CapsulePlace(i));
            UpdateBattleCollisionWorld();
            // The pair tests of the update ran: the queue held them.
            return GetBattleCollisionEngineWorld()->GetQueueCount(0) > 0;
        },
        [&] {
            for (std::uint32_t i = 0; i < kBenchCapsules; ++i) w.peerCapsules[i]->SetCentre(w.CapsulePlace(i));
            const bool updated = w.peer->Update(false, false, false, true, nullptr);
            w.peer->ProcessPairs();
            return updated && w.peer->GetQueueCount(0) > 0;
        });
}
BENCHMARK(BM_UpdateBattleCollisionWorld)->Unit(benchmark::kMicrosecond);

// A unit's ground probe: straight down at the first triangle, as every unit's many
// height queries within one step are.
void BM_RepeatedDownwardCasts(benchmark::State& state) {
    CollisionBenchWorlds& w = BenchWorlds();
    if (!w.ready) {
        state.SkipWithError("the worlds could not be made");
        return;
    }
    const Vector4 origin{20.0f, 500.0f, 20.0f, 1.0f};
    const Vector4 down{0.0f, -1.0f, 0.0f, 0.0f};
    fzgl::CCollisionWorld* engine = GetBattleCollisionEngineWorld();
    benchside::RunPair(
        state, "uncached", 1.0,
        [&] {
            Vector4 hit{};
            return CastCollisionRayDir(&hit, nullptr, origin, down, 1000.0f, 4, nullptr) == w.groundId &&
                   hit.y < 0.01f;
        },
        [&] {
            fzgl::S_COLLISION_RAY_QUERY query{};
            query.start = WithW(origin, 0.0f);
            query.direction = down;
            query.rayOptions = 1;
            query.mask = 4;
            query.length = 1000.0f;
            query.maskMode = 1;
            fzgl::CCollisionShape* object = engine->RayCast(&query);
            return object != nullptr && std::int32_t(object->GetTagObjectId()) == w.groundId;
        });
}
BENCHMARK(BM_RepeatedDownwardCasts)->Threads(1)->Threads(4)->UseRealTime();

// Ground probes that differ every cast: straight down at a point inside one of the 400
// ground triangles, the triangle and the point inside it moving on each cast, so the ray
// cache rarely holds the answer. Both sides must name the same triangle, a ground one.
void BM_VariedDownwardCasts(benchmark::State& state) {
    CollisionBenchWorlds& w = BenchWorlds();
    if (!w.ready) {
        state.SkipWithError("the worlds could not be made");
        return;
    }
    // 997 origins (a prime, so the cycle does not line up with the triangles' rows); each
    // triangle covers the half of its cell where the two offsets sum to under the spacing.
    constexpr std::uint32_t kOrigins = 997;
    std::vector<Vector4> origins(kOrigins);
    for (std::uint32_t k = 0; k < kOrigins; ++k) {
        const std::uint32_t cell = (k * 37u) % kBenchTriangles;
        const float u = 5.0f + float((k * 13u) % 50u), v = 5.0f + float((k * 29u) % 50u);
        origins[k] = {float(cell % 20) * kBenchSpacing + u, 500.0f, float(cell / 20) * kBenchSpacing + v, 1.0f};
    }
    const Vector4 down{0.0f, -1.0f, 0.0f, 0.0f};
    fzgl::CCollisionWorld* engine = GetBattleCollisionEngineWorld();
    std::uint32_t next = std::uint32_t(state.thread_index()) * 101u % kOrigins;
    std::int32_t ourId = -1;
    benchside::RunPair(
        state, "uncached", 1.0,
        [&] {
            Vector4 hit{};
            ourId = CastCollisionRayDir(&hit, nullptr, origins[next], down, 1000.0f, 4, nullptr);
            return ourId >= w.groundId && ourId < w.groundId + std::int32_t(kBenchTriangles) && hit.y < 0.01f;
        },
        [&] {
            fzgl::S_COLLISION_RAY_QUERY query{};
            query.start = WithW(origins[next], 0.0f);
            query.direction = down;
            query.rayOptions = 1;
            query.mask = 4;
            query.length = 1000.0f;
            query.maskMode = 1;
            next = next + 1 < kOrigins ? next + 1 : 0;
            fzgl::CCollisionShape* object = engine->RayCast(&query);
            return object != nullptr && std::int32_t(object->GetTagObjectId()) == ourId;
        });
}
BENCHMARK(BM_VariedDownwardCasts)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace
