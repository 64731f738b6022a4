// A hit of one unit on another: the received values the target keeps, then the damage.
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorHandle.h"
#include "game/action/core/UnitQueries.h"

bool ApplyUnitAttack(std::int32_t attackerId, std::int32_t targetId, const SUnitAttack& attack, std::int32_t* result,
                     std::int32_t* extra) {
    const std::uint32_t attacker = GetArmySlotOfUnit(attackerId);
    const std::uint32_t target = GetArmySlotOfUnit(targetId);
    if (attacker >= kNoArmySlot || target >= kNoArmySlot) return false;
    IActionWorld& world = GetActionWorld();
    if (!attack.Switch(10) && !attack.Switch(11)) {
        if (attack.Switch(13)) {
            world.FillArmyReceivedValueA(target);
        } else {
            // Bonus 61 raises value A by its percent; 64 bits keep the product exact.
            const std::int64_t scaled =
                std::int64_t{attack.valueA} * (std::int64_t{GetUnitBonusInt(attackerId, 61)} + 100) / 100;
            world.SetArmyReceivedValueA(target, static_cast<std::int32_t>(scaled));
        }
        world.SetArmyReceivedValueB(target, attack.amount);
    }
    std::int32_t extraValue = 0;
    const std::int32_t code = world.CalculateUnitDamage(attacker, target, attack, &extraValue);
    if (result != nullptr) *result = code;
    if (extra != nullptr) *extra = extraValue;
    return world.GetHpByActorIndex(static_cast<std::uint32_t>(targetId)) < 1;
}
