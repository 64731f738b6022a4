// The jointed benchmark scenes stepped on pools of 1, 2, 4 and 8 workers: the block
// partition is the same whatever the pool, so every run ends on the same bits.
#include <cstring>
#include <vector>

#include "bench/engine/physics/JointScenes.h"
#include "tests/engine/physics/PhysicsSceneTestSupport.h"

namespace physicstest {
namespace {

constexpr int kWorkersSteps = 120;

class JointScenesWorkersTest : public SceneTest {
protected:
    // A chain and 20 figures on their ground, heaped so that figures touch figures as they
    // fall, stepped; every body's place and turn.
    std::vector<float> Run(int32_t workers) {
        if (scene != nullptr) ReleaseRefLocked(scene);
        const S_PHYS_THREAD_DESC threads{0, -2, workers};
        scene = CPhysScene::Create(&sceneHeap, &sceneHeap, &sceneHeap, world, 340, 24, 330, &threads);
        failure = "scene";
        if (scene == nullptr) return {};
        jointscenes::Chain chain;
        std::vector<CPhysRagdoll*> figures;
        const Vector4 post{-20, jointscenes::kChainTop, 0, 1};
        failure = "build";
        if (jointscenes::AddGround(scene, context) == nullptr || !jointscenes::BuildChain(scene, context, post, &chain) ||
            !jointscenes::BuildFigures(scene, &sceneHeap, 20, Vector4{0, 0, 0, 0}, &figures,
                                       jointscenes::kHeapedFigureGrid))
            return {};
        failure = "step";
        for (int i = 0; i < kWorkersSteps; ++i) {
            world->Update(false, false, false, true, nullptr);
            world->ProcessPairs();
            if (!scene->Step()) return {};
        }
        // The run did real work: the chain held, the figures landed and stayed whole.
        failure = "chain came apart";
        if (!(jointscenes::ChainWorstGap(chain, post) < jointscenes::kChainGapTolerance)) return {};
        failure = "figures";
        for (const CPhysRagdoll* figure : figures)
            for (int32_t p = 0; p < figure->GetPartCount(); ++p)
                if (!(figure->GetBody(p)->GetShape()->GetCentre().y > jointscenes::kGroundTop - 0.05f)) return {};
        failure = "";
        return ScenePoses(scene);
    }
    const char* failure = "";
};

TEST_F(JointScenesWorkersTest, OneTwoFourAndEightWorkersGiveTheSameBits) {
    const std::vector<float> one = Run(1);
    ASSERT_FALSE(one.empty()) << failure;
    for (int32_t workers : {2, 4, 8}) {
        const std::vector<float> many = Run(workers);
        ASSERT_EQ(many.size(), one.size()) << workers << " " << failure;
        EXPECT_EQ(std::memcmp(many.data(), one.data(), one.size() * sizeof(float)), 0) << workers;
    }
}

}  // namespace
}  // namespace physicstest
