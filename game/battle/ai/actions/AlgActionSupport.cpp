/*
 * Gives the action handlers one place to decode command words, build points and angles, and reach
 * the manager, the battle and its conditions for one army. Helpers that look up a manager, battle
 * or unit fall back to a neutral result when it is missing: zero, false, slot 536 or no request at
 * all. Only the two request functions change shared state, the manager's movement context, which
 * they set before the call and clear after it.
 */
#include "game/battle/ai/actions/AlgActionSupport.h"

#include "game/battle/ArmyConditionMgr.h"
#include "game/battle/ArmyForwarders.h"
#include "game/battle/Battle.h"
#include "game/battle/ConditionNode.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"
#include "game/battle/ai/manager/AlgManager.h"
#include "game/battle/ai/manager/AlgRouteStep.h"
#include "game/battle/ai/navigation/AreaRouting.h"
#include "game/battle/UnitTypes.h"

#include <cmath>

namespace algact {

std::uint16_t Param(const SAlgCommandCall& call, std::uint32_t i) {
    if (call.command == nullptr || i > 5) return 0;
    // Words are stored low byte first and read bytewise, so the command needs no alignment: bytes
    // 2C 01 give 0x012C, which is 300.
    const std::uint8_t* p = call.command + 2 * i;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

float Wrap(float angle) { return CAlgArmy::WrapAngle(angle); }

Vector4 PointOnCircleXZ(const Vector4& centre, float angle, float radius) {
    // Sine drives x and cosine z, so angle 0 points along +z: radius 100 adds 100 to z there, and
    // 100 to x at a quarter turn.
    return {centre.x + radius * std::sin(angle), centre.y, centre.z + radius * std::cos(angle), centre.w};
}

Vector4 GetReferencePoint(const CAlgArmy& army) {
    if (army.GetGroupLeaderCommand() != 0) return army.GetLeaderCommandPosition();
    return army.m_orderKind != 0 ? army.m_orderPosition : army.m_position;
}

void RequestMoveFor(CAlgArmy& army, const Vector4& goal, std::uint32_t goalArea, float reach, bool mayReplan,
                    std::int32_t heightOffset) {
    CAlgManager* ai = GetAlgManager();
    if (ai == nullptr) return;
    ai->m_moveContext = &army;
    (void)MoveToGoal(*ai, goal, goalArea, reach, mayReplan, heightOffset);
    // The context is reset to null, not to what it held before, so a caller that set its own must
    // set it again after this.
    ai->m_moveContext = nullptr;
}

void RequestFacingFor(CAlgArmy& army, float angle, bool clearForced, std::int32_t heightOffset) {
    CAlgManager* ai = GetAlgManager();
    if (ai == nullptr) return;
    ai->m_moveContext = &army;
    SteerInDirection(*ai, angle, clearForced, heightOffset);
    ai->m_moveContext = nullptr;
}

std::int32_t GetMoveMotion(const CAlgArmy& army) {
    const CArmy* unit = alg::UnitAt(army.m_unitSlot);
    if (unit == nullptr) return 0;
    const auto* type = dynamic_cast<const CBattleUnitType*>(unit->GetUnitType());
    if (army.HasFlag(5) && type != nullptr && type->GetMoveMotionValue() > 0) return type->GetMoveMotionValue();
    return GetArmyMoveMotionValue(unit);
}

bool IsPartyMemberCrowded() {
    const CAlgManager* ai = GetAlgManager();
    return ai != nullptr && ai->GetPlayerAttackers() >= AlgParam(96);
}

std::uint32_t FindTaunter(std::uint32_t slot) {
    const CArmyConditionMgr* conditions = CArmyConditionMgr::GetInstance();
    const CArmy* unit = alg::UnitAt(slot);
    if (conditions == nullptr || unit == nullptr) return kNoSlot;
    ConditionQuery query;
    query.unit = unit;
    query.type = 18;
    SConditionEntry found[1];
    std::uint32_t count = 0;
    if (!conditions->CollectConditions(&query, found, 1, &count) || count != 1 || found[0].node == nullptr)
        return kNoSlot;
    const std::int32_t source = found[0].node->source;
    // The sign is tested before the cast, since a negative source would turn into a huge slot
    // number.
    const CArmy* from = source >= 0 ? alg::UnitAt(static_cast<std::uint32_t>(source)) : nullptr;
    return from != nullptr && from->IsActive() ? static_cast<std::uint32_t>(source) : kNoSlot;
}

std::uint32_t GetCellAreaAt(const Vector4& position) { return GetAreaIndexAtPosition(position); }

std::uint32_t CollectNear(std::uint32_t group, const Vector4& position, float radius, std::uint32_t* out) {
    const CBattle* battle = CBattle::GetInstance();
    return battle != nullptr ? battle->GetUnitGrid().CollectUnits(group, position, radius, out, kNoSlot) : 0;
}

std::int32_t MoveUnitsPerFrame(const CAlgArmy& army) {
    // Whole division drops the remainder: 57 gives 5, and 9 gives 0, which the next line raises to
    // 1.
    const std::int32_t k = army.m_moveStat / 10;
    return k < 1 ? 1 : k;
}

std::uint32_t OtherSideGroup(const CArmy& unit) { return unit.GetSide() == 0 ? 1u : 0u; }

} // namespace algact
