/*
 * Keeps the full-body IK's thread priority and allocators in atomics, so threads can read or
 * replace one without a lock. Initialising stores the module allocator and the priority but leaves
 * the work allocator alone; that one has its own setter and is looked up afresh on every request.
 */
#include "engine/model/ik/FbIkModule.h"

#include <atomic>

#include "engine/core/System.h"

namespace fzgl {

namespace {

constexpr int32_t kFbIkDefaultPriority = -2;

std::atomic<IMemoryAllocator*> g_fbIkWorkAllocator{nullptr};
std::atomic<IMemoryAllocator*> g_fbIkModuleAllocator{nullptr};
std::atomic<int32_t> g_fbIkThreadPriority{kFbIkDefaultPriority};

}  // namespace

int32_t FbIkInitialize(IMemoryAllocator* allocator) {
    g_fbIkModuleAllocator.store(allocator);
    g_fbIkThreadPriority.store(kFbIkDefaultPriority);
    return 0;
}

int32_t FbIkInitialize(IMemoryAllocator* allocator, const FbIkSettings& settings) {
    g_fbIkModuleAllocator.store(allocator);
    g_fbIkThreadPriority.store(settings.threadPriority);
    return 0;
}

int32_t FbIkTerminate() { return 0; }

void FbIkSetWorkAllocator(IMemoryAllocator* allocator) { g_fbIkWorkAllocator.store(allocator); }

IMemoryAllocator* FbIkWorkAllocator() {
    if (IMemoryAllocator* work = g_fbIkWorkAllocator.load()) return work;
    CDX11System* system = GetSystem();
    return system != nullptr ? system->m_allocator : nullptr;
}

int32_t FbIkThreadPriority() { return g_fbIkThreadPriority.load(); }

// Values between the named levels take the level nearer zero: -10 gives 1 and 10 gives 5, while
// -1, 0 and 1 give 2, 3 and 4.
int FbIkPriorityIndex(int32_t priority) {
    if (priority <= -15) return 0;
    if (priority <= -2) return 1;
    if (priority >= 15) return 6;
    if (priority >= 2) return 5;
    return 3 + priority;  // -1, 0, 1
}

}  // namespace fzgl
