// The columns the view scene director and the condition manager keep for a unit, at
// the column its state handler picks.
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorHandle.h"
#include "game/action/core/UnitQueries.h"

namespace {

// The army slot picks the row, which picks one of three value sets (0 to 2 from the wrappers
// below), and the state handler's answer for id and kind picks the column.
std::int32_t StateColumnOf(std::int32_t id, std::int32_t kind, std::uint32_t which) {
    const std::uint32_t slot = GetArmySlotOfUnit(id);
    if (slot >= kNoArmySlot) return -1;
    const IActionWorld& world = GetActionWorld();
    const std::int32_t column = world.QueryActorStateHandler(id, kind);
    // A column outside 0..2 never reaches the world, so a handler answer of 3 gives -1 just as a
    // missing army does.
    return column >= 0 && column <= 2 ? world.GetArmyStateColumn(slot, which, column) : -1;
}

} // namespace

std::int32_t GetUnitDirectorColumn(std::int32_t id, std::int32_t kind) {
    // The row comes from the personal record, not the army slot, so this lookup tests no army. A
    // negative byte counts as no row.
    const std::int32_t row = GetPersonalFixByte13(id);
    if (row < 0) return -1;
    const IActionWorld& world = GetActionWorld();
    const std::int32_t column = world.QueryActorStateHandler(id, kind);
    return column >= 0 && column <= 2 ? world.GetDirectorRowValue(row, column) : -1;
}

std::int32_t GetUnitStateColumnA(std::int32_t id, std::int32_t kind) { return StateColumnOf(id, kind, 0); }
std::int32_t GetUnitStateColumnB(std::int32_t id, std::int32_t kind) { return StateColumnOf(id, kind, 1); }
std::int32_t GetUnitStateColumnC(std::int32_t id, std::int32_t kind) { return StateColumnOf(id, kind, 2); }
