#pragma once
// The scratch memory the cloth steps push and pop in strict order. One process-wide
// stack serves the steps on the callers' threads; each cloth worker lends its own
// arena for the steps it runs, so two workers never share scratch memory. A push past
// the end fails (null) instead of overrunning: the object then only follows its root
// for that frame, and the miss is counted.
#include <atomic>
#include <cstdint>

namespace fzgl {

class IMemoryAllocator;

struct S_CLOTH_WORK_STACK {
    IMemoryAllocator* allocator = nullptr;
    std::uint8_t* base = nullptr;
    std::uint8_t* top = nullptr;
    std::uint32_t size = 0;
    std::atomic<std::uint32_t> references{0};
    bool initialised = false;
    // A reservation that arrived while a step was using the memory; applied when the
    // stack is next empty, so memory in use is never freed.
    std::uint32_t pending = 0;
    std::uint32_t misses = 0;
};

// Bytes one push of n takes: n plus the saved top, rounded up to 16.
constexpr std::uint64_t ClothWorkFrameBytes(std::uint64_t n) { return (n + 8 + 15) & ~std::uint64_t{15}; }

// Grows to at least size (65536 at the least); false when the memory cannot be had.
bool ClothWorkStackReserve(S_CLOTH_WORK_STACK* stack, std::uint32_t size);
// Channels: a new allocator and size (0 keeps the size).
void ClothWorkStackSetAllocator(S_CLOTH_WORK_STACK* stack, IMemoryAllocator* allocator, std::uint32_t size);
// Applies a pending growth while the stack is empty.
void ClothWorkStackSettle(S_CLOTH_WORK_STACK* stack);
void* ClothWorkPush(S_CLOTH_WORK_STACK* stack, std::uint64_t n);
void ClothWorkPop(S_CLOTH_WORK_STACK* stack);
void ClothWorkStackAddRef(S_CLOTH_WORK_STACK* stack);
// The last reference frees the memory.
void ClothWorkStackRelease(S_CLOTH_WORK_STACK* stack);

// Created on first use (no memory, count 0).
S_CLOTH_WORK_STACK* ClothProcessWorkStack();
// Pushes refused anywhere since start.
std::uint64_t ClothWorkMisses();

// The areas one step pushes, popped together when it ends (a refused push counts none).
struct SClothWorkAreas {
    S_CLOTH_WORK_STACK* stack;
    std::uint32_t pushed = 0;
    ~SClothWorkAreas() {
        for (; pushed != 0; --pushed) ClothWorkPop(stack);
    }
    void* Push(std::uint64_t n) {
        void* p = ClothWorkPush(stack, n);
        if (p != nullptr) ++pushed;
        return p;
    }
};

} // namespace fzgl
