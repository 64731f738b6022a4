#include "engine/graphics/SurfaceView.h"

#include "engine/graphics/Surface.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"

namespace fzgl {

void BindSurfaceView(CDX11SynergisticGraphicsContext* context, std::uint32_t stage, std::uint32_t slot,
                     const CDX11Texture* texture) {
    if (!context) return;
    if (!texture) {
        context->BindTextureCached(stage, slot, nullptr);
        return;
    }
    // A copy of the binding whose active view is the surface's: the texture keeps its own.
    S_TEXTURE_BINDING binding = texture->m_binding;
    const CDX11Surface* surface = texture->m_surfaceCount ? texture->m_surfaces : nullptr;
    if (surface && surface->m_textureView) binding.m_views[binding.Variant()] = surface->m_textureView;
    context->BindTextureCached(stage, slot, &binding);
}

} // namespace fzgl
