// Whole steps at the game's settings over the real world and solver: stacks stand,
// fall asleep and wake as one group when hit.
#include <cstring>
#include <vector>

#include "tests/engine/physics/SolverSceneSupport.h"

namespace physicstest {
namespace {

constexpr int kStackHeight = 3;

class StepSceneTest : public SolverSceneTest {
protected:
    void SetUp() override {
        SolverSceneTest::SetUp();
        const S_PHYS_THREAD_DESC threads{0, -2, Workers()};
        scene = CPhysScene::Create(&sceneHeap, &sceneHeap, &sceneHeap, world, 40, 4, 4, &threads);
        ASSERT_NE(scene, nullptr);
        ApplyGameSettings(scene);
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
    // The game runs one worker (the block path); none takes the serial island path.
    virtual int32_t Workers() const { return 1; }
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

namespace physicstest {
namespace {

// One pile of boxes and balls dropped on a floor, stepped 600 times; the final poses.
std::vector<float> StepScenePile(SolverSceneTest& t, CPhysScene* scene, CCollisionWorld* world) {
    (void)t;
    for (int i = 0; i < 600; ++i) {
        world->Update(false, false, false, true, nullptr);
        world->ProcessPairs();
        if (!scene->Step()) return {};
    }
    return ScenePoses(scene);
}

class StepDeterminismTest : public SolverSceneTest {
protected:
    void Fill() {
        ASSERT_NE(AddBox(1, Vector4{0, -0.5f, 0, 1}, 10, 0.5f, 10), nullptr);
        for (int i = 0; i < 8; ++i) {
            const float x = float(i % 3) * 1.1f - 1.0f, y = 0.6f + float(i) * 1.2f, z = float(i % 2) * 0.3f;
            ASSERT_NE(i % 3 == 2 ? AddBall(0, Vector4{x, y, z, 1}, 0.5f) : AddBox(0, Vector4{x, y, z, 1}, 0.5f, 0.5f, 0.5f),
                      nullptr);
        }
    }
    std::vector<float> Run(int32_t workers) {
        if (scene != nullptr) ReleaseRefLocked(scene);
        const S_PHYS_THREAD_DESC threads{0, -2, workers};
        scene = CPhysScene::Create(&sceneHeap, &sceneHeap, &sceneHeap, world, 16, 4, 2, &threads);
        if (scene == nullptr) return {};
        Fill();
        return StepScenePile(*this, scene, world);
    }
};

TEST_F(StepDeterminismTest, TwoRunsGiveTheSameBits) {
    for (int32_t workers : {0, 1}) {
        const std::vector<float> first = Run(workers);
        const std::vector<float> second = Run(workers);
        ASSERT_FALSE(first.empty());
        ASSERT_EQ(first.size(), second.size());
        EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0) << workers;
        // And again in the same scene after a reset.
        scene->Reset();
        Fill();
        const std::vector<float> third = StepScenePile(*this, scene, world);
        ASSERT_EQ(first.size(), third.size());
        EXPECT_EQ(std::memcmp(first.data(), third.data(), first.size() * sizeof(float)), 0) << workers;
    }
}

TEST_F(StepDeterminismTest, TheGamesHeapCarriesAGameSizedScene) {
    // One heap of the game's size for all three allocators, 80 / 220 / 1, one worker.
    RefusingAllocator heap(0xFFF90);
    const S_PHYS_THREAD_DESC threads{0, -2, 1};
    CPhysScene* game = CPhysScene::Create(&heap, &heap, &heap, world, 80, 220, 1, &threads);
    ASSERT_NE(game, nullptr);
    std::swap(scene, game);
    scene->SetUnitScale(100.0f);
    scene->SetGravityScale(-980.0f);
    scene->m_penetrationSlop = 10.0f;
    scene->m_errorReduction = 1.0f;
    for (int i = 0; i < 20; ++i) ASSERT_NE(AddBox(1, Vector4{float(i) * 200.0f, -25, 0, 1}, 100, 25, 100), nullptr);
    for (int i = 0; i < 40; ++i)
        ASSERT_NE(AddBox(0, Vector4{float(i % 20) * 200.0f, 25.0f + 60.0f * float(i / 20), 0, 1}, 25, 25, 25), nullptr);
    for (int i = 0; i < 600; ++i) {
        world->Update(false, false, false, true, nullptr);
        world->ProcessPairs();
        ASSERT_TRUE(scene->Step()) << i;
    }
    uint64_t sizes[3];
    scene->GetRecommendedAllocatorSizes(&sizes[0], &sizes[1], &sizes[2]);
    EXPECT_LE(sizes[0], 0xFFF90u);
    scene->SetUnitScale(1.0f);
    ReleaseRefLocked(scene);
    scene = game;
    EXPECT_EQ(heap.CountUsedBlocks(), 0u);
}

}  // namespace
}  // namespace physicstest

namespace physicstest {
namespace {

class TallStackTest : public StepSceneTest, public ::testing::WithParamInterface<int32_t> {
protected:
    int32_t Workers() const override { return GetParam(); }
};

// Ten 50 cm boxes of restitution 0.1 at the game's settings (10 sweeps, slop 10,
// error reduction 1), on the serial island path and the block path. Resting contacts
// approach at one step of gravity, 980 / 60 = 16.3 cm/s, each step: they must not
// bounce, and the lower body of each contact must weigh more in the rows, or the
// stack rocks apart within 300 steps. After settling, no box may move a quarter of its size (12.5 cm) in 600 steps
// nor leave the stack's axis by as much.
TEST_P(TallStackTest, TenBoxesStandStill) {
    const float half = 25.0f;
    const float bound = 2 * half / 4;
    std::vector<CPhysEntity*> boxes = Stack(10, half);
    for (int i = 0; i < 120; ++i) ASSERT_TRUE(FullStep());
    std::vector<Vector4> settled;
    for (CPhysEntity* b : boxes) settled.push_back(b->GetShape()->GetCentre());
    for (int i = 0; i < 600; ++i) ASSERT_TRUE(FullStep());
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Vector4 now = boxes[i]->GetShape()->GetCentre();
        EXPECT_NEAR(now.x, settled[i].x, bound) << i;
        EXPECT_NEAR(now.y, settled[i].y, bound) << i;
        EXPECT_NEAR(now.z, settled[i].z, bound) << i;
        EXPECT_NEAR(now.x, 0.0f, bound) << i;
        EXPECT_NEAR(now.z, 0.0f, bound) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, TallStackTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace physicstest
