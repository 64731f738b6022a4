// Motion and pose requests the manager carries out for an actor by id.
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActorManager.h"
#include "game/action/core/DataBase.h"

// The id carries no generation, so the request reaches whichever actor holds the id now, even one
// marked for removal.
void CVeskActorManager::RequestReaction(std::int32_t id, std::int32_t kind, float angle, float value,
                                        std::int32_t attacker, const SAttackRecordView* attackRecord) {
    CVeskDataBase* actor = GetActor(id);
    if (actor == nullptr) return;
    actor->GetActionModule()->ApplyReactionRecord(SVeskReactionRecord{kind, angle, value, attacker, attackRecord});
}

void CVeskActorManager::RequestNode(std::int32_t id, std::int32_t node, float rate, float secondClock) {
    CVeskDataBase* actor = GetActor(id);
    if (actor == nullptr) return;
    CVeskModuleActionBase* action = actor->GetActionModule();
    action->StartNodeById(node, rate);
    // Set after the start, so the requested clock stands whatever starting the node does to it.
    action->m_secondClock = secondClock;
}

void CVeskActorManager::RestorePositionState(std::int32_t id, const Vector4& velocity, const Vector4& position,
                                             const Vector4& secondPosition, const Vector4& drawPosition) {
    CVeskDataBase* actor = GetActor(id);
    if (actor == nullptr) return;
    CVeskModulePositionBase* mover = actor->GetPositionModule();
    mover->SetMoveTarget(velocity);
    Vector4 placed = position;
    // Keeps the height within 0..30000: -5 becomes 0 and 31000 becomes 30000. Only the position is
    // limited; the other vectors go through as given.
    placed.y = placed.y < 0.0f ? 0.0f : (placed.y > 30000.0f ? 30000.0f : placed.y);
    placed.w = 1.0f;
    mover->SetPosition(placed);
    // Both follow SetPosition so that the restored values are the last ones written.
    mover->SetPreviousPosition(secondPosition);
    mover->SetSweepStart(drawPosition);
}
