#include "engine/effect/draw/EffectChannel.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/effect/data/EffectData.h"
#include "engine/effect/data/EffectObject.h"
#include "engine/effect/draw/EffectDisplayList.h"
#include "engine/effect/draw/EffectSystem.h"
#include "platform/AddressWait.h"

#include <cstring>
#include <new>

namespace fzgl {

namespace {

constexpr std::uint32_t kChannelAllocTag = 12;
// A worker that fell asleep on an empty ring inside a group is woken once this many
// entries wait (or the group's end or a new group arrives), not for each one: light
// units are appended faster than a wake-up costs, and one wake per entry made the
// channel three times slower than yielding on two cores (BM_EffectChannelsUpdateGroup/8).
// A worker still in the platform's looks sees every entry at once.
constexpr std::uint32_t kTakerWakeBatch = 32;

std::uint64_t PackWord(float time, std::uint16_t flags, std::uint16_t operation) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &time, sizeof(bits));
    return std::uint64_t{bits} | (std::uint64_t{flags} << 32) | (std::uint64_t{operation} << 48);
}
float TimeOf(std::uint64_t word) {
    const auto bits = static_cast<std::uint32_t>(word);
    float time = 0.0f;
    std::memcpy(&time, &bits, sizeof(time));
    return time;
}
std::uint16_t FlagsOf(std::uint64_t word) { return static_cast<std::uint16_t>(word >> 32); }
std::uint16_t OperationOf(std::uint64_t word) { return static_cast<std::uint16_t>(word >> 48); }

void AdvanceObject(void* unit, float time) { static_cast<CEffectObject*>(unit)->Advance(time); }

void CullObject(CEffectObject* o, IEffectEngine* engine, CEffectCamera* camera) {
    for (std::uint32_t c = 0; c < o->GetContainerCount(); ++c) o->Container(c).Cull(engine, camera);
}

void BuildObjectDraw(void* unit, IEffectEngine* engine, CEffectCamera* camera) {
    CullObject(static_cast<CEffectObject*>(unit), engine, camera);
}

void RegisterObject(void* effect, IEffectEngine* engine, CEffectCamera* camera, CDX11EffectDisplayList* list) {
    auto* o = static_cast<CEffectObject*>(effect);
    // Without the list's lock: the channel's register keeps the items for a batch.
    CullObject(o, engine, camera);
    if (o->m_flags & CEffectObject::kFlagGpuElements) list->RegisterGpuObject(o);
}

std::uint64_t ObjectContext(void* effect) {
    return reinterpret_cast<std::uintptr_t>(static_cast<CEffectObject*>(effect)->m_resource);
}

const S_EFFECT_UNIT_OPERATIONS kObjectOperations{&AdvanceObject, &BuildObjectDraw, &RegisterObject, &ObjectContext};

} // namespace

const S_EFFECT_UNIT_OPERATIONS& EffectObjectUnitOperations() { return kObjectOperations; }

void CEffectChannel::CEffectRegister::Register(void* item, float depth) {
    CEffectChannel* c = m_channel;
    if (c->m_currentList == nullptr) return;
    if (c->m_pendingCount == kPendingEntries) c->FilePending();
    c->m_pending[c->m_pendingCount++] = {item, depth, reinterpret_cast<void*>(c->m_currentContext)};
}

void CEffectChannel::FilePending() {
    if (m_currentList != nullptr) m_currentList->AddEntries(m_pending, m_pendingCount);
    m_pendingCount = 0;
}

CEffectChannel* CEffectChannel::Create(IMemoryAllocator* allocator, CEffectSystem* effectSystem,
                                       const EffectChannelConfig& config) {
    if (effectSystem == nullptr) return nullptr;
    allocator = EffectAllocatorOrSystem(allocator);
    if (allocator == nullptr) return nullptr;
    const std::uint32_t capacity = config.queueCapacity != 0 ? config.queueCapacity : 1;
    const std::uint64_t head = (sizeof(CEffectChannel) + 15u) & ~std::uint64_t{15};
    void* memory = allocator->AllocAlignedZeroed(head + std::uint64_t{capacity} * sizeof(EffectWorkEntry), 16,
                                                 S_ALLOC_INFO{kChannelAllocTag, 0, 0});
    if (memory == nullptr) return nullptr;
    auto* channel = new (memory) CEffectChannel();
    channel->m_refCount = 1;
    channel->m_allocator = allocator;
    channel->m_register.m_channel = channel;
    channel->m_operations = config.operations != nullptr ? config.operations : &kObjectOperations;
    channel->m_lane = config.lane;
    channel->m_entries = reinterpret_cast<EffectWorkEntry*>(static_cast<std::uint8_t*>(memory) + head);
    channel->m_capacity = capacity;
    channel->m_queueLock.Initialize();
    AddRefLocked(effectSystem);
    channel->m_effectSystem = effectSystem;
    channel->m_event = plat::CreateEvent(false, false);
    if (channel->m_event != nullptr)
        channel->m_thread = plat::CreateThreadSuspended(&CEffectChannel::WorkerMain, channel, kWorkerStackBytes);
    if (channel->m_thread == nullptr) {
        channel->Release();
        return nullptr;
    }
    plat::SetThreadPriorityIndex(channel->m_thread, static_cast<int>(config.priorityIndex));
    plat::ResumeThread(channel->m_thread);
    return channel;
}

void CEffectChannel::Release() { (void)ReleaseRefLocked(this); }

void CEffectChannel::Destroy() {
    if (m_thread != nullptr) {
        m_quit.store(1, std::memory_order_release);
        // A worker asleep on an empty ring inside a group wakes to see the quit.
        m_appended.fetch_add(1, std::memory_order_seq_cst);
        plat::WakeAllOnWord(m_appended);
        plat::SetEvent(m_event);
        plat::JoinThread(m_thread);
        plat::CloseThread(m_thread);
        m_thread = nullptr;
    }
    // Entries a quitting worker left (taken or still in the ring) give back their busy counts.
    const auto giveBack = [this](const EffectWorkEntry& e) {
        const std::uint16_t flags = FlagsOf(e.word);
        if ((flags & kEffectEntryOpen) == 0 && (flags & kEffectEntryBusy) != 0 &&
            (flags & (kEffectEntryAdvance | kEffectEntrySubSteps)) != 0)
            m_effectSystem->m_busyUnits.fetch_sub(1, std::memory_order_acq_rel);
    };
    for (; m_takingCount != 0; --m_takingCount) giveBack(m_taking[m_takingHead++]);
    for (; m_count != 0; --m_count, m_head = (m_head + 1) % m_capacity) giveBack(m_entries[m_head]);
    if (m_event != nullptr) plat::CloseEvent(m_event);
    m_queueLock.Delete();
    CEffectSystem* system = m_effectSystem;
    IMemoryAllocator* allocator = m_allocator;
    this->~CEffectChannel();
    ReleaseRefLocked(system);
    allocator->Free(this);
}

void CEffectChannel::Kick() {
    if (m_kicked != 0) return;
    m_kicked = 1;
    CountKick();
}

// Queue lock not held: a kick raises the pending groups and wakes the worker, and
// any waiter for idle that sleeps until a kick.
void CEffectChannel::CountKick() {
    {
        plat::Lock hold(m_queueLock);
        m_pendingGroups.store(m_pendingGroups.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        m_kicks.fetch_add(1, std::memory_order_seq_cst);
        plat::SetEvent(m_event);
    }
    plat::WakeOnWordIfSleeping(m_kicks, m_kickWaiters);
}

bool CEffectChannel::QueueFull() {
    plat::Lock hold(m_queueLock);
    return m_count == m_capacity;
}

// The producer that finds the ring full and the worker that finds it empty sleep on the
// other side's count (after the platform's bounded looks) rather than yielding: on two
// cores a yielding worker takes the very core its producer needs to fill the group.
void CEffectChannel::Append(const EffectWorkEntry& entry) {
    m_queueLock.Enter();
    while (m_count == m_capacity) {
        const std::uint32_t taken = m_taken.load(std::memory_order_seq_cst);
        m_queueLock.Leave();
        plat::WaitOnWordUntil(m_taken, m_appendWaiters,
                              [this, taken] { return m_taken.load(std::memory_order_seq_cst) != taken; });
        m_queueLock.Enter();
    }
    m_entries[(m_head + m_count) % m_capacity] = entry;
    ++m_count;
    m_appended.fetch_add(1, std::memory_order_seq_cst);
    const std::uint16_t flags = FlagsOf(entry.word);
    const bool wake = m_count >= kTakerWakeBatch || m_count == m_capacity || flags == 0 || (flags & kEffectEntryOpen) != 0;
    m_queueLock.Leave();
    if (wake) plat::WakeOnWordIfSleeping(m_appended, m_takeWaiters);
}

// False only when the channel quits while the queue is empty. The worker takes what the
// ring holds (up to a batch) at once: the producer appending the same group meets it in
// the lock once a batch rather than for every entry.
bool CEffectChannel::Take(EffectWorkEntry* entry) {
    if (m_takingCount != 0) {
        *entry = m_taking[m_takingHead++];
        --m_takingCount;
        return true;
    }
    m_queueLock.Enter();
    while (m_count == 0) {
        const std::uint32_t appended = m_appended.load(std::memory_order_seq_cst);
        m_queueLock.Leave();
        if (m_quit.load(std::memory_order_acquire) != 0) return false;
        plat::WaitOnWordUntil(m_appended, m_takeWaiters, [this, appended] {
            return m_appended.load(std::memory_order_seq_cst) != appended || m_quit.load(std::memory_order_acquire) != 0;
        });
        m_queueLock.Enter();
    }
    const std::uint32_t n = m_count < kTakeBatch ? m_count : kTakeBatch;
    for (std::uint32_t i = 0; i < n; ++i) {
        m_taking[i] = m_entries[m_head];
        m_head = (m_head + 1) % m_capacity;
    }
    m_count -= n;
    m_taken.fetch_add(n, std::memory_order_seq_cst);
    m_queueLock.Leave();
    *entry = m_taking[0];
    m_takingHead = 1;
    m_takingCount = n - 1;
    plat::WakeOnWordIfSleeping(m_taken, m_appendWaiters);
    return true;
}

void CEffectChannel::BeginGroup(CDX11EffectDisplayList* list, bool kick, EffectPrimitiveRecorder* recorder) {
    m_directList = list;
    m_kicked = kick ? 1u : 0u;
    Append(EffectWorkEntry{list, reinterpret_cast<std::uintptr_t>(recorder), PackWord(0.0f, kEffectEntryOpen, 0)});
    if (kick) CountKick();
}

void CEffectChannel::EndGroup() {
    Kick();
    Append(EffectWorkEntry{nullptr, 0, 0});
}

void CEffectChannel::PostRegister(void* effect) {
    if (m_kicked == 0 && QueueFull()) Kick();
    Append(EffectWorkEntry{effect, 0, PackWord(0.0f, kEffectEntryOperate, kEffectOpRegisterEffect)});
}

void CEffectChannel::PostAdvance(void* unit, float timeStep, std::uint16_t flags, std::uint32_t steps) {
    flags &= kEffectEntryAdvance | kEffectEntryOperate | kEffectEntrySubSteps;
    // Draw work needs a display list; an advance-only group carries none.
    if (m_directList == nullptr) flags &= static_cast<std::uint16_t>(~kEffectEntryOperate);
    if (flags == 0) return;
    if ((flags & (kEffectEntryAdvance | kEffectEntrySubSteps)) != 0) {
        m_effectSystem->m_busyUnits.fetch_add(1, std::memory_order_acq_rel);
        flags |= kEffectEntryBusy;
    }
    if (m_kicked == 0 && QueueFull()) Kick();
    const std::uint64_t context = (flags & kEffectEntrySubSteps) != 0 ? steps : m_operations->contextOf(unit);
    Append(EffectWorkEntry{unit, context, PackWord(timeStep, flags, kEffectOpBuildUnit)});
}

std::uint32_t CEffectChannel::PendingGroups() {
    plat::Lock hold(m_queueLock);
    return m_pendingGroups.load(std::memory_order_relaxed);
}

void CEffectChannel::WaitIdle() {
    for (;;) {
        std::uint32_t pending = 0, count = 0, kicks = 0;
        {
            plat::Lock hold(m_queueLock);
            pending = m_pendingGroups.load(std::memory_order_relaxed);
            count = m_count;
            kicks = m_kicks.load(std::memory_order_relaxed);
        }
        if (pending == 0 && count == 0) return;
        if (pending == 0) {
            // Entries of a group not kicked yet run only after its producer's kick.
            plat::WaitOnWordUntil(m_kicks, m_kickWaiters,
                                  [this, kicks] { return m_kicks.load(std::memory_order_seq_cst) != kicks; });
            continue;
        }
        plat::WaitWhileEquals(m_pendingGroups, pending, plat::kInfinite);
    }
}

void CEffectChannel::RunEntry(const EffectWorkEntry& e) {
    const std::uint16_t flags = FlagsOf(e.word);
    const float time = TimeOf(e.word);
    if (flags & kEffectEntrySubSteps)
        for (std::uint64_t n = 0; n < e.context; ++n) m_operations->advance(e.target, time);
    if (flags & kEffectEntryAdvance) m_operations->advance(e.target, time);
    if ((flags & (kEffectEntryAdvance | kEffectEntrySubSteps)) != 0 && (flags & kEffectEntryBusy) != 0)
        m_effectSystem->m_busyUnits.fetch_sub(1, std::memory_order_acq_rel);
    if ((flags & kEffectEntryOperate) == 0 || m_currentList == nullptr) return;
    switch (OperationOf(e.word)) {
    case kEffectOpBuildUnit:
        m_currentContext = (flags & kEffectEntrySubSteps) != 0 ? m_operations->contextOf(e.target) : e.context;
        m_operations->buildDraw(e.target, &m_register, &m_currentList->m_camera);
        break;
    case kEffectOpRegisterEffect:
        m_currentContext = m_operations->contextOf(e.target);
        m_operations->registerEffect(e.target, &m_register, &m_currentList->m_camera, m_currentList);
        break;
    default: break;
    }
}

std::uint32_t CEffectChannel::WorkerMain(void* self) {
    auto* channel = static_cast<CEffectChannel*>(self);
    const plat::StackPaint paint = plat::PaintCurrentThreadStack();
    const CDX11EffectDisplayList::CFilingLane lane(channel->m_lane);
    // The start gate: nothing runs before the first kick.
    plat::WaitEvent(channel->m_event, plat::kInfinite);
    for (;;) {
        if (channel->m_quit.load(std::memory_order_acquire) != 0) return 0;
        EffectWorkEntry open{};
        if (!channel->Take(&open)) return 0;
        channel->m_currentList = static_cast<CDX11EffectDisplayList*>(open.target);
        auto* recorder = reinterpret_cast<EffectPrimitiveRecorder*>(static_cast<std::uintptr_t>(open.context));
        std::uint64_t ran = 0;
        for (;;) {
            EffectWorkEntry e{};
            if (!channel->Take(&e)) return 0;
            if (FlagsOf(e.word) == 0) break;
            channel->RunEntry(e);
            ++ran;
        }
        // The display list counts the channels still filling its frame; the last merges.
        channel->FilePending();
        if (channel->m_currentList != nullptr) channel->m_currentList->EndFrame(recorder);
        channel->m_currentList = nullptr;
        channel->m_ranEntries.fetch_add(ran, std::memory_order_acq_rel);
        channel->m_ranGroups.fetch_add(1, std::memory_order_acq_rel);
        if (paint.painted) {
            const std::uint64_t depth = plat::StackDepthSincePaint(paint);
            if (depth > channel->m_stackHighWater.load(std::memory_order_relaxed))
                channel->m_stackHighWater.store(depth, std::memory_order_release);
        }
        channel->m_queueLock.Enter();
        const std::uint32_t pending = channel->m_pendingGroups.load(std::memory_order_relaxed) - 1;
        channel->m_pendingGroups.store(pending, std::memory_order_release);
        if (pending == 0) {
            channel->m_queueLock.Leave();
            plat::WakeAllOnWord(channel->m_pendingGroups);
            plat::WaitEvent(channel->m_event, plat::kInfinite);
        } else {
            // One kick per group: the next group's wake-up is already counted.
            plat::ResetEvent(channel->m_event);
            channel->m_queueLock.Leave();
        }
    }
}

} // namespace fzgl
