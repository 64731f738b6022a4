#pragma once
// The values of a menu's items in list order, read through the cursor, which is put
// back where it was.
#include "game/ui/window/MenuWindow.h"

#include <cstdint>
#include <vector>

inline std::vector<std::int32_t> ListedValues(CMenuWindow& m) {
    std::vector<std::int32_t> out;
    const std::uint32_t cursor = m.list.cursor;
    for (std::uint32_t i = 0; i < m.list.count; ++i) {
        m.list.cursor = i;
        out.push_back(m.GetCursorData()->value);
    }
    m.list.cursor = cursor;
    return out;
}
