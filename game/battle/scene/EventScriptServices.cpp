/*
 * Gives the neutral answers that need the full battle or unit key types: 536 for no unit,
 * default-built keys, and the battle's own controlled slot when there is a battle.
 */
#include "game/battle/scene/EventScriptServices.h"

#include "game/battle/Battle.h"
#include "game/data/UnitKey.h"

std::uint32_t IEventScriptServices::SpawnUnit(std::uint32_t, const Vector4&, float, const CUnitKey&) { return 536; }

void IEventScriptServices::RemoveArmyUnit(std::uint32_t) {}

std::uint32_t IEventScriptServices::GetControlledUnitSlot() const {
    const CBattle* battle = CBattle::GetInstance();
    return battle != nullptr ? battle->GetControlledUnitSlot() : 536;
}

CUnitKey IEventScriptServices::FindFamilyKey(std::int32_t) const { return CUnitKey{}; }

CUnitKey IEventScriptServices::FindMonsterKey(std::int32_t) const { return CUnitKey{}; }

// Built on the first call and shared by all callers.
IEventScriptServices& GetNeutralEventScriptServices() {
    static IEventScriptServices neutral;
    return neutral;
}
