#pragma once
// A hash over what the battle steps change, for tests that run one battle twice from
// one seed and compare.
#include "game/battle/Battle.h"
#include "game/battle/BattlePlayer.h"
#include "source/system/Random.h"

#include <cstdint>

// A hash over what the steps change: the frame count, the random state, every unit's
// flags, HP and position, the generators' shots and the seat's target.
inline std::uint64_t HashBattleState(CBattle& world, const CBattlePlayer& player) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(world.GetFrameCounter());
    mix(GetRandomState());
    for (std::uint32_t slot = 0; slot < CBattle::kArmyCount; ++slot) {
        const CArmy& army = world.GetArmy(slot);
        mix(army.GetFlags());
        mix(static_cast<std::uint32_t>(army.GetHp()));
        mix(static_cast<std::uint64_t>(army.GetPosition().x * 16.0f) ^ static_cast<std::uint64_t>(army.GetPosition().z * 16.0f) << 32);
    }
    for (std::uint32_t g = 0; g < CBulletGenerator::kCount; ++g) mix(world.GetBulletGenerator(g)->GetShotCount());
    mix(player.GetTargetSlot());
    return h;
}
