/*
 * Offers commands by actor id or player index, mostly as thin forwards to the by-id commands and
 * the checked position setter. The others look the actor up with GetActorById, return quietly when
 * there is none and change one module. Player forms first turn the index into a unit id through
 * InterfacePlayerId and then take the same path.
 */
#include "game/action/core/ActorCommandInterface.h"

#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActionWorld.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/ActorCommands.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/UnitQueries.h"

namespace {
constexpr std::uint64_t InterfaceBit(unsigned n) { return std::uint64_t{1} << n; }
std::int32_t InterfacePlayerId(std::uint32_t player) { return static_cast<std::int32_t>(GetPlayerUnitId(player)); }
} // namespace

void RequestActorMotion(std::int32_t id, std::int32_t node) {
    CVeskDataBase* actor = GetActorById(id);
    if (actor == nullptr || node < 0 || node > 1999) return;
    CVeskModuleActionBase* action = actor->GetActionModule();
    action->StartNodeById(node, -1.0f);
    // Reset after the start call, so this clock is zero whatever StartNodeById left in it.
    action->m_secondClock = 0.0f;
}

void SetActorLocation(std::int32_t id, const Vector4& position, float yaw) { PlaceActor(id, position, yaw); }
// Uses the checked setter alone, without the move target and yaw steps that PlaceActor adds for
// SetActorLocation.
void SetActorPosition(std::int32_t id, const Vector4& position) { SetActorPositionChecked(id, position); }

bool GetActorTurnGoal(std::int32_t id, Vector4* out) {
    const CVeskDataBase* actor = GetActorById(id);
    if (actor == nullptr) return false;
    const CVeskModulePositionBase* position = actor->GetPositionModule();
    // The negated comparison also rejects a NaN count.
    if (!(position->m_turnGoalFrames > 0.0f)) return false;
    *out = {static_cast<float>(position->m_turnGoalWords[0]), static_cast<float>(position->m_turnGoalWords[1]),
            static_cast<float>(position->m_turnGoalWords[2]), 1.0f};
    return true;
}

void SetUnitActorStateBit6(std::int32_t id, bool on) {
    if (!(id >= 0 && id < static_cast<std::int32_t>(kNoUnitId))) return;
    CVeskDataBase* actor = GetActorById(id);
    if (actor == nullptr) return;
    if (on) {
        actor->GetStatusModule()->SetState(InterfaceBit(6));
    } else {
        actor->GetStatusModule()->ClearState(InterfaceBit(6));
    }
}

void SetPlayerActorStateBit24Or23(std::uint32_t player, bool flag) {
    const std::int32_t id = InterfacePlayerId(player);
    // Either value of flag sets a bit, 24 for true and 23 for false; nothing is cleared here.
    if (id < static_cast<std::int32_t>(kNoUnitId)) SetActorStateBit24Or23(id, flag ? 1 : 0);
}

void MarkActor(std::int32_t id, bool flag) {
    // False is a mark of its own, value 2, and does not take back the mark with value 1.
    if (CVeskActionSystem* system = GetActionSystem()) system->m_actors.SetMarkBits(id, flag ? 1u : 2u);
}
void MarkPlayerActor(std::uint32_t player, bool flag) { MarkActor(InterfacePlayerId(player), flag); }
// Values 16 and 32 are bits 4 and 5, so marking all units stays distinct from MarkActor's bits 0
// and 1.
void MarkAllUnitActors(bool flag) { MarkUnitActors(flag ? 16u : 32u); }
void SetPlayerEffectMaskBit0(std::uint32_t player) { SetEffectMaskBit(InterfacePlayerId(player), 0); }
void SetPlayerEffectMaskBit1(std::uint32_t player) { SetEffectMaskBit(InterfacePlayerId(player), 1); }

void PostActorDirectorEvent(std::int32_t id) {
    if (GetActorById(id) != nullptr) GetActionWorld().PostDirectorEvent(id, 5);
}
void SetActorActionOption(std::int32_t id, std::int32_t value) { SetActionSpeedIndex(id, value); }
void SetActorInputAngle(std::int32_t id, float angle) { SetActorMoveAngle(id, angle); }
void SetActorMotionFlag(std::int32_t id, bool on) {
    CVeskDataBase* actor = GetActorById(id);
    if (actor == nullptr) return;
    if (on) actor->GetStatusModule()->SetState(InterfaceBit(25));
    else actor->GetStatusModule()->ClearState(InterfaceBit(25));
}

void SetCursorStateBit6() {
    CVeskDataBase* cursor = GetActorById(1092);
    // Id 1092 alone is not enough: the actor found there must also be of kind 78.
    if (cursor != nullptr && cursor->GetStatusModule()->GetKind() == 78) cursor->GetStatusModule()->SetState(InterfaceBit(6));
}
