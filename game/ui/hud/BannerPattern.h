#pragma once
// The banner's moving pattern, drawn off screen into the banner target once a frame: a
// mask writes the banner's shape into the target's alpha, and tiles scrolling up four
// units a frame add their colour scaled by it. The banner then draws the target like
// any sprite texture; when the target cannot be bound it keeps last frame's picture.
#include <cstdint>

// Nothing without the banner target. Run inside the 2D pass that draws the banner.
void RenderBannerPattern();
// The scroll offset, 0..191; it lives for the whole run.
float GetBannerPatternOffset();
