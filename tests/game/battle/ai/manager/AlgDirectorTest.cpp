// The director's attack waves and its crowded-area test.
#include "game/battle/ai/manager/AlgDirector.h"

#include "source/system/Random.h"

#include <gtest/gtest.h>

namespace {

// Builds the wave data for the tests below: the interval in tenths of a second, the lowest and
// highest total of a series, and the rest. A wave object keeps a pointer to this data after Init,
// rolls a series of sizes, and counts its timer down only once a token is taken. The director
// tests need no wave data; they compare a seed with an area's surplus share.
CAlgoCombatData::Group Wave(std::uint8_t interval, std::uint8_t lo, std::uint8_t hi, std::uint8_t rest) {
    return {interval, lo, hi, rest};
}

} // namespace

TEST(AlgAttackWave, ASeriesSplitsItsTotalIntoWavesOfOneToThree) {
    for (std::uint32_t seed = 1; seed < 40; ++seed) {
        SetRandomState(seed * 7919u);
        // Equal bounds fix the total at 7, which needs at least three waves, as in 3 + 3 + 1.
        const CAlgoCombatData::Group data = Wave(10, 7, 7, 20);
        CAlgAttackWave wave;
        wave.Init(&data);
        wave.Restart();
        std::int32_t total = 0, waves = 0;
        // A size of 0 ends the series.
        for (std::int32_t s : wave.m_sizes) {
            if (s == 0) break;
            EXPECT_GE(s, 1);
            EXPECT_LE(s, 3);
            total += s;
            ++waves;
        }
        EXPECT_EQ(total, 7) << seed;
        EXPECT_GE(waves, 3);
        EXPECT_FALSE(wave.m_resting);
        EXPECT_FLOAT_EQ(wave.m_timer, 1.0f);
    }
}

TEST(AlgAttackWave, AnUntakenFirstTokenHoldsTheWaveAndATakenOneLetsItRun) {
    const CAlgoCombatData::Group data = Wave(10, 2, 2, 5);
    CAlgAttackWave wave;
    wave.Init(&data);
    wave.Update(0.1f); // resting with a timer of 0: a series is rolled
    ASSERT_FALSE(wave.m_resting);
    // Ten seconds pass, ten times the interval, and the timer still stands at 1.0.
    for (int i = 0; i < 100; ++i) wave.Update(0.1f);
    EXPECT_EQ(wave.m_wave, 0);
    EXPECT_FLOAT_EQ(wave.m_timer, 1.0f); // never started
    EXPECT_TRUE(wave.CanJoin(0));
    EXPECT_FALSE(wave.CanJoin(3) && wave.m_wave > 0);
    ASSERT_TRUE(wave.TakeToken(3));
    wave.Update(0.5f);
    EXPECT_FLOAT_EQ(wave.m_timer, 0.5f);
    EXPECT_NEAR(wave.GetProgress(), 0.5f, 1e-6f);
    // 0.6 exceeds the 0.5 left. A total of 2 is either 1 + 1, which moves on to wave 1, or a
    // single wave of 2, which goes to the rest.
    wave.Update(0.6f); // the first wave ends: the next, or the rest
    EXPECT_TRUE(wave.m_wave == 1 || wave.m_resting);
}

// Progress is a share of the interval, so an interval of 0, or no data at all, has to give 0
// instead of a division by zero.
TEST(AlgAttackWave, AWaveWithoutAnIntervalHasNoProgress) {
    const CAlgoCombatData::Group data = Wave(0, 1, 1, 0);
    CAlgAttackWave wave;
    wave.Init(&data);
    wave.Restart();
    EXPECT_EQ(wave.GetProgress(), 0.0f);
    CAlgAttackWave none;
    none.Init(nullptr);
    none.Restart();
    EXPECT_EQ(none.GetProgress(), 0.0f);
}

TEST(AlgDirector, AnAreaAtTwiceItsCapacityRefusesHalfTheSeeds) {
    CAlgDirector director;
    director.Init(0, nullptr, false);
    // The share is (8 - 4) x 100 / (2 x 4) = 50; for area 7 it is (12 - 4) x 100 / 8 = 100, which
    // covers every seed.
    director.SetAreaCapacity(5, 4, 8); // count 8, capacity 4: surplus share 50
    director.SetAreaCapacity(6, 4, 3);
    director.SetAreaCapacity(7, 4, 12); // three times the capacity: always crowded
    std::uint32_t refused = 0;
    for (std::uint32_t seed = 0; seed < 100; ++seed) {
        const bool crowded = director.IsAreaCrowded(seed, 5);
        // The random offset only shifts which seeds are refused; a run of 100 seeds still meets
        // each remainder once, hence exactly 50.
        EXPECT_EQ(crowded, (seed + director.m_areaRandom) % 100 < 50) << seed;
        refused += crowded ? 1 : 0;
        EXPECT_FALSE(director.IsAreaCrowded(seed, 6));
        EXPECT_TRUE(director.IsAreaCrowded(seed, 7));
    }
    EXPECT_EQ(refused, 50u);
    EXPECT_TRUE(director.IsAreaCrowded(0, 9)); // not in the table
}
