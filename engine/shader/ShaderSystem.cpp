/*
 * Keeps a vertex and pixel program, a bone palette and a four-vector parameter block for one
 * graphics context, and records them as command words. Setup comes first: until it has supplied a
 * context, Apply returns without recording. SetVertexFormat and writes to the palette only change
 * stored state; Apply turns that state into commands.
 */
#include "engine/shader/ShaderSystem.h"

#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/SynergisticContext.h"

#include <cstring>

namespace fzgl {

namespace {

// Records the program where the context's cache names another.
template <class T>
void ShaderBindProgram(CDX11SynergisticGraphicsContext* context, std::uint32_t op, T* program, T*& cached) {
    // A null program leaves the present binding alone. The cache changes only after the words are
    // committed, so a failed Reserve is tried again at the next Apply.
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
    static constexpr S_SHADER_CONSTANT_DESC kPalette[1] = {{"vBones", 1, kShaderFloat4, kBonePaletteBytes / 16, 0}};
    static constexpr CShaderConstantTable kPaletteTable{nullptr, 0, 1, kPalette};
    m_context = context;
    m_vertexShader = vertexShader;
    m_pixelShader = pixelShader;
    m_parameterLocation = parameterLocation;
    m_constants = CShaderConstantSet::Attach(m_constantStorage, &kPaletteTable);
    // The vertex program holds the palette at its location; a location that names no
    // count holds all of it.
    S_SHADER_CONSTANT_SLOT* slot = m_constants->Slot(0);
    slot->code[0] = paletteLocation;
    const std::uint32_t count = ConstantHandleCount(paletteLocation);
    slot->registerCount[0] = static_cast<std::uint16_t>(count ? count : kBonePaletteBytes / 16);
    m_constants->m_usedMask = 1;
    m_palette.constants = m_constants;
}

void CShader::SetVertexFormat(std::uint32_t format, const Vector4 block[4]) {
    m_vertexFormat = format;
    for (int i = 0; i < 4; ++i) {
        // One flag per nibble: a format of 0x0101 takes block[0] and block[2] and leaves the other
        // two vectors as they were.
        if (format & (1u << (4 * i))) m_parameters[i] = block[i];
    }
}

void CShader::Apply(const S_BONE_PALETTE_BLOCK*) {
    CDX11SynergisticGraphicsContext* context = m_context;
    if (!context) return;
    ShaderBindProgram(context, kGfxSetVertexShader, m_vertexShader, context->m_vertexShader);
    ShaderBindProgram(context, kGfxSetPixelShader, m_pixelShader, context->m_pixelShader);
    if (m_constants) {
        // Only registers both changed and held by the program are sent.
        CommitFull(m_constants, context, m_constants->m_dirtyMask & m_constants->m_usedMask);
        m_constants->m_dirtyMask = 0;
    }
    // Two header words plus sixteen floats make the 18; unlike the palette, the parameter block is
    // recorded on every call.
    if (std::uint32_t* p = context->Reserve(18)) {
        p[0] = GfxWord(kGfxSetVsConstants, 16);
        p[1] = m_parameterLocation;
        std::memcpy(p + 2, m_parameters, sizeof m_parameters);
        context->Commit(p + 18);
    }
}

} // namespace fzgl
