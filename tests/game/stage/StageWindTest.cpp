// The stage's wind on the shared generator seeded: the level's strength, the segments a
// SetWind starts (and a repeated one keeps), a step of 0, level 4's spread, the classes a
// set leaves unset, and the presets every level shares.
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/environment/GrassWind.h"
#include "engine/environment/Gust.h"
#include "engine/environment/TreeWind.h"
#include "game/stage/StageWind.h"
#include "source/system/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The engine wind objects come from a heap of the test's own.
class WindHeap : public ::testing::Test {
protected:
    // The heap works inside `memory`, 65,536 bytes. Members are destroyed in reverse order, so
    // declaring the buffer first keeps it alive until the heap is gone.
    WindHeap() : memory(1u << 16) { heap.Initialize(memory.data(), memory.size(), 4, 4, 20); }
    std::vector<std::uint8_t> memory;
    fzgl::CSafeMemoryAllocator heap;
};

class StageWindTest : public WindHeap {
protected:
    void SetUp() override {
        // Segment lengths and targets are drawn from the shared generator; a fixed seed gives
        // every test the same sequence on each run, whatever ran before.
        SetRandomState(0x1234u);
        wind.Create(&heap);
        ASSERT_NE(wind.GetGust(0), nullptr);
        ASSERT_NE(wind.GetGrassWind(1), nullptr);
        ASSERT_NE(wind.GetTreeWind(1), nullptr);
    }
    void TearDown() override {
        // Reset has to come before the count, since the wind holds its engine objects in this heap
        // until then.
        wind.Reset();
        EXPECT_EQ(heap.CountUsedBlocks(), 0u) << "Reset releases every object";
    }
    CStageWind wind;
};

TEST_F(StageWindTest, LevelZeroGivesNoWindWhateverTheDirection) {
    for (std::int32_t direction : {0, 3, 8}) {
        // A blowing wind is set first, so that level 0 has something to bring down and does not
        // pass merely because the wind starts at rest.
        wind.SetWind(0, 1, 0);
        wind.SetWind(0, 0, direction);
        for (int i = 0; i < 20; ++i) wind.Update(0.5f);
        const Vector4& v = wind.GetWindVector(0);
        EXPECT_EQ(v.x, 0.0f) << direction;
        EXPECT_EQ(v.y, 0.0f) << direction;
        EXPECT_EQ(v.z, 0.0f) << direction;
    }
}

TEST_F(StageWindTest, TheFirstUpdateStartsSegmentsAndTheSameWindTwiceKeepsThem) {
    wind.SetWind(0, 2, 2);
    // SetWind sets the vector at once: 300 along +x.
    EXPECT_FLOAT_EQ(wind.GetWindVector(0).x, 300.0f);
    // The step is far below the shortest segment (0.1), so no segment in this test can run out by
    // itself; a change of target must come from SetWind.
    wind.Update(0.01f);
    EXPECT_FLOAT_EQ(wind.GetTargetStrength(0), 300.0f) << "level 2 has no spread";
    // This is the segment's whole length, not the time left, so it reads the same after further
    // steps within the segment.
    const float duration = wind.GetStrengthDuration(0);
    EXPECT_GE(duration, 0.1f);
    EXPECT_LT(duration, 20.0f);
    wind.SetWind(0, 2, 2);
    wind.Update(0.01f);
    EXPECT_EQ(wind.GetStrengthDuration(0), duration) << "the same level and direction keep the segment";
    wind.SetWind(0, 3, 2);
    wind.Update(0.01f);
    EXPECT_FLOAT_EQ(wind.GetTargetStrength(0), 1000.0f) << "a new level starts a new segment at once";
}

TEST_F(StageWindTest, AStepOfZeroKeepsTheOutput) {
    // Level 4 varies in strength and direction 8 turns, so the output would move if a step of 0
    // advanced anything.
    wind.SetWind(0, 4, 8);
    for (int i = 0; i < 7; ++i) wind.Update(0.3f);
    // Copied by value, so the next Update cannot change what is compared.
    const Vector4 before = wind.GetWindVector(0);
    wind.Update(0.0f);
    const Vector4 after = wind.GetWindVector(0);
    EXPECT_EQ(before.x, after.x);
    EXPECT_EQ(before.z, after.z);
}

TEST_F(StageWindTest, LevelFourTargetsStayWithinItsSpread) {
    wind.SetWind(0, 4, 0);
    // The start values lie far outside the spread, so the first target replaces both.
    float low = 1e9f, high = -1e9f;
    // 2,000 steps of 0.5 cover 1,000 time units; with segments of at most 3 that is over 300
    // targets, enough to come near both ends of -100 to 300.
    for (int i = 0; i < 2000; ++i) {
        wind.Update(0.5f);
        low = std::min(low, wind.GetTargetStrength(0));
        high = std::max(high, wind.GetTargetStrength(0));
        ASSERT_LE(wind.GetStrengthDuration(0), 3.0f);
    }
    EXPECT_GE(low, -100.0f);
    EXPECT_LT(high, 300.0f);
    EXPECT_LT(low, 0.0f) << "the spread reaches below 0";
    EXPECT_GT(high, 250.0f);
}

TEST_F(StageWindTest, ClassesOutsideTheTablesAreNotSet) {
    wind.SetWind(0, -1, -1);
    EXPECT_EQ(wind.GetLevel(0), CStageWind::kNoLevel);
    EXPECT_EQ(wind.GetDirection(0), CStageWind::kNoDirection);
    wind.Update(1.0f);
    EXPECT_EQ(wind.GetWindVector(0).z, 0.0f);
    // 7 and 12 lie above the tables as -1 lies below them; levels run from 0 to 4 and directions
    // from 0 to 8.
    wind.SetWind(0, 7, 12);
    EXPECT_EQ(wind.GetLevel(0), CStageWind::kNoLevel);
}

TEST_F(StageWindTest, OnlyDirectionEightTurns) {
    wind.SetWind(0, 1, 2);
    for (int i = 0; i < 50; ++i) {
        wind.Update(0.7f);
        EXPECT_EQ(wind.GetWindVector(0).z, 0.0f);
    }
    // The level stays at 1, so the direction class is the one thing that differs from the loop
    // above.
    wind.SetWind(0, 1, 8);
    bool turned = false;
    // Gives the wind up to 140 time units to turn and stops at the first clear x component.
    for (int i = 0; i < 200 && !turned; ++i) {
        wind.Update(0.7f);
        turned = std::fabs(wind.GetWindVector(0).x) > 1.0f;
    }
    EXPECT_TRUE(turned);
}

TEST_F(StageWindTest, ViewZeroStepsTheEngineWindsByTheTimeGathered) {
    wind.SetWind(0, 3, 2);
    // Update adds each step to the pending time, 30 times 1/30 here, and leaves the engine winds
    // alone until Apply hands it over.
    for (int i = 0; i < 30; ++i) wind.Update(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(wind.GetPendingTime(), 1.0f);
    // All cameras are null; the stepping does not depend on them.
    const fzgl::S_CAMERA* cameras[CStageWind::kViews] = {};
    wind.Apply(1, cameras);
    EXPECT_FLOAT_EQ(wind.GetPendingTime(), 1.0f) << "only view 0 steps them";
    const float phase = wind.GetGrassWind(0)->m_phase;
    wind.Apply(0, cameras);
    EXPECT_EQ(wind.GetPendingTime(), 0.0f);
    EXPECT_NE(wind.GetGrassWind(0)->m_phase, phase) << "the grass wind moved on";
}

TEST_F(StageWindTest, AFrameKeepsTheGrassWindOfTheStepThatRecordedItWhileTheWindMovesOn) {
    wind.SetWind(0, 3, 2);
    const fzgl::S_CAMERA* cameras[CStageWind::kViews] = {};
    wind.Update(1.0f / 60.0f);
    wind.Apply(0, cameras);
    SStageWindFrame frame;
    wind.RecordFrame(&frame);
    // `live` is a reference and changes with the wind, so the values to compare are copied out
    // before the later steps.
    const fzgl::grass::CWind& live = *wind.GetGrassWind(0);
    const float phase = live.m_phase, strength = live.m_strength, amplitude = live.m_attribute.z,
                x = live.m_direction.x;
    // The next steps move the live wind on; the frame still holds the recorded one.
    for (int i = 0; i < 10; ++i) {
        wind.Update(1.0f / 60.0f);
        wind.Apply(0, cameras);
    }
    // Without this the checks below would also pass if ReadFrame handed back the live wind.
    ASSERT_NE(live.m_phase, phase);
    fzgl::grass::CWind* drawn = fzgl::grass::CWind::Create(&heap);
    ASSERT_NE(drawn, nullptr);
    ASSERT_TRUE(CStageWind::ReadFrame(frame, 0, drawn));
    EXPECT_EQ(drawn->m_phase, phase);
    EXPECT_EQ(drawn->m_strength, strength);
    EXPECT_EQ(drawn->m_attribute.z, amplitude);
    EXPECT_EQ(drawn->m_direction.x, x);
    EXPECT_FALSE(CStageWind::ReadFrame(SStageWindFrame{}, 0, drawn)) << "a buffer never recorded has no wind";
    // Released by hand: CStageWind does not own it, and TearDown counts the blocks still used.
    drawn->Release();
}

// Runs on the plain heap fixture, as the preset functions need only the engine objects and no
// CStageWind.
TEST_F(WindHeap, EveryLevelGivesTheSamePresetsAndUnsetClassesChangeNothing) {
    fzgl::CGust* gust = fzgl::CGust::Create(&heap);
    fzgl::grass::CWind* grass = fzgl::grass::CWind::Create(&heap);
    fzgl::tree::CWind* tree = fzgl::tree::CWind::Create(&heap);
    ASSERT_TRUE(gust && grass && tree);
    for (std::int32_t level = 0; level < 5; ++level) {
        // Direction 3 is the diagonal between +x and -z, a unit vector with 0.7071 on both axes.
        ApplyGustPreset(level, 3, gust);
        EXPECT_EQ(gust->m_maxPeak, 8.0f);
        EXPECT_EQ(gust->m_phaseSpeed, 0.01f);
        EXPECT_FLOAT_EQ(gust->m_targetDirection.x, 0.70710677f);
        EXPECT_FLOAT_EQ(gust->m_targetDirection.z, -0.70710677f);
        ApplyGrassWindPreset(level, grass);
        EXPECT_EQ(grass->m_attribute.y, 2.0f);
        EXPECT_EQ(grass->m_gustAmplitude, 0.5f);
        ApplyTreeWindPreset(level, tree);
        EXPECT_EQ(tree->m_parameters.shaderScale, 100.0f);
        EXPECT_EQ(tree->m_parameters.layers[2].frequencyGust, 3.0f);
    }
    // A value no preset gives, so a write would show. Level 5 with a valid direction and direction
    // 9 with a valid level show that one bad class is enough to leave the gust as it is.
    gust->m_maxPeak = 1.0f;
    ApplyGustPreset(5, 0, gust);
    ApplyGustPreset(0, 9, gust);
    EXPECT_EQ(gust->m_maxPeak, 1.0f);
    grass->m_gustAmplitude = 7.0f;
    ApplyGrassWindPreset(5, grass);
    EXPECT_EQ(grass->m_gustAmplitude, 7.0f);
    gust->Release();
    grass->Release();
    tree->Release();
}

} // namespace
