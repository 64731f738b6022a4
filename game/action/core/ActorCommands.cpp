/*
 * Carries out commands on actors by id: each looks the actor up, checks its kind or state where
 * that matters, and writes a value or flag into its input, status, action, position, effect or
 * model module. Shots and the cursor go through helpers that return null when the actor does not
 * qualify, which turns the command into a no-op. The area request works in two stages:
 * SetAreaRequest stores it in the actor manager, and RunAreaRequest later applies it to the units
 * in range and clears it.
 */
#include "game/action/core/ActorCommands.h"

#include "game/action/ActorAngles.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/PositionRoutines.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/action/model/ModelModuleCommon.h"
#include "game/data/GameParameterBlocks.h"

#include <cmath>
#include <limits>

namespace {

constexpr std::uint64_t CommandBit(unsigned n) { return std::uint64_t{1} << n; }
// Besides refusing input commands, this state keeps a unit out of the area request.
constexpr std::uint64_t kInputLocked = CommandBit(10);

// The actor must not be null, so callers test that first. SetUnitKeyById casts the status module
// to the unit class on the strength of this range, so a kind added here must have that class too.
bool IsCommandUnit(const CVeskDataBase* actor) {
    const std::int32_t kind = actor->GetStatusModule()->GetKind();
    return kind >= 0 && kind <= 23;
}

// The actor at the id whose input is not locked; null otherwise.
CVeskModuleInputBase* UnlockedInput(std::int32_t id) {
    CVeskDataBase* actor = GetActorById(id);
    if (actor == nullptr || actor->GetStatusModule()->TestState(kInputLocked)) return nullptr;
    return actor->GetInputModule();
}

// Changes one bit and leaves the others alone: with flags 0x5 and bit 0x4, off gives 0x1 and on
// gives 0x5.
void SetRequestFlag(std::int32_t id, std::uint64_t bit, bool on) {
    CVeskDataBase* actor = GetActorById(id);
    if (actor == nullptr) return;
    CVeskModuleActionBase* action = actor->GetActionModule();
    action->m_requestFlags = on ? (action->m_requestFlags | bit) : (action->m_requestFlags & ~bit);
}

// A projectile (kinds 47..76) whose owner still resolves.
CVeskModuleActionBase* OwnedShotAction(std::int32_t id) {
    CVeskDataBase* actor = GetActorById(id);
    if (actor == nullptr) return nullptr;
    const std::int32_t kind = actor->GetStatusModule()->GetKind();
    if (kind < 47 || kind > 76) return nullptr;
    // The cast relies on the kind test above, so that test has to come first.
    if (static_cast<CVeskModuleStatusObject*>(actor->GetStatusModule())->ResolveOwnerActor() == nullptr) return nullptr;
    return actor->GetActionModule();
}

} // namespace

// Buttons sent while the input is locked are dropped; nothing here keeps them for when the lock
// ends.
void SetActorInputButtons(std::int32_t id, std::uint64_t buttons) {
    if (CVeskModuleInputBase* input = UnlockedInput(id)) input->SetButtons(buttons);
}
void SetActorInputValue(std::int32_t id, std::int32_t value) {
    if (CVeskModuleInputBase* input = UnlockedInput(id)) input->RequestReleasedAction(static_cast<std::uint32_t>(value));
}
void SetActorInputValueB(std::int32_t id, std::int32_t value) {
    if (CVeskModuleInputBase* input = UnlockedInput(id)) input->RequestLatchedAction(static_cast<std::uint32_t>(value));
}
void SetActorMoveAngle(std::int32_t id, float angle) {
    if (CVeskModuleInputBase* input = UnlockedInput(id)) input->SetMoveAngle(angle);
}
void SetActorLookAngle(std::int32_t id, float angle) {
    if (CVeskDataBase* actor = GetActorById(id)) actor->GetInputModule()->SetLookAngle(angle);
}

void SetActorStateBit22(std::int32_t id, bool on) {
    CVeskDataBase* actor = GetActorById(id);
    if (actor == nullptr || !IsCommandUnit(actor)) return;
    if (on) {
        actor->GetStatusModule()->SetState(CommandBit(22));
    } else {
        actor->GetStatusModule()->ClearState(CommandBit(22));
    }
}
void SetActorStateBit24Or23(std::int32_t id, std::int32_t which) {
    // Any non-zero value picks bit 24 and zero picks bit 23. The bit not chosen is left as it is.
    if (CVeskDataBase* actor = GetActorById(id)) actor->GetStatusModule()->SetState(CommandBit(which != 0 ? 24 : 23));
}
void SetActorStateBit31(std::int32_t id) {
    if (CVeskDataBase* actor = GetActorById(id)) actor->GetStatusModule()->SetState(CommandBit(31));
}

void PlaceActor(std::int32_t id, const Vector4& position, float yaw) {
    CVeskDataBase* actor = GetActorById(id);
    if (actor == nullptr) return;
    SetActorPositionChecked(id, position);
    // A unit's motion puts its actor at the motion's base plus the root's offset every
    // step, so a relocation takes the base along; otherwise the next step puts the actor
    // back where it stood and its unit, which follows the actor, goes back with it.
    CVeskModulePositionBase* module = actor->GetPositionModule();
    // Reads the position back instead of using the argument, because the checked setter may have
    // returned the unit to its draw position. The move target has to match the place where the
    // actor really ended up.
    module->SetMoveTarget(module->GetPosition());
    SetYawAngle(module, yaw);
}
void SetActorYaw(std::int32_t id, float yaw) {
    CVeskDataBase* actor = GetActorById(id);
    // Turns units only, whereas PlaceActor sets the yaw of an actor of any kind.
    if (actor != nullptr && IsCommandUnit(actor)) SetYawAngle(actor->GetPositionModule(), yaw);
}
void NotifyActorSpawned(std::int32_t id) {
    CVeskDataBase* actor = GetActorById(id);
    if (actor != nullptr && !actor->GetStatusModule()->TestState(actorstate::kFrozenAppliesPosition)) {
        actor->GetActionModule()->OnSpawned();
    }
}

// Bit 25 can be raised and lowered by the caller; the three commands below only raise theirs.
void SetActionFlag25(std::int32_t id, bool on) { SetRequestFlag(id, CommandBit(25), on); }
void SetActionFlag53(std::int32_t id) { SetRequestFlag(id, CommandBit(53), true); }
void SetActionFlag34(std::int32_t id) { SetRequestFlag(id, CommandBit(34), true); }
void SetActionFlag44(std::int32_t id) { SetRequestFlag(id, CommandBit(44), true); }
void ClearActionCounter(std::int32_t id) {
    if (CVeskDataBase* actor = GetActorById(id)) actor->GetActionModule()->m_counter = 0;
}

// Bit 14 goes up only on a shot that already carries bit 2, which MarkOwnedShotBit2 raises. A call
// made before that is dropped, not remembered.
void MarkOwnedShotHit(std::int32_t id) {
    CVeskModuleActionBase* action = OwnedShotAction(id);
    if (action != nullptr && (action->m_requestFlags & CommandBit(2)) != 0) action->m_requestFlags |= CommandBit(14);
}
// Also false once the owner no longer resolves, so the answer can turn from true to false while
// bit 14 is still set.
bool IsOwnedShotMarked(std::int32_t id) {
    const CVeskModuleActionBase* action = OwnedShotAction(id);
    return action != nullptr && (action->m_requestFlags & CommandBit(14)) != 0;
}
void MarkOwnedShotBit2(std::int32_t id) {
    if (CVeskModuleActionBase* action = OwnedShotAction(id)) action->m_requestFlags |= CommandBit(2);
}

void SetUnitKeyById(std::int32_t id, std::uint32_t packedKey) {
    CVeskDataBase* actor = GetActorById(id);
    if (actor == nullptr || !IsCommandUnit(actor)) return;
    auto* unit = static_cast<CVeskModuleStatusUnitCommon*>(actor->GetStatusModule());
    // For example, 0x03010007 splits into id 7, kind 1 and party slot 3.
    unit->m_unitKey = CUnitKey::Make(static_cast<std::uint16_t>(packedKey & 0xFFFFu),
                                     static_cast<std::uint8_t>(packedKey >> 16), static_cast<std::uint8_t>(packedKey >> 24));
    // Runs after the key is stored, so the refresh works with the new key.
    unit->RefreshUnitKeyState();
}

void SetAreaRequest(const CVeskDataBase* focus, float radius, float duration, const std::int32_t* ids,
                    std::uint32_t count) {
    if (CVeskActionSystem* system = GetActionSystem()) system->m_actors.SetAreaRequest(focus, radius, duration, ids, count);
}

void MarkUnitActors(std::uint16_t bits) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr) return;
    for (std::int32_t id = 0; id < static_cast<std::int32_t>(kNoUnitId); ++id) {
        // Empty ids are skipped, so they gain no mark here, unlike with MarkActor, which does not
        // look for an actor.
        if (system->m_actors.GetActor(id) != nullptr) system->m_actors.SetMarkBits(id, bits);
    }
}

void AddUnitHistory(std::int32_t unitId, const SUnitHistoryEntry& entry) {
    if (CVeskActionSystem* system = GetActionSystem()) system->m_actors.GetUnitHistories().Add(unitId, entry);
}
// Without an action system the entry is still written, as an empty one, so the caller's record
// does not keep old contents on that path. That write needs a valid out.
bool GetUnitHistory(SUnitHistoryEntry* out, std::int32_t unitId, std::uint32_t index) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr) {
        out->Empty();
        return false;
    }
    return system->m_actors.GetUnitHistories().Get(out, unitId, index);
}
void ClearUnitHistory(std::int32_t unitId) {
    if (CVeskActionSystem* system = GetActionSystem()) system->m_actors.GetUnitHistories().Clear(unitId);
}

// --- the manager's area request ---

void CVeskActorManager::SetAreaRequest(const CVeskDataBase* focus, float radius, float duration,
                                       const std::int32_t* ids, std::uint32_t count) {
    // A list of kExcluded ids or more refuses the whole request, and one stored earlier stays
    // pending.
    if (count >= SVeskAreaRequest::kExcluded) return;
    m_areaRequest.radius = radius;
    m_areaRequest.duration = duration;
    // Held as a handle because the focus may be freed before RunAreaRequest, which then resolves
    // it to null.
    m_areaRequest.focus = MakeHandle(focus);
    for (std::uint32_t i = 0; i < count; ++i) m_areaRequest.excluded[i] = ids[i];
}

// Starts frame rate controller 6 on the units around the focus. With a live focus, a radius of 0
// counts as no request and nothing is touched.
void CVeskActorManager::RunAreaRequest() {
    const CVeskDataBase* focus = Resolve(m_areaRequest.focus);
    if (focus != nullptr && m_areaRequest.radius != 0.0f) {
        // Exactly -1 means no limit, and the largest float lets the distance test below serve that
        // case too. Any other negative radius reaches no unit, as a distance is not below 0.
        const float radius =
            m_areaRequest.radius == -1.0f ? std::numeric_limits<float>::max() : m_areaRequest.radius;
        const Vector4& centre = focus->GetPositionModule()->GetPosition();
        const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
        // The parameter is a percentage: a stored 30 gives a rate of 0.3. Without the parameter
        // blocks the rate is 0.
        const float rate = blocks != nullptr ? static_cast<float>(blocks->Get(2, 320)) / 100.0f : 0.0f;
        // The group is an array ended by a null pointer, so the loop needs no count.
        for (CVeskDataBase* const* it = m_groups[0]; *it != nullptr; ++it) {
            CVeskDataBase* actor = *it;
            const CVeskModuleStatusBase* status = actor->GetStatusModule();
            if (actor == focus || !IsCommandUnit(actor) || status->TestState(kInputLocked)) continue;
            // Units with this attribute are exempt whatever their distance.
            if (IsUnitAttrBit3(status->GetId())) continue;
            const Vector4& at = actor->GetPositionModule()->GetPosition();
            const float dx = at.x - centre.x, dy = at.y - centre.y, dz = at.z - centre.z;
            // Height counts in the distance and the border is included: offsets 3, 0 and 4 give 5,
            // which a radius of 5 still reaches. The negated test also drops a NaN distance.
            if (!(std::sqrt(dx * dx + dy * dy + dz * dz) <= radius)) continue;
            bool excluded = false;
            for (std::int32_t id : m_areaRequest.excluded) excluded = excluded || id == status->GetId();
            if (!excluded) actor->GetActionModule()->StartFrameRateController(6, m_areaRequest.duration, rate, 0);
        }
        // Cleared only after the whole walk, since the loop still reads the duration and the
        // excluded ids. The request thus acts in a single run.
        m_areaRequest = SVeskAreaRequest{};
    } else if (focus == nullptr) {
        // A focus freed before the frame end leaves no request behind.
        m_areaRequest = SVeskAreaRequest{};
    }
}

namespace {

// A unit actor other than kinds 5..8.
CVeskModuleActionBase* UnitActionOf(std::int32_t id) {
    CVeskDataBase* actor = GetActorById(id);
    if (actor == nullptr || !IsCommandUnit(actor)) return nullptr;
    const std::int32_t kind = actor->GetStatusModule()->GetKind();
    return kind >= 5 && kind <= 8 ? nullptr : actor->GetActionModule();
}

// The cast holds only for kind 78, so an actor of another kind at id 1092 gives null. The cursor
// and map marker setters below rely on that null to do nothing.
CVeskModuleStatusCursor* CursorStatus() {
    CVeskDataBase* actor = GetActorById(1092);
    if (actor == nullptr || actor->GetStatusModule()->GetKind() != 78) return nullptr;
    return static_cast<CVeskModuleStatusCursor*>(actor->GetStatusModule());
}

} // namespace

// Only an a above 249 is refused, and b is then dropped with it; a negative a passes. Word 2 is
// shared with SetUnitActionWordB, so the later call decides it.
void SetUnitActionWordA(std::int32_t id, std::int32_t a, std::int32_t b) {
    if (a > 249) return;
    if (CVeskModuleActionBase* action = UnitActionOf(id)) {
        action->m_unitActionWords[0] = a;
        action->m_unitActionWords[2] = b;
    }
}
// Form A with 10 and 1, then this one with 20 and 2, leaves the words 10, 20 and 2.
void SetUnitActionWordB(std::int32_t id, std::int32_t a, std::int32_t b) {
    if (a > 249) return;
    if (CVeskModuleActionBase* action = UnitActionOf(id)) {
        action->m_unitActionWords[1] = a;
        action->m_unitActionWords[2] = b;
    }
}
void SetUnitActionFlag7(std::int32_t id) {
    if (CVeskModuleActionBase* action = UnitActionOf(id)) action->m_requestFlags |= CommandBit(7);
}
void SetUnitActionFlag9(std::int32_t id) {
    if (CVeskModuleActionBase* action = UnitActionOf(id)) action->m_requestFlags |= CommandBit(9);
}
void SetActionSpeedIndex(std::int32_t id, std::int32_t value) {
    if (CVeskDataBase* actor = GetActorById(id)) actor->GetActionModule()->SetMotionSpeedIndex(value);
}
// The record must hold at least three integers. They are stored as integers, and GetActorTurnGoal
// hands them out as floats while the frame count is above 0.
void SetActorTurnGoal(std::int32_t id, const std::int32_t* record, float angle) {
    CVeskDataBase* actor = GetActorById(id);
    if (actor == nullptr || record == nullptr) return;
    CVeskModulePositionBase* position = actor->GetPositionModule();
    // Each call sets the count to 60 again, so a goal still running starts over with the new
    // values.
    position->m_turnGoalFrames = 60.0f;
    position->m_turnGoalRate = 60.0f;
    for (std::uint32_t i = 0; i < 3; ++i) position->m_turnGoalWords[i] = record[i];
    position->m_turnGoalAngle = WrapAngle(angle);
}
// Two separate limits apply: mask bits 0..8 and kinds 0..8. Bit 8 gives the mask 256, while an
// actor of kind 9 is refused although IsCommandUnit accepts it. Bits are only raised here.
void SetEffectMaskBit(std::int32_t id, std::uint32_t bit) {
    CVeskDataBase* actor = GetActorById(id);
    if (actor == nullptr || bit > 8) return;
    const std::int32_t kind = actor->GetStatusModule()->GetKind();
    if (kind >= 0 && kind <= 8) actor->GetEffectModule()->m_flags |= 1u << bit;
}

void SetCursorVectorA(const Vector4& vector) {
    if (CVeskModuleStatusCursor* cursor = CursorStatus()) cursor->m_targetPoint = vector;
}
void SetCursorVectorB(const Vector4& vector) {
    if (CVeskModuleStatusCursor* cursor = CursorStatus()) cursor->m_facingPoint = vector;
}
void SetCursorValueA(float value) {
    if (CVeskModuleStatusCursor* cursor = CursorStatus()) cursor->m_scale = value;
}
void SetCursorValueB(float value) {
    if (CVeskModuleStatusCursor* cursor = CursorStatus()) {
        // The yaw and the mode are set together. ClearCursorFlag later resets the mode alone and
        // leaves the yaw stored.
        cursor->m_targetYaw = value;
        cursor->m_turningMode = 1;
    }
}
void ClearCursorFlag() {
    if (CVeskModuleStatusCursor* cursor = CursorStatus()) cursor->m_turningMode = 0;
}
void ShowCursorMark() {
    if (CVeskModuleStatusCursor* cursor = CursorStatus()) cursor->m_markFlag = 1;
}
void HideCursorMark() {
    if (CVeskModuleStatusCursor* cursor = CursorStatus()) cursor->m_markFlag = 0;
}
void SetMapMarkerAlpha(float alpha) {
    // Limits the alpha to 0..1: 1.5 is stored as 1 and -0.2 as 0.
    if (CVeskModuleStatusCursor* cursor = CursorStatus()) cursor->m_alpha = alpha < 0.0f ? 0.0f : (alpha > 1.0f ? 1.0f : alpha);
}
void SetMapMarkerHidden(bool hidden) {
    // Kept in its own field, so hiding the marker leaves its alpha as it was.
    if (CVeskModuleStatusCursor* cursor = CursorStatus()) cursor->m_hidden = hidden ? 1 : 0;
}
void SetMapMarkerLeaving() {
    if (CVeskModuleStatusCursor* cursor = CursorStatus()) cursor->m_leaving = 1;
}
void ClearMapMarkerLeaving() {
    if (CVeskModuleStatusCursor* cursor = CursorStatus()) cursor->m_leaving = 0;
}

void SetActorHeightOffset(std::int32_t id, float value) {
    // The value is handed over as the ground height itself; it is not added to the current one
    // here.
    if (CVeskDataBase* actor = GetActorById(id)) actor->GetPositionModule()->SetGroundHeight(value);
}
void AddActorVerticalVelocity(std::int32_t id, float value) {
    CVeskDataBase* actor = GetActorById(id);
    if (actor == nullptr) return;
    CVeskModulePositionBase* position = actor->GetPositionModule();
    // The sum is taken on the y of the move target, the vector that PlaceActor sets to the actor's
    // position. With y at 2.0, a value of 0.5 gives 2.5, and repeated calls add up.
    position->SetMoveTargetHeight(value + position->GetMoveTarget().y);
}
void SetCursorActionValue(float value) {
    CVeskDataBase* cursor = GetActorById(1092);
    // This float lives in the action module, so the id and kind are tested here instead of through
    // CursorStatus, which yields the status module.
    if (cursor != nullptr && cursor->GetStatusModule()->GetKind() == 78) cursor->GetActionModule()->m_cursorValue = value;
}
void SetActionValueB(std::int32_t id, float value) {
    if (CVeskDataBase* actor = GetActorById(id)) actor->GetActionModule()->Reserved45(value);
}
void FaceEachOther(std::int32_t id, std::int32_t other) {
    CVeskDataBase* a = GetActorById(id);
    CVeskDataBase* b = GetActorById(other);
    // Both actors must exist; with one missing, the other is not turned either.
    if (a == nullptr || b == nullptr) return;
    const Vector4& from = a->GetPositionModule()->m_referencePoint;
    const Vector4& to = b->GetPositionModule()->m_referencePoint;
    // The w of 0 marks a direction, not a point. From (0, 0, 0) to (3, 0, 4), forward is (3, 0, 4)
    // and back is (-3, 0, -4), each converted to its own pitch and yaw.
    Vector4 forward = {to.x - from.x, to.y - from.y, to.z - from.z, 0.0f};
    Vector4 back = {-forward.x, -forward.y, -forward.z, 0.0f};
    Vector4 anglesA;
    Vector4 anglesB;
    DirectionToPitchYaw(&anglesA, &forward);
    DirectionToPitchYaw(&anglesB, &back);
    a->GetModelModule()->SetLookAngles(2, to, anglesA);
    b->GetModelModule()->SetLookAngles(2, from, anglesB);
    a->GetModelModule()->SetLayerFlag(2);
    b->GetModelModule()->SetLayerFlag(2);
}
void ClearFacing(std::int32_t id) {
    CVeskDataBase* actor = GetActorById(id);
    if (actor == nullptr) return;
    CVeskModuleModelBase* model = actor->GetModelModule();
    // Replaces the target that FaceEachOther stored with the actor's own position and zero angles
    // before the layer is cleared, so no old target stays behind. Only this actor is released; its
    // partner needs a call of its own.
    model->SetLookAngles(2, actor->GetPositionModule()->GetPosition(), {0.0f, 0.0f, 0.0f, 0.0f});
    model->ClearLookAngles(2);
}
void LookAtPoint(std::int32_t id, const Vector4& point, std::int32_t /*arg*/) {
    CVeskDataBase* actor = GetActorById(id);
    // The attribute is tested once, at the call; a change of node afterwards is not followed up
    // here.
    if (actor == nullptr || !actor->GetActionModule()->QueryNodeAttribute(57)) return;
    actor->GetModelModule()->SetLayerFlag(1);
    actor->GetModelModule()->SetLookAngles(1, point, {0.0f, 0.0f, 0.0f, 0.0f});
}
void LookAtPointB(std::int32_t id, const Vector4& point) {
    CVeskDataBase* actor = GetActorById(id);
    if (actor == nullptr || !actor->GetActionModule()->QueryNodeAttribute(67)) return;
    actor->GetModelModule()->SetLayerFlag(2);
    actor->GetModelModule()->SetLookAngles(1, point, {0.0f, 0.0f, 0.0f, 0.0f});
}
void SetActorModelValue(std::int32_t id, float value) {
    if (CVeskDataBase* actor = GetActorById(id)) actor->GetModelModule()->SetModelValueA(value);
}

void RefreshActorModel(std::int32_t id) {
    // Only raises a flag and builds nothing itself, so several calls before the flag is consumed
    // amount to one request.
    if (CVeskDataBase* actor = GetActorById(id)) actor->GetModelModule()->m_actorFlags |= CVeskModuleModelCommon::kActorRecreate;
}
