/*
 * Hands out runs of menu value records by moving a counter through one 16-byte aligned heap block,
 * so a single run is never given back; the block goes as a whole. A sub-pool is a run cut from
 * that block with a counter of its own, which can be rewound to use its records again. All state
 * sits in one file-wide object, and the pool must be created before records can come from it.
 */
#include "game/ui/window/MenuValuePool.h"

#include "source/system/SystemHeap.h"

namespace {

struct MenuValuePool {
    void* block = nullptr;
    MenuValueRecord* base = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t used = 0;
    bool subPoolMode = false;
    MenuValueRecord* subBase = nullptr;
    std::uint32_t subCapacity = 0;
    std::uint32_t subUsed = 0;
};

MenuValuePool g_values;

// Comparing with the room left avoids an overflow in used + n: with capacity 100 and used 90, a
// request for 20 exceeds 10 and takes nothing.
MenuValueRecord* TakeFromPool(std::uint32_t n) {
    if (g_values.base == nullptr || n > g_values.capacity - g_values.used) return nullptr;
    MenuValueRecord* first = g_values.base + g_values.used;
    g_values.used += n;
    return first;
}

} // namespace

bool CreateMenuValuePool(std::uint32_t n) {
    // A second pool replaces the first rather than leaking its block.
    DestroyMenuValuePool();
    void* block = n != 0 ? SystemHeapAllocAligned(16, static_cast<std::uint64_t>(n) * sizeof(MenuValueRecord)) : nullptr;
    if (block == nullptr) return false;
    g_values.block = block;
    g_values.base = static_cast<MenuValueRecord*>(block);
    for (std::uint32_t i = 0; i < n; ++i) g_values.base[i] = MenuValueRecord{0, -1};
    g_values.capacity = n;
    return true;
}

void DestroyMenuValuePool() {
    g_values.used = 0;
    if (g_values.block != nullptr) SystemHeapFree(g_values.block);
    g_values.block = nullptr;
    g_values.base = nullptr;
    g_values.capacity = 0;
    CloseMenuValueSubPool();
}

void SetMenuValueSubPoolMode(bool on) { g_values.subPoolMode = on; }

// The run stays spent in the pool until the pool is destroyed, even once the sub-pool closes.
// Without room the base is null, and later takes go to the pool.
void OpenMenuValueSubPool(std::uint32_t n) {
    g_values.subUsed = 0;
    g_values.subCapacity = n;
    g_values.subBase = TakeFromPool(n);
}

void CloseMenuValueSubPool() {
    g_values.subBase = nullptr;
    g_values.subCapacity = 0;
    g_values.subUsed = 0;
}

void RewindMenuValueSubPool() { g_values.subUsed = 0; }

MenuValueRecord* TakeMenuValueRecords(std::uint32_t n) {
    MenuValueRecord* first = nullptr;
    // A run is never split: with 10 records left here, a request for 20 goes whole to the pool.
    if (g_values.subPoolMode && g_values.subBase != nullptr && n <= g_values.subCapacity - g_values.subUsed) {
        first = g_values.subBase + g_values.subUsed;
        g_values.subUsed += n;
    } else {
        first = TakeFromPool(n);
    }
    for (std::uint32_t i = 0; first != nullptr && i < n; ++i) first[i] = MenuValueRecord{0, -1};
    return first;
}

std::uint32_t GetMenuValuePoolCapacity() { return g_values.capacity; }
std::uint32_t GetMenuValuePoolUsed() { return g_values.used; }

SMenuValueSubPool ExchangeMenuValueSubPool(const SMenuValueSubPool& next) {
    const SMenuValueSubPool previous{g_values.subBase, g_values.subCapacity, g_values.subUsed, g_values.subPoolMode};
    g_values.subBase = next.base;
    g_values.subCapacity = next.base != nullptr ? next.capacity : 0;
    // Keeps subUsed within subCapacity; the unsigned room left would otherwise wrap and let a take
    // run past the stretch.
    g_values.subUsed = next.used <= g_values.subCapacity ? next.used : g_values.subCapacity;
    g_values.subPoolMode = next.mode;
    return previous;
}
