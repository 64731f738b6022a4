/*
 * Hands out runs of list elements from one caller-supplied block by advancing a counter, and scans
 * such runs for the list controls. A sub pool is itself a run taken from the main pool, with its
 * own counter that can be rewound or swapped out. Nothing is freed singly, so the main pool must
 * be set before a sub pool is opened.
 */
#include "game/ui/list/ListElement.h"

namespace {

// Both used counters stay at or below their capacities; the allocators' unsigned subtractions rely
// on it.
struct ListElementPool {
    CListElement* base = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t used = 0;
    bool subPoolMode = false;
    CListElement* subBase = nullptr;
    std::uint32_t subUsed = 0;
    std::uint32_t subCapacity = 0;
};

ListElementPool g_pool;

} // namespace

void SetListElementPool(std::uint32_t capacity, CListElement* base) {
    g_pool.base = base;
    g_pool.capacity = base != nullptr ? capacity : 0;
    g_pool.used = 0;
}

void ClearListElementPool() {
    g_pool.base = nullptr;
    g_pool.capacity = 0;
    g_pool.used = 0;
}

CListElement* AllocListElements(std::uint32_t n) {
    // Comparing with the remainder avoids overflow in used + n. With capacity 100 and 90 used, a
    // request for 20 exceeds 10, gives null and leaves the counter at 90.
    if (g_pool.base == nullptr || n > g_pool.capacity - g_pool.used) return nullptr;
    CListElement* first = g_pool.base + g_pool.used;
    g_pool.used += n;
    return first;
}

void SetListElementSubPoolMode(bool on) { g_pool.subPoolMode = on; }
bool IsListElementSubPoolMode() { return g_pool.subPoolMode; }

// If the main pool is short, subBase is null although subCapacity holds n, so the null test in the
// allocator is what refuses requests.
void OpenListElementSubPool(std::uint32_t n) {
    g_pool.subCapacity = n;
    g_pool.subUsed = 0;
    g_pool.subBase = AllocListElements(n);
}

// The run is not returned to the main pool; its used count stays as it was.
void CloseListElementSubPool() {
    g_pool.subBase = nullptr;
    g_pool.subUsed = 0;
    g_pool.subCapacity = 0;
}

void RewindListElementSubPool() { g_pool.subUsed = 0; }

CListElement* AllocListSubPoolElements(std::uint32_t n) {
    if (g_pool.subBase == nullptr || n > g_pool.subCapacity - g_pool.subUsed) return nullptr;
    CListElement* first = g_pool.subBase + g_pool.subUsed;
    g_pool.subUsed += n;
    return first;
}

std::uint32_t GetListElementPoolUsed() { return g_pool.used; }
std::uint32_t GetListElementSubPoolUsed() { return g_pool.subUsed; }

CListElement* CListElementCtrl::GetItem(std::uint32_t index) const {
    return items != nullptr && index < capacity ? items + index : nullptr;
}

// Elements are reset while the pointer is still held; the storage does not go back to the pool.
void CListElementCtrl::Release() {
    for (std::uint32_t i = 0; items != nullptr && i < capacity; ++i) items[i].Reset();
    storedCount = 0;
    count = 0;
    top = 0;
    cursor = 0;
    items = nullptr;
    capacity = 0;
    m_heldCapacity = 0;
}

const void* CListElementCtrl::GetDecidedData() const {
    for (std::uint32_t i = 0; items != nullptr && i < capacity; ++i)
        if ((items[i].flags & CListElement::kDecided) != 0) return items[i].shownData;
    return nullptr;
}

// Stops at max, so a result equal to max may mean more are marked.
std::uint32_t CListElementCtrl::CollectMarked(const void** out, std::uint32_t max) const {
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; items != nullptr && i < capacity && n < max; ++i)
        if ((items[i].flags & CListElement::kMarked) != 0) out[n++] = items[i].shownData;
    return n;
}

void CListElementCtrl::ClearDecided() {
    for (std::uint32_t i = 0; items != nullptr && i < capacity; ++i) items[i].flags &= ~CListElement::kDecided;
}

// Passing the returned state back later restores the earlier sub pool.
SListElementSubPool ExchangeListElementSubPool(const SListElementSubPool& next) {
    const SListElementSubPool previous{g_pool.subBase, g_pool.subCapacity, g_pool.subUsed, g_pool.subPoolMode};
    g_pool.subBase = next.base;
    g_pool.subCapacity = next.base != nullptr ? next.capacity : 0;
    // Clamped to keep the remainder from wrapping: capacity 32 with used 40 becomes 32, a full
    // pool.
    g_pool.subUsed = next.used <= g_pool.subCapacity ? next.used : g_pool.subCapacity;
    g_pool.subPoolMode = next.mode;
    return previous;
}
