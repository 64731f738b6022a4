#include "game/battle/ArmyPicks.h"

#include "game/battle/Battle.h"
#include "source/system/Random.h"

std::uint32_t PickArmyOfUnitType141() {
    const CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr) return CBattle::kArmyCount;
    std::uint32_t count = 0;
    const auto isType141 = [](const CArmy& army) {
        const CUnitType* type = army.GetUnitType();
        if (type == nullptr) return false;
        const CUnitKey& key = type->GetKey();
        return key.id == 141 && (key.kind == CUnitKey::kAllyMonster || key.kind == CUnitKey::kEnemyMonster);
    };
    for (std::uint32_t slot = 0; slot < CBattle::kArmyCount; ++slot) count += isType141(*battle->GetArmyOrNull(slot));
    if (count == 0) return CBattle::kArmyCount;
    std::uint32_t pick = RandomInt(static_cast<std::int32_t>(count));
    for (std::uint32_t slot = 0; slot < CBattle::kArmyCount; ++slot) {
        if (!isType141(*battle->GetArmyOrNull(slot))) continue;
        if (pick-- == 0) return slot;
    }
    return CBattle::kArmyCount;
}

std::uint32_t PickRandomUnitOfType(std::int32_t unitTypeId) {
    const CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr || unitTypeId < 0) return CBattle::kArmyCount;
    const auto matches = [unitTypeId](const CArmy& army) {
        return army.IsActive() && static_cast<std::int32_t>(army.GetKey().id) == unitTypeId;
    };
    std::uint32_t count = 0;
    for (std::uint32_t slot = 0; slot < CBattle::kArmyCount; ++slot) count += matches(*battle->GetArmyOrNull(slot));
    if (count == 0) return CBattle::kArmyCount;
    std::uint32_t pick = RandomInt(static_cast<std::int32_t>(count));
    for (std::uint32_t slot = 0; slot < CBattle::kArmyCount; ++slot) {
        if (!matches(*battle->GetArmyOrNull(slot))) continue;
        if (pick-- == 0) return slot;
    }
    return CBattle::kArmyCount;
}
