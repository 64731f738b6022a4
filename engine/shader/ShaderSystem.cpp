#include "engine/shader/ShaderSystem.h"

#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/SynergisticContext.h"

#include <cstring>

namespace fzgl {

namespace {

// Records the program where the context's cache names another.
template <class T>
void ShaderBindProgram(CDX11SynergisticGraphicsContext* context, std::uint32_t op, T* program, T*& cached) {
    if (!program || cached == program) return;
    std::uint32_t* p = context->Reserve(3);
    if (!p) return;
    p[0] = op;
    GfxPutPointer(p + 1, program);
    context->Commit(p + 3);
    cached = program;
}

} // namespace

void CShader::Setup(CDX11SynergisticGraphicsContext* context, CDX11HLVertexShader* vertexShader,
                    CDX11HLPixelShader* pixelShader, std::uint32_t paletteLocation, std::uint32_t parameterLocation) {
    m_context = context;
    m_vertexShader = vertexShader;
    m_pixelShader = pixelShader;
    m_parameterLocation = parameterLocation;
    m_constants = CShaderConstantSet{};
    m_constants.AddConstant(paletteLocation, 16, false);
    m_constants.m_attached = this;
}

void CShader::SetVertexFormat(std::uint32_t format, const Vector4 block[4]) {
    m_vertexFormat = format;
    for (int i = 0; i < 4; ++i) {
        if (format & (1u << (4 * i))) m_parameters[i] = block[i];
    }
}

void CShader::Apply(const S_BONE_PALETTE_BLOCK*) {
    CDX11SynergisticGraphicsContext* context = m_context;
    if (!context) return;
    ShaderBindProgram(context, kGfxSetVertexShader, m_vertexShader, context->m_vertexShader);
    ShaderBindProgram(context, kGfxSetPixelShader, m_pixelShader, context->m_pixelShader);
    const S_SHADER_CONSTANT& palette = m_constants.m_constants[0];
    if ((m_constants.m_dirtyFlags & 1u) && palette.memory && m_constants.m_dirtyCount) {
        // Registers beyond what the binding holds are not sent.
        const std::uint32_t first = m_constants.m_dirtyFirst;
        const std::uint32_t end = first + m_constants.m_dirtyCount;
        const std::uint32_t count = (end < palette.count ? end : palette.count) - (first < palette.count ? first : palette.count);
        if (count) {
            if (std::uint32_t* p = context->Reserve(3 + 4 * count)) {
                p[0] = GfxWord(kGfxSetVsConstantArray, 16);
                p[1] = palette.location;
                p[2] = first | (count << 16);
                std::memcpy(p + 3, static_cast<const std::uint8_t*>(palette.memory) + 16u * first, 16u * count);
                context->Commit(p + 3 + 4 * count);
            }
        }
    }
    m_constants.m_dirtyFlags = 0;
    m_constants.m_dirtyFirst = 0;
    m_constants.m_dirtyCount = 0;
    if (std::uint32_t* p = context->Reserve(18)) {
        p[0] = GfxWord(kGfxSetVsConstants, 16);
        p[1] = m_parameterLocation;
        std::memcpy(p + 2, m_parameters, sizeof m_parameters);
        context->Commit(p + 18);
    }
}

} // namespace fzgl
