#pragma once
// Moves effect stepping and draw registration off the stepping thread onto one worker.
// The producer opens a group, pushes one entry per effect to advance or register and
// closes the group; the worker takes the entries in order, advances, and registers what
// is to be drawn with the group's display list. A group's worker busy-waits for its
// next entry, so every opened group is closed with EndGroup. Between groups the worker
// sleeps on its event; one kick per group wakes it.
#include "engine/core/Resource.h"
#include "engine/effect/draw/EffectDisplayList.h"
#include "engine/effect/draw/EffectEngine.h"
#include "platform/Sync.h"
#include "platform/Thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace fzgl {

class CDX11EffectDisplayList;
class CEffectCamera;
class CEffectSystem;
class IMemoryAllocator;
struct EffectPrimitiveRecorder;

// Three words: the target, the context word, then the f32 time step (bits 0-31), the
// flags (32-47) and the operation (48-63).
struct EffectWorkEntry {
    void* target;
    std::uint64_t context;
    std::uint64_t word;
};

// Entry flags. Flags 0 end a group.
enum : std::uint16_t {
    kEffectEntryAdvance = 0x01,  // advance the unit by the entry's time step
    kEffectEntryOperate = 0x02,  // perform the entry's operation
    kEffectEntrySubSteps = 0x04, // advance in fixed sub-steps: the context word's count of the time step
    kEffectEntryOpen = 0x10,     // opens a group (the target is the display list)
    kEffectEntryBusy = 0x20,     // counted on the effect system's busy count when queued
};
// Entry operations.
enum : std::uint16_t {
    kEffectOpBuildUnit = 0,      // the unit's draw data through the channel's register
    kEffectOpRegisterEffect = 1, // a whole effect into the group's display list
};

// What the worker does to its targets; the engine's effect objects unless a channel is
// given others (every member must be set).
struct S_EFFECT_UNIT_OPERATIONS {
    void (*advance)(void* unit, float time);
    void (*buildDraw)(void* unit, IEffectEngine* engine, CEffectCamera* camera);
    void (*registerEffect)(void* effect, IEffectEngine* engine, CEffectCamera* camera, CDX11EffectDisplayList* list);
    // The context word handed to the display list with the effect's insertions.
    std::uint64_t (*contextOf)(void* effect);
};
const S_EFFECT_UNIT_OPERATIONS& EffectObjectUnitOperations();

struct EffectChannelConfig {
    std::uint32_t queueCapacity = 256;
    std::uint32_t priorityIndex = 3;
    std::uint32_t processorHint = 0; // 0: any processor
    const S_EFFECT_UNIT_OPERATIONS* operations = nullptr;
    // The worker's filing lane in the display lists it fills beside other channels
    // (CDX11EffectDisplayList::CFilingLane): each channel of a set its own, in order.
    std::uint32_t lane = 0;
};

class CEffectChannel final : public CResource {
public:
    // Effect code's insertions while the worker runs go to the current group's display
    // list with the current context word, kept on the channel and filed in batches: the
    // four workers cull side by side and meet in the list's lock once a batch, not for
    // every object.
    class CEffectRegister final : public IEffectEngine {
    public:
        void Register(void* item, float depth) override;
        CEffectChannel* m_channel = nullptr;
    };

    // The worker's stack: its whole reservation (deep particle culls run on it).
    static constexpr std::size_t kWorkerStackBytes = 0x10000;

    // Null for a null effect system, no memory, or a worker that cannot be made; a null
    // allocator is the system one. One reference for the caller (Release).
    static CEffectChannel* Create(IMemoryAllocator* allocator, CEffectSystem* effectSystem,
                                  const EffectChannelConfig& config);

    // Opens a group whose registrations go to `list` (null: an advance-only group,
    // which finishes no frame); the last channel to finish a frame hands it `recorder`.
    void BeginGroup(CDX11EffectDisplayList* list, bool kick, EffectPrimitiveRecorder* recorder = nullptr);
    void EndGroup();
    void PostRegister(void* effect);
    // One unit's step: flags 0x01 advance by `timeStep`, 0x04 advance `steps` times by
    // it, 0x02 build its draw data (dropped from a group without display list). A unit
    // queued to advance is counted on the effect system's busy count until the worker
    // has advanced it.
    void PostAdvance(void* unit, float timeStep, std::uint16_t flags, std::uint32_t steps = 1);
    // Until no group is pending and the queue is empty (the producer's own groups closed).
    void WaitIdle();

    // Drops the caller's reference; the last stops the worker and frees the channel.
    void Release();
    void Destroy() override;

    std::uint32_t PendingGroups();
    std::uint64_t RanEntries() const { return m_ranEntries.load(std::memory_order_acquire); }
    std::uint64_t RanGroups() const { return m_ranGroups.load(std::memory_order_acquire); }
    std::uint32_t WorkerThreadId() const { return m_thread != nullptr ? plat::GetThreadId(m_thread) : 0; }
    // The deepest the worker's stack reached after a group (0 where it cannot be told).
    std::uint64_t StackHighWater() const { return m_stackHighWater.load(std::memory_order_acquire); }

private:
    CEffectChannel() = default;
    ~CEffectChannel() override = default;
    static std::uint32_t WorkerMain(void* self);
    void Kick();
    void CountKick();
    void Append(const EffectWorkEntry& entry);
    bool Take(EffectWorkEntry* entry);
    bool QueueFull();
    void RunEntry(const EffectWorkEntry& entry);
    // Worker: files the kept insertions into the current group's list.
    void FilePending();

    CEffectRegister m_register;
    IMemoryAllocator* m_allocator = nullptr;
    CEffectSystem* m_effectSystem = nullptr;
    const S_EFFECT_UNIT_OPERATIONS* m_operations = nullptr;
    std::uint32_t m_lane = 0;
    plat::Thread* m_thread = nullptr;
    plat::Event* m_event = nullptr;
    std::atomic<std::uint32_t> m_quit{0};
    // Changed under the queue lock; a waiter for idle sleeps on it.
    std::atomic<std::uint32_t> m_pendingGroups{0};
    // Kicks so far (under the queue lock), and the waiters for idle asleep until the
    // next: they wait for a group that was opened without a kick.
    std::atomic<std::uint32_t> m_kicks{0};
    std::atomic<std::uint32_t> m_kickWaiters{0};
    // The worker's: the group being run.
    CDX11EffectDisplayList* m_currentList = nullptr;
    std::uint64_t m_currentContext = 0;
    static constexpr std::uint32_t kPendingEntries = 256;
    std::uint32_t m_pendingCount = 0;
    CDX11EffectDisplayList::SPendingEntry m_pending[kPendingEntries];
    // The producer's.
    std::uint32_t m_kicked = 1;
    CDX11EffectDisplayList* m_directList = nullptr;
    // The ring, in the channel's own allocation.
    plat::CriticalSection m_queueLock;
    EffectWorkEntry* m_entries = nullptr;
    std::uint32_t m_capacity = 0, m_head = 0, m_count = 0;
    // Entries appended and taken so far (raised under the queue lock), and the threads
    // asleep on each: the worker on an empty ring, producers on a full one.
    std::atomic<std::uint32_t> m_appended{0}, m_takeWaiters{0};
    std::atomic<std::uint32_t> m_taken{0}, m_appendWaiters{0};
    // The worker's: entries taken from the ring in one hold of its lock, run in order.
    static constexpr std::uint32_t kTakeBatch = 32;
    EffectWorkEntry m_taking[kTakeBatch];
    std::uint32_t m_takingHead = 0, m_takingCount = 0;
    std::atomic<std::uint64_t> m_ranEntries{0};
    std::atomic<std::uint64_t> m_ranGroups{0};
    std::atomic<std::uint64_t> m_stackHighWater{0};
};

} // namespace fzgl
