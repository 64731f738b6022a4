/*
 * Answers the navigation's reads of the battle world by asking the battle and environment
 * singletons afresh on each call, keeping no state. Cell() has a record to return in every case,
 * while Area() returns null and IsBattleFlag() false when the object behind them is absent.
 */
#include "game/battle/ai/navigation/NavField.h"

#include "game/battle/Battle.h"
#include "game/battle/BattleEnv.h"
#include "game/battle/FieldGrid.h"

namespace nav {

namespace {
const SFieldCell g_navEmptyCell = {{160, 160, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
} // namespace

const SFieldCell& Cell(std::uint32_t cx, std::uint32_t cz) {
    const CBattle* battle = CBattle::GetInstance();
    if (battle == nullptr || battle->GetCells() == nullptr) return g_navEmptyCell;
    const SFieldCell* cells = battle->GetCells();
    return IsValidFieldCell(cx, cz) ? cells[FieldRecordIndex(cx, cz)] : cells[0];
}

const S_BATTLE_AREA* Area(std::uint32_t area) {
    const CBattle* battle = CBattle::GetInstance();
    // The range test comes before the lookup, so an area byte of 160 or more never reaches
    // GetArea().
    return battle != nullptr && area < kNoArea ? battle->GetArea(area) : nullptr;
}

bool IsBattleFlag(std::uint32_t bit) {
    const CBattleEnv* env = CBattleEnv::GetInstance();
    return env != nullptr && env->IsBattleFlagSet(bit);
}

SFieldCellPos CoarseCellOf(const Vector4& position) { return PositionToFieldCell(position.x, position.z); }
SFieldCellPos FineCellOf(const Vector4& position) { return PositionToFineCell(position.x, position.z); }

} // namespace nav
