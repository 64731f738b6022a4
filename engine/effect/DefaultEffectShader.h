#pragma once
// The shader effects are drawn with when they bring none of their own: one vertex
// program (view transform, distance fog factor) and two pixel programs (texture times
// vertex colour, or the vertex colour lifting the texture towards white), built from
// bytecode carried in the program. It records only what changed since the context's
// cached state: bindings, fog constants, blend word, alpha test and texture.
#include "engine/effect/EffectShader.h"

#include <cstdint>

namespace fzgl {

class CDX11GraphicsDevice;
class CDX11HLVertexShader;
class CDX11HLPixelShader;

class CDX11DefaultEffectShader final : public IEffectShader {
public:
    CDX11DefaultEffectShader() = default;
    ~CDX11DefaultEffectShader() override = default;

    // Makes the missing programs and looks their constants up; false at the first
    // program that cannot be made (those made stay).
    bool CreatePrograms(CDX11GraphicsDevice* device);
    // Unbinds the programs where `context` (may be null) has them bound, then drops them.
    void ReleasePrograms(CDX11SynergisticGraphicsContext* context);

    // `option` is the stencil mask: 0 draws without stencil. False, recording nothing,
    // without the programs.
    bool Begin(const EffectDrawContext& draw, const S_EFFECT_SCENE& scene, const S_EFFECT_FOG& fog,
               const void* lights, const void* object, std::uint32_t option) override;
    void End(const EffectDrawContext&) override {}
    // Passes 0 and 1 draw with program A, 6 with B, 7 and 8 the same with black fog;
    // any other pass draws nothing. Answers whether the pass draws.
    bool BeginPass(const EffectDrawContext& draw, std::uint32_t pass) override { return SetPass(draw, pass); }
    // Resets the stencil state that stencilled drawing left behind.
    void EndPass(const EffectDrawContext& draw) override;
    std::uint32_t AddRef() override { return 0; }
    std::uint32_t Release() override { return 0; }

    bool SetPass(const EffectDrawContext& draw, std::uint32_t pass);

    CDX11HLVertexShader* m_vertexShader = nullptr;
    CDX11HLPixelShader* m_pixelShaderA = nullptr;
    CDX11HLPixelShader* m_pixelShaderB = nullptr;
    std::uint32_t m_locTransform = 0;
    std::uint32_t m_locFogEnable0 = 0;
    std::uint32_t m_locFogEnable1 = 0;
    std::uint32_t m_locFogParams = 0;
    std::uint32_t m_locFogColorA = 0;
    std::uint32_t m_locFogColorB = 0;
    std::uint8_t m_blackFog = 0;
    std::uint8_t m_fogEnable0 = 0;
    std::uint8_t m_fogEnable1 = 0;
    float m_fogScale = 0.0f;
    float m_fogOffset = 0.0f;
    float m_fogColor[4] = {};
    float m_transform[16] = {};
    std::uint32_t m_stencilMask = 0;
    std::uint32_t m_stencilRef = 0;

private:
    void ComputeFog(const S_EFFECT_FOG& fog);
    void RecordVertexConstants(CDX11SynergisticGraphicsContext* context) const;
    static void DrawSimple(IEffectShader* shader, const EffectDrawContext& draw, const EffectDrawItem& item);
    static void DrawStencilled(IEffectShader* shader, const EffectDrawContext& draw, const EffectDrawItem& item);
    static void DrawNothing(IEffectShader*, const EffectDrawContext&, const EffectDrawItem&) {}
    static void PrepareItem(const EffectDrawContext& draw, const EffectDrawItem& item);
};

} // namespace fzgl
