// Solver threads: the kick and done hand-over, trees on several owner threads sharing
// one locked work allocator, and destroying a tree while it solves.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/ik/FbIkLinkTree.h"
#include "engine/model/ik/FbIkModule.h"
#include "engine/model/ik/Pose.h"
#include "platform/Sync.h"
#include "platform/Thread.h"
#include "tests/engine/model/ik/IkSkeleton.h"

namespace {

using namespace fzgl;

// Supplies the critical section through the HeapLock override, so one instance can serve the test
// thread, the owner threads and the solvers together.
class ThreadTestAllocator final : public CLockedMemoryAllocator {
public:
    ThreadTestAllocator() { m_lock.Initialize(); }
    // This body runs before the base destructor, which can no longer reach the override or the
    // lock; the heap therefore has to be terminated earlier, as TearDown does.
    ~ThreadTestAllocator() override { m_lock.Delete(); }

protected:
    plat::CriticalSection* HeapLock() override { return &m_lock; }

private:
    plat::CriticalSection m_lock;
};

class FbIkThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        heap.Initialize(memory, sizeof(memory), 4, 4, 24);
        FbIkSetWorkAllocator(&heap);
    }
    // The block count is taken after the module has let go of the heap and before Terminate, so a
    // tree or pose that a test failed to release shows up here.
    void TearDown() override {
        FbIkSetWorkAllocator(nullptr);
        FbIkInitialize(nullptr);
        EXPECT_EQ(heap.CountUsedBlocks(), 0u);
        heap.Terminate();
    }
    // Static, so the 8 MiB stay out of the fixture object; each test's new heap is laid over the
    // same bytes, so two of these tests must not run at once in one process.
    alignas(16) static inline unsigned char memory[8 << 20];
    ThreadTestAllocator heap;
};

// The braces zero whatever is not set below, localOffset included, so the target acts on the hand
// link's own origin; mask 7 selects all three axes.
FbIkTarget ThreadTestTarget(const Vector4& value) {
    FbIkTarget t{};
    t.localRotation = Quaternion{0, 0, 0, 1};
    t.linkIndex = iktest::kSkeletonLeftHand;
    t.value = value;
    t.frame.axisMask = 7;
    t.kind = kFbIkTargetPosition;
    t.weight = 1.0f;
    t.gain = 0.5f;
    return t;
}

TEST(FbIkModuleTest, PriorityIndexTable) {
    const int32_t priorities[7] = {-15, -2, -1, 0, 1, 2, 15};
    // The loop index is also the expected result: -15 gives 0, 0 gives 3 and 15 gives 6.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(FbIkPriorityIndex(priorities[i]), i) << priorities[i];
}

TEST_F(FbIkThreadTest, WaitBeforeAnyKickReturnsAndPriorityComesFromTheSettings) {
    FbIkInitialize(&heap, FbIkSettings{2});
    CFbIkLinkTree* tree = CFbIkLinkTree::Create(&heap);
    ASSERT_NE(tree, nullptr);
    // Nothing has been kicked yet, so a wait that needed a finished solve would hang here.
    tree->WaitSolver();
    // Priority 2 from the settings maps to index 5, as in the table test above.
    EXPECT_EQ(plat::GetThreadPriorityIndex(tree->m_solverThread->m_threadHandle), 5);
    // An unbuilt tree's update fails but the hand-over still completes.
    tree->SolveAsync(nullptr, 0);
    tree->WaitSolver();
    ReleaseRefLocked(tree);
}

TEST_F(FbIkThreadTest, FourTreesOnFourThreadsOverOneLockedAllocator) {
    // Enough kicks that the solves of the four trees overlap many times.
    constexpr int kKicks = 40;
    std::vector<std::thread> owners;
    float reached[4] = {};
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it; reached is shared by reference
        // without a lock, since each thread writes only its own element.
        owners.emplace_back([this, t, &reached] {
            CPose* pose = iktest::MakeSkeletonPose(&heap);
            iktest::SkeletonTreeSetup setup;
            iktest::MakeSkeletonTree(&setup);
            CFbIkLinkTree* tree = CFbIkLinkTree::Create(&heap);
            if (pose == nullptr || tree == nullptr || !tree->Build(pose, setup.bones, iktest::kSkeletonLinks, setup.params, setup.descs))
                return;
            // The target heights are 110 to 113, all below the 120 checked at the end.
            const FbIkTarget target = ThreadTestTarget(Vector4{40, 110.0f + float(t), 10, 0});
            for (int k = 0; k < kKicks; ++k) {
                tree->SolveAsync(&target, 1);
                tree->WaitSolver();
            }
            // Read only after the last wait, when no solve is still moving this pose.
            reached[t] = pose->GetWorldTransform(iktest::kSkeletonLeftHand)->position.y;
            ReleaseRefLocked(tree);
            ReleaseRefLocked(pose);
        });
    }
    // Joining makes the writes to reached visible here and ends all use of the heap before
    // TearDown.
    for (std::thread& owner : owners) owner.join();
    // Each hand moved from its start (y 127) towards its own target.
    for (int t = 0; t < 4; ++t) EXPECT_LT(reached[t], 120.0f) << t;
}

TEST_F(FbIkThreadTest, DestroyingATreeWhileItSolvesWaitsForTheUpdate) {
    // All six rounds share this pose, so an update outliving its tree's release would collide with
    // the next Build.
    CPose* pose = iktest::MakeSkeletonPose(&heap);
    ASSERT_NE(pose, nullptr);
    iktest::SkeletonTreeSetup setup;
    iktest::MakeSkeletonTree(&setup);
    FbIkLinkMass masses[iktest::kSkeletonLinks];
    iktest::MakeSkeletonMasses(masses);
    // Declared outside the loop, like balance, so the pointers given to SolveAsync stay valid past
    // each release.
    const FbIkTarget target = ThreadTestTarget(Vector4{30, 100, 20, 0});
    FbIkDynamicTarget balance{};
    balance.kind = kFbIkDynamicAngularMomentum;
    balance.axisMask = 7;
    balance.weight = 0.25f;
    for (int round = 0; round < 6; ++round) {
        // The dynamic tree's own members (its momentum Jacobians) are used by the running
        // update: they must outlive it.
        if (round % 2 == 0) {
            CFbIkLinkTree* tree = CFbIkLinkTree::Create(&heap);
            ASSERT_NE(tree, nullptr);
            ASSERT_TRUE(tree->Build(pose, setup.bones, iktest::kSkeletonLinks, setup.params, setup.descs));
            // More iterations lengthen the update, making it likelier that the release lands while
            // it runs.
            tree->m_iterationCount = 20;
            tree->SolveAsync(&target, 1);
            ReleaseRefLocked(tree);  // no wait: the thread ends after the running update
        } else {
            CFbIkDynamicLinkTree* tree = CFbIkDynamicLinkTree::Create(&heap);
            ASSERT_NE(tree, nullptr);
            ASSERT_TRUE(tree->Build(pose, setup.bones, iktest::kSkeletonLinks, setup.params, setup.descs, masses));
            tree->m_iterationCount = 20;
            tree->SolveAsync(&target, 1, &balance, 1);
            ReleaseRefLocked(tree);
        }
    }
    // Only the test's own reference may remain; one kept by any released tree would raise the
    // count.
    EXPECT_EQ(pose->m_refCount, 1u);
    ReleaseRefLocked(pose);
}

}  // namespace
