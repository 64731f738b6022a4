#pragma once
// The armies a field acts on: those of the sides hostile to the field's own, active
// (flag bit 0) and held by none of the blocking flags (0x6a), in the order of their
// sides' unit lists.
#include "game/action/core/ActionWorld.h"
#include "game/action/core/UnitQueries.h"

#include <cstdint>

template <typename Visit>
void ForHostileFieldArmies(const CVeskDataBase* field, Visit visit) {
    const IActionWorld& world = GetActionWorld();
    const std::uint32_t mask = GetSideHostileMask(static_cast<std::int32_t>(GetActorSide(field)));
    for (std::uint32_t side = 0; side < 2; ++side) {
        if ((mask & (1u << side)) == 0) continue;
        std::uint32_t slots[536];
        const std::uint32_t count = world.GetSideUnitSlots(side, slots, 536);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint64_t flags = 0;
            if (slots[i] >= 536 || !world.GetArmyFlags(slots[i], &flags)) continue;
            if ((flags & 1u) == 0 || (flags & 0x6au) != 0) continue;
            visit(slots[i]);
        }
    }
}
