#pragma once
// The play-through's result page: the battle's result panel over the camp's field. The
// panel is compared against its golden image; the field behind it is not, as its grass
// moves with the camp's wind from the camp's first step, and the page opens once its
// sheet is read on the loading thread, a step sooner or later from one run to the next.
// The field is checked to be there instead: the camp's lit ground all around the panel.
#include "tests/engine/graphics/gl/GoldenImage.h"

#include <algorithm>
#include <cstdint>

namespace playthrough {

// The opaque panel at 640 x 360.
inline constexpr gltest::GoldenBox kResultPanel{150, 44, 510, 288};

// The experience row's figures (the new level, the points gained and the total): a run in
// a window is paced by the clock, not by its frames as a headless run is, so its fight
// and the figures it earns differ; the rest of the panel is the same in both.
inline constexpr gltest::GoldenBox kResultFigures{276, 126, 470, 144};

// The share of the picture outside the panel that is lit (not near black).
inline double ResultFieldShare(const gltest::GoldenImage& frame) {
    std::uint64_t lit = 0, all = 0;
    for (std::uint32_t y = 0; y < frame.height; ++y) {
        for (std::uint32_t x = 0; x < frame.width; ++x) {
            if (x >= kResultPanel.x0 && x < kResultPanel.x1 && y >= kResultPanel.y0 && y < kResultPanel.y1) continue;
            const std::uint8_t* p = &frame.rgb[(std::size_t{y} * frame.width + x) * 3];
            lit += std::max({p[0], p[1], p[2]}) > 40 ? 1 : 0;
            ++all;
        }
    }
    return all == 0 ? 0.0 : static_cast<double>(lit) / static_cast<double>(all);
}

} // namespace playthrough
