#include "source/system/Random.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

class RandomTest : public ::testing::Test {
protected:
    void SetUp() override { SetRandomState(0); }
};

TEST_F(RandomTest, GoldenSequenceFromStateZero) {
    const std::uint32_t states[] = {12345u, 3554416254u, 2802067423u, 3596950572u, 229283573u, 3256818826u};
    for (std::uint32_t expected : states) {
        EXPECT_EQ(GameRandom(), expected >> 16);
        EXPECT_EQ(GetRandomState(), expected);
    }
}

TEST_F(RandomTest, ShortCutsLeaveTheStateAlone) {
    EXPECT_EQ(RandomInt(1), 0u);
    EXPECT_EQ(RandomInt(0), 0u);
    EXPECT_EQ(RandomInt(-5), 0u);
    EXPECT_EQ(RandomRange(5, 5), 5u);
    EXPECT_EQ(RandomRange(7, 3), 7u); // count -3
    EXPECT_EQ(GetRandomState(), 0u);
}

TEST_F(RandomTest, HelpersTakeOneStepEach) {
    EXPECT_EQ(RandomInt(10), 0u); // value 0
    EXPECT_EQ(GetRandomState(), 12345u);
    EXPECT_EQ(RandomRange(100, 109), 100u + 54236u % 10u);
    EXPECT_EQ(RandomInt(1000), 42756u % 1000u);
    // Full range: the count wraps to 0 and reads as below 2.
    EXPECT_EQ(RandomRange(0, 0xFFFFFFFFu), 0u);
    EXPECT_EQ(GetRandomState(), 2802067423u);
}

TEST_F(RandomTest, FloatsAreBitExact) {
    SetRandomState(12345); // next value 54236
    EXPECT_EQ(RandomSigned(10.0f), 3.2757568359375f);
    SetRandomState(12345);
    EXPECT_EQ(RandomFloatRange(2.0f, 4.0f), 54236.0f * 2.0f * (1.0f / 65536.0f) + 2.0f);
    // The preimage of the largest value: RandomFloat(1) stays below 1.
    SetRandomState(0x1112a683u);
    EXPECT_EQ(RandomFloat(1.0f), 65535.0f / 65536.0f);
}

TEST_F(RandomTest, ChanceBoundsStillStep) {
    for (int i = 0; i < 200; ++i) {
        const std::uint32_t before = GetRandomState();
        EXPECT_FALSE(RandomChance(0));
        EXPECT_TRUE(RandomChance(100));
        EXPECT_NE(GetRandomState(), before);
    }
    SetRandomState(0); // value 0: 0 < 1
    EXPECT_TRUE(RandomChance(1));
}

// A worker's own sequence: the same steps on the bound state, the shared one untouched
// on this thread while bound and drawn as ever on the others; scopes nest.
TEST_F(RandomTest, ABoundSequenceStepsInPlaceOfTheSharedOne) {
    std::uint32_t own = 0;
    {
        const CRandomSequenceScope scope(&own);
        EXPECT_EQ(GameRandom(), 0u);
        EXPECT_EQ(own, 12345u);
        std::uint32_t inner = 0;
        {
            const CRandomSequenceScope nested(&inner);
            EXPECT_EQ(RandomInt(10), 0u);
        }
        EXPECT_EQ(inner, 12345u);
        EXPECT_EQ(GameRandom(), 54236u);
        EXPECT_EQ(own, 3554416254u);
        std::thread([] { EXPECT_EQ(GameRandom(), 0u); }).join();
        EXPECT_EQ(GetRandomState(), 12345u) << "another thread draws the shared sequence";
    }
    EXPECT_EQ(GameRandom(), 54236u);
    EXPECT_EQ(own, 3554416254u);
}

} // namespace
