#pragma once
// Improved gradient noise in three and four dimensions over a seeded 256-entry
// permutation, and octave sums of it. The table is the only state.
#include <cstdint>

namespace FzglUT {

class CGradientNoise {
public:
    void Initialize() { InitializeSeeded(1); }
    void InitializeSeeded(std::uint32_t seed);
    std::uint8_t GetPermutation(std::uint8_t index) const { return m_permutation[index]; }

    float Noise3(float x, float y, float z) const;
    float Noise4(float x, float y, float z, float w) const;
    // Sum of octaves, each at double the frequency and persistence times the amplitude.
    float FractalNoise3(float x, float y, float z, std::uint32_t octaves, float persistence) const;
    float FractalNoise4(float x, float y, float z, float w, std::uint32_t octaves, float persistence) const;

    static float Fade(float t) { return ((6.0f * t - 15.0f) * t + 10.0f) * t * t * t; }
    static float Lerp(float t, float a, float b) { return a + t * (b - a); }
    static float Grad3(std::uint32_t hash, float x, float y, float z);
    static float Grad4(std::uint32_t hash, float x, float y, float z, float w);

private:
    std::uint8_t m_permutation[256] = {};
};

} // namespace FzglUT
