/*
 * Builds and tears down the one current context and serves worlds and shape slots from it. Create
 * publishes the context in g_collisionContext under the system's resource lock, and Teardown
 * clears it under the same lock. Shape slots come from a chain of blocks whose free slots form a
 * linked list of indices stored in the slots themselves. CreateWorld, UnregisterWorld and
 * NextGroupId share a separate spin lock. A context holds a system reference for its whole life,
 * so the resource lock outlives it.
 */
#include "engine/physics/CollisionContext.h"

#include <atomic>
#include <cstring>
#include <new>

#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"
#include "platform/Sync.h"

namespace fzgl {

namespace {

std::atomic<CCollisionContext*> g_collisionContext{nullptr};

constexpr S_ALLOC_INFO kContextRuntimeInfo{kCollisionRuntimeTag, 0, 0};

uint64_t ContextBlockHeaderSize() { return (sizeof(S_SHAPE_POOL_BLOCK) + 15u) & ~uint64_t(15); }

}  // namespace

void AcquireCollisionSpinLock(std::atomic<uint32_t>* word) {
    uint32_t expected = 0;
    while (!word->compare_exchange_weak(expected, 1, std::memory_order_acquire)) {
        // A failed exchange writes the value it saw into expected. Left at 1, the next try would
        // swap 1 for 1 and enter a lock somebody else holds.
        expected = 0;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

// The companion is cleared first, while the lock is still held, so a new holder cannot have its
// companion wiped. The release store then publishes the writes made under the lock.
void ReleaseCollisionSpinLock(std::atomic<uint32_t>* word, uint32_t* companion) {
    *companion = 0;
    word->store(0, std::memory_order_release);
}

CCollisionContext* CCollisionContext::Get() { return g_collisionContext.load(std::memory_order_acquire); }

// Takes a system reference first, then either adopts descriptor->existing, ignoring the capacity,
// slot and parallel arguments, or builds a new context. For a new one slotsPerBlock must be 1 to
// 0xFFFFFFFF, because slot indices and counts are 32 bits wide.
CCollisionContext* CCollisionContext::Create(IMemoryAllocator* allocator, uint64_t worldCapacity,
                                             const S_COLLISION_CONTEXT_DESC* descriptor, uint64_t slotsPerBlock,
                                             bool parallel) {
    IMemoryAllocator* systemAllocator =
        descriptor != nullptr && descriptor->systemAllocator != nullptr ? descriptor->systemAllocator : allocator;
    CDX11System* system = CreateSystemWithAllocator(systemAllocator, descriptor ? descriptor->systemParam : nullptr);
    if (system == nullptr) return nullptr;

    CCollisionContext* context = nullptr;
    {
        // The test for a current context and the store that makes a new one current share this
        // lock, so two threads using the same system cannot both create one.
        plat::Lock lock(system->m_resourceLock);
        if (descriptor != nullptr && descriptor->existing != nullptr) {
            context = descriptor->existing;
            g_collisionContext.store(context, std::memory_order_release);
            AddRefLocked(context);
            // The adopted context already holds its own system reference.
        } else if (Get() == nullptr && slotsPerBlock != 0 && slotsPerBlock <= 0xFFFFFFFFu) {
            IMemoryAllocator* chosen = allocator != nullptr ? allocator : system->m_allocator;
            if (chosen != nullptr && chosen->IsThreadSafe()) {
                void* memory = chosen->AllocAligned(sizeof(CCollisionContext), 16, kContextRuntimeInfo);
                if (memory != nullptr) {
                    context = new (memory) CCollisionContext();
                    context->m_refCount = 1;
                    context->m_allocator = chosen;
                    context->m_system = system;
                    context->m_parallel = parallel ? 1 : 0;
                    g_collisionContext.store(context, std::memory_order_release);
                    context->m_slotsPerBlock = slotsPerBlock;
                    // Slots are rounded up to 16 bytes so that each keeps the block's alignment; a
                    // 100-byte object would take 112. CreatePoolBlock reads this field and
                    // m_slotsPerBlock, so both are set before it runs.
                    context->m_slotSize = uint32_t((sizeof(CCollisionShape) + 15u) & ~size_t(15));
                    context->m_blocks = context->CreatePoolBlock();
                    bool ready = context->m_blocks != nullptr;
                    if (ready && worldCapacity > 0) {
                        void* list = nullptr;
                        ready = worldCapacity <= (uint64_t(1) << 40) &&
                                context->ReallocateBlock(&list, worldCapacity * sizeof(CCollisionWorld*));
                        context->m_worlds = static_cast<CCollisionWorld**>(list);
                        if (ready) context->m_worldCapacity = worldCapacity;
                    }
                    if (ready) return context;
                    // Teardown copes with a half-built context: the world count is 0, and a null
                    // list or null block chain is passed over. It also clears the current-context
                    // pointer set above.
                    context->Teardown();
                    context = nullptr;
                }
            }
        }
    }
    if (context == nullptr || (descriptor != nullptr && descriptor->existing == context)) {
        // A refused creation or an adoption: the reference taken above is not kept.
        ReleaseRefLocked(system);
    }
    return context;
}

// m_system is copied first because Teardown frees this object. The lock lives in the system, so it
// can still be released afterwards.
void CCollisionContext::Destroy() {
    CDX11System* system = m_system;
    {
        plat::Lock lock(system->m_resourceLock);
        if (Get() == this) Teardown();
    }
    // After the lock: this may be the system's last reference.
    ReleaseRefLocked(system);
}

void CCollisionContext::Teardown() {
    {
        {
            // Worlds unregister themselves while being destroyed: work on a copy.
            const uint64_t count = m_worldCount;
            void* copy = nullptr;
            // If the copy cannot be allocated, worlds are destroyed from the end of the live list
            // instead; that loop ends only because each world removes its own entry.
            if (count > 0 && ReallocateBlock(&copy, count * sizeof(CCollisionWorld*))) {
                std::memcpy(copy, m_worlds, count * sizeof(CCollisionWorld*));
                auto** worlds = static_cast<CCollisionWorld**>(copy);
                for (uint64_t i = 0; i < count; ++i) worlds[i]->Destroy();
                FreeBlock(copy);
            } else {
                while (m_worldCount > 0) m_worlds[m_worldCount - 1]->Destroy();
            }
            FreeBlock(m_worlds);
            m_worlds = nullptr;
            for (S_SHAPE_POOL_BLOCK* block = m_blocks; block != nullptr;) {
                S_SHAPE_POOL_BLOCK* next = block->next;
                m_allocator->Free(block);
                block = next;
            }
            m_blocks = nullptr;
            IMemoryAllocator* allocator = m_allocator;
            this->~CCollisionContext();
            allocator->Free(this);
            g_collisionContext.store(nullptr, std::memory_order_release);
        }
    }
}

// A null *block asks for a fresh allocation. On success the old address is dead, so callers pass a
// local pointer and store it back only then.
bool CCollisionContext::ReallocateBlock(void** block, uint64_t bytes) {
    void* grown = m_allocator->ReallocAligned(*block, bytes, 16, kContextRuntimeInfo);
    if (grown == nullptr) return false;
    *block = grown;
    return true;
}

void CCollisionContext::FreeBlock(void* block) {
    if (block != nullptr) m_allocator->Free(block);
}

void CCollisionContext::LockWorlds() { AcquireCollisionSpinLock(&m_worldLock); }

void CCollisionContext::UnlockWorlds() { ReleaseCollisionSpinLock(&m_worldLock, &m_worldLockCompanion); }

// The world is built before the lock is taken, so the spin lock covers only the list update. The
// list doubles when full: 0, 1, 2, 4, 8.
CCollisionWorld* CCollisionContext::CreateWorld(uint64_t objectCapacity) {
    CCollisionWorld* world = CCollisionWorld::Create(this, objectCapacity);
    if (world == nullptr) return nullptr;
    LockWorlds();
    if (m_worldCount == m_worldCapacity) {
        const uint64_t capacity = m_worldCapacity == 0 ? 1 : m_worldCapacity * 2;
        void* list = m_worlds;
        if (!ReallocateBlock(&list, capacity * sizeof(CCollisionWorld*))) {
            // Unlocked before Destroy, because a world being destroyed unregisters itself, and one
            // thread cannot take this lock twice.
            UnlockWorlds();
            world->Destroy();
            return nullptr;
        }
        m_worlds = static_cast<CCollisionWorld**>(list);
        m_worldCapacity = capacity;
    }
    m_worlds[m_worldCount++] = world;
    AddRefLocked(world);
    UnlockWorlds();
    return world;
}

// Later entries move down one place, so the list stays in order of registration. A world that is
// not listed changes nothing, and no reference is dropped here.
void CCollisionContext::UnregisterWorld(CCollisionWorld* world) {
    LockWorlds();
    for (uint64_t i = 0; i < m_worldCount; ++i) {
        if (m_worlds[i] != world) continue;
        for (uint64_t j = i + 1; j < m_worldCount; ++j) m_worlds[j - 1] = m_worlds[j];
        --m_worldCount;
        break;
    }
    UnlockWorlds();
}

uint64_t CCollisionContext::NextGroupId() {
    LockWorlds();
    uint64_t id = 65535;
    if (m_groupId < 255) id = ++m_groupId;
    UnlockWorlds();
    return id;
}

// Each free slot stores the index of the next one in its first four bytes. With 4 slots the links
// are 1, 2, 3, 4; the last is no valid index, but freeCount reaches 0 before it is followed.
S_SHAPE_POOL_BLOCK* CCollisionContext::CreatePoolBlock() {
    const uint64_t bytes = ContextBlockHeaderSize() + m_slotsPerBlock * m_slotSize;
    void* memory = m_allocator->AllocAligned(bytes, 16, kContextRuntimeInfo);
    if (memory == nullptr) return nullptr;
    auto* block = new (memory) S_SHAPE_POOL_BLOCK{};
    block->firstSlot = static_cast<unsigned char*>(memory) + ContextBlockHeaderSize();
    block->slotCount = uint32_t(m_slotsPerBlock);
    block->firstFree = 0;
    block->freeCount = uint32_t(m_slotsPerBlock);
    block->slotSize = m_slotSize;
    for (uint32_t i = 0; i < block->slotCount; ++i) {
        const uint32_t next = i + 1;
        std::memcpy(block->firstSlot + uint64_t(i) * m_slotSize, &next, sizeof next);
    }
    return block;
}

// Takes a slot from the first block that has one free and adds a block only when all are full. The
// slot is raw memory, so the caller must construct the shape in it.
void* CCollisionContext::AllocateShapeSlot() {
    if (m_blocks == nullptr) return nullptr;
    S_SHAPE_POOL_BLOCK* block = m_blocks;
    while (block != nullptr && block->freeCount == 0) block = block->next;
    if (block == nullptr) {
        block = CreatePoolBlock();
        if (block == nullptr) return nullptr;
        block->next = m_blocks;
        m_blocks->previous = block;
        m_blocks = block;
    } else if (block != m_blocks) {
        // The block that served last is tried first next time.
        block->previous->next = block->next;
        if (block->next != nullptr) block->next->previous = block->previous;
        block->previous = nullptr;
        block->next = m_blocks;
        m_blocks->previous = block;
        m_blocks = block;
    }
    unsigned char* slot = block->firstSlot + uint64_t(block->firstFree) * block->slotSize;
    std::memcpy(&block->firstFree, slot, sizeof block->firstFree);
    --block->freeCount;
    return slot;
}

// The destructor runs first because the free-list link overwrites the start of the object.
void CCollisionContext::FreeShapeSlot(CCollisionShape* object) {
    object->~CCollisionShape();
    auto* address = reinterpret_cast<unsigned char*>(object);
    for (S_SHAPE_POOL_BLOCK* block = m_blocks; block != nullptr; block = block->next) {
        if (address < block->firstSlot) continue;
        const uint64_t offset = uint64_t(address - block->firstSlot);
        // Only an address on a slot boundary within the block counts. With 112-byte slots, offset
        // 224 is slot 2, while offset 230 is passed over.
        if (offset >= uint64_t(block->slotCount) * block->slotSize || offset % block->slotSize != 0) continue;
        const uint32_t index = uint32_t(offset / block->slotSize);
        std::memcpy(address, &block->firstFree, sizeof block->firstFree);
        // The freed slot is the next one this block hands out. An emptied block stays in the chain
        // until Teardown.
        block->firstFree = index;
        ++block->freeCount;
        return;
    }
}

uint32_t CCollisionContext::GetShapeBlockCount() const {
    uint32_t count = 0;
    for (const S_SHAPE_POOL_BLOCK* block = m_blocks; block != nullptr; block = block->next) ++count;
    return count;
}

}  // namespace fzgl
