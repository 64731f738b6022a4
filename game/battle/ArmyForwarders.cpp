/*
 * Answers questions about a unit's type through a unit pointer that may be null, by casting the
 * type the unit holds to the battle type. Most getters then read a shared none object when the
 * cast gives nothing, so they need no check of their own. The three personal getters test the
 * cast's result themselves.
 */
#include "game/battle/ArmyForwarders.h"

#include "game/battle/Battle.h"
#include "game/battle/UnitTypes.h"

namespace {

const CBattleUnitType* ForwardedType(const CArmy* unit) {
    // The cast gives null both for a null type and for a type of another class, so callers meet a
    // single missing case.
    return unit != nullptr ? dynamic_cast<const CBattleUnitType*>(unit->GetUnitType()) : nullptr;
}

// The base type's answers are the none values.
class CForwardedNoneType final : public CBattleUnitType {
public:
    CForwardedNoneType() { ResetList(); }
};

// Built on the first call and kept until the program ends, so the returned reference stays valid
// for callers.
const CBattleUnitType& NoneType() {
    static const CForwardedNoneType none;
    return none;
}

const CBattleUnitType& TypeOrNone(const CArmy* unit) {
    const CBattleUnitType* type = ForwardedType(unit);
    return type != nullptr ? *type : NoneType();
}

} // namespace

const char* GetArmyName(const CArmy* unit) { return TypeOrNone(unit).GetName(); }
std::int32_t GetArmyMoveMotionValue(const CArmy* unit) { return TypeOrNone(unit).GetMoveMotionValue(); }
// The missing case is spelled out here as -1 rather than left to the none object.
std::int32_t GetArmyPersonalId(const CArmy* unit) {
    const CBattleUnitType* type = ForwardedType(unit);
    return type != nullptr ? static_cast<std::int32_t>(type->GetPersonalId()) : -1;
}
std::int32_t GetArmyPersonalFamilyId(const CArmy* unit) {
    const CBattleUnitType* type = ForwardedType(unit);
    return type != nullptr ? static_cast<std::int32_t>(type->GetPersonalFamilyId()) : -1;
}
std::int32_t GetArmyPersonalValueB(const CArmy* unit) {
    const CBattleUnitType* type = ForwardedType(unit);
    return type != nullptr ? type->GetPersonalValueB() : -1;
}
std::int32_t GetArmyValueH(const CArmy* unit) { return TypeOrNone(unit).GetValueH(); }
std::int32_t GetArmyValueI(const CArmy* unit) { return TypeOrNone(unit).GetValueI(); }
std::int32_t GetArmyScaleByteA(const CArmy* unit) { return TypeOrNone(unit).GetScaleByteA(); }
std::int32_t GetArmyScaleByteB(const CArmy* unit) { return TypeOrNone(unit).GetScaleByteB(); }
std::int32_t GetArmyScaleByteC(const CArmy* unit) { return TypeOrNone(unit).GetScaleByteC(); }
float GetArmyScale(const CArmy* unit) { return TypeOrNone(unit).GetScale(); }
const CAllyMonsterData* GetArmyAllyMonsterRecord(const CArmy* unit) { return TypeOrNone(unit).GetAllyMonsterRecord(); }
