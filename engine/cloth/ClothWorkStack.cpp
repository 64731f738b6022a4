/*
 * Hands out scratch frames from one block by moving `top` up, and keeps the previous `top` in the
 * last 8 bytes of each frame so that a pop needs no other record. Reserving, settling, changing
 * the allocator and the last release replace or free that block under one shared lock. Push and
 * pop take no lock, so one thread at a time has to use a given stack. A growth asked for while
 * frames are out is only recorded, and ClothWorkStackSettle carries it out later.
 */
#include "engine/cloth/ClothWorkStack.h"

#include "engine/core/MemoryAllocator.h"
#include "platform/Sync.h"

#include <cstring>

namespace fzgl {

namespace {

constexpr std::uint32_t kWorkStackTag = 8;
constexpr std::uint32_t kWorkStackLeast = 65536;

std::atomic<std::uint64_t> g_clothWorkMisses{0};

// Guards the process-wide stack's growth against a set being made on another thread.
plat::CriticalSection& WorkStackLock() {
    struct SWorkStackLock {
        plat::CriticalSection section;
        SWorkStackLock() { section.Initialize(); }
    };
    static SWorkStackLock lock;
    return lock.section;
}

void FreeWorkMemory(S_CLOTH_WORK_STACK* stack) {
    if (stack->base != nullptr && stack->allocator != nullptr) stack->allocator->Free(stack->base);
    stack->base = stack->top = nullptr;
}

bool AllocateWorkMemory(S_CLOTH_WORK_STACK* stack, std::uint32_t size) {
    if (stack->allocator == nullptr || size == 0) {
        stack->size = 0;
        return false;
    }
    stack->base = static_cast<std::uint8_t*>(stack->allocator->AllocAligned(size, 16, S_ALLOC_INFO{kWorkStackTag, 0, 0}));
    stack->top = stack->base;
    // After a failed allocation base and top are null, so ClothWorkPush refuses each request. The
    // old size stays, and ClothWorkStackSetAllocator with size 0 can ask for it again.
    if (stack->base == nullptr) return false;
    stack->size = size;
    return true;
}

} // namespace

bool ClothWorkStackReserve(S_CLOTH_WORK_STACK* stack, std::uint32_t size) {
    plat::Lock hold(WorkStackLock());
    if (stack->base != nullptr && size <= stack->size) return true;
    // The first block is never smaller than 65536, while growth takes the exact request: with no
    // block yet, 20000 becomes 65536 and 70000 stays 70000.
    const std::uint32_t wanted = stack->base != nullptr ? size : (size > 65535 ? size : kWorkStackLeast);
    if (stack->base != nullptr && stack->top != stack->base) {
        if (wanted > stack->pending) stack->pending = wanted;
        return true;
    }
    if (stack->allocator == nullptr) {
        // No memory yet: the size is what the first allocator will allocate.
        if (wanted > stack->size) stack->size = wanted;
        return true;
    }
    FreeWorkMemory(stack);
    return AllocateWorkMemory(stack, wanted);
}

void ClothWorkStackSettle(S_CLOTH_WORK_STACK* stack) {
    if (stack->pending == 0 || stack->top != stack->base) return;
    plat::Lock hold(WorkStackLock());
    if (stack->pending > stack->size) {
        const std::uint32_t wanted = stack->pending;
        FreeWorkMemory(stack);
        (void)AllocateWorkMemory(stack, wanted);
    }
    stack->pending = 0;
}

void ClothWorkStackSetAllocator(S_CLOTH_WORK_STACK* stack, IMemoryAllocator* allocator, std::uint32_t size) {
    plat::Lock hold(WorkStackLock());
    if (allocator == stack->allocator && (size == 0 || size == stack->size) && stack->base != nullptr) return;
    FreeWorkMemory(stack);
    stack->allocator = allocator;
    // With 0 this also picks up a size that ClothWorkStackReserve noted before there was an
    // allocator.
    const std::uint32_t wanted = size != 0 ? size : stack->size;
    (void)AllocateWorkMemory(stack, wanted);
    stack->initialised = true;
}

void* ClothWorkPush(S_CLOTH_WORK_STACK* stack, std::uint64_t n) {
    const std::uint64_t bytes = ClothWorkFrameBytes(n);
    if (stack->top == nullptr ||
        static_cast<std::uint64_t>(stack->top - stack->base) + bytes > std::uint64_t{stack->size}) {
        ++stack->misses;
        g_clothWorkMisses.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    std::uint8_t* frame = stack->top;
    stack->top += bytes;
    // For n = 100 the frame is 112 bytes and the old top sits in bytes 104 to 111, behind the
    // caller's area.
    std::memcpy(stack->top - 8, &frame, sizeof frame);
    return frame;
}

void ClothWorkPop(S_CLOTH_WORK_STACK* stack) {
    if (stack->top == stack->base) return;
    std::memcpy(&stack->top, stack->top - 8, sizeof stack->top);
}

void ClothWorkStackAddRef(S_CLOTH_WORK_STACK* stack) { stack->references.fetch_add(1, std::memory_order_acq_rel); }

void ClothWorkStackRelease(S_CLOTH_WORK_STACK* stack) {
    // fetch_sub returns the count before the drop, so 1 means this caller held the last reference.
    if (stack->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    plat::Lock hold(WorkStackLock());
    FreeWorkMemory(stack);
    stack->allocator = nullptr;
    stack->pending = 0;
}

S_CLOTH_WORK_STACK* ClothProcessWorkStack() {
    static S_CLOTH_WORK_STACK stack;
    return &stack;
}

std::uint64_t ClothWorkMisses() { return g_clothWorkMisses.load(std::memory_order_relaxed); }

} // namespace fzgl
