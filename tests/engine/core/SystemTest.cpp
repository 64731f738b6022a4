/*
 * Checks the life of the process-wide system object and of the locks, threads and allocators made
 * through it. Creation places the object in a given block or takes it from an external allocator,
 * and creating again while it exists only adds a reference. Each test must drop the references it
 * took, because the teardown expects its own release to reach zero and GetSystem to return null.
 * The later tests run several threads against the reference counts and heaps and look at the
 * totals after joining. Bytes under tag 2 show whether the system's objects have gone back to
 * their heap.
 */
#include "engine/core/CriticalSection.h"
#include "engine/core/LockHook.h"
#include "engine/core/System.h"
#include "platform/Clock.h"
#include "platform/Memory.h"
#include "platform/Sync.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

using namespace fzgl;

// The second member can name an existing system to adopt; here it is null, and the zeroed first
// member asks for no file system.
constexpr S_SYSTEM_CREATE_PARAM kNoFileSystem = {{0, 0, 0, 0, 0, 0}, nullptr};
// A filled first member makes creation set up a file system as well, which needs further
// allocations and so gives creation a second place to fail.
constexpr S_SYSTEM_CREATE_PARAM kWithFileSystem = {{0x20007u, 5, 0, 1, 0, 0}, nullptr};
constexpr std::uint64_t kBlockSize = 4 << 20;

struct SystemFixture : ::testing::Test {
    void* block = nullptr;
    CDX11System* system = nullptr;
    void SetUp() override {
        block = plat::AllocateProcessBlock(kBlockSize);
        ASSERT_NE(block, nullptr);
        system = CreateSystemInBlock(block, kBlockSize, &kNoFileSystem);
        ASSERT_NE(system, nullptr);
    }
    void TearDown() override {
        if (system) {
            // The result is the count after the release. Anything but 0 means a test kept a
            // reference, and the system would still be using the block freed below.
            EXPECT_EQ(ReleaseRefLocked(system), 0u);
        }
        EXPECT_EQ(GetSystem(), nullptr);
        plat::FreeProcessBlock(block, kBlockSize);
    }
};

TEST_F(SystemFixture, LivesInItsBlockUntilTheLastReference) {
    EXPECT_EQ(GetSystem(), system);
    EXPECT_EQ(system->m_refCount, 1u);
    EXPECT_EQ(system->m_fileSystem, nullptr);
    EXPECT_EQ(system->m_allocator, &system->m_embeddedAllocator);
    auto* end = static_cast<unsigned char*>(block) + kBlockSize;
    // The object sits at the highest aligned address where it fits: it ends within the block, and
    // moving it up by one more alignment step would overrun.
    EXPECT_LE(reinterpret_cast<unsigned char*>(system + 1), end);
    EXPECT_GT(reinterpret_cast<unsigned char*>(system + 1) + alignof(CDX11System), end);

    // Further creations of either kind add a reference to the same object.
    EXPECT_EQ(CreateSystemInBlock(block, kBlockSize, nullptr), system);
    // Null arguments are accepted because a system already exists.
    EXPECT_EQ(CreateSystemWithAllocator(nullptr, nullptr), system);
    EXPECT_EQ(system->m_refCount, 3u);
    EXPECT_EQ(ReleaseRefLocked(system), 2u);
    EXPECT_EQ(ReleaseRefLocked(system), 1u);
    EXPECT_EQ(GetSystem(), system);
}

TEST_F(SystemFixture, AdoptsAnExistingObjectNamedInTheRecord) {
    const S_SYSTEM_CREATE_PARAM adopt = {{0, 0, 0, 0, 0, 0}, system};
    // No block is given, so the returned pointer has to come from the record; the adoption counts
    // as one more reference.
    EXPECT_EQ(CreateSystemInBlock(nullptr, 0, &adopt), system);
    EXPECT_EQ(system->m_refCount, 2u);
    ReleaseRefLocked(system);
}

TEST(SystemCreation, BlockNoLargerThanTheObjectGivesNull) {
    std::vector<unsigned char> small(sizeof(CDX11System) + alignof(CDX11System));
    // Moves up to the next aligned address, by a full step if the start is already aligned. The
    // shift is thus 1 to alignof bytes, which the extra alignof in the vector's size covers.
    void* at = small.data() + (alignof(CDX11System) - reinterpret_cast<std::uintptr_t>(small.data()) % alignof(CDX11System));
    // A block of exactly the object's size leaves nothing for the embedded heap, so creation gives
    // null and registers no system.
    EXPECT_EQ(CreateSystemInBlock(at, sizeof(CDX11System), &kNoFileSystem), nullptr);
    EXPECT_EQ(CreateSystemInBlock(at, 0, &kNoFileSystem), nullptr);
    EXPECT_EQ(GetSystem(), nullptr);
}

// A thread-safe heap that can be told to refuse from the n-th allocation on.
struct TestAllocator : CMemoryAllocator {
    bool threadSafe = true;
    int allocsLeft = 1 << 30;
    void* Alloc(std::uint64_t size, const S_ALLOC_INFO& info) override {
        // With allocsLeft at 1 the first call sees 1 and succeeds, and the next sees 0 and gets
        // null. The default of 1 << 30 never runs out in these tests.
        return allocsLeft-- > 0 ? CMemoryAllocator::Alloc(size, info) : nullptr;
    }
    bool IsThreadSafe() override { return threadSafe; }
};

TEST(SystemCreation, ExternalAllocator) {
    std::vector<unsigned char> memory(1 << 16);
    TestAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 16);

    heap.threadSafe = false;
    // An allocator that does not report itself thread-safe is refused before a system comes into
    // being.
    EXPECT_EQ(CreateSystemWithAllocator(&heap, &kNoFileSystem), nullptr);
    heap.threadSafe = true;

    CDX11System* system = CreateSystemWithAllocator(&heap, &kNoFileSystem);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->m_allocator, &heap);
    // The embedded allocator stays uninitialized when an external one is used.
    EXPECT_EQ(system->m_embeddedAllocator.GetHeapSize(), 0u);
    // Everything the system allocated carries tag 2, so the two totals agree.
    EXPECT_EQ(heap.GetUsedBytesByTag(2), heap.GetUsedBytes());
    EXPECT_EQ(ReleaseRefLocked(system), 0u);
    EXPECT_EQ(heap.GetUsedBytes(), 0u); // the object went back to the external heap

    // The file system's memory cannot be had: the half-made object goes away.
    heap.allocsLeft = 1;
    EXPECT_EQ(CreateSystemWithAllocator(&heap, &kWithFileSystem), nullptr);
    EXPECT_EQ(GetSystem(), nullptr);
    EXPECT_EQ(heap.CheckHeap(), 0);
    EXPECT_EQ(GetLockHook(), nullptr);
}

TEST(SystemCreation, TimerFollowsTheCounterOrFallsBackToMilliseconds) {
    std::vector<unsigned char> memory(1 << 16);
    plat::FakeClock clock;
    clock.frequency = 3579545;
    clock.counter = 123456789;
    clock.milliseconds = 0xFFFFFFF0u; // a 32-bit reading, sign-extended
    // Installed before the systems are created, because each pass changes highResolution and
    // checks which timer a new system picks.
    plat::InstallFakeClock(&clock);
    for (bool highResolution : {true, false}) {
        clock.highResolution = highResolution;
        CDX11System* system = CreateSystemInBlock(memory.data(), memory.size(), &kNoFileSystem);
        ASSERT_NE(system, nullptr);
        // The counter is used only if the processor also reports a time-stamp counter, so on a
        // machine without one both passes take the millisecond branch.
        if (highResolution && system->m_hasTimeStampCounter) {
            EXPECT_EQ(system->m_timerFrequency, 3579545);
            EXPECT_EQ(system->GetTimerCount(), 123456789);
        } else {
            EXPECT_EQ(system->m_usesPerformanceCounter, 0);
            EXPECT_EQ(system->m_timerFrequency, 1000);
            // 0xFFFFFFF0 read as a signed 32-bit value is -16.
            EXPECT_EQ(system->GetTimerCount(), -16);
        }
        ReleaseRefLocked(system);
    }
    // The fake clock lives on this stack frame and must not stay installed after the test.
    plat::InstallFakeClock(nullptr);
}

// Appends its letter to a log shared by several callbacks, so the finished string spells the order
// of the calls.
struct OrderCallBack : CSystemCallBack {
    std::string* log;
    char id;
    void Invoke() override { *log += id; }
};

TEST(SystemCreation, CallBacksRunOnDestructionFirstRegisteredLast) {
    std::vector<unsigned char> memory(1 << 16);
    CDX11System* system = CreateSystemInBlock(memory.data(), memory.size(), &kNoFileSystem);
    ASSERT_NE(system, nullptr);
    std::string log;
    OrderCallBack a, b;
    a.log = b.log = &log;
    a.id = 'a';
    b.id = 'b';
    EXPECT_EQ(system->RegisterCallBack(&a), nullptr);
    // Registration returns the previous head of a linked list: null for the first callback, then
    // a. Destruction walks from the newest, which gives "ba", and clears each m_next on the way.
    EXPECT_EQ(system->RegisterCallBack(&b), &a);
    ReleaseRefLocked(system);
    EXPECT_EQ(log, "ba");
    EXPECT_EQ(a.m_next, nullptr);
    EXPECT_EQ(b.m_next, nullptr);
}

TEST_F(SystemFixture, LockAndThreadObjectsComeFromTheSystemAllocator) {
    IMemoryAllocator* heap = system->m_allocator;
    const std::uint64_t before = heap->GetUsedBytesByTag(2);
    CDX11CriticalSection* lock = system->CreateCriticalSection();
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(lock->m_refCount, 1u);
    lock->m_section.Enter();
    // Entering twice from one thread must not block; each Enter needs its own Leave.
    lock->m_section.Enter(); // re-entrant
    lock->m_section.Leave();
    lock->m_section.Leave();
    EXPECT_GT(heap->GetUsedBytesByTag(2), before);
    EXPECT_EQ(ReleaseRefLocked(lock), 0u);
    EXPECT_EQ(heap->GetUsedBytesByTag(2), before);
}

// Carries results from a thread to its test. They are read after Join, so the fields need no lock,
// and a priority of -1 would show that the thread never wrote its result.
struct ThreadProbe {
    std::string name;
    bool named = false;
    int priority = -1;
    plat::Event* release = nullptr;
};

std::uint32_t ProbeEntry(CDX11SimpleThread* thread, void* argument) {
    auto* probe = static_cast<ThreadProbe*>(argument);
    probe->name = plat::CurrentThreadName();
    probe->named = thread->GetName() != nullptr;
    probe->priority = plat::GetThreadPriorityIndex(thread->m_thread);
    // An arbitrary value that Join must hand back.
    return 42;
}

TEST_F(SystemFixture, ThreadsNamePrioritiseAndJoin) {
    struct Case {
        const char* name;
        std::uint32_t priority;
    };
    // The first name has 23 characters, more than the 15 Linux keeps for a thread, yet must come
    // back whole. The other two separate an empty name, where GetName is not null, from no name at
    // all; both read back as an empty string.
    const Case cases[] = {{"FileWorkerWithALongName", 6}, {"", 0}, {nullptr, 3}};
    for (const Case& c : cases) {
        ThreadProbe probe;
        CDX11SimpleThread* thread = system->CreateThread(ProbeEntry, &probe, 32768, c.priority, 0, c.name);
        ASSERT_NE(thread, nullptr);
        // The id is already known before Start.
        EXPECT_NE(thread->m_threadId, 0u);
        thread->Start();
        EXPECT_EQ(thread->Join(), 42u);
        EXPECT_EQ(probe.named, c.name != nullptr);
        EXPECT_EQ(probe.name, c.name ? c.name : "");
        EXPECT_EQ(probe.priority, static_cast<int>(c.priority));
        // Once Join has returned, the thread has given up its own reference, so the creator's is
        // the last.
        EXPECT_EQ(ReleaseRefLocked(thread), 0u);
    }
    EXPECT_EQ(system->m_allocator->GetUsedBytesByTag(2), 0u);
}

// Keeps its thread alive until the test sets the event, so the reference count can be checked
// while the thread is certain to exist.
std::uint32_t WaitForRelease(CDX11SimpleThread*, void* argument) {
    plat::WaitEvent(static_cast<ThreadProbe*>(argument)->release, plat::kInfinite);
    return 0;
}

TEST_F(SystemFixture, ThreadOutlivesItsCreatorsReferenceAndDestroysItself) {
    ThreadProbe probe;
    probe.release = plat::CreateEvent(false, false);
    IMemoryAllocator* heap = system->m_allocator;
    CDX11SimpleThread* thread = system->CreateThread(WaitForRelease, &probe, 0, 3, 0, "Orphan");
    ASSERT_NE(thread, nullptr);
    thread->Start();
    EXPECT_EQ(ReleaseRefLocked(thread), 1u); // the running thread still holds its own
    EXPECT_GT(heap->GetUsedBytesByTag(2), 0u);
    plat::SetEvent(probe.release);
    // The object's memory returning to the heap is the only trace the thread leaves.
    for (int spins = 0; heap->GetUsedBytesByTag(2) != 0 && spins < 10000000; ++spins) plat::YieldThread();
    EXPECT_EQ(heap->GetUsedBytesByTag(2), 0u);
    plat::CloseEvent(probe.release);
}

TEST_F(SystemFixture, ThreadReleasedBeforeItEverRunsIsStillSafe) {
    IMemoryAllocator* heap = system->m_allocator;
    // Allocated on its own because the thread writes to it after the creator has let go. It is
    // deleted only after the wait below.
    CDX11SimpleThread* thread = system->CreateThread(ProbeEntry, new ThreadProbe, 0, 3, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // Fetched before the release, while the creator's reference still guarantees the object.
    auto* probe = static_cast<ThreadProbe*>(thread->m_argument);
    ReleaseRefLocked(thread);
    thread->Start(); // still valid: the thread's own reference keeps the object
    for (int spins = 0; heap->GetUsedBytesByTag(2) != 0 && spins < 10000000; ++spins) plat::YieldThread();
    EXPECT_EQ(heap->GetUsedBytesByTag(2), 0u);
    delete probe;
}

TEST_F(SystemFixture, ReferenceCountsAreExactUnderContention) {
    CDX11CriticalSection* object = system->CreateCriticalSection();
    ASSERT_NE(object, nullptr);
    // Captures nothing, so it converts to the plain function pointer CreateThread takes.
    auto hammer = [](CDX11SimpleThread*, void* argument) -> std::uint32_t {
        auto* target = static_cast<CResource*>(argument);
        // Four threads make 20000 balanced pairs each. A single lost update would leave the count
        // different from 1, and the creator's own reference keeps it from reaching zero in
        // between.
        for (int i = 0; i < 20000; ++i) {
            AddRefLocked(target);
            ReleaseRefLocked(target);
        }
        return 0;
    };
    std::vector<CDX11SimpleThread*> threads;
    for (int i = 0; i < 4; ++i) threads.push_back(system->CreateThread(hammer, object, 0, 3, 0, nullptr));
    for (auto* t : threads) t->Start();
    for (auto* t : threads) {
        t->Join();
        ReleaseRefLocked(t);
    }
    EXPECT_EQ(object->m_refCount, 1u);
    ReleaseRefLocked(object);
}

TEST_F(SystemFixture, SafeAllocatorsSerialiseOnTheirLocks) {
    CDX11CriticalSection* lock = system->CreateCriticalSection();
    std::vector<unsigned char> memory(1 << 20);
    {
        CExclusiveSafeMemoryAllocator exclusive(lock);
        // The allocator holds a reference to its lock. The inner scope ends its life before the
        // final release, which expects to be the last.
        EXPECT_EQ(lock->m_refCount, 2u);
        exclusive.Initialize(memory.data(), memory.size(), 4, 4, 16);
        // Both thread-safe heaps get the same load: the system's own and one guarded by the
        // explicit lock.
        IMemoryAllocator* heaps[] = {system->m_allocator, &exclusive};
        for (IMemoryAllocator* heap : heaps) {
            EXPECT_TRUE(heap->IsThreadSafe());
            auto churn = [](CDX11SimpleThread*, void* argument) -> std::uint32_t {
                auto* h = static_cast<IMemoryAllocator*>(argument);
                void* blocks[64] = {};
                for (int i = 0; i < 5000; ++i) {
                    // 7 and 64 share no factor, so 64 steps visit every slot once before any
                    // repeats. The first round therefore frees null, and later rounds free a block
                    // made 64 steps earlier.
                    void*& slot = blocks[(i * 7) % 64];
                    h->Free(slot);
                    // Sizes run from 16 to 215. Four threads hold at most 256 blocks, far below
                    // the 1 MB heap.
                    slot = h->Alloc(16 + (i % 200), S_ALLOC_INFO{5, 0, 0});
                }
                for (void* b : blocks) h->Free(b);
                return 0;
            };
            std::vector<CDX11SimpleThread*> threads;
            for (int i = 0; i < 4; ++i) threads.push_back(system->CreateThread(churn, heap, 0, 3, 0, nullptr));
            for (auto* t : threads) t->Start();
            for (auto* t : threads) {
                t->Join();
                ReleaseRefLocked(t);
            }
            // Tag 5 is used only by this load, so the system's own objects do not disturb the
            // total.
            EXPECT_EQ(heap->GetUsedBytesByTag(5), 0u);
            // The system heap still holds other blocks, so only a non-negative count can be
            // expected here.
            EXPECT_GE(heap->GetMemoryAllocator()->CheckHeap(), 0);
        }
        exclusive.Terminate();
    }
    EXPECT_EQ(ReleaseRefLocked(lock), 0u);
}

} // namespace
