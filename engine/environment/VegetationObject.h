#pragma once
// Creation and destruction of the grass, wind and gust objects: one block of the given
// allocator (the engine system's when null) under the environment tag, one reference.
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"

#include <new>

namespace fzgl {

constexpr std::uint16_t kVegetationAllocTag = 27;

inline IMemoryAllocator* VegetationAllocator(IMemoryAllocator* allocator) {
    if (allocator) return allocator;
    return GetSystem() ? GetSystem()->m_allocator : nullptr;
}

// T keeps its allocator in m_allocator; null when there is none or it is out of memory.
template <class T>
T* NewVegetationObject(IMemoryAllocator* allocator) {
    allocator = VegetationAllocator(allocator);
    if (!allocator) return nullptr;
    void* block = allocator->AllocAligned(sizeof(T), alignof(T) < 16 ? 16 : alignof(T),
                                          S_ALLOC_INFO{kVegetationAllocTag, 0, 0});
    if (!block) return nullptr;
    T* object = new (block) T();
    object->m_refCount = 1;
    object->m_allocator = allocator;
    return object;
}

template <class T>
void DeleteVegetationObject(T* object) {
    IMemoryAllocator* allocator = object->m_allocator;
    object->~T();
    allocator->Free(object);
}

} // namespace fzgl
