// Actor jobs register and queue bodies on two threads while others cast and the battle
// step updates: no slot is ever claimed twice, casts keep finding the standing object,
// and every queued object is gone after the last update.
#include "tests/game/battle/BattleCollisionScope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(CollisionWorldThreaded, TwoRegisterAndQueueWhileTwoCastAndOneUpdates) {
    BattleCollisionScope scope;
    ASSERT_TRUE(scope.IsReady());
    CBattleCollisionWorld& world = *GetBattleCollisionWorld();
    // The standing ground: every downward cast at x 0 meets its top at y 0.
    const std::uint32_t ground = RegisterSphereAt({0.0f, -1000.0f, 0.0f, 1.0f}, 1000.0f, 2, kBattleCollisionOnly);
    ASSERT_NE(ground, kBattleCollisionNone);
    UpdateBattleCollisionWorld();

    std::atomic<bool> stop{false};
    std::atomic<int> sharedSlots{0};
    std::atomic<int> misses{0};
    // Enough rounds that the registering threads meet the update's flush many times.
    constexpr int kRounds = 300;
    auto registerer = [&](std::uint16_t tag) {
        for (int n = 0; n < kRounds; ++n) {
            const float x = 3000.0f + float(tag) * 100.0f;
            const std::uint32_t id = RegisterSphereAt({x, 0.0f, float(n), 1.0f}, 5.0f, 6, kBattleCollisionOnly);
            if (id == kBattleCollisionNone) continue;
            world.SetObjectTag(id, tag);
            // Another claim of the same slot would have written its own tag.
            if (world.GetObjectTagValue(id) != tag) sharedSlots.fetch_add(1);
            world.QueueObject(id);
        }
    };
    auto caster = [&] {
        for (int n = 0; n < kRounds; ++n) {
            Vector4 hit = {};
            const std::int32_t id =
                CastCollisionRayDir(&hit, nullptr, {0.0f, 500.0f, float(n % 7), 1.0f}, {0.0f, -1.0f, 0.0f, 0.0f},
                                    1000.0f, 4, nullptr);
            if (id != std::int32_t(ground) || !(hit.y > -1.0f && hit.y < 1.0f)) misses.fetch_add(1);
        }
    };
    std::thread updater([&] {
        while (!stop.load()) UpdateBattleCollisionWorld();
    });
    std::thread r1(registerer, std::uint16_t(1));
    std::thread r2(registerer, std::uint16_t(2));
    std::thread c1(caster);
    std::thread c2(caster);
    r1.join();
    r2.join();
    c1.join();
    c2.join();
    stop.store(true);
    updater.join();
    UpdateBattleCollisionWorld();
    EXPECT_EQ(sharedSlots.load(), 0);
    EXPECT_EQ(misses.load(), 0);
    EXPECT_EQ(world.GetObjectCount(), 1u);
    EXPECT_EQ(GetBattleCollisionEngineWorld()->GetObjectCount(), 1u);
}

}  // namespace
