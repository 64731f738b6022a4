/*
 * Computes a one-dimensional blur kernel whose weights come from a sum of five Gaussians per
 * colour channel. ComputeKernel places the offsets, weighs each by the profile there times the
 * width it covers, moves the centre to the front, then normalises and mixes in the unblurred
 * colour. The widths are taken from neighbouring offsets, so they must be worked out before the
 * centre is moved.
 */
#include "game/render/SubsurfaceKernel.h"

#include <cmath>

namespace subsurface {

namespace {

// One Gaussian of the profile per channel; 2 pi is 6.28, as the filter's published
// weights were tuned with.
void SubsurfaceGaussian(float variance, float r, const float falloff[3], float out[3]) {
    for (int c = 0; c < 3; ++c) {
        // The 0.001 keeps the division finite at a falloff of 0. A larger falloff shrinks rr and
        // so widens the blur of that channel.
        const float rr = r / (0.001f + falloff[c]);
        out[c] = std::exp(-(rr * rr) / (2.0f * variance)) / (6.28f * variance);
    }
}

void SubsurfaceProfile(float r, const float falloff[3], float out[3]) {
    static constexpr float kWeights[5] = {0.100f, 0.118f, 0.113f, 0.358f, 0.078f};
    static constexpr float kVariances[5] = {0.0484f, 0.187f, 0.567f, 1.99f, 7.41f};
    out[0] = out[1] = out[2] = 0.0f;
    for (int k = 0; k < 5; ++k) {
        float g[3];
        SubsurfaceGaussian(kVariances[k], r, falloff, g);
        for (int c = 0; c < 3; ++c) out[c] += kWeights[k] * g[c];
    }
}

float& SubsurfaceChannel(Vector4& v, int c) { return c == 0 ? v.x : c == 1 ? v.y : v.z; }

} // namespace

SKernel ComputeKernel(std::uint32_t samples, const float falloff[3], const float strength[3]) {
    SKernel kernel;
    const std::uint32_t n = samples < kMaxSamples ? samples : kMaxSamples;
    kernel.count = n;
    if (n == 0) return kernel;
    if (n == 1) {
        // The spacing below divides by n - 1: one sample can only be the centre.
        kernel.samples[0] = Vector4{1.0f, 1.0f, 1.0f, 0.0f};
        return kernel;
    }
    const float range = KernelRange(n);
    const float spacing = 2.0f * range / static_cast<float>(n - 1);
    for (std::uint32_t i = 0; i < n; ++i) {
        const float o = -range + static_cast<float>(i) * spacing;
        const float sign = o < 0.0f ? -1.0f : 1.0f;
        // Squaring the offset while keeping its sign packs the samples towards the centre: for n =
        // 5 and range 2, the even steps -2, -1, 0, 1, 2 become -2, -0.5, 0, 0.5, 2.
        kernel.samples[i].w = range * sign * (o * o) / (range * range);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        // An end sample has one neighbour and gets half of that single gap. The five offsets above
        // give areas 0.75, 1, 0.5, 1, 0.75.
        const float before = i > 0 ? std::fabs(kernel.samples[i].w - kernel.samples[i - 1].w) : 0.0f;
        const float after = i + 1 < n ? std::fabs(kernel.samples[i].w - kernel.samples[i + 1].w) : 0.0f;
        const float area = (before + after) / 2.0f;
        float p[3];
        SubsurfaceProfile(kernel.samples[i].w, falloff, p);
        for (int c = 0; c < 3; ++c) SubsurfaceChannel(kernel.samples[i], c) = area * p[c];
    }
    // The shader reads the centre sample first and the pairs after it.
    const Vector4 centre = kernel.samples[n / 2];
    // Runs downwards so that no sample is overwritten before it has been copied: the order 0, 1,
    // 2, 3, 4 ends as 2, 0, 1, 3, 4.
    for (std::uint32_t i = n / 2; i > 0; --i) kernel.samples[i] = kernel.samples[i - 1];
    kernel.samples[0] = centre;
    for (int c = 0; c < 3; ++c) {
        float sum = 0.0f;
        for (std::uint32_t i = 0; i < n; ++i) sum += SubsurfaceChannel(kernel.samples[i], c);
        // A profile that underflows everywhere leaves the centre alone unblurred.
        for (std::uint32_t i = 0; i < n; ++i)
            SubsurfaceChannel(kernel.samples[i], c) = sum > 0.0f ? SubsurfaceChannel(kernel.samples[i], c) / sum : (i == 0 ? 1.0f : 0.0f);
        // Keeps the channel's sum at 1: with strength 0.4 and a centre weight of 0.5, the centre
        // becomes 0.6 + 0.2 = 0.8 and the others together 0.2.
        SubsurfaceChannel(kernel.samples[0], c) = (1.0f - strength[c]) + strength[c] * SubsurfaceChannel(kernel.samples[0], c);
        for (std::uint32_t i = 1; i < n; ++i) SubsurfaceChannel(kernel.samples[i], c) *= strength[c];
    }
    return kernel;
}

} // namespace subsurface
