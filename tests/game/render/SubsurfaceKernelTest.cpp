// The subsurface filter's kernel: its range by sample count, the centre sample first,
// the offsets packed towards the centre, and weights that keep the image's brightness.
#include "game/render/SubsurfaceKernel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using subsurface::ComputeKernel;
using subsurface::SKernel;

const float kFalloff[3] = {1.0f, 0.37f, 0.3f};
const float kStrength[3] = {0.47f, 0.41f, 0.28f};

TEST(SubsurfaceKernel, RangeAndOffsetsBySampleCount) {
    // 25 samples span [-3, 3] in steps of 0.25 before packing: o -> sign(o) o^2 / 3.
    const SKernel k25 = ComputeKernel(25, kFalloff, kStrength);
    ASSERT_EQ(k25.count, 25u);
    EXPECT_EQ(k25.samples[0].w, 0.0f);
    EXPECT_FLOAT_EQ(k25.samples[1].w, -3.0f);
    EXPECT_FLOAT_EQ(k25.samples[2].w, -(2.75f * 2.75f) / 3.0f);
    EXPECT_FLOAT_EQ(k25.samples[12].w, -(0.25f * 0.25f) / 3.0f);
    EXPECT_FLOAT_EQ(k25.samples[13].w, (0.25f * 0.25f) / 3.0f);
    EXPECT_FLOAT_EQ(k25.samples[24].w, 3.0f);
    // 21 is already the wide range; 20 and fewer span [-2, 2].
    EXPECT_FLOAT_EQ(ComputeKernel(21, kFalloff, kStrength).samples[1].w, -3.0f);
    const SKernel k11 = ComputeKernel(11, kFalloff, kStrength);
    EXPECT_FLOAT_EQ(k11.samples[1].w, -2.0f);
    EXPECT_FLOAT_EQ(k11.samples[10].w, 2.0f);
    // o = -1.6 -> -(1.6^2) / 2.
    EXPECT_NEAR(k11.samples[2].w, -1.28f, 1e-6f);
    EXPECT_FLOAT_EQ(ComputeKernel(20, kFalloff, kStrength).samples[1].w, -2.0f);
}

TEST(SubsurfaceKernel, WeightsKeepTheBrightnessAndAreSymmetric) {
    const SKernel k = ComputeKernel(25, kFalloff, kStrength);
    const float* strength = kStrength;
    for (int c = 0; c < 3; ++c) {
        float sum = 0.0f, centre = 0.0f, outer = 0.0f;
        for (std::uint32_t i = 0; i < k.count; ++i) {
            const float w = c == 0 ? k.samples[i].x : c == 1 ? k.samples[i].y : k.samples[i].z;
            EXPECT_GE(w, 0.0f);
            sum += w;
            if (i == 0) centre = w;
            if (i == 1) outer = w;
        }
        EXPECT_NEAR(sum, 1.0f, 1e-5f) << c;
        // The centre keeps at least the unblurred share, and beats the farthest sample.
        EXPECT_GE(centre, 1.0f - strength[c]) << c;
        EXPECT_GT(centre, outer) << c;
    }
    // Samples i and 25 - i (i = 1 .. 12) sit at opposite offsets with equal weights.
    for (std::uint32_t i = 1; i <= 12; ++i) {
        EXPECT_FLOAT_EQ(k.samples[i].w, -k.samples[25 - i].w) << i;
        EXPECT_FLOAT_EQ(k.samples[i].x, k.samples[25 - i].x) << i;
        EXPECT_FLOAT_EQ(k.samples[i].z, k.samples[25 - i].z) << i;
    }
}

TEST(SubsurfaceKernel, DegenerateCounts) {
    // No falloff: the profile is zero away from the centre, so the blur is the centre alone.
    const float none[3] = {0.0f, 0.0f, 0.0f};
    const SKernel tight = ComputeKernel(3, none, kStrength);
    EXPECT_FLOAT_EQ(tight.samples[0].x, 1.0f);
    EXPECT_EQ(tight.samples[1].x, 0.0f);
    EXPECT_EQ(tight.samples[1].w, -2.0f);
    EXPECT_EQ(tight.samples[2].w, 2.0f);
    const SKernel one = ComputeKernel(1, kFalloff, kStrength);
    ASSERT_EQ(one.count, 1u);
    EXPECT_EQ(one.samples[0].x, 1.0f);
    EXPECT_EQ(one.samples[0].w, 0.0f);
    EXPECT_EQ(ComputeKernel(0, kFalloff, kStrength).count, 0u);
    // More than the shader holds is cut to its capacity, every weight still a number.
    const SKernel big = ComputeKernel(1000, kFalloff, kStrength);
    ASSERT_EQ(big.count, subsurface::kMaxSamples);
    for (std::uint32_t i = 0; i < big.count; ++i) EXPECT_FALSE(std::isnan(big.samples[i].x)) << i;
}

} // namespace
