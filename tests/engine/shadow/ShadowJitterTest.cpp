/*
 * Pins the shadow jitter data at three levels: the integer sequence of the random generator, the
 * texel bytes that the fill routine derives from it, and the volume texture that a mapper holds.
 * The middle test rebuilds one texel from a fresh generator, since the sequence depends on how
 * many values were already drawn. The last test needs a backend that can create the volume and
 * skips when creation returns false.
 */
#include "engine/graphics/CubeVolumeTexture.h"
#include "engine/shadow/ShadowJitter.h"
#include "tests/engine/shadow/ShadowMapperRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace fzgl;

namespace {

TEST(ShadowJitter, TheGeneratorIsFifteenBitsAndFixed) {
    ShadowJitterRandom random;
    EXPECT_EQ(random.Next(), 16838u);
    EXPECT_EQ(random.Next(), 5758u);
    EXPECT_EQ(random.Next(), 10113u);
    for (int i = 0; i < 10000; ++i) EXPECT_LE(random.Next(), 32767u);
}

TEST(ShadowJitter, TexelsAreTheRotatedDiscSamplesOfTheFirstColumn) {
    std::vector<std::uint8_t> a(32 * 32 * 32 * 4), b(a.size());
    FillShadowJitterTexels(a.data(), 32 * 4, 32 * 32 * 4);
    FillShadowJitterTexels(b.data(), 32 * 4, 32 * 32 * 4);
    EXPECT_EQ(a, b) << "the same volume on every run";
    // Texel (0, 0, 0) by hand: r from the first value, then j1..j4 from the next four.
    ShadowJitterRandom random;
    const float r = (random.Next() / 32767.0f - 1.0f) * 2.0f * 3.1415925f;
    float j[4];
    // The draw order is part of the result. The second value, 5758, gives j[0] = 5758 * 2 / 32767
    // - 1, about -0.649.
    for (float& v : j) v = random.Next() * 2.0f / 32767.0f - 1.0f;
    const float v = 7.5f / 8.0f;
    const float angle = (0.5f / 8.0f + j[0] / 8.0f) * 6.283185f + r;
    const float radius = std::sqrt(std::fmax(v + j[1] / 8.0f, 0.0f));
    const float x = std::fmin(std::fmax((std::cos(angle) * radius + 1.0f) * 0.5f, 0.0f), 1.0f);
    EXPECT_EQ(a[0], static_cast<std::uint8_t>(x * 255.0f));
}

TEST(ShadowJitter, TheMapperKeepsOneVolumeWithItsOwnReference) {
    shadowtest::MapperRig r;
    ShadowMapperFits fits;
    CShadowMapper m{r.bias, &fits, nullptr};
    if (!CreateShadowJitterVolume(&m, r.gfx)) GTEST_SKIP() << "this backend locks no volumes";
    ASSERT_NE(m.m_jitterVolume, nullptr);
    EXPECT_EQ(m.m_jitter, &m.m_jitterVolume->m_binding);
    EXPECT_EQ(m.m_jitterVolume->m_refCount, 1u);
    EXPECT_EQ(m.m_jitterVolume->m_binding.m_samplerWord & 0xFFFull, 0u);
    CDX11VolumeTexture* first = m.m_jitterVolume;
    // A repeat call succeeds and leaves the existing texture in place.
    EXPECT_TRUE(CreateShadowJitterVolume(&m, r.gfx));
    EXPECT_EQ(m.m_jitterVolume, first) << "made once";
}

}  // namespace
