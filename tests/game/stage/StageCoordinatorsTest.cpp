// The stage's coordinators: camera distance to depth level at the range's edges, the
// per-frame object budget, and the command buffer rewound by every frame's end.
#include "engine/core/SafeMemoryAllocator.h"
#include "engine/model/ModelData.h"
#include "engine/model/ModelRecords.h"
#include "game/stage/StageCoordinators.h"
#include "tools/fixtures/HandMeshGroup.h"
#include "tools/fixtures/NullGraphics.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace {

// Runs the object and cloth coordinators on a heap private to each test, which must outlive the
// coordinator initialised from it. A frame opens with BeginFrame, takes objects through TryReserve
// and the add calls, and closes with EndFrame, which gives back both the object budget and the
// command bytes. Depth levels come from the distance and the range last set by Init or SetRange.
struct CoordinatorHeap {
    CoordinatorHeap() : memory(4u << 20) { heap.Initialize(memory.data(), memory.size(), 4, 4, 20); }
    // Declared before the heap that runs on it, so the bytes are destroyed after the heap.
    std::vector<std::uint8_t> memory;
    fzgl::CSafeMemoryAllocator heap;
};

TEST(StageCoordinators, DistancesMapOntoTheLevelsAndLandOnTheLastOutsideTheRange) {
    CoordinatorHeap memory;
    CStageObjectCoordinator coordinator;
    ASSERT_TRUE(coordinator.Init(&memory.heap, 1024, 64, 16, 8000.0f));
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float distance;
        std::uint32_t level;
    };
    // With 1024 levels the top one is 1023: 4000 / 8000 * 1023 = 511.5, cut to 511. A small
    // negative lands on 0, but NaN and both infinities land on 1023.
    for (const Case c : {Case{0.0f, 0}, Case{4000.0f, 511}, Case{8000.0f, 1023}, Case{9e9f, 1023}, Case{-5.0f, 0},
                         Case{nan, 1023}, Case{inf, 1023}, Case{-inf, 1023}})
        EXPECT_EQ(coordinator.DistanceToLevel(c.distance), c.level) << c.distance;
    coordinator.SetRange(0.0f);
    EXPECT_EQ(coordinator.DistanceToLevel(0.5f), 511u) << "range 0 acts as 1";
    coordinator.SetRange(1e-6f);
    EXPECT_EQ(coordinator.DistanceToLevel(1.0f), 1023u);
}

TEST(StageCoordinators, AFrameTakesAtMostOneObjectBelowItsCapacity) {
    CoordinatorHeap memory;
    CStageClothCoordinator coordinator;
    ASSERT_TRUE(coordinator.Init(&memory.heap, 1024, 16, 4, 100.0f));
    ASSERT_TRUE(coordinator.BeginFrame());
    // The capacity is 4, so three reservations succeed; the bound of 10 ends the loop if the
    // budget never refuses.
    int taken = 0;
    while (taken < 10 && coordinator.TryReserve()) ++taken;
    EXPECT_EQ(taken, 3);
    coordinator.EndFrame();
    ASSERT_TRUE(coordinator.BeginFrame());
    EXPECT_TRUE(coordinator.TryReserve()) << "the next frame starts again";
    EXPECT_FALSE(coordinator.BeginFrame()) << "a frame already open";
    coordinator.EndFrame();
}

TEST(StageCoordinators, TheFramesEndRewindsTheCommandBufferAndAddsNeedOne) {
    fixtures::NullGraphics device{16ull << 20};
    CoordinatorHeap memory;
    // One opaque mesh in shader slot 0.
    fzgl::S_MODEL_MESH mesh{};
    fixtures::HandMeshGroup hand(&mesh, 1, 1);
    CStageModelObject object;
    object.modelData = hand.Data();

    CStageObjectCoordinator coordinator;
    ASSERT_TRUE(coordinator.Init(&memory.heap, 1024, 64, 16, 1000.0f));
    const std::uint64_t before = coordinator.GetUsedBytes();
    ASSERT_TRUE(coordinator.BeginFrame());
    // 2000 lies past the range of 1000 and must still be added.
    for (float distance : {10.0f, 500.0f, 2000.0f}) {
        ASSERT_TRUE(coordinator.TryReserve());
        EXPECT_TRUE(coordinator.AddByDistance(&object, distance, distance > 1000.0f));
    }
    EXPECT_TRUE(coordinator.AddWithKind(&object, 20.0f, true));
    EXPECT_GT(coordinator.GetUsedBytes(), before + 4 * 64);
    coordinator.EndFrame();
    // The total stays readable after EndFrame and counts the three adds by distance plus the one
    // with a kind.
    EXPECT_EQ(coordinator.GetOpaqueTotal(), 4u);
    EXPECT_EQ(coordinator.GetUsedBytes(), before) << "the next frame reuses the same bytes";
    coordinator.Release();
    ASSERT_TRUE(coordinator.BeginFrame());
    EXPECT_FALSE(coordinator.AddByDistance(&object, 10.0f, false)) << "no command buffer, nothing added";
    coordinator.EndFrame();

    // The group belongs to hand, so the object lets go of it before either is destroyed.
    object.modelData = nullptr;
}

} // namespace
