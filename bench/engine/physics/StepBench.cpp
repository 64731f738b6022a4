// Whole physics steps beside Bullet's discrete dynamics world over the same scenes:
// the game-sized scene (80 boxes over 220 static tiles, one worker, our side in
// centimetres at the game's settings, Bullet's in metres) and piles of boxes in columns
// of five on a slab (no worker, both in metres). 1/60 s, 10 iterations, no sleeping.
// Rows carry steps per second of each side and the ratio (Bullet time / ours); rows on
// workers add serial_ratio (the same scene stepped without workers / ours). Both
// scenes must rest (every box on something, none sunk into the floor) after settling and
// after the timed steps, or the row stops with an error.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/SideBySide.h"
#include "bench/engine/physics/BulletBoxWorld.h"
#include "bench/engine/physics/PhysicsBenchContext.h"
#include "bench/engine/physics/PileChecks.h"
#include "engine/collision/ShapeRecords.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/math/VectorOperators.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"
#include "engine/physics/PhysicsScene.h"

namespace physicsbench {
namespace {

using namespace fzgl;

// Every row here runs beside the peer: without it nothing of the file is built.
#ifdef OVT_HAVE_BULLET
constexpr int kStepBenchWarmSteps = 60;
constexpr float kStepBenchHalf = 0.25f;  // the boxes' half size; every floor's top is at 0

// Where the scene's boxes and tiles stand, in metres.
struct StepLayout {
    std::vector<Vector4> statics;  // centre, w = half extent in x and z (0.25 thick)
    std::vector<Vector4> boxes;    // centres of 0.5 m cubes
};

StepLayout StepBenchGameLayout() {
    StepLayout l;
    for (int i = 0; i < 220; ++i) l.statics.push_back(Vector4{float(i % 20) * 2.0f, -0.25f, float(i / 20) * 2.0f, 1.0f});
    for (int i = 0; i < 80; ++i)
        l.boxes.push_back(Vector4{float(i % 20) * 2.0f, 0.25f + 0.6f * float(i / 20), float((i * 7) % 11) * 2.0f, 0});
    return l;
}

StepLayout StepBenchPileLayout(int count) {
    StepLayout l;
    const int columns = (count + 4) / 5;
    const int side = 1 + int(std::sqrt(float(columns)));
    l.statics.push_back(Vector4{float(side) * 0.4f, -0.25f, float(side) * 0.4f, float(side) * 0.8f + 2.0f});
    for (int i = 0; i < count; ++i) {
        const int c = i / 5, h = i % 5;
        l.boxes.push_back(Vector4{float(c % side) * 0.8f, 0.25f + 0.55f * float(h), float(c / side) * 0.8f, 0});
    }
    return l;
}

struct OurStepScene {
    OurStepScene(const StepLayout& layout, int32_t workers, float unitScale)
        : memory(size_t(256) << 20), scale(unitScale) {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 24);
        CCollisionContext* context = PhysicsBenchContext();
        world = context->CreateWorld(4096);
        const S_PHYS_THREAD_DESC threads{0, -2, workers};
        scene = world != nullptr ? CPhysScene::Create(&heap, &heap, &heap, world, uint32_t(layout.boxes.size() + 4),
                                                      uint32_t(layout.statics.size() + 4), 1, &threads)
                                 : nullptr;
        if (scene == nullptr) return;
        scene->SetUnitScale(scale);
        scene->SetGravityScale(-9.8f * scale);
        if (scale != 1.0f) {
            scene->m_penetrationSlop = 10.0f;
            scene->m_contactTolerance = 0.5f;
            scene->m_contactToleranceSq = 0.25f;
            scene->m_errorReduction = 1.0f;
        }
        ok = true;
        for (const Vector4& s : layout.statics)
            ok = ok && Add(context, 1, s * scale, Vector4{s.w, kStepBenchHalf, s.w, 0} * scale);
        const float h = kStepBenchHalf;
        for (const Vector4& b : layout.boxes) ok = ok && Add(context, 0, b * scale, Vector4{h, h, h, 0} * scale);
        for (int i = 0; i < kStepBenchWarmSteps && ok; ++i) ok = Step();
    }
    ~OurStepScene() {
        if (scene != nullptr) {
            scene->SetUnitScale(1.0f);
            ReleaseRefLocked(scene);
        }
        if (world != nullptr) ReleaseRefLocked(world);
        heap.Terminate();
    }
    bool Add(CCollisionContext* context, int32_t kind, const Vector4& at, const Vector4& half) {
        CPhysEntity* body = AddBenchBox(scene, context, kind, at, half);
        if (body != nullptr && kind == 0) bodies.push_back(body);
        return body != nullptr;
    }
    bool Step() {
        return world->Update(false, false, false, true, nullptr) && world->ProcessPairs() && scene->Step();
    }
    bool Rests() const { return SceneRests(scene, bodies, 0.0f, kStepBenchHalf * scale); }
    std::vector<uint8_t> memory;
    CSafeMemoryAllocator heap;
    CCollisionWorld* world = nullptr;
    CPhysScene* scene = nullptr;
    std::vector<CPhysEntity*> bodies;
    float scale;
    bool ok = false;
};

struct BulletStepScene : BulletBoxWorld<> {
    explicit BulletStepScene(const StepLayout& layout) : BulletBoxWorld<>(10) {
        const float h = kStepBenchHalf;
        for (const Vector4& s : layout.statics) Add(0.0f, btVector3(s.x, s.y, s.z), btVector3(s.w, h, s.w));
        for (const Vector4& b : layout.boxes) Add(1.0f, btVector3(b.x, b.y, b.z), btVector3(h, h, h));
        for (int i = 0; i < kStepBenchWarmSteps; ++i) BulletBoxWorld<>::Step();
    }
    bool Step() {
        BulletBoxWorld<>::Step();
        return true;
    }
    bool Rests() { return BulletBoxWorld<>::Rests(0.0f, kStepBenchHalf); }
};

void StepBenchRun(benchmark::State& state, const StepLayout& layout, int32_t workers, float scale) {
    OurStepScene ours(layout, workers, scale);
    if (!ours.ok) {
        state.SkipWithError("our scene could not be built or stepped");
        return;
    }
    BulletStepScene peer(layout);
    if (!ours.Rests() || !peer.Rests()) {
        state.SkipWithError(!ours.Rests() ? "our boxes do not rest after settling" : "the peer's boxes do not rest");
        return;
    }
    // A row on workers also steps the same scene without them: serial_ratio is that serial
    // form's time over ours, so a pool that costs more than it gives shows below 1.
    std::unique_ptr<OurStepScene> serial;
    if (workers > 0) {
        serial = std::make_unique<OurStepScene>(layout, 0, scale);
        if (!serial->ok || !serial->Rests()) {
            state.SkipWithError("the serial form could not be built or does not rest");
            return;
        }
    }
    benchside::PairTimes times;
    double serialSeconds = 0.0;
    auto oursStep = [&] { return ours.Step(); };
    auto peerStep = [&] { return peer.Step(); };
    for (auto _ : state) {
        if (!benchside::TimeStep(state, times, oursStep, peerStep)) break;
        if (serial == nullptr) continue;
        const auto t0 = benchside::Clock::now();
        if (!serial->Step()) {
            state.SkipWithError("the serial form failed");
            break;
        }
        serialSeconds += benchside::Seconds(t0, benchside::Clock::now());
    }
    benchside::ReportPair(state, times, "bullet", 1.0);
    if (state.error_occurred()) return;
    if (!ours.Rests() || !peer.Rests() || (serial != nullptr && !serial->Rests())) {
        state.SkipWithError(!ours.Rests() ? "our boxes stopped resting" : "the peer's or serial boxes stopped resting");
        return;
    }
    if (serial != nullptr && times.ours > 0.0)
        state.counters["serial_ratio"] = benchmark::Counter(serialSeconds / times.ours, benchmark::Counter::kAvgThreads);
    state.counters["bodies"] = double(layout.boxes.size());
    state.counters["our_contacts"] = double(TouchingEdges(ours.scene));
    state.counters["bullet_contacts"] = double(peer.TouchingPairs());
}

void BM_GameSizedStepBesideBullet(benchmark::State& state) {
    StepBenchRun(state, StepBenchGameLayout(), 1, 100.0f);
}
BENCHMARK(BM_GameSizedStepBesideBullet)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PileStepBesideBullet(benchmark::State& state) {
    StepBenchRun(state, StepBenchPileLayout(int(state.range(0))), 0, 1.0f);
}
BENCHMARK(BM_PileStepBesideBullet)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pile1000StepOnWorkersBesideBullet(benchmark::State& state) {
    StepBenchRun(state, StepBenchPileLayout(1000), int32_t(state.range(0)), 1.0f);
}
BENCHMARK(BM_Pile1000StepOnWorkersBesideBullet)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace
}  // namespace physicsbench
