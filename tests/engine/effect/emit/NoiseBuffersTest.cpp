#include "engine/effect/emit/NoiseBuffers.h"

#include "engine/effect/emit/EffectRandom.h"
#include "engine/graphics/Buffer.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

namespace fzgl {
namespace {

std::uint32_t SizeOf(const CDX11Buffer* buffer) {
    std::uint32_t size = 0;
    buffer->GetSize(&size);
    return size;
}

TEST(NoiseBuffers, SharedByUsersAndMadeAgainAfterTheLast) {
    fixtures::NullGraphics rig(16ull << 20);
    ASSERT_EQ(NoiseUserCount(), 0u);
    // Without a device nothing is made, but the user counts; the next call makes them.
    EXPECT_TRUE(AcquireNoiseBuffers(nullptr));
    EXPECT_EQ(NoisePermutationBuffer(), nullptr);
    EXPECT_TRUE(IsNoiseValueTableBuilt());
    EXPECT_TRUE(IsNoiseVectorTableBuilt());
    const float firstValue = NoiseValueTable[7];
    SeedEffectRandom(12345);
    EXPECT_TRUE(AcquireNoiseBuffers(rig.gfx));
    EXPECT_EQ(NoiseUserCount(), 2u);
    ASSERT_NE(NoisePermutationBuffer(), nullptr);
    ASSERT_NE(NoiseValueBuffer(), nullptr);
    ASSERT_NE(NoiseVectorBuffer(), nullptr);
    EXPECT_EQ(SizeOf(NoisePermutationBuffer()), 1024u);
    EXPECT_EQ(SizeOf(NoiseValueBuffer()), 1024u);
    EXPECT_EQ(SizeOf(NoiseVectorBuffer()), 4096u);
    // The tables existed: the generator was not reseeded, the tables not rebuilt.
    EXPECT_EQ(EffectRandomStateForTest(), 12345u);
    EXPECT_EQ(NoiseValueTable[7], firstValue);
    CDX11Buffer* const kept = NoiseValueBuffer();
    EXPECT_TRUE(AcquireNoiseBuffers(rig.gfx));
    EXPECT_EQ(NoiseValueBuffer(), kept);

    EXPECT_EQ(ReleaseNoiseBuffers(), 2u);
    EXPECT_EQ(ReleaseNoiseBuffers(), 1u);
    EXPECT_NE(NoiseValueBuffer(), nullptr);
    EXPECT_EQ(ReleaseNoiseBuffers(), 0u);
    EXPECT_EQ(NoisePermutationBuffer(), nullptr);
    EXPECT_EQ(NoiseValueBuffer(), nullptr);
    EXPECT_EQ(NoiseVectorBuffer(), nullptr);
    // One release too many leaves the count at 0.
    EXPECT_EQ(ReleaseNoiseBuffers(), 0u);
    EXPECT_EQ(NoiseUserCount(), 0u);
}

} // namespace
} // namespace fzgl
