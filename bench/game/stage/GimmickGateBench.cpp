// One battle step of the gates and devices at work: the sixteen gates of a yard swinging
// open and shut, a pool rising and falling, the rolling-stone machine swinging and a gust
// pushing 64 actors, beside the manager's floor: the same gimmicks stepped in their rest
// states (closed, low, idle, off) and the same 64 actors asking the gust.
#include "../../SideBySide.h"

#include "engine/math/Math.h"
#include "game/stage/GimmickSmallDevices.h"
#include "game/stage/GimmickGate.h"
#include "game/stage/StageObjectManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr std::uint32_t kGates = 16, kActors = 64;

// One group of `count` objects along x, in plain memory as the object manager lays it.
struct SBenchGroup {
    SStageObjectGroup group;
    SStageObject objects[4];
    explicit SBenchGroup(std::uint32_t count, float x) {
        group.Clear();
        Matrix44Identity(&group.world);
        group.firstObject = objects;
        group.objectCount = count;
        for (std::uint32_t i = 0; i < 4; ++i) {
            objects[i].Clear();
            objects[i].group = &group;
            objects[i].position = Vector4{x + 120.0f * static_cast<float>(i), 0.0f, 0.0f, 1.0f};
            objects[i].localBoxMax = Vector4{60.0f, 220.0f, 8.0f, 1.0f};
            Matrix44FromQuaternionTranslation(&objects[i].worldMatrix, &objects[i].rotation, &objects[i].position);
        }
    }
};

struct SWorks {
    std::vector<std::unique_ptr<SBenchGroup>> groups;
    std::unique_ptr<CGimmickGate> gates[kGates];
    CGimmickWater water;
    CGimmickRollingStoneDevice machine;
    CGimmickGust gust;
    Vector4 actors[kActors];
    std::uint64_t moves = 0;

    explicit SWorks(bool active) {
        for (std::uint32_t g = 0; g < kGates; ++g) {
            gates[g] = std::make_unique<CGimmickGate>();
            gates[g]->type = static_cast<std::int32_t>(g % 2);
            gates[g]->InitFromData(Group(2, 300.0f * static_cast<float>(g)));
            gates[g]->Start();
        }
        water.type = 28;
        water.InitFromData(Group(1, 0.0f));
        water.Start();
        machine.type = 24;
        machine.InitFromData(Group(4, 0.0f));
        machine.Start();
        gust.type = 43;
        gust.InitFromData(Group(1, 0.0f));
        gust.hasParameters = true;
        gust.width = 2000.0f;
        gust.length = 5000.0f;
        gust.Start();
        for (std::uint32_t a = 0; a < kActors; ++a)
            actors[a] = Vector4{static_cast<float>(a % 8) * 100.0f - 400.0f, 0.0f, static_cast<float>(a) * 70.0f, 1.0f};
        if (active) {
            (void)machine.RequestState(1);
            (void)gust.RequestState(1);
        }
        this->active = active;
    }
    SStageObjectGroup* Group(std::uint32_t count, float x) {
        groups.push_back(std::make_unique<SBenchGroup>(count, x));
        return &groups.back()->group;
    }
    bool Step() {
        for (auto& g : gates) {
            // At rest the working yard turns round: closed gates open, open ones close.
            if (active && g->state == CGimmickGateBasic::kClosed) (void)g->RequestState(3);
            else if (active && g->state == CGimmickGateBasic::kOpen) (void)g->RequestState(2);
            g->Update(kStep);
        }
        if (active && water.state == CGimmickWater::kLow) (void)water.RequestState(3);
        else if (active && water.state == CGimmickWater::kRaised) (void)water.RequestState(2);
        water.Update(kStep);
        machine.Update(kStep);
        gust.Update(kStep);
        const Vector4 still{0.0f, 0.0f, 0.0f, 0.0f};
        for (const Vector4& at : actors) {
            Vector4 push, copy;
            if (gust.GetStandPoint(&push, &copy, at, still, 0)) ++moves;
        }
        return true;
    }
    bool active = false;
};

void BM_GatesAndDevicesStep(benchmark::State& state) {
    SWorks working(true), resting(false);
    benchside::RunPair(
        state, "resting", 1.0, [&] { return working.Step(); }, [&] { return resting.Step(); });
    // The work was done: the gust pushed every actor each step, the yard moved and the
    // machine ran, while the resting set stayed put.
    if (working.moves != kActors * static_cast<std::uint64_t>(state.iterations()) || resting.moves != 0 ||
        working.machine.state != CGimmickRollingStoneDevice::kRunning || resting.gates[0]->state != CGimmickGateBasic::kClosed)
        state.SkipWithError("the working set did not do its work");
    state.counters["gimmicks"] = kGates + 3;
}
BENCHMARK(BM_GatesAndDevicesStep)->Unit(benchmark::kMicrosecond);

} // namespace
