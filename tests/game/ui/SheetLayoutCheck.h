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

// Layout cells numbered from here on are sprites a screen defines itself beside a
// table (1000 + the screen's own cell number); a table's check leaves them out.
constexpr std::uint32_t kOwnSpriteCells = 1000;

inline datagen::SheetLayout TableCellsOf(datagen::SheetLayout layout) {
    std::erase_if(layout.cells, [](const datagen::SheetCell& c) { return c.number >= kOwnSpriteCells; });
    return layout;
}

// Every sprite of a sheet owns its texels: a sprite placed over another draws pieces of
// it.
inline void ExpectNoCellsOverlap(const datagen::SheetLayout& layout) {
    const std::vector<datagen::SheetCell>& cells = layout.cells;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        for (std::size_t j = i + 1; j < cells.size(); ++j) {
            const datagen::SheetCell &a = cells[i], &b = cells[j];
            const bool overlap = a.texture == b.texture && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
                                 b.y < a.y + a.h;
            EXPECT_FALSE(overlap) << "cells " << a.number << " and " << b.number << " of texture " << a.texture;
        }
    }
}
