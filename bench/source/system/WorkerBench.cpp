// A worker's post -> run -> idle round trip side by side with a condition-variable
// hand-off to a plain thread. The CPU column shows what the polling wait for idle burns.
#include "bench/SideBySide.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "source/system/WorkerThreadMgr.h"

#include "engine/core/System.h"
#include "platform/Memory.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

void Nop(void* counter) { ++*static_cast<int*>(counter); }

struct Engine {
    static constexpr std::uint64_t kBlock = 8 << 20;
    static constexpr std::uint64_t kHeap = 4 << 20;
    void* block = plat::AllocateProcessBlock(kBlock);
    void* heap = std::aligned_alloc(64, kHeap);
    fzgl::CDX11System* system = nullptr;

    Engine() {
        static const fzgl::S_SYSTEM_CREATE_PARAM kNoFileSystem = {{0, 0, 0, 0, 0, 0}, nullptr};
        system = fzgl::CreateSystemInBlock(block, kBlock, &kNoFileSystem);
        SystemHeap::Instance().Initialize(heap, kHeap);
        CreateWorkerThreadMgr();
    }
    ~Engine() {
        ShutdownWorkerThreadMgr();
        SystemHeap::Reset();
        fzgl::ReleaseRefLocked(system);
        std::free(heap);
        plat::FreeProcessBlock(block, kBlock);
    }
};

// A plain thread woken through a condition variable for each job: the peer.
struct HandOffThread {
    std::mutex mutex;
    std::condition_variable wake, done;
    bool job = false, quit = false;
    int runs = 0;
    std::thread worker;

    HandOffThread()
        : worker([this] {
              std::unique_lock lock(mutex);
              for (;;) {
                  wake.wait(lock, [&] { return job || quit; });
                  if (quit) return;
                  Nop(&runs);
                  job = false;
                  done.notify_one();
              }
          }) {}
    ~HandOffThread() {
        {
            std::lock_guard lock(mutex);
            quit = true;
        }
        wake.notify_one();
        worker.join();
    }
    void RoundTrip() {
        std::unique_lock lock(mutex);
        job = true;
        wake.notify_one();
        done.wait(lock, [&] { return !job; });
    }
};

// 100 round trips of each a step; each side's job must have run every time.
void BM_WorkerVsConditionVariableRoundTrip(benchmark::State& state) {
    constexpr int kTrips = 100;
    Engine engine;
    HandOffThread peerThread;
    int runs = 0;
    benchside::RunPair(
        state, "condvar", kTrips,
        [&] {
            const int before = runs;
            for (int i = 0; i < kTrips; ++i) {
                SubmitWorkerRequest(0, &Nop, "bench", &runs);
                WaitAllWorkersIdle(true);
            }
            return runs == before + kTrips;
        },
        [&] {
            const int before = peerThread.runs;
            for (int i = 0; i < kTrips; ++i) peerThread.RoundTrip();
            return peerThread.runs == before + kTrips;
        });
}
BENCHMARK(BM_WorkerVsConditionVariableRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
