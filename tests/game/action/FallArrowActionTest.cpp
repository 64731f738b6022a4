// The falling arrow while its owner aims: the arc from the owner to the aim point, the
// object kept where it is held, the aim marker, and the drop when the owner stops aiming.
#include "tests/game/action/AttackObjectFixture.h"

#include "game/action/actions/BehaviorModules.h"
#include "game/action/actions/FallArrowAction.h"
#include "game/action/actions/ModuleBases.h"

#include <gtest/gtest.h>

namespace {

class FallArrowActionTest : public AttackObjectTest {
protected:
    void SetUp() override {
        AttackObjectTest::SetUp();
        m_records[0].objectKind = 43; // kind 72, kind block 47
        m_records[0].launchSpeed = 10;
        m_records[0].mainEffectCategory[1] = 0;
        m_records[0].mainEffectNumber[1] = 3;
        std::int32_t* block = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(47));
        ASSERT_NE(block, nullptr);
        block[2] = 36; // the bend rises 36 x the speed: 360
        m_owner->GetPositionModule()->Warp({2000.0f, 0.0f, 2000.0f, 1.0f});
        m_aim = &static_cast<CVeskModuleBehaviorPc*>(m_owner->GetBehaviorModule())->GetAim();
        m_aim->aimPoint = {2000.0f, 0.0f, 2960.0f, 1.0f};
    }
    S_AIM_STATE* m_aim = nullptr;
};

TEST_F(FallArrowActionTest, TheHeldArcRunsFromTheOwnerToTheAimPointAtTheRecordsSpeed) {
    CVeskDataBase* arrow = Shot(0, {2000.0f, 0.0f, 2000.0f, 1.0f});
    ASSERT_NE(arrow, nullptr);
    ASSERT_EQ(arrow->GetStatusModule()->GetKind(), 72);
    auto& fall = static_cast<CVeskModuleActionFallArrow&>(*arrow->GetActionModule());
    EXPECT_EQ(fall.GetPhase(), CVeskModuleActionFallArrow::kHeld);
    // Legs of 600 each (480 along, 360 up): 1200 at 10 a frame is 2 seconds.
    EXPECT_NEAR(fall.GetPath().clock.duration, 2.0f, 1e-5f);
    CVeskModulePositionBase* place = arrow->GetPositionModule();
    place->SetPosition({2000.0f, 50.0f, 2000.0f, 1.0f});
    fall.UpdatePositionPost(place);
    EXPECT_FLOAT_EQ(place->GetPosition().y, 50.0f); // held: not moved

    Vector4 at = {};
    Vector4 rotation = {};
    const CVeskModuleModelBase* model = nullptr;
    std::int32_t joint = 0;
    float scale = 1.0f;
    EXPECT_EQ(fall.GetSpecialId(0, &at, &rotation, &model, &joint, &scale), -1); // the owner flags no aim
    m_aim->mode = 1;
    EXPECT_GE(fall.GetSpecialId(0, &at, &rotation, &model, &joint, &scale), 0);
    EXPECT_NEAR(at.z, 2960.0f, 1e-3f); // at the aim point, not the hand
    EXPECT_FLOAT_EQ(scale, 6.5f);
    EXPECT_EQ(fall.GetSpecialId(1, &at, &rotation, &model, &joint, &scale), -1); // no trail while held
}

TEST_F(FallArrowActionTest, AnOwnerOutOfItsAimingNodeDropsTheArrowAtOnce) {
    CVeskDataBase* arrow = Shot(0, {2000.0f, 0.0f, 2000.0f, 1.0f});
    ASSERT_NE(arrow, nullptr);
    arrow->GetActionModule()->UpdateEarlyC();
    EXPECT_TRUE(IsMarked(arrow));
}

} // namespace
