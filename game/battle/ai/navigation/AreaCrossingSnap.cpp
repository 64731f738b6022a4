/*
 * Moves a position whose area is not of kind 1 to a cell on that area's border with its first
 * linked neighbour. Both area centres go to ChooseCrossingCell, which is asked with the obstacle
 * and summary checks and, if that finds nothing, once more without them. A position that cannot be
 * moved comes back unchanged, so callers get no sign of failure.
 */
#include "game/battle/ai/navigation/AreaCrossingSnap.h"

#include "game/battle/FieldGrid.h"
#include "game/battle/ai/navigation/AreaRouting.h"
#include "game/battle/ai/navigation/CoarseCells.h"
#include "game/battle/ai/navigation/NavField.h"

namespace {
// The seed the placement scores crossing cells with.
constexpr std::uint32_t kSnapCrossingSeed = 536;
constexpr float kSnapFieldSize = 64000.0f;

bool IsOnBattleField(const Vector4& p) {
    // A NaN fails these comparisons and so counts as off the field.
    return p.x >= 0.0f && p.x < kSnapFieldSize && p.z >= 0.0f && p.z < kSnapFieldSize && p.y >= 0.0f;
}
} // namespace

Vector4 SnapToAreaCrossing(const CAlgNavGrid& grid, const Vector4& position, std::uint32_t moveClass) {
    if (!IsOnBattleField(position)) return position;
    const SFieldCellPos at = nav::CoarseCellOf(position);
    const std::uint32_t a = GetCellAreaIndex(nav::Cell(at.x, at.z), position, true);
    const S_BATTLE_AREA* area = a != 0 ? nav::Area(a) : nullptr;
    if (area == nullptr || area->kind == 1) return position;
    // Only the first link is looked at; a crossing to another neighbour is not tried.
    const std::uint32_t b = area->links[0].neighbour;
    const SFieldCellPos target = GetAreaCentreCell(b);
    const SFieldCellPos other = GetAreaCentreCell(a);
    S_ALG_CELL_RULES rules;
    rules.checkObstacles = 1;
    rules.checkSummary = 1;
    rules.moveClass = moveClass;
    SAlgCell cell;
    bool found = ChooseCrossingCell(grid, b, a, {target.x, target.z, b}, {other.x, other.z, a}, kSnapCrossingSeed,
                                    rules, &cell);
    if (!found) {
        rules.checkObstacles = 0;
        rules.checkSummary = 0;
        found = ChooseCrossingCell(grid, b, a, {target.x, target.z, b}, {other.x, other.z, a}, kSnapCrossingSeed,
                                   rules, &cell);
    }
    return found ? FieldCellCenterVector(cell.x, cell.z) : position;
}
