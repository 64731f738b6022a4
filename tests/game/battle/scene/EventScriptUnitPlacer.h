#pragma once
// Spawns for event-script tests and fuzzing without unit types: the first free event
// slot 520 + n takes the key, side, place and facing, with actor 120 + n.
#include "game/battle/Battle.h"
#include "game/data/UnitKey.h"

#include <cstdint>

inline std::uint32_t PlaceEventScriptUnit(std::int32_t side, const Vector4& at, float direction, const CUnitKey& key) {
    CBattle* battle = CBattle::GetInstance();
    for (std::uint32_t slot = 520; battle != nullptr && slot < 536; ++slot) {
        CArmy& unit = battle->GetArmy(slot);
        if (unit.IsActive()) continue;
        unit.SetKey(key);
        unit.SetSide(side);
        unit.SetPosition(at);
        unit.SetDirection(direction);
        unit.SetActorId(static_cast<std::int32_t>(slot) - 400);
        unit.SetFlags(1);
        return slot;
    }
    return 536;
}
