/*
 * Serves runs of item references from one heap block by moving a used count forward, so a request
 * costs one check and one addition. The sub-pool is itself a run taken from that block, with its
 * own count that a rewind sets back to 0. All calls share g_itemRefs: install comes before taking,
 * opening before taking from the sub-pool, and removal ends the life of the pointers handed out.
 */
#include "game/ui/item/ItemRefPool.h"

#include "game/ui/item/ItemRef.h"
#include "source/system/SystemHeap.h"

namespace {

struct ItemRefPool {
    ItemRef* base = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t used = 0;
    ItemRef* subBase = nullptr;
    std::uint32_t subCapacity = 0;
    std::uint32_t subUsed = 0;
};

ItemRefPool g_itemRefs;

// In 64 bits: used + n never wraps past the capacity.
bool Fits(std::uint32_t used, std::uint32_t n, std::uint32_t capacity) {
    return static_cast<std::uint64_t>(used) + n <= capacity;
}

} // namespace

void InstallItemRefPool(std::uint32_t n) {
    RemoveItemRefPool();
    void* block = n != 0 ? SystemHeapAllocAligned(16, static_cast<std::uint64_t>(n) * sizeof(ItemRef)) : nullptr;
    if (block == nullptr) return;
    g_itemRefs.base = static_cast<ItemRef*>(block);
    for (std::uint32_t i = 0; i < n; ++i) g_itemRefs.base[i] = ItemRef{kItemRefNone, -1};
    g_itemRefs.capacity = n;
}

void RemoveItemRefPool() {
    if (g_itemRefs.base != nullptr) SystemHeapFree(g_itemRefs.base);
    g_itemRefs = ItemRefPool{};
}

ItemRef* TakeItemRefs(std::uint32_t n) {
    if (g_itemRefs.base == nullptr || !Fits(g_itemRefs.used, n, g_itemRefs.capacity)) return nullptr;
    ItemRef* first = g_itemRefs.base + g_itemRefs.used;
    g_itemRefs.used += n;
    return first;
}

// Opening again takes a further run while the earlier one stays counted in used: of 100 entries,
// two opens of 30 leave 40.
void OpenItemRefSubPool(std::uint32_t n) {
    g_itemRefs.subBase = TakeItemRefs(n);
    g_itemRefs.subCapacity = g_itemRefs.subBase != nullptr ? n : 0;
    g_itemRefs.subUsed = 0;
}

void CloseItemRefSubPool() {
    g_itemRefs.subBase = nullptr;
    g_itemRefs.subCapacity = 0;
    g_itemRefs.subUsed = 0;
}

// Entries keep their values, and runs taken before the rewind are handed out a second time.
void RewindItemRefSubPool() { g_itemRefs.subUsed = 0; }

ItemRef* TakeSubItemRefs(std::uint32_t n) {
    if (g_itemRefs.subBase == nullptr || !Fits(g_itemRefs.subUsed, n, g_itemRefs.subCapacity)) return nullptr;
    ItemRef* first = g_itemRefs.subBase + g_itemRefs.subUsed;
    g_itemRefs.subUsed += n;
    return first;
}

std::uint32_t GetItemRefPoolCapacity() { return g_itemRefs.capacity; }
std::uint32_t GetItemRefPoolUsed() { return g_itemRefs.used; }
std::uint32_t GetItemRefSubPoolUsed() { return g_itemRefs.subUsed; }
