#pragma once
// The stage's height fog as a full-screen pass: up to four layers, each a height range
// and a colour, an optional distance fade-in, the scene's depth and a second texture.
// The view-dependent constants (where the fog starts in depth, view to world, the
// projection reconstruction) are rebuilt from the current camera only when the bound
// programs read them.
#include "engine/math/MathTypes.h"
#include "engine/shader/Shader.h"

#include <cstdint>

namespace fzgl {

class CDX11Texture;

class CHeightFogShader : public CShader {
public:
    enum : std::uint32_t { kStart, kP2V, kV2W, kFadeIn, kParams, kColors, kUvOffset, kViewInfo };

    ~CHeightFogShader() override;
    // "hfogStart", "mP2V", "mV2W", "hfogFadeIn", "hfogParams" (float2[4]), "hfogColors"
    // (float4[4]), "uvOffset", "vViewInfo".
    static const CShaderConstantTable& ConstantTable();

    bool Setup() override;
    bool Begin() override;
    void Apply() override;
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;

    // Start and end as view distances; an empty or reversed range fades at once.
    void SetFogRange(bool enabled, float start, float end);
    // Layer i (0-3) over heights low .. high; a disabled layer only loses its colour.
    void SetFogLayer(std::uint32_t i, bool enabled, float low, float high, const Vector4& colour);
    void SetFogFlag4(bool on);
    void SetFogWord7(std::uint32_t v);
    void SetDepthTexture(CDX11Texture* texture);
    void SetFogTextures(CDX11Texture* second, CDX11Texture* depth);
    bool IsFogFadeEnabled() const;
    bool IsFogFlag4Set() const;

    CDX11Texture* m_depthTexture = nullptr;
    CDX11Texture* m_secondTexture = nullptr;
    float m_fogStart = 0;
    Matrix44 m_spareMatrix{};
    Matrix44 m_viewToWorld{};
    float m_fadeIn[2] = {1, 0};
    float m_layerRanges[4][2] = {};
    Vector4 m_layerColors[4] = {};
    // "mP2V" is read as its first row: (f/(n - f), f n/(f - n), tan(fov/2) aspect, tan(fov/2)).
    Matrix44 m_projectionToView{};
};

} // namespace fzgl
