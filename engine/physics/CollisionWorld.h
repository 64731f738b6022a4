#pragma once
// The part of the collision world the shapes and the context rely on: the object array
// (one reference per object), the list of objects changed since the last update, and
// destruction through the context. The broad phase and pair delivery build on it.

#include <atomic>
#include <cstdint>

#include "engine/core/Resource.h"

namespace fzgl {

class CCollisionContext;
class CCollisionShape;

class CCollisionWorld final : public CResource {
public:
    // Through CCollisionContext::CreateWorld (the caller's reference and the list's);
    // capacity bounds the object array.
    static CCollisionWorld* Create(CCollisionContext* context, uint64_t capacity);
    // Unregisters from the context, drops every object's reference, frees the world.
    void Destroy() override;
    bool IsThreadSafe() override { return true; }

    // False for null, an object already in a world, or a full array.
    bool AddObject(CCollisionShape* shape);
    void RemoveObject(CCollisionShape* shape);
    bool Contains(const CCollisionShape* shape) const;
    uint64_t GetObjectCount() const { return m_count; }
    CCollisionShape* GetObject(uint64_t index) const { return index < m_count ? m_objects[index] : nullptr; }

    // Called by a shape whose dirty flag goes from 0 to 1; safe from several threads.
    void MarkObjectDirty(uint64_t index);
    uint64_t GetDirtyCount() const { return m_dirtyCount.load(std::memory_order_acquire); }
    uint64_t GetDirtyIndex(uint64_t i) const { return m_dirty[i]; }
    // What the broad-phase update does with the list: every listed object clean again.
    void TakeDirtyObjects();

private:
    CCollisionWorld() = default;
    ~CCollisionWorld() override = default;

    CCollisionContext* m_context = nullptr;
    CCollisionShape** m_objects = nullptr;
    uint64_t* m_dirty = nullptr;
    uint64_t m_capacity = 0;
    uint64_t m_count = 0;
    std::atomic<uint64_t> m_dirtyCount{0};
};

}  // namespace fzgl
