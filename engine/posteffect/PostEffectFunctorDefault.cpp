/*
 * Draws one post-effect pass as a quad and builds the variants by overriding steps of that run.
 * Execute goes through ShouldRun, Render and AfterRun; both Render methods begin a pass, then
 * share PrepareBegunPass for its inputs and FinishBegunPass for the draw and the end. The variants
 * keep their ids and saved masks in members, so Configure has to come first for a pass's arguments
 * to count.
 */
#include "engine/posteffect/PostEffectFunctorDefault.h"

#include "engine/graphics/GraphicsDevice.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"
#include "engine/posteffect/PostEffect.h"
#include "engine/posteffect/PostEffectParamContainer.h"
#include "engine/posteffect/PostEffectRef.h"
#include "engine/posteffect/PostEffectShader.h"
#include "engine/posteffect/PostEffectTechnique.h"
#include "engine/posteffect/PostEffectTextureCreator.h"
#include "engine/shader/ShaderStateCommands.h"

#include <cmath>

namespace fzgl {

std::uint32_t PostEffectArgumentWord(float value) {
    // Negated comparisons, so that NaN, which fails both, also gives none. The bound of 2^31 keeps
    // the cast in range: 2.9 becomes 2, infinity none.
    if (!(value >= 0.0f) || !(value < 2147483648.0f)) return kPostEffectNone;
    return static_cast<std::uint32_t>(value);
}

void PostEffectSetPassBlend(CPostEffectShader* shader, bool enable, std::uint32_t word) {
    shader->m_blendOverride = 1;
    shader->m_blendOverrideEnable = enable ? 1 : 0;
    shader->m_blendOverrideWord = word;
}

bool PostEffectCreateWorkTargets(CPostEffect* postEffect, IPostEffectTextureCreator* creator, std::uint32_t sourceId,
                                 CDX11Texture** work, std::uint32_t count) {
    const CDX11Texture* source =
        postEffect && postEffect->TextureList() ? postEffect->TextureList()->Find(sourceId) : nullptr;
    if (!source || !creator) return false;
    const std::uint32_t flag = source->m_surfaces ? source->m_surfaces->m_flags : 1u;
    for (std::uint32_t i = 0; i < count; ++i) {
        CDX11Texture* made = creator->CreateTexture(source->m_binding.m_width, source->m_binding.m_height,
                                                    source->GetFormatKind(), flag, 1, 0, 3);
        // The slot must arrive null or holding a reference, because it is dropped before being
        // overwritten. On failure this slot ends up null and the ones after it keep their old
        // targets.
        PostEffectDropShared(work[i]);
        work[i] = made;
        if (!made) return false;
    }
    return true;
}

bool CPostEffectFunctorDefault::Execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                                        CPostEffectShader* shader) {
    if (!ShouldRun(container, context, shader)) return false;
    // AfterRun is reached only after a successful Render, so a failed Once pass is tried again on
    // the next run and a failed SwitchTex pass does not exchange its targets.
    if (!Render(container, context, shader)) return false;
    return AfterRun(container, context, shader);
}

void CPostEffectFunctorDefault::ScaleSamplingOffsets(CPostEffectParamContainer*,
                                                     CDX11SynergisticGraphicsContext* context,
                                                     CPostEffectShader* shader) {
    const std::uint32_t id = shader->GetPassOutputId(m_technique, m_pass);
    const CDX11Texture* output = m_textureList ? m_textureList->Find(id) : nullptr;
    if (output) {
        shader->SetSamplingOffsets(output->m_binding.m_width, output->m_binding.m_height);
        return;
    }
    std::uint32_t width = 0, height = 0;
    const CDX11Surface* back = context && context->m_device ? context->m_device->GetBackBufferSurface(0) : nullptr;
    if (back) {
        width = back->m_width;
        height = back->m_height;
    } else if (context) {
        S_VIEWPORT viewport{};
        context->GetViewport(&viewport);
        width = viewport.width;
        height = viewport.height;
    }
    // Comes after the fallback so that an override can replace the size found above; a pass whose
    // output is in the list has already returned.
    shader->GetOverrideSize(&width, &height);
    shader->SetSamplingOffsets(width, height);
}

bool CPostEffectFunctorDefault::PrepareBegunPass(CPostEffectParamContainer* container,
                                                 CDX11SynergisticGraphicsContext* context, CPostEffectShader* shader) {
    ScaleSamplingOffsets(container, context, shader);
    shader->CopyParameters(container);
    // A failed binding is only remembered: the pass is already begun, so the remaining steps still
    // run and FinishBegunPass still ends it.
    const bool ok = shader->BindTextureList(m_textureList);
    shader->SetPassRects(nullptr, nullptr);
    return ok;
}

bool CPostEffectFunctorDefault::FinishBegunPass(CPostEffectShader* shader, bool ok) {
    shader->ApplyPassResources();
    shader->DrawPassQuad();
    // EndPass stands first so that it runs even when ok is false; the other way round, the short
    // circuit would leave the pass open.
    return shader->EndPass() && ok;
}

bool CPostEffectFunctorDefault::Render(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                                       CPostEffectShader* shader) {
    if (!shader || !shader->BeginPassToOutput(this, m_technique, m_pass)) return false;
    const bool ok = PrepareBegunPass(container, context, shader);
    return FinishBegunPass(shader, ok);
}

void CPostEffectFunctorSwitchTex::Configure(const float* arguments) {
    m_idA = PostEffectArgumentWord(arguments[0]);
    m_idB = PostEffectArgumentWord(arguments[1]);
}

bool CPostEffectFunctorSwitchTex::AfterRun(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext*,
                                           CPostEffectShader*) {
    if (container) container->SwapPrivateTextures(m_idA, m_idB);
    return true;
}

void CPostEffectFunctorMRT::Configure(const float* arguments) {
    m_targetCount = PostEffectArgumentWord(arguments[0]);
    // With arguments {3, 8, 9} the count is 3 and ids 8 and 9 go to m_extraIds[0] and [1], target
    // 0 being the pass's own output. The loop stops at the array's end, while the count is kept as
    // given for ShouldRun to refuse.
    for (std::uint32_t i = 1; i < m_targetCount && i < kMaxTargets; ++i)
        m_extraIds[i - 1] = PostEffectArgumentWord(arguments[i]);
}

void CPostEffectFunctorMRT::GiveWriteMasks(CDX11SynergisticGraphicsContext* context, bool restore) {
    // Starts at 1 because target 0 is the model; counts of 0 and 1 record nothing.
    for (std::uint32_t t = 1; t < m_targetCount; ++t) {
        const S_WRITE_MASK& mask = restore ? m_savedMasks[t] : m_savedMasks[0];
        RecordColorWrite(context, t, mask.colourBits ? 7u : 0u, mask.alpha != 0);
    }
}

bool CPostEffectFunctorMRT::ShouldRun(CPostEffectParamContainer*, CDX11SynergisticGraphicsContext* context,
                                      CPostEffectShader*) {
    // Checked before the copy, since m_savedMasks here and the target array in Render hold
    // kMaxTargets entries.
    if (!context || m_targetCount > kMaxTargets) return false;
    for (std::uint32_t t = 0; t < m_targetCount; ++t)
        m_savedMasks[t] = {context->m_states.colorWrite[t], context->m_states.alphaWrite[t]};
    GiveWriteMasks(context, false);
    return true;
}

bool CPostEffectFunctorMRT::Render(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                                   CPostEffectShader* shader) {
    if (!shader) return false;
    CDX11Texture* targets[kMaxTargets] = {};
    // A count of 0 still draws into the pass's own output.
    const std::uint32_t count = m_targetCount ? m_targetCount : 1;
    if (m_textureList) {
        targets[0] = m_textureList->Find(shader->GetPassOutputId(m_technique, m_pass));
        for (std::uint32_t i = 1; i < count; ++i) targets[i] = m_textureList->Find(m_extraIds[i - 1]);
    }
    if (!shader->BeginPass(this, m_technique, m_pass, targets, count, true)) return false;
    const bool ok = PrepareBegunPass(container, context, shader);
    return FinishBegunPass(shader, ok);
}

bool CPostEffectFunctorMRT::AfterRun(CPostEffectParamContainer*, CDX11SynergisticGraphicsContext* context,
                                     CPostEffectShader*) {
    if (context) GiveWriteMasks(context, true);
    return true;
}

} // namespace fzgl
