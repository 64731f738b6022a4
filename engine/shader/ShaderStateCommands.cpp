/*
 * Puts render-state changes into the context's command stream and keeps the context's mirror in
 * step with them. A setter normally returns early when the mirror already holds the value;
 * RecordBlendWordAllTargets is the one that records without comparing. The mirror changes only
 * after the words are committed, so when Reserve fails it still shows the old value and the next
 * call tries again. RecordPlainQuadStrip builds on these setters to draw under fixed states and
 * then put the earlier ones back.
 */
#include "engine/shader/ShaderStateCommands.h"

#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/SynergisticContext.h"

namespace fzgl {

namespace {
// Commit takes the pointer just past the last word written. False means nothing was recorded, and
// the caller must then leave the mirror alone.
bool RecordStateWord(CDX11SynergisticGraphicsContext* context, std::uint32_t word) {
    std::uint32_t* p = context->Reserve(1);
    if (!p) return false;
    p[0] = word;
    context->Commit(p + 1);
    return true;
}
bool RecordStateWords(CDX11SynergisticGraphicsContext* context, std::uint32_t word, std::uint32_t operand) {
    std::uint32_t* p = context->Reserve(2);
    if (!p) return false;
    p[0] = word;
    p[1] = operand;
    context->Commit(p + 2);
    return true;
}
} // namespace

void RecordBlendEnable(CDX11SynergisticGraphicsContext* context, std::uint32_t target, bool on) {
    // The range test stands before the mirror access because target indexes an array of eight.
    if (!context || target >= 8 || (context->m_states.blendEnable[target] != 0) == on) return;
    // The target sits in the low bits and the switch in bit 8: turning on target 3 gives 0x103.
    if (RecordStateWord(context, GfxWord(kGfxSetBlendEnable, target | (on ? 0x100u : 0u))))
        context->m_states.SetBlendEnable(target, on);
}

void RecordDepthWrite(CDX11SynergisticGraphicsContext* context, bool on) {
    if (!context || (context->m_states.depthWrite != 0) == on) return;
    if (RecordStateWord(context, GfxWord(kGfxSetDepthWrite, on ? 1u : 0u))) context->m_states.SetDepthWrite(on);
}

void RecordStencilWriteMask(CDX11SynergisticGraphicsContext* context, std::uint32_t mask) {
    // Cut to eight bits before the comparison, so 0x1FF and 0xFF count as the same mask and do not
    // record twice.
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

void RecordAlphaFunc(CDX11SynergisticGraphicsContext* context, std::uint32_t func, std::uint32_t ref) {
    if (!context || (context->m_states.alphaFunc == func && context->m_states.alphaRef == ref)) return;
    // The function takes the low byte and the reference starts at bit 8: function 5 with reference
    // 128 gives 0x8005.
    if (RecordStateWord(context, GfxWord(kGfxSetAlphaFunc, (func & 0xFFu) | (ref << 8))))
        context->m_states.SetAlphaFunc(func, ref);
}

void RecordDepthFunc(CDX11SynergisticGraphicsContext* context, std::uint32_t func) {
    if (!context || context->m_states.depthFunc == func) return;
    if (RecordStateWord(context, GfxWord(kGfxSetDepthFunc, func))) context->m_states.SetDepthFunc(func);
}

void RecordFillMode(CDX11SynergisticGraphicsContext* context, std::uint32_t mode) {
    if (!context || context->m_states.fillMode == mode) return;
    if (RecordStateWord(context, GfxWord(kGfxSetFillMode, mode))) context->m_states.SetFillMode(mode);
}

void RecordScissorEnable(CDX11SynergisticGraphicsContext* context, bool on) {
    if (!context || (context->m_states.scissorEnable != 0) == on) return;
    if (RecordStateWord(context, GfxWord(kGfxSetScissorEnable, on ? 1u : 0u))) context->m_states.SetScissorEnable(on);
}

void RecordStencilTest(CDX11SynergisticGraphicsContext* context, bool on) {
    if (!context || (context->m_states.stencilTest != 0) == on) return;
    if (RecordStateWord(context, GfxWord(kGfxSetStencilTest, on ? 1u : 0u))) context->m_states.SetStencilTest(on);
}

void RecordStencilFunc(CDX11SynergisticGraphicsContext* context, std::uint32_t func, std::uint32_t ref,
                       std::uint32_t readMask) {
    if (!context) return;
    const S_RENDER_STATE_MIRROR& s = context->m_states;
    if (s.stencilFunc == func && s.stencilRef == ref && s.stencilReadMask == readMask) return;
    // Function 8, reference 1 and read mask 0xFF pack to 0xFF0108.
    if (RecordStateWords(context, kGfxSetStencilFunc, (func & 0xFFu) | (ref & 0xFFu) << 8 | (readMask & 0xFFu) << 16))
        context->m_states.SetStencilFunc(func, ref, readMask);
}

void RecordStencilOps(CDX11SynergisticGraphicsContext* context, std::uint32_t fail, std::uint32_t depthFail,
                      std::uint32_t pass) {
    if (!context) return;
    const S_RENDER_STATE_MIRROR& s = context->m_states;
    if (s.stencilFail == fail && s.stencilDepthFail == depthFail && s.stencilPass == pass) return;
    // Operations 1, 2 and 3 for fail, depth fail and pass pack to 0x030201.
    if (RecordStateWords(context, kGfxSetStencilOps, (fail & 0xFFu) | (depthFail & 0xFFu) << 8 | pass << 16))
        context->m_states.SetStencilOps(fail, depthFail, pass);
}

void RecordBlendWordAllTargets(CDX11SynergisticGraphicsContext* context, std::uint32_t word) {
    if (!context) return;
    std::uint32_t* p = context->Reserve(2);
    if (!p) return;
    // 0xFF in the target field addresses all targets, and the mirror is given the same value so
    // that it updates them together.
    p[0] = GfxWord(kGfxSetBlendFunc, 0xFF);
    p[1] = word;
    context->Commit(p + 2);
    context->m_states.SetBlendFunc(0xFF, word);
}

void SetBlendStateAllTargetsCached(CDX11SynergisticGraphicsContext* context, std::uint32_t word) {
    if (!context || context->m_states.blendWord[0] == word) return;
    RecordBlendWordAllTargets(context, word);
}

void RecordColorWrite(CDX11SynergisticGraphicsContext* context, std::uint32_t target, std::uint32_t rgbBits, bool alpha) {
    if (!context || target >= 8) return;
    const S_RENDER_STATE_MIRROR& s = context->m_states;
    // The colour bits are compared after the same cut to three bits, so stray higher bits do not
    // cause a new command.
    if (s.colorWrite[target] == (rgbBits & 7u) && (s.alphaWrite[target] != 0) == alpha) return;
    if (RecordStateWord(context, S_RENDER_STATE_MIRROR::ColorWriteWord(target, rgbBits, alpha)))
        context->m_states.SetColorWriteMask(target, rgbBits, alpha);
}

// The context must not be null, since the vertex calls use it directly. `restore` must be a
// separate copy: if it referred to context->m_states, it would already hold the values set here,
// and the restoring calls would find no difference and record nothing. The vertex declaration and
// stream 0 stay as set here.
void RecordPlainQuadStrip(CDX11SynergisticGraphicsContext* context, CDX11VertexDeclaration* declaration,
                          CDX11VertexStream* vertices, const S_RENDER_STATE_MIRROR& restore) {
    constexpr std::uint32_t kTriangleStrip = 4;
    RecordCullMode(context, 1);
    RecordDepthWrite(context, false);
    RecordDepthTest(context, false);
    RecordAlphaTest(context, false);
    RecordBlendEnable(context, 0, false);
    context->SetVertexDeclaration(declaration);
    context->SetVertexStream(0, vertices, 8, 0);
    // If the three words cannot be reserved the draw is dropped, but the states below are still
    // put back.
    if (std::uint32_t* p = context->Reserve(3)) {
        p[0] = GfxWord(kGfxDraw, kTriangleStrip);
        p[1] = 0;
        p[2] = 4;
        context->Commit(p + 3);
        context->EndCommand();
    }
    // These go through the comparing setters, so a state that already had the pass's value costs
    // no command in either direction.
    RecordCullMode(context, restore.cullMode);
    RecordDepthWrite(context, restore.depthWrite != 0);
    RecordDepthTest(context, restore.depthTest != 0);
    RecordAlphaTest(context, restore.alphaTest != 0);
    RecordBlendEnable(context, 0, restore.blendEnable[0] != 0);
}

} // namespace fzgl
