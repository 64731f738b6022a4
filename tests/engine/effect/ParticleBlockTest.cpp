/*
 * Drives one particle effect's block through fading, warm-up, aliveness and the GPU calls, and
 * reads the results straight from the block's bytes. Each test describes a block, and the rig
 * writes it to bytes, loads it into a heap of its own and hands back the effect. Where elements
 * matter, probe records stand in for them: their alive word is set by the test, and their counters
 * show which calls arrived. A probe family has to be installed before the rig is built, so that it
 * covers the rig's whole life.
 */
#include "tests/engine/effect/EffectTestRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace fzgl;
using namespace effecttest;
namespace pb = particleblock;

// One particle effect with the given block, and probe elements when asked.
struct BlockRig {
    // A failed load leaves effect null, and the accessors below read through it unchecked, so a
    // test asserts it first.
    explicit BlockRig(fixtures::ParticleBlockDesc block) {
        fixtures::EffectDataDesc desc;
        desc.containers.push_back(fixtures::MakeEffectContainer(1));
        desc.containers[0].children[0].block = std::move(block);
        object = LoadEffectObject(fixtures::WriteEffectData(desc), &heap.heap);
        if (object) effect = ParticleChild(object, 0, 0);
    }
    // The release runs before the members are destroyed, so the heap that the object was loaded
    // into is still there. The effect belongs to the object and is not released by itself.
    ~BlockRig() {
        if (object) ReleaseEffectRef(object);
    }
    float Factor() const { return EffectF32(effect->m_block + pb::kFadeFactor); }
    bool Fading() const { return EffectU16(effect->m_block + pb::kFading) != 0; }
    bool Enabled() const { return (effect->m_state.flags & 1u) != 0; }
    EffectHeap heap;
    CEffectObject* object = nullptr;
    CParticleEffect* effect = nullptr;
};

fixtures::ParticleBlockDesc Fade(std::uint16_t mode, float duration) {
    fixtures::ParticleBlockDesc block;
    block.fadeMode = mode;
    block.fadeDuration = duration;
    return block;
}

TEST(ParticleBlock, WithoutAFadeModeNeverFades) {
    BlockRig rig(Fade(0, 0.0f));
    ASSERT_NE(rig.effect, nullptr);
    rig.effect->BeginFadeOut();
    for (int i = 0; i < 10; ++i) rig.effect->Update(0.5f);
    EXPECT_FALSE(rig.Fading());
    EXPECT_EQ(rig.Factor(), 1.0f);
    EXPECT_TRUE(rig.Enabled());
}

TEST(ParticleBlock, LinearFadeFinishesWhenNothingIsAlive) {
    BlockRig rig(Fade(1, 2.0f));
    ASSERT_NE(rig.effect, nullptr);
    // A reset must keep the mode: only the 16-bit fading flag is cleared.
    rig.effect->Reset();
    rig.effect->BeginFadeOut();
    EXPECT_EQ(EffectF32(rig.effect->m_block + pb::kFadeElapsed), 0.0f);
    // Each update takes 0.5 / 2.0 = 0.25 off the factor. These values are exact in binary, so
    // plain equality holds.
    for (float expected : {0.75f, 0.5f, 0.25f}) {
        rig.effect->Update(0.5f);
        EXPECT_EQ(rig.Factor(), expected);
        EXPECT_TRUE(rig.Enabled());
    }
    rig.effect->Update(0.5f);
    EXPECT_EQ(rig.Factor(), 0.0f);
    EXPECT_FALSE(rig.Enabled());
    EXPECT_FALSE(rig.Fading());
}

TEST(ParticleBlock, SettingTheFactorMovesALinearFadesClock) {
    BlockRig rig(Fade(1, 2.0f));
    ASSERT_NE(rig.effect, nullptr);
    rig.effect->BeginFadeOut();
    rig.effect->SetFadeFactor(0.5f);
    // Half faded out of 2 seconds puts the clock at (1 - 0.5) * 2 = 1 second.
    EXPECT_EQ(EffectF32(rig.effect->m_block + pb::kFadeElapsed), 1.0f);
}

TEST(ParticleBlock, ExponentialFadeWaitsForLiveParticles) {
    ProbeFamilyScope probes(kElementTable);
    fixtures::ParticleBlockDesc block = Fade(2, 1.0f);
    block.items[kElementTable] = {ProbeItem(1)};
    BlockRig rig(block);
    ASSERT_NE(rig.effect, nullptr);
    rig.effect->BeginFadeOut();
    int step = 0;
    while (rig.Factor() >= 0.0011920929f) {
        rig.effect->Update(1.0f / 60.0f);
        ++step;
    }
    EXPECT_EQ(step, 132);
    // A hundredfold drop takes 222 - 132 = 90 steps, so the factor shrinks by about 5% a step and
    // nears zero without landing on it as the linear fade does.
    while (rig.Factor() >= 1.1920929e-5f) {
        rig.effect->Update(1.0f / 60.0f);
        ++step;
    }
    EXPECT_EQ(step, 222);
    EXPECT_TRUE(rig.Enabled()) << "an element still has live particles";
    EXPECT_TRUE(rig.effect->IsAlive());
    // Clearing the alive word by hand stands for the last particle dying; the next update may then
    // disable the effect.
    SetEffectU32(BlockItem(rig.effect->m_block, kElementTable, 0) + probe::kAlive, 0);
    rig.effect->Update(1.0f / 60.0f);
    EXPECT_FALSE(rig.Enabled());
    EXPECT_FALSE(rig.effect->IsAlive());
}

TEST(ParticleBlock, WarmUpRunsItsStepsUpToTheCap) {
    ProbeFamilyScope probes(kElementTable);
    struct Case {
        std::uint32_t steps;
        float stepTime;
        float warmed;
    };
    // Whichever limit comes first ends the run: 1000 steps of 1/128 would last only 7.8125
    // seconds, so the step cap decides and gives 600 / 128 = 4.6875.
    const Case cases[] = {
        {0, 0.5f, 0.0f},
        {4, 0.25f, 1.0f},
        {0xFFFFFFFFu, 0.0f, 0.0f},      // ends after 600 steps, not four billion
        {0xFFFFFFFFu, 1.0f, 10.0f},     // ends after ten seconds
        {1000, 0.0078125f, 4.6875f},    // 600 steps of 1/128
    };
    for (const Case& c : cases) {
        fixtures::ParticleBlockDesc block;
        block.warmUpSteps = c.steps;
        block.warmUpStepTime = c.stepTime;
        block.items[kElementTable] = {ProbeItem()};
        BlockRig rig(block);
        ASSERT_NE(rig.effect, nullptr);
        rig.object->Container(0).WarmUp();
        EXPECT_EQ(EffectF32(BlockItem(rig.effect->m_block, kElementTable, 0) + probe::kStepSum), c.warmed) << c.steps;
    }
}

TEST(ParticleBlock, AfterTheGpuCountsTheEffectIsAliveTwoFramesLate) {
    BlockRig rig(Fade(0, 0.0f));
    ASSERT_NE(rig.effect, nullptr);
    const std::pair<std::int32_t, bool> cases[] = {{-3, false}, {-2, true}, {-1, true}, {0, false}, {5, true}};
    for (const auto& [count, alive] : cases) {
        rig.effect->m_gpuParticleCount = count;
        EXPECT_EQ(rig.effect->IsAlive(), alive) << count;
        // Negative counts read as zero particles, even at -2 and -1 where the effect still reports
        // itself alive.
        EXPECT_EQ(rig.effect->GetGpuParticleCount(), count > 0 ? std::uint32_t(count) : 0u) << count;
    }
}

// Slots 21 and 22 of the particle effect reach the GPU elements only, every one of them.
TEST(ParticleBlock, GpuPreparationAndDrawReachEveryGpuElement) {
    ProbeFamilyScope probes(kElementTable);
    fixtures::ParticleBlockDesc block;
    // {alive, GPU flag}: a GPU element that answers false, one that answers true, a CPU one.
    for (const auto& [alive, gpu] : {std::pair{0u, true}, std::pair{1u, true}, std::pair{1u, false}}) {
        fixtures::ParticleItemDesc item = ProbeItem(alive);
        // The body starts at the flags word, low byte first. The comma keeps both writes under the
        // if.
        if (gpu) item.body[0] = 0x00, item.body[1] = 0x02; // element flags 0x200
        block.items[kElementTable].push_back(item);
    }
    BlockRig rig(block);
    ASSERT_NE(rig.effect, nullptr);
    // The shift drops the lower half, where ordinary inits are counted.
    auto calls = [&](std::uint32_t k) { return EffectU32(ProbeRecord(rig.object, 0, 0, kElementTable, k) + probe::kInits) >> 16; };
    EXPECT_TRUE(rig.effect->GpuPrepare(nullptr, 0));
    rig.effect->GpuDraw(nullptr);
    // One prepare and one draw make 2. Had the first element's false answer ended the preparation,
    // element 1 would show only 1.
    EXPECT_EQ(calls(0), 2u);
    EXPECT_EQ(calls(1), 2u);
    EXPECT_EQ(calls(2), 0u);
}

} // namespace
