// One battle step plus its record through the battle frame, with fixed busy work added
// to its phases (heard through the step trace and the slots) (the battle world's own phases are measured by
// their own benchmarks): the frame's own share of the step (the step minus the phases it
// calls, against the same phases called one after the other), and how much of the AI
// worker's run hides behind the step's phases between its kick and its wait. A phase
// table (p50, p99 per phase, microseconds) is printed once.
#include "bench/SideBySide.h"
#include "bench/game/battle/scene/BattleBenchSystem.h"

#include "game/battle/BattleEnv.h"
#include "game/battle/scene/BattleMain.h"
#include "game/battle/scene/BattleMainCalls.h"
#include "game/battle/scene/TssStorage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <string>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

using benchside::Clock;

// Microseconds of work per phase that carries the step, by the phase's name: the frame's
// own operations (heard through its step trace) and the slots of later systems.
std::int32_t PhaseMicros(const std::string& name) {
    static const std::map<std::string, std::int32_t> kMicros = {
        {"BattleUpdate", 900},      {"MotionPhase", 1500},  {"ModelPhase", 700},
        {"CollisionPhase", 600},    {"CollisionWorldUpdate", 400}, {"PhysicsStep", 400}, {"PostCollisionPhase", 400},
        {"HudUpdate", 200},         {"ActorViewRecord", 300}, {"StageViewRecords", 150}, {"EffectViewRecord", 100},
        {"ActionBackground", 100},  {"AiUpdate", 2500},     {"UnitSimulation", 500},
    };
    const auto it = kMicros.find(name);
    return it != kMicros.end() ? it->second : 0;
}

void Spin(std::int32_t micros) {
    if (micros <= 0) return;
    const auto until = Clock::now() + std::chrono::microseconds(micros);
    while (Clock::now() < until) {
    }
}

struct SPhaseClock {
    std::mutex lock;
    std::map<std::string, std::vector<double>> samples;
    bool timing = false;
    bool aiWork = true;
    std::uint64_t calls = 0;
    std::atomic<std::uint64_t> battleUpdates{0};
};

SPhaseClock g_phaseClock;

void BenchPhaseNamed(const std::string& name) {
    const bool ai = name == "AiUpdate" || name == "UnitSimulation";
    if (name == "BattleUpdate") g_phaseClock.battleUpdates.fetch_add(1);
    const auto t0 = Clock::now();
    if (!ai || g_phaseClock.aiWork) Spin(PhaseMicros(name));
    if (!g_phaseClock.timing) return;
    const double us = benchside::Seconds(t0, Clock::now()) * 1e6;
    std::lock_guard<std::mutex> guard(g_phaseClock.lock);
    g_phaseClock.samples[name].push_back(us);
    ++g_phaseClock.calls;
}

void BenchPhase(void*, EBattleCall call, const SBattleCallArgs&) { BenchPhaseNamed(GetBattleCallName(call)); }
void BenchStep(EBattleStep step) { BenchPhaseNamed(GetBattleStepName(step)); }

bool BenchAnswer(void*, EBattleQuery query, const SBattleCallArgs&) { return GetNeutralBattleAnswer(query); }

const SBattleCallTable kBenchCalls{nullptr, &BenchPhase, &BenchAnswer};

// The step's phases called one after the other, without the frame: the floor.
void PeerStep(bool withAi) {
    for (const char* c : {"BattleUpdate", "MotionPhase", "ModelPhase", "CollisionPhase",
                          "CollisionWorldUpdate", "PhysicsStep", "PostCollisionPhase", "HudUpdate", "ActorViewRecord",
                          "StageViewRecords", "EffectViewRecord", "ActionBackground"})
        Spin(PhaseMicros(c));
    if (withAi) {
        Spin(PhaseMicros("AiUpdate"));
        Spin(PhaseMicros("UnitSimulation"));
    }
}


struct SBenchScene {
    bool ready = false;
    CBattleEnv env;
    CBenchFrameHost host;
    CBattleMain* frame = nullptr;
};

SBenchScene& BenchScene() {
    static SBenchScene scene;
    static bool made = false;
    if (made) return scene;
    made = true;
    if (!StartBattleBenchSystem()) return scene;
    CBattleEnv::SetInstance(&scene.env);
    SetBattleCallTable(&kBenchCalls);
    SetBattleStepTrace(&BenchStep);
    S_BATTLE_SCENARIO_SETUP setup;
    setup.Reset();
    setup.scenarioId = 3;
    setup.stageId = 0;
    setup.sceneType = 1;
    scene.frame = new CBattleMain(&scene.host);
    scene.frame->Setup(setup);
    scene.ready = scene.frame->HasAiWorker();
    return scene;
}

} // namespace

void FinishBattleStepBenchScene() {
    SBenchScene& scene = BenchScene();
    if (scene.frame == nullptr) return;
    scene.frame->Finish();
    delete scene.frame;
    scene.frame = nullptr;
    scene.ready = false;
    SetBattleStepTrace(nullptr);
    SetBattleCallTable(nullptr);
    if (CBattleEnv::GetInstance() == &scene.env) CBattleEnv::SetInstance(nullptr);
}

namespace {

void PrintPhaseTable() {
    static bool printed = false;
    if (printed) return;
    printed = true;
    std::lock_guard<std::mutex> guard(g_phaseClock.lock);
    std::fprintf(stderr, "phase table (%d cores): phase p50 p99 (us)\n", benchside::CoreCount());
    for (const auto& [name, v] : g_phaseClock.samples) {
        if (v.empty() || PhaseMicros(name) == 0) continue;
        std::fprintf(stderr, "  %-22s %8.1f %8.1f\n", name.c_str(), BenchPercentile(v, 0.5), BenchPercentile(v, 0.99));
    }
}

// Each iteration: the frame's step and record, then the peer's phases; the step times
// (microseconds) kept for the percentiles.
void TimeSteps(benchmark::State& state, CBattleMain& frame, bool peerAi, benchside::PairTimes& times,
               std::vector<double>& steps) {
    for (auto _ : state) {
        const auto t0 = Clock::now();
        frame.StepBattle(false);
        frame.RecordFrame(false);
        const auto t1 = Clock::now();
        PeerStep(peerAi);
        const auto t2 = Clock::now();
        times.ours += benchside::Seconds(t0, t1);
        times.peer += benchside::Seconds(t1, t2);
        steps.push_back(benchside::Seconds(t0, t1) * 1e6);
    }
}

// The frame's own share: the AI idle, so only the serial phases count.
void BM_BattleStepOwnShare(benchmark::State& state) {
    SBenchScene& scene = BenchScene();
    if (!scene.ready) {
        state.SkipWithError("no battle frame");
        return;
    }
    g_phaseClock.aiWork = false;
    std::vector<double> steps;
    benchside::PairTimes times;
    TimeSteps(state, *scene.frame, false, times, steps);
    if (g_phaseClock.battleUpdates.load() < static_cast<std::uint64_t>(state.iterations())) {
        state.SkipWithError("the step did not run the battle world's update");
        return;
    }
    benchside::ReportPair(state, times, "phases", 1.0);
    state.counters["own_share_pct"] = (times.ours - times.peer) / times.ours * 100.0;
    state.counters["step_p99_us"] = BenchPercentile(steps, 0.99);
}
BENCHMARK(BM_BattleStepOwnShare)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The AI worker beside the step: how much of its run the step's middle phases hide,
// against the same step with the AI run after the phases.
void BM_BattleStepAiHidden(benchmark::State& state) {
    SBenchScene& scene = BenchScene();
    if (!scene.ready) {
        state.SkipWithError("no battle frame");
        return;
    }
    g_phaseClock.aiWork = true;
    g_phaseClock.timing = true;
    std::vector<double> steps;
    benchside::PairTimes times;
    TimeSteps(state, *scene.frame, true, times, steps);
    g_phaseClock.timing = false;
    const std::uint64_t calls = g_phaseClock.calls;
    if (calls == 0) {
        state.SkipWithError("no phase ran");
        return;
    }
    benchside::ReportPair(state, times, "serial", 1.0);
    // The peer spins the same phases, the record's and the AI's included, one after another.
    state.counters["serial_ratio"] = times.peer / times.ours;
    const double ai = static_cast<double>(PhaseMicros("AiUpdate") + PhaseMicros("UnitSimulation"));
    const double n = static_cast<double>(state.iterations());
    state.counters["ai_hidden_pct"] = (times.peer - times.ours) / n * 1e6 / ai * 100.0;
    state.counters["step_p50_us"] = BenchPercentile(steps, 0.5);
    state.counters["step_p99_us"] = BenchPercentile(steps, 0.99);
    PrintPhaseTable();
}
BENCHMARK(BM_BattleStepAiHidden)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
