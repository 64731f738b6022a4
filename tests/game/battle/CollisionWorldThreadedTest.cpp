// Actors cast from both job threads while the battle moves the objects: every cast
// sees each object either before or after a move, never half moved.
#include "game/battle/BattleCollisionWorld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(CollisionWorldThreaded, CastsFromTwoThreadsWhileObjectsMove) {
    CBattleCollisionWorld world;
    SBattleCollisionObject object;
    object.groupFlags = 8;
    object.kind = 1;
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < 16; ++i) {
        fzgl::S_SPHERE sphere{};
        sphere.centre = {100.0f + 50.0f * static_cast<float>(i), 0.0f, 0.0f, 1.0f};
        sphere.radius = 10.0f;
        ids.push_back(world.AddSphere(object, sphere));
    }
    std::atomic<bool> stop{false};
    std::atomic<int> misses{0};
    auto caster = [&] {
        for (int n = 0; n < 2000; ++n) {
            Vector4 hit;
            CBattleCollisionWorld::SHitInfo info;
            // The first sphere stays at x 100 or 110; the ray along +x always meets it.
            const std::uint32_t id =
                world.CastRay(&hit, &info, {0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, 5000.0f, 8, nullptr);
            if (id != ids[0] || !(hit.x >= 89.9f && hit.x <= 100.1f)) misses.fetch_add(1);
        }
    };
    std::thread mover([&] {
        bool flip = false;
        while (!stop.load()) {
            world.MoveObject(ids[0], {flip ? 110.0f : 100.0f, 0.0f, 0.0f, 1.0f});
            flip = !flip;
        }
    });
    std::thread a(caster);
    std::thread b(caster);
    a.join();
    b.join();
    stop.store(true);
    mover.join();
    EXPECT_EQ(misses.load(), 0);
}

} // namespace
