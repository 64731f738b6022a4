#pragma once
// The shader system's shader object, so far as the debug drawing needs it: a vertex
// and a pixel program recorded into one graphics context, a skinning palette fed from
// its constant set, and a vertex-format word selecting which parts of a parameter
// block (four float4, colour factors) the shader takes.
#include "engine/math/MathTypes.h"
#include "engine/shader/BonePalette.h"
#include "engine/shader/ShaderConstantSet.h"

#include <cstdint>

namespace fzgl {

class CDX11SynergisticGraphicsContext;
class CDX11HLVertexShader;
class CDX11HLPixelShader;

class CShader {
public:
    CShader() = default;
    virtual ~CShader() = default;

    // The programs and the context they record into; the palette goes to the vertex
    // constant `paletteLocation`, the parameter block to `parameterLocation`.
    void Setup(CDX11SynergisticGraphicsContext* context, CDX11HLVertexShader* vertexShader,
               CDX11HLPixelShader* pixelShader, std::uint32_t paletteLocation, std::uint32_t parameterLocation);

    // Bits 0, 4, 8 and 12 of the word take the block's first, second, third and fourth
    // float4; the rest keep their values.
    void SetVertexFormat(std::uint32_t format, const Vector4 block[4]);
    // Records the programs where they are not bound, the palette registers marked
    // dirty since the last apply and the parameter block.
    virtual void Apply(const S_BONE_PALETTE_BLOCK* paletteBlock);

    S_SKINNING_PALETTE& GetSkinningPalette() { return m_palette; }
    std::uint32_t GetVertexFormat() const { return m_vertexFormat; }
    const Vector4* GetParameters() const { return m_parameters; }

private:
    CDX11SynergisticGraphicsContext* m_context = nullptr;
    CDX11HLVertexShader* m_vertexShader = nullptr;
    CDX11HLPixelShader* m_pixelShader = nullptr;
    std::uint32_t m_parameterLocation = 0;
    std::uint32_t m_vertexFormat = 0;
    Vector4 m_parameters[4] = {{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    // One constant, the palette, in storage of the shader's own.
    alignas(16) std::uint8_t m_constantStorage[ShaderConstantSetBytes(1)] = {};
    CShaderConstantSet* m_constants = nullptr;
    S_BONE_PALETTE_BLOCK m_paletteBlock{};
    S_SKINNING_PALETTE m_palette{nullptr, &m_paletteBlock};
};

} // namespace fzgl
