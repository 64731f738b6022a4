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

// The frame piece: a rounded bar's light across both axes, darkest at the cell's edges,
// so each stretched edge reads as a moulding across its width and each corner as a
// boss where two of them meet.
void WmPaintFrame(std::vector<std::uint8_t>& rgba, std::uint32_t width, const SheetCell& cell) {
    const auto profile = [](std::uint32_t i, std::uint32_t n) {
        return 0.72f + 0.28f * std::sin(kWmPanelPi * (static_cast<float>(i) + 0.5f) / static_cast<float>(n));
    };
    for (std::uint32_t v = 0; v < cell.h; ++v) {
        for (std::uint32_t u = 0; u < cell.w; ++u) {
            std::uint8_t* p = &rgba[(std::size_t{cell.y + v} * width + cell.x + u) * 4];
            const float k = profile(u, cell.w) * profile(v, cell.h);
            for (int i = 0; i < 3; ++i) p[i] = static_cast<std::uint8_t>(std::min(255.0f, kWmFrameBase[i] * k * 1.15f + 0.5f));
            p[3] = 255;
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
    if (kind == WmPanelKind::kScreenFrame) {
        WmPaintFrame(rgba, width, cell);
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
