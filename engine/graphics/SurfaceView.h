#pragma once
// Binding a render-target texture through its first surface's shader view in place of
// the texture's own view, for the time of the binding.
#include <cstdint>

namespace fzgl {

class CDX11SynergisticGraphicsContext;
class CDX11Texture;

// The texture's own view when its surface has none (a mip chain or an array); null
// unbinds.
void BindSurfaceView(CDX11SynergisticGraphicsContext* context, std::uint32_t stage, std::uint32_t slot,
                     const CDX11Texture* texture);

} // namespace fzgl
