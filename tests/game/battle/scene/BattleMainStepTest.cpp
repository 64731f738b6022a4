#include "game/battle/DamageCalc.h"
#include "game/battle/scene/EventManagers.h"
#include "game/render/RenderManager.h"
#include "game/ui/hud/Battle2D.h"
#include "tests/game/battle/scene/BattleMainFixture.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using S = CBattleMain::State;
using C = EBattleCall;

class BattleMainStepTest : public BattleMainTest {
protected:
    void ToBattle(CBattleMain& frame) {
        frame.Setup(Setup(3, 1));
        ASSERT_TRUE(StepUntil(frame, S::kBattle));
        m_recorder.Clear();
    }
};

TEST_F(BattleMainStepTest, AFullStepRunsInItsOrderWithTheAiWorkerBetweenItsKickAndItsWait) {
    CBattleMain frame(&m_host);
    ToBattle(frame);
    Step(frame);
    // The frame's own operations and the slots of later systems, as one sequence.
    const std::vector<std::string> expected = {
        "AiPreUpdate",        "BattleUpdate",         "ExhibitionActorRequest", "EventScripts",
        "ApplySorterResults", "BeginActionFrame",     "SceneDirectorEvents",    "SceneDirectorStep",
        "LightUpdate",        "ConditionOwnerSet",    "WaitEffectJobs",         "MotionPhase",
        "ModelPhase",         "CollisionPhase",       "WaitAiWorker",           "ConditionOwnerClear",
        "CollisionWorldUpdate", "PhysicsStep",        "PostCollisionPhase",     "StagePreRecord",
        "EnvironmentStep",    "ActionFrameEnd",       "SorterKick",             "HudUpdate",
        "SoundUpdate",
        "EffectRecordBegin",  "ResetActionRenderSlot", "SorterWait",            "ActionBackground",
    };
    std::vector<std::string> got;
    for (const std::string& name : m_recorder.Names()) {
        if (name == "AiUpdate" || name == "AreaPathCaches" || name == "UnitSimulation") continue;
        if (std::find(expected.begin(), expected.end(), name) != expected.end()) got.push_back(name);
    }
    EXPECT_EQ(got, expected);
    // The worker's run stands between the kick (step 8) and the wait (step 13), in its
    // own order, and never reaches the collision world or the physics.
    const std::vector<std::string> names = m_recorder.Names();
    const auto at = [&names](const char* name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
    EXPECT_LT(at("ConditionOwnerSet"), at("AiUpdate"));
    EXPECT_LT(at("AiUpdate"), at("AreaPathCaches"));
    EXPECT_LT(at("AreaPathCaches"), at("UnitSimulation"));
    EXPECT_LT(at("UnitSimulation"), at("ConditionOwnerClear"));
    EXPECT_LT(at("WaitAiWorker"), at("ConditionOwnerClear"));
    EXPECT_LT(at("ConditionOwnerSet"), at("MotionPhase"));
    EXPECT_LT(at("CollisionPhase"), at("ConditionOwnerClear"));
    EXPECT_EQ(m_recorder.Count(EBattleStep::kAiUpdate), 1u);
    frame.Finish();
}

// The hits of a step read player 0's node as the step took it at its start: a value
// left from an earlier step (or battle) is replaced, here by "no actor, no shield".
TEST_F(BattleMainStepTest, EveryFullStepTakesPlayerZerosShieldingNodeAnew) {
    CBattleMain frame(&m_host);
    ToBattle(frame);
    SetPlayerNodeShieldsUnits(true);
    Step(frame);
    EXPECT_FALSE(DoesPlayerNodeShieldUnits());
    frame.Finish();
}

TEST_F(BattleMainStepTest, TheReducedStepOfAPreBattleEventLeavesOutTheWorldActorsAndAi) {
    m_recorder.Answer(EBattleQuery::kTownTriggerKind2, true);
    CBattleMain frame(&m_host);
    frame.Setup(Setup(3, 1));
    ASSERT_TRUE(StepUntil(frame, S::kPrepare));
    m_recorder.Clear();
    Step(frame);
    EXPECT_EQ(frame.GetState(), S::kPrepare);
    for (const EBattleStep c : {EBattleStep::kAiPreUpdate, EBattleStep::kBattleUpdate, EBattleStep::kBeginActionFrame,
                                EBattleStep::kAiUpdate, EBattleStep::kMotionPhase, EBattleStep::kCollisionPhase,
                                EBattleStep::kSorterKick})
        EXPECT_EQ(m_recorder.Count(c), 0u) << GetBattleStepName(c);
    for (const C c : {C::kActorViewRecord, C::kActorGBuffer, C::kActorOverlay, C::kDirectorLateRecord})
        EXPECT_EQ(m_recorder.Count(c), 0u) << GetBattleCallName(c);
    for (const EBattleStep c : {EBattleStep::kCollisionWorldUpdate, EBattleStep::kPhysicsStep, EBattleStep::kHudUpdate,
                                EBattleStep::kSoundUpdate})
        EXPECT_GT(m_recorder.Count(c), 0u) << GetBattleStepName(c);
    for (const C c : {C::kSceneDirectorEvents, C::kStagePreRecord, C::kStageViewRecords, C::kStageOpaque})
        EXPECT_GT(m_recorder.Count(c), 0u) << GetBattleCallName(c);
    frame.Finish();
}

TEST_F(BattleMainStepTest, AtTwentyFramesASecondTheShadowsRefreshOnEveryThirdStep) {
    CBattleMain frame(&m_host);
    ToBattle(frame);
    Step(frame);
    SetFrameStep(3);
    std::vector<bool> refresh;
    for (int i = 0; i < 6; ++i) {
        Step(frame);
        refresh.push_back(frame.GetShadowRefresh());
    }
    // Counter 3, 6, 9 > 7 -> 0, then again: once in every three steps.
    EXPECT_EQ(std::count(refresh.begin(), refresh.end(), true), 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(refresh[i], refresh[i + 3]) << i;
    frame.Finish();
}

// A draw that takes a later buffer than a refresh step's, the steps between undrawn (a
// slow draw, or a run that draws one step in several), still refreshes the maps and the
// volume once for it: drawn one step in eight at any phase against the refresh's, every
// draw after the first refreshes.
TEST_F(BattleMainStepTest, ARefreshStepLeftUndrawnIsRefreshedByTheNextDraw) {
    for (int phase = 0; phase < 8; ++phase) {
        SCOPED_TRACE(phase);
        CBattleMain frame(&m_host);
        ToBattle(frame);
        m_recorder.Clear();
        std::size_t draws = 0;
        for (int i = 0; i < 64; ++i) {
            CBackReadScheduler::Update();
            frame.Update();
            frame.PostUpdate();
            if (i % 8 != phase || !frame.DrawsWhileThreaded()) continue;
            frame.Draw();
            frame.OnAfterDraw();
            ++draws;
        }
        ASSERT_GE(draws, 6u);
        EXPECT_GE(m_recorder.Count(C::kShadowRefreshFirst), draws - 2);
        EXPECT_LE(m_recorder.Count(C::kShadowRefreshFirst), draws);
        frame.Finish();
    }
}

// The renderer's slots in one view's draw, against the renderer's frame order: shadows;
// the reflective shadow maps, the stage's first pass, the volume, the stage's second pass;
// the G-buffer (stage, actors, the stage's late part) and its end; decals, light lists,
// light volumes, effect lights with the assignment, occlusion, indirect light (the six
// lighting steps); the post effects' first stage, which the scene calls itself; the
// shading between its hand-overs, the screen target set, the reflection and its merge,
// the forward light lists (the seven composition steps); then the translucent passes.
// While bit 30 stands the maps, the volume, the stage's passes after its first and the
// translucent passes go, and the draw list's layer 5 lies over the picture before the
// composition.
TEST_F(BattleMainStepTest, AViewsDrawCallsTheRenderersPassesInTheirOrderAndBitThirtyLeavesItsOnesOut) {
    CBattleMain frame(&m_host);
    ToBattle(frame);
    const auto viewZeroDraw = [this, &frame] {
        // A step whose buffer refreshes the shadows draws every pass of the view.
        for (int i = 0; i < 16; ++i) {
            m_recorder.Clear();
            Step(frame);
            if (m_recorder.Count(C::kShadowRefreshFirst) != 0 || m_recorder.Has(C::kMovieLayer, 0)) break;
        }
        std::vector<std::string> names;
        bool inDraw = false;
        for (const SBattleCallRecord& r : m_recorder.Log()) {
            if (r.step != EBattleStep::kCount || r.view != 0) continue;
            if (r.call == C::kShadowPass) inDraw = true;
            if (!inDraw) continue;
            std::string name = GetBattleCallName(r.call);
            if (r.call == C::kLighting || r.call == C::kLightingMovieSkipped || r.call == C::kComposition ||
                r.call == C::kTranslucent || r.call == C::kActorLatePasses)
                name += " " + std::to_string(r.number);
            names.push_back(name);
            if (r.call == C::kEffectPass) break;
        }
        return names;
    };
    const std::vector<std::string> full = {
        "ShadowPass", "ShadowRefreshFirst", "StageOpaquePrePass", "ShadowRefreshSecond", "StageOpaque",
        "StageGBuffer", "ActorGBuffer", "StageGBufferLate", "GBufferEnd",
        "LightingMovieSkipped 0", "LightingMovieSkipped 1", "Lighting 0", "Lighting 1", "Lighting 2", "Lighting 3",
        "Lighting 4", "Lighting 5", "LightingMovieSkipped 2",
        "Composition 0", "Composition 1", "Composition 2", "Composition 3", "Composition 4", "Composition 5",
        "Composition 6", "Translucent 0", "Translucent 1", "Translucent 2", "Translucent 3", "Translucent 4",
        "Translucent 5", "ActorLatePasses 0", "ActorLatePasses 1", "EffectPass"};
    EXPECT_EQ(viewZeroDraw(), full);
    m_env.SetFlags(m_env.GetFlags() | (1ull << 30));
    const std::vector<std::string> movie = {
        "ShadowPass", "StageOpaquePrePass", "ActorGBuffer", "GBufferEnd",
        "Lighting 0", "Lighting 1", "Lighting 2", "Lighting 3", "Lighting 4", "Lighting 5",
        "MovieLayer", "Composition 0", "Composition 1", "Composition 2", "Composition 3", "Composition 4",
        "Composition 5", "Composition 6", "ActorLatePasses 0", "ActorLatePasses 1", "EffectPass"};
    EXPECT_EQ(viewZeroDraw(), movie);
    m_env.SetFlags(m_env.GetFlags() & ~(1ull << 30));
    frame.Finish();
}

TEST_F(BattleMainStepTest, WhileAnEventRunsTheWorkerIsKickedButDoesNothing) {
    CBattleMain frame(&m_host);
    ToBattle(frame);
    m_env.RequestSetFlags(0x100000);
    Step(frame);
    m_recorder.Clear();
    Step(frame);
    EXPECT_EQ(m_recorder.Count(EBattleStep::kConditionOwnerSet), 1u);
    EXPECT_EQ(m_recorder.Count(EBattleStep::kAiUpdate), 0u);
    EXPECT_EQ(m_recorder.Count(EBattleStep::kUnitSimulation), 0u);
    frame.Finish();
}

TEST_F(BattleMainStepTest, TheSorterMaskStopsThePreUpdateTheSorterAndTheRecordsWaitForIt) {
    CBattleMain frame(&m_host);
    ToBattle(frame);
    m_env.RequestSetFlags(1ull << 19);
    Step(frame);
    m_recorder.Clear();
    Step(frame);
    EXPECT_EQ(m_recorder.Count(EBattleStep::kAiPreUpdate), 0u);
    EXPECT_EQ(m_recorder.Count(EBattleStep::kSorterKick), 0u);
    EXPECT_EQ(m_recorder.Count(EBattleStep::kSorterWait), 0u);
    EXPECT_EQ(m_recorder.Count(EBattleStep::kAiUpdate), 1u);
    frame.Finish();
}

TEST_F(BattleMainStepTest, TheDrawReadsTheBufferTheRecordFilledAndStopsOnceTheSceneIsDimmed) {
    CBattleMain frame(&m_host);
    ToBattle(frame);
    Step(frame);
    CRenderManager* render = frame.GetRenderManager();
    ASSERT_NE(render, nullptr);
    const std::uint64_t published = render->GetPublishedFrames();
    Step(frame);
    EXPECT_EQ(render->GetPublishedFrames(), published + 1);
    EXPECT_EQ(m_recorder.Count(C::kShadowPass), 2u) << "view 0 of each drawn buffer";
    // A finished victory dims the scene: once the counter is out, nothing 3D is drawn.
    m_env.SetBattleResult(0);
    ASSERT_TRUE(StepUntil(frame, S::kEnd, 2000));
    for (int i = 0; i < 10; ++i) Step(frame);
    m_recorder.Clear();
    Step(frame);
    EXPECT_EQ(m_recorder.Count(C::kShadowPass), 0u);
    EXPECT_EQ(m_recorder.Count(C::kUiRenderState), 1u);
    EXPECT_NE(frame.GetEndSequenceFlags() & 0x10000u, 0u) << "the scene stays dimmed";
    frame.Finish();
}

// The frame loop's hand-over on real threads: a step thread steps the threaded states
// while the main thread draws the newest buffer and asks whether to take over; other
// code posts flag changes all the while. A flag never changes inside a step.
CBattleEnv* g_handOverEnv = nullptr;
std::atomic<std::uint64_t> g_flagsAtStepStart{0};
std::atomic<int> g_changedInsideStep{0};

void CheckFlagsStandStill(EBattleCall call) {
    if (call == C::kSceneDirectorEvents) g_flagsAtStepStart.store(g_handOverEnv->GetFlags());
    if (call == C::kStagePreRecord && g_handOverEnv->GetFlags() != g_flagsAtStepStart.load()) g_changedInsideStep.fetch_add(1);
}

TEST_F(BattleMainStepTest, ThreadedStepsHandOverBetweenStepsAndFlagsChangeOnlyBetweenThem) {
    CBattleMain frame(&m_host);
    ToBattle(frame);
    g_handOverEnv = &m_env;
    g_changedInsideStep = 0;
    m_recorder.onCall = &CheckFlagsStandStill;
    std::atomic<bool> stop{false};
    std::atomic<int> steps{0};
    std::thread poster([&] {
        // Pauses come and go; the pause's own update clears them again.
        for (int i = 0; !stop.load(); ++i) {
            if (i % 50 == 0) m_env.RequestSetFlags(0x20000);
            else if (i % 2 == 0) m_env.RequestSetFlags(1ull << 33);
            else m_env.RequestClearFlags(1ull << 33);
            std::this_thread::yield();
        }
    });
    int handOvers = 0;
    std::atomic<int> draws{0};
    for (int round = 0; round < 20; ++round) {
        // Threaded: the step thread runs until its end test says the next state is inline.
        std::atomic<bool> stepDone{false};
        std::thread stepper([&] {
            for (int i = 0; i < 200; ++i) {
                frame.Update();
                frame.PostUpdate();
                steps.fetch_add(1);
                if (frame.IsFinished()) break;
            }
            // On a loaded machine the step thread can run a whole round (or end it early,
            // its end test asking for the inline state) before the drawing thread is
            // scheduled: until a frame has been drawn, each round gives the drawing thread
            // (for at most five seconds) the recorded frames before it ends.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (draws.load() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            stepDone.store(true);
        });
        while (!stepDone.load()) {
            if (frame.DrawsWhileThreaded()) {
                frame.Draw();
                frame.OnAfterDraw();
                draws.fetch_add(1);
            }
            (void)frame.StepsInline(false);
            std::this_thread::yield();
        }
        stepper.join();
        if (frame.StepsInline(false)) {
            ++handOvers;
            frame.OnEnterInline();
            // Inline on this thread until a threaded state comes back.
            for (int i = 0; i < 50 && frame.StepsInline(true); ++i) Step(frame);
            frame.OnEnterThreaded();
        }
    }
    stop.store(true);
    poster.join();
    m_recorder.onCall = nullptr;
    EXPECT_GT(steps.load(), 20);
    EXPECT_GT(draws.load(), 0);
    EXPECT_GT(handOvers, 0);
    EXPECT_EQ(g_changedInsideStep.load(), 0);
    frame.Finish();
}

} // namespace

namespace {

std::uint32_t CountHudRecords(const SHudTrace& trace, SHudTrace::EStep step) {
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < trace.count; ++i) n += trace.entries[i].step == step ? 1u : 0u;
    return n;
}

} // namespace

// The HUD's 2D part is recorded by the record step, and not while the frame holds its 2D
// layer (the steps of a pause being taken): the pause's still then shows the scene alone.
TEST_F(BattleMainStepTest, TheRecordLeavesTheHudsTwoDimensionalPartOutWhileTheFrameHoldsIt) {
    CBattleMain frame(&m_host);
    ToBattle(frame);
    // Past the HUD's own start delay, after which its screen shows its parts.
    for (std::uint32_t i = 0; i <= CBattle2D::kStartDelay; ++i) Step(frame);
    SHudTrace trace;
    CBattle2D::SetTrace(&trace);
    Step(frame);
    EXPECT_GT(CountHudRecords(trace, SHudTrace::Screen), 0u) << "an ordinary step records the HUD's 2D part";
    m_env.RequestSetFlags(0x10000);
    Step(frame);
    trace.Clear();
    Step(frame);
    EXPECT_TRUE(frame.GetPauseRequestCount() > 0) << "the request stands";
    EXPECT_GT(CountHudRecords(trace, SHudTrace::Update), 0u) << "the HUD still steps";
    EXPECT_EQ(CountHudRecords(trace, SHudTrace::Screen), 0u);
    CBattle2D::SetTrace(nullptr);
    frame.Finish();
}
