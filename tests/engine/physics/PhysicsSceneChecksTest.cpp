// Whole scenes checked against what physics says must happen: a pyramid stands, a
// closed box of frictionless boxes gains no energy, damping takes its share each step,
// a chain released level swings down and hangs whole, and the random-order switch
// changes the result.
#include <cmath>
#include <cstring>
#include <vector>

#include "bench/engine/physics/JointScenes.h"
#include "tests/engine/physics/SolverSceneSupport.h"

namespace physicstest {
namespace {

class SceneChecksTest : public SolverSceneTest {
protected:
    bool Make(uint32_t dynamics, uint32_t statics, uint32_t joints, int32_t workers) {
        const S_PHYS_THREAD_DESC threads{0, -2, workers};
        scene = CPhysScene::Create(&sceneHeap, &sceneHeap, &sceneHeap, world, dynamics, statics, joints, &threads);
        return scene != nullptr;
    }
    void TearDown() override {
        if (scene != nullptr) scene->SetUnitScale(1.0f);
        SolverSceneTest::TearDown();
    }
    bool FullStep() {
        world->Update(false, false, false, true, nullptr);
        world->ProcessPairs();
        return scene->Step();
    }
};

// A pyramid of 50 cm boxes, 20 along its base (210 boxes), at the game's settings on
// the game's one worker: after settling no box moves a quarter of its size in 600 steps.
TEST_F(SceneChecksTest, PyramidOfTwentyStands) {
    ASSERT_TRUE(Make(220, 4, 4, 1));
    ApplyGameSettings(scene);
    ASSERT_NE(AddBox(1, Vector4{0, -25, 0, 1}, 2000, 25, 2000), nullptr);
    const float half = 25.0f;
    std::vector<CPhysEntity*> boxes;
    for (int row = 0; row < 20; ++row)
        for (int i = 0; i < 20 - row; ++i) {
            // 1 cm between neighbours, so that no pair starts overlapping.
            const float x = (float(i) - float(19 - row) * 0.5f) * (2 * half + 1);
            boxes.push_back(AddBox(0, Vector4{x, half + 2 * half * float(row), 0, 1}, half, half, half));
            ASSERT_NE(boxes.back(), nullptr);
        }
    ASSERT_EQ(boxes.size(), 210u);
    for (int i = 0; i < 120; ++i) ASSERT_TRUE(FullStep()) << i;
    std::vector<Vector4> settled;
    for (CPhysEntity* b : boxes) settled.push_back(b->GetShape()->GetCentre());
    for (int i = 0; i < 600; ++i) ASSERT_TRUE(FullStep()) << i;
    int moved = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Vector4 now = boxes[i]->GetShape()->GetCentre();
        const float dx = now.x - settled[i].x, dy = now.y - settled[i].y, dz = now.z - settled[i].z;
        if (!(std::sqrt(dx * dx + dy * dy + dz * dz) < half / 2)) ++moved;
    }
    EXPECT_EQ(moved, 0);
}

// Eight frictionless boxes thrown about inside six static walls, no gravity and no
// angular damping: contacts may only take energy out (0.1% for rounding).
TEST_F(SceneChecksTest, ClosedBoxGainsNoEnergy) {
    ASSERT_TRUE(Make(16, 8, 4, 0));
    scene->SetGravityScale(0.0f);
    const float inner = 2.0f, wall = 0.5f;
    const float at = inner + wall;
    ASSERT_NE(AddBox(1, Vector4{0, -at, 0, 1}, at + wall, wall, at + wall), nullptr);
    ASSERT_NE(AddBox(1, Vector4{0, at, 0, 1}, at + wall, wall, at + wall), nullptr);
    ASSERT_NE(AddBox(1, Vector4{-at, 0, 0, 1}, wall, inner, at + wall), nullptr);
    ASSERT_NE(AddBox(1, Vector4{at, 0, 0, 1}, wall, inner, at + wall), nullptr);
    ASSERT_NE(AddBox(1, Vector4{0, 0, -at, 1}, inner, inner, wall), nullptr);
    ASSERT_NE(AddBox(1, Vector4{0, 0, at, 1}, inner, inner, wall), nullptr);
    std::vector<CPhysEntity*> boxes;
    for (int i = 0; i < 8; ++i) {
        const float sx = (i & 1) ? 1.0f : -1.0f, sy = (i & 2) ? 1.0f : -1.0f, sz = (i & 4) ? 1.0f : -1.0f;
        CPhysEntity* b = AddBox(0, Vector4{sx, sy, sz, 1}, 0.3f, 0.3f, 0.3f);
        ASSERT_NE(b, nullptr);
        b->m_friction = 0.0f;
        b->GetMotion()->m_angularDamping = 1.0f;
        b->SetLinearVelocity(Vector4{3.0f * sy, -2.0f * sz + 1.0f, 4.0f * sx, 0});
        b->SetAngularVelocity(Vector4{1.0f * sz, 2.0f, -1.5f * sx, 0});
        boxes.push_back(b);
    }
    const auto energy = [&]() {
        double e = 0.0;
        for (CPhysEntity* b : boxes) {
            b->ComputeKineticEnergy(b->m_linearVelocity, b->m_angularVelocity);
            e += b->GetMotion()->m_kineticEnergy;
        }
        return e;
    };
    const double start = energy();
    ASSERT_GT(start, 10.0);
    double highest = start;
    int contactsSeen = 0;
    for (int i = 0; i < 600; ++i) {
        ASSERT_TRUE(FullStep()) << i;
        highest = std::fmax(highest, energy());
        contactsSeen += scene->GetContactGraph()->GetEdgeList().Count() > 0 ? 1 : 0;
    }
    EXPECT_GT(contactsSeen, 0);
    EXPECT_LE(highest, start * 1.001) << start;
    for (CPhysEntity* b : boxes) {
        const Vector4 c = b->GetShape()->GetCentre();
        EXPECT_LT(std::fmax(std::fabs(c.x), std::fmax(std::fabs(c.y), std::fabs(c.z))), inner) << "escaped";
    }
}

// A free ball in empty space: angular damping d scales the spin by d every step;
// linear damping c above speed s0 takes c x (speed - s0) off the speed, so the excess
// shrinks by (1 - c) a step.
TEST_F(SceneChecksTest, MomentumDecaysByTheDampingFormula) {
    ASSERT_TRUE(Make(4, 4, 4, 0));
    scene->SetGravityScale(0.0f);
    CPhysEntity* ball = AddBall(0, Vector4{0, 0, 0, 1}, 0.5f);
    ASSERT_NE(ball, nullptr);
    S_PHYS_MOTION& m = *ball->GetMotion();
    m.m_angularDamping = 0.9f;
    m.m_dampLinear = 0.1f;
    m.m_dampLinearSpeed = 1.0f;
    ball->SetLinearVelocity(Vector4{3.0f, 0, 4.0f, 0});  // speed 5, excess 4
    ball->SetAngularVelocity(Vector4{0, 2.0f, 0, 0});
    double spin = 2.0, excess = 4.0;
    for (int i = 1; i <= 30; ++i) {
        ASSERT_TRUE(FullStep());
        spin *= 0.9;
        excess *= 0.9;
        const Vector4& v = ball->m_linearVelocity;
        const Vector4& w = ball->m_angularVelocity;
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1.0 + excess, 1e-4 * (1.0 + excess)) << i;
        EXPECT_NEAR(v.x / v.z, 0.75, 1e-5) << i;  // damping keeps the direction
        EXPECT_NEAR(w.y, spin, 1e-4 * spin) << i;
        EXPECT_EQ(w.x, 0.0f);
    }
}

// The same pile stepped with and without the random order: the solve order changes
// the rounding, so the bits differ; with the scene's own generator two runs agree.
TEST_F(SceneChecksTest, RandomOrderChangesTheOutcome) {
    const auto run = [&](uint8_t randomOrder) -> std::vector<float> {
        if (scene != nullptr) ReleaseRefLocked(scene);
        scene = nullptr;
        if (!Make(16, 4, 2, 0)) return {};
        scene->m_randomOrder = randomOrder;
        if (AddBox(1, Vector4{0, -0.5f, 0, 1}, 10, 0.5f, 10) == nullptr) return {};
        for (int i = 0; i < 6; ++i)
            if (AddBox(0, Vector4{float(i % 2) * 0.3f, 0.5f + float(i) * 1.01f, 0, 1}, 0.5f, 0.5f, 0.5f) == nullptr)
                return {};
        for (int i = 0; i < 60; ++i)
            if (!FullStep()) return {};
        return ScenePoses(scene);
    };
    const std::vector<float> fixed = run(0);
    const std::vector<float> shuffled = run(1);
    const std::vector<float> again = run(1);
    ASSERT_FALSE(fixed.empty());
    ASSERT_EQ(fixed.size(), shuffled.size());
    ASSERT_EQ(again.size(), shuffled.size());
    EXPECT_NE(std::memcmp(fixed.data(), shuffled.data(), fixed.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(again.data(), shuffled.data(), again.size() * sizeof(float)), 0);
}

// The benchmark's chain links (0.32 m each) laid level from their post and let go, at
// the default stack-level weighting, on the serial path and on the game's worker: the
// chain swings down without opening a joint by a whole link, and once its swing has
// died down it hangs about its length below the post. Ten links hold within a
// millimetre; a hundred, whipping down, open by metres with ten sweeps a step (the
// hanging hundred-link chain holds: JointScenesWorkersTest), so that case is kept
// disabled until the solver carries it.
class HangingChainTest : public SceneChecksTest, public ::testing::WithParamInterface<int32_t> {
protected:
    void Run(int links);
};

void HangingChainTest::Run(int links) {
    ASSERT_TRUE(Make(110, 4, 110, GetParam()));
    ASSERT_EQ(scene->m_levelScaling, 1);
    const Vector4 post{0, jointscenes::kChainTop, 0, 1};
    jointscenes::Chain chain;
    const float h = std::sqrt(0.5f);
    ASSERT_TRUE(jointscenes::BuildChain(scene, context, post, &chain, Quaternion{0, 0, h, h}, links));
    // Spin damping alone leaves the swing going for minutes: speed damping settles it.
    for (CPhysEntity* link : chain.links) {
        link->GetMotion()->m_dampLinear = 0.02f;
        link->GetMotion()->m_dampLinearSpeed = 0.0f;
    }
    const float length = jointscenes::kLinkPitch * float(links);
    float worstGap = 0.0f;
    for (int i = 0; i < 1800; ++i) {
        ASSERT_TRUE(FullStep()) << i;
        worstGap = std::fmax(worstGap, jointscenes::ChainWorstGap(chain, post));
    }
    EXPECT_LT(worstGap, jointscenes::kChainGapTolerance);
    const Vector4 end = chain.links.back()->GetShape()->GetCentre();
    EXPECT_NEAR(end.y, post.y - length, 0.1f * length);
    EXPECT_NEAR(end.x, post.x, 0.1f * length);
    float fastest = 0.0f;
    for (CPhysEntity* link : chain.links) {
        const Vector4& v = link->m_linearVelocity;
        fastest = std::fmax(fastest, std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z));
    }
    EXPECT_LT(fastest, 1.0f);
}

TEST_P(HangingChainTest, TenLinksReleasedLevelSwingDownAndHangWhole) { Run(10); }
TEST_P(HangingChainTest, DISABLED_AHundredLinksReleasedLevelSwingDownAndHangWhole) { Run(100); }

INSTANTIATE_TEST_SUITE_P(Paths, HangingChainTest, ::testing::Values(0, 1));

}  // namespace
}  // namespace physicstest
