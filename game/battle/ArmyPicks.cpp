/*
 * Picks an army slot at random by walking the battle's slots twice. The first pass counts the
 * matches, a random draw chooses which one is wanted, and the second pass walks on to it. The two
 * public functions supply the test, and both answer kArmyCount when there is nothing to pick, so
 * callers must check for that before using the slot.
 */
#include "game/battle/ArmyPicks.h"

#include "game/battle/Battle.h"
#include "source/system/Random.h"

namespace {

// One of the armies that match, each as likely (one draw of the shared generator); none
// (the army count) when no army matches.
template <typename Match>
std::uint32_t PickRandomArmy(const CBattle& battle, Match matches) {
    std::uint32_t count = 0;
    for (std::uint32_t slot = 0; slot < CBattle::kArmyCount; ++slot) count += matches(*battle.GetArmyOrNull(slot));
    // Leaving here keeps the generator from being drawn with a count of 0.
    if (count == 0) return CBattle::kArmyCount;
    std::uint32_t pick = RandomInt(static_cast<std::int32_t>(count));
    for (std::uint32_t slot = 0; slot < CBattle::kArmyCount; ++slot) {
        if (!matches(*battle.GetArmyOrNull(slot))) continue;
        // If slots 3, 8 and 20 match and the draw is 1, slot 3 lowers it to 0 and slot 8 is
        // returned.
        if (pick-- == 0) return slot;
    }
    return CBattle::kArmyCount;
}

} // namespace

std::uint32_t PickArmyOfUnitType141() {
    const CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr) return CBattle::kArmyCount;
    return PickRandomArmy(*battle, [](const CArmy& army) {
        const CUnitType* type = army.GetUnitType();
        if (type == nullptr) return false;
        const CUnitKey& key = type->GetKey();
        // Unlike the pick below, this one does not ask whether the army is active.
        return key.id == 141 && (key.kind == CUnitKey::kAllyMonster || key.kind == CUnitKey::kEnemyMonster);
    });
}

std::uint32_t PickRandomUnitOfType(std::int32_t unitTypeId) {
    const CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr || unitTypeId < 0) return CBattle::kArmyCount;
    return PickRandomArmy(*battle, [unitTypeId](const CArmy& army) {
        return army.IsActive() && static_cast<std::int32_t>(army.GetKey().id) == unitTypeId;
    });
}
