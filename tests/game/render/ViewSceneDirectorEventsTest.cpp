// The director's event ring and its drain onto the views: what is kept and dropped, which
// view an event acts on, what is skipped, and the lifecycle's refusal of posts.
#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionWorld.h"
#include "game/battle/BattleEnv.h"
#include "game/ui/prim/ScreenFade.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/render/PostEffectManager.h"
#include "game/render/ViewSceneDirector.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Unit 7 belongs to army slot 3, whose flags exclude it from the scenes.
// Unit 9 is the marked target of army slot 4 (second flag word bit 6): its fall plays
// the longer finish.
class ExcludingWorld final : public IActionWorld {
public:
    std::uint32_t GetArmySlotOfUnit(std::uint32_t unit) const override {
        return unit == 7 ? 3u : unit == 9 ? 4u : 536u;
    }
    bool GetArmyFlags(std::uint32_t slot, std::uint64_t* flags) const override {
        *flags = slot == 3 ? (1u << 5) : 0u;
        return slot == 3;
    }
    bool GetArmySecondFlags(std::uint32_t slot, std::uint32_t* flags) const override {
        *flags = slot == 4 ? (1u << 6) : 0u;
        return slot == 4;
    }
};

class ViewSceneDirectorEvents : public ::testing::Test {
protected:
    static constexpr std::size_t kHeapSize = 4u << 20;
    void SetUp() override {
        m_heap = std::aligned_alloc(64, kHeapSize);
        ASSERT_TRUE(SystemHeap::Instance().Initialize(m_heap, kHeapSize));
        SetActionWorld(&m_world);
        CViewSceneDirector::Create();
        Director().Initialize();
    }
    void TearDown() override {
        CViewSceneDirector::Destroy();
        SetActionWorld(nullptr);
        SystemHeap::Reset();
        std::free(m_heap);
    }
    static CViewSceneDirector& Director() { return *CViewSceneDirector::GetInstance(); }
    // A status with an actor (never read through, only asked whether there is one).
    void MakeStatus(CVeskModuleStatusBase& status, std::int32_t id, std::uint64_t state = 0) {
        status.SetIdentity(reinterpret_cast<CVeskDataBase*>(&m_actorStandIn), 1, id, 0);
        status.SetState(state);
    }
    void* m_heap = nullptr;
    ExcludingWorld m_world;
    alignas(16) unsigned char m_actorStandIn[16] = {};
};

TEST_F(ViewSceneDirectorEvents, TheRingKeeps4108EventsDropsTheNextAndTakesAFullRingAgainAfterADrain) {
    for (int round = 0; round < 2; ++round) {
        for (std::uint32_t i = 0; i < CViewSceneDirector::kRingCapacity; ++i)
            ASSERT_TRUE(Director().PostEvent(nullptr, nullptr, 8)) << i;
        EXPECT_FALSE(Director().PostEvent(nullptr, nullptr, 8)) << "the 4109th";
        Director().ProcessEvents();
        EXPECT_EQ(Director().GetPendingEvents(), 0u);
    }
    EXPECT_EQ(Director().GetFigures().posted, 2u * CViewSceneDirector::kRingCapacity);
    EXPECT_EQ(Director().GetFigures().dropped, 2u);
}

TEST_F(ViewSceneDirectorEvents, PostsAreRefusedBeforeInitialiseAndAfterTerminate) {
    Director().Terminate();
    EXPECT_FALSE(Director().PostEvent(nullptr, nullptr, 11));
    Director().ProcessEvents(); // nothing to drain, no array
    EXPECT_FALSE(Director().IsRumbling(0));
    Director().Initialize();
    EXPECT_TRUE(Director().PostEvent(nullptr, nullptr, 11));
}

TEST_F(ViewSceneDirectorEvents, AnEventActsOnTheViewOfItsSourcesPlayerBitAndUnknownKindsDoNothing) {
    CVeskModuleStatusBase second, first;
    MakeStatus(second, 20, 1u << 1);
    MakeStatus(first, 21, 1u << 0);
    for (const std::uint32_t kind : {0u, 8u, 10u, 13u, 0xFFFFFFFFu}) Director().PostEvent(&second, nullptr, kind);
    Director().ProcessEvents();
    EXPECT_EQ(Director().GetPendingEvents(), 0u) << "taken off the ring";
    EXPECT_FALSE(Director().HasFinishActor(0));
    EXPECT_FALSE(Director().HasFinishActor(1));
    EXPECT_FALSE(Director().IsRumbling(1));

    Director().PostEvent(&second, nullptr, CViewSceneDirector::kFinish);
    Director().PostEvent(&first, nullptr, CViewSceneDirector::kRumbleStart);
    Director().ProcessEvents();
    EXPECT_EQ(Director().GetFinishActor(1), &second);
    EXPECT_FALSE(Director().HasFinishActor(0));
    EXPECT_TRUE(Director().IsRumbling(0)) << "player 1's bit alone is view 0";
    EXPECT_FALSE(Director().IsRumbling(1));

    // The elevator posts without a source: view 0.
    Director().PostEvent(nullptr, nullptr, CViewSceneDirector::kRumbleStop);
    Director().ProcessEvents();
    EXPECT_FALSE(Director().IsRumbling(0));
}

TEST_F(ViewSceneDirectorEvents, EventsOfRemovedActorlessOrExcludedSourcesAreSkipped) {
    CVeskModuleStatusBase removing, actorless, excluded, kept;
    MakeStatus(removing, 1, 1u << 2);
    actorless.SetIdentity(nullptr, 1, 2, 0);
    MakeStatus(excluded, 7);
    MakeStatus(kept, 8);
    for (CVeskModuleStatusBase* s : {&removing, &actorless, &excluded, &kept})
        Director().PostEvent(s, nullptr, CViewSceneDirector::kFinish);
    Director().ProcessEvents();
    EXPECT_EQ(Director().GetFinishActor(0), &kept);
    EXPECT_EQ(Director().GetFigures().skipped, 3u);
}

TEST_F(ViewSceneDirectorEvents, ForgetActorAndResetClearTheSlotsAndResetEmptiesTheRing) {
    CVeskModuleStatusBase a, b;
    MakeStatus(a, 30);
    MakeStatus(b, 31, 1u << 1);
    Director().PostEvent(&a, nullptr, CViewSceneDirector::kFinish);
    Director().PostEvent(&b, nullptr, CViewSceneDirector::kFinish);
    Director().ProcessEvents();
    Director().ForgetActor(30);
    EXPECT_FALSE(Director().HasFinishActor(0));
    EXPECT_EQ(Director().GetFinishActor(1), &b);

    Director().PostEvent(nullptr, nullptr, CViewSceneDirector::kRumbleStart);
    Director().Reset();
    EXPECT_EQ(Director().GetPendingEvents(), 0u);
    EXPECT_FALSE(Director().HasFinishActor(1));
    Director().ProcessEvents();
    EXPECT_FALSE(Director().IsRumbling(0)) << "the reset's ring held nothing";
}

TEST_F(ViewSceneDirectorEvents, TheRumbleStartsOnceAndEndsWhenTheFlagClears) {
    Director().PostEvent(nullptr, nullptr, CViewSceneDirector::kRumbleStart);
    Director().ProcessEvents();
    for (int step = 0; step < 3; ++step) Director().RecordView(0);
    Director().PostEvent(nullptr, nullptr, CViewSceneDirector::kRumbleStop);
    Director().ProcessEvents();
    Director().RecordView(0);
    Director().RecordView(0);
    EXPECT_EQ(Director().GetFigures().rumbleStarts, 1u);
    // No sound service answers here, so no handle comes back: the loop is still asked for
    // only once in the three rumbling steps, not again in each.
    EXPECT_EQ(Director().GetFigures().rumbleSounds, 1u);
    EXPECT_FALSE(Director().IsRumbling(0));
    // A second rumble asks for its own loop.
    Director().PostEvent(nullptr, nullptr, CViewSceneDirector::kRumbleStart);
    Director().ProcessEvents();
    Director().RecordView(0);
    Director().RecordView(0);
    EXPECT_EQ(Director().GetFigures().rumbleStarts, 2u);
    EXPECT_EQ(Director().GetFigures().rumbleSounds, 2u);
}

TEST_F(ViewSceneDirectorEvents, SixThreadsPostWhileTheDrainWaitsForThem) {
    constexpr std::uint32_t kPerThread = 600;
    std::vector<std::thread> posters;
    for (int t = 0; t < 6; ++t)
        posters.emplace_back([] {
            for (std::uint32_t i = 0; i < kPerThread; ++i) Director().PostEvent(nullptr, nullptr, 10);
        });
    for (std::thread& p : posters) p.join();
    EXPECT_EQ(Director().GetPendingEvents(), 6u * kPerThread);
    Director().ProcessEvents();
    EXPECT_EQ(Director().GetFigures().byKind[10], 6u * kPerThread);
}

} // namespace

namespace {

// Steps the finish as the battle does: the drain, then the next frame's time scale.
std::uint32_t StepUntilIdle(CViewSceneDirector& director, std::vector<std::uint32_t>* states) {
    std::uint32_t steps = 0;
    do {
        director.ProcessEvents();
        SwapTimeState();
        states->push_back(director.GetFinishState(0));
    } while (director.GetFinishState(0) != 0 && ++steps < 10000);
    return steps;
}

TEST_F(ViewSceneDirectorEvents, AnOrdinaryFinishDimsAndSlowsThroughStatesOneToFourInTenTicks) {
    ResetTimeState();
    CScreenFade* fade = CScreenFade::Create();
    ASSERT_NE(fade, nullptr);
    CVeskModuleStatusBase defeated;
    MakeStatus(defeated, 40);
    Director().PostEvent(&defeated, nullptr, CViewSceneDirector::kFinish);
    std::vector<std::uint32_t> states;
    StepUntilIdle(Director(), &states);
    // Each state once, in order, and the dimmed screen's limit given back.
    std::vector<std::uint32_t> order;
    for (const std::uint32_t s : states)
        if (order.empty() || order.back() != s) order.push_back(s);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{2, 3, 4, 0}));
    EXPECT_EQ(fade->GetMaxAlphaA(), 255u);
    // Ticks from the start: state 3 at 4, state 4 at 6 (at half speed); the frozen
    // state's first frame still runs at the half speed before it (to 7), and the last
    // three ticks take 120 frames at 0.025.
    EXPECT_GE(Director().GetFinishTimer(0), 10.0f);
    EXPECT_LT(Director().GetFinishTimer(0), 10.1f);
    const auto frozen = std::count(states.begin(), states.end(), 4u);
    EXPECT_NEAR(static_cast<double>(frozen), 122.0, 2.0);
    EXPECT_EQ(Director().GetFigures().finishes, 1u);
    CScreenFade::Destroy();
    ResetTimeState();
}

TEST_F(ViewSceneDirectorEvents, TheBattlesEndBitsStopTheFinishAndGiveTheDimmedScreenBack) {
    ResetTimeState();
    CScreenFade* fade = CScreenFade::Create();
    CBattleEnv::Create();
    CVeskModuleStatusBase defeated;
    MakeStatus(defeated, 41);
    Director().PostEvent(&defeated, nullptr, CViewSceneDirector::kFinish);
    while (Director().GetFinishState(0) != 3) {
        Director().ProcessEvents();
        SwapTimeState();
    }
    EXPECT_EQ(fade->GetMaxAlphaA(), 220u) << "dimmed";
    CBattleEnv::GetInstance()->SetFlags(1ull << 19);
    Director().ProcessEvents();
    EXPECT_EQ(Director().GetFinishState(0), 0u);
    EXPECT_EQ(fade->GetMaxAlphaA(), 255u);
    CBattleEnv::Destroy();
    CScreenFade::Destroy();
    ResetTimeState();
}

// The finish holds a full blur on the screen's centre through its dimmed and frozen
// states and lets it go after them: the radial blur technique of the view's final
// package, its spot at the middle of the screen whatever the resolution.
TEST_F(ViewSceneDirectorEvents, TheFinishBlursTheScreensCentreUntilItsCameraPhase) {
    ResetTimeState();
    CPostEffectManager* post = CreatePostEffectManager();
    ASSERT_NE(post, nullptr);
    const SPostEffectViewRecord& record = post->Pfx().PendingRecord(0);
    struct Case {
        std::int32_t unit;
        std::uint32_t lastState; // the state the finish leaves the blur in
    };
    for (const Case c : {Case{40, 0}, Case{9, 8}}) {
        SCOPED_TRACE(c.unit);
        CVeskModuleStatusBase defeated;
        MakeStatus(defeated, c.unit);
        Director().PostEvent(&defeated, nullptr, CViewSceneDirector::kFinish);
        std::uint32_t blurred = 0, steps = 0;
        do {
            Director().ProcessEvents();
            Director().RecordView(0);
            const std::uint32_t state = Director().GetFinishState(0);
            const bool blur = state != 0 && state < 6;
            EXPECT_EQ(record.technique[0], blur ? 1 : 0) << "state " << state;
            EXPECT_FLOAT_EQ(record.slots[0].blurWeight, blur ? 1.0f : 0.0f) << "state " << state;
            if (blur) {
                EXPECT_FLOAT_EQ(record.slots[0].blurSpotUV[0], 0.5f);
                EXPECT_FLOAT_EQ(record.slots[0].blurSpotUV[1], 0.5f);
                EXPECT_FLOAT_EQ(record.slots[0].velocityScale[0], 0.005f);
                ++blurred;
            }
            SwapTimeState();
        } while (Director().GetFinishState(0) != c.lastState && ++steps < 1000);
        EXPECT_GT(blurred, 100u) << "the frozen moment is blurred";
        Director().RecordView(0);
        EXPECT_EQ(record.technique[0], 0);
        EXPECT_FLOAT_EQ(record.slots[0].blurWeight, 0.0f);
    }
    // Past its frozen moment the marked unit's finish waits for its cameras, unblurred;
    // the battle's reset switches the blur off.
    EXPECT_EQ(Director().GetFinishState(0), 8u);
    EXPECT_GT(Director().GetFigures().blurredFrames, 200u);
    post->Pfx().SetTechnique(0, 1, 0);
    Director().Reset();
    EXPECT_EQ(record.technique[0], 0);
    DestroyPostEffectManager();
    ResetTimeState();
}

} // namespace
