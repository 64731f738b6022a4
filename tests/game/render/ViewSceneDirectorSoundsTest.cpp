// The director's motion sounds: a node's sound starts once as the actor's time passes
// its start frame, a sound with nothing to play or for other units stays silent, and a
// battle voice of kind 0 varies as its table of chances says.
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/model/MotionSoundList.h"
#include "game/render/ViewManager.h"
#include "game/render/ViewSceneDirector.h"
#include "source/system/Random.h"
#include "source/system/SystemHeap.h"
#include "tests/game/action/ModulelessActor.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class SoundTestWorld final : public IActionWorld {
public:
    std::uint32_t GetArmySlotOfUnit(std::uint32_t) const override { return 536u; }
};

// An actor whose action module's time the test sets.
class TimedActor final : public ModulelessActor {
public:
    CVeskModuleActionBase* GetActionModule() override { return &action; }
    CVeskModuleActionBase action;
};

class ViewSceneDirectorSounds : public ::testing::Test {
protected:
    static constexpr std::size_t kHeapSize = 4u << 20;
    void SetUp() override {
        m_heap = std::aligned_alloc(64, kHeapSize);
        ASSERT_TRUE(SystemHeap::Instance().Initialize(m_heap, kHeapSize));
        SetActionWorld(&m_world);
        ResetTimeState();
        CViewManager::Create();
        CViewSceneDirector::Create();
        Director().Initialize();
        m_unit.SetIdentity(&m_actor, 3, 42, 0);
    }
    void TearDown() override {
        CViewSceneDirector::Destroy();
        CViewManager::Destroy();
        ResetTimeState();
        SetActionWorld(nullptr);
        SystemHeap::Reset();
        std::free(m_heap);
    }
    static CViewSceneDirector& Director() { return *CViewSceneDirector::GetInstance(); }
    // One step of the unit at action time t with the list posted.
    std::uint64_t StepAt(float t) {
        m_actor.action.m_actionClock = t;
        const std::uint64_t before = Director().GetFigures().motionSounds;
        Director().PostEvent(&m_unit, &m_list, CViewSceneDirector::kMotionSounds);
        Director().ProcessEvents();
        return Director().GetFigures().motionSounds - before;
    }
    void List(std::uint16_t count) {
        for (std::uint16_t i = 0; i < count; ++i) m_table[i] = &m_entries[i];
        m_list = {m_table, 0, count};
    }

    void* m_heap = nullptr;
    SoundTestWorld m_world;
    TimedActor m_actor;
    CVeskModuleStatusBase m_unit;
    SMotionSoundParams m_params[3];
    SMotionSoundEntry m_entries[3];
    const SMotionSoundEntry* m_table[3] = {};
    SMotionSoundList m_list;
};

// With a step of d, an entry at frame 10 starts in the step whose time t has
// t <= 10 < t + d, and only then; one at frame 3 has long passed and waits for nothing.
// (The steps here are not one node's run: each time is set as the case needs.)
TEST_F(ViewSceneDirectorSounds, ASoundStartsOnceAsTheActionTimePassesItsStartFrame) {
    const float d = GetScaledFrameStep();
    ASSERT_GT(d, 0.0f);
    m_params[0] = {.category = 2, .index = 1, .channel = 0};
    m_entries[0].startFrame = 10;
    m_entries[0].params = &m_params[0];
    m_params[1] = {.category = 2, .index = 2, .channel = 4};
    m_entries[1].startFrame = 3;
    m_entries[1].params = &m_params[1];
    List(2);
    EXPECT_EQ(StepAt(10.0f - 1.5f * d), 0u);
    // A start frame of exactly t + d waits for the next step.
    EXPECT_EQ(StepAt(10.0f - d), 0u);
    EXPECT_EQ(StepAt(10.0f - 0.5f * d), 1u);
    EXPECT_EQ(StepAt(10.0f + 0.5f * d), 0u);
    EXPECT_EQ(StepAt(10.0f + 1.5f * d), 0u);
    // A negative action time plays nothing, even over a start frame of 0.
    m_entries[1].startFrame = 0;
    EXPECT_EQ(StepAt(-0.5f * d), 0u);
    EXPECT_EQ(StepAt(0.0f), 1u);
}

// In a node's first step (its own time 0) entered at action time 3, the sounds of frames
// 0..3 start together and frame 4's waits for its own step; the next step (the node's
// time d) starts none of them again.
TEST_F(ViewSceneDirectorSounds, ANodesFirstStepStartsTheSoundsItBeganPast) {
    const float d = GetScaledFrameStep();
    ASSERT_EQ(d, 1.0f);
    SMotionSoundParams params = {.category = 2, .index = 1, .channel = 0};
    SMotionSoundEntry entries[5];
    const SMotionSoundEntry* table[5];
    for (std::uint16_t i = 0; i < 5; ++i) {
        entries[i].startFrame = i;
        entries[i].params = &params;
        table[i] = &entries[i];
    }
    m_list = {table, 0, 5};
    m_actor.action.m_secondClock = 0.0f;
    EXPECT_EQ(StepAt(3.0f), 4u);
    m_actor.action.m_secondClock = d;
    EXPECT_EQ(StepAt(3.0f + d), 1u) << "frame 4 in its own step";
    EXPECT_EQ(StepAt(3.0f + 2.0f * d), 0u);
    // A node started at its frame 0 plays its frame-0 sound once, as any step would.
    m_actor.action.m_secondClock = 0.0f;
    EXPECT_EQ(StepAt(0.0f), 1u);
}

// Sounds that are none (an id past the last), for nobody (filter 255), or with no way
// to play (a negative channel) start nothing; a null entry is passed over.
TEST_F(ViewSceneDirectorSounds, SoundsForNobodyOrWithNothingToPlayStaySilent) {
    m_params[0] = {.category = 2, .index = 1, .unitFilter = 255, .channel = 0};
    m_params[1] = {.category = 2, .index = 1, .channel = -1};
    m_params[2] = {.category = 0xFF, .index = 0xFF, .channel = 0};
    for (std::uint32_t i = 0; i < 3; ++i) m_entries[i].params = &m_params[i];
    List(3);
    m_table[1] = nullptr;
    EXPECT_EQ(StepAt(0.0f), 0u);
    // The same list for everyone through a plain channel plays.
    m_params[0].unitFilter = 0;
    EXPECT_EQ(StepAt(0.0f), 1u);
}

// Voice kind 0 plays kind 1 one time in ten, kind 0 five times in ten, and nothing the
// rest; the draws are the director's own, so the shared sequence does not move.
TEST_F(ViewSceneDirectorSounds, VoiceKindZeroIsKindOneTenPercentKindZeroFiftyAndSilentForty) {
    std::uint32_t counts[3] = {};
    const std::uint32_t shared = GetRandomState();
    constexpr std::uint32_t kDraws = 10000;
    for (std::uint32_t i = 0; i < kDraws; ++i) {
        const std::int32_t kind = Director().PlayVoice(&m_unit, 0, 1.0f, 0.0f, Vector4{0, 0, 0, 1}, nullptr);
        ASSERT_TRUE(kind >= -1 && kind <= 1) << kind;
        ++counts[kind + 1];
    }
    EXPECT_EQ(GetRandomState(), shared);
    EXPECT_NEAR(counts[2] / double{kDraws}, 0.10, 0.015);
    EXPECT_NEAR(counts[1] / double{kDraws}, 0.50, 0.015);
    EXPECT_NEAR(counts[0] / double{kDraws}, 0.40, 0.015);
    EXPECT_EQ(Director().GetFigures().motionVoices, counts[1] + counts[2]);
}

} // namespace
