// The action system's lifecycle and phases in their order, and the action time state.
#include "tests/game/action/ActorFixture.h"

#include "game/action/actions/ActionTimeState.h"
#include "game/action/core/ActionWorld.h"
#include "engine/model/ik/FbIkMatrix.h"
#include "engine/model/ik/FbIkModule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_serviceCalls;
void RecordServiceCall(const char* call) { g_serviceCalls.push_back(call); }

// Unlike a fixture that starts the system itself, this one installs the trace first and leaves
// InitActionSystem to each test, so the start-up calls can be checked too.
class ActionLifecycleTest : public ActionSystemTest {
protected:
    void SetUp() override {
        ActionSystemTest::SetUp();
        g_serviceCalls.clear();
        SetActionServiceTrace(&RecordServiceCall);
    }
    void TearDown() override {
        // The trace goes before the base teardown, so whatever the base shuts down is not added to
        // the list.
        SetActionServiceTrace(nullptr);
        ActionSystemTest::TearDown();
    }
    // Hands over the calls so far and leaves the list empty. Tests also call it and drop the
    // result to discard set-up calls.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(g_serviceCalls);
        return out;
    }
};

TEST_F(ActionLifecycleTest, TheSceneLifecycleCallsItsServicesInOrder) {
    CreateModelTextureRscInfo();
    CreateFamilyModelResources();
    // Drops whatever creating the two resource sets recorded, so the next list starts at
    // InitActionSystem.
    Take();
    InitActionSystem();
    EXPECT_EQ(Take(), (std::vector<std::string>{"CVeskModelSystem::Initialize", "CVeskActorDrawCoordinator::LoadShaders",
                                                "CVeskActorDrawCoordinator::CreateSharedResources",
                                                "CVeskActorDrawCoordinator::CreateParameterBlock",
                                                "CVeskPairManager::SetupPool", "CVeskFbIkSolver::Initialize",
                                                "CVeskCollideDamageManager::Init",
                                                "CVeskModelTextureRscInfoMgr::SceneSetup"}));
    ResetActionSystem();
    // Reset runs roughly backwards through the start order: the damage manager, the IK solver, the
    // pair manager and the draw coordinator come before the model system, which was started first.
    EXPECT_EQ(Take(), (std::vector<std::string>{"CVeskResourceLoader::Reset", "CVeskFamilyModelRscMgr::Reset",
                                                "CVeskDamageCollisionList::Reset", "CVeskCollideDamageManager::Reset",
                                                "CVeskFbIkSolver::Reset",
                                                "CVeskPairManager::Reset", "CVeskActorDrawCoordinator::Reset",
                                                "CVeskModelSystem::Reset"}));
    DestroyActionSystem();
    EXPECT_EQ(GetActionSystem(), nullptr);
    EXPECT_EQ(GetActionResourceLoader(), nullptr);
    // Members go in the reverse order of their construction.
    const std::vector<std::string> destroyed = Take();
    // An ASSERT, because front() and begin() + 2 below need those elements to exist.
    ASSERT_GE(destroyed.size(), 8u);
    EXPECT_EQ(destroyed.front(), "CVeskResourceLoader::DestroyMembers");
    // The offset of 2 skips the loader entry checked above and the one after it, which is left
    // unchecked; the rest must match in full.
    EXPECT_EQ(std::vector<std::string>(destroyed.begin() + 2, destroyed.end()),
              (std::vector<std::string>{"~CVeskCollideDamageManager", "~CVeskDamageCollisionList",
                                        "~CVeskFbIkSolver", "~CVeskActorDrawCoordinator", "~CVeskModelSystem",
                                        "CVeskModelResourceCache(small)", "CVeskModelResourceCache"}));
    // The family resources were created apart from the action system and outlive it, so they need
    // their own destroy call.
    EXPECT_TRUE(HasFamilyModelResources());
    DestroyModelTextureRscInfo();
    DestroyFamilyModelResources();
    EXPECT_FALSE(HasFamilyModelResources());
    EXPECT_EQ(GetModelTextureRscInfo(), nullptr);
}

TEST_F(ActionLifecycleTest, TheFbIkSolverLendsTheEngineItsArenaUntilReset) {
    InitActionSystem();
    fzgl::IMemoryAllocator* arena = GetActionSystem()->m_fbIkSolver.GetEngineAllocator();
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(fzgl::FbIkWorkAllocator(), arena);
    // An IK matrix taken now comes from the arena and goes back to it.
    const std::uint64_t before = arena->GetLargestFreeBlock();
    {
        // The inner scope ends the matrix's life before the next check, since its destructor is
        // what gives the memory back.
        fzgl::CFbIkMatrix m;
        ASSERT_TRUE(m.Resize(8, 8));
        EXPECT_LT(arena->GetLargestFreeBlock(), before);
    }
    EXPECT_EQ(arena->GetLargestFreeBlock(), before);
    ResetActionSystem();
    // After the reset the solver has no arena, and the engine must not keep pointing at the old
    // one. From here on the old pointer is just compared, not followed.
    EXPECT_EQ(GetActionSystem()->m_fbIkSolver.GetEngineAllocator(), nullptr);
    EXPECT_NE(fzgl::FbIkWorkAllocator(), arena);
    // A second start lends a fresh arena.
    InitActionSystem();
    // Compared with the solver's current arena and not with the old address, which a new
    // allocation may happen to reuse.
    EXPECT_EQ(fzgl::FbIkWorkAllocator(), GetActionSystem()->m_fbIkSolver.GetEngineAllocator());
}

TEST_F(ActionLifecycleTest, AFrameRunsItsPhasesInOrder) {
    InitActionSystem();
    MakeUnit(0, 0);
    // Drops the calls from start-up and from making the unit, so the list holds one frame and
    // nothing else.
    Take();
    RunAllActionPhases();
    // Poses and collision each run in four levels. FinishPoses, DispatchHierarchy and
    // CaptureHairSimulations appear twice, in the model phase and again after collision.
    // RunAllActionPhases must keep this order, as the lists are compared element by element.
    EXPECT_EQ(Take(),
              (std::vector<std::string>{
                  "CVeskModelSystem::BeginFrame", "CVeskCollideDamageManager::Update", "CVeskPairManager::BeginFrame",
                  "PairPass0", "PairPass1", "PairPass2", "PairPass3",
                  // motion
                  "CVeskPairManager::RunPoseLevel", "CVeskPairManager::RunPoseLevel", "CVeskPairManager::RunPoseLevel",
                  "CVeskPairManager::RunPoseLevel", "CVeskPairManager::RunAfterMotion", "CVeskModelSystem::DispatchModelObjects0",
                  // model
                  "CVeskModelSystem::FinishPoses", "CVeskPairManager::RunAfterModelTransform",
                  "CVeskModelSystem::DispatchHierarchy", "CVeskModelSystem::CaptureHairSimulations",
                  "CVeskPairManager::RunModelPhaseEnd",
                  // collision
                  "CVeskPairManager::RunCollisionLevel", "CVeskPairManager::RunCollisionLevel", "CVeskPairManager::RunCollisionLevel",
                  "CVeskPairManager::RunCollisionLevel",
                  // post-collision
                  "CVeskDamageCollisionList::Step", "CVeskCollideDamageManager::Step", "CVeskModelSystem::DispatchModelObjects1", "CVeskModelSystem::FinishPoses",
                  "CVeskModelSystem::DispatchHierarchy", "CVeskModelSystem::CaptureHairSimulations",
                  // end
                  "CVeskPairManager::RunEndFrame", "CVeskPairManager::MarkAllFrameDone"}));
    EXPECT_EQ(GetTimeStateFrameCount(), 1u);
    // The frame list must be empty again at the end, or its entries would carry over into the next
    // frame.
    EXPECT_EQ(GetActionSystem()->m_modelSystem.GetFrameListCount(), 0u);
}

TEST_F(ActionLifecycleTest, ClearingEmptiesTheSceneAndAResetOneIsUsableAgain) {
    InitActionSystem();
    // Ten live actors and one waiting spawn request are set up, so ClearAllActors has to empty
    // both the actor list and the queue.
    for (std::int32_t id = 0; id < 10; ++id) MakeUnit(0, id);
    S_VESK_SPAWN_REQUEST shot;
    shot.kind = 47;
    shot.id = GetActionSystem()->m_actors.AllocateActorId(47);
    // The request goes into queue 0, the same one whose count is checked below; no phase runs in
    // between that could use it up.
    GetActionSystem()->m_actors.QueueSpawnRequest(shot, 0);
    ClearAllActors();
    EXPECT_EQ(GetActionSystem()->m_actors.CountActors(), 0u);
    EXPECT_EQ(GetActionSystem()->m_actors.GetSpawnCount(0), 0u);
    // Reset with live actors: their memory goes with the pools and nothing leaks.
    MakeUnit(0, 1);
    ResetActionSystem();
    InitActionSystem();
    // The same kind and id as before the reset must work again, so the earlier actor may not leave
    // its place taken.
    EXPECT_NE(MakeUnit(0, 1), nullptr);
}

// A world whose answers are plain fields, so a test can change the environment between calls. The
// defaults are a battle environment with setup word 1 and no mode or signal bits.
class StageWorld : public IActionWorld {
public:
    bool HasBattleEnv() const override { return hasEnv; }
    std::uint32_t GetScenarioSetupWord() const override { return setupWord; }
    std::uint8_t GetBattleEnvModeByte() const override { return mode; }
    // View 1 alone is enabled, so a 1 in the cache for that view can be traced to this answer.
    bool IsViewEnabled(std::uint32_t view) const override { return view == 1; }
    bool GetParagraphSignalWord(std::uint32_t* word) const override {
        *word = signal;
        return true;
    }
    bool hasEnv = true;
    std::uint32_t setupWord = 1;
    std::uint8_t mode = 0;
    std::uint32_t signal = 0;
};

TEST(ActionTimeState, StageFlagsFollowTheEnvironmentAndTheRequest) {
    struct Case {
        bool hasEnv;
        std::uint32_t setupWord;
        std::uint8_t mode;
        bool request;
        std::uint32_t flags;
    };
    // The flags are bit sums: 0x11 is bits 0 and 4, 0x0A is bits 1 and 3, 0x04 is bit 2. In the
    // second and third rows the mode byte wins over the request, so bit 2 stays clear. The last
    // two rows differ in the request alone, which turns 0x01 into 0x04.
    const Case cases[] = {
        {true, 1, 0x00, true, 0x04},  // the request holds: world inactive
        {true, 1, 0x08, true, 0x11},  // mode bit 3: bits 0 and 4, request dropped
        {true, 0, 0x02, true, 0x0A},  // flat scenario with mode bit 1
        {false, 0, 0x00, false, 0x01},
        {false, 0, 0x00, true, 0x04},
    };
    for (const Case& c : cases) {
        StageWorld world;
        world.hasEnv = c.hasEnv;
        world.setupWord = c.setupWord;
        world.mode = c.mode;
        SetActionWorld(&world);
        // The reset comes before the request, so nothing from the previous row carries over and
        // the new request is not wiped.
        ResetTimeState();
        if (c.request) RequestStageWorldInactive();
        BeginStageTimeState();
        EXPECT_EQ(GetActionTimeState().currentFlags, c.flags) << c.hasEnv << c.setupWord << int(c.mode);
        EXPECT_EQ(GetViewEnabledCache(1), 1);
        // The request is used up in every row, including those where it did not affect the flags.
        EXPECT_EQ(GetActionTimeState().stageWorldInactiveRequest, 0);
    }
    SetActionWorld(nullptr);
    ResetTimeState();
}

TEST(ActionTimeState, ScalesMultiplyForOneFrameAndTheClockStopsAtItsCap) {
    ResetTimeState();
    ScaleNextTimeScale(0.5f);
    ScaleNextTimeScale(0.5f);
    // Two scales of 0.5 set for the same frame multiply to 0.25. The swap makes that current and
    // starts the next frame from 1, which the second swap shows.
    SwapTimeState();
    EXPECT_FLOAT_EQ(GetActionTimeState().currentScale, 0.25f);
    SwapTimeState();
    EXPECT_FLOAT_EQ(GetActionTimeState().currentScale, 1.0f);

    // Starting half a unit below the cap makes the next frame's step reach it. The result must
    // equal the cap exactly, and a further frame must leave it there.
    GetActionTimeState().accumulatedTime = kAccumulatedTimeCap - 0.5f;
    EndFrameTimeState();
    EXPECT_EQ(GetActionTimeState().accumulatedTime, kAccumulatedTimeCap);
    EndFrameTimeState();
    EXPECT_EQ(GetActionTimeState().accumulatedTime, kAccumulatedTimeCap);
    ResetTimeState();
}

TEST(ActionTimeState, SignalBitsMirrorThePreviousFrameEnd) {
    StageWorld world;
    // 0x1FF sets bits 0 to 8, so bit 7 is on in the world's word and its false answer below comes
    // from the copy.
    world.signal = 0x1FF; // bits 7 and 8 are never copied
    SetActionWorld(&world);
    ResetTimeState();
    EndFrameTimeState();
    // The world's word changes after the frame end, but TestSignalBit reads the copy taken there,
    // so bit 3 stays set until the next EndFrameTimeState.
    world.signal = 0;
    EXPECT_TRUE(TestSignalBit(3));
    EXPECT_FALSE(TestSignalBit(7));
    EndFrameTimeState();
    EXPECT_FALSE(TestSignalBit(3));
    SetActionWorld(nullptr);
    ResetTimeState();
}

TEST(ActionModuleBase, AModuleThatOverridesNothingAnswersNeutrally) {
    CVeskModuleActionBase action;
    EXPECT_EQ(action.GetShapeType(), 0);
    EXPECT_EQ(action.GetShapeRadius(), 10.0f);
    EXPECT_EQ(action.GetShapeHeight(), 10.0f);
    EXPECT_EQ(action.GetShapeDepth(), 10.0f);
    EXPECT_EQ(action.GetScalePercent(), 100);
    Vector4 forward;
    action.GetForward(&forward);
    // The default forward is +z, the same direction as yaw 0.
    EXPECT_EQ(forward.z, 1.0f);
    action.m_actionClock = 12.0f;
    // A non-zero value, so the 0 at the end shows that Term cleared it.
    action.m_requestFlags = 5;
    EXPECT_EQ(action.Term(), 0);
    // The base answers -1 and not the 12 put into m_actionClock, so a module has to override this
    // to report a time.
    EXPECT_EQ(action.GetActionTime(), -1.0f);
    EXPECT_EQ(action.m_requestFlags, 0u);
}

} // namespace
