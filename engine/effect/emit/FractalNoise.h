#pragma once
// Octave sums of the 1-D lattice noise, for turbulence and noise expressions. The value
// table must have been built (SeedNoiseValueTable).
#include <cstdint>

namespace fzgl {

// Past this many octaves a term is below a float's precision of the sum, so the loop
// stops there instead of running for a count taken from data.
inline constexpr std::uint32_t kFractalNoiseMaxOctaves = 32;

// Sum over k < octaves of 0.5^k Noise1D(2^k x); 0 octaves give 0.
float FractalNoise1D(float x, std::uint32_t octaves);
// The same sum with each term mapped to [-1, 1] before weighting.
float SignedFractalNoise1D(float x, std::uint32_t octaves);

// Forward differences of the value lattice along x, y and z at the lattice corner of p,
// blended along the fourth (time) axis: constant inside a cell of the first three
// coordinates. out.w = 0.
void NoiseDifference4D(float* out, const float* p);
// amplitude x the sum over k < octaves of 0.5^k NoiseDifference4D(2^k p); fewer than two
// octaves give the first term alone.
void FractalNoiseDifference4D(float* out, const float* p, float amplitude, std::uint32_t octaves);

} // namespace fzgl
