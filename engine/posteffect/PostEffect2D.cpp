/*
 * Brackets 2D drawing onto one texture: Begin pushes the target, enters 2D and sets the states,
 * and End undoes the push and the 2D mode in reverse order. End belongs only after a Begin that
 * returned true, since a failed Begin leaves no target pushed.
 */
#include "engine/posteffect/PostEffect2D.h"

#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/ShaderStateCommands.h"

namespace fzgl {

namespace {
constexpr std::uint32_t kPostEffect2DCopyShader = 3;
} // namespace

bool PostEffectBegin2DOnTarget(CDX11SynergisticGraphicsContext* context, CDX11Texture* target,
                               std::uint32_t blendWord) {
    if (!context || !target || !target->m_surfaces) return false;
    if (!context->PushRenderTargets(&target->m_surfaces, 1, 1, 15, 0)) return false;
    if (!context->Begin2D()) {
        context->PopRenderTargets(1);
        return false;
    }
    RecordBlendEnable(context, 0, true);
    SetBlendStateAllTargetsCached(context, blendWord);
    RecordAlphaTest(context, false);
    // Recorded only when the context's tracked program differs or a custom one is set. The tracked
    // values change only once the command has been written, so they keep matching what was
    // recorded.
    if (context->m_states.pixelShader2DIndex != kPostEffect2DCopyShader || context->m_customPixelShader2D) {
        if (std::uint32_t* p = context->Reserve(3)) {
            p[0] = GfxWord(kGfxSet2DPixelShader, kPostEffect2DCopyShader);
            GfxPut64(p + 1, 0);
            context->Commit(p + 3);
            context->m_states.pixelShader2DIndex = kPostEffect2DCopyShader;
            context->m_customPixelShader2D = nullptr;
        }
    }
    return true;
}

void PostEffectEnd2DOnTarget(CDX11SynergisticGraphicsContext* context) {
    // The images added are work targets that may go before the slot is bound again.
    context->BindTextureCached(kGfxPixelStage, 0, nullptr);
    context->End2D();
    context->PopRenderTargets(1);
}

} // namespace fzgl
