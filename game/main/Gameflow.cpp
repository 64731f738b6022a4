/*
 * Allocates flows as 16-byte aligned system heap blocks; on null, new skips the constructor.
 */
#include "game/main/Gameflow.h"

#include "source/system/SystemHeap.h"

void* CGameflow::operator new(std::size_t size) noexcept { return SystemHeapAllocAligned(16, size); }
void CGameflow::operator delete(void* block) noexcept { SystemHeapFree(block); }
