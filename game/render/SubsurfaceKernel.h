#pragma once
// The separable subsurface-scattering filter's kernel: samples along one screen axis,
// each a weight per colour channel (x, y, z) and an offset (w), drawn from a five-Gaussian
// skin profile. The screen filter's shader holds one and its two passes blur with it
// horizontally and vertically.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace subsurface {

inline constexpr std::uint32_t kMaxSamples = 40;
inline constexpr std::uint32_t kDefaultSamples = 25;

struct SKernel {
    std::uint32_t count = 0;
    Vector4 samples[kMaxSamples] = {};
};

// n samples (at most 40; beyond that the kernel is cut to 40) over [-R, R], R = 3 for more
// than 20 samples and 2 otherwise, packed towards the centre; the centre sample first.
// The weights of each channel add up to 1: the centre keeps 1 - strength of the unblurred
// colour. A single sample is the centre alone with weight 1.
SKernel ComputeKernel(std::uint32_t samples, const float falloff[3], const float strength[3]);

// The range the offsets span for n samples.
inline float KernelRange(std::uint32_t samples) { return samples > 20 ? 3.0f : 2.0f; }

} // namespace subsurface
