/*
 * Gives the plain depth-only shader its one-entry constant table and decides from a shader's
 * graphics context whether the alpha cut-out is needed; without a context it is not.
 */
#include "engine/shader/WriteDepthShader.h"

#include "engine/graphics/SynergisticContext.h"

namespace fzgl {

namespace {
const S_SHADER_CONSTANT_DESC kWriteDepthNames[1] = {{"atest", 2, kShaderFloat, 0, 0}};
const CShaderConstantTable kWriteDepthTable{nullptr, 0, 1, kWriteDepthNames};
} // namespace

const CShaderConstantTable& WriteDepthConstantTable() { return kWriteDepthTable; }

bool ContextNeedsCutout(const CShader* shader) {
    const CDX11SynergisticGraphicsContext* context = shader->m_context;
    return context && (context->m_states.blendEnable[0] || context->m_states.alphaTest);
}

} // namespace fzgl
