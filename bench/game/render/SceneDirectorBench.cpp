// The scene director's battle step over a full ring (4108 events of every kind from 64
// actors on both views and from no actor) drained and dispatched, beside a plain loop
// that only reads the same events. Goal: at most 0.5 ms a drain on one core. Each step
// checks the ring is empty and every event was counted.
//
// Posting from six threads at once, each post timed, beside the same threads writing
// the same records into a plain array under a std::mutex. Goal: p99 at most 1 us a post.
#include "bench/SideBySide.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/render/ViewSceneDirector.h"
#include "source/system/SystemHeap.h"
#include "source/system/SystemMemoryBlocks.h"
#include "tests/game/action/ModulelessActor.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t kActors = 64;
constexpr std::uint32_t kEvents = CViewSceneDirector::kRingCapacity;
constexpr std::uint32_t kThreads = 6;
constexpr std::uint32_t kPostsPerThread = kEvents / kThreads;

struct DirectorBench {
    bool ready = false;
    std::unique_ptr<CVeskModuleStatusBase[]> actors{new CVeskModuleStatusBase[kActors]};
    // The events' actor: the director asks it for its action module (a player's scene light).
    ModulelessActor eventActor;
    std::vector<SDirectorEvent> events;

    DirectorBench() {
        if (!SystemMemoryBlocks() || !SystemHeap::Initialize()) return;
        CViewSceneDirector::Create();
        if (CViewSceneDirector::GetInstance() == nullptr) return;
        CViewSceneDirector::GetInstance()->Initialize();
        for (std::uint32_t a = 0; a < kActors; ++a) {
            actors[a].SetIdentity(&eventActor, 1, static_cast<std::int32_t>(a), 0);
            actors[a].SetState(a % 2 == 0 ? 1u : 2u);
        }
        // Mixed kinds; every ninth event has no actor, as the elevator's.
        for (std::uint32_t i = 0; i < kEvents; ++i)
            events.push_back({i % 9 == 0 ? nullptr : &actors[i % kActors], nullptr, 1 + i % 12});
        ready = true;
    }
    ~DirectorBench() {
        CViewSceneDirector::Destroy();
        SystemHeap::Terminate();
        SystemHeap::Reset();
        FreeSystemMemoryBlocks();
    }
};

void BM_SceneDirectorDrainFullRing(benchmark::State& state) {
    DirectorBench bench;
    if (!bench.ready) {
        state.SkipWithError("no director");
        return;
    }
    CViewSceneDirector& director = *CViewSceneDirector::GetInstance();
    benchside::PairTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        for (const SDirectorEvent& e : bench.events) director.PostEvent(e.source, e.data, e.kind);
        const std::uint64_t before = director.GetFigures().posted - director.GetFigures().skipped;
        state.ResumeTiming();
        auto ours = [&] {
            director.ProcessEvents();
            std::uint64_t counted = 0;
            for (const std::uint64_t n : director.GetFigures().byKind) counted += n;
            return director.GetPendingEvents() == 0 && counted == before;
        };
        auto peer = [&] {
            std::uint64_t sum = 0;
            for (const SDirectorEvent& e : bench.events)
                sum += e.kind + (e.source != nullptr ? static_cast<std::uint64_t>(e.source->GetId()) : 0u);
            benchmark::DoNotOptimize(sum);
            return sum != 0;
        };
        if (!benchside::TimeStep(state, times, ours, peer)) break;
    }
    benchside::ReportPair(state, times, "plain_read", kEvents);
    if (state.iterations() > 0)
        state.counters["drain_us"] = times.ours / static_cast<double>(state.iterations()) * 1e6;
}

// Each of six threads posts its share, timing every post; answers the p99 in us.
template <typename Post>
double PostFromSixThreads(Post post) {
    std::vector<std::vector<double>> samples(kThreads);
    std::vector<std::thread> threads;
    for (std::uint32_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            samples[t].reserve(kPostsPerThread);
            for (std::uint32_t i = 0; i < kPostsPerThread; ++i) {
                const auto t0 = benchside::Clock::now();
                post(t * kPostsPerThread + i);
                samples[t].push_back(benchside::Seconds(t0, benchside::Clock::now()) * 1e6);
            }
        });
    for (std::thread& t : threads) t.join();
    std::vector<double> all;
    for (const auto& s : samples) all.insert(all.end(), s.begin(), s.end());
    return benchside::P99(all);
}

void BM_SceneDirectorPostSixThreads(benchmark::State& state) {
    DirectorBench bench;
    if (!bench.ready) {
        state.SkipWithError("no director");
        return;
    }
    CViewSceneDirector& director = *CViewSceneDirector::GetInstance();
    std::mutex peerLock;
    std::vector<SDirectorEvent> peerRing(kEvents);
    std::uint32_t peerCount = 0;
    double oursP99 = 0.0, peerP99 = 0.0;
    for (auto _ : state) {
        const std::uint64_t posted = director.GetFigures().posted;
        oursP99 += PostFromSixThreads([&](std::uint32_t i) {
            const SDirectorEvent& e = bench.events[i];
            director.PostEvent(e.source, e.data, e.kind);
        });
        if (director.GetFigures().posted - posted != kThreads * kPostsPerThread) {
            state.SkipWithError("posts lost");
            break;
        }
        director.ProcessEvents();
        peerCount = 0;
        peerP99 += PostFromSixThreads([&](std::uint32_t i) {
            std::lock_guard<std::mutex> lock(peerLock);
            peerRing[peerCount++ % kEvents] = bench.events[i];
        });
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0) {
        state.counters["ours_p99_us"] = oursP99 / n;
        state.counters["mutex_p99_us"] = peerP99 / n;
        state.counters["ratio"] = peerP99 / oursP99;
    }
    benchside::AddMachineCounters(state);
}

} // namespace

BENCHMARK(BM_SceneDirectorDrainFullRing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneDirectorPostSixThreads)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();
