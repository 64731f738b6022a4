// The effect channel: groups, kicks, busy counts, the worker's thread, and four
// channels filling one display list frame.
#include "engine/effect/data/EffectContainer.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/data/ParticleBlock.h"
#include "engine/effect/draw/EffectChannel.h"
#include "engine/effect/draw/EffectDisplayList.h"
#include "engine/effect/draw/EffectSystem.h"
#include "engine/effect/element/BlockAllocator.h"
#include "engine/effect/element/ElementRecord.h"
#include "engine/effect/emit/EffectRandom.h"
#include "engine/effect/emit/ParticleEmitter.h"
#include "engine/model/ClothChannel.h"
#include "engine/model/ModelObjectChannel.h"
#include "platform/Thread.h"
#include "tests/engine/effect/EffectTestDevice.h"
#include "tests/engine/effect/EffectTestRig.h"
#include "tools/fixtures/EffectElementWriter.h"
#include "tools/fixtures/EffectEmitterWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace fzgl;

// A unit that records what the worker did to it and on which thread.
struct ChannelProbeUnit {
    std::atomic<std::uint32_t> advances{0};
    std::atomic<std::uint32_t> builds{0};
    std::atomic<std::uint32_t> registers{0};
    std::atomic<std::uint32_t> thread{0};
    std::atomic<std::uint32_t> foreignThreads{0}; // runs on another thread than the first
    float timeSum = 0.0f;
    alignas(16) std::uint8_t item[16] = {};
};

void ChannelNoteThread(ChannelProbeUnit* u) {
    const std::uint32_t self = plat::GetCurrentThreadId();
    std::uint32_t seen = 0;
    if (!u->thread.compare_exchange_strong(seen, self) && seen != self) u->foreignThreads.fetch_add(1);
}
void ChannelProbeAdvance(void* unit, float time) {
    auto* u = static_cast<ChannelProbeUnit*>(unit);
    ChannelNoteThread(u);
    u->timeSum += time;
    u->advances.fetch_add(1);
}
void ChannelProbeBuild(void* unit, IEffectEngine* engine, CEffectCamera*) {
    auto* u = static_cast<ChannelProbeUnit*>(unit);
    ChannelNoteThread(u);
    u->builds.fetch_add(1);
    engine->Register(u->item, 0.5f);
}
void ChannelProbeRegister(void* effect, IEffectEngine* engine, CEffectCamera*, CDX11EffectDisplayList*) {
    auto* u = static_cast<ChannelProbeUnit*>(effect);
    ChannelNoteThread(u);
    u->registers.fetch_add(1);
    engine->Register(u->item, 0.5f);
}
std::uint64_t ChannelProbeContext(void*) { return 0; }
const S_EFFECT_UNIT_OPERATIONS kChannelProbe{&ChannelProbeAdvance, &ChannelProbeBuild, &ChannelProbeRegister, &ChannelProbeContext};

// n 1, f 100, looking down -z.
S_CAMERA ChannelTestView() {
    CCamera c;
    c.Set(Vector4{0, 0, 0, 1}, Vector4{0, 0, -1, 1}, Vector4{0, 1, 0, 0}, 0.0f, 1.5707964f, 1.0f, 100.0f, 1.0f, 0);
    c.Update(true, true);
    return c;
}

class EffectChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        system = CEffectSystem::Create(device.gfx, &settings, &heap.heap);
        ASSERT_NE(system, nullptr);
        config.operations = &kChannelProbe;
    }
    void TearDown() override {
        if (system != nullptr) ReleaseRefLocked(system);
    }
    CEffectChannel* Make() { return CEffectChannel::Create(&heap.heap, system, config); }

    effecttest::SEffectTestDevice device;
    effecttest::EffectHeap heap{8u << 20};
    S_EFFECT_SYSTEM_SETTINGS settings{};
    CEffectSystem* system = nullptr;
    EffectChannelConfig config;
};

TEST_F(EffectChannelTest, MadeOnlyForAnEffectSystemAndReleasedWhileStillGated) {
    EXPECT_EQ(CEffectChannel::Create(&heap.heap, nullptr, config), nullptr);
    const std::uint32_t used = heap.Used();
    CEffectChannel* channel = Make();
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(system->m_refCount, 2u) << "the channel holds the effect system";
    EXPECT_NE(channel->WorkerThreadId(), 0u);
    channel->Release(); // the worker never ran a group
    EXPECT_EQ(system->m_refCount, 1u);
    EXPECT_EQ(heap.Used(), used);
}

// Advance entries run on the worker, in sub-steps or one step; every counted unit gives
// its busy count back, a sub-step count of 0 included; draw work in a group without
// display list is dropped and the group finishes no frame.
TEST_F(EffectChannelTest, AdvanceGroupRunsOnTheWorkerAndReleasesEveryBusyCount) {
    CEffectChannel* channel = Make();
    ASSERT_NE(channel, nullptr);
    ChannelProbeUnit one, three, none, drawn;
    // Unkicked, so the worker sleeps while the producer queues.
    channel->BeginGroup(nullptr, false);
    channel->PostAdvance(&one, 0.5f, kEffectEntryAdvance);
    channel->PostAdvance(&three, 0.25f, kEffectEntrySubSteps, 3);
    channel->PostAdvance(&none, 1.0f, kEffectEntrySubSteps, 0);
    channel->PostAdvance(&drawn, 1.0f, kEffectEntryAdvance | kEffectEntryOperate);
    channel->PostRegister(&drawn);
    EXPECT_EQ(system->m_busyUnits.load(), 4u) << "raised by the producer as it queues";
    channel->EndGroup();
    channel->WaitIdle();
    EXPECT_EQ(system->m_busyUnits.load(), 0u);
    EXPECT_EQ(one.advances.load(), 1u);
    EXPECT_FLOAT_EQ(one.timeSum, 0.5f);
    EXPECT_EQ(three.advances.load(), 3u);
    EXPECT_FLOAT_EQ(three.timeSum, 0.75f);
    EXPECT_EQ(none.advances.load(), 0u);
    EXPECT_EQ(drawn.advances.load(), 1u);
    EXPECT_EQ(drawn.builds.load() + drawn.registers.load(), 0u) << "no display list, no draw work";
    for (const ChannelProbeUnit* u : {&one, &three, &drawn}) {
        EXPECT_EQ(u->thread.load(), channel->WorkerThreadId());
        EXPECT_NE(u->thread.load(), plat::GetCurrentThreadId());
    }
    EXPECT_EQ(channel->RanGroups(), 1u);
    channel->Release();
}

// One kick a group however often the pushers try; a group opened without a kick waits
// for its end; two groups in a row both run with the worker woken once.
TEST_F(EffectChannelTest, KicksRaisePendingGroupsOncePerGroup) {
    CEffectChannel* channel = Make();
    ASSERT_NE(channel, nullptr);
    ChannelProbeUnit u;
    channel->BeginGroup(nullptr, true);
    EXPECT_EQ(channel->PendingGroups(), 1u);
    channel->PostAdvance(&u, 1.0f, kEffectEntryAdvance);
    channel->EndGroup(); // kicks only when not kicked yet
    channel->WaitIdle();
    EXPECT_EQ(channel->PendingGroups(), 0u);

    channel->BeginGroup(nullptr, false);
    channel->PostAdvance(&u, 1.0f, kEffectEntryAdvance);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(channel->PendingGroups(), 0u);
    EXPECT_EQ(u.advances.load(), 1u) << "an unkicked group waits";
    channel->EndGroup();
    channel->WaitIdle();
    EXPECT_EQ(u.advances.load(), 2u);

    for (int g = 0; g < 2; ++g) {
        channel->BeginGroup(nullptr, true);
        channel->PostAdvance(&u, 1.0f, kEffectEntryAdvance);
        channel->EndGroup();
    }
    channel->WaitIdle();
    EXPECT_EQ(u.advances.load(), 4u);
    EXPECT_EQ(channel->RanGroups(), 4u);
    EXPECT_EQ(u.foreignThreads.load(), 0u);
    channel->Release();
}

// Another thread waiting for the channel while its producer holds entries in a group
// not kicked yet sleeps until the kick has run the group: it spends next to no
// processor time over the wait.
TEST_F(EffectChannelTest, ThreadsWaitingForAGroupNotKickedYetSleepUntilItRuns) {
    CEffectChannel* channel = Make();
    ASSERT_NE(channel, nullptr);
    ChannelProbeUnit u;
    channel->BeginGroup(nullptr, false);
    channel->PostAdvance(&u, 1.0f, kEffectEntryAdvance);
    std::atomic<bool> idle{false};
    double waitCpuMs = 0.0;
    std::thread waiter([&] {
        timespec before{}, after{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
        channel->WaitIdle();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
        waitCpuMs = (after.tv_sec - before.tv_sec) * 1e3 + (after.tv_nsec - before.tv_nsec) / 1e6;
        idle = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(idle.load()) << "the group has not run";
    channel->EndGroup();
    waiter.join();
    EXPECT_EQ(u.advances.load(), 1u);
    EXPECT_LT(waitCpuMs, 30.0);
    channel->Release();
}

// The processor time another thread of this process has used, read through its kernel
// id (the clock id the C library makes for a thread: the id negated, shifted, per-thread
// scheduler clock).
double ThreadCpuMs(std::uint32_t tid) {
    const clockid_t clock = static_cast<clockid_t>((~static_cast<std::int32_t>(tid)) * 8 | 6);
    timespec t{};
    if (clock_gettime(clock, &t) != 0) return -1.0;
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// A worker inside a kicked group with nothing queued sleeps rather than spins: it spends
// next to no processor time until the next entry.
TEST_F(EffectChannelTest, AWorkerWaitingInsideAnOpenGroupWithNothingQueuedSleeps) {
    config.queueCapacity = 2;
    CEffectChannel* channel = Make();
    ASSERT_NE(channel, nullptr);
    const std::uint32_t worker = channel->WorkerThreadId();
    ChannelProbeUnit u;
    channel->BeginGroup(nullptr, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the worker has taken the group's start
    const double before = ThreadCpuMs(worker);
    ASSERT_GE(before, 0.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const double waited = ThreadCpuMs(worker) - before;
    EXPECT_LT(waited, 30.0) << "the worker spun on an empty queue for " << waited << " ms of 300";
    channel->PostAdvance(&u, 1.0f, kEffectEntryAdvance);
    channel->EndGroup();
    channel->WaitIdle();
    EXPECT_EQ(u.advances.load(), 1u);
    channel->Release();
}

// Held while set: a unit whose advance keeps the worker busy, so its queue fills.
std::atomic<bool> g_channelAdvanceHeld{false};
void ChannelHeldAdvance(void* unit, float time) {
    while (g_channelAdvanceHeld.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ChannelProbeAdvance(unit, time);
}
const S_EFFECT_UNIT_OPERATIONS kChannelHeld{&ChannelHeldAdvance, &ChannelProbeBuild, &ChannelProbeRegister, &ChannelProbeContext};

TEST_F(EffectChannelTest, AProducerHeldByAFullQueueSleepsUntilTheWorkerTakesAnEntry) {
    config.queueCapacity = 2;
    config.operations = &kChannelHeld;
    CEffectChannel* channel = Make();
    ASSERT_NE(channel, nullptr);
    ChannelProbeUnit u;
    g_channelAdvanceHeld = true;
    // The worker takes what the ring holds in one batch, so it may hold two advances in
    // hand while the first is held: at most two in hand and two in the ring get posted.
    constexpr int kPosts = 8;
    std::atomic<int> posted{0};
    double heldCpuMs = 0.0;
    std::thread producer([&] {
        timespec a{}, b{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
        channel->BeginGroup(nullptr, true);
        for (int i = 0; i < kPosts; ++i, ++posted) channel->PostAdvance(&u, 1.0f, kEffectEntryAdvance);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
        heldCpuMs = (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6;
        channel->EndGroup();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int postedWhileHeld = posted.load();
    EXPECT_GE(postedWhileHeld, 2) << "the ring takes its two entries";
    EXPECT_LE(postedWhileHeld, 4) << "the entries past the ring and the worker's hand wait for room";
    g_channelAdvanceHeld = false;
    producer.join();
    channel->WaitIdle();
    EXPECT_EQ(u.advances.load(), static_cast<std::uint32_t>(kPosts));
    EXPECT_EQ(system->m_busyUnits.load(), 0u);
    EXPECT_LT(heldCpuMs, 30.0) << "the producer spun on a full queue";
    channel->Release();
}

// A full queue holds the producer until the worker takes entries; nothing is lost.
TEST_F(EffectChannelTest, FullQueueHoldsTheProducerAndLosesNothing) {
    config.queueCapacity = 4;
    CEffectChannel* channel = Make();
    ASSERT_NE(channel, nullptr);
    ChannelProbeUnit u;
    channel->BeginGroup(nullptr, false);
    for (int i = 0; i < 100; ++i) channel->PostAdvance(&u, 1.0f, kEffectEntryAdvance);
    channel->EndGroup();
    channel->WaitIdle();
    EXPECT_EQ(u.advances.load(), 100u);
    EXPECT_EQ(system->m_busyUnits.load(), 0u);
    channel->Release();
}

// Four channels fill one frame of a display list; the frame is registered only when the
// last of them ends its group, holding every channel's entries.
TEST_F(EffectChannelTest, FourChannelsFillOneFrameAndTheLastEndsIt) {
    CDX11EffectDisplayList* list = CDX11EffectDisplayList::Create(device.gfx, 16, 64, 64, 2, &heap.heap, nullptr);
    ASSERT_NE(list, nullptr);
    CEffectChannel* channels[4] = {};
    for (CEffectChannel*& c : channels) ASSERT_NE(c = Make(), nullptr);
    const S_CAMERA view = ChannelTestView();
    ASSERT_TRUE(list->BeginFrame(4, &view, nullptr, nullptr));
    ChannelProbeUnit units[4][3];
    for (std::uint32_t c = 0; c < 3; ++c) {
        channels[c]->BeginGroup(list, true);
        for (ChannelProbeUnit& u : units[c]) channels[c]->PostRegister(&u);
        channels[c]->PostAdvance(&units[c][0], 1.0f, kEffectEntryOperate);
        channels[c]->EndGroup();
    }
    for (std::uint32_t c = 0; c < 3; ++c) channels[c]->WaitIdle();
    EXPECT_EQ(list->CurrentFrame().state.load(), kEffectFrameRegistering) << "one channel still fills it";
    channels[3]->BeginGroup(list, true);
    channels[3]->EndGroup();
    channels[3]->WaitIdle();
    EXPECT_EQ(list->WaitFrameRegistered(), kEffectFrameRegistered);
    EXPECT_EQ(list->m_usedEntries, 12u);
    for (std::uint32_t c = 0; c < 3; ++c) {
        EXPECT_EQ(units[c][0].builds.load(), 1u);
        for (const ChannelProbeUnit& u : units[c]) {
            EXPECT_EQ(u.registers.load(), 1u);
            EXPECT_EQ(u.thread.load(), channels[c]->WorkerThreadId());
        }
    }
    for (CEffectChannel* c : channels) c->Release();
    list->Draw();
    ReleaseRefLocked(list);
}

// A worker keeps its insertions and files them in batches: a group registering more
// than a batch (and more than its ring holds) files every one of them, in the frame the
// group fills, before the frame ends.
TEST_F(EffectChannelTest, AGroupOfMoreInsertionsThanABatchFilesEveryOne) {
    constexpr std::uint32_t kUnits = 600;
    CDX11EffectDisplayList* list = CDX11EffectDisplayList::Create(device.gfx, 16, 1024, 64, 2, &heap.heap, nullptr);
    ASSERT_NE(list, nullptr);
    CEffectChannel* channel = Make();
    ASSERT_NE(channel, nullptr);
    const S_CAMERA view = ChannelTestView();
    ASSERT_TRUE(list->BeginFrame(1, &view, nullptr, nullptr));
    std::vector<ChannelProbeUnit> units(kUnits);
    channel->BeginGroup(list, true);
    for (ChannelProbeUnit& u : units) channel->PostRegister(&u);
    channel->EndGroup();
    channel->WaitIdle();
    EXPECT_EQ(list->WaitFrameRegistered(), kEffectFrameRegistered);
    EXPECT_EQ(list->m_usedEntries, kUnits);
    channel->Release();
    list->Draw();
    ReleaseRefLocked(list);
}

// One producer feeding four channels an update group and a draw group a frame: no lost
// or doubled entry, every unit run only by its own channel's worker, no hang.
TEST_F(EffectChannelTest, ThreadsFourChannelsFedByOneProducer) {
    constexpr std::uint32_t kFrames = 10000, kUnits = 16;
    CDX11EffectDisplayList* list = CDX11EffectDisplayList::Create(device.gfx, 16, 64, 64, 2, &heap.heap, nullptr);
    ASSERT_NE(list, nullptr);
    CEffectChannel* channels[4] = {};
    for (CEffectChannel*& c : channels) ASSERT_NE(c = Make(), nullptr);
    ChannelProbeUnit units[kUnits];
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done.load()) {
            ADD_FAILURE() << "the channels hung";
            std::abort();
        }
    });
    const S_CAMERA view = ChannelTestView();
    for (std::uint32_t f = 0; f < kFrames; ++f) {
        for (CEffectChannel* c : channels) c->BeginGroup(nullptr, true);
        for (std::uint32_t i = 0; i < kUnits; ++i) channels[i % 4]->PostAdvance(&units[i], 1.0f, kEffectEntrySubSteps, 2);
        for (CEffectChannel* c : channels) c->EndGroup();
        for (CEffectChannel* c : channels) c->WaitIdle();
        ASSERT_EQ(system->m_busyUnits.load(), 0u);
        ASSERT_TRUE(list->BeginFrame(4, &view, nullptr, nullptr));
        for (CEffectChannel* c : channels) c->BeginGroup(list, true);
        for (std::uint32_t i = 0; i < kUnits; ++i) channels[i % 4]->PostRegister(&units[i]);
        for (CEffectChannel* c : channels) c->EndGroup();
        ASSERT_EQ(list->WaitFrameRegistered(), kEffectFrameRegistered);
        ASSERT_EQ(list->m_usedEntries, kUnits);
        list->Draw();
        for (CEffectChannel* c : channels) c->WaitIdle();
    }
    done.store(true);
    watchdog.join();
    for (std::uint32_t i = 0; i < kUnits; ++i) {
        EXPECT_EQ(units[i].advances.load(), 2 * kFrames);
        EXPECT_EQ(units[i].registers.load(), kFrames);
        EXPECT_EQ(units[i].foreignThreads.load(), 0u);
        EXPECT_EQ(units[i].thread.load(), channels[i % 4]->WorkerThreadId());
    }
    for (CEffectChannel* c : channels) {
        EXPECT_EQ(c->RanGroups(), 2u * kFrames);
#if !defined(__SANITIZE_THREAD__)
        // Within three quarters of the reservation (the race checker's runtime runs its
        // own deep frames on every thread, so only the other builds measure ours).
        EXPECT_GT(c->StackHighWater(), 0u);
        EXPECT_LT(c->StackHighWater(), CEffectChannel::kWorkerStackBytes * 3 / 4);
#endif
        c->Release();
    }
    ReleaseRefLocked(list);
}

// An effect stepped on a channel, and how long its worker dawdles before each step in
// the run being timed (0: not at all).
struct TimedEffectUnit {
    CEffectContainer* container = nullptr;
    std::uint32_t index = 0, steps = 0, run = 0;
};
void TimedEffectAdvance(void* unit, float time) {
    auto* u = static_cast<TimedEffectUnit*>(unit);
    const std::uint32_t pause = u->run == 0 ? 0u : (u->index * 7u + u->steps * (u->run * 5u + 3u)) % 4u;
    if (pause != 0) std::this_thread::sleep_for(std::chrono::microseconds(pause * 40));
    ++u->steps;
    u->container->Step(time);
}
void TimedEffectBuild(void*, IEffectEngine*, CEffectCamera*) {}
void TimedEffectRegister(void*, IEffectEngine*, CEffectCamera*, CDX11EffectDisplayList*) {}
const S_EFFECT_UNIT_OPERATIONS kTimedEffect{&TimedEffectAdvance, &TimedEffectBuild, &TimedEffectRegister,
                                            &ChannelProbeContext};

// A sphere emitter whose source spawns a random count each step, into 64 sprites: every
// step draws the count, the spawn points and the sprites' cells.
std::vector<std::uint8_t> SparkingEffectData() {
    fixtures::ParticleEmitterDesc e;
    e.rate = 90.0f;
    e.shape.kind = 0;
    e.flags |= emitter::kFlagSpread;
    fixtures::EmissionSourceDesc source;
    source.rate = fixtures::ScalarRandomRangeCode(1.0f, 1.0f);
    e.sources.push_back(source);
    fixtures::EffectDataDesc desc;
    desc.containers.push_back(fixtures::MakeEffectContainer(1));
    fixtures::ParticleBlockDesc& block = desc.containers[0].children[0].block;
    block.items[0].push_back(fixtures::MakeParticleEmitter(e));
    block.items[2].push_back(fixtures::MakeParticleElement(fixtures::MakeAtlasSpriteDesc(64)));
    return fixtures::WriteEffectData(desc);
}

// The same effects, made from the same shared state and stepped on the four channels the
// same steps, spawn the same particles whatever the workers' timing: each effect draws
// its own numbers, not whichever the other workers left on the shared generator.
TEST_F(EffectChannelTest, ThreadsTheSameStepsOnFourChannelsSpawnTheSameParticlesWhateverTheTiming) {
    constexpr std::uint32_t kEffects = 8, kFrames = 40, kRuns = 3;
    config.operations = &kTimedEffect;
    CEffectChannel* channels[4] = {};
    for (CEffectChannel*& c : channels) ASSERT_NE(c = Make(), nullptr);
    const std::vector<std::uint8_t> bytes = SparkingEffectData();
    std::vector<std::vector<std::uint8_t>> spawned[kRuns];
    // The noise tables reseed the shared generator when the first load builds them: built
    // before, as a program's effect system has them, so that every run starts alike.
    SeedNoiseValueTable(0);
    SeedNoiseVectorTable(0);
    for (std::uint32_t run = 0; run < kRuns; ++run) {
        SeedEffectRandom(99);
        std::vector<std::unique_ptr<effecttest::PlayedEffect>> effects;
        TimedEffectUnit units[kEffects];
        for (std::uint32_t i = 0; i < kEffects; ++i) {
            effects.push_back(std::make_unique<effecttest::PlayedEffect>(bytes));
            ASSERT_NE(effects.back()->object, nullptr);
            units[i] = TimedEffectUnit{&effects.back()->object->Container(0), i, 0, run};
        }
        for (std::uint32_t f = 0; f < kFrames; ++f) {
            for (CEffectChannel* c : channels) c->BeginGroup(nullptr, true);
            for (std::uint32_t i = 0; i < kEffects; ++i) channels[i % 4]->PostAdvance(&units[i], 1.0f / 60.0f, kEffectEntryAdvance);
            for (CEffectChannel* c : channels) c->EndGroup();
            for (CEffectChannel* c : channels) c->WaitIdle();
        }
        for (auto& effect : effects) {
            // Every live sprite's attributes past its pool links.
            std::vector<std::uint8_t> particles;
            std::uint8_t* sprites = BlockItem(effect->Block(), kElementTable, 0);
            for (SPoolBlock* b = ElementFirstBlock(sprites); b; b = b->next)
                for (std::uint8_t* q = b->firstLive; q; q = ParticleLinks(q)->next)
                    particles.insert(particles.end(), q + 32, q + 128);
            EXPECT_FALSE(particles.empty());
            spawned[run].push_back(std::move(particles));
        }
    }
    for (std::uint32_t run = 1; run < kRuns; ++run)
        for (std::uint32_t i = 0; i < kEffects; ++i)
            EXPECT_EQ(spawned[run][i], spawned[0][i]) << "effect " << i << " on channel " << i % 4 << ", run " << run;
    // Two effects made one after the other draw different numbers, not one copy.
    EXPECT_NE(spawned[0][0], spawned[0][4]);
    for (CEffectChannel* c : channels) c->Release();
}

// A unit registered on a channel after a pause that differs from run to run.
struct LaneProbeUnit {
    alignas(16) std::uint8_t item[16] = {};
    std::uint32_t index = 0, run = 0;
};
void LaneProbeRegister(void* effect, IEffectEngine* engine, CEffectCamera*, CDX11EffectDisplayList*) {
    auto* u = static_cast<LaneProbeUnit*>(effect);
    const std::uint32_t pause = (u->index * 5u + u->run * 3u) % 4u;
    if (pause != 0) std::this_thread::sleep_for(std::chrono::microseconds(pause * 50));
    engine->Register(u->item, 0.5f);
}
const S_EFFECT_UNIT_OPERATIONS kLaneProbe{&TimedEffectAdvance, &TimedEffectBuild, &LaneProbeRegister,
                                          &ChannelProbeContext};

// Four channels filing the same depth bucket of one frame meet in their timing's order;
// the frame keeps them in the channels' order, each channel's in its own, every run.
TEST_F(EffectChannelTest, ThreadsFourChannelsFileOneBucketInTheSameOrderWhateverTheTiming) {
    constexpr std::uint32_t kUnits = 12, kRuns = 4;
    CDX11EffectDisplayList* list = CDX11EffectDisplayList::Create(device.gfx, 16, 64, 64, 2, &heap.heap, nullptr);
    ASSERT_NE(list, nullptr);
    config.operations = &kLaneProbe;
    CEffectChannel* channels[4] = {};
    for (std::uint32_t c = 0; c < 4; ++c) {
        config.lane = c;
        ASSERT_NE(channels[c] = Make(), nullptr);
    }
    const S_CAMERA view = ChannelTestView();
    LaneProbeUnit units[kUnits];
    for (std::uint32_t i = 0; i < kUnits; ++i) units[i].index = i;
    std::vector<std::uint32_t> orders[kRuns];
    for (std::uint32_t run = 0; run < kRuns; ++run) {
        for (LaneProbeUnit& u : units) u.run = run;
        ASSERT_TRUE(list->BeginFrame(4, &view, nullptr, nullptr));
        for (CEffectChannel* c : channels) c->BeginGroup(list, true);
        for (std::uint32_t i = 0; i < kUnits; ++i) channels[i % 4]->PostRegister(&units[i]);
        for (CEffectChannel* c : channels) c->EndGroup();
        ASSERT_EQ(list->WaitFrameRegistered(), kEffectFrameRegistered);
        for (std::uint32_t b = 0; b < list->m_bucketCount; ++b)
            for (const S_EFFECT_NODE* n = list->m_buckets[b]; n != nullptr; n = n->next)
                for (std::uint32_t i = 0; i < kUnits; ++i)
                    if (n->item == units[i].item) orders[run].push_back(i);
        ASSERT_EQ(orders[run].size(), kUnits);
        list->Draw();
        for (CEffectChannel* c : channels) c->WaitIdle();
    }
    // Lane by lane, each lane's entries as its bucket always held them: last filed first.
    EXPECT_EQ(orders[0], (std::vector<std::uint32_t>{8, 4, 0, 9, 5, 1, 10, 6, 2, 11, 7, 3}));
    for (std::uint32_t run = 1; run < kRuns; ++run) EXPECT_EQ(orders[run], orders[0]) << "run " << run;
    for (CEffectChannel* c : channels) c->Release();
    ReleaseRefLocked(list);
}

// A cloth set the model channels hand on: plain counts, so the race checker sees that
// the hand-overs order each set's steps; the thread of the last step.
struct ThreadedClothProbe {
    std::uint32_t steps = 0;
    std::uint32_t thread = 0;
};
void ThreadedClothStep(CClothObjectSet* set, std::uint32_t, float, S_CLOTH_WORKER_ARENA*) {
    auto* probe = reinterpret_cast<ThreadedClothProbe*>(set);
    ++probe->steps;
    probe->thread = plat::GetCurrentThreadId();
}

void WriteClothCommand(ModelCommandHalf* half, const void* set) {
    std::uint8_t* command = half->buffer + half->used.load(std::memory_order_relaxed);
    std::memset(command, 0, kModelCommandHeadBytes + 16);
    command[kModelCommandCodeOffset] = 13;
    const std::uint64_t word = reinterpret_cast<std::uintptr_t>(set);
    const float step = 1.0f / 60.0f;
    std::memcpy(command + kModelCommandHeadBytes, &word, 8);
    std::memcpy(command + kModelCommandHeadBytes + 8, &step, 4);
    half->used.fetch_add(kModelCommandHeadBytes + 16, std::memory_order_relaxed);
    half->count.fetch_add(1, std::memory_order_relaxed);
}

// The battle's threads together: a recording thread hands three model channels a
// half a frame whose commands post cloth sets to the four cloth workers, while the
// stepping thread feeds four effect channels. Every set is stepped once a frame, only
// by cloth workers, none on a poster; no effect entry is lost or doubled; a frame that
// takes 10 s is a hang.
TEST_F(EffectChannelTest, ThreadsModelChannelsPostClothBesideTheEffectChannels) {
    constexpr std::uint32_t kFrames = 10000, kUnits = 16, kModels = 3, kSetsPerModel = 4;
    InstallClothStep(&ThreadedClothStep);
    CClothChannel* cloth = CClothChannel::Create(1200, 4, 3);
    ASSERT_NE(cloth, nullptr);
    ASSERT_EQ(cloth->WorkerCount(), 4u);
    ModelChannelConfig modelConfig;
    modelConfig.stackSize = 0x10000;
    modelConfig.priorityIndex = 4;
    CModelObjectChannel* models[kModels] = {};
    for (CModelObjectChannel*& m : models)
        ASSERT_NE(m = CModelObjectChannel::Create(ModelCommandBudget::ForModels(400), cloth, modelConfig, nullptr), nullptr);
    cloth->Release(); // the model channels hold it
    CEffectChannel* channels[4] = {};
    for (CEffectChannel*& c : channels) ASSERT_NE(c = Make(), nullptr);
    ThreadedClothProbe sets[kModels][kSetsPerModel];
    ChannelProbeUnit units[kUnits];
    std::atomic<std::uint32_t> modelFrames{0}, effectFrames{0};
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        std::uint32_t lastModel = 0, lastEffect = 0;
        auto since = std::chrono::steady_clock::now();
        while (!done.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const std::uint32_t m = modelFrames.load(), e = effectFrames.load();
            if (m != lastModel || e != lastEffect) {
                lastModel = m;
                lastEffect = e;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > std::chrono::seconds(10)) {
                ADD_FAILURE() << "no frame for 10 s: model frame " << m << ", effect frame " << e;
                std::abort();
            }
        }
    });
    std::thread recorder([&] {
        for (std::uint32_t f = 0; f < kFrames; ++f) {
            for (std::uint32_t m = 0; m < kModels; ++m) {
                for (ThreadedClothProbe& set : sets[m]) WriteClothCommand(models[m]->WriteHalf(), &set);
                models[m]->SwapAndSignal();
            }
            modelFrames.fetch_add(1);
        }
        // Two more hand-overs: the last written halves run, then their cloth is waited for.
        for (int i = 0; i < 2; ++i)
            for (CModelObjectChannel* m : models) m->SwapAndSignal();
    });
    for (std::uint32_t f = 0; f < kFrames; ++f) {
        for (CEffectChannel* c : channels) c->BeginGroup(nullptr, true);
        for (std::uint32_t i = 0; i < kUnits; ++i) channels[i % 4]->PostAdvance(&units[i], 1.0f, kEffectEntryAdvance);
        for (CEffectChannel* c : channels) c->EndGroup();
        for (CEffectChannel* c : channels) c->WaitIdle();
        effectFrames.fetch_add(1);
    }
    recorder.join();
    done.store(true);
    watchdog.join();
    std::uint32_t clothWorkers[4];
    for (std::uint32_t i = 0; i < 4; ++i) clothWorkers[i] = cloth->WorkerThreadId(i);
    for (std::uint32_t m = 0; m < kModels; ++m) {
        EXPECT_EQ(models[m]->ExecutedCommands(), std::uint64_t{kFrames} * kSetsPerModel);
        EXPECT_EQ(models[m]->PostedClothJobs(), std::uint64_t{kFrames} * kSetsPerModel);
        for (const ThreadedClothProbe& set : sets[m]) {
            EXPECT_EQ(set.steps, kFrames);
            EXPECT_NE(std::find(std::begin(clothWorkers), std::end(clothWorkers), set.thread), std::end(clothWorkers))
                << "stepped on thread " << set.thread << ", not a cloth worker";
        }
    }
    EXPECT_EQ(cloth->CompletedJobs(), std::uint64_t{kFrames} * kModels * kSetsPerModel);
    EXPECT_EQ(cloth->PosterJobs(), 0u);
    for (std::uint32_t i = 0; i < kUnits; ++i) {
        EXPECT_EQ(units[i].advances.load(), kFrames);
        EXPECT_EQ(units[i].thread.load(), channels[i % 4]->WorkerThreadId());
        EXPECT_EQ(units[i].foreignThreads.load(), 0u);
    }
    EXPECT_EQ(system->m_busyUnits.load(), 0u);
    for (CEffectChannel* c : channels) c->Release();
    for (CModelObjectChannel* m : models) m->Destroy();
    InstallClothStep(nullptr);
}

} // namespace
