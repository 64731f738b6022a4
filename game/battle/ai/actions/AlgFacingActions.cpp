// The commands that only turn the army: toward or away from the point it is sent to,
// to its order direction, toward its target's approach point, or to a given bearing.
#include "game/battle/ai/actions/AlgActionHandlers.h"
#include "game/battle/ai/actions/AlgActionSupport.h"
#include "game/battle/ai/army/AlgArmy.h"
#include "game/battle/ai/army/AlgArmyHelpers.h"

#include <cmath>

namespace algact {

namespace {

// The effective approach point while commanded, else the order position; false with
// neither a command nor an order.
bool GetFacingPoint(const CAlgArmy& army, Vector4* point) {
    if (army.GetGroupLeaderCommand() != 0) {
        *point = army.GetLeaderCommandPosition();
        return true;
    }
    if (army.m_orderKind == 0) return false;
    *point = army.m_orderPosition;
    return true;
}

void FacePoint(const SAlgCommandCall& call, bool away) {
    CAlgArmy& army = *call.army;
    Vector4 point;
    if (!GetFacingPoint(army, &point)) return;
    const float heading = away ? alg::GetYawTo(point, army.m_position) : alg::GetYawTo(army.m_position, point);
    RequestFacingFor(army, Wrap(heading + static_cast<float>(Param(call, 1)) * kDegree), ParamByte(call, 2) == 0, 0);
}

} // namespace

void FaceReferencePoint(const SAlgCommandCall& call) { FacePoint(call, false); }
void FaceAwayFromReferencePoint(const SAlgCommandCall& call) { FacePoint(call, true); }

void FaceOrderDirection(const SAlgCommandCall& call) { RequestFacingFor(*call.army, call.army->m_orderDirection, true, 0); }

void FaceApproachPoint(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    if (army.GetGroupLeaderTarget() >= kNoSlot) return;
    const float angle =
        Wrap(alg::GetYawTo(army.m_position, army.GetLeaderCommandPosition()) + static_cast<float>(Param(call, 1)) * kDegree);
    if (std::fabs(Wrap(angle - army.m_direction)) < static_cast<float>(Param(call, 2)) * kDegree) {
        army.ClearFacing();
        return;
    }
    RequestFacingFor(army, angle, ParamByte(call, 3) == 0, 0);
}

void TurnToDirection(const SAlgCommandCall& call) {
    CAlgArmy& army = *call.army;
    const float turn = static_cast<float>(Param(call, 1)) * kDegree;
    const float angle = ParamByte(call, 3) != 0 ? Wrap(turn) : Wrap(army.m_direction + turn);
    RequestFacingFor(army, angle, ParamByte(call, 2) == 0, 0);
}

} // namespace algact
