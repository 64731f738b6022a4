#pragma once
// The alchemy menus' list records: each holds one item reference, {0, row} for the
// bonus rows; a missing record reads as {0, -1}.
#include "game/ui/item/ItemRef.h"

#include <cstring>

inline ItemRef AlchemyRowRef(const void* record) {
    ItemRef ref{kItemRefNone, -1};
    if (record != nullptr) std::memcpy(&ref, record, sizeof(ref));
    return ref;
}
