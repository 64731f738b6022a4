// The shadow render system's update side for view 0 of a crowded battle: 255 bodies in
// the cascades' caster record (its capacity), two sun cascades and five shadowed lamps.
// Ours prepares the view (the requests go to the channel workers), does the step's other
// work, then builds and commits the lists; the figure is the update side's own time
// (prepare, build, commit), its p99 against the 2 ms goal. The peer is the same
// prepare, build and commit with no work between, so the step waits out every cull and
// fit: what running them on the stepping thread costs it (plus one hand-over each).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "bench/SideBySide.h"
#include "engine/model/ModelData.h"
#include "game/action/model/MainModelObject.h"
#include "game/render/LightManager.h"
#include "game/render/RenderManager.h"
#include "game/render/SceneRenderSystems.h"
#include "game/render/ViewManager.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "tools/fixtures/HandMeshGroup.h"
#include "tools/fixtures/NullGraphics.h"

namespace {

using Clock = benchside::Clock;
constexpr std::uint32_t kBodies = 255;

// One body of four opaque meshes, as the coordinators read it.
struct BenchBody {
    BenchBody() { object.modelData = hand.Data(); }
    ~BenchBody() { object.modelData = nullptr; }
    fzgl::S_MODEL_MESH meshes[4]{};
    fixtures::HandMeshGroup hand{meshes, 4, 4};
    CVeskMainModelObject object;
};

float OtherWork(std::uint32_t frame, std::int64_t amount) {
    float acc = 0;
    for (std::int64_t i = 0; i < amount; ++i) acc += std::sqrt(static_cast<float>(i + frame));
    return acc;
}

struct BenchBattle {
    BenchBattle() {
        SetLargeMemoryFlag(false);
        up = SystemMemoryBlocks() && SystemHeap::Initialize();
        if (!up) return;
        device = std::make_unique<fixtures::NullGraphics>(32ull << 20);
        manager = std::make_unique<CRenderManager>();
        manager->Init();
        manager->AllocDeviceFrameBuffers();
        CViewManager::Create();
        CView* view = CViewManager::Get()->GetView(0);
        view->Setup(nullptr);
        view->SetEye(Vector4{0.0f, 600.0f, -2400.0f, 1.0f});
        view->SetTarget(Vector4{0.0f, 0.0f, 0.0f, 1.0f});
        view->Update(false);
        CViewManager::Get()->UpdateCameras();
        lights = std::make_unique<CLightManager>();
        lights->Init();
        CPointLightPool& points = lights->GetPointLights();
        for (std::uint32_t i = 0; i < 5; ++i) {
            const std::uint32_t light =
                lights->AddPointLight(Vector4{-800.0f + 400.0f * static_cast<float>(i), 400, 0, 1}, -1, -1, -1, 1);
            points.GetRecord(light).colour = Vector4{1, 1, 1, 1};
            points.GetRecord(light).range = 900.0f;
            points.GetRecord(light).attenuation = Vector4{0, 1, 1, 900.0f * 900.0f};
        }
        lights->UpdateFrame();
        bodies = std::make_unique<BenchBody[]>(kBodies);
        up = shadows.Init();
    }
    ~BenchBattle() {
        shadows.End(manager.get());
        bodies.reset();
        lights.reset();
        if (CViewManager::Get() != nullptr) CViewManager::Destroy();
        manager.reset();
        device.reset();
        SystemHeap::Terminate();
        SystemHeap::Reset();
        FreeSystemMemoryBlocks();
        SetLargeMemoryFlag(true);
    }
    // The units 16 to a row, 150 apart, around the view's target.
    void ListBodies() {
        SShadowCasterRecord* record = manager->GetShadowRecord(1, 0);
        for (std::uint32_t i = 0; i < kBodies; ++i) {
            const float x = -1125.0f + 150.0f * static_cast<float>(i % 16);
            const float z = -1125.0f + 150.0f * static_cast<float>(i / 16);
            record->boxMin[i] = Vector4{x - 40, 0, z - 40, 1};
            record->boxMax[i] = Vector4{x + 40, 180, z + 40, 1};
            record->objects[i] = &bodies[i].object;
        }
        record->boxCount = record->objectCount = kBodies;
    }
    // One frame's update side; the seconds of its own work (other work excluded).
    double Frame(std::uint32_t frame, std::int64_t otherWork, volatile float* sink) {
        if (!manager->BeginUpdateFrame()) return -1.0;
        ListBodies();
        const auto t0 = Clock::now();
        (void)shadows.PrepareView(*manager, lights.get(), 0);
        const auto t1 = Clock::now();
        if (otherWork > 0) *sink = *sink + OtherWork(frame, otherWork);
        const auto t2 = Clock::now();
        if (shadows.BuildCascadeLists(*manager, 0)) (void)shadows.CommitCascadeLists(*manager, 0);
        if (shadows.BuildPointLists(*manager, 0)) (void)shadows.CommitPointLists(*manager, 0);
        const auto t3 = Clock::now();
        manager->EndUpdateFrame();
        // The draw side takes the buffer, so the next update frame finds one free.
        if (manager->BeginDrawFrame()) manager->EndDrawFrame();
        return benchside::Seconds(t0, t1) + benchside::Seconds(t2, t3);
    }

    bool up = false;
    std::unique_ptr<fixtures::NullGraphics> device;
    std::unique_ptr<CRenderManager> manager;
    std::unique_ptr<CLightManager> lights;
    std::unique_ptr<BenchBody[]> bodies;
    CShadowRenderSystem shadows;
};

void BM_ShadowUpdateSideBesideWaitingOutTheCulls(benchmark::State& state) {
    const double cores = benchside::Cores();
    BenchBattle battle;
    if (!battle.up) {
        state.SkipWithError("the battle's render set could not be made");
        return;
    }
    std::vector<double> ours, peer;
    volatile float sink = 0;
    std::uint32_t frame = 0;
    for (auto _ : state) {
        const double a = battle.Frame(frame, state.range(0), &sink);
        const double b = battle.Frame(frame, 0, &sink);
        if (a < 0 || b < 0) {
            state.SkipWithError("no write buffer");
            return;
        }
        ours.push_back(a);
        peer.push_back(b);
        ++frame;
    }
    if (battle.shadows.CastersCommitted() == 0 || battle.shadows.PointRequests() == 0) {
        state.SkipWithError("nothing was listed and committed");
        return;
    }
    double sumOurs = 0, sumPeer = 0;
    for (const double t : ours) sumOurs += t;
    for (const double t : peer) sumPeer += t;
    const double n = static_cast<double>(ours.size());
    state.counters["update_us"] = sumOurs / n * 1e6;
    state.counters["update_p99_us"] = benchside::P99(ours) * 1e6;
    state.counters["waiting_out_us"] = sumPeer / n * 1e6;
    state.counters["waiting_out_p99_us"] = benchside::P99(peer) * 1e6;
    state.counters["ratio"] = sumOurs / sumPeer;
    state.counters["committed_per_frame"] = static_cast<double>(battle.shadows.CastersCommitted()) / (2.0 * n);
    state.counters["point_lights"] = static_cast<double>(battle.shadows.PointRequests()) / (2.0 * n);
    benchside::AddMachineCounters(state);
    state.counters["cores"] = cores;
}
// The step's other work: about 2 ms.
BENCHMARK(BM_ShadowUpdateSideBesideWaitingOutTheCulls)->Arg(1000000)->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
