// The story mode's stand-in for the battle scene runs the action system's scene: one
// action frame per frame step, over a scene initialised at its start and reset at its
// end, with nothing left behind.
#include "AppFixture.h"
#include "StoryThenQuit.h"
#include "game/action/core/ActionSystem.h"
#include "game/app/BattleSceneStandIn.h"
#include "game/app/Flows.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/battle/BattlePhysics.h"
#include "engine/physics/CollisionContext.h"
#include "game/ui/UIPlayLog.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/FrameStep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<std::string> g_actionCalls;
void RecordActionCall(const char* call) {
    if (std::strcmp(call, "CVeskModelSystem::BeginFrame") == 0 || std::strcmp(call, "CVeskPairManager::SetupPool") == 0 ||
        std::strcmp(call, "CVeskPairManager::Reset") == 0) {
        g_actionCalls.push_back(call);
    }
}

class BattleStandInTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        CUIPlayLog::Create();
    }
    void TearDown() override {
        CUIPlayLog::Destroy();
        SetGameflowFactory(nullptr);
        SetActionServiceTrace(nullptr);
        CMain::Instance()->SetQuitFlag(0);
        AppFixture::TearDown();
    }
};

TEST_F(BattleStandInTest, TheStoryModeRunsOneActionFramePerStep) {
    SetFrameStep(1);
    CPrimDrawList::Create();
    const std::uint64_t usedBefore = HeapUsed();
    g_actionCalls.clear();
    SetActionServiceTrace(&RecordActionCall);
    SetGameflowFactory(StoryThenQuit);
    CMain::Instance()->RunFlows();
    SetActionServiceTrace(nullptr);

    std::vector<std::string> expected{"CVeskPairManager::SetupPool"};
    for (std::uint32_t step = 0; step < kPlaceholderFrameSteps; ++step) expected.push_back("CVeskModelSystem::BeginFrame");
    expected.push_back("CVeskPairManager::Reset");
    EXPECT_EQ(g_actionCalls, expected);
    // The stand-in's two units stand 100 apart inside each other's body reach; their
    // bodies live in the collision world, which start-up did not make here, so no
    // contact moved them (the next test pushes them apart over the world).
    EXPECT_EQ(GetLastStandInSeparation(), 100.0f);
    // Without the data's test battle no unit type stands ready: nothing spawns.
    EXPECT_EQ(GetLastStandInUnitLife().spawned, 0);
    // The scene made its own action system (start-up did not run) and took it down.
    EXPECT_EQ(GetActionSystem(), nullptr);
    EXPECT_EQ(HeapUsed(), usedBefore);
    CPrimDrawList::Destroy();
}

TEST_F(BattleStandInTest, TheStandInRunsOnTheBattleCollisionWorld) {
    // Start-up's collision context and battle physics, which the stand-in's world wraps.
    fzgl::CCollisionContext* context = fzgl::CCollisionContext::Create(nullptr, 1, nullptr, 512, true);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(CreateBattlePhysics());
    SetFrameStep(1);
    CPrimDrawList::Create();
    SetGameflowFactory(StoryThenQuit);
    CMain::Instance()->RunFlows();
    // The units still push apart, and the floor the stand-in registered was there to be
    // cast at (its first object).
    EXPECT_GT(GetLastStandInSeparation(), 100.0f);
    // ... and only until their bodies of radius 60 no longer overlap: a push moves a unit
    // once, it does not carry it on.
    EXPECT_LE(GetLastStandInSeparation(), 121.0f);
    EXPECT_EQ(GetLastStandInGroundObject(), 0);
    // The world went with the scene.
    EXPECT_EQ(GetBattleCollisionWorld(), nullptr);
    CPrimDrawList::Destroy();
    DestroyBattlePhysics();
    fzgl::ReleaseRefLocked(context);
}

std::vector<std::string> g_drawCalls;
void RecordDrawCall(const char* call) {
    for (const char* wanted : {"LoaderBeginStage", "LoaderEndStage", "CVeskActorDrawCoordinator::DrawFrameCopyPass"}) {
        if (std::strcmp(call, wanted) == 0) g_drawCalls.push_back(call);
    }
}

TEST_F(BattleStandInTest, TheStoryModeLoadsItsActorsAndRecordsTheirPassesEachStep) {
    SetFrameStep(1);
    CPrimDrawList::Create();
    g_drawCalls.clear();
    SetActionServiceTrace(&RecordDrawCall);
    SetGameflowFactory(StoryThenQuit);
    CMain::Instance()->RunFlows();
    SetActionServiceTrace(nullptr);

    std::vector<std::string> expected{"LoaderBeginStage"};
    for (std::uint32_t step = 0; step < kPlaceholderFrameSteps; ++step) expected.push_back("CVeskActorDrawCoordinator::DrawFrameCopyPass");
    expected.push_back("LoaderEndStage");
    EXPECT_EQ(g_drawCalls, expected);
    CPrimDrawList::Destroy();
}

} // namespace
