#pragma once
// The banner's moving pattern, drawn off screen into the banner target once a frame: a
// mask writes the banner's shape into the target's alpha, and tiles scrolling up four
// units a frame add their colour scaled by it. The banner then draws the target like
// any sprite texture; when the target cannot be bound it keeps last frame's picture.
#include <cstdint>

namespace fzgl {
struct S_TEXTURE_BINDING;
}

// Nothing without the banner target. Run inside the 2D pass that draws the banner.
void RenderBannerPattern();
// The scroll offset, 0..191; it lives for the whole run.
float GetBannerPatternOffset();
// The target's picture once a pass has filled it, for the sprites drawn from it on the
// stepping thread; null before that and after ForgetBannerPatternImage (call it before
// the target is released).
fzgl::S_TEXTURE_BINDING* GetBannerPatternImage();
void ForgetBannerPatternImage();
