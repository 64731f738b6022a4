/*
 * Turns a slice box into 3, 9 or 25 quads when it is drawn. Each DrawStretch runs the shared
 * prologue, works out slice edges on screen and the matching edges in the texture, and emits one
 * quad between neighbouring edges. Texture edges are source sizes divided by the sheet size, so
 * sheetWidth and sheetHeight must not be 0. Every path returns this + 1, so the walk over a block
 * reaches the next record even when nothing was drawn.
 */
#include "game/ui/prim/PrimStretch.h"

#include "game/ui/prim/PrimDrawList.h"
#include "source/system/VirtualScreen2D.h"

#include <cmath>

namespace {

constexpr Rgba8 kStretchWhite{255, 255, 255, 255};

// One slice: axis-aligned, or turned about the box's centre as a free quad.
void StretchSlice(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Rgba8 color,
                  float depth, float rotation, PrimVec2 centre) {
    // Corner order is (x0,y0), (x1,y0), (x0,y1), (x1,y1); the uv pairs below must keep the same
    // order or the picture twists.
    float c[8] = {x0, y0, x1, y0, x0, y1, x1, y1};
    // The pivot belongs to the whole box, not to this slice, so neighbouring slices still meet
    // after the turn.
    if (rotation != 0.0f) RotatePointsAbout(c, rotation, centre);
    const float uv[8] = {u0, v0, u1, v0, u0, v1, u1, v1};
    const std::uint32_t word = color.Word();
    const std::uint32_t words[4] = {word, word, word, word};
    DrawQuad2D(c, uv, words, depth);
}

// Slices draw only with the untextured shader or a texture.
bool StretchDraws(const CPrim& prim, TextureHandle texture) {
    return prim.PixelShader() == kPixelShaderColor || texture != nullptr;
}

} // namespace

// --- three slices ------------------------------------------------------------------

CPrimStretch3::CPrimStretch3()
    : flags(kPrimDefaultFlags | kPrimStretch3), texture(nullptr), uv{0.0f, 0.0f, 1.0f, 1.0f}, color(kStretchWhite),
      rect{}, depth(0.0f), sheetWidth(1.0f), sheetHeight(1.0f), capA(0.0f), middle(0.0f), capB(0.0f),
      capScale(0.0f), horizontal(0), scale(1.0f), rotation(0.0f) {}


// Works along one axis only: `start`, `length`, `sheet` and `origin` pick x or y once, and the
// loop then lays the three slices along that axis.
const CPrim* CPrimStretch3::DrawStretch(PrimContext* context, CPrimDrawList* list) const {
    if (!PrimPrologue(*this, context, list, texture, true) || !StretchDraws(*this, texture)) return this + 1;
    const bool alongX = horizontal != 0;
    const float start = alongX ? rect[0] : rect[1];
    const float length = alongX ? rect[2] - rect[0] : rect[3] - rect[1];
    // An empty or reversed bar draws nothing; this also keeps a negative length out of the cap
    // ratio below.
    if (length <= 0.0f) return this + 1;
    // capScale starts at 0, so until it is set both caps have no length and the middle slice fills
    // the bar.
    const float a = capScale * capA * scale, b = capScale * capB * scale, caps = a + b;
    // The caps shrink together when the bar is shorter than both.
    const float k = length >= caps ? 1.0f : (caps > 0.0f ? length / caps : 0.0f);
    const float mid = length - caps > 0.0f ? length - caps : 0.0f;
    // With start 0 and caps of 10 each, a length of 100 gives edges 0, 10, 90, 100. A length of 12
    // gives k = 0.6 and mid = 0, so the edges are 0, 6, 6, 12.
    const float edges[4] = {start, start + k * a, start + k * a + mid, start + k * a + mid + k * b};
    const float sheet = alongX ? sheetWidth : sheetHeight;
    const float origin = alongX ? uv[0] : uv[1];
    // Source edges ignore k and the scales, so a shrunken cap still shows its whole picture,
    // squeezed. With origin 0.25, sizes 8, 16, 8 and a sheet of 64 they are 0.25, 0.375, 0.625,
    // 0.75. The far uv along this axis is not read.
    const float src[4] = {origin, origin + capA / sheet, origin + (capA + middle) / sheet,
                          origin + (capA + middle + capB) / sheet};
    const PrimVec2 centre{(rect[0] + rect[2]) / 2.0f, (rect[1] + rect[3]) / 2.0f};
    for (int i = 0; i < 3; ++i) {
        // Across the bar there is no slicing: the full rect side and the full uv span are used.
        if (alongX) {
            StretchSlice(edges[i], rect[1], edges[i + 1], rect[3], src[i], uv[1], src[i + 1], uv[3], color, depth,
                         rotation, centre);
        } else {
            StretchSlice(rect[0], edges[i], rect[2], edges[i + 1], uv[0], src[i], uv[2], src[i + 1], color, depth,
                         rotation, centre);
        }
    }
    return this + 1;
}

// --- nine slices -------------------------------------------------------------------

CPrimStretch9::CPrimStretch9() : CPrimStretch9(kPrimStretch9) {}

// The mask keeps `kind` to the low seven bits, so it cannot change the flag bits above them.
CPrimStretch9::CPrimStretch9(std::uint32_t kind)
    : flags(kPrimDefaultFlags | (kind & 0x7Fu)), texture(nullptr), uv{0.0f, 0.0f, 1.0f, 1.0f}, rect{}, depth(0.0f),
      color(kStretchWhite), sheetWidth(1.0f), sheetHeight(1.0f), left(0.0f), center(0.0f), right(0.0f), top(0.0f),
      middle(0.0f), bottom(0.0f), capScale(0.0f), scale(1.0f), rotation(0.0f) {}


const CPrim* CPrimStretch9::DrawStretch(PrimContext* context, CPrimDrawList* list) const {
    if (!PrimPrologue(*this, context, list, texture, true) || !StretchDraws(*this, texture)) return this + 1;
    const float l = capScale * left * scale, r = capScale * right * scale;
    const float t = capScale * top * scale, b = capScale * bottom * scale;
    // The border never shrinks: a small box draws it at full size past x1 or y1.
    const float midW = std::fmax(0.0f, (rect[2] - rect[0]) - (l + r));
    // With top and bottom of 20 each and a box 30 high, midH is 0 and ys ends at 40, 10 past the
    // rect. The middle row is still submitted, with no height.
    const float midH = std::fmax(0.0f, (rect[3] - rect[1]) - (t + b));
    const float xs[4] = {rect[0], rect[0] + l, rect[0] + l + midW, rect[0] + l + midW + r};
    const float ys[4] = {rect[1], rect[1] + t, rect[1] + t + midH, rect[1] + t + midH + b};
    // Only uv[0] and uv[1] are read as the origin; the far edges follow from the slice sizes, so
    // those must match the sprite's size in the sheet.
    const float us[4] = {uv[0], uv[0] + left / sheetWidth, uv[0] + (left + center) / sheetWidth,
                         uv[0] + (left + center + right) / sheetWidth};
    const float vs[4] = {uv[1], uv[1] + top / sheetHeight, uv[1] + (top + middle) / sheetHeight,
                         uv[1] + (top + middle + bottom) / sheetHeight};
    const PrimVec2 centre{(rect[0] + rect[2]) / 2.0f, (rect[1] + rect[3]) / 2.0f};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            StretchSlice(xs[col], ys[row], xs[col + 1], ys[row + 1], us[col], vs[row], us[col + 1], vs[row + 1],
                         color, depth, rotation, centre);
        }
    }
    return this + 1;
}

// --- twenty-five slices ------------------------------------------------------------

CPrimStretch25::CPrimStretch25()
    : flags(kPrimDefaultFlags | kPrimStretch25), texture(nullptr), uv{0.0f, 0.0f, 1.0f, 1.0f}, rect{}, depth(0.0f),
      color(kStretchWhite), sheetWidth(1.0f), sheetHeight(1.0f), columns{}, rows{}, capScale(0.0f), scale(1.0f) {
    // Full alpha at each corner lets a new plate draw with the alpha of `color` alone.
    for (auto& cell : cornerAlpha) {
        for (std::uint8_t& a : cell) a = 255;
    }
}


namespace {

// The inner three parts share the free length in proportion to their source sizes,
// the middle taking what the truncation leaves; with no inner source size at all the
// middle takes everything.
void StretchInner(const float src[5], float freeLength, float out[3]) {
    // Sizes 10, 20, 10 in a free length of 101 give 25, 51, 25: the outer parts truncate from
    // 25.25 and the middle takes the rest, so the three still add up to the free length.
    const float inner = src[1] + src[2] + src[3];
    if (inner <= 0.0f) {
        out[0] = out[2] = 0.0f;
        out[1] = freeLength;
        return;
    }
    out[0] = std::trunc(src[1] / inner * freeLength);
    out[2] = std::trunc(src[3] / inner * freeLength);
    out[1] = freeLength - out[0] - out[2];
}

} // namespace

// Emits its quads directly instead of through StretchSlice, because each corner carries its own
// alpha and this box has no rotation.
const CPrim* CPrimStretch25::DrawStretch(PrimContext* context, CPrimDrawList* list) const {
    if (!PrimPrologue(*this, context, list, texture, true) || !StretchDraws(*this, texture)) return this + 1;
    const float l = capScale * columns[0] * scale, r = capScale * columns[4] * scale;
    const float t = capScale * rows[0] * scale, b = capScale * rows[4] * scale;
    // The outer columns and rows keep their scaled size. When they alone exceed the rect, the free
    // length is 0 and the plate runs past the far edge.
    const float freeW = std::fmax(0.0f, (rect[2] - rect[0]) - (l + r));
    const float freeH = std::fmax(0.0f, (rect[3] - rect[1]) - (t + b));
    float innerW[3], innerH[3];
    StretchInner(columns, freeW, innerW);
    StretchInner(rows, freeH, innerH);
    const float widths[5] = {l, innerW[0], innerW[1], innerW[2], r};
    const float heights[5] = {t, innerH[0], innerH[1], innerH[2], b};
    // Only the first edge is set here; the loops below fill the other five from it.
    float xs[6] = {rect[0]}, ys[6] = {rect[1]}, us[6] = {uv[0]}, vs[6] = {uv[1]};
    for (int i = 0; i < 5; ++i) {
        xs[i + 1] = xs[i] + widths[i];
        ys[i + 1] = ys[i] + heights[i];
    }
    // Running sums of the source sizes give the texture edges, so adjoining cells share the same
    // value and sample without a gap.
    float sumU = 0.0f, sumV = 0.0f;
    for (int i = 0; i < 5; ++i) {
        sumU += columns[i];
        sumV += rows[i];
        us[i + 1] = uv[0] + sumU / sheetWidth;
        vs[i + 1] = uv[1] + sumV / sheetHeight;
    }
    const float colourAlpha = static_cast<float>(color.a) / 255.0f;
    for (int row = 0; row < 5; ++row) {
        for (int col = 0; col < 5; ++col) {
            // Cells are stored row by row: row 1, column 2 is cell 7. The four alphas follow the
            // corner order used for the quad below.
            const std::uint8_t* alphas = cornerAlpha[row * 5 + col];
            std::uint32_t words[4];
            for (int k = 0; k < 4; ++k) {
                Rgba8 c = color;
                // Corner alpha and colour alpha multiply, and the cast truncates: 128 and 128 give
                // 64. Two values of 255 give 255, so the byte cannot overflow.
                c.a = static_cast<std::uint8_t>(static_cast<float>(alphas[k]) / 255.0f * colourAlpha * 255.0f);
                words[k] = c.Word();
            }
            // Neighbouring cells hold separate alphas for a shared corner, so a smooth gradient
            // across cells needs equal values on both sides.
            const float corners[8] = {xs[col], ys[row], xs[col + 1], ys[row], xs[col], ys[row + 1], xs[col + 1], ys[row + 1]};
            const float uvs[8] = {us[col], vs[row], us[col + 1], vs[row], us[col], vs[row + 1], us[col + 1], vs[row + 1]};
            DrawQuad2D(corners, uvs, words, depth);
        }
    }
    return this + 1;
}
