#pragma once
// Resolving a unit key to the battle's unit type.
#include "game/battle/UnitType.h"

// Null for a key without kind (0xFF) or with a negative id, or when the manager has no
// such unit type.
inline const CUnitType* GetUnitTypeOfKey(const CUnitKey& key) {
    if (key.kind == 0xFF || static_cast<std::int16_t>(key.id) < 0) return nullptr;
    const CUnitTypeManager* manager = CUnitTypeManager::GetInstance();
    return manager != nullptr ? manager->FindUnitType(key) : nullptr;
}
