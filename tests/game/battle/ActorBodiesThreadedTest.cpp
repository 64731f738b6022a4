// Two actor jobs switch attack bodies on and off and make their trail triangles afresh
// every frame through the actor layer's bodies, while the stepping thread updates the
// world between frames: every body gets its own object, and after the last frame's
// releases the world is empty.
#include "game/action/actions/CollisionBodies.h"
#include "game/action/core/ActionWorld.h"
#include "game/battle/BattleActionWorld.h"
#include "tests/game/battle/BattleCollisionScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <thread>

namespace {

TEST(ActorBodiesThreaded, TwoJobsSwitchAttackBodiesAndRemakeTrianglesForTwoHundredFrames) {
    BattleCollisionScope scope;
    ASSERT_TRUE(scope.IsReady());
    CBattleActionWorld actionWorld;
    SetActionWorld(&actionWorld);
    // The count the frame test names: enough frames that the jobs' claims meet
    // the update's flushes many times.
    constexpr int kFrames = 200;
    std::atomic<int> wrongTags{0};
    std::barrier frameEnd(3);
    auto job = [&](std::uint16_t tag) {
        S_COLLISION_BODY attack;
        attack.shapeKind = S_COLLISION_BODY::kSphere;
        attack.bodyType = 14;
        attack.tag = tag;
        attack.SetBodySizes(20.0f, 0.0f, 0.0f);
        S_COLLISION_BODY triangles[4];
        for (S_COLLISION_BODY& t : triangles) {
            t.shapeKind = S_COLLISION_BODY::kTriangle;
            t.bodyType = 5;
            t.tag = tag;
        }
        for (int frame = 0; frame < kFrames; ++frame) {
            const float x = 1000.0f + float(tag) * 500.0f;
            if ((frame & 1) == 0) {
                attack.CreateBodyObject();
                attack.SetPendingPosition({x, 50.0f, float(frame), 1.0f});
                attack.SyncBody();
            } else {
                attack.ReleaseBodyObject(false);
            }
            for (int i = 0; i < 4; ++i) {
                triangles[i].ReleaseBodyObject(false);
                const float z = float(frame + i * 10);
                triangles[i].CreateTriangleObject({x, 0.0f, z, 0.0f}, {x + 50.0f, 0.0f, z, 0.0f}, {x, 50.0f, z, 0.0f});
                const std::int32_t id = triangles[i].objectId;
                if (id >= 0 && actionWorld.GetCollisionObjectTagValue(static_cast<std::uint32_t>(id)) != tag) {
                    wrongTags.fetch_add(1);
                }
            }
            frameEnd.arrive_and_wait();
            frameEnd.arrive_and_wait(); // the world updated
        }
        attack.ReleaseBodyObject(true);
        for (S_COLLISION_BODY& t : triangles) t.ReleaseBodyObject(true);
    };
    std::thread a(job, std::uint16_t{1});
    std::thread b(job, std::uint16_t{2});
    for (int frame = 0; frame < kFrames; ++frame) {
        frameEnd.arrive_and_wait();
        UpdateBattleCollisionWorld();
        frameEnd.arrive_and_wait();
    }
    a.join();
    b.join();
    UpdateBattleCollisionWorld();
    EXPECT_EQ(wrongTags.load(), 0);
    EXPECT_EQ(GetBattleCollisionWorld()->GetObjectCount(), 0u);
    SetActionWorld(nullptr);
}

} // namespace
