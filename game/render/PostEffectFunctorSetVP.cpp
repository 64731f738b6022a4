#include "game/render/PostEffectFunctorSetVP.h"

#include "engine/graphics/Surface.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/posteffect/PostEffectShader.h"
#include "engine/posteffect/PostEffectSystem.h"

#include <cmath>

namespace {

fzgl::CPostEffectFunctorCreator<CPostEffectFunctorSetVP> g_setVpCreator("PostEffectFunctorSetVP");

std::uint32_t Scaled(std::uint32_t size, float fraction) {
    const float v = static_cast<float>(size) * fraction;
    // A fraction out of the target's range (a damaged package) gives no rectangle rather
    // than an overflowing one.
    if (!(v >= 0.0f) || !(v < 4294967296.0f)) return 0;
    return static_cast<std::uint32_t>(v);
}

} // namespace

void CPostEffectFunctorSetVP::Configure(const float* arguments) {
    const float first = arguments[0] / 10.0f;
    // Not finite or out of range: a mode that binds and resolves nothing.
    const std::int32_t k = std::isfinite(first) && std::fabs(first) < 2147483520.0f ? static_cast<std::int32_t>(first)
                                                                                    : -1;
    m_mode = static_cast<std::uint32_t>(k);
    if (k < 0 || k > 3) return;
    for (std::uint32_t i = 0; i < 4; ++i) m_fractions[i] = arguments[i] - 10.0f * static_cast<float>(k);
}

bool CPostEffectFunctorSetVP::Execute(fzgl::CPostEffectParamContainer* container,
                                      fzgl::CDX11SynergisticGraphicsContext* context,
                                      fzgl::CPostEffectShader* shader) {
    if (!context || !shader) return false;
    context->GetViewport(&m_savedViewport);
    const bool binds = m_mode == 0 || m_mode == 1;
    const bool resolves = m_mode == 0 || m_mode == 3;
    // A pass that could not begin (no such pass, or its output could not be bound) has
    // no program to draw with: it fails with the viewport untouched.
    const bool begun = binds ? shader->BeginPassToOutput(this, m_technique, m_pass)
                             : shader->BeginPass(this, m_technique, m_pass, nullptr, 0, false);
    if (!begun) return false;
    if (const fzgl::CDX11Surface* target = context->GetRenderTarget(0)) {
        fzgl::S_VIEWPORT viewport{};
        viewport.width = Scaled(target->m_width, m_fractions[0]);
        viewport.height = Scaled(target->m_height, m_fractions[1]);
        viewport.x = Scaled(target->m_width, m_fractions[2]);
        viewport.y = Scaled(target->m_height, m_fractions[3]);
        viewport.minDepth = 0.0f;
        viewport.maxDepth = 1.0f;
        context->SetViewport(viewport);
    }
    const bool texturesFound = PrepareBegunPass(container, context, shader);
    shader->ApplyPassResources();
    shader->DrawPassQuad();
    bool result = true;
    if (resolves) result = shader->EndPass() && texturesFound;
    else shader->EndPassKeepingTargets();
    if (result) context->SetViewport(m_savedViewport);
    return result;
}

void RegisterPostEffectFunctorSetVP(fzgl::CPostEffectSystem* system) {
    if (system) system->AddFunctorCreator(&g_setVpCreator);
}
