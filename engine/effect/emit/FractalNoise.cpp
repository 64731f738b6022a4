/*
 * Sums octaves of lattice noise, doubling the frequency and halving the weight at each one. The
 * scalar sums draw on Noise1D, while the 4D form takes differences between neighbouring entries of
 * NoiseValueTable, reached through a hash of the lattice corner.
 */
#include "engine/effect/emit/FractalNoise.h"

#include "engine/effect/emit/EffectRandom.h"

namespace fzgl {

float FractalNoise1D(float x, std::uint32_t octaves) {
    if (octaves > kFractalNoiseMaxOctaves) octaves = kFractalNoiseMaxOctaves;
    float sum = 0.0f;
    float scale = 1.0f;
    float amplitude = 1.0f;
    for (std::uint32_t k = 0; k < octaves; ++k) {
        // Three octaves weigh 1, 0.5 and 0.25, so the total can reach 1.75 times the range of a
        // single term.
        sum += amplitude * Noise1D(scale * x);
        scale *= 2.0f;
        amplitude *= 0.5f;
    }
    return sum;
}

float SignedFractalNoise1D(float x, std::uint32_t octaves) {
    if (octaves > kFractalNoiseMaxOctaves) octaves = kFractalNoiseMaxOctaves;
    float sum = 0.0f;
    float scale = 1.0f;
    float amplitude = 1.0f;
    for (std::uint32_t k = 0; k < octaves; ++k) {
        sum += (2.0f * Noise1D(scale * x) - 1.0f) * amplitude;
        scale *= 2.0f;
        amplitude *= 0.5f;
    }
    return sum;
}

namespace {
float NoiseCorner4D(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    // The hash is fed in the order z, y, x, time; another order would pick different table entries
    // and change the pattern.
    const std::uint32_t indices[4] = {c, b, a, d};
    return NoiseValueTable[NoiseHashN(indices, 4)];
}
} // namespace

void NoiseDifference4D(float* out, const float* p) {
    std::uint32_t corner[4];
    float t = 0.0f;
    for (int axis = 0; axis < 4; ++axis) {
        // There are 16 lattice cells per unit: a coordinate of 0.1 becomes 1.6, which is corner 1
        // and fraction 0.6.
        float c = 16.0f * p[axis];
        corner[axis] = static_cast<std::uint32_t>(SplitFloor(&c));
        if (axis == 3) t = (c >= 0.0f && c < 1.0f) ? c : 0.0f; // a non-finite time gives layer l alone
    }
    const std::uint32_t i = corner[0], j = corner[1], k = corner[2];
    float d[2][3];
    for (std::uint32_t layer = 0; layer < 2; ++layer) {
        // Corners are unsigned, so stepping past the largest one wraps to 0 without undefined
        // behaviour.
        const std::uint32_t l = corner[3] + layer;
        const float base = NoiseCorner4D(i, j, k, l);
        d[layer][0] = NoiseCorner4D(i + 1u, j, k, l) - base;
        d[layer][1] = NoiseCorner4D(i, j + 1u, k, l) - base;
        d[layer][2] = NoiseCorner4D(i, j, k + 1u, l) - base;
    }
    for (int axis = 0; axis < 3; ++axis) out[axis] = d[0][axis] * (1.0f - t) + d[1][axis] * t;
    out[3] = 0.0f;
}

void FractalNoiseDifference4D(float* out, const float* p, float amplitude, std::uint32_t octaves) {
    if (octaves > kFractalNoiseMaxOctaves) octaves = kFractalNoiseMaxOctaves;
    float term[4];
    // The first octave is taken outside the loop, which is why a count of 0 still gives one term.
    NoiseDifference4D(term, p);
    for (int c = 0; c < 4; ++c) out[c] = amplitude * term[c];
    float scale = 1.0f;
    float weight = amplitude;
    for (std::uint32_t k = 1; k < octaves; ++k) {
        scale *= 2.0f;
        weight *= 0.5f;
        const float q[4] = {scale * p[0], scale * p[1], scale * p[2], scale * p[3]};
        NoiseDifference4D(term, q);
        for (int c = 0; c < 4; ++c) out[c] += weight * term[c];
    }
}

} // namespace fzgl
