#pragma once
// The sky plane's per-draw values, worked out on the CPU: the ray matrix that turns a
// clip-space position into a world view ray, the quad's far depth for the depth
// convention, the sun's elevation ramp, half-texel sizes and the atmosphere constants.
// The sky program intersects each ray with the shell of radius PlanetRadius +
// AtmosphereHeight through the planet constants (PlanetConstants, StarField.h).
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

constexpr float kSkyPlanetRadius = 6.378e6f;
constexpr float kSkyAtmosphereHeight = 10000.0f;
// The sun's elevation ramp runs from 0 with the sun 15 degrees up to 1 at 15 degrees down.
constexpr float kSkyRampStartDegrees = 15.0f;
constexpr float kSkyRampEndDegrees = -15.0f;

// The camera's world rotation (its view inverted, translation dropped) after the inverse
// projection: clip (x, y, depth, 1) x ray = the world direction seen through that pixel.
void BuildSkyRayMatrix(Matrix44* out, const Matrix44& view, const Matrix44& projection);

// The depth the quad is drawn at so that it lies on the far plane: 1, or 0 under depth
// convention 4; with reversed depth 0 under convention 2, else -1.
float SkyFarDepth(bool reversedDepth, std::uint32_t convention);

// (k, -k x sin e0, 0, 0), k = 1 / (sin e1 - sin e0), elevations in radians: the program
// takes k x sin(elevation) + y, 0 at e0 and 1 at e1.
Vector4 SkyElevationRamp(float e0, float e1);

// (0.5 / width, 0.5 / height); zero for a texture of no size.
void SkyHalfTexel(float* outXY, std::uint32_t width, std::uint32_t height);

// Two parameter sets match when their two flags agree as booleans and, where the
// program's set is at least 12 bytes, their numbers are equal.
bool SkyParameterSetsMatch(const std::uint32_t* candidate, const std::uint32_t* desired, std::uint32_t stride);

struct S_SKY_SCATTERING {
    Vector4 rayleigh{};       // xyz
    Vector4 mie{};            // xyz
    float mieAsymmetry = 0.0f;
    float extinction = 0.0f;  // numerator of the per-channel extinction scale
    float scalar = 0.0f;      // carried in vector 0's w
    float nearDistance = 0.0f;
    float farDistance = 1.0f;
    float sunIntensity = 1.0f;
};

// Five vectors and two floats (1 / (far - near), near), in the order an atmosphere
// program reads them.
struct S_SKY_SCATTERING_BLOCK {
    Vector4 v[5];
    float inverseRange;
    float nearDistance;
};

void ComputeScatteringConstants(S_SKY_SCATTERING_BLOCK* out, const Vector4& lightColour, const Vector4& sunColour,
                                const S_SKY_SCATTERING& params, const Vector4& eye);

} // namespace fzgl
