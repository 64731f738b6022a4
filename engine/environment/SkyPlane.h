#pragma once
// The sky behind everything: one full-screen quad whose pixel program rebuilds each
// pixel's view ray and shades it through an atmosphere shell above the planet, lit by
// the sun's colour and elevation ramp, blending two sky colours by height along the ray
// and two sky textures. The sky is never a clear colour: it draws every frame.
//
// What the program makes of the open values: sky factor 0 is the height along the ray
// where colour 2 starts to show (negative: below the horizon), factor 1 how fast colour 1
// gives way; parameter-set flag 0 selects the textured form, flag 1 the sun disc, and the
// number the count of ray samples.
#include "engine/math/MathTypes.h"
#include "engine/shader/Shader.h"

#include <cstdint>

namespace fzgl {

class CDX11Texture;
class CDX11VertexDeclaration;
class CDX11VertexStream;
struct S_TEXTURE_BINDING;

class CSkyPlane : public CShader {
public:
    enum : std::uint32_t { kRay, kHalfTexels, kFarDepth, kPlanet, kColour1, kColour2, kFactors, kSunDirection,
                           kSunColour, kSunRamp };

    ~CSkyPlane() override;
    // "mSkyRay", "vSkyHalfTexel", "vSkyFarDepth", "vSkyPlanet", "vSkyColour1", "vSkyColour2",
    // "vSkyFactors", "vSunDirection", "vSunColour", "vSunRamp".
    static const CShaderConstantTable& ConstantTable();

    bool Setup() override;
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;
    void SetSkyFlag0(bool on);
    void SetSkyFlag1(bool on);
    void SetSkyNumber(std::uint32_t n);
    bool IsSkyFlag0Set() const;
    bool IsSkyFlag1Set() const;

    // With the camera of the current graphics state.
    void Draw();
    void SetTextureA(const S_TEXTURE_BINDING* record, CDX11Texture* texture);
    void SetTextureB(const S_TEXTURE_BINDING* record, CDX11Texture* texture);
    // Elevations in radians.
    void SetSun(const Vector4& direction, const Vector4& colour, float e0, float e1);
    void SetColours(const Vector4& c1, const Vector4& c2);
    void SetSkyFactors(float f0, float f1);

    CDX11VertexDeclaration* m_quadDeclaration = nullptr;
    CDX11VertexStream* m_quadVertices = nullptr;
    Matrix44 m_ray{};
    float PlanetRadius = 6.378e6f;
    float AtmosphereHeight = 10000.0f;
    CDX11Texture* m_textureA = nullptr;
    const S_TEXTURE_BINDING* m_recordA = nullptr;
    CDX11Texture* m_textureB = nullptr;
    const S_TEXTURE_BINDING* m_recordB = nullptr;

private:
    void SetSkyTexture(CDX11Texture** texture, const S_TEXTURE_BINDING** record, CDX11Texture* newTexture,
                       const S_TEXTURE_BINDING* newRecord, std::uint32_t half);
};

} // namespace fzgl
