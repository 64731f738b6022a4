/*
 * Draws one source texture repeatedly into the pass's output, as one centred rectangle per table
 * entry, between the begin and the end of the 2D path. Configure supplies the source id that
 * Execute looks up, and both textures are found before any state is touched.
 */
#include "engine/posteffect/PostEffectFunctorLensFlare.h"

#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"
#include "engine/posteffect/PostEffect2D.h"
#include "engine/posteffect/PostEffectFunctorDefault.h"
#include "engine/posteffect/PostEffectShader.h"
#include "engine/posteffect/PostEffectTechnique.h"

namespace fzgl {

namespace {
// Colour and alpha: source x source alpha + destination.
constexpr std::uint32_t kFlareBlend = 0x114400u;
// Border addressing in u (bits 0-3) and v (4-7).
constexpr std::uint64_t kFlareBorderAddressing = 0x33u;
} // namespace

// A scale of 1 would just cover the output. The second six repeat the first six scales negated,
// with 0x80 for 0xFF in the top colour byte; at -6 only the middle sixth of the image, each way,
// falls inside the output.
const CPostEffectFunctorRenderLensFlare::S_GHOST CPostEffectFunctorRenderLensFlare::kGhosts[kGhostCount] = {
    {0.7f, 0xFFFF6060u},   {0.4f, 0xFF60FF60u},   {0.325f, 0xFF6060FFu},  {0.25f, 0xFFFF6060u},
    {0.13f, 0xFF60FF60u},  {0.1f, 0xFF6060FFu},   {-0.7f, 0x80FF6060u},   {-0.4f, 0x8060FF60u},
    {-0.325f, 0x806060FFu}, {-0.25f, 0x80FF6060u}, {-0.13f, 0x8060FF60u}, {-0.1f, 0x806060FFu},
    {-6.0f, 0x60FFA4A4u},
};

void CPostEffectFunctorRenderLensFlare::Configure(const float* arguments) {
    m_sourceId = PostEffectArgumentWord(arguments[0]);
}

bool CPostEffectFunctorRenderLensFlare::Execute(CPostEffectParamContainer*, CDX11SynergisticGraphicsContext* context,
                                                CPostEffectShader* shader) {
    if (!context || !shader || !m_textureList) return false;
    CDX11Texture* source = m_textureList->Find(m_sourceId);
    CDX11Texture* output = m_textureList->Find(shader->GetPassOutputId(m_technique, m_pass));
    if (!source || !output) return false;
    // Ghosts are larger than the image: outside it they must read black, not its edge.
    // The change stays on the texture.
    source->m_binding.m_samplerWord = (source->m_binding.m_samplerWord & ~0xFFull) | kFlareBorderAddressing;
    if (!PostEffectBegin2DOnTarget(context, output, kFlareBlend)) return false;
    context->BindTextureCached(kGfxPixelStage, 0, &source->m_binding);
    const float cx = static_cast<float>(output->m_binding.m_width) * 0.5f;
    const float cy = static_cast<float>(output->m_binding.m_height) * 0.5f;
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (const S_GHOST& g : kGhosts) {
        // On a 200 x 100 output, scale 0.7 gives the corners (30, 15) and (170, 85). Scale -0.7
        // gives the same two exchanged, and since uv stays fixed the image is turned by half a
        // turn.
        const float screen[4] = {cx - g.scale * cx, cy - g.scale * cy, cx + g.scale * cx, cy + g.scale * cy};
        context->DrawRect2D(screen, uv, g.colour, 0.0f);
    }
    PostEffectEnd2DOnTarget(context);
    return true;
}

} // namespace fzgl
