/*
 * Adds two timed effects to an attack object: conditions for hostile armies in range, driven by
 * the action time, and an upkeep charge driven by its own timer. Word 0 of the kind block narrows
 * both the conditions and the ordinary hits in CanHit.
 */
#include "game/action/actions/TrapFieldAction.h"

#include "game/action/actions/FieldArmies.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/PairRequests.h"

#include <cmath>

void CVeskModuleActionTrapField::Init() {
    CVeskModuleActionAAD::Init();
    m_upkeepTimer = 0.0f;
    CVeskDataBase* owner = ResolveOwner();
    if (KindWord(2) >= 0.0f && owner != nullptr) RequestTrapPair(owner, m_status->GetActor());
}

std::int32_t CVeskModuleActionTrapField::Term() {
    m_upkeepTimer = 0.0f;
    return CVeskModuleActionAAD::Term();
}

void CVeskModuleActionTrapField::UpdateFromMotion(CVeskModuleMotionBase* motion) {
    CVeskModuleActionAAD::UpdateFromMotion(motion);
    m_upkeepTimer += m_actionStep;
    const SAttackRecordView* r = GetParam();
    // The interval is checked to be positive before it divides. At 30, conditions are given when
    // the whole part of the action time is 0, 30, 60 and so on.
    if (r != nullptr && GetRehitInterval() > 0 && r->rehitInterval > 0 && r->conditionId <= 199 &&
        static_cast<std::int32_t>(GetActionTime()) % r->rehitInterval == 0) {
        GiveConditions();
    }
    // Comes last because it may end the trap; this frame's conditions have been given by then.
    ChargeOwnerOrEnd(&m_upkeepTimer, KindWord(1));
}

void CVeskModuleActionTrapField::GiveConditions() {
    IActionWorld& world = GetActionWorld();
    const Vector4 c = GetActivePositionModule()->GetPosition();
    const float radius = GetShapeHeight();
    const bool spareBound = KindWord(0) != 0.0f;
    const std::int32_t condition = GetParam()->conditionId;
    // Armies with an actor are reached by the trap's ordinary hits only.
    ForHostileFieldArmies(m_status->GetActor(), [&](std::uint32_t army) {
        if (world.GetArmyMoverMode(army) != 2) return;
        if (spareBound && world.GetArmyNavMode(army) == 2) return;
        Vector4 p;
        if (!world.GetArmyPosition(army, &p)) return;
        const float dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
        // The distance includes height, and an army exactly on the radius is left out.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) < radius) world.AddArmyCondition(army, condition, 536, 1.0f, 0);
    });
}

bool CVeskModuleActionTrapField::CanHit(std::int32_t unitSlot) const {
    if (!CVeskModuleActionAAD::CanHit(unitSlot)) return false;
    // With word 0 at zero the launch test is not made at all.
    return KindWord(0) == 0.0f || IsActorFreeToLaunch(unitSlot);
}
