#pragma once
// Texture arithmetic on a sprite definition: where its pixel rectangle, a cell of a
// grid laid over it, or a part of it sits on its sheet, in texture coordinates. Every
// end is the position plus the size, each divided by the sheet on its own, so a
// primitive placed through these lands on the same coordinates as its neighbours.
#include "game/ui/prim/Prim.h"

#include <cstdint>

namespace Ui {

// Texture coordinates u0, v0, u1, v1, the order of a sprite primitive's uv.
struct STexRect {
    float u0, v0, u1, v1;
};

constexpr PrimVec2 SheetSize(const SpriteDef& d) {
    return {static_cast<float>(d.sheetWidth), static_cast<float>(d.sheetHeight)};
}
constexpr PrimVec2 SheetPosition(const SpriteDef& d) { return {static_cast<float>(d.x), static_cast<float>(d.y)}; }
// The whole texels of one cell of a grid over the definition (integer division).
constexpr PrimVec2 GridStep(const SpriteDef& d, std::int32_t columns, std::int32_t rows) {
    return {static_cast<float>(d.w / columns), static_cast<float>(d.h / rows)};
}

constexpr PrimVec2 TexturePosition(const SpriteDef& d) {
    return {static_cast<float>(d.x) / static_cast<float>(d.sheetWidth),
            static_cast<float>(d.y) / static_cast<float>(d.sheetHeight)};
}
constexpr PrimVec2 TextureSize(const SpriteDef& d) {
    return {static_cast<float>(d.w) / static_cast<float>(d.sheetWidth),
            static_cast<float>(d.h) / static_cast<float>(d.sheetHeight)};
}
constexpr STexRect TextureRect(const SpriteDef& d) {
    const PrimVec2 at = TexturePosition(d), size = TextureSize(d);
    return {at.x, at.y, at.x + size.x, at.y + size.y};
}

// Cell n of a grid of columns x rows over the definition less the margins: cells run
// along a row first.
constexpr STexRect GridCellRect(const SpriteDef& d, std::int32_t columns, std::int32_t rows, std::int32_t cell,
                                float marginX, float marginY) {
    const float cw = (static_cast<float>(d.w) - marginX) / static_cast<float>(columns);
    const float ch = (static_cast<float>(d.h) - marginY) / static_cast<float>(rows);
    const float u0 = (static_cast<float>(cell % columns) * cw + static_cast<float>(d.x)) / static_cast<float>(d.sheetWidth);
    const float v0 = (static_cast<float>(cell / columns) * ch + static_cast<float>(d.y)) / static_cast<float>(d.sheetHeight);
    return {u0, v0, u0 + cw / static_cast<float>(d.sheetWidth), v0 + ch / static_cast<float>(d.sheetHeight)};
}

// A part of the definition, offset and size in texels.
constexpr STexRect SubRect(const SpriteDef& d, PrimVec2 offset, PrimVec2 size) {
    const float u0 = (static_cast<float>(d.x) + offset.x) / static_cast<float>(d.sheetWidth);
    const float v0 = (static_cast<float>(d.y) + offset.y) / static_cast<float>(d.sheetHeight);
    return {u0, v0, u0 + size.x / static_cast<float>(d.sheetWidth), v0 + size.y / static_cast<float>(d.sheetHeight)};
}

} // namespace Ui
