/*
 * Takes the memory of heap-resident objects from the system heap and gives it back there.
 */
#include "game/main/Singleton.h"

#include "source/system/SystemHeap.h"

void* SystemHeapObject::operator new(std::size_t size) noexcept { return SystemHeapAllocAligned(16, size); }

void SystemHeapObject::operator delete(void* block) noexcept { SystemHeapFree(block); }
