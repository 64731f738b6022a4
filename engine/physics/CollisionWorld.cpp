#include "engine/physics/CollisionWorld.h"

#include <new>

#include "engine/core/MemoryAllocator.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionShape.h"

namespace fzgl {

CCollisionWorld* CCollisionWorld::Create(CCollisionContext* context, uint64_t capacity) {
    if (context == nullptr || capacity == 0 || capacity > (uint64_t(1) << 32)) return nullptr;
    void* memory = nullptr;
    if (!context->ReallocateBlock(&memory, sizeof(CCollisionWorld))) return nullptr;
    auto* world = new (memory) CCollisionWorld();
    world->m_refCount = 1;  // the creator's; the context's list adds its own
    world->m_context = context;
    void* objects = nullptr;
    void* dirty = nullptr;
    if (!context->ReallocateBlock(&objects, capacity * sizeof(CCollisionShape*)) ||
        !context->ReallocateBlock(&dirty, capacity * sizeof(uint64_t))) {
        context->FreeBlock(objects);
        world->~CCollisionWorld();
        context->FreeBlock(memory);
        return nullptr;
    }
    world->m_objects = static_cast<CCollisionShape**>(objects);
    world->m_dirty = static_cast<uint64_t*>(dirty);
    world->m_capacity = capacity;
    return world;
}

void CCollisionWorld::Destroy() {
    CCollisionContext* context = m_context;
    context->UnregisterWorld(this);
    while (m_count > 0) RemoveObject(m_objects[m_count - 1]);
    context->FreeBlock(m_objects);
    context->FreeBlock(m_dirty);
    this->~CCollisionWorld();
    context->FreeBlock(this);
}

bool CCollisionWorld::AddObject(CCollisionShape* shape) {
    if (shape == nullptr || shape->GetWorld() != nullptr || m_count == m_capacity) return false;
    const uint64_t index = m_count++;
    m_objects[index] = shape;
    AddRefLocked(shape);
    shape->AttachObject(this, index);
    shape->m_dirty = 1;
    return true;
}

void CCollisionWorld::RemoveObject(CCollisionShape* shape) {
    if (shape == nullptr || shape->GetWorld() != this) return;
    const uint64_t index = shape->GetSlotIndex();
    const uint64_t last = m_count - 1;
    m_objects[index] = m_objects[last];
    m_objects[index]->AttachObject(this, index);
    --m_count;
    shape->AttachObject(nullptr, ~uint64_t(0));
    ReleaseRefLocked(shape);
}

bool CCollisionWorld::Contains(const CCollisionShape* shape) const {
    for (uint64_t i = 0; i < m_count; ++i) {
        if (m_objects[i] == shape) return true;
    }
    return false;
}

void CCollisionWorld::MarkObjectDirty(uint64_t index) {
    const uint64_t at = m_dirtyCount.fetch_add(1, std::memory_order_acq_rel);
    if (at < m_capacity) m_dirty[at] = index;
}

void CCollisionWorld::TakeDirtyObjects() {
    for (uint64_t i = 0; i < m_count; ++i) m_objects[i]->SetDirty(0);
    m_dirtyCount.store(0, std::memory_order_release);
}

}  // namespace fzgl
