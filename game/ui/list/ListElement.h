#pragma once
// The item records every list keeps, the program-wide element pool their storage comes
// from, and the item container lists are built on. The pool is a bump allocator: its
// owner (a screen, the battle scene) sets it when it starts and clears it when it ends,
// which drops every list's storage at once; nothing is given back one by one.
#include <cstdint>

class CListElement {
public:
    static constexpr std::uint32_t kDecided = 1u << 0;
    static constexpr std::uint32_t kDisabled = 1u << 1;
    static constexpr std::uint32_t kAdded = 1u << 2;
    static constexpr std::uint32_t kMarked = 1u << 3;

    virtual ~CListElement() = default;

    void Reset() {
        shownData = nullptr;
        addedData = nullptr;
        flags = 0;
    }
    void Set(const void* data) {
        shownData = nullptr;
        addedData = data;
        flags = kAdded;
    }

    // What lines show, decide answers and sorting permutes; `addedData` keeps the
    // order of adding.
    const void* shownData = nullptr;
    const void* addedData = nullptr;
    std::uint32_t flags = 0;
};

void SetListElementPool(std::uint32_t capacity, CListElement* base);
void ClearListElementPool();
// The next n elements, or null when they do not fit.
CListElement* AllocListElements(std::uint32_t n);
// A sub-pool is one stretch of the pool an owner rewinds before re-creating a group
// of windows, instead of consuming the pool again.
void SetListElementSubPoolMode(bool on);
bool IsListElementSubPoolMode();
void OpenListElementSubPool(std::uint32_t n);
void CloseListElementSubPool();
void RewindListElementSubPool();
// The sub-pool's next n elements, or null when there is no sub-pool or they do not fit.
CListElement* AllocListSubPoolElements(std::uint32_t n);
std::uint32_t GetListElementPoolUsed();
std::uint32_t GetListElementSubPoolUsed();
// A stretch an owner keeps itself (its own storage, not the pool's), put in the
// sub-pool's place with its routing mode; answers the one it replaced, so that the
// owner puts that back when it is done.
struct SListElementSubPool {
    CListElement* base = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t used = 0;
    bool mode = false;
};
SListElementSubPool ExchangeListElementSubPool(const SListElementSubPool& next);

class CListElementCtrl {
public:
    virtual ~CListElementCtrl() = default;
    // Called when storage has just been taken.
    virtual void Reset() {}

    // Null for an index at or above the capacity.
    CListElement* GetItem(std::uint32_t index) const;
    // Clears every element and drops the storage (it is not returned to the pool).
    void Release();
    // The first decided element's data, or null.
    const void* GetDecidedData() const;
    // The marked elements' data in index order, at most `max` of them.
    std::uint32_t CollectMarked(const void** out, std::uint32_t max) const;
    void ClearDecided();

    CListElement* items = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t storedCount = 0;
    std::uint32_t count = 0;
    std::uint32_t top = 0;
    std::uint32_t cursor = 0;

protected:
    // Elements the storage really holds: a later, larger request keeps within it.
    std::uint32_t m_heldCapacity = 0;
};
