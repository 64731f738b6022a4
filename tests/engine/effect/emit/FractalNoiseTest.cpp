#include "engine/effect/emit/FractalNoise.h"

#include "engine/effect/emit/EffectRandom.h"

#include <gtest/gtest.h>

namespace fzgl {
namespace {

TEST(FractalNoise, OctaveSumsFollowThePlainNoise) {
    SeedNoiseValueTable(0);
    for (const float x : {0.0f, 0.37f, -2.25f, 13.1f}) {
        EXPECT_EQ(FractalNoise1D(x, 0), 0.0f);
        EXPECT_EQ(SignedFractalNoise1D(x, 0), 0.0f);
        EXPECT_EQ(FractalNoise1D(x, 1), Noise1D(x));
        EXPECT_FLOAT_EQ(SignedFractalNoise1D(x, 1), 2.0f * FractalNoise1D(x, 1) - 1.0f);
        EXPECT_FLOAT_EQ(FractalNoise1D(x, 2), Noise1D(x) + 0.5f * Noise1D(2.0f * x));
    }
    // A count from data past float precision ends at the cap with the same sum.
    EXPECT_EQ(FractalNoise1D(0.37f, 0xFFFFFFFFu), FractalNoise1D(0.37f, kFractalNoiseMaxOctaves));
}

TEST(FractalNoise, DifferenceIsConstantInsideACell) {
    SeedNoiseValueTable(0);
    // Cell (1, 2, 3) of the 1/16 lattice, time fraction 0.5 in layer 4.
    const float a[4] = {1.1f / 16, 2.2f / 16, 3.3f / 16, 4.5f / 16};
    const float b[4] = {1.9f / 16, 2.05f / 16, 3.7f / 16, 4.5f / 16};
    float da[4], db[4];
    NoiseDifference4D(da, a);
    NoiseDifference4D(db, b);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(da[c], db[c]) << c;
    EXPECT_EQ(da[3], 0.0f);

    // With a time fraction of 0 it is layer 4's differences alone: hand-built from the
    // lattice, hash over (k, j, i, l).
    const float onLayer[4] = {1.5f / 16, 2.5f / 16, 3.5f / 16, 4.0f / 16};
    const auto v = [](std::uint32_t i, std::uint32_t j, std::uint32_t k, std::uint32_t l) {
        const std::uint32_t idx[4] = {k, j, i, l};
        return NoiseValueTable[NoiseHashN(idx, 4)];
    };
    float d[4];
    NoiseDifference4D(d, onLayer);
    EXPECT_EQ(d[0], v(2, 2, 3, 4) - v(1, 2, 3, 4));
    EXPECT_EQ(d[1], v(1, 3, 3, 4) - v(1, 2, 3, 4));
    EXPECT_EQ(d[2], v(1, 2, 4, 4) - v(1, 2, 3, 4));

    float f[4];
    FractalNoiseDifference4D(f, onLayer, 2.0f, 1);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(f[c], 2.0f * d[c]);
    float doubled[4];
    const float twice[4] = {2 * onLayer[0], 2 * onLayer[1], 2 * onLayer[2], 2 * onLayer[3]};
    NoiseDifference4D(doubled, twice);
    FractalNoiseDifference4D(f, onLayer, 2.0f, 2);
    for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(f[c], 2.0f * d[c] + 1.0f * doubled[c]);
}

} // namespace
} // namespace fzgl
