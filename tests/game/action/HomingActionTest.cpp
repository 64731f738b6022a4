// The homing shot over the real composition of its kind: its legs toward the linked
// target, its end after the last leg or without a target, and its single victim.
#include "tests/game/action/AttackObjectFixture.h"

#include "game/action/actions/HomingAction.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActorLookup.h"

#include <gtest/gtest.h>

namespace {

class HomingActionTest : public AttackObjectTest {
protected:
    void SetUp() override {
        AttackObjectTest::SetUp();
        // Records of object kind 6 read kind block 10.
        m_block = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(10));
        ASSERT_NE(m_block, nullptr);
        m_records[0].objectKind = 6;
        m_target = MakeUnit(0, 9);
        m_target->GetPositionModule()->Warp({2000.0f, 0.0f, 2600.0f, 1.0f});
    }
    CVeskDataBase* Homing(CVeskDataBase* target) {
        S_VESK_SPAWN_REQUEST request = Spawn(62);
        request.paramList = m_list;
        request.paramIndex = 0;
        request.ownerActor = m_owner;
        request.ownerHandle = Actors().MakeHandle(m_owner);
        request.targetHandle = target != nullptr ? Actors().MakeHandle(target) : kNoActorHandle;
        request.position = {2000.0f, 100.0f, 2000.0f, 1.0f};
        request.actionByteA = 60;
        return Actors().CreateFromSpawnRequest(request);
    }
    static CVeskModuleActionHoming& Shot(CVeskDataBase* actor) {
        return static_cast<CVeskModuleActionHoming&>(*actor->GetActionModule());
    }

    std::int32_t* m_block = nullptr;
    CVeskDataBase* m_target = nullptr;
};

TEST_F(HomingActionTest, WithoutATargetTheShotEndsInItsFirstFrameWhereItStarted) {
    CVeskDataBase* shot = Homing(nullptr);
    ASSERT_NE(shot, nullptr);
    ASSERT_EQ(shot->GetStatusModule()->GetKind(), 62);
    const std::int32_t id = shot->GetStatusModule()->GetId();
    const Vector4 start = shot->GetPositionModule()->GetPosition();
    RunAllActionPhases();
    EXPECT_TRUE(GetActorById(id) == nullptr || IsMarked(shot));
    EXPECT_FLOAT_EQ(start.z, 2000.0f);
}

TEST_F(HomingActionTest, OneLegFliesToTheTargetAndEndsTheFrameAfterItsTime) {
    m_block[0] = 5;   // 0.5 s: 30 frames
    m_block[2] = 200; // the rise of the leg's bend
    m_block[4] = m_block[5] = 100;
    m_block[6] = 1;   // a single leg
    CVeskDataBase* shot = Homing(m_target);
    ASSERT_NE(shot, nullptr);
    CVeskModuleActionHoming& homing = Shot(shot);
    EXPECT_EQ(homing.GetLegCount(), 1);
    EXPECT_FLOAT_EQ(homing.GetSpeedFactor(), 1.0f);
    EXPECT_FLOAT_EQ(homing.GetLeg(0).clock.duration, 0.5f); // word 0 / 10 x the factor
    const std::int32_t id = shot->GetStatusModule()->GetId();
    std::int32_t endedAt = -1;
    float highest = 0.0f;
    Vector4 last = {};
    for (std::int32_t frame = 0; frame < 60 && endedAt < 0; ++frame) {
        RunAllActionPhases();
        if (GetActorById(id) == nullptr) {
            endedAt = frame;
        } else {
            last = shot->GetPositionModule()->GetPosition();
            highest = std::max(highest, last.y);
        }
    }
    // The leg's clock runs from the first closing step: 30 frames, then one more frame
    // to find it over, and the removal at the next frame's start.
    EXPECT_GE(endedAt, 30);
    EXPECT_LE(endedAt, 33);
    // It arched above its start on the way and came down at the target's body point.
    EXPECT_GT(highest, 150.0f);
    EXPECT_NEAR(last.z, 2600.0f, 1.0f);
}

TEST_F(HomingActionTest, OnlyTheTargetCanBeHitAndOnlyOnce) {
    m_block[0] = 10;
    m_block[1] = 10;
    m_block[4] = 150;
    m_block[5] = 50;
    CVeskDataBase* shot = Homing(m_target);
    CVeskModuleActionHoming& homing = Shot(shot);
    EXPECT_EQ(homing.GetLegCount(), 2);
    EXPECT_GE(homing.GetSpeedFactor(), 0.5f);
    EXPECT_LT(homing.GetSpeedFactor(), 1.5f);
    EXPECT_TRUE(homing.CanHit(9));
    EXPECT_FALSE(homing.CanHit(5));
    EXPECT_EQ(homing.GetMaxHits(), 1);
    homing.StartUp();
    homing.RegisterHit(9);
    EXPECT_TRUE(homing.IsHitLimitReached());
    homing.UpdateEarlyC();
    EXPECT_TRUE(IsMarked(shot));
}

} // namespace
