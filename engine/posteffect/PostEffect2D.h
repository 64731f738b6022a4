#pragma once
// The 2D path the blur merge and the lens flare add images with: one cleared target,
// blending on with the given word, no alpha test, the 2D copy program.
#include <cstdint>

namespace fzgl {

class CDX11SynergisticGraphicsContext;
class CDX11Texture;

// False, with the target popped again when 2D could not begin, when either fails.
bool PostEffectBegin2DOnTarget(CDX11SynergisticGraphicsContext* context, CDX11Texture* target,
                               std::uint32_t blendWord);
// Leaves 2D and the target, pixel slot 0 unbound.
void PostEffectEnd2DOnTarget(CDX11SynergisticGraphicsContext* context);

} // namespace fzgl
