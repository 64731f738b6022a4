// The light manager's slice: presets from their file, point lights made from presets,
// their cycles and fades, and the pool's free ring.
#include "game/render/LightManager.h"
#include "source/system/FrameStep.h"
#include "source/system/Random.h"
#include "tools/fixtures/LightPresetWriter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

fixtures::LightPresets Presets() {
    fixtures::LightPresets p;
    p.colours[0] = {1.0f, 1.0f, 1.0f};
    p.colours[11] = {1.0f, 0.5f, 0.25f};
    p.ranges[1] = {400.0f, 0.5f, 2.0f};
    // Preset 11: up in 6, down in 24, at least a quarter, once.
    p.intensities[12] = {6.0f, 24.0f, 0.0f, 0.25f, 0.0f, 1};
    // Preset 3: a steady pulse.
    p.intensities[4] = {10.0f, 10.0f, 0.0f, 0.5f, 0.0f, 0};
    // Preset 13: a fire's flicker, up in 4, down in 6, at least 55 %, no jitter; preset
    // 14 the same with its phase and place jittered.
    p.intensities[14] = {4.0f, 6.0f, 0.0f, 0.55f, 0.0f, 0};
    p.intensities[15] = {4.0f, 6.0f, 3.0f, 0.55f, 20.0f, 0};
    p.kinds[32] = {5, 6, 7};
    return p;
}

class LightManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetFrameStep(1);
        lights.Init();
        const fixtures::Bytes file = fixtures::WriteLightPresets(Presets());
        ASSERT_TRUE(lights.LoadPresetsFrom(file.data(), file.size()));
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) lights.UpdateFrame();
    }
    CLightManager lights;
};

TEST_F(LightManagerTest, PresetRowsAreReadInOrderAndRowZeroIsNoPreset) {
    EXPECT_FLOAT_EQ(lights.GetColourRow(11).green, 0.5f);
    EXPECT_FLOAT_EQ(lights.GetRangeRow(1).exponent, 2.0f);
    EXPECT_EQ(lights.GetIntensityRow(12).oneShot, 1u);
    EXPECT_EQ(lights.GetKind(32).intensityPreset, 7);
    EXPECT_FLOAT_EQ(lights.GetPresetCycleLength(11), 30.0f);
    EXPECT_FLOAT_EQ(lights.GetPresetCycleLength(17), 0.0f);
}

TEST_F(LightManagerTest, ALightFromPresetsTakesTheirColourRangeAndMinimumScale) {
    const Vector4 at{10, 20, 30, 1};
    // Range preset 0 is row 1: attenuation ((400 x 0.5)^2, 2 + 1, 1, 400^2).
    const std::uint32_t index = lights.AddPointLight(at, 10, 0, 11, 0);
    ASSERT_LT(index, CPointLightPool::kLights);
    const SPointLight& light = lights.GetPointLights().GetRecord(index);
    EXPECT_FLOAT_EQ(light.attenuation.x, 40000.0f);
    EXPECT_FLOAT_EQ(light.attenuation.y, 3.0f);
    EXPECT_FLOAT_EQ(light.attenuation.w, 160000.0f);
    EXPECT_FLOAT_EQ(light.colour.y, 0.5f * 0.25f);
    EXPECT_FLOAT_EQ(light.baseColour.y, 0.5f);
    EXPECT_TRUE(light.oneShot);
    // Without an intensity preset the full colour stays, and nothing animates it.
    const std::uint32_t plain = lights.AddPointLight(at, 10, 0, -1, 0);
    Steps(40);
    EXPECT_FLOAT_EQ(lights.GetPointLights().GetRecord(plain).colour.y, 0.5f);
    EXPECT_TRUE(lights.GetPointLights().GetRecord(plain).alive);
}

TEST_F(LightManagerTest, AOneShotLightRisesFallsAndIsGoneAfterItsCycle) {
    const std::uint32_t index = lights.AddPointLight(Vector4{0, 0, 0, 1}, 10, 0, 11, 0);
    const SPointLight& light = lights.GetPointLights().GetRecord(index);
    // Frame 3 of the rise: 3 / 6 of the colour; frame 18: 1 - 12 / 24 of it.
    Steps(4);
    EXPECT_FLOAT_EQ(light.colour.x, 0.5f);
    Steps(15);
    EXPECT_FLOAT_EQ(light.colour.x, 0.5f);
    Steps(11);
    EXPECT_TRUE(light.alive) << "30 sixtieths have passed only once the clock reads 30";
    Steps(1);
    EXPECT_FALSE(light.alive);
    EXPECT_EQ(lights.GetPointLights().GetLiveCount(), 0u);
}

TEST_F(LightManagerTest, AFadingLightDimsOverHalfASecondThenGoes) {
    const std::uint32_t index = lights.AddPointLight(Vector4{0, 0, 0, 1}, -1, -1, -1, 0);
    lights.ReleaseLight(index, true);
    const SPointLight& light = lights.GetPointLights().GetRecord(index);
    Steps(16);
    EXPECT_FLOAT_EQ(light.colour.x, 1.0f - 15.0f / 30.0f);
    Steps(15);
    EXPECT_FALSE(light.alive);
}

// A flicker without jitter keeps the game's random sequence where it was (the fight's
// draws stay the fight's), and still rises and falls; a jittered one draws from it.
TEST_F(LightManagerTest, AFlickerWithoutJitterDrawsNothingFromTheRandomSequence) {
    SetRandomState(12345);
    const std::uint32_t index = lights.AddPointLight(Vector4{0, 0, 0, 1}, 10, 0, 13, 0);
    const SPointLight& light = lights.GetPointLights().GetRecord(index);
    float low = 2.0f, high = 0.0f;
    for (int i = 0; i < 60; ++i) {
        lights.UpdateFrame();
        low = std::min(low, light.colour.x);
        high = std::max(high, light.colour.x);
    }
    EXPECT_EQ(GetRandomState(), 12345u);
    // Colour preset 10 is row 11 (red 1.0): between 55 % and the whole of it.
    EXPECT_FLOAT_EQ(low, 0.55f);
    EXPECT_FLOAT_EQ(high, 1.0f);
    EXPECT_TRUE(light.alive);
    lights.ReleaseLight(index, false);
    (void)lights.AddPointLight(Vector4{0, 0, 0, 1}, 10, 0, 14, 0);
    Steps(12);
    EXPECT_NE(GetRandomState(), 12345u);
}

TEST_F(LightManagerTest, DamagedPresetFilesChangeNothing) {
    fixtures::LightPresets other = Presets();
    other.colours[11] = {0.0f, 0.0f, 0.0f};
    fixtures::Bytes file = fixtures::WriteLightPresets(other);
    // Cut inside the last table, then not a container at all.
    EXPECT_FALSE(lights.LoadPresetsFrom(file.data(), file.size() - 8));
    EXPECT_FALSE(lights.LoadPresetsFrom(file.data(), 12));
    EXPECT_FALSE(lights.LoadPresetsFrom(nullptr, 0));
    EXPECT_FLOAT_EQ(lights.GetColourRow(11).green, 0.5f);
}

TEST(PointLightPool, IndicesComeFirstInFirstOutAndAFullPoolAnswersItsCapacity) {
    CPointLightPool pool;
    pool.Init();
    const Vector4 p{0, 0, 0, 1}, c{1, 1, 1, 1};
    for (std::uint32_t i = 0; i < CPointLightPool::kLights; ++i)
        ASSERT_EQ(pool.Add(p, c, Vector4{}, 1, 1, 0, -1, 0), i);
    EXPECT_EQ(pool.Add(p, c, Vector4{}, 1, 1, 0, -1, 0), CPointLightPool::kLights);
    pool.Release(7, false);
    pool.Release(3, false);
    // Given back twice, an index is neither counted nor handed out twice.
    pool.Release(7, false);
    pool.Release(CPointLightPool::kLights, false);
    EXPECT_EQ(pool.GetLiveCount(), CPointLightPool::kLights - 2);
    EXPECT_EQ(pool.GetFreeCount(), 2u);
    EXPECT_EQ(pool.Add(p, c, Vector4{}, 1, 1, 0, -1, 0), 7u);
    EXPECT_EQ(pool.Add(p, c, Vector4{}, 1, 1, 0, -1, 0), 3u);
    EXPECT_EQ(pool.Add(p, c, Vector4{}, 1, 1, 0, -1, 0), CPointLightPool::kLights);
}

} // namespace
