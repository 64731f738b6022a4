// Units made of the real position, collision and behaviour modules stepped through the
// real action phases over the battle collision world and the stage: they stand on the
// ground, stop at walls and under ceilings and push each other apart.
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/BehaviorModules.h"
#include "game/action/actions/CollisionModules.h"
#include "game/action/actions/PositionModules.h"
#include "game/action/core/ActionStage.h"
#include "game/data/PersonalData.h"
#include "game/data/UnitType.h"
#include "engine/core/SafeMemoryAllocator.h"
#include "game/battle/ai/navigation/StageAreaGrids.h"
#include "game/stage/StageActionAdapter.h"
#include "game/stage/StageAreaData.h"
#include "game/stage/StageManager.h"
#include "tools/fixtures/StageAreaWriter.h"
#include "tests/game/stage/ActorSceneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

class ActorWorldTest : public ActorSceneTest {
protected:
    void SetUp() override {
        ActorSceneTest::SetUp();
        SetCommonWords(actorworld::kCommonWords);
        actorworld::AddUnitEntries(*CAllPersonalData::GetInstance(), actorworld::kBodyRadius);
    }
    CVeskDataBase* Unit(std::int32_t id, const Vector4& at, const Vector4& velocity) {
        CVeskDataBase* unit = ActorSceneTest::Unit(id, at);
        if (unit != nullptr) actorworld::WalkOf(unit).velocity = velocity;
        return unit;
    }
    static void Frames(std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i) RunAllActionPhases(&UpdateBattleCollisionWorld);
    }
};

TEST_F(ActorWorldTest, UnitsStandOnTheGroundAndKeepToItOverAHill) {
    const float heights[4] = {0.0f, 0.0f, 0.0f, 400.0f};
    ASSERT_TRUE(m_stage.SetHeightGrid(heights, 2, 2, 4000.0f));
    // Dropped from above: gravity brings it down onto the ground and it stays there.
    CVeskDataBase* unit = Unit(1, {1000.0f, 300.0f, 1000.0f, 1.0f}, {20.0f, 0.0f, 20.0f, 0.0f});
    ASSERT_NE(unit, nullptr);
    Frames(60);
    const CVeskModulePositionBase* p = unit->GetPositionModule();
    const float ground = m_stage.GetGroundHeight(p->GetPosition(), nullptr, nullptr);
    EXPECT_GT(ground, 0.0f); // it walked up the slope
    EXPECT_NEAR(p->GetPosition().y, ground, 1.0f);
    EXPECT_TRUE(p->IsGroundSampled());
}

TEST_F(ActorWorldTest, AUnitWalkingIntoAWallStopsInFrontOfIt) {
    ASSERT_TRUE(m_actorStage.AddWall(1500.0f, 0.0f, 1600.0f, 4000.0f));
    // Faster than its radius a frame: the wall sweep stops it.
    CVeskDataBase* unit = Unit(1, {1000.0f, 0.0f, 1000.0f, 1.0f}, {40.0f, 0.0f, 0.0f, 0.0f});
    ASSERT_NE(unit, nullptr);
    Frames(60);
    const float x = unit->GetPositionModule()->GetPosition().x;
    EXPECT_LE(x, 1500.0f - actorworld::kShapeHeight + 0.5f);
    EXPECT_GT(x, 1400.0f);
    EXPECT_NEAR(unit->GetPositionModule()->GetMoveTarget().x, x, 0.5f);
}

TEST_F(ActorWorldTest, AUnitWalkingIntoAnAreaWallStopsAtItThroughTheStagesAdapter) {
    // The stage's area: 20 x 20 open cells, a closed block of columns 3..4 (x 1500..2500)
    // across every row but the field's edge; the actors ask the stage's adapter.
    std::vector<std::uint8_t> memory(1u << 20);
    fzgl::CSafeMemoryAllocator heap;
    heap.Initialize(memory.data(), memory.size(), 4, 4, 20);
    CStageAreaData* area = CreateStageAreaData();
    ASSERT_TRUE(area != nullptr && area->Setup(&heap));
    auto w = std::make_unique<fixtures::StageAreaWriter>();
    w->Size(20, 20);
    fixtures::StageAreaWriter::SCell closed;
    closed.wallCodes = 0x11;
    w->Cells(3, 0, 4, 19, closed);
    const fixtures::Bytes bytes = w->Build();
    ASSERT_TRUE(area->LoadPackage(0, bytes.data(), bytes.size()));
    ASSERT_GT(area->GetWalls().GetCount(), 0u);
    const StageAreaGrids* before = GetStageAreaGrids();
    SetStageAreaGrids(area->GetGrids());
    CStageActionAdapter adapter;
    SetActionStage(&adapter);
    // Faster than its radius a frame, 2,400 on in 60 frames without the wall.
    CVeskDataBase* unit = Unit(1, {1000.0f, 0.0f, 1000.0f, 1.0f}, {40.0f, 0.0f, 0.0f, 0.0f});
    ASSERT_NE(unit, nullptr);
    Frames(60);
    const float x = unit->GetPositionModule()->GetPosition().x;
    SetActionStage(&m_actorStage);
    SetStageAreaGrids(before);
    DestroyStageAreaData();
    EXPECT_LE(x, 1500.0f);
    EXPECT_GT(x, 1400.0f);
}

TEST_F(ActorWorldTest, ASlowUnitIsHeldOffAWallOfTheWorldByItsContacts) {
    // A wall part of the stage in the collision world: a group-3 box tagged with part 0.
    fzgl::S_ORIENTED_BOX box{};
    box.axis[0] = {1.0f, 0.0f, 0.0f, 0.0f};
    box.axis[1] = {0.0f, 1.0f, 0.0f, 0.0f};
    box.axis[2] = {0.0f, 0.0f, 1.0f, 0.0f};
    box.centre = {1550.0f, 500.0f, 1000.0f, 1.0f};
    box.halfExtents = {50.0f, 500.0f, 2000.0f, 0.0f};
    const std::uint32_t wall = RegisterOrientedBox(box, 3, kBattleCollisionOnly);
    ASSERT_LT(wall, 1024u);
    GetBattleCollisionWorld()->SetObjectTag(wall, 0);
    CVeskDataBase* unit = Unit(1, {1000.0f, 0.0f, 1000.0f, 1.0f}, {20.0f, 0.0f, 0.0f, 0.0f});
    ASSERT_NE(unit, nullptr);
    Frames(60);
    // The body (radius 40) stays about outside the wall's face at 1500.
    const float x = unit->GetPositionModule()->GetPosition().x;
    EXPECT_LT(x, 1500.0f - actorworld::kBodyRadius + 21.0f);
    EXPECT_GT(x, 1400.0f);
}

TEST_F(ActorWorldTest, AJumpStopsUnderTheCeiling) {
    ASSERT_TRUE(m_actorStage.AddCeiling(0.0f, 0.0f, 4000.0f, 4000.0f, 300.0f));
    CVeskDataBase* unit = Unit(1, {1000.0f, 0.0f, 1000.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f});
    ASSERT_NE(unit, nullptr);
    CVeskModulePositionBase* p = unit->GetPositionModule();
    p->m_verticalSpeed = 60.0f;
    float highest = 0.0f;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        highest = std::max(highest, p->GetPosition().y);
    }
    // The head (the margin above the feet) stays below the ceiling, and the rise ends.
    EXPECT_NEAR(highest, 300.0f - actorworld::kHeightMargin, 0.01f);
    EXPECT_NEAR(p->GetPosition().y, 0.0f, 0.01f); // back on the ground
}

TEST_F(ActorWorldTest, TwoUnitsStandingInsideEachOtherArePushedApart) {
    CVeskDataBase* a = Unit(1, {1000.0f, 0.0f, 1000.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f});
    CVeskDataBase* b = Unit(2, {1050.0f, 0.0f, 1000.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetCollisionModule()->GetPrimitiveCount(), 1);
    Frames(4);
    const float dx = b->GetPositionModule()->GetPosition().x - a->GetPositionModule()->GetPosition().x;
    EXPECT_GE(dx, 2.0f * actorworld::kBodyRadius - 1.0f);
    EXPECT_NEAR(a->GetPositionModule()->GetPosition().z, 1000.0f, 0.01f);
    // Equal weights: both moved.
    EXPECT_LT(a->GetPositionModule()->GetPosition().x, 1000.0f);
    EXPECT_GT(b->GetPositionModule()->GetPosition().x, 1050.0f);
}

} // namespace
