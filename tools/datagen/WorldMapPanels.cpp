#include "tools/datagen/WorldMapPanels.h"

#include "tools/datagen/CommonSheetWriter.h"
#include "tools/datagen/FontPageWriter.h"
#include "tools/datagen/MenuSheetWriter.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

constexpr float kWmPanelPi = 3.14159265f;
constexpr std::uint8_t kWmPanelOutline[4] = {16, 16, 28, 255};
constexpr std::uint8_t kWmPanelLine[4] = {118, 114, 166, 255};
constexpr std::uint8_t kWmFrameBase[3] = {72, 70, 110};
// The bands inwards from a panel's clear ring, in screen pixels as the map draws it:
// the outline, the border, the light line, then the fill.
constexpr float kWmOutlineEnd = 1.5f, kWmBorderEnd = 5.0f, kWmLineEnd = 6.5f;

struct WmPanelShape {
    float stretch[2]; // screen pixels a texel covers along x and y
    float radius;     // the corners' rounding, screen pixels
};

WmPanelShape WmPanelShapeOf(WmPanelKind kind) {
    switch (kind) {
    case WmPanelKind::kHintBar:
    // The bar's ends keep their size on the screen and its middle stretches along x
    // only, where a plate's bands do not change; so it is painted as a plate is.
    default: return {{1.0f, 1.0f}, 8.0f};
    }
}

void WmPanelPut(std::uint8_t* p, const std::uint8_t c[4], float alpha) {
    for (int i = 0; i < 3; ++i) p[i] = c[i];
    p[3] = static_cast<std::uint8_t>(std::clamp(static_cast<float>(c[3]) * alpha + 0.5f, 0.0f, 255.0f));
}

// The plate: a clear ring of one texel (so the filtered edge of a sprite blended over
// the map fades out inside its own cell), then the bands.
void WmPaintPlate(std::vector<std::uint8_t>& rgba, std::uint32_t width, const SheetCell& cell, const WmPanelShape& shape) {
    for (std::uint32_t v = 0; v < cell.h; ++v) {
        for (std::uint32_t u = 0; u < cell.w; ++u) {
            std::uint8_t* p = &rgba[(std::size_t{cell.y + v} * width + cell.x + u) * 4];
            const std::uint32_t iu = std::min(u, cell.w - 1 - u), iv = std::min(v, cell.h - 1 - v);
            if (iu == 0 || iv == 0) {
                p[0] = p[1] = p[2] = p[3] = 0;
                continue;
            }
            const float ex = (static_cast<float>(iu) - 0.5f) * shape.stretch[0];
            const float ey = (static_cast<float>(iv) - 0.5f) * shape.stretch[1];
            const float r = shape.radius;
            float d = std::min(ex, ey);
            if (ex < r && ey < r) d = r - std::sqrt((r - ex) * (r - ex) + (r - ey) * (r - ey));
            const float cover = std::clamp(d + 0.5f, 0.0f, 1.0f);
            // The fill a little lighter at the top than at the bottom, as if lit from
            // above, about the fill colour at the middle.
            const float fall = (static_cast<float>(v) + 0.5f) / static_cast<float>(cell.h) - 0.5f;
            std::uint8_t fill[4];
            for (int i = 0; i < 3; ++i) fill[i] = static_cast<std::uint8_t>(static_cast<float>(kWmPanelFill[i]) + 0.5f - 16.0f * fall);
            fill[3] = kWmPanelFill[3];
            const std::uint8_t* c = d < kWmOutlineEnd ? kWmPanelOutline
                                    : d < kWmBorderEnd ? kWmPanelBorder
                                    : d < kWmLineEnd   ? kWmPanelLine
                                                       : fill;
            WmPanelPut(p, c, cover);
        }
    }
}

// The frame's light: the light falls from the upper left, so the faces turned up or
// left catch more of it than those turned down or right.
float WmFrameSideLight(WmPanelKind kind) {
    switch (kind) {
    case WmPanelKind::kFrameTop: return 1.12f;
    case WmPanelKind::kFrameLeft: return 1.04f;
    case WmPanelKind::kFrameRight: return 0.9f;
    case WmPanelKind::kFrameBottom: return 0.84f;
    default: return 1.0f;
    }
}

void WmFramePut(std::uint8_t* p, float k) {
    for (int i = 0; i < 3; ++i) p[i] = static_cast<std::uint8_t>(std::clamp(kWmFrameBase[i] * k * 1.15f + 0.5f, 0.0f, 255.0f));
    p[3] = 255;
}

// The outline on the side a piece turns to the map: an eighth of an edge's thickness,
// a sixteenth of a corner's (a corner is twice as thick as the edges it joins).
bool WmFrameOutline(std::uint32_t across, std::uint32_t thickness, std::uint32_t part) {
    return across + std::max(1u, thickness / part) >= thickness;
}

// An edge: a rounded bar across its thickness, the same all along its length, which
// the map stretches to the screen's side. `across` counts from the screen's edge.
void WmPaintFrameEdge(std::vector<std::uint8_t>& rgba, std::uint32_t width, const SheetCell& cell, WmPanelKind kind) {
    const bool horizontal = kind == WmPanelKind::kFrameTop || kind == WmPanelKind::kFrameBottom;
    const bool far = kind == WmPanelKind::kFrameBottom || kind == WmPanelKind::kFrameRight;
    const std::uint32_t thickness = horizontal ? cell.h : cell.w;
    const float side = WmFrameSideLight(kind);
    for (std::uint32_t v = 0; v < cell.h; ++v) {
        for (std::uint32_t u = 0; u < cell.w; ++u) {
            std::uint8_t* p = &rgba[(std::size_t{cell.y + v} * width + cell.x + u) * 4];
            const std::uint32_t i = horizontal ? v : u;
            const std::uint32_t across = far ? thickness - 1 - i : i;
            if (WmFrameOutline(across, thickness, 8)) {
                WmPanelPut(p, kWmPanelOutline, 1.0f);
                continue;
            }
            const float s = (static_cast<float>(across) + 0.5f) / static_cast<float>(thickness);
            WmFramePut(p, (0.72f + 0.28f * std::sin(kWmPanelPi * s)) * side);
        }
    }
}

// A corner: a square boss with a bevelled rim, lit from the upper left, and a round
// stud in its middle; outlined on the two sides it turns to the map.
void WmPaintFrameCorner(std::vector<std::uint8_t>& rgba, std::uint32_t width, const SheetCell& cell, WmPanelKind kind) {
    const bool right = kind == WmPanelKind::kFrameTopRight || kind == WmPanelKind::kFrameBottomRight;
    const bool bottom = kind == WmPanelKind::kFrameBottomLeft || kind == WmPanelKind::kFrameBottomRight;
    const std::uint32_t n = std::min(cell.w, cell.h);
    const std::uint32_t outline = std::max(1u, n / 16);
    // The face inside the outline, in texels of the cell.
    const float face[4] = {right ? static_cast<float>(outline) : 0.0f, bottom ? static_cast<float>(outline) : 0.0f,
                           static_cast<float>(right ? cell.w : cell.w - outline), static_cast<float>(bottom ? cell.h : cell.h - outline)};
    const float rim = static_cast<float>(n) / 8.0f;
    const float centre[2] = {(face[0] + face[2]) / 2.0f, (face[1] + face[3]) / 2.0f};
    const float stud = static_cast<float>(n) * 0.2f;
    for (std::uint32_t v = 0; v < cell.h; ++v) {
        for (std::uint32_t u = 0; u < cell.w; ++u) {
            std::uint8_t* p = &rgba[(std::size_t{cell.y + v} * width + cell.x + u) * 4];
            const std::uint32_t x = right ? cell.w - 1 - u : u, y = bottom ? cell.h - 1 - v : v;
            if (WmFrameOutline(x, cell.w, 16) || WmFrameOutline(y, cell.h, 16)) {
                WmPanelPut(p, kWmPanelOutline, 1.0f);
                continue;
            }
            const float fu = static_cast<float>(u) + 0.5f, fv = static_cast<float>(v) + 0.5f;
            const float toTop = fv - face[1], toLeft = fu - face[0], toBottom = face[3] - fv, toRight = face[2] - fu;
            const float nearest = std::min({toTop, toLeft, toBottom, toRight});
            float k = 1.0f;
            if (nearest < rim) k = nearest == toTop || nearest == toLeft ? 1.3f : 0.68f;
            // The stud, a dome lit from the upper left, its rim softened over a texel.
            const float dx = (fu - centre[0]) / stud, dy = (fv - centre[1]) / stud;
            const float r2 = dx * dx + dy * dy;
            if (r2 < 1.0f + 2.0f / stud) {
                const float dz = std::sqrt(std::max(0.0f, 1.0f - r2));
                const float lit = std::max(0.0f, -0.5f * dx - 0.6f * dy + 0.62f * dz);
                const float dome = 0.6f + 0.75f * lit;
                const float cover = std::clamp((1.0f - std::sqrt(r2)) * stud + 0.5f, 0.0f, 1.0f);
                k = k * (1.0f - cover) + dome * cover;
            }
            WmFramePut(p, k);
        }
    }
}

// The name inside the border: light letters over a dark shadow one texel down and
// right, so the name reads over the fill and the map showing through it.
void WmLetterPlate(std::vector<std::uint8_t>& rgba, std::uint32_t width, const SheetCell& cell, std::uint32_t language) {
    const std::uint32_t inset = 7;
    if (cell.words.empty() || cell.w <= 2 * inset + 2 || cell.h <= 2 * inset + 2) return;
    const std::uint32_t w = cell.w - 2 * inset, h = cell.h - 2 * inset;
    std::vector<std::uint8_t> alpha;
    std::string error;
    const std::string words = MenuCellWords(cell.words, language);
    if (!LanguageTextTile(language, words.c_str(), h * 3 / 4, w, h, &alpha, error)) return;
    static constexpr std::uint8_t kShadow[3] = {8, 8, 16};
    for (int pass = 0; pass < 2; ++pass) {
        const std::uint32_t shift = pass == 0 ? 1 : 0;
        const std::uint8_t* ink = pass == 0 ? kShadow : kMenuSheetLettering;
        for (std::uint32_t v = 0; v < h; ++v) {
            for (std::uint32_t u = 0; u < w; ++u) {
                const std::uint32_t a = alpha[std::size_t{v} * w + u];
                if (a == 0) continue;
                std::uint8_t* p = &rgba[(std::size_t{cell.y + inset + v + shift} * width + cell.x + inset + u + shift) * 4];
                for (int i = 0; i < 3; ++i) p[i] = static_cast<std::uint8_t>((ink[i] * a + p[i] * (255 - a)) / 255);
                p[3] = static_cast<std::uint8_t>(std::max<std::uint32_t>(p[3], a));
            }
        }
    }
}

} // namespace

SheetCell WmNamePlateBand(const SheetCell& cell) {
    SheetCell band = cell;
    band.h = std::min(cell.h, kWmNamePlateBand);
    band.y = cell.y + cell.h - band.h;
    return band;
}

void PaintWmPanel(std::vector<std::uint8_t>& rgba, std::uint32_t width, const SheetCell& cell, WmPanelKind kind,
                  std::uint32_t language) {
    if (IsWmFramePiece(kind)) {
        if (kind >= WmPanelKind::kFrameTop)
            WmPaintFrameEdge(rgba, width, cell, kind);
        else
            WmPaintFrameCorner(rgba, width, cell, kind);
        return;
    }
    if (kind != WmPanelKind::kNamePlate) {
        WmPaintPlate(rgba, width, cell, WmPanelShapeOf(kind));
        return;
    }
    // The plate's band at the foot of its tall cell; the cell above it stays clear.
    const SheetCell band = WmNamePlateBand(cell);
    for (std::uint32_t v = cell.y; v < band.y; ++v)
        std::fill_n(&rgba[(std::size_t{v} * width + cell.x) * 4], std::size_t{cell.w} * 4, std::uint8_t{0});
    WmPaintPlate(rgba, width, band, WmPanelShapeOf(kind));
    WmLetterPlate(rgba, width, band, language);
}

} // namespace datagen
