#pragma once
// One process-wide object of a UI class in the system heap, kept in the class's own
// pointer: made on the first request (null when the heap has no room), freed once.
#include "source/system/SystemHeap.h"

#include <new>
#include <utility>

template <class T, class... Args>
T* CreateHeapInstance(T*& slot, Args&&... args) {
    if (slot) return slot;
    void* memory = SystemHeapAllocAligned(16, sizeof(T));
    if (memory) slot = ::new (memory) T(std::forward<Args>(args)...);
    return slot;
}

template <class T>
void DestroyHeapInstance(T*& slot) {
    if (!slot) return;
    slot->~T();
    SystemHeapFree(slot);
    slot = nullptr;
}
