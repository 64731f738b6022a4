#include "engine/effect/EffectShader.h"
#include "engine/effect/EffectShaderConstants.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/shader/ShaderStateCommands.h"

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
constexpr std::uint32_t kEffectStencilEqual = 2;
constexpr std::uint32_t kEffectStencilReplace = 2;
constexpr std::uint32_t kTriangleStrip = 4;

void EffectStencilTest(CDX11SynergisticGraphicsContext* context, bool on) {
    if ((context->m_states.stencilTest != 0) == on) return;
    std::uint32_t* p = context->Reserve(1);
    if (!p) return;
    p[0] = GfxWord(kGfxSetStencilTest, on ? 1 : 0);
    context->Commit(p + 1);
    context->m_states.SetStencilTest(on);
}

void EffectStrip(CDX11SynergisticGraphicsContext* context, std::uint32_t first) {
    std::uint32_t* p = context->Reserve(3);
    if (!p) return;
    p[0] = GfxWord(kGfxDraw, kTriangleStrip);
    p[1] = first;
    p[2] = 4;
    context->Commit(p + 3);
    context->EndCommand();
}

} // namespace

std::uint32_t DrawEffectItemStencil(const EffectDrawItem& item, CDX11SynergisticGraphicsContext* context,
                                    std::uint32_t reference, std::uint32_t mask) {
    const std::uint32_t mode = item.StencilMode();
    EffectStencilTest(context, mode != 0);
    if (mode == 0) {
        DrawEffectItem(item, context);
        return reference;
    }
    S_RENDER_STATE_MIRROR& s = context->m_states;
    const std::uint32_t ref = reference & 0xFFu, readMask = mask & 0xFFu;
    if (mode == 1) {
        // Each pixel once per reference: where the stencil does not hold it yet, then
        // it does.
        RecordStencilFunc(context, kEffectStencilNotEqual, ref, readMask);
        RecordStencilOps(context, 0, 0, kEffectStencilReplace);
        DrawEffectItem(item, context);
        return NextEffectStencilReference(reference, mask);
    }
    // Modes 2 and 3: every quad of the strip first marks the stencil with the colour
    // writes off, then draws where it marked. Only whole quads are drawn, so that an
    // odd count reads nothing past the item; the depth function stays as it is.
    RecordStencilFunc(context, kEffectStencilEqual, ref, readMask);
    const std::uint32_t first = item.word1, end = item.word1 + (item.word >> 20);
    const std::uint32_t colour = s.colorWrite[0];
    const bool alpha = s.alphaWrite[0] != 0;
    for (std::uint32_t v = first; v + 4 <= end; v += 2) {
        RecordColorWrite(context, 0, 0, false);
        RecordStencilOps(context, 2, 1, 0);
        EffectStrip(context, v);
        RecordColorWrite(context, 0, colour, alpha);
        RecordStencilOps(context, 1, 1, 0);
        EffectStrip(context, v);
    }
    return reference;
}

} // namespace fzgl
