// The unit values the character menus show beside the save's: each part held to
// 0..9999, and each total held again, so battle-time bonuses never show past 9999.
#include "game/battle/Battle.h"
#include "game/battle/BattleAccessors.h"
#include "game/battle/UnitTypes.h"

namespace {

// Callers clamp the parts first, so a sum of two clamped parts is at most 19998 and cannot
// overflow before it is clamped again.
std::int32_t MenuClampStat(std::int32_t v) { return v < 0 ? 0 : (v > 9999 ? 9999 : v); }
// The cast gives null both for a null unit type and for one that is not a CBattleUnitType, so the
// getters below answer 0 in either case.
const CBattleUnitType* MenuTypeOf(const CUnitType* type) { return dynamic_cast<const CBattleUnitType*>(type); }

} // namespace

std::int32_t CArmy::GetAttack() const { return MenuTypeOf(m_unitType) != nullptr ? MenuClampStat(MenuTypeOf(m_unitType)->GetAttack()) : 0; }
std::int32_t CArmy::GetDefense() const { return MenuTypeOf(m_unitType) != nullptr ? MenuClampStat(MenuTypeOf(m_unitType)->GetDefense()) : 0; }
std::int32_t CArmy::GetStatCBonus() const {
    return MenuTypeOf(m_unitType) != nullptr ? MenuClampStat(MenuTypeOf(m_unitType)->GetStatCBonus()) : 0;
}
std::int32_t CArmy::GetBaseStatA() const { return MenuTypeOf(m_unitType) != nullptr ? MenuClampStat(MenuTypeOf(m_unitType)->GetStatA()) : 0; }
std::int32_t CArmy::GetBaseStatB() const { return MenuTypeOf(m_unitType) != nullptr ? MenuClampStat(MenuTypeOf(m_unitType)->GetStatB()) : 0; }

// A base of 9000 with an attack of 2500 sums to 11500 and shows as 9999.
std::int32_t CArmy::GetAttackTotal() const { return MenuClampStat(GetBaseStatA() + GetAttack()); }
std::int32_t CArmy::GetDefenseTotal() const { return MenuClampStat(GetBaseStatB() + GetDefense()); }
std::int32_t CArmy::GetStat16Total() const {
    // The local must outlive the read below: GetUnitParamC gets its address and the returned
    // pointer is dereferenced in the same expression.
    std::int16_t c = 0;
    return MenuClampStat(*GetUnitParamC(this, &c) + GetStatCBonus());
}
