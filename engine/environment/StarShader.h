#pragma once
// The star program's shader: every star of a field is one point, turned with the sky,
// centred on the eye and pushed onto the far plane, its colour scaled by the field's
// intensity and a twinkle table of 48 samples of a fixed fractal wave.
//
// What the program makes of the values: a vertex's point value is the star's size in
// pixels before the scale value; its colour bytes are its tint. In parameters 1 and 2,
// 16 is the number of table vectors the phase runs over, 3 the samples a star's twinkle
// spreads across, and 0.0005 the smallest colour a star is still drawn with.
#include "engine/math/MathTypes.h"
#include "engine/shader/Shader.h"

#include <cstdint>

namespace fzgl {

class CStarField;

constexpr std::uint32_t kStarTwinkleSamples = 48;
constexpr std::uint32_t kStarTwinkleVectors = 16;
// The sampler code the star texture is bound at.
constexpr std::uint32_t kStarTextureSampler = 128;

// Sample i: 0.8 plus eight octaves of sin(2^k x) at amplitude (sin x + 2) x 0.06 x 0.85^k,
// x = i x pi / 48; vector j holds samples 3j .. 3j + 3, sample 48 being sample 0.
void BuildStarTwinkleTable(Vector4 out[kStarTwinkleVectors]);

// Three rows placing the stars: (orientation with the eye as fourth row) x view-
// projection, transposed, with the clip w row copied over z so every star lands on the
// far plane.
void BuildStarTransform(Vector4 out[3], const Matrix44& orientation, const Vector4& eye,
                        const Matrix44& viewProjection);

class CStarShader : public CShader {
public:
    enum : std::uint32_t { kTransform, kIntensity, kTwinkle, kTwinkleTable, kPlanet };

    // "mStarTransform" (3 rows), "vStarIntensity", "vStarTwinkle", "vStarTwinkleTable" (16),
    // "vStarPlanet".
    static const CShaderConstantTable& ConstantTable();

    bool Setup() override;
    // The shader's Begin and pass 0; false when either fails.
    bool BeginStars();
    // Nothing at intensity 0 or for an empty field, not even the transform.
    void Draw(const CStarField& field);
    void EndStars();

    Vector4 m_transform[3] = {};
    Vector4 m_twinkleTable[kStarTwinkleVectors] = {};
    // Nothing sets these: parameter 4 is built from a planet of no size.
    float m_planetRadius = 0.0f;
    float m_atmosphereHeight = 0.0f;
};

} // namespace fzgl
