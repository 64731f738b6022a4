/*
 * Checks gradient noise by its mathematical properties instead of stored samples. Initialize or
 * InitializeSeeded fills an object's permutation table, which has to happen before its noise is
 * sampled; Grad3, Grad4 and Fade are static and are tested without an object. The later tests
 * cover zeros on the lattice, the period of 256, value bounds, octave sums and continuity between
 * cells.
 */
#include "engine/core/GradientNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using FzglUT::CGradientNoise;

// Initialize must give the same table as seed 1.
TEST(GradientNoise, TableIsASeededPermutation) {
    CGradientNoise a, b, c;
    a.Initialize();
    b.InitializeSeeded(1);
    c.InitializeSeeded(2);
    bool seen[256] = {};
    bool differs = false;
    for (int i = 0; i < 256; ++i) {
        const auto index = static_cast<std::uint8_t>(i);
        seen[a.GetPermutation(index)] = true;
        EXPECT_EQ(a.GetPermutation(index), b.GetPermutation(index));
        differs |= a.GetPermutation(index) != c.GetPermutation(index);
    }
    // 256 lookups that hit all 256 values can repeat none, so the table is a permutation.
    for (bool s : seen) EXPECT_TRUE(s);
    EXPECT_TRUE(differs);
}

TEST(GradientNoise, GradientsAreTheCubeEdgeDirections) {
    // (x, y, z) = (1, 2, 4): each hash picks a signed sum of two distinct coordinates.
    const float expected3[12] = {3, 1, -1, -3, 5, 3, -3, -5, 6, 2, -2, -6};
    // Hash 4 gives x + z = 5 and hash 11 gives -y - z = -6. Running to 24 shows that the choice
    // repeats every 12.
    for (std::uint32_t h = 0; h < 24; ++h) EXPECT_EQ(CGradientNoise::Grad3(h, 1, 2, 4), expected3[h % 12]) << h;
    // Grad4 on (1, 2, 4, 8): hashes 0, 8, 16, 24 choose the triples xyz, xyw, xzw, yzw;
    // bits 0-2 negate them.
    EXPECT_EQ(CGradientNoise::Grad4(0, 1, 2, 4, 8), 7);
    // All three sign bits are set: -(1 + 2 + 4) = -7.
    EXPECT_EQ(CGradientNoise::Grad4(7, 1, 2, 4, 8), -7);
    EXPECT_EQ(CGradientNoise::Grad4(8, 1, 2, 4, 8), 11);
    EXPECT_EQ(CGradientNoise::Grad4(16, 1, 2, 4, 8), 13);
    EXPECT_EQ(CGradientNoise::Grad4(12, 1, 2, 4, 8), -3);
    // 32 is above the bits in use, so this equals hash 24: 2 + 4 + 8 = 14.
    EXPECT_EQ(CGradientNoise::Grad4(24 + 32, 1, 2, 4, 8), 14);
    EXPECT_EQ(CGradientNoise::Fade(0), 0);
    EXPECT_EQ(CGradientNoise::Fade(1), 1);
    EXPECT_EQ(CGradientNoise::Fade(0.5f), 0.5f);
}

TEST(GradientNoise, LatticePropertiesHold) {
    CGradientNoise noise;
    noise.Initialize();
    // A fixed seed, so a failure shows up again on the next run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-300.0f, 300.0f);
    bool nonZero = false;
    for (int i = 0; i < 2000; ++i) {
        const int xi = static_cast<int>(rng() % 600) - 300, yi = static_cast<int>(rng() % 600) - 300,
                  zi = static_cast<int>(rng() % 600) - 300, wi = static_cast<int>(rng() % 600) - 300;
        // Integer points sit on the lattice: zero offset, zero noise.
        EXPECT_EQ(noise.Noise3(float(xi), float(yi), float(zi)), 0.0f);
        EXPECT_EQ(noise.Noise4(float(xi), float(yi), float(zi), float(wi)), 0.0f);
        // Fractions exactly representable at both places keep the period exact.
        const float x = std::floor(coord(rng)) + 0.25f, y = std::floor(coord(rng)) + 0.5f,
                    z = std::floor(coord(rng)) + 0.75f, w = std::floor(coord(rng)) + 0.125f;
        const float n3 = noise.Noise3(x, y, z);
        // Shifts by multiples of 256 land on the same table entries, so the values must be exactly
        // equal.
        EXPECT_EQ(n3, noise.Noise3(x + 256, y - 256, z + 512));
        const float n4 = noise.Noise4(x, y, z, w);
        EXPECT_EQ(n4, noise.Noise4(x - 256, y, z + 256, w + 256));
        // Grad3 adds two offsets of at most 1 in size and Grad4 three, hence the limits 2 and 3.
        EXPECT_LE(std::fabs(n3), 2.0f);
        EXPECT_LE(std::fabs(n4), 3.0f);
        // Noise that is 0 everywhere would pass the other checks in this loop.
        nonZero |= n3 != 0.0f && n4 != 0.0f;
        EXPECT_EQ(noise.FractalNoise3(x, y, z, 0, 0.5f), 0.0f);
        EXPECT_EQ(noise.FractalNoise3(x, y, z, 1, 0.5f), n3);
        EXPECT_EQ(noise.FractalNoise4(x, y, z, w, 1, 0.5f), n4);
        // The second octave doubles the coordinates and is weighted by 0.5.
        EXPECT_EQ(noise.FractalNoise3(x, y, z, 2, 0.5f), n3 + noise.Noise3(2 * x, 2 * y, 2 * z) * 0.5f);
    }
    EXPECT_TRUE(nonZero);
}

TEST(GradientNoise, IsContinuousAcrossCellBorders) {
    CGradientNoise noise;
    noise.Initialize();
    // Includes 0 and a negative border, where rounding towards zero would pick a different cell
    // than rounding down.
    for (float border : {-3.0f, 0.0f, 1.0f, 17.0f}) {
        const float below = noise.Noise3(border - 1e-4f, 0.3f, 0.6f);
        const float above = noise.Noise3(border + 1e-4f, 0.3f, 0.6f);
        EXPECT_NEAR(below, above, 2e-3f) << border;
        const float below4 = noise.Noise4(0.3f, border - 1e-4f, 0.6f, 0.9f);
        const float above4 = noise.Noise4(0.3f, border + 1e-4f, 0.6f, 0.9f);
        EXPECT_NEAR(below4, above4, 3e-3f) << border;
    }
}

} // namespace
