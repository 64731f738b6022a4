#pragma once
// The generator paints each sheet from its layout file: the layout must name every
// cell of the game's table, once and with the table's rectangle and texture size.
#include "game/ui/prim/Prim.h"
#include "tools/datagen/CommonSheetWriter.h"

#include <gtest/gtest.h>

#include <vector>

inline void ExpectLayoutMatches(const datagen::SheetLayout& layout, const SpriteDef* table, std::uint32_t count) {
    std::vector<int> seen(count, 0);
    for (const datagen::SheetCell& cell : layout.cells) {
        ASSERT_LT(cell.number, count);
        const SpriteDef& d = table[cell.number];
        ++seen[cell.number];
        EXPECT_EQ(cell.texture, d.textureIndex) << cell.number;
        EXPECT_EQ(cell.x, d.x) << cell.number;
        EXPECT_EQ(cell.y, d.y) << cell.number;
        EXPECT_EQ(cell.w, d.w) << cell.number;
        EXPECT_EQ(cell.h, d.h) << cell.number;
        EXPECT_EQ(layout.width[cell.texture], d.sheetWidth) << cell.number;
        EXPECT_EQ(layout.height[cell.texture], d.sheetHeight) << cell.number;
    }
    for (std::uint32_t n = 0; n < count; ++n) EXPECT_EQ(seen[n], 1) << n;
}
