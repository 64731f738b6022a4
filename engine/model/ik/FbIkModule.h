#pragma once
// Module-wide settings of the full-body IK: the solver threads' priority and the
// allocator of every solver matrix.
#include <cstdint>

namespace fzgl {

class IMemoryAllocator;

struct FbIkSettings {
    int32_t threadPriority;  // a Win32-style priority: -15, -2, -1, 0, 1, 2, 15
};

int32_t FbIkInitialize(IMemoryAllocator* allocator);
int32_t FbIkInitialize(IMemoryAllocator* allocator, const FbIkSettings& settings);
int32_t FbIkTerminate();
// Null returns the matrices to the system allocator. Each matrix remembers the
// allocator it took its storage from, so a swap never frees into the wrong heap.
void FbIkSetWorkAllocator(IMemoryAllocator* allocator);
// The work allocator, else the system's; null when neither exists.
IMemoryAllocator* FbIkWorkAllocator();
int32_t FbIkThreadPriority();
// The platform's priority index 0..6 for a Win32-style priority.
int FbIkPriorityIndex(int32_t priority);

}  // namespace fzgl
