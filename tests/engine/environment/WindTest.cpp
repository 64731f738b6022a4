// The gust generator, the grass and tree winds and the timed gust record on the seeded
// process-wide generator: start rules, the rise, hold and half-speed fall, the two
// intensities, wrapped phases and the calm value's clamp.
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/environment/GrassWind.h"
#include "engine/environment/Gust.h"
#include "engine/environment/TreeWind.h"
#include "engine/shader/SceneInputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace fzgl;

// Gives each test a small heap and puts the shared random generator into a known state, so that
// the draws a gust makes can be worked out in advance and do not depend on which tests ran before.
class WindTest : public ::testing::Test {
protected:
    void SetUp() override {
        memory_.resize(1u << 16);
        heap_.Initialize(memory_.data(), memory_.size(), 4, 4, 20);
        WindRandom().state = 12345;
        WindRandom().seeded = true;
    }
    // Each test has to release what it created on the heap. An ASSERT that ends a test early skips
    // its Release calls, so this check may then fail as well.
    void TearDown() override { EXPECT_EQ(heap_.CountUsedBlocks(), 0u); }
    std::vector<std::uint8_t> memory_;
    CSafeMemoryAllocator heap_;
};

TEST_F(WindTest, CertainGustStartsWithoutADrawOnceTheCountdownRunsOut) {
    CGust* gust = CGust::Create(&heap_);
    ASSERT_NE(gust, nullptr);
    EXPECT_EQ(gust->m_countdown, 100.0f);
    gust->m_probability = 1.0f;
    // Equal limits fix the peak at 5, yet the peak still uses up a draw, as the count of two below
    // shows.
    gust->m_minPeak = gust->m_maxPeak = 5.0f;
    gust->m_phaseSpeed = 1.0f;
    // Uses up 99 of the 100 units and leaves 1, so the step of 2 further down is the one that
    // crosses zero.
    gust->Update(99.0f);
    EXPECT_FALSE(gust->m_active);
    EXPECT_EQ(WindRandom().state, 12345u) << "no draw while counting down";
    gust->Update(2.0f);
    EXPECT_TRUE(gust->m_active);
    // Exactly two draws: the peak and the new countdown (none for the start test).
    std::uint32_t x = 12345u * 69069u + 1u;
    // The second step of the generator. Its top 16 bits divided by 65535 give a number from 0 to
    // 1, and times 100 that is the new countdown.
    x = x * 69069u + 1u;
    EXPECT_EQ(WindRandom().state, x);
    EXPECT_FLOAT_EQ(gust->m_countdown, static_cast<float>(x >> 16) / 65535.0f * 100.0f);
    gust->Release();

    CGust* never = CGust::Create(&heap_);
    ASSERT_NE(never, nullptr);
    never->SetProbability(0.0f);
    EXPECT_EQ(never->m_countdown, 1.0f);
    // The countdown is only 1 here, so a thousand unit steps run it out and give a gust with zero
    // probability many chances to start wrongly.
    for (int i = 0; i < 1000; ++i) never->Update(1.0f);
    EXPECT_FALSE(never->m_active);
    never->Release();
}

TEST_F(WindTest, GustRisesOverPiBySpeedAndFallsOverTwiceThat) {
    CGust* gust = CGust::Create(&heap_);
    ASSERT_NE(gust, nullptr);
    gust->m_probability = 1.0f;
    gust->m_minPeak = gust->m_maxPeak = 2.0f;
    gust->m_phaseSpeed = 0.5f; // rise over 2 pi time units, fall over 4 pi
    gust->m_countdown = 0.0f;
    // The countdown is already zero and the probability is 1, so this step starts the gust; the
    // loop then times it from its beginning to its end.
    gust->Update(0.01f);
    ASSERT_TRUE(gust->m_active);
    const float dt = 0.01f;
    int steps = 0;
    float highest = 0.0f;
    // The limit on steps stops a gust that does not end from hanging the test. The expected length
    // is 6 pi, about 18.85 units or 1885 steps.
    while (gust->m_active && steps < 100000) {
        gust->Update(dt);
        highest = std::max(highest, gust->m_strength);
        EXPECT_LE(gust->m_strength, 2.0f + 1e-5f);
        ++steps;
    }
    // 6 pi time units in all: 2 pi rising, 4 pi falling.
    EXPECT_NEAR(steps * dt, 6.0f * kWindPi, 0.05f);
    EXPECT_NEAR(highest, 2.0f, 1e-3f);
    EXPECT_EQ(gust->m_strength, 0.0f);
    gust->Release();
}

TEST_F(WindTest, EqualPeaksGiveTheGrassStrengthOverPeakAndTheTreesNothing) {
    CGust* gust = CGust::Create(&heap_);
    ASSERT_NE(gust, nullptr);
    gust->m_minPeak = gust->m_maxPeak = gust->m_peak = 4.0f;
    gust->m_strength = 1.0f;
    // Strength 1 over peak 4 is 0.25. With equal limits the place of the peak within its range
    // would be 0 / 0, so the grass leaves that factor out while the trees give zero.
    EXPECT_FLOAT_EQ(GrassGustIntensity(*gust), 0.25f);
    EXPECT_EQ(TreeGustIntensity(*gust), 0.0f);
    // A peak range: (peak - min) / range x strength / peak for both.
    gust->m_minPeak = 2.0f;
    gust->m_maxPeak = 6.0f;
    // The peak of 4 lies halfway between 2 and 6, so the factor is (4 - 2) / 4 = 0.5 and the
    // result 0.125.
    EXPECT_FLOAT_EQ(GrassGustIntensity(*gust), 0.5f * 0.25f);
    EXPECT_FLOAT_EQ(TreeGustIntensity(*gust), 0.5f * 0.25f);
    // A zero peak is a divisor in both formulas, so both must give zero rather than a NaN.
    gust->m_peak = 0.0f;
    EXPECT_EQ(GrassGustIntensity(*gust), 0.0f);
    EXPECT_EQ(TreeGustIntensity(*gust), 0.0f);
    gust->Release();
}

TEST_F(WindTest, WindsFollowTheGustAndKeepEveryPhaseWithinATurn) {
    CGust* gust = CGust::Create(&heap_);
    grass::CWind* grassWind = grass::CWind::Create(&heap_);
    tree::CWind* treeWind = tree::CWind::Create(&heap_);
    ASSERT_TRUE(gust && grassWind && treeWind);
    gust->SetParameters(S_GUST_PARAM{0.5f, 1.0f, 3.0f, 2.0f, 0.5f, 0.2f});
    // The target has length 3 on purpose of the check after the loop, which expects the turned
    // direction to have z = 1.
    gust->SetTargetDirection(Vector4{0.0f, 0.0f, 3.0f, 0.0f});
    gust->m_direction = Vector4{1.0f, 0.0f, 0.0f, 0.0f};
    // These frequencies are large against a turn of about 6.28, which makes the phase bounds in
    // the loop a real test of the wrapping.
    grassWind->m_calmFrequency = 40.0f;
    grassWind->m_gustFrequency = 400.0f;
    grassWind->m_calmAmplitude = 1.0f;
    grassWind->m_gustAmplitude = 3.0f;
    S_TREE_WIND_PARAM p;
    p.swayCalm = 1.0f;
    p.swayFrequencyCalm = 50.0f;
    for (auto& layer : p.layers) layer.frequencyCalm = 97.0f, layer.frequencyGust = 331.0f;
    treeWind->SetParameters(p);
    treeWind->m_phaseOffset = 0.25f;
    S_CAMERA camera;
    camera.eye = Vector4{0, 0, 0, 1};
    camera.target = Vector4{0, 0, 2, 1};
    bool sawGust = false;
    for (int i = 0; i < 3000; ++i) {
        gust->Update(1.0f);
        // Both winds read the gust's state, so the gust has to be moved on first in each step.
        grassWind->UpdateFromGust(*gust);
        treeWind->UpdateFromGust(*gust, &camera);
        sawGust |= gust->m_active != 0;
        ASSERT_LE(grassWind->m_phase, kWindTwoPi);
        ASSERT_GE(grassWind->m_phase, 0.0f);
        for (float phase : treeWind->m_outputPhases) ASSERT_LE(phase, kWindTwoPi + 1e-5f) << i;
        // The amplitude has to stay between the calm value 1 and the gust value 3, whatever the
        // gust is doing.
        ASSERT_GE(grassWind->m_attribute.z, 1.0f - 1e-5f);
        ASSERT_LE(grassWind->m_attribute.z, 3.0f + 1e-5f);
    }
    // Without a gust in the run, the bounds above would have been tested on calm air alone.
    EXPECT_TRUE(sawGust);
    EXPECT_NEAR(gust->m_direction.z, 1.0f, 1e-4f) << "turned to the target, normalised";
    EXPECT_EQ(grassWind->m_direction.z, gust->m_direction.z);
    EXPECT_FLOAT_EQ(treeWind->m_leafCardDirection.z, 1.0f);
    // The leaf-card direction keeps its last value with the target on the eye.
    camera.target = camera.eye;
    // Eye and target now coincide, so their difference has no length and cannot be normalised.
    treeWind->UpdateFromGust(*gust, &camera);
    EXPECT_FLOAT_EQ(treeWind->m_leafCardDirection.z, 1.0f);
    gust->Release();
    grassWind->Release();
    treeWind->Release();
}

TEST_F(WindTest, TimedRecordClampsItsCalmValueAndRunsItsCycle) {
    S_GUST_CYCLE c;
    ResetGustCycle(&c);
    SetGustCycleParameters(&c, 10.0f, 4.0f, 1.0f, 2.0f, 0.5f, 20.0f, 3.0f, 0.0f);
    // A base of 10 and a range of 4 put the peaks between 8 and 12. The calm value asked for, 20,
    // is cut to the lower peak, and the -1 further down is raised to 0.
    EXPECT_EQ(c.calmValue, 8.0f) << "peak base - range / 2";
    EXPECT_EQ(GetGustCyclePeakMax(c), 12.0f);
    SetGustCycleParameters(&c, 10.0f, 4.0f, 1.0f, 2.0f, 0.5f, -1.0f, 3.0f, 0.0f);
    EXPECT_EQ(c.calmValue, 0.0f);
    // Only x, y and z count towards the length: (0, 0, 5) becomes (0, 0, 1), and the 7 in w is
    // dropped.
    SetGustCycleDirection(&c, Vector4{0, 0, 5, 7}, 0.0f);
    EXPECT_EQ(c.direction.z, 1.0f);
    EXPECT_EQ(c.direction.w, 0.0f);

    bool started = false;
    int starts = 0;
    std::uint32_t seen = 0;
    grass::CWind* w = grass::CWind::Create(&heap_);
    ASSERT_NE(w, nullptr);
    w->m_calmFrequency = 1.0f;
    for (int i = 0; i < 1000; ++i) {
        UpdateGustCycle(&c, 0.05f, &started);
        starts += started;
        // One bit for each state met, so states 0 to 3 together make 0xF.
        seen |= 1u << c.state;
        ASSERT_GE(c.current, 0.0f);
        ASSERT_LE(c.current, 12.0f + 1e-4f);
        w->UpdateFromGustCycle(c);
        ASSERT_LE(w->m_phase, kWindTwoPi);
    }
    EXPECT_EQ(seen, 0xFu) << "calm, rising, holding and falling";
    EXPECT_GE(starts, 5);
    w->Release();
}

TEST(TreeWindRecord, SpeedDrivesAmplitudesAndWrapsPhases) {
    S_TREE_WIND r;
    ResetTreeWind(&r);
    const float values[11] = {2.0f, 0, 0, 1.0f, 0.25f, 0.5f, 1.0f, 1.0f, 3.0f, 2.0f, 10.0f};
    SetTreeWindParameters(&r, values);
    // With no camera given, the leaf cards take their direction from the wind, which has length 2
    // and must come out with length 1.
    for (int i = 0; i < 100; ++i) UpdateTreeWindFromSpeed(&r, 9.0f, Vector4{0, 0, -2, 0}, 0.37f, nullptr);
    EXPECT_EQ(r.power, 9.0f);
    EXPECT_FLOAT_EQ(r.attribute1.x, 6.0f) << "v x scale x layer 0's factor";
    EXPECT_FLOAT_EQ(r.attribute2.y, 6.0f * 2.0f);
    EXPECT_FLOAT_EQ(r.leafCardDirection.z, -1.0f) << "the wind direction, normalised";
    for (float phase : r.outputPhases) EXPECT_LE(phase, kWindTwoPi);

    S_GRASS_WIND g;
    ResetGrassWind(&g);
    g.phaseRate = 100.0f;
    g.amplitudeRate = 0.5f;
    g.attributeYSource = 0.7f;
    UpdateGrassWindFromSpeed(&g, 16.0f, Vector4{1, 0, 0, 0}, 1.0f);
    // For grass the power is 4 at speed 16, its square root, where the tree record above keeps the
    // speed itself. The amplitude follows as 4 x 0.5 = 2.
    EXPECT_EQ(g.power, 4.0f);
    EXPECT_EQ(g.attribute.z, 2.0f);
    EXPECT_EQ(g.attribute.y, 0.7f);
    EXPECT_LE(g.phase, kWindTwoPi);
    // The upper bound alone would also pass if the phase had stayed at zero.
    EXPECT_GT(g.phase, 0.0f);
}

} // namespace
