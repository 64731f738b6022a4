#pragma once
// The manager's fixed pointer lists: N + 1 slots, packed from the front in insertion
// order, the last slot always null so every list ends in a null.
#include <cstdint>

class CVeskDataBase;

// Removes the actor and moves the later entries one place to the front, keeping their
// order; false (nothing changes) when the list does not hold it.
inline bool RemovePointer(CVeskDataBase** list, std::uint32_t capacity, CVeskDataBase* actor) {
    for (std::uint32_t i = 0; i < capacity && list[i] != nullptr; ++i) {
        if (list[i] != actor) continue;
        std::uint32_t j = i;
        for (; j + 1 < capacity && list[j + 1] != nullptr; ++j) list[j] = list[j + 1];
        list[j] = nullptr;
        return true;
    }
    return false;
}

// Writes the actor into the first null slot among the first N and answers its index;
// a full list drops the actor and answers N.
inline std::uint32_t AddToPointerList(CVeskDataBase** list, std::uint32_t capacity, CVeskDataBase* actor) {
    for (std::uint32_t i = 0; i < capacity; ++i) {
        if (list[i] == nullptr) {
            list[i] = actor;
            return i;
        }
    }
    return capacity;
}

// The index of the first null slot; N when none of the first N is null.
inline std::uint32_t CountLeadingEntries(CVeskDataBase* const* list, std::uint32_t capacity) {
    std::uint32_t i = 0;
    while (i < capacity && list[i] != nullptr) ++i;
    return i;
}
