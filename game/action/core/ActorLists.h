#pragma once
// The manager's compact, null-terminated actor lists.
#include <cstdint>

class CVeskDataBase;

// Removes the actor and shifts the later entries down, keeping their order.
inline bool ActorListRemove(CVeskDataBase** list, std::uint32_t capacity, CVeskDataBase* actor) {
    for (std::uint32_t i = 0; i < capacity && list[i] != nullptr; ++i) {
        if (list[i] != actor) continue;
        std::uint32_t j = i;
        for (; j + 1 < capacity && list[j + 1] != nullptr; ++j) list[j] = list[j + 1];
        list[j] = nullptr;
        return true;
    }
    return false;
}

// Writes the actor into the first empty entry; false when the list is full.
inline bool ActorListAppend(CVeskDataBase** list, std::uint32_t capacity, CVeskDataBase* actor) {
    for (std::uint32_t i = 0; i < capacity; ++i) {
        if (list[i] == nullptr) {
            list[i] = actor;
            return true;
        }
    }
    return false;
}
