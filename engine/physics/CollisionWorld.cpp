/*
 * Keeps the objects of a collision world in a dense array, together with its pair callbacks, job
 * queues, broad phase and listener table. Create fills in the description and Initialize allocates
 * the parts; Destroy undoes both, even after a partial start. Each object holds its array index,
 * so adding and removing must keep array, index and broad phase in step under the world lock, with
 * the object lock nested inside it. Shapes report their changes back through MarkObjectDirty.
 * References are counted outside the world lock.
 */
#include "engine/physics/CollisionWorld.h"

#include <new>

#include "engine/core/LazyFunctionoid.h"
#include "engine/physics/CollisionBroadPhase.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionListenerTable.h"
#include "engine/physics/CollisionOpenMp.h"
#include "engine/physics/CollisionShape.h"

namespace fzgl {

namespace {

uint64_t WorldAcceptEveryPair(CCollisionBpPair*) { return 1; }

// One static instance serves every world, whose callback lists store just its address.
gp::LazyConcreteFunctionoid<CCollisionBpPair*> g_worldDefaultFilter(&WorldAcceptEveryPair);

constexpr uint64_t kWorldDescDefaults[4] = {32, 0, 0, 0};

}  // namespace

CCollisionWorld* CCollisionWorld::Create(CCollisionContext* context, uint64_t capacity,
                                         const S_COLLISION_WORLD_DESC* desc) {
    if (context == nullptr) return nullptr;
    void* memory = nullptr;
    if (!context->ReallocateBlock(&memory, sizeof(CCollisionWorld))) return nullptr;
    auto* world = new (memory) CCollisionWorld();
    world->m_refCount = 1;  // the creator's; the context's list adds its own
    world->m_context = context;
    S_COLLISION_WORLD_DESC& d = world->m_desc;
    d = {};
    d.objectCapacity = kWorldDescDefaults[0];
    d.slabCountA = 8;
    d.slabCountB = 4;
    d.word0 = d.word1 = 3;
    if (desc != nullptr) {
        // Zero words keep their defaults.
        if (desc->objectCapacity != 0) d.objectCapacity = desc->objectCapacity;
        d.objectGrowStep = desc->objectGrowStep;
        d.jobCapacity = desc->jobCapacity;
        d.jobGrowStep = desc->jobGrowStep;
        d.broadPhaseAllocator = desc->broadPhaseAllocator;
        d.jobAllocator = desc->jobAllocator;
        if (desc->slabCountA != 0) d.slabCountA = desc->slabCountA;
        if (desc->slabCountB != 0) d.slabCountB = desc->slabCountB;
        if (desc->word0 != 0) d.word0 = desc->word0;
        if (desc->word1 != 0) d.word1 = desc->word1;
        d.reserved = desc->reserved;
    }
    // The order matters, as each default builds on the line before. With no description and a
    // capacity of 100, all four sizes become 100; with a capacity of 10 they become 32.
    if (d.objectCapacity < capacity) d.objectCapacity = capacity;
    if (d.objectGrowStep == 0) d.objectGrowStep = d.objectCapacity;
    if (d.jobCapacity == 0) d.jobCapacity = d.objectCapacity;
    if (d.jobGrowStep == 0) d.jobGrowStep = d.jobCapacity;
    if (d.broadPhaseAllocator == nullptr) d.broadPhaseAllocator = context->GetAllocator();
    if (d.jobAllocator == nullptr) d.jobAllocator = context->GetAllocator();
    // Must precede Initialize: if that fails, Destroy enters and deletes this lock.
    world->m_lock.Initialize();
    if (d.objectCapacity > kBroadPhaseMaxObjects || !world->Initialize()) {
        world->Destroy();
        return nullptr;
    }
    return world;
}

bool CCollisionWorld::Initialize() {
    void* objects = nullptr;
    if (!m_context->ReallocateBlock(&objects, m_desc.objectCapacity * sizeof(CCollisionShape*))) return false;
    m_objects = static_cast<CCollisionShape**>(objects);
    m_capacity = m_desc.objectCapacity;
    m_pairTestQueue.Setup(m_context, sizeof(S_PAIR_TEST_RECORD));
    m_contactQueue.Setup(m_context, sizeof(S_CONTACT_JOB_RECORD));
    // Until told otherwise, pairs are accepted. Registering id 0 on list 0 later replaces this
    // entry.
    if (!RegisterCallback(0, 0, kCallbackEither, &g_worldDefaultFilter)) return false;
    void* block = nullptr;
    if (!m_context->ReallocateBlock(&block, sizeof(CCollisionBroadPhase))) return false;
    m_threadCount = GetCollisionProcessorCount();
    // The broad phase gets the addresses of the array pointer and the count, so it sees a
    // reallocated array or a new count without being told.
    m_broadPhase = new (block) CCollisionBroadPhase(
        m_context, &m_objects, &m_count, S_BP_DESC{m_desc.slabCountA, m_desc.slabCountB, m_desc.objectGrowStep});
    if (!m_broadPhase->Reserve(m_desc.objectCapacity)) return false;
    void* table = nullptr;
    if (!m_context->ReallocateBlock(&table, sizeof(CCollisionListenerTable))) return false;
    m_listenerTable = new (table) CCollisionListenerTable(m_context);
    return true;
}

void CCollisionWorld::Destroy() {
    // Kept in a local because it is still needed to free the world's memory after the destructor
    // has run.
    CCollisionContext* context = m_context;
    context->UnregisterWorld(this);
    // Has to come before the broad phase and listener table are freed, since it clears both.
    RemoveAllObjects();
    if (m_broadPhase != nullptr) {
        m_broadPhase->~CCollisionBroadPhase();
        context->FreeBlock(m_broadPhase);
    }
    if (m_listenerTable != nullptr) {
        m_listenerTable->~CCollisionListenerTable();
        context->FreeBlock(m_listenerTable);
    }
    context->FreeBlock(m_objects);
    for (auto& list : m_callbacks) context->FreeBlock(list.items);
    m_pairTestQueue.Clear();
    m_contactQueue.Clear();
    m_lock.Delete();
    this->~CCollisionWorld();
    context->FreeBlock(this);
}

void CCollisionWorld::LockCallbacks() { AcquireCollisionSpinLock(&m_callbackLock); }
void CCollisionWorld::UnlockCallbacks() { ReleaseCollisionSpinLock(&m_callbackLock, &m_callbackLockCompanion); }
void CCollisionWorld::LockObjects() { AcquireCollisionSpinLock(&m_objectLock); }
void CCollisionWorld::UnlockObjects() { ReleaseCollisionSpinLock(&m_objectLock, &m_objectLockCompanion); }

bool CCollisionWorld::AddObject(CCollisionShape* shape) {
    // A shape belongs to one world at a time, so adding it twice to the same world fails too.
    if (shape == nullptr || shape->GetWorld() != nullptr) return false;
    // Counts change under the system's resource lock, never taken inside the world's.
    AddRefLocked(shape);
    m_lock.Enter();
    if (m_count == m_capacity) {
        const uint64_t capacity = m_capacity + m_desc.objectGrowStep;
        void* block = m_objects;
        if (capacity > kBroadPhaseMaxObjects ||
            !m_context->ReallocateBlock(&block, capacity * sizeof(CCollisionShape*))) {
            m_lock.Leave();
            ReleaseRefLocked(shape);
            return false;
        }
        // Stored at once, because the reallocation may have moved the array. The capacity is
        // raised only after the broad phase has grown as well, so after a failure the next call
        // tries to grow again.
        m_objects = static_cast<CCollisionShape**>(block);
        if (!m_broadPhase->Reserve(capacity)) {
            m_lock.Leave();
            ReleaseRefLocked(shape);
            return false;
        }
        m_capacity = capacity;
    }
    LockObjects();
    const uint64_t index = m_count++;
    m_objects[index] = shape;
    shape->AttachObject(this, index);
    m_broadPhase->RegisterObject(shape);
    shape->m_dirty = 1;
    m_changed = 1;
    UnlockObjects();
    m_lock.Leave();
    return true;
}

void CCollisionWorld::RemoveObject(CCollisionShape* shape) {
    if (shape == nullptr) return;
    m_lock.Enter();
    uint64_t i = 0;
    while (i < m_count && m_objects[i] != shape) ++i;
    if (i == m_count) {
        m_lock.Leave();
        return;
    }
    LockObjects();
    const uint64_t last = m_count - 1;
    m_broadPhase->ForgetObject(shape);
    // The last object fills the gap, so array order is not kept. Removing index 1 of A, B, C, D
    // leaves A, D, C, and D's stored index becomes 1.
    m_broadPhase->SwapObjects(i, last);
    m_objects[i] = m_objects[last];
    m_objects[i]->AttachObject(this, i);
    --m_count;
    // Must follow the reattachment above: when the shape is itself the last object, that call has
    // just attached it again.
    shape->AttachObject(nullptr, ~uint64_t(0));
    m_changed = 1;
    // Queued records must not keep a pointer the release may free.
    for (int q = 0; q < 2; ++q) {
        for (uint64_t r = 0; r < Queue(q).GetCount(); ++r) {
            auto* input = static_cast<S_CE_BNP_INPUT*>(Queue(q).RecordAt(r));
            // Both record types begin with S_CE_BNP_INPUT, which makes the cast valid for either
            // queue. The record stays in place with null objects, so the queue's count does not
            // change.
            if (input->objectA == shape || input->objectB == shape) input->objectA = input->objectB = nullptr;
        }
    }
    if (m_pairRequest.objectA == shape || m_pairRequest.objectB == shape) {
        m_pairRequest.objectA = m_pairRequest.objectB = nullptr;
    }
    UnlockObjects();
    m_lock.Leave();
    // Each set bit k of the first listener word is one membership to leave: a word of 5 leaves 0
    // and 2. This needs the shape alive, so it precedes the release.
    for (uint32_t k = 0; k < 32; ++k) {
        if ((shape->m_listenerSlots[0] >> k & 1) != 0) m_listenerTable->Leave(k, shape);
    }
    ReleaseRefLocked(shape);
}

void CCollisionWorld::RemoveAllObjects() {
    if (m_listenerTable != nullptr) m_listenerTable->Clear();
    m_lock.Enter();
    if (m_broadPhase != nullptr) m_broadPhase->ForgetAll();
    m_pairRequest.objectA = m_pairRequest.objectB = nullptr;
    m_changed = 1;
    m_pairTestQueue.Reset();
    m_contactQueue.Reset();
    // References go one at a time outside the world lock.
    while (m_count > 0) {
        CCollisionShape* shape = m_objects[--m_count];
        // Detached while the lock is still held, so the shape no longer points to this world when
        // its reference goes. The loop reads the count again after each relock.
        shape->AttachObject(nullptr, ~uint64_t(0));
        m_lock.Leave();
        ReleaseRefLocked(shape);
        m_lock.Enter();
    }
    m_lock.Leave();
}

bool CCollisionWorld::Contains(const CCollisionShape* shape) {
    m_lock.Enter();
    bool found = false;
    for (uint64_t i = 0; i < m_count && !found; ++i) found = m_objects[i] == shape;
    m_lock.Leave();
    return found;
}

// Visit runs with the world lock held, so a slow visitor holds up AddObject and RemoveObject on
// other threads. Returning false ends the walk.
void CCollisionWorld::ForEachObject(ICollisionObjectVisitor* visitor) {
    m_lock.Enter();
    for (uint64_t i = 0; i < m_count; ++i) {
        if (!visitor->Visit(m_objects[i])) break;
    }
    m_lock.Leave();
}

// The caller holds the callback lock. Room grows by four entries at a time, and a failed
// allocation leaves the list as it was.
bool CCollisionWorld::GrowList(S_COLLISION_CALLBACK_LIST* list) {
    if (list->count < list->capacity) return true;
    void* block = list->items;
    if (!m_context->ReallocateBlock(&block, (list->capacity + 4) * sizeof(S_COLLISION_CALLBACK))) return false;
    list->items = static_cast<S_COLLISION_CALLBACK*>(block);
    list->capacity += 4;
    return true;
}

// An id occurs once per list: registering it again overwrites its entry in place. Ids 1 and 33 get
// the same bit, 2, yet stay separate entries because the whole id is compared.
bool CCollisionWorld::RegisterCallback(uint16_t id, int32_t list, uint32_t mode, gp::LazyFunctionoid* function) {
    if (list != 0 && list != 1) return false;
    S_COLLISION_CALLBACK_LIST& entries = m_callbacks[list];
    // The bit comes from the id modulo 32; only the sixteen mask bits can ever match.
    const S_COLLISION_CALLBACK entry{function, mode, id, uint64_t(int64_t(int32_t(1u << (id % 32))))};
    LockCallbacks();
    for (uint64_t i = 0; i < entries.count; ++i) {
        if (entries.items[i].id != id) continue;
        entries.items[i] = entry;
        UnlockCallbacks();
        return true;
    }
    const bool grown = GrowList(&entries);
    if (grown) entries.items[entries.count++] = entry;
    UnlockCallbacks();
    return grown;
}

bool CCollisionWorld::UnregisterCallback(uint16_t id, int32_t list) {
    if (list != 0 && list != 1) return false;
    S_COLLISION_CALLBACK_LIST& entries = m_callbacks[list];
    LockCallbacks();
    bool found = false;
    for (uint64_t i = 0; i < entries.count; ++i) {
        if (entries.items[i].id != id) continue;
        // Shifting down, unlike a swap with the last entry, keeps the remaining callbacks in
        // order.
        for (uint64_t k = i + 1; k < entries.count; ++k) entries.items[k - 1] = entries.items[k];
        --entries.count;
        found = true;
        break;
    }
    UnlockCallbacks();
    return found;
}

// Keeps one request. The first is stored, a contact replaces an overlap, and an override replaces
// anything; an overlap after a contact is dropped. The answer is true in each case.
bool CCollisionWorld::RequestPairTest(const S_CE_BNP_INPUT* request) {
    const int64_t k = m_pairRequest.kind, r = request->kind;
    if (k == kPairNoRequest || (k == kPairOverlap && r == kPairContact) || r == kPairOverride) m_pairRequest = *request;
    return true;
}

// Shape setters call this with the shape's own lock held, so it must not take that lock again. A
// detached shape's index, all bits set, fails the range test.
void CCollisionWorld::MarkObjectDirty(uint64_t index) {
    if (index < m_count) m_broadPhase->MarkDirty(m_objects[index]);
}

void CCollisionWorld::SetThreadCount(uint32_t threads) {
    m_threadCount = threads == 0 ? 1 : threads;
    m_broadPhase->SetThreadCount(m_threadCount);
}

// Goes through SetDirty so that each clean shape reports itself when the flag is nonzero; with 0
// the flags are cleared without a report.
void CCollisionWorld::SetAllObjectsDirty(uint8_t flag) {
    for (uint64_t i = 0; i < m_count; ++i) m_objects[i]->SetDirty(flag);
}

}  // namespace fzgl
