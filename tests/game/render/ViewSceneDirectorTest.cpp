// The view scene director's camera motions per view and its actor data without an
// archive (the generated archive's data is read by the default-data tests).
#include "game/render/ViewSceneDirector.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The director is created once the heap is initialized and destroyed before the heap is reset, so
// each test starts with an empty director that doesn't outlive its memory.
class ViewSceneDirectorTest : public ::testing::Test {
protected:
    static constexpr std::size_t kHeapSize = 4u << 20;
    void SetUp() override {
        m_heap = std::aligned_alloc(64, kHeapSize);
        ASSERT_TRUE(SystemHeap::Instance().Initialize(m_heap, kHeapSize));
        CViewSceneDirector::Create();
        ASSERT_NE(CViewSceneDirector::GetInstance(), nullptr);
    }
    void TearDown() override {
        CViewSceneDirector::Destroy();
        SystemHeap::Reset();
        std::free(m_heap);
    }
    void* m_heap = nullptr;
};

TEST_F(ViewSceneDirectorTest, EachViewKeepsSixteenDistinctCameraMotions) {
    CViewSceneDirector& director = *CViewSceneDirector::GetInstance();
    // Ids 100 to 115 fill all sixteen places of view 0 in order, so index 15 holds 115. The
    // repeated 105 is accepted although the view is full, because it takes no new place, while the
    // new id 200 is refused.
    for (std::uint32_t id = 100; id < 116; ++id) EXPECT_TRUE(director.AddCameraMotion(id, 0));
    EXPECT_TRUE(director.AddCameraMotion(105, 0)); // kept once
    EXPECT_FALSE(director.AddCameraMotion(200, 0));
    EXPECT_EQ(director.GetCameraMotionCount(0), 16u);
    EXPECT_EQ(director.GetCameraMotion(0, 15), 115u);
    EXPECT_EQ(director.GetCameraMotion(0, 16), 0xFFFFFFFFu);
    // The limit is per view: the id refused by view 0 fits in view 1, and view 2 is out of range.
    EXPECT_TRUE(director.AddCameraMotion(200, 1));
    EXPECT_FALSE(director.AddCameraMotion(1, 2));
    EXPECT_EQ(director.GetCameraMotionCount(1), 1u);
    director.ClearCameraMotions(0);
    EXPECT_EQ(director.GetCameraMotionCount(0), 0u);
}

TEST_F(ViewSceneDirectorTest, ActorDataWithoutItsFileIsNotLoaded) {
    CViewSceneDirector& director = *CViewSceneDirector::GetInstance();
    EXPECT_FALSE(director.LoadActorData(1));
    EXPECT_FALSE(director.LoadActorData(-1));
    // A non-zero start shows that a failed lookup writes the size as well as returning null.
    std::uint32_t size = 7;
    EXPECT_EQ(director.FindActorData(1, &size), nullptr);
    EXPECT_EQ(size, 0u);
    director.UnloadActorData(1); // nothing held: nothing happens
    EXPECT_EQ(director.GetActorDataUsers(1), 0u);
}

} // namespace
