// Effects take nothing from any heap of the program once the system stands: the C
// heap's entry points and the global operator new are wrapped at link time and
// counted, and so is the system heap. Create, step and destroy cycles, at once and
// deferred, and steady frames with every generated effect playing, call none of them;
// afterwards the slots and the general arena are back where they began.
#include "game/effect/EffectSystem.h"

#include "game/render/View.h"
#include "game/render/ViewManager.h"
#include "source/system/SystemHeap.h"
#include "tests/game/effect/EffectTestHeap.h"
#include "tools/datagen/EffectFileWriter.h"
#include "tools/fixtures/EffectDataWriter.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {
std::atomic<bool> g_counting{false};
std::atomic<std::uint64_t> g_calls{0};
void Note() {
    if (g_counting.load(std::memory_order_relaxed)) g_calls.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

extern "C" {
void* __real_malloc(std::size_t);
void* __real_calloc(std::size_t, std::size_t);
void* __real_realloc(void*, std::size_t);
void* __real_aligned_alloc(std::size_t, std::size_t);
int __real_posix_memalign(void**, std::size_t, std::size_t);
void* __real__Znwm(std::size_t);
void* __real__Znam(std::size_t);
void* __real__ZnwmSt11align_val_t(std::size_t, std::align_val_t);
void* __real__ZnwmRKSt9nothrow_t(std::size_t, const std::nothrow_t&);

void* __wrap_malloc(std::size_t n) { Note(); return __real_malloc(n); }
void* __wrap_calloc(std::size_t k, std::size_t n) { Note(); return __real_calloc(k, n); }
void* __wrap_realloc(void* p, std::size_t n) { Note(); return __real_realloc(p, n); }
void* __wrap_aligned_alloc(std::size_t a, std::size_t n) { Note(); return __real_aligned_alloc(a, n); }
int __wrap_posix_memalign(void** p, std::size_t a, std::size_t n) { Note(); return __real_posix_memalign(p, a, n); }
void* __wrap__Znwm(std::size_t n) { Note(); return __real__Znwm(n); }
void* __wrap__Znam(std::size_t n) { Note(); return __real__Znam(n); }
void* __wrap__ZnwmSt11align_val_t(std::size_t n, std::align_val_t a) { Note(); return __real__ZnwmSt11align_val_t(n, a); }
void* __wrap__ZnwmRKSt9nothrow_t(std::size_t n, const std::nothrow_t& t) { Note(); return __real__ZnwmRKSt9nothrow_t(n, t); }
}

namespace {

using Effect::CEffectSystem;

bool g_battleFrame = false;
bool IsBattleFrame() { return g_battleFrame; }

// Counts every heap call between its construction and Stop.
struct HeapCount {
    HeapCount() : systemHeap(SystemHeap::GetAllocationCount()) {
        g_calls.store(0);
        g_counting.store(true);
    }
    void Stop() {
        g_counting.store(false);
        calls = g_calls.load();
        systemHeapCalls = SystemHeap::GetAllocationCount() - systemHeap;
    }
    std::uint64_t systemHeap;
    std::uint64_t calls = 0, systemHeapCalls = 0;
};

Matrix44 At(float x) { return Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, 0, 0, 1}}}; }

class EffectHeapCount : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(effecttest::EnsureSystemHeap());
        std::vector<datagen::EffectSource> sources;
        std::string error;
        ASSERT_TRUE(datagen::ReadEffectSources(OVT_DATAGEN_SOURCES, sources, error)) << error;
        for (const datagen::EffectSource& e : sources) {
            const fixtures::Bytes bytes = fixtures::WriteEffectData(e.desc);
            const auto id = static_cast<std::int32_t>(e.id);
            ASSERT_TRUE(system.SetEffectData(id, bytes.data(), static_cast<std::uint32_t>(bytes.size())));
            ids.push_back(id);
        }
        ASSERT_FALSE(ids.empty());
        // As a scene's start leaves it: every play passes through the admission limits.
        manager.ResetWithDefaultLimits();
        system.AttachActionManager(&manager);
        CEffectSystem::SetBattleFrameQuery(&IsBattleFrame);
        CViewManager::Create();
        CView* view = CViewManager::Get()->GetView(0);
        view->Set(Vector4{0, 150, 500, 1}, Vector4{0, 90, 0, 1}, Vector4{0, 1, 0, 0}, 0.0f, 0.9f, 10.0f, 10000.0f,
                  16.0f / 9.0f, 0);
        // One frame of each kind first: whatever is made on first use belongs to start-up.
        Frame();
        openSlots = system.GetSlotAllocator().GetOpenSlots();
        generalUsed = system.GetGeneralAllocator().GetUsedBytes();
    }
    void TearDown() override {
        CViewManager::Destroy();
        CEffectSystem::SetBattleFrameQuery(nullptr);
        g_battleFrame = false;
        system.AttachActionManager(nullptr);
    }
    // A battle frame's share of the effects on the step thread: stepped, registered and
    // recorded. (The main thread's draw goes through the platform's device calls, which
    // every draw of the program shares; they are not the effects' own.)
    void Frame() {
        g_battleFrame = false;
        system.UpdateEffects();
        system.RecordEffectPasses(0);
        system.TickEffectReleases();
    }

    fixtures::NullGraphics rig{64ull << 20};
    Effect::CActionEffectManager manager;
    effecttest::SRunningEffectSystem running;
    CEffectSystem& system = running.Get();
    std::vector<std::int32_t> ids;
    std::uint32_t openSlots = 0;
    std::uint64_t generalUsed = 0;
};

// 100,000 effects through the actors' road: played (every other one while the battle
// frame runs, so it is made unbound and its operations wait in the queues), moved,
// stepped, stopped at once and let go after its countdown.
TEST_F(EffectHeapCount, ACreateStepDestroyCycleTakesNothingFromAnyHeap) {
    constexpr std::uint32_t kCycles = 100000;
    std::uint32_t refused = 0, unfound = 0;
    HeapCount count;
    for (std::uint32_t i = 0; i < kCycles; ++i) {
        g_battleFrame = (i & 1) != 0;
        const std::uint32_t word = manager.PlayWithMatrix(ids[i % ids.size()], At(float(i % 50)), 1, 0);
        Effect::SActionEffectRecord* record = word != 0 ? manager.FindByWord(word) : nullptr;
        if (record == nullptr) {
            ++refused;
            continue;
        }
        manager.MoveByHandle(&record->handle, At(float(i % 50) + 1));
        g_battleFrame = false;
        system.UpdateEffects();
        if (i % 64 == 0) system.RecordEffectPasses(0);
        if ((record = manager.FindByWord(word)) != nullptr)
            manager.Stop(&record->handle, true);
        else
            ++unfound;
        for (int k = 0; k < 4; ++k) {
            system.TickEffectReleases();
            system.UpdateEffects();
        }
    }
    count.Stop();
    EXPECT_EQ(count.calls, 0u) << "C heap and operator new calls";
    EXPECT_EQ(count.systemHeapCalls, 0u);
    EXPECT_EQ(refused, 0u);
    EXPECT_EQ(unfound, 0u);
    EXPECT_EQ(system.GetCounts().deferred, kCycles / 2) << "every other one made unbound";
    EXPECT_EQ(system.GetCounts().retired, kCycles);
    EXPECT_EQ(system.CountInstances(), 0u);
    EXPECT_EQ(system.GetSlotAllocator().GetOpenSlots(), openSlots);
    EXPECT_EQ(system.GetGeneralAllocator().GetUsedBytes(), generalUsed);
}

// A play made unbound while the battle frame runs, with a move queued for it, finds no
// free slot at the next update: the instance is given up, and its queued move with it,
// not replayed on the freed instance.
TEST_F(EffectHeapCount, AnUnboundPlayWithoutASlotTakesItsQueuedOperationsAlong) {
    while (system.GetSlotAllocator().OpenSlot()) {
    }
    g_battleFrame = true;
    const std::uint32_t word = manager.PlayWithMatrix(ids[0], At(1.0f), 1, 0);
    ASSERT_NE(word, 0u);
    Effect::SActionEffectRecord* record = manager.FindByWord(word);
    ASSERT_NE(record, nullptr);
    manager.MoveByHandle(&record->handle, At(2.0f));
    const std::uint32_t replayed = system.GetSecondOperationQueue().GetReplayedCount();
    Frame();
    EXPECT_EQ(system.GetSecondOperationQueue().GetReplayedCount(), replayed) << "nothing replayed on the given-up instance";
    EXPECT_EQ(system.CountInstances(), 0u);
    system.GetSlotAllocator().ResetSlots();
}

// Every generated effect playing at once through ten seconds of battle frames.
TEST_F(EffectHeapCount, SteadyFramesWithEveryEffectPlayingTakeNothing) {
    std::vector<std::uint32_t> words;
    for (std::int32_t id : ids) words.push_back(manager.PlayWithMatrix(id, At(float(id % 7) * 10), 1, 0));
    Frame();
    const std::uint32_t playing = system.CountInstances();
    ASSERT_EQ(playing, ids.size());
    HeapCount count;
    for (int frame = 0; frame < 600; ++frame) {
        for (std::size_t k = 0; k < words.size(); ++k)
            if (Effect::SActionEffectRecord* record = manager.FindByWord(words[k]))
                manager.MoveByHandle(&record->handle, At(float(frame % 30) + float(k)));
        Frame();
    }
    count.Stop();
    EXPECT_EQ(count.calls, 0u) << "C heap and operator new calls";
    EXPECT_EQ(count.systemHeapCalls, 0u);
    EXPECT_GT(system.GetCounts().liveObjects, 0u) << "the looping ones stepped to the end";
    for (std::uint32_t w : words)
        if (Effect::SActionEffectRecord* record = manager.FindByWord(w)) manager.Stop(&record->handle, true);
    for (int k = 0; k < 4; ++k) Frame();
    EXPECT_EQ(system.CountInstances(), 0u);
    EXPECT_EQ(system.GetSlotAllocator().GetOpenSlots(), openSlots);
    EXPECT_EQ(system.GetGeneralAllocator().GetUsedBytes(), generalUsed);
}

} // namespace
