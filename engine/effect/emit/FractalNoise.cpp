#include "engine/effect/emit/FractalNoise.h"

#include "engine/effect/emit/EffectRandom.h"

namespace fzgl {

float FractalNoise1D(float x, std::uint32_t octaves) {
    if (octaves > kFractalNoiseMaxOctaves) octaves = kFractalNoiseMaxOctaves;
    float sum = 0.0f;
    float scale = 1.0f;
    float amplitude = 1.0f;
    for (std::uint32_t k = 0; k < octaves; ++k) {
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

} // namespace fzgl
