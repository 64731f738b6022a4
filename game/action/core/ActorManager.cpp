/*
 * Hands out actor memory and ids, and turns handles back into actors. SetupPools cuts one pool per
 * actor size class and fills the rings with free ids; the actor table, the generation bytes and
 * the mark words are indexed by those ids. An actor sits in the list of all actors and, as a rule,
 * in one update group list. The free functions at the end reach the same data through the one
 * active manager and answer "nothing" without one. Reset empties everything, after which
 * SetupPools has to run again.
 */
#include "game/action/core/ActorManager.h"

#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLists.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusModuleBase.h"
#include "source/system/EngineLock.h"
#include "source/system/SystemHeap.h"

#include <cstring>

namespace {

constexpr std::uint32_t kManagerAlignment = 16;

// The ring of a kind: weapon 0, projectile 1, pool 6 2, kind 79 3, kind 80 4, clone 5,
// pool 2 6; -1 for kinds whose ids the caller gives.
std::int32_t RingOfKind(std::int32_t kind) {
    if (kind >= 39 && kind <= 46) return 0;
    if (kind >= 47 && kind <= 76) return 1;
    if (kind == 77 || kind == 78) return 2;
    if (kind == 79) return 3;
    if (kind == 80) return 4;
    if (kind >= 25 && kind <= 33) return 5;
    if (kind == 34 || kind == 35) return 6;
    return -1;
}

// One ring's slots and its run of starting ids, first to first + count - 1. The runs must not
// overlap, since an id indexes the shared table: clones hold 317..346, the next ring 347..446.
struct SRingSetup {
    std::int32_t capacity;
    std::uint16_t first;
    std::int32_t count;
};
constexpr SRingSetup kManagerRingSetups[7] = {
    {60, 703, 60}, {300, 763, 300}, {30, 1063, 29}, {10, 1093, 10}, {100, 1103, 100}, {30, 317, 30}, {100, 347, 100},
};

CVeskActorManager* g_activeActorManager = nullptr;

} // namespace

// --- pools and rings ---

void CVeskBlockPool::Create(std::uint32_t blockSize, std::int32_t capacity, std::uint32_t alignment) {
    Destroy();
    // Rounds the size up so that every block, not just the first, starts aligned: 100 bytes at
    // alignment 16 become 112. It also leaves room for the link a free block carries.
    if (alignment != 0 && blockSize % alignment != 0) blockSize += alignment - blockSize % alignment;
    m_blockSize = blockSize;
    m_capacity = capacity;
    m_used = 0;
    if (capacity <= 0 || blockSize == 0) return;
    m_base = SystemHeap::Alloc(kManagerAlignment, static_cast<std::uint64_t>(blockSize) * capacity, true);
    if (m_base == nullptr) return;
    Relink();
}

// Threads the free list through the blocks themselves: the first bytes of each hold the address of
// the next, the last holds null. Whatever was in the blocks is lost, so no block may still be in
// use.
void CVeskBlockPool::Relink() {
    auto* bytes = static_cast<unsigned char*>(m_base);
    for (std::int32_t i = 0; i < m_capacity; ++i) {
        void* next = i + 1 < m_capacity ? bytes + static_cast<std::size_t>(i + 1) * m_blockSize : nullptr;
        std::memcpy(bytes + static_cast<std::size_t>(i) * m_blockSize, &next, sizeof next);
    }
    m_head = m_base;
    m_used = 0;
}

void* CVeskBlockPool::Take() {
    if (m_head == nullptr) return nullptr;
    void* block = m_head;
    // The link has to be read before the caller overwrites the block.
    std::memcpy(&m_head, block, sizeof m_head);
    ++m_used;
    return block;
}

// The block must have come from this pool's Take and be given back once. It becomes the new head,
// so the next Take hands out the same memory again.
void CVeskBlockPool::Give(void* block) {
    if (block == nullptr) return;
    std::memcpy(block, &m_head, sizeof m_head);
    m_head = block;
    --m_used;
}

void CVeskBlockPool::Reset() {
    if (m_base != nullptr) Relink();
}

void CVeskBlockPool::Destroy() {
    if (m_base != nullptr) SystemHeap::Free(m_base, true);
    m_base = nullptr;
    m_head = nullptr;
    m_capacity = 0;
    m_used = 0;
}

bool CVeskIdRing::Create(std::int32_t capacity) {
    Release();
    m_buffer = static_cast<std::uint16_t*>(
        SystemHeap::Alloc(kManagerAlignment, static_cast<std::uint64_t>(capacity) * sizeof(std::uint16_t), true));
    // On failure the capacity stays 0, so Push ignores every id and Pop answers -1.
    if (m_buffer == nullptr) return false;
    m_capacity = capacity;
    m_ownsBuffer = 1;
    return true;
}

void CVeskIdRing::Fill(std::uint16_t first, std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) Push(static_cast<std::uint16_t>(first + i));
}

void CVeskIdRing::Push(std::uint16_t id) {
    // A full ring drops the id. The test also keeps a ring without a buffer away from the modulo
    // by zero below.
    if (m_count >= m_capacity) return;
    // The tail is derived from head and count: with capacity 30, head 28 and count 3 the ids lie
    // in slots 28, 29 and 0, and the new one goes to slot 1.
    m_buffer[(m_head + m_count) % m_capacity] = id;
    ++m_count;
}

// Takes the oldest id, so a released one waits behind all those already free before it is used
// again.
std::int32_t CVeskIdRing::Pop() {
    if (m_count <= 0) return -1;
    const std::uint16_t id = m_buffer[m_head];
    m_head = (m_head + 1) % m_capacity;
    --m_count;
    return id;
}

void CVeskIdRing::Release() {
    if (m_ownsBuffer != 0 && m_buffer != nullptr) SystemHeap::Free(m_buffer, true);
    m_buffer = nullptr;
    m_capacity = m_count = m_head = 0;
    m_ownsBuffer = 0;
}

// --- the manager ---

CVeskActorManager::CVeskActorManager() : m_factory(&GetDefaultActorFactory()) {
    ComputeBlockSizes();
    for (auto& job : m_jobs) job = {nullptr, -1, nullptr};
    g_activeActorManager = this;
}

CVeskActorManager::~CVeskActorManager() {
    // A manager created later may have taken the place; it must stay active.
    if (g_activeActorManager == this) g_activeActorManager = nullptr;
    for (std::uint32_t& size : m_blockSizes) size = 0;
    for (CVeskIdRing& ring : m_rings) ring.Release();
    for (CVeskBlockPool& pool : m_pools) pool.Destroy();
    ReleaseEngineLock(m_lockB);
    ReleaseEngineLock(m_lockA);
}

void CVeskActorManager::SetActorFactory(const SActorFactory* factory) {
    m_factory = factory != nullptr ? factory : &GetDefaultActorFactory();
    ComputeBlockSizes();
}

// Each pool's block must fit the largest kind that shares it: sizes 64 and 96 in one pool give 96.
// Pools already created keep their old block size.
void CVeskActorManager::ComputeBlockSizes() {
    for (std::uint32_t& size : m_blockSizes) size = 0;
    for (std::int32_t kind = 0; kind <= 80; ++kind) {
        const std::size_t size = m_factory->sizeOfKind(kind);
        std::uint32_t& slot = m_blockSizes[GetPoolOfKind(kind)];
        if (size > slot) slot = static_cast<std::uint32_t>(size);
    }
}

std::int32_t CVeskActorManager::GetPoolOfKind(std::int32_t kind) {
    if (kind >= 0 && kind <= 23) return 0;
    if (kind >= 25 && kind <= 33) return 1;
    if (kind == 34 || kind == 35) return 2;
    if (kind >= 36 && kind <= 38) return 3;
    if (kind >= 39 && kind <= 46) return 4;
    if (kind >= 47 && kind <= 76) return 5;
    if (kind == 79) return 7;
    if (kind == 80) return 8;
    // Kinds 24, 77 and 78 land here, and so does any number outside the known kinds.
    return 6;
}

// Packs the id with its present generation: id 703 at generation 2 gives 0x020002BF.
ActorHandle CVeskActorManager::MakeHandle(const CVeskDataBase* actor) const {
    if (actor == nullptr) return kNoActorHandle;
    const std::int32_t id = actor->GetStatusModule()->GetId();
    if (id < 0 || id >= static_cast<std::int32_t>(kActorIdCount)) return kNoActorHandle;
    return MakeHandleOf(static_cast<std::uint32_t>(id), m_generations[id]);
}

CVeskDataBase* CVeskActorManager::Resolve(ActorHandle handle) const {
    const std::uint32_t id = HandleId(handle);
    // Must come before the generation is read; the id part of "no actor" is 0xFFFFFF and would
    // index far past the array.
    if (id >= kActorIdCount) return nullptr;
    if (HandleGeneration(handle) != m_generations[id]) return nullptr;
    CVeskDataBase* actor = m_table[id];
    // An actor marked for removal is still in the table, so GetActor finds it while its handles
    // already resolve to null.
    if (actor == nullptr || actor->GetStatusModule()->TestState(actorstate::kRemoved)) return nullptr;
    return actor;
}

CVeskDataBase* CVeskActorManager::GetActor(std::int32_t id) const {
    return id >= 0 && id < static_cast<std::int32_t>(kActorIdCount) ? m_table[id] : nullptr;
}

std::uint8_t CVeskActorManager::GetGeneration(std::int32_t id) const {
    return id >= 0 && id < static_cast<std::int32_t>(kActorIdCount) ? m_generations[id] : 0;
}

// Answers -1 both for a kind without a ring and for an empty ring. Clones are turned away because
// their ring is guarded by the other lock; they go through AllocateCloneId.
std::int32_t CVeskActorManager::AllocateActorId(std::int32_t kind) {
    const std::int32_t ring = RingOfKind(kind);
    if (ring < 0 || ring == 5) return -1;
    EngineLockGuard guard(m_lockA);
    return m_rings[ring].Pop();
}

std::int32_t CVeskActorManager::AllocateCloneId() {
    EngineLockGuard guard(m_lockB);
    return m_rings[5].Pop();
}

void CVeskActorManager::ReleaseActorId(std::int32_t kind, std::int32_t id) {
    const std::int32_t ring = RingOfKind(kind);
    if (ring < 0 || kind == 78 || id < 0 || id >= static_cast<std::int32_t>(kActorIdCount)) return;
    // Has to pick the same lock as the allocation from that ring: B for clones, A for the rest.
    EngineLockGuard guard(ring == 5 ? m_lockB : m_lockA);
    m_rings[ring].Push(static_cast<std::uint16_t>(id));
}

// A group outside 0..5 puts the actor in the list of all actors only. Nothing checks for a second
// entry, so an actor is to be added once.
void CVeskActorManager::AddToUpdateGroup(std::int32_t group, CVeskDataBase* actor) {
    if (actor == nullptr) return;
    (void)AddToPointerList(m_allActors, kActorIdCount, actor);
    if (group >= 0 && group < static_cast<std::int32_t>(kUpdateGroupCount)) {
        (void)AddToPointerList(m_groups[group], kGroupCapacities[group], actor);
    }
}

// Needs the group the actor was added with, or that list keeps its pointer. Asking
// GetUpdateGroupOfKind again may not give it: kind 5 answers 0 or 4 depending on the mode.
void CVeskActorManager::RemoveFromUpdateGroup(std::int32_t group, CVeskDataBase* actor) {
    if (group >= 0 && group < static_cast<std::int32_t>(kUpdateGroupCount)) {
        RemovePointer(m_groups[group], kGroupCapacities[group], actor);
    }
    RemovePointer(m_allActors, kActorIdCount, actor);
}

std::uint32_t CVeskActorManager::CountActors() const { return CountLeadingEntries(m_allActors, kActorIdCount); }

// Creating a pool or ring again first frees the old one, so no actor may be alive here.
void CVeskActorManager::SetupPools() {
    for (std::uint32_t i = 0; i < kPoolCount; ++i) m_pools[i].Create(m_blockSizes[i], kPoolCapacities[i], 16);
    for (std::uint32_t i = 0; i < 7; ++i) {
        if (m_rings[i].Create(kManagerRingSetups[i].capacity)) {
            m_rings[i].Fill(kManagerRingSetups[i].first, kManagerRingSetups[i].count);
        }
    }
    if (m_lockA == nullptr) m_lockA = CreateEngineLock();
    if (m_lockB == nullptr) m_lockB = CreateEngineLock();
    g_activeActorManager = this;
}

void CVeskActorManager::DeleteAllActors() {
    // Slot 0 is read afresh each time because removal moves the later entries forward; the loop
    // ends only because DeleteActor takes the actor out of this list.
    while (CVeskDataBase* actor = m_allActors[0]) {
        RemoveFromUnitActorList(actor);
        DeleteActor(actor);
    }
}

// Frees the pools without destroying the actors in them, so DeleteAllActors belongs before it.
// Generations restart at 0, so no handle may be kept across it. The block sizes stay, ready for
// the next SetupPools.
void CVeskActorManager::Reset() {
    ReleaseEngineLock(m_lockB);
    ReleaseEngineLock(m_lockA);
    for (auto& job : m_jobs) job = {nullptr, -1, nullptr};
    std::memset(m_generations, 0, sizeof m_generations);
    for (std::uint32_t list = 0; list < kJobListCount; ++list) {
        for (S_VESK_SPAWN_REQUEST& request : m_spawnLists[list]) request.ResetSpawnFields();
        m_spawnCounts[list] = 0;
    }
    for (S_VESK_CREATE_REQUEST& request : m_createQueue) request.ResetCreateFields();
    m_createCount = 0;
    m_unitActorListBusy = 0;
    for (CVeskIdRing& ring : m_rings) ring.Release();
    for (CVeskBlockPool& pool : m_pools) pool.Destroy();
    std::memset(m_table, 0, sizeof m_table);
    std::memset(m_allActors, 0, sizeof m_allActors);
    for (std::uint32_t g = 0; g < kUpdateGroupCount; ++g) {
        // The extra slot is the closing null: group 0 clears 573 pointers for 572 actors.
        std::memset(m_groups[g], 0, sizeof(CVeskDataBase*) * (kGroupCapacities[g] + 1));
    }
    std::memset(m_removals, 0, sizeof m_removals);
    std::memset(m_inRemovalTable, 0, sizeof m_inRemovalTable);
    m_removalCount = 0;
    std::memset(m_unitActors, 0, sizeof m_unitActors);
    m_unitActorCount = 0;
    for (auto& mark : m_marks) mark.store(0, std::memory_order_relaxed);
}

std::uint16_t CVeskActorManager::GetMarkWord(std::int32_t id) const {
    return id >= 0 && id < static_cast<std::int32_t>(kActorIdCount) ? m_marks[id].load(std::memory_order_acquire)
                                                                     : 0;
}

void CVeskActorManager::SetMarkBits(std::int32_t id, std::uint16_t bits) {
    if (id >= 0 && id < static_cast<std::int32_t>(kActorIdCount)) {
        m_marks[id].fetch_or(bits, std::memory_order_acq_rel);
    }
}

std::uint16_t CVeskActorManager::TakeMarkBits(std::int32_t id, std::uint16_t bits) {
    if (id < 0 || id >= static_cast<std::int32_t>(kActorIdCount)) return 0;
    // The answer holds the other bits too, so the caller must test its own: taking 1 from a word
    // of 5 answers 5 and leaves 4.
    return m_marks[id].fetch_and(static_cast<std::uint16_t>(~bits), std::memory_order_acq_rel);
}

// --- the running manager's handles ---

ActorHandle MakeActorHandle(const CVeskDataBase* actor) {
    return g_activeActorManager != nullptr ? g_activeActorManager->MakeHandle(actor) : kNoActorHandle;
}
CVeskDataBase* ResolveActorHandle(ActorHandle handle) {
    return g_activeActorManager != nullptr ? g_activeActorManager->Resolve(handle) : nullptr;
}
bool IsActorHandleAlive(ActorHandle handle) { return ResolveActorHandle(handle) != nullptr; }
bool IsActorGenerationCurrent(ActorHandle handle) {
    // The range is tested here because GetGeneration answers 0 for a bad id, which is also a real
    // generation.
    const std::uint32_t id = HandleId(handle);
    return g_activeActorManager != nullptr && id < kActorIdCount &&
           g_activeActorManager->GetGeneration(static_cast<std::int32_t>(id)) == HandleGeneration(handle);
}
CVeskDataBase* GetActorById(std::int32_t id) {
    return g_activeActorManager != nullptr ? g_activeActorManager->GetActor(id) : nullptr;
}

std::int32_t GetUpdateGroupOfKind(std::int32_t kind) {
    if (kind >= 0 && kind <= 23) return IsAlternateUpdateMode() ? 4 : 0;
    if (kind >= 36 && kind <= 38) return 0;
    if (kind >= 25 && kind <= 33) return 1;
    if (kind == 24) return 2;
    if (kind >= 39 && kind <= 46) return IsAlternateUpdateMode() ? 5 : 3;
    return 3;
}

bool IsAlternateUpdateMode() {
    std::uint32_t mode = 0;
    std::uint8_t show = 0;
    if (!GetActionWorld().GetExhibitionState(&mode, &show)) return false;
    // Leaves modes 0 and 1 with the show flag clear.
    return mode < 3 && mode != 2 && show == 0;
}
