/*
 * Captures a group of render states from a context's mirror into a plain block and later records
 * them back through the context. CRenderStateSaver ties the two halves to a scope: its constructor
 * copies the mirror and its destructor applies the copy. The block is a copy by value, so state
 * changes made inside the scope do not alter what is put back.
 */
#include "engine/shader/RenderStateBlock.h"

#include "engine/graphics/RenderStateMirror.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/shader/ShaderStateCommands.h"

#include <algorithm>
#include <iterator>

namespace fzgl {

namespace {
// Bit of the mirror's blend word that is no part of the blend state itself. It is masked off on
// capture: 0x80554400 is kept as 0x554400.
constexpr std::uint32_t kBlockTargetsDiffer = 0x80000000u;
}

// Runs from the block's constructor, so a block has defined values before any capture.
void S_RENDER_STATE_BLOCK::InitRenderStateBlockFields() {
    cullMode = 1;
    fillMode = 3;
    thirdState = 2;
    blendWord = 0x554400u;
    stencilFunc = 7, stencilRef = 0, stencilReadMask = 255;
    stencilFail = stencilDepthFail = stencilPass = 0;
    stencilWriteMask = 255;
    alphaFunc = 7, alphaRef = 0;
    depthFunc = 3;
    std::fill(std::begin(blendEnable), std::end(blendEnable), std::uint8_t{0});
    std::fill(std::begin(colorWrite), std::end(colorWrite), std::uint8_t{0});
    std::fill(std::begin(alphaWrite), std::end(alphaWrite), std::uint8_t{0});
    colorWrite[0] = alphaWrite[0] = 1;
    stencilEnable = alphaTestEnable = depthTestEnable = 0;
    depthWrite = 1;
    rasterFlag = 0;
    spare = 0;
}

void InitRenderStateBlock(S_RENDER_STATE_BLOCK* block) { block->InitRenderStateBlockFields(); }

// Leaves thirdState, rasterFlag and spare untouched; in a newly made block they keep 2, 0 and 0.
void CopyRenderStateDesc(S_RENDER_STATE_BLOCK* block, const S_RENDER_STATE_MIRROR& s) {
    block->cullMode = s.cullMode;
    block->fillMode = s.fillMode;
    // The block holds one word for all targets: target 0's.
    block->blendWord = s.blendWord[0] & ~kBlockTargetsDiffer;
    block->stencilFunc = s.stencilFunc, block->stencilRef = s.stencilRef, block->stencilReadMask = s.stencilReadMask;
    block->stencilFail = s.stencilFail, block->stencilDepthFail = s.stencilDepthFail, block->stencilPass = s.stencilPass;
    block->stencilWriteMask = s.stencilWriteMask;
    block->alphaFunc = s.alphaFunc, block->alphaRef = s.alphaRef;
    block->depthFunc = s.depthFunc;
    for (std::uint32_t t = 0; t < 8; ++t) {
        block->blendEnable[t] = s.blendEnable[t];
        // Reduced to a yes or no: a nonzero mirror value becomes 1, which ApplyRenderStateBlock
        // records as mask 7.
        block->colorWrite[t] = s.colorWrite[t] != 0 ? 1 : 0;
        block->alphaWrite[t] = s.alphaWrite[t];
    }
    block->stencilEnable = s.stencilTest;
    block->alphaTestEnable = s.alphaTest;
    block->depthTestEnable = s.depthTest;
    block->depthWrite = s.depthWrite;
}

void ApplyRenderStateBlock(const S_RENDER_STATE_BLOCK& block, CDX11SynergisticGraphicsContext* context) {
    if (context == nullptr) return;
    RecordCullMode(context, block.cullMode);
    RecordFillMode(context, block.fillMode);
    SetBlendStateAllTargetsCached(context, block.blendWord);
    RecordStencilFunc(context, block.stencilFunc, block.stencilRef, block.stencilReadMask);
    RecordStencilOps(context, block.stencilFail, block.stencilDepthFail, block.stencilPass);
    RecordStencilWriteMask(context, block.stencilWriteMask);
    RecordAlphaFunc(context, block.alphaFunc, block.alphaRef);
    RecordDepthFunc(context, block.depthFunc);
    for (std::uint32_t t = 0; t < 8; ++t) RecordBlendEnable(context, t, block.blendEnable[t] != 0);
    for (std::uint32_t t = 0; t < 8; ++t)
        RecordColorWrite(context, t, block.colorWrite[t] > 0 ? 7u : 0u, block.alphaWrite[t] != 0);
    RecordStencilTest(context, block.stencilEnable != 0);
    RecordAlphaTest(context, block.alphaTestEnable != 0);
    RecordDepthTest(context, block.depthTestEnable != 0);
    RecordDepthWrite(context, block.depthWrite != 0);
}

// The context is kept as a bare pointer and must outlive the saver. With a null context the block
// keeps its defaults and the destructor records nothing.
CRenderStateSaver::CRenderStateSaver(CDX11SynergisticGraphicsContext* context) : m_context(context) {
    if (context != nullptr) CopyRenderStateDesc(&m_block, context->m_states);
}

// Nested savers on one context unwind innermost first, so the outermost capture is applied last.
CRenderStateSaver::~CRenderStateSaver() { ApplyRenderStateBlock(m_block, m_context); }

} // namespace fzgl
