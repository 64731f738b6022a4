// The small actions over their real compositions: the after-image fade, the ruler
// stone, the cursor marker, the crowd unit and the curve flights.
#include "game/action/actions/ActionModules.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorManager.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/FieldSpawning.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/data/GameParameterBlocks.h"
#include "source/system/FrameStep.h"
#include "tests/game/action/ActorFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Stone records and armies as a test sets them; no battle until it says so.
class SmallActionsWorld : public IActionWorld {
public:
    // Outside a battle, or from index 32 up, the answer is false and both outputs stay unwritten,
    // so a caller must test the result first.
    bool GetRulerStoneRecord(std::uint32_t index, std::int32_t* active, std::uint8_t* spawned) const override {
        if (!battle || index >= 32) return false;
        *active = stoneActive[index];
        *spawned = stoneSpawned[index];
        return true;
    }
    // Has no range check of its own: the index must be below 32.
    void ClearRulerStoneSpawned(std::uint32_t index) override { stoneSpawned[index] = 0; }
    bool GetArmyFlags(std::uint32_t slot, std::uint64_t* flags) const override {
        if (!battle || slot >= 536) return false;
        *flags = armyFlags;
        return true;
    }
    std::int32_t GetArmySide(std::uint32_t) const override { return armySide; }
    // Writes the position even when it answers false; the result alone tells whether a battle is
    // running.
    bool GetArmyPosition(std::uint32_t, Vector4* position) const override {
        *position = armyPosition;
        return battle;
    }
    void StartArmyRealTimeUpdate(std::uint32_t slot) override { realTimeStarts.push_back(slot); }
    // Crowd 0 is the only one that exists here; the state's other fields keep whatever the caller
    // put in them.
    bool GetMob(std::uint32_t index, SMobState* state) const override {
        if (index != 0) return false;
        state->jointCount = 2;
        state->crowdTypeId = 200; // past the crowd types: no node set
        return true;
    }

    bool battle = false;
    std::int32_t stoneActive[32] = {};
    std::uint8_t stoneSpawned[32] = {};
    std::uint64_t armyFlags = 1;
    std::int32_t armySide = 0;
    Vector4 armyPosition = {0.0f, 0.0f, 1000.0f, 1.0f};
    std::vector<std::uint32_t> realTimeStarts;
};

class SmallActionsTest : public ActionSystemTest {
protected:
    // The parameter blocks are created anew for each test, so a value written through m_common
    // does not leak into the next one. The world is attached last, over an action system that is
    // already initialised.
    void SetUp() override {
        ActionSystemTest::SetUp();
        InitActionSystem();
        SetFrameStep(1);
        GameParameterBlocks::Create();
        // The block is handed out read-only; the cast lets a test write the figures the actions
        // read.
        m_common = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(2));
        SetActionWorld(&m_world);
    }
    // Detaches the world before the fixture that owns it goes away, and puts the frame step back
    // to 1, since the fade test leaves it at 2.
    void TearDown() override {
        SetActionWorld(nullptr);
        Actors().ClearRequests();
        GameParameterBlocks::Destroy();
        SetFrameStep(1);
        ActionSystemTest::TearDown();
    }
    // Takes the request by value, so the caller's copy keeps its own kind and id. Both fields are
    // overwritten here, and a value set for them beforehand is lost.
    CVeskDataBase* Make(std::int32_t kind, S_VESK_SPAWN_REQUEST request) {
        request.kind = kind;
        request.id = Actors().AllocateActorId(kind);
        return Actors().CreateFromSpawnRequest(request);
    }
    CVeskDataBase* Make(std::int32_t kind) { return Make(kind, S_VESK_SPAWN_REQUEST{}); }
    // The one cursor, made at once as the head-up display makes it.
    static CVeskDataBase* MakeCursor() {
        // The spawn call's result is not used; the cursor is fetched afterwards by its fixed actor
        // id.
        SpawnCursorAt({0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f});
        return GetActorById(1092);
    }
    static bool Removed(const CVeskDataBase* actor) {
        return actor->GetStatusModule()->TestState(actorstate::kRemoved);
    }
    std::uint32_t Releases() const { return GetActionSystem()->m_pairs.GetReleaseCount(0); }

    std::int32_t* m_common = nullptr;
    SmallActionsWorld m_world;
};

// --- the after-image fade ---

TEST_F(SmallActionsTest, FadeLengthIsCountedInUpdatesAndDownByTheActionStep) {
    struct Case {
        std::int32_t ms;
        std::uint32_t frameStep;
        std::uint32_t length;
    };
    // 1000 ms: 60 updates at step 1, 30 at step 2; 16 ms: 0.96 frames, so none.
    for (const Case c : {Case{1000, 1, 60}, Case{1000, 2, 30}, Case{16, 1, 0}, Case{1000, 0, 60}}) {
        m_common[209] = c.ms;
        // A frame step of 0 gives the same 60 as a step of 1, so a zero step neither divides by
        // zero nor lengthens the fade.
        SetFrameStep(c.frameStep);
        EXPECT_EQ(CVeskModuleActionFade::FadeLength(), c.length) << c.ms << " " << c.frameStep;
    }
    SetFrameStep(2);
    m_common[209] = 1000;
    // The duration and the frame step are set before this, because the remaining time is already
    // 30 right after creation.
    CVeskDataBase* image = Make(34);
    auto& fade = static_cast<CVeskModuleActionFade&>(*image->GetActionModule());
    EXPECT_FLOAT_EQ(fade.GetRemaining(), 30.0f);
    // At a frame step of 2 each update steps 2 frames: gone after 15 updates.
    std::int32_t updates = 0;
    // The limit of 100 keeps a fade that never ends from hanging the test.
    while (!Removed(image) && updates < 100) {
        fade.UpdateEarlyC();
        // The pass that notices the end is left before the counter moves, so it is not counted as
        // an update.
        if (Removed(image)) break;
        fade.AdvanceTime(2.0f);
        fade.Update(0);
        const float alpha = fade.GetScaleVector(1).w;
        EXPECT_GE(alpha, 0.0f);
        EXPECT_LE(alpha, 1.0f);
        fade.UpdateFromMotion(nullptr);
        ++updates;
    }
    // 30 frames counted down by 2 a pass make 15 passes.
    EXPECT_EQ(updates, 15);
    EXPECT_EQ(Releases(), 1u);
}

TEST_F(SmallActionsTest, FadeAlphaFallsLinearlyAndAZeroLengthEndsAtOnce) {
    m_common[209] = 1000;
    CVeskDataBase* image = Make(34);
    auto& fade = static_cast<CVeskModuleActionFade&>(*image->GetActionModule());
    fade.Update(0);
    EXPECT_FLOAT_EQ(fade.GetScaleVector(0).w, 1.0f);
    // The countdown sits in UpdateFromMotion; Update only turns what remains into alpha. After 15
    // of 60 frames that is 45 / 60 = 0.75.
    for (int i = 0; i < 15; ++i) fade.UpdateFromMotion(nullptr);
    fade.Update(0);
    EXPECT_FLOAT_EQ(fade.GetScaleVector(0).w, 0.75f);
    // The fade goes through w alone; x keeps its full scale.
    EXPECT_FLOAT_EQ(fade.GetScaleVector(1).x, 1.0f);

    m_common[209] = 16;
    CVeskDataBase* brief = Make(34);
    // 16 ms gives a length of 0, so the first early update already removes the actor, before any
    // alpha is worked out.
    brief->GetActionModule()->UpdateEarlyC();
    EXPECT_TRUE(Removed(brief));
}

// --- the ruler stone ---

TEST_F(SmallActionsTest, StoneLivesByItsRecordAndFreesTheRecordWhenItEnds) {
    struct Case {
        bool battle;
        std::int8_t index;
        std::int32_t active;
        std::uint8_t spawned;
        bool ends;
    };
    // In a battle a stone lives on when its record is active, and also when it is neither active
    // nor spawned. It ends when the record is spawned but no longer active. It also ends when the
    // record cannot be read, either because index 32 is past the last one or because there is no
    // battle.
    const Case cases[] = {
        {true, 3, 1, 1, false}, {true, 3, 0, 0, false}, {true, 3, 0, 1, true},
        {true, 32, 1, 1, true}, {false, 3, 1, 1, true},
    };
    for (const Case& c : cases) {
        m_world.battle = c.battle;
        m_world.stoneActive[3] = c.active;
        m_world.stoneSpawned[3] = c.spawned;
        S_VESK_SPAWN_REQUEST request;
        request.kind74Value = c.index;
        CVeskDataBase* stone = Make(74, request);
        ASSERT_NE(stone, nullptr);
        stone->GetActionModule()->UpdateFromMotion(nullptr);
        EXPECT_EQ(Removed(stone), c.ends) << int(c.index) << " " << c.active << " " << int(c.spawned);
        // The other rows never reach record 3, so its flag says nothing about them. Here an ending
        // stone must have cleared it and a living one must have left it alone.
        if (c.battle && c.index == 3) {
            EXPECT_EQ(m_world.stoneSpawned[3], c.ends ? 0 : c.spawned);
        }
    }
}

TEST_F(SmallActionsTest, StoneTurnsADegreeAFrameAndRisesOnceATurn) {
    // No battle is set, and a stone without a record ends in UpdateFromMotion, so this test drives
    // the position and collision calls alone.
    CVeskDataBase* stone = Make(74);
    CVeskModuleActionBase* action = stone->GetActionModule();
    CVeskModulePositionBase* p = stone->GetPositionModule();
    action->UpdatePositionPost(p);
    EXPECT_FLOAT_EQ(p->GetPosition().y, 200.0f); // yaw 0: the lowest point
    for (int i = 0; i < 90; ++i) action->UpdatePositionPre(p);
    EXPECT_NEAR(p->m_rotation.y, 1.5707964f, 1e-4f);
    action->UpdatePositionPost(p);
    // The height follows the sine of half the yaw: at 90 degrees it is 200 + 20 * sin(45 degrees),
    // about 214.1. Half the yaw runs from 0 to 180 degrees in a turn, which gives one rise and one
    // fall.
    EXPECT_NEAR(p->GetPosition().y, 200.0f + 20.0f * std::sin(0.7853982f), 1e-3f);
    for (int i = 0; i < 270; ++i) action->UpdatePositionPre(p);
    // Hundreds of one-degree float additions leave a small error, hence the wider tolerance and
    // the absolute value.
    EXPECT_NEAR(std::fabs(p->m_rotation.y), 0.0f, 1e-3f); // a full turn in 360 frames

    CVeskModuleCollisionBase* collision = stone->GetCollisionModule();
    // Cleared so that bit 0x80 can only come from the call below.
    collision->m_flags = 0;
    action->UpdateCollision(collision);
    EXPECT_EQ(collision->m_groupMask, 152u);
    EXPECT_EQ(collision->m_flags & 0x80u, 0x80u);
    // Cleared again: the second call must not set the bit, so it is raised on the first update and
    // not on this one.
    collision->m_flags = 0;
    action->UpdateCollision(collision);
    EXPECT_EQ(collision->m_flags & 0x80u, 0u);
}

// --- the cursor ---

class CursorTestModel : public CVeskModuleModelBase {
public:
    // The cursor gives out its special ids only once its model reports an applied motion, which
    // the model it is created with does not do yet.
    bool IsMotionApplied() const override { return true; }
};

TEST_F(SmallActionsTest, CursorGlidesByTheFollowRateAndOvershootsAbove100) {
    m_common[212] = 0; // no bob
    CVeskDataBase* cursor = MakeCursor();
    ASSERT_NE(cursor, nullptr);
    auto& status = static_cast<CVeskModuleStatusCursor&>(*cursor->GetStatusModule());
    status.m_targetPoint = {100.0f, 40.0f, -200.0f, 1.0f};
    CVeskModulePositionBase* p = cursor->GetPositionModule();
    // The rate is a percentage of the distance to the target: 50 goes half way, 100 arrives, and
    // 150 runs past x = 100 to 150 and z = -200 to -300.
    for (const std::int32_t rate : {100, 150, 50}) {
        m_common[210] = rate;
        // Back to the origin for each rate, so the share is always taken of the full distance.
        p->SetPosition({0.0f, 0.0f, 0.0f, 1.0f});
        cursor->GetActionModule()->UpdatePositionPost(p);
        const float f = static_cast<float>(rate) / 100.0f;
        EXPECT_FLOAT_EQ(p->GetPosition().x, 100.0f * f) << rate;
        EXPECT_FLOAT_EQ(p->GetPosition().z, -200.0f * f) << rate;
        // The height ignores the rate and is at the target at once.
        EXPECT_FLOAT_EQ(p->GetPosition().y, 40.0f);
    }
}

TEST_F(SmallActionsTest, CursorBobsAboutTheTargetHeightAndTurnsWithinItsLimit) {
    m_common[210] = 100;
    m_common[211] = 4;  // a four-frame bob
    m_common[212] = 10; // 10 high
    m_common[220] = 100; // 10 degrees a frame
    CVeskDataBase* cursor = MakeCursor();
    auto& status = static_cast<CVeskModuleStatusCursor&>(*cursor->GetStatusModule());
    status.m_targetPoint = {0.0f, 100.0f, 0.0f, 1.0f};
    status.m_turningMode = 1;
    // One radian is far more than the 10 degrees allowed in a frame, so the first turn is cut to
    // 0.1745 radians.
    status.m_targetYaw = 1.0f;
    CVeskModuleActionBase* action = cursor->GetActionModule();
    CVeskModulePositionBase* p = cursor->GetPositionModule();
    // A four-frame sine of height 10 about 100, read at 0, 90, 180, 270 and 360 degrees.
    const float heights[] = {100.0f, 110.0f, 100.0f, 90.0f, 100.0f};
    for (const float h : heights) {
        // The position is read before UpdateFromMotion moves the phase on, so the first height is
        // the undisturbed 100.
        action->UpdatePositionPost(p);
        EXPECT_NEAR(p->GetPosition().y, h, 1e-3f);
        action->UpdateFromMotion(nullptr);
    }
    action->UpdatePositionPre(p);
    EXPECT_NEAR(p->m_rotation.y, 0.17453292f, 1e-6f);

    const CVeskModuleModelBase* model = nullptr;
    std::int32_t joint = 0;
    Vector4 a{}, b{};
    float scale = 1.0f;
    EXPECT_EQ(action->GetSpecialId(0, &a, &b, &model, &joint, &scale), -1); // no motion applied yet
    CursorTestModel shown;
    // The action now points at a local object. The actor outlives this test body, which is why its
    // own model is put back on the last line.
    action->m_model = &shown;
    EXPECT_EQ(action->GetSpecialId(1, &a, &b, &model, &joint, &scale), 2589);
    EXPECT_EQ(joint, 3);
    EXPECT_EQ(action->GetSpecialId(2, &a, &b, &model, &joint, &scale), -1);
    // The mark flag overrides the applied motion and silences all three indices.
    status.m_markFlag = 1; // hidden
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(action->GetSpecialId(i, &a, &b, &model, &joint, &scale), -1);
    action->m_model = cursor->GetModelModule();
}

// --- the crowd ---

TEST_F(SmallActionsTest, CrowdOfTypeTwoHundredHasNoNodesYetFollowsItsCrowdAndObeysShowAndHide) {
    S_VESK_CREATE_REQUEST request;
    request.kind = 36;
    // Id 447 belongs to crowd 0, the one the test world knows.
    request.id = 447;
    CVeskDataBase* crowd = Actors().CreateFromCrowdRequest(request);
    ASSERT_NE(crowd, nullptr);
    auto& action = static_cast<CVeskModuleActionMotMobInstance&>(*crowd->GetActionModule());
    auto& status = static_cast<CVeskModuleStatusMob&>(*crowd->GetStatusModule());
    EXPECT_EQ(status.GetCrowdTypeId(), 200);
    EXPECT_EQ(action.GetNodeSet(), nullptr);
    EXPECT_EQ(action.GetMotionSetId(), -1);
    // A non-zero clock shows that SelectNode restarts it even when there is no node set to choose
    // from.
    action.m_actionClock = 7.0f;
    action.SelectNode(14);
    EXPECT_EQ(action.m_actionClock, 0.0f);
    EXPECT_EQ(action.GetCurrentNode(), nullptr);

    // The x and z of the centre are taken over, but its height of -5 is not: the position comes
    // out at 0.
    status.m_center = {300.0f, -5.0f, 400.0f, 1.0f};
    // 4 radians lies past half a turn, so the yaw is stored as 4 - 2 pi, about -2.283.
    status.m_crowdValue = 4.0f;
    CVeskModulePositionBase* p = crowd->GetPositionModule();
    action.UpdatePositionPre(p);
    action.UpdatePositionPost(p);
    EXPECT_NEAR(p->m_rotation.y, 4.0f - 6.2831855f, 1e-6f);
    EXPECT_EQ(p->GetPosition().x, 300.0f);
    EXPECT_EQ(p->GetPosition().y, 0.0f);

    const std::int32_t id = status.GetId();
    // Mark bit 0x10 asks to hide and 0x20 to show; they take effect at the next BeginFrame.
    // 0x35080 is made of state bits 7, 12, 14, 16 and 17.
    Actors().SetMarkBits(id, 0x10);
    action.BeginFrame();
    EXPECT_TRUE(status.TestState(0x35080));
    Actors().SetMarkBits(id, 0x20);
    action.BeginFrame();
    EXPECT_FALSE(status.TestState(0x35080));
    Actors().SetMarkBits(id, 0x33);
    action.BeginFrame();
    EXPECT_FALSE(status.TestState(0x35080)); // both: shown
    // BeginFrame uses the marks up, including the two low bits of 0x33, so a request is not
    // repeated in the next frame.
    EXPECT_EQ(Actors().GetMarkWord(id), 0);

    // Half a frame below the cap: one more step would give 2160000.5, and the clock must stop at
    // the cap and stay there.
    action.m_secondClock = 2159999.5f;
    action.UpdateFromMotion(nullptr);
    EXPECT_EQ(action.m_secondClock, 2160000.0f);
    action.UpdateFromMotion(nullptr);
    EXPECT_EQ(action.m_secondClock, 2160000.0f);
}

// --- the curve flights ---

TEST_F(SmallActionsTest, CurveFlightEndsTheFrameAfterItsSinglePrecisionTimeReachesTheDuration) {
    m_world.battle = true;
    m_common[289] = 20; // 2.0 seconds
    S_VESK_SPAWN_REQUEST request;
    request.armySlot = 7;
    request.position = {0.0f, 100.0f, 0.0f, 1.0f};
    CVeskDataBase* flight = Make(75, request);
    ASSERT_NE(flight, nullptr);
    auto& curve = static_cast<CVeskModuleActionCurveIO&>(*flight->GetActionModule());
    ASSERT_TRUE(curve.GetPath().IsRunning());
    Vector4 at{}, turn{};
    const CVeskModuleModelBase* model = nullptr;
    std::int32_t joint = 0;
    float scale = 1.0f;
    // The first special id is there from the start of the flight; the second, at index 1, waits
    // until 80 percent of the duration has passed.
    EXPECT_EQ(curve.GetSpecialId(0, &at, &turn, &model, &joint, &scale), 2436);
    std::int32_t frames = 0;
    while (!Removed(flight) && frames < 200) {
        curve.UpdateEarlyC();
        // The end is noticed in the early update of the following frame, and that frame is not
        // counted.
        if (Removed(flight)) break;
        // Worked out in single precision from the path's own clock, before this frame's advance,
        // so that test and action switch in the same frame. With 2 seconds the limit is 1.6.
        const bool late = curve.GetPath().clock.elapsed / 2.0f > 0.8f;
        EXPECT_EQ(curve.GetSpecialId(1, &at, &turn, &model, &joint, &scale), late ? 2437 : -1) << frames;
        curve.UpdatePositionPost(flight->GetPositionModule());
        curve.AdvanceTime(1.0f);
        curve.UpdateFromMotion(nullptr);
        ++frames;
    }
    // 120 steps of 1/60 sum to 1.9999988 in single precision: a 121st is needed.
    EXPECT_EQ(frames, 121);
    // The real-time update is started once for the slot in the request, however many frames the
    // flight takes.
    ASSERT_EQ(m_world.realTimeStarts.size(), 1u);
    EXPECT_EQ(m_world.realTimeStarts[0], 7u);
}

TEST_F(SmallActionsTest, CurveFlightToAUnitOnNoSideEndsAtOnceAndHeightsStayInRange) {
    m_world.battle = true;
    m_common[287] = 10;
    // The army stands above the height limit, so the flight has to be held at 30000 on its way
    // there.
    m_world.armyPosition = {0.0f, 40000.0f, 0.0f, 1.0f};
    S_VESK_SPAWN_REQUEST request;
    request.armySlot = 9;
    CVeskDataBase* flight = Make(76, request);
    ASSERT_NE(flight, nullptr);
    CVeskModuleActionBase* curve = flight->GetActionModule();
    for (int i = 0; i < 60; ++i) {
        curve->AdvanceTime(1.0f);
        curve->UpdateFromMotion(nullptr);
    }
    curve->UpdatePositionPost(flight->GetPositionModule());
    EXPECT_EQ(flight->GetPositionModule()->GetPosition().y, 30000.0f);
    curve->UpdateEarlyC();
    // Still in flight while the army is on side 0, so the removal below comes from the change to
    // side 2 alone.
    EXPECT_FALSE(Removed(flight));
    m_world.armySide = 2;
    curve->UpdateEarlyC();
    EXPECT_TRUE(Removed(flight));
    EXPECT_TRUE(m_world.realTimeStarts.empty()); // only the unit entry's flight starts it
}

} // namespace
