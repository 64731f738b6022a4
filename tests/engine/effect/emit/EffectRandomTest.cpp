#include "engine/effect/emit/EffectRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace fzgl {
namespace {

std::uint32_t InverseOfLcgMultiplier() {
    std::uint32_t inverse = 69069u; // Newton's step doubles the correct low bits
    for (int k = 0; k < 5; ++k) inverse *= 2u - 69069u * inverse;
    return inverse;
}

TEST(EffectRandom, DrawsFollowTheGeneratorToBothEnds) {
    SeedEffectRandom(1);
    EXPECT_EQ(EffectRandom01(), 1.0f / 65535.0f); // 69070 >> 16 = 1
    EXPECT_EQ(EffectRandomStateForTest(), 69070u);

    // A state stepping to 0xFFFF0000 gives exactly 1 and the signed draw exactly 1.
    const std::uint32_t before = (0xFFFF0000u - 1u) * InverseOfLcgMultiplier();
    SeedEffectRandom(before);
    EXPECT_EQ(EffectRandom01(), 1.0f);
    SeedEffectRandom(before);
    EXPECT_EQ(EffectRandomSigned(), 1.0f);
    // A state stepping to 0 gives 0 and the signed draw -1.
    SeedEffectRandom((0u - 1u) * InverseOfLcgMultiplier());
    EXPECT_EQ(EffectRandomSigned(), -1.0f);

    std::uint32_t privateState = 1;
    EXPECT_EQ(EffectRandomStep(&privateState), 1.0f / 65535.0f);
    EXPECT_EQ(privateState, 69070u);
}

TEST(EffectRandom, CubeRootKeepsSignAndScale) {
    struct Case {
        float x, root;
    } const cases[] = {{-8.0f, -2.0f}, {0.125f, 0.5f}, {27.0f, 3.0f}, {1.0f, 1.0f}, {0.001f, 0.1f}, {1.0e6f, 100.0f}};
    for (const Case& c : cases) EXPECT_NEAR(CubeRoot(c.x), c.root, std::fabs(c.root) * 2e-3f) << c.x;
    EXPECT_EQ(CubeRoot(0.0f), 0.0f);
    EXPECT_FALSE(std::signbit(CubeRoot(-0.0f)));
}

TEST(EffectRandom, TablesAreBuiltOnceAndTheVectorsAreCentred) {
    SeedNoiseValueTable(7);
    SeedNoiseVectorTable(7);
    ASSERT_TRUE(IsNoiseValueTableBuilt());
    ASSERT_TRUE(IsNoiseVectorTableBuilt());
    float values[256];
    float vectors[256][4];
    std::memcpy(values, NoiseValueTable, sizeof(values));
    std::memcpy(vectors, NoiseVectorTable, sizeof(vectors));
    SeedEffectRandom(1234);
    SeedNoiseValueTable(99);
    SeedNoiseVectorTable(99);
    EXPECT_EQ(std::memcmp(values, NoiseValueTable, sizeof(values)), 0);
    EXPECT_EQ(std::memcmp(vectors, NoiseVectorTable, sizeof(vectors)), 0);
    EXPECT_EQ(EffectRandomStateForTest(), 1234u);

    double sums[4] = {};
    for (const auto& v : NoiseVectorTable) {
        for (int c = 0; c < 4; ++c) sums[c] += v[c];
        EXPECT_EQ(v[3], 0.0f);
    }
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(sums[c] / 256.0, 0.0, 1e-6) << c;
    for (float v : NoiseValueTable) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
}

TEST(EffectRandom, NoiseReadsTheLattice) {
    SeedNoiseValueTable(7);
    SeedNoiseVectorTable(7);
    EXPECT_EQ(NoiseHash1(256 + 3), NoisePermutation[3]);
    EXPECT_EQ(NoiseHash2(1, 2), NoisePermutation[(NoisePermutation[2] + 1) & 255]);
    const std::uint32_t three[3] = {6, 5, 4};
    EXPECT_EQ(NoiseHashN(three, 3), NoiseHash3(4, 5, 6));
    EXPECT_EQ(NoiseHashN(three, 1), NoisePermutation[6]);

    // On a lattice point the blend is the slot's own value; halfway it is the mean.
    EXPECT_EQ(Noise1D(2.0f / 16.0f), NoiseValueTable[NoisePermutation[2]]);
    EXPECT_FLOAT_EQ(Noise1D(2.5f / 16.0f),
                    0.5f * (NoiseValueTable[NoisePermutation[2]] + NoiseValueTable[NoisePermutation[3]]));
    EXPECT_EQ(Noise1D(-1.0f / 16.0f), NoiseValueTable[NoisePermutation[255]]);

    float one[4], fractal[4];
    VectorNoise1D(one, 0.3f, 5);
    for (std::uint32_t octaves : {0u, 1u}) {
        FractalVectorNoise1D(fractal, 0.3f, octaves, 5);
        EXPECT_EQ(std::memcmp(one, fractal, sizeof(one)), 0) << octaves;
    }
    VectorNoise1D(one, 3.0f / 16.0f, 5);
    EXPECT_EQ(std::memcmp(one, NoiseVectorTable[NoisePermutation[8]], sizeof(one)), 0);

    // In one dimension the corner blend is linear between the two slots.
    const float x[4] = {2.25f / 16.0f, 0, 0, 0};
    float nd[4];
    VectorNoiseND(nd, x, 1);
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ(nd[c], 0.75f * NoiseVectorTable[NoisePermutation[2]][c] +
                                   0.25f * NoiseVectorTable[NoisePermutation[3]][c]);
    float unused = 1e30f;
    EXPECT_EQ(SplitFloor(&unused), 2147483647);
    float y = -1.25f;
    EXPECT_EQ(SplitFloor(&y), -2);
    EXPECT_EQ(y, 0.75f);
}

// A private sequence takes the thread's draws while its scope lasts, an inner one (or
// the shared generator, by null) until it ends, and leaves the shared state alone.
TEST(EffectRandom, AScopesSequenceTakesTheThreadsDrawsUntilItEnds) {
    SeedEffectRandom(5);
    std::uint32_t own = 1, inner = 7, expectedOwn = 1, expectedShared = 5;
    {
        const CEffectRandomScope scope(&own);
        EXPECT_EQ(EffectRandomInteger(), 1u) << "69070 >> 16, as the shared generator's first draw";
        (void)EffectRandomStep(&expectedOwn);
        {
            const CEffectRandomScope nested(&inner);
            (void)EffectRandom01();
            const CEffectRandomScope shared(nullptr);
            // The next state, 345346, through the seed's mix (worked by hand: 345346 ^ 5 =
            // 345351, times 0x7FEB352D, ^ >> 15, times 0x846CA68B, ^ >> 16).
            EXPECT_EQ(EffectRandomSeed(), 416307510u) << "a seed is the next state mixed";
            (void)EffectRandomStep(&expectedShared);
        }
        EXPECT_EQ(inner, 7u * 69069u + 1u);
        (void)EffectRandomSigned();
        (void)EffectRandomStep(&expectedOwn);
    }
    EXPECT_EQ(own, expectedOwn);
    (void)EffectRandom01();
    (void)EffectRandomStep(&expectedShared);
    EXPECT_EQ(EffectRandomStateForTest(), expectedShared);
    EXPECT_EQ(own, expectedOwn) << "the ended scope's sequence is no longer drawn";
}

// Draws from several threads interleave but never lose a step: the shared state ends
// where the same number of draws in a row would leave it.
TEST(EffectRandom, ThreadsShareOneLockedSequence) {
    SeedEffectRandom(99);
    constexpr int kThreads = 4, kDraws = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            for (int k = 0; k < kDraws; ++k) (void)EffectRandom01();
        });
    for (std::thread& t : threads) t.join();
    std::uint32_t expected = 99;
    for (int k = 0; k < kThreads * kDraws; ++k) (void)EffectRandomStep(&expected);
    EXPECT_EQ(EffectRandomStateForTest(), expected);
}

// Two sequences seeded one after the other never run as one sequence shifted by a step
// (a container's draws repeating the one made before it).
TEST(EffectRandom, SequencesSeededInTurnDoNotRepeatEachOther) {
    SeedEffectRandom(1234);
    std::uint32_t a = EffectRandomSeed(), b = EffectRandomSeed();
    std::uint32_t drawsA[8], drawsB[8];
    for (std::uint32_t& d : drawsA) { (void)EffectRandomStep(&a); d = a; }
    for (std::uint32_t& d : drawsB) { (void)EffectRandomStep(&b); d = b; }
    for (std::uint32_t i = 0; i < 8; ++i)
        for (std::uint32_t j = 0; j < 8; ++j) EXPECT_NE(drawsA[i], drawsB[j]) << i << " " << j;
}

} // namespace

} // namespace fzgl
