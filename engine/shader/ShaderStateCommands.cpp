#include "engine/shader/ShaderStateCommands.h"

#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/SynergisticContext.h"

namespace fzgl {

namespace {
bool RecordStateWord(CDX11SynergisticGraphicsContext* context, std::uint32_t word) {
    std::uint32_t* p = context->Reserve(1);
    if (!p) return false;
    p[0] = word;
    context->Commit(p + 1);
    return true;
}
} // namespace

void RecordBlendEnable(CDX11SynergisticGraphicsContext* context, std::uint32_t target, bool on) {
    if (!context || target >= 8 || (context->m_states.blendEnable[target] != 0) == on) return;
    if (RecordStateWord(context, GfxWord(kGfxSetBlendEnable, target | (on ? 0x100u : 0u))))
        context->m_states.SetBlendEnable(target, on);
}

void RecordDepthWrite(CDX11SynergisticGraphicsContext* context, bool on) {
    if (!context || (context->m_states.depthWrite != 0) == on) return;
    if (RecordStateWord(context, GfxWord(kGfxSetDepthWrite, on ? 1u : 0u))) context->m_states.SetDepthWrite(on);
}

void RecordStencilWriteMask(CDX11SynergisticGraphicsContext* context, std::uint32_t mask) {
    mask &= 0xFFu;
    if (!context || context->m_states.stencilWriteMask == mask) return;
    if (RecordStateWord(context, GfxWord(kGfxSetStencilWriteMask, mask))) context->m_states.SetStencilWriteMask(mask);
}

void RecordDepthTest(CDX11SynergisticGraphicsContext* context, bool on) {
    if (!context || (context->m_states.depthTest != 0) == on) return;
    if (RecordStateWord(context, GfxWord(kGfxSetDepthTest, on ? 1u : 0u))) context->m_states.SetDepthTest(on);
}

void RecordAlphaTest(CDX11SynergisticGraphicsContext* context, bool on) {
    if (!context || (context->m_states.alphaTest != 0) == on) return;
    if (RecordStateWord(context, GfxWord(kGfxSetAlphaTest, on ? 1u : 0u))) context->m_states.SetAlphaTest(on);
}

void RecordCullMode(CDX11SynergisticGraphicsContext* context, std::uint32_t mode) {
    if (!context || context->m_states.cullMode == mode) return;
    if (RecordStateWord(context, GfxWord(kGfxSetCullMode, mode))) context->m_states.SetCullMode(mode);
}

void RecordBlendWordAllTargets(CDX11SynergisticGraphicsContext* context, std::uint32_t word) {
    if (!context) return;
    std::uint32_t* p = context->Reserve(2);
    if (!p) return;
    p[0] = GfxWord(kGfxSetBlendFunc, 0xFF);
    p[1] = word;
    context->Commit(p + 2);
    context->m_states.SetBlendFunc(0xFF, word);
}

void RecordColorWrite(CDX11SynergisticGraphicsContext* context, std::uint32_t target, std::uint32_t rgbBits, bool alpha) {
    if (!context || target >= 8) return;
    const S_RENDER_STATE_MIRROR& s = context->m_states;
    if (s.colorWrite[target] == (rgbBits & 7u) && (s.alphaWrite[target] != 0) == alpha) return;
    if (RecordStateWord(context, S_RENDER_STATE_MIRROR::ColorWriteWord(target, rgbBits, alpha)))
        context->m_states.SetColorWriteMask(target, rgbBits, alpha);
}

} // namespace fzgl
