/*
 * Describes the blow of an attack-object actor, found by its index, and keeps the spent mark of
 * blows that land once. Both uses go through AttackActionOf, which turns away other actors.
 */
#include "game/action/core/StageBlows.h"

#include "game/action/actions/AttackObjectAction.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActorHandle.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DamageHits.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/UnitQueries.h"

#include <cmath>

namespace {

// This range is what the cast to the attack action rests on.
bool IsAttackObjectKind(std::int32_t kind) { return kind >= 47 && kind <= 76; }

CVeskModuleActionAAD* AttackActionOf(std::int32_t actorIndex, CVeskDataBase** actorOut) {
    CVeskDataBase* actor = actorIndex >= 0 ? GetActorById(actorIndex) : nullptr;
    if (actor == nullptr || !IsAttackObjectKind(actor->GetStatusModule()->GetKind())) return nullptr;
    CVeskModuleActionBase* action = actor->GetActionModule();
    if (action == nullptr || action->GetAttackRecord() == nullptr) return nullptr;
    // Written only on success, so callers start with a null actor.
    if (actorOut != nullptr) *actorOut = actor;
    return static_cast<CVeskModuleActionAAD*>(action);
}

// A blow that lands once: its record lets no unit be hit again either.
CVeskModuleActionAAD* SingleHitAction(std::int32_t actorIndex) {
    CVeskDataBase* actor = nullptr;
    CVeskModuleActionAAD* action = AttackActionOf(actorIndex, &actor);
    // A blow without a master or with a rehit interval above 0 is not single-hit: it never reads
    // as spent, and marking it does nothing.
    if (action == nullptr || ResolveDamageMaster(actor) == nullptr || action->GetRehitInterval() > 0) return nullptr;
    return action;
}

} // namespace

bool GetActorAttackInfo(std::int32_t actorIndex, SActorAttackInfo* out) {
    CVeskDataBase* actor = nullptr;
    const CVeskModuleActionAAD* action = AttackActionOf(actorIndex, &actor);
    if (action == nullptr || out == nullptr) return false;
    const Vector4 at = actor->GetPositionModule()->GetPosition();
    out->position = at;
    // The blow travels from the one who struck it to where it landed; an object thrown
    // without a master keeps its own heading.
    const CVeskDataBase* master = ResolveDamageMaster(actor);
    Vector4 direction{0.0f, 0.0f, 0.0f, 0.0f};
    if (master != nullptr) {
        const Vector4 from = master->GetPositionModule()->GetPosition();
        // Height is left out and the length is kept: from (1, 0, 2) to (5, 3, 2) gives (4, 0, 0).
        direction = Vector4{at.x - from.x, 0.0f, at.z - from.z, 0.0f};
    }
    // A master at the same spot, or straight above or below, leaves almost no length, so the
    // object's heading is used as well.
    if (std::sqrt(direction.x * direction.x + direction.z * direction.z) <= 1.1920929e-5f) action->GetForward(&direction);
    out->direction = Vector4{direction.x, direction.y, direction.z, 0.0f};
    out->team = GetArmyIndexOfActor(actor);
    out->player = -1;
    const std::int32_t masterId = master != nullptr ? master->GetStatusModule()->GetId() : -1;
    // The masterId test keeps -1 from being compared as an unsigned id; without a match player
    // stays -1.
    for (std::uint32_t p = 0; p < 2 && masterId >= 0; ++p)
        if (GetPlayerUnitId(p) == static_cast<std::uint32_t>(masterId)) out->player = static_cast<std::int32_t>(p);
    out->power = static_cast<float>(action->GetDamageValueA());
    out->attributes = 0;
    // Bit 0 tells whether team holds a real army slot.
    out->flags = out->team != kNoArmySlot ? 1u : 0u;
    return true;
}

bool IsSingleHitAttackSpent(std::int32_t actorIndex) {
    const CVeskModuleActionAAD* action = SingleHitAction(actorIndex);
    return action != nullptr && action->IsStageHitSpent();
}

void MarkSingleHitAttackSpent(std::int32_t actorIndex) {
    if (CVeskModuleActionAAD* action = SingleHitAction(actorIndex)) action->MarkStageHitSpent();
}
