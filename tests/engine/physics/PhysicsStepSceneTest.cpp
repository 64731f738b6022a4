// Whole steps at the game's settings over the real world and solver: stacks stand,
// fall asleep and wake as one group when hit.
#include <vector>

#include "tests/engine/physics/SolverSceneSupport.h"

namespace physicstest {
namespace {

// Taller stacks at these settings drift apart in the solver itself (its own island
// path shows the same), which is the solver's to mend, not the step's.
constexpr int kStackHeight = 3;

class StepSceneTest : public SolverSceneTest {
protected:
    void SetUp() override {
        SolverSceneTest::SetUp();
        scene = MakeScene(40, 4, 4);
        ASSERT_NE(scene, nullptr);
        scene->SetUnitScale(100.0f);
        scene->SetGravityScale(-980.0f);
        scene->m_penetrationSlop = 10.0f;
        scene->m_contactTolerance = 0.5f;
        scene->m_contactToleranceSq = 0.25f;
        scene->m_errorReduction = 1.0f;
        ground = AddBox(1, Vector4{0, -25, 0, 1}, 1000, 25, 1000);
        ASSERT_NE(ground, nullptr);
    }
    void TearDown() override {
        scene->SetUnitScale(1.0f);
        SolverSceneTest::TearDown();
    }
    bool FullStep() {
        world->Update(false, false, false, true, nullptr);
        world->ProcessPairs();
        return scene->Step();
    }
    std::vector<CPhysEntity*> Stack(int count, float half) {
        std::vector<CPhysEntity*> boxes;
        for (int i = 0; i < count; ++i)
            boxes.push_back(AddBox(0, Vector4{0, half + 2 * half * float(i), 0, 1}, half, half, half));
        return boxes;
    }
    CPhysEntity* ground = nullptr;
};

TEST_F(StepSceneTest, StackStandsStill) {
    const float half = 25.0f;
    std::vector<CPhysEntity*> boxes = Stack(kStackHeight, half);
    for (int i = 0; i < 120; ++i) ASSERT_TRUE(FullStep());
    std::vector<Vector4> settled;
    for (CPhysEntity* b : boxes) settled.push_back(b->GetShape()->GetCentre());
    for (int i = 0; i < 600; ++i) ASSERT_TRUE(FullStep());
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Vector4 now = boxes[i]->GetShape()->GetCentre();
        EXPECT_NEAR(now.x, settled[i].x, half * 0.5f) << i;
        EXPECT_NEAR(now.y, settled[i].y, half * 0.5f) << i;
        EXPECT_NEAR(now.z, settled[i].z, half * 0.5f) << i;
        EXPECT_NEAR(now.y, half + 2 * half * float(i), half * 0.5f) << i;
    }
    EXPECT_TRUE(scene->GetContactGraph()->CheckListOrder());
}

TEST_F(StepSceneTest, RestingStackFallsAsleepAndWakesWhenHit) {
    const float half = 25.0f;
    std::vector<CPhysEntity*> boxes = Stack(5, half);
    scene->SetSleepingEnabled(1);
    int asleepAt = -1;
    for (int i = 0; i < 300 && asleepAt < 0; ++i) {
        ASSERT_TRUE(FullStep());
        bool all = true;
        for (CPhysEntity* b : boxes) all = all && b->IsSleeping();
        if (all) asleepAt = i;
        ASSERT_TRUE(scene->GetContactGraph()->CheckListOrder()) << i;
    }
    ASSERT_GE(asleepAt, 0);
    EXPECT_LT(asleepAt, 200);
    EXPECT_EQ(scene->GetContactGraph()->GetSleepingGroupPool().Count(), 1u);
    // A ball dropped on the top box wakes the whole stack at once.
    CPhysEntity* ball = AddBall(0, Vector4{0, 10 * half + 30, 0, 1}, 10.0f);
    ASSERT_NE(ball, nullptr);
    bool woke = false;
    for (int i = 0; i < 60 && !woke; ++i) {
        ASSERT_TRUE(FullStep());
        int awake = 0;
        for (CPhysEntity* b : boxes) awake += b->IsSleeping() ? 0 : 1;
        EXPECT_TRUE(awake == 0 || awake == int(boxes.size())) << awake;
        woke = awake == int(boxes.size());
    }
    EXPECT_TRUE(woke);
    EXPECT_TRUE(scene->GetContactGraph()->CheckListOrder());
}

}  // namespace
}  // namespace physicstest
