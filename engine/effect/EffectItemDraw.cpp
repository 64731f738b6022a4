#include "engine/effect/EffectShader.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/SynergisticContext.h"

namespace fzgl {

void DrawEffectItem(const EffectDrawItem& item, CDX11SynergisticGraphicsContext* context) {
    if (item.word > 0xFFFFFu) {
        std::uint32_t* p = context->Reserve(3);
        if (!p) return;
        p[0] = GfxWord(kGfxDraw, item.Topology());
        p[1] = item.word1;
        p[2] = item.word >> 20;
        context->Commit(p + 3);
    } else {
        std::uint32_t* p = context->Reserve(4);
        if (!p) return;
        p[0] = GfxWord(kGfxDrawInstancedIndirect, item.Topology());
        p[1] = item.word1;
        GfxPutPointer(p + 2, item.vertices);
        context->Commit(p + 4);
    }
    context->EndCommand();
}

namespace {

constexpr std::uint32_t kEffectStencilNotEqual = 5;
constexpr std::uint32_t kEffectStencilReplace = 2;

void EffectStencilTest(CDX11SynergisticGraphicsContext* context, bool on) {
    if ((context->m_states.stencilTest != 0) == on) return;
    std::uint32_t* p = context->Reserve(1);
    if (!p) return;
    p[0] = GfxWord(kGfxSetStencilTest, on ? 1 : 0);
    context->Commit(p + 1);
    context->m_states.SetStencilTest(on);
}

} // namespace

std::uint32_t DrawEffectItemStencil(const EffectDrawItem& item, CDX11SynergisticGraphicsContext* context,
                                    std::uint32_t reference, std::uint32_t mask) {
    if (item.StencilMode() == 0) {
        EffectStencilTest(context, false);
        DrawEffectItem(item, context);
        return reference;
    }
    EffectStencilTest(context, true);
    S_RENDER_STATE_MIRROR& s = context->m_states;
    const std::uint32_t ref = reference & 0xFFu, readMask = mask & 0xFFu;
    if (s.stencilFunc != kEffectStencilNotEqual || s.stencilRef != ref || s.stencilReadMask != readMask) {
        if (std::uint32_t* p = context->Reserve(2)) {
            p[0] = kGfxSetStencilFunc;
            p[1] = kEffectStencilNotEqual | (ref << 8) | (readMask << 16);
            context->Commit(p + 2);
            s.SetStencilFunc(kEffectStencilNotEqual, ref, readMask);
        }
    }
    if (s.stencilFail != 0 || s.stencilDepthFail != 0 || s.stencilPass != kEffectStencilReplace) {
        if (std::uint32_t* p = context->Reserve(2)) {
            p[0] = kGfxSetStencilOps;
            p[1] = kEffectStencilReplace << 16;
            context->Commit(p + 2);
            s.SetStencilOps(0, 0, kEffectStencilReplace);
        }
    }
    DrawEffectItem(item, context);
    return reference;
}

} // namespace fzgl
