// A worker's post -> run -> idle round trip side by side with a condition-variable
// hand-off to a plain thread; and the platform's word wait (a count drained to zero,
// the waiter asleep on the word) beside the same hand-off through a mutex and a
// condition variable. The round trip is what a job pass or a model half must win back
// before splitting pays (the thresholds in the actor job pass and the model channel).
#include "bench/SideBySide.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "source/system/WorkerThreadMgr.h"

#include "engine/core/System.h"
#include "platform/AddressWait.h"
#include "platform/Memory.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <atomic>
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

// A plain thread handed jobs through one word: the poster raises it, the thread runs
// the job and drops it to zero, waking the poster asleep on it.
struct WordHandOffThread {
    std::atomic<std::uint32_t> word{0}; // 0 idle, 1 job, 2 quit
    int runs = 0;
    std::thread worker;

    WordHandOffThread()
        : worker([this] {
              for (;;) {
                  plat::WaitWhileEquals(word, 0, plat::kInfinite);
                  const std::uint32_t v = word.load(std::memory_order_acquire);
                  if (v == 2) return;
                  if (v != 1) continue;
                  Nop(&runs);
                  word.store(0, std::memory_order_release);
                  plat::WakeAllOnWord(word);
              }
          }) {}
    ~WordHandOffThread() {
        word.store(2, std::memory_order_release);
        plat::WakeAllOnWord(word);
        worker.join();
    }
    void RoundTrip() {
        word.store(1, std::memory_order_release);
        plat::WakeAllOnWord(word);
        plat::WaitUntilEquals(word, 0);
    }
};

// 100 round trips of each a step through the word and through the condition variable.
void BM_WordWaitVsConditionVariableRoundTrip(benchmark::State& state) {
    constexpr int kTrips = 100;
    WordHandOffThread ours;
    HandOffThread peerThread;
    benchside::RunPair(
        state, "condvar", kTrips,
        [&] {
            const int before = ours.runs;
            for (int i = 0; i < kTrips; ++i) ours.RoundTrip();
            return ours.runs == before + kTrips;
        },
        [&] {
            const int before = peerThread.runs;
            for (int i = 0; i < kTrips; ++i) peerThread.RoundTrip();
            return peerThread.runs == before + kTrips;
        });
}
BENCHMARK(BM_WordWaitVsConditionVariableRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
