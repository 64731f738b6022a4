// Distances from a view's camera eye, in space and in the ground plane, and the gimmicks'
// view test that measures by them.
#include "game/render/ViewManager.h"
#include "game/stage/GimmickObjectOps.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageViewDistance.h"
#include "tests/game/main/SystemHeapScope.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

class StageViewDistance : public SystemHeapTest {};

TEST_F(StageViewDistance, DistancesRunFromTheViewsEyeAndAMissingEyeIsFarthest) {
    const Vector4 at{400.0f, 600.0f, 300.0f, 1.0f};
    EXPECT_EQ(DistanceToViewCamera(0, at), FLT_MAX) << "no view manager";
    EXPECT_EQ(DistanceSqToViewCameraXZ(0, at), FLT_MAX) << "no view manager";

    CViewManager::Create();
    ASSERT_NE(CViewManager::Get(), nullptr);
    CViewManager::Get()->GetView(0)->eye = Vector4{100.0f, 200.0f, 300.0f, 1.0f};
    CViewManager::Get()->GetView(1)->eye = Vector4{400.0f, 0.0f, 300.0f, 1.0f};
    struct SCase {
        std::uint32_t view;
        float distance, squared, distanceXZ, squaredXZ;
    };
    // View 0: 300 along x and 400 up (500 in space, 300 in the ground plane); view 1
    // straight below the point; view 2 does not exist.
    const SCase cases[] = {{0, 500.0f, 250000.0f, 300.0f, 90000.0f},
                           {1, 600.0f, 360000.0f, 0.0f, 0.0f},
                           {2, FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX}};
    for (const SCase& c : cases) {
        EXPECT_FLOAT_EQ(DistanceToViewCamera(c.view, at), c.distance) << c.view;
        EXPECT_FLOAT_EQ(DistanceSqToViewCamera(c.view, at), c.squared) << c.view;
        EXPECT_FLOAT_EQ(DistanceToViewCameraXZ(c.view, at), c.distanceXZ) << c.view;
        EXPECT_FLOAT_EQ(DistanceSqToViewCameraXZ(c.view, at), c.squaredXZ) << c.view;
    }

    // A group's object is in view while view 0's eye lies nearer than the reach, height
    // counted: 500 away it is out of a 450 reach and in a 550 one.
    SStageObjectGroup group{};
    group.Clear();
    SStageObject object{};
    object.Clear();
    object.centre = at;
    group.firstObject = &object;
    group.objectCount = 1;
    EXPECT_TRUE(gimmick::IsOutOfView(&group, 450.0f, -1));
    EXPECT_FALSE(gimmick::IsOutOfView(&group, 550.0f, -1));
    CViewManager::Destroy();
}

} // namespace
