#pragma once
// The collision library's one process-wide context: the thread-safe allocator all its
// memory comes from, the fixed-size slot pool of shape objects, the worlds created
// through it and the switch that lets queries run in parallel.

#include <atomic>
#include <cstdint>

#include "engine/core/Resource.h"

namespace fzgl {

class CCollisionWorld;
class CDX11System;
class IMemoryAllocator;
struct S_SYSTEM_CREATE_PARAM;

inline constexpr uint32_t kCollisionRuntimeTag = 17;
inline constexpr uint32_t kCollisionDataTag = 28;

// Optional creation record: an allocator for the engine system object when it has to be
// made, that object's creation settings, and an existing context to adopt.
struct S_COLLISION_CONTEXT_DESC {
    IMemoryAllocator* systemAllocator;
    const S_SYSTEM_CREATE_PARAM* systemParam;
    class CCollisionContext* existing;
};

// One block of the shape pool; the slots follow the header at firstSlot.
struct S_SHAPE_POOL_BLOCK {
    S_SHAPE_POOL_BLOCK* previous;
    S_SHAPE_POOL_BLOCK* next;
    uint64_t reserved;
    unsigned char* firstSlot;
    uint32_t slotCount;
    uint32_t firstFree;
    uint32_t freeCount;
    uint32_t slotSize;
};

class CCollisionContext final : public CResource {
public:
    // Null allocator: the engine system's. Refuses an allocator that is not thread-safe,
    // a second context (unless the descriptor adopts one) and every allocation failure;
    // a refused creation leaves no context and no extra system reference behind.
    static CCollisionContext* Create(IMemoryAllocator* allocator, uint64_t worldCapacity,
                                     const S_COLLISION_CONTEXT_DESC* descriptor, uint64_t slotsPerBlock,
                                     bool parallel);
    static CCollisionContext* Get();
    static bool Exists() { return Get() != nullptr; }

    // The last reference: registered worlds are destroyed whatever their counts, the pool
    // and the context freed, the system reference dropped.
    void Destroy() override;
    bool IsThreadSafe() override { return true; }

    IMemoryAllocator* GetAllocator() const { return m_allocator; }
    bool IsParallel() const { return m_parallel != 0; }
    void SetMeshPlanes(bool flag) { m_meshPlanes = flag ? 1 : 0; }
    bool GetMeshPlanes() const { return m_meshPlanes != 0; }

    // The world comes with the caller's reference; the list holds one more.
    CCollisionWorld* CreateWorld(uint64_t objectCapacity);
    void UnregisterWorld(CCollisionWorld* world);
    uint64_t GetWorldCount() const { return m_worldCount; }
    // 3, 4, ..., 255, then 65535 for ever.
    uint64_t NextGroupId();

    void* AllocateShapeSlot();
    // Runs the object's destructor and returns its slot; an address of no block is left.
    void FreeShapeSlot(class CCollisionShape* object);
    uint32_t GetShapeBlockCount() const;

    // Growable blocks of the library (tag 17, 16-byte alignment); false leaves the block.
    bool ReallocateBlock(void** block, uint64_t bytes);
    void FreeBlock(void* block);

private:
    CCollisionContext() = default;
    ~CCollisionContext() override = default;
    S_SHAPE_POOL_BLOCK* CreatePoolBlock();
    // Worlds, pool and the context's memory; the current-context pointer cleared.
    void Teardown();
    void LockWorlds();
    void UnlockWorlds();

    CCollisionWorld** m_worlds = nullptr;
    uint64_t m_worldCount = 0;
    uint64_t m_worldCapacity = 0;
    uint64_t m_slotsPerBlock = 0;
    uint32_t m_slotSize = 0;
    S_SHAPE_POOL_BLOCK* m_blocks = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    std::atomic<uint32_t> m_worldLock{0};
    uint32_t m_worldLockCompanion = 0;
    uint64_t m_groupId = 2;
    uint8_t m_parallel = 0;
    uint8_t m_meshPlanes = 0;
    CDX11System* m_system = nullptr;
};

// The library's spin locks: compare-and-swap 0 -> 1 with a processor pause between
// attempts; released by storing 0 into the word and its companion.
void AcquireCollisionSpinLock(std::atomic<uint32_t>* word);
void ReleaseCollisionSpinLock(std::atomic<uint32_t>* word, uint32_t* companion);

}  // namespace fzgl
