/*
 * Turns cameras, angles, texture sizes and scattering settings into the numbers the sky program
 * takes. The functions share no state and can be called in any order, since each writes only its
 * result from its arguments. Only the scattering block leans on another file, taking its fifth
 * vector from PlanetConstants.
 */
#include "engine/environment/SkyPlaneValues.h"

#include "engine/environment/StarField.h"
#include "engine/math/MathMatrix.h"

#include <cmath>

namespace fzgl {

void BuildSkyRayMatrix(Matrix44* out, const Matrix44& view, const Matrix44& projection) {
    Matrix44 world, inverseProjection;
    Matrix44InverseCopy(&world, &view);
    // Rays start at the eye: only the rotation turns them.
    world.m[3][0] = world.m[3][1] = world.m[3][2] = 0.0f;
    Matrix44InverseCopy(&inverseProjection, &projection);
    Matrix44Product(out, &inverseProjection, &world);
}

float SkyFarDepth(bool reversedDepth, std::uint32_t convention) {
    if (!reversedDepth) return convention == 4 ? 0.0f : 1.0f;
    return convention == 2 ? 0.0f : -1.0f;
}

// The two elevations need different sines, as their difference is the divisor. With 15 and -15
// degrees, s0 is 0.2588, k is -1.932 and y is 0.5, so a sun on the horizon sits exactly halfway
// along the ramp.
Vector4 SkyElevationRamp(float e0, float e1) {
    const float s0 = std::sin(e0);
    const float k = 1.0f / (std::sin(e1) - s0);
    return Vector4{k, -k * s0, 0.0f, 0.0f};
}

void SkyHalfTexel(float* outXY, std::uint32_t width, std::uint32_t height) {
    outXY[0] = width ? 0.5f / static_cast<float>(width) : 0.0f;
    outXY[1] = height ? 0.5f / static_cast<float>(height) : 0.0f;
}

bool SkyParameterSetsMatch(const std::uint32_t* candidate, const std::uint32_t* desired, std::uint32_t stride) {
    if ((candidate[0] != 0) != (desired[0] != 0) || (candidate[1] != 0) != (desired[1] != 0)) return false;
    return stride < 12 || candidate[2] == desired[2];
}

void ComputeScatteringConstants(S_SKY_SCATTERING_BLOCK* out, const Vector4& lightColour, const Vector4& sunColour,
                                const S_SKY_SCATTERING& params, const Vector4& eye) {
    const float rayleigh[3] = {params.rayleigh.x, params.rayleigh.y, params.rayleigh.z};
    const float mie[3] = {params.mie.x, params.mie.y, params.mie.z};
    const float light[3] = {lightColour.x, lightColour.y, lightColour.z};
    float beta[3], q[3];
    for (int i = 0; i < 3; ++i) {
        beta[i] = rayleigh[i] + mie[i];
        // A channel whose summed coefficient is almost zero keeps that sum as its scale instead of
        // dividing by it, so a channel with no scattering gives 0 and not infinity.
        q[i] = (std::fabs(beta[i]) > 1.1920929e-5f ? params.extinction / beta[i] : beta[i]) * light[i];
    }
    const float g = params.mieAsymmetry;
    const float rayleighPhase = 0.059683103f; // 3 / (16 pi)
    // The divisor is 4 pi. This factor belongs with the -2g and 1 + g * g stored in the w of
    // vectors 2 and 3, which form the denominator 1 + g^2 - 2g cos(angle) of a Henyey-Greenstein
    // style phase, so all three must use the same g.
    const float miePhase = (1.0f - g) * (1.0f - g) / 12.566371f;
    out->v[0] = Vector4{-beta[0], -beta[1], -beta[2], params.scalar};
    out->v[1] = Vector4{params.sunIntensity * sunColour.x, params.sunIntensity * sunColour.y,
                        params.sunIntensity * sunColour.z, sunColour.w};
    out->v[2] = Vector4{rayleigh[0] * rayleighPhase * q[0], rayleigh[1] * rayleighPhase * q[1],
                        rayleigh[2] * rayleighPhase * q[2], -2.0f * g};
    out->v[3] = Vector4{mie[0] * miePhase * q[0], mie[1] * miePhase * q[1], mie[2] * miePhase * q[2], 1.0f + g * g};
    PlanetConstants(&out->v[4], kSkyPlanetRadius, kSkyAtmosphereHeight, eye.y);
    out->inverseRange = 1.0f / (params.farDistance - params.nearDistance);
    out->nearDistance = params.nearDistance;
}

} // namespace fzgl
