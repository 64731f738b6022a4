// The attack-object spawns of the damage collision, the frame end and the attack
// object's conditions, each over the shared shot fill.
#include "engine/math/MathMatrix.h"
#include "engine/math/MathVector.h"
#include "engine/math/VectorOperators.h"
#include "game/action/ActorAngles.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/AttackObjectState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/AttachPoints.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/AttackShotFill.h"
#include "game/action/core/AttackSpawning.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/data/ConditionFixData.h"

#include <algorithm>
#include <cmath>

namespace {

// Null when the resource manager is absent. The callers here first get a record through
// ExtraCommonRecord, which already proves the list exists, and so pass this result on without
// testing it again.
AttackRecordList ExtraCommonList() {
    const CVeskFamilyModelRscMgr* resources = GetFamilyModelResources();
    return resources != nullptr ? resources->GetCommonAttackList() : nullptr;
}

// Checks the list and both ends of the index range, so callers test just the returned pointer. A
// negative index, an index of 30 or more, and an empty entry each end as null.
const SAttackRecordView* ExtraCommonRecord(std::int32_t index) {
    AttackRecordList list = ExtraCommonList();
    return list != nullptr && index >= 0 && index < 30 ? list[index] : nullptr;
}

// A null direction gives zero pitch and yaw instead of stopping the spawn, so direction is
// optional for the functions that take it.
Vector4 ExtraAngles(const Vector4* direction) {
    Vector4 angles = {0.0f, 0.0f, 0.0f, 0.0f};
    if (direction != nullptr) DirectionToPitchYaw(&angles, direction);
    return angles;
}

// Returns a reference that stays valid even for an object without attack state: that case shares
// one static default. Callers must therefore judge by the fields, as SpawnReflectedAttack does
// with attackList. The object itself must not be null.
const SAttackObjectState& ExtraStateOf(const CVeskDataBase* object) {
    static const SAttackObjectState none;
    const SAttackObjectState* state = object->GetActionModule()->GetAttackObjectState();
    return state != nullptr ? *state : none;
}

// The kind range is what justifies the static_cast, since nothing is checked at run time. A null
// actor becomes kind -1 and falls out of the range, so it yields null as any other kind of actor
// does.
const CVeskModuleStatusObject* ExtraObjectStatus(const CVeskDataBase* actor) {
    const std::int32_t kind = actor != nullptr ? actor->GetStatusModule()->GetKind() : -1;
    return kind >= 47 && kind <= 76 ? static_cast<const CVeskModuleStatusObject*>(actor->GetStatusModule()) : nullptr;
}

// The translation of the actor's model joint; the actor's position without a valid
// model or joint.
Vector4 ExtraJointPosition(CVeskDataBase* actor, std::int32_t joint) {
    // Row 3 of the joint matrix holds the translation, and w is set to 1 to make the result a
    // point.
    const CVeskModuleModelBase* model = actor->GetModelModule();
    const Matrix44* m = model != nullptr && model->IsModelValid() ? model->GetJointMatrix(joint) : nullptr;
    if (m == nullptr) return ActorPositionOf(actor);
    return {m->m[3][0], m->m[3][1], m->m[3][2], 1.0f};
}

// The aim from the new owner to the other actor: pitch by the height difference over
// the distance (0 when they coincide), yaw by atan2.
Vector4 ExtraReflectionAim(const CVeskDataBase* owner, const CVeskDataBase* other) {
    // Pitch is positive when the owner stands higher. With the owner at (0, 5, 0) and the other at
    // (0, 2, 4) the length is 5, so pitch is asin(3 / 5), about 0.64 radians, and yaw is atan2(0,
    // 4) = 0. The clamp keeps rounding from pushing the ratio past 1, where asin would return NaN.
    const Vector4 a = ActorPositionOf(owner);
    const Vector4 b = ActorPositionOf(other);
    const Vector4 d = b - a;
    const float length = std::sqrt(Dot3V(d, d));
    const float pitch = length > 0.0f ? std::asin(std::clamp((a.y - b.y) / length, -1.0f, 1.0f)) : 0.0f;
    return {pitch, WrapAngle(std::atan2(b.x - a.x, b.z - a.z)), 0.0f, 0.0f};
}

// 536 stands for "no army slot" here. Callers must test the result with < 536 before using it as a
// slot.
std::int32_t ExtraArmySlotOfActor(const CVeskDataBase* actor) {
    return actor != nullptr ? static_cast<std::int32_t>(GetArmySlotOfUnit(actor->GetStatusModule()->GetId())) : 536;
}

} // namespace

// Fires the shots of a common record from a given position. A null owner is accepted: the spread
// then gets no owner yaw and no pair is queued.
void SpawnCollisionAttack(CVeskDataBase* owner, std::int32_t index, const void* linkedRecord, const Vector4* direction,
                          const Vector4& position, std::int32_t actionWord, CVeskDataBase* target) {
    const SAttackRecordView* r = ExtraCommonRecord(index);
    if (r == nullptr) return;
    Vector4 angles = ExtraAngles(direction);
    // Input and output are the same vector. It runs once before the loop so that the shots spread
    // around one common launch direction.
    FlattenLaunchDirection(&angles, r->flagsB, &angles);
    const std::int32_t kind = SelectAttackObjectKind(*r);
    // A record with a shot count of 0 still fires one shot. The spread is handed the unchanged
    // count, so it sees the 0.
    const std::int32_t count = std::max<std::int32_t>(r->shotCount, 1);
    const float ownerYaw = ActorYawOf(owner);
    S_VESK_SPAWN_REQUEST request;
    for (std::int32_t i = 0; i < count; ++i) {
        if (!BeginAttackShot(&request, kind, *r, ExtraCommonList(), index, 0)) return;
        request.position = position;
        SpreadLaunchDirection(&request.rotation, i, r->shotCount, r->spreadDegrees, &angles,
                              owner != nullptr ? &ownerYaw : nullptr);
        request.linkedRecord = linkedRecord;
        request.actionWord = actionWord;
        request.ownerActor = owner;
        // Settled: a targeted record without a target keeps no handle.
        if (IsTargetedAttackRecord(*r)) request.targetHandle = MakeActorHandle(target);
        request.statusValueB = 0;
        // A shot that was not queued must not get a pair, which would name an id with no request
        // behind it. The loop goes on, so one refused shot does not cost the later ones; a failed
        // BeginAttackShot, in contrast, ends the call.
        if (!QueueAttackShot(request, owner)) continue;
        if (owner != nullptr) QueueAttackPair(5, owner, owner, request.id, ExtraCommonList(), index, index);
    }
}

// Differs from SpawnCollisionAttack in that the launch angles are not flattened, so the pitch of
// direction reaches the spread even for a record that would flatten it. The owner may be null.
void SpawnCommonAttack(std::int32_t index, const Vector4* direction, const Vector4& position, CVeskDataBase* owner,
                       std::int32_t statusValueC, const Vector4& targetPoint) {
    const SAttackRecordView* r = index <= 29 ? ExtraCommonRecord(index) : nullptr;
    if (r == nullptr) return;
    const Vector4 angles = ExtraAngles(direction);
    const std::int32_t kind = SelectAttackObjectKind(*r);
    const std::int32_t count = std::max<std::int32_t>(r->shotCount, 1);
    const float ownerYaw = ActorYawOf(owner);
    S_VESK_SPAWN_REQUEST request;
    for (std::int32_t i = 0; i < count; ++i) {
        if (!BeginAttackShot(&request, kind, *r, ExtraCommonList(), index, kNoShotWeapon)) return;
        request.position = position;
        SpreadLaunchDirection(&request.rotation, i, r->shotCount, r->spreadDegrees, &angles,
                              owner != nullptr ? &ownerYaw : nullptr);
        request.ownerActor = owner;
        request.statusValueC = statusValueC;
        request.statusVector = targetPoint;
        // The result can be ignored because nothing is tied to the shot afterwards.
        QueueAttackShot(request, owner);
    }
}

// Fires a volley without an owner from any attack list. The start point is moved first and the
// angles are flattened second.
void SpawnAttackVolleyAt(AttackRecordList attackList, std::int32_t index, const Vector4* direction,
                         const Vector4& position, std::int32_t statusValueC, std::uint32_t* handleTarget) {
    if (AttackRecordAt(attackList, index) == nullptr) return;
    const SAttackRecordView& r = *attackList[index];
    Vector4 angles = ExtraAngles(direction);
    Vector4 at = position;
    if (r.launchOffset[0] != 0 || r.launchOffset[1] != 0 || r.launchOffset[2] != 0) {
        // The offset runs along the axes of the launch frame.
        const Vector4 basis[3] = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}};
        // Each axis is turned by pitch, then yaw, then roll, and scaled by its own offset. With
        // zero angles an offset of (0, 2, 5) simply adds 2 to y and 5 to z. The rotation order
        // must stay the same for the three axes, or they would no longer form one frame.
        for (int axis = 0; axis < 3; ++axis) {
            Vector4 v = basis[axis];
            Vector4RotateX(&v, &v, angles.x);
            Vector4RotateY(&v, &v, angles.y);
            Vector4RotateZ(&v, &v, angles.z);
            const float amount = static_cast<float>(r.launchOffset[axis]);
            at.x += v.x * amount;
            at.y += v.y * amount;
            at.z += v.z * amount;
        }
    }
    // Has to follow the offset step: the offset uses the full launch pitch, while the shots fly
    // along the flattened angles. Flattening earlier would move the start point of a pitched
    // launch.
    FlattenLaunchDirection(&angles, r.flagsB, &angles);
    const std::int32_t kind = SelectAttackObjectKind(r);
    const std::int32_t count = std::max<std::int32_t>(r.shotCount, 1);
    S_VESK_SPAWN_REQUEST request;
    for (std::int32_t i = 0; i < count; ++i) {
        if (!BeginAttackShot(&request, kind, r, attackList, index, 0)) return;
        request.position = at;
        SpreadLaunchDirection(&request.rotation, i, r.shotCount, r.spreadDegrees, &angles, nullptr);
        request.statusValueD = 2;
        request.statusValueC = statusValueC;
        // The shots of a volley carry the same handle pointer, so a caller gets one slot for the
        // volley and not one per shot.
        request.handleOut() = handleTarget;
        QueueAttackShot(request, nullptr);
    }
}

namespace {
// One flattened shot of the common record, statusValueD 3 and statusValueC 0; false
// without the record or an id.
bool ExtraSingleCommonShot(S_VESK_SPAWN_REQUEST* request, std::int32_t index, const Vector4* direction,
                           const Vector4& position) {
    // The record test comes first in the condition, so no id is taken when the record is absent.
    // Once this returns true the request owns an id, and the caller has to queue the request or
    // create the actor from it. The record's shot count is not looked at.
    const SAttackRecordView* r = ExtraCommonRecord(index);
    if (r == nullptr || !BeginAttackShot(request, SelectAttackObjectKind(*r), *r, ExtraCommonList(), index, 0)) {
        return false;
    }
    const Vector4 angles = ExtraAngles(direction);
    FlattenLaunchDirection(&request->rotation, r->flagsB, &angles);
    request->position = position;
    request->statusValueD = 3;
    request->statusValueC = 0;
    return true;
}
} // namespace

// Deferred form: handleTarget is only stored in the request, so it must stay valid until the
// request is carried out. If the record or an id is lacking, the function returns without touching
// it.
void QueueCommonAttack(std::int32_t index, const Vector4* direction, const Vector4& position,
                       std::uint32_t* handleTarget) {
    S_VESK_SPAWN_REQUEST request;
    if (!ExtraSingleCommonShot(&request, index, direction, position)) return;
    request.handleOut() = handleTarget;
    QueueAttackShot(request, nullptr);
}

// Immediate form: the actor is created inside this call, bypassing the spawn list, so the handle
// can be written before returning. On an early return outHandle keeps its old value, so a caller
// that needs to notice failure should clear it beforehand.
void CreateCommonAttackNow(std::int32_t index, const Vector4* direction, const Vector4& position,
                           ActorHandle* outHandle) {
    S_VESK_SPAWN_REQUEST request;
    if (!ExtraSingleCommonShot(&request, index, direction, position)) return;
    CVeskDataBase* actor = GetActionSystem()->m_actors.CreateFromSpawnRequest(request);
    if (outHandle != nullptr) *outHandle = MakeActorHandle(actor);
}

// Builds a new attack object for the actor that turned the old one back, carrying over the old
// object's skill record, auxiliary pointer and spawn word. The reflect mode of the record decides
// where it starts and, for mode 4, which record index and kind it gets.
void SpawnReflectedAttack(CVeskDataBase* newOwner, CVeskDataBase* attackObject, CVeskDataBase* other) {
    if (attackObject == nullptr) return;
    const SAttackRecordView* r = attackObject->GetActionModule()->GetAttackRecord();
    const SAttackObjectState& o = ExtraStateOf(attackObject);
    if (r == nullptr || o.attackList == nullptr) return;
    std::int32_t index = o.recordIndex;
    std::int32_t kind = SelectAttackObjectKind(*r);
    // Taken from the reflected record and its kind, so it has to be read before mode 4 replaces
    // kind below.
    const std::uint8_t pair = AttackPairKindOf(*r, kind);
    // Modes 1 and 4 start at the attack object and mode 2 at the other actor. Any other mode keeps
    // this origin point.
    Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    if (r->reflectMode == 2) position = ActorPositionOf(other);
    if (r->reflectMode == 1 || r->reflectMode == 4) position = ActorPositionOf(attackObject);
    const SAttackRecordView* spawned = r;
    // Mode 4 turns the object into its successor from the same list. A successor index without a
    // record cancels the reflection before an id has been taken.
    if (r->reflectMode == 4) {
        index = r->reflectSuccessor;
        spawned = AttackRecordAt(o.attackList, index);
        if (spawned == nullptr) return;
        kind = SelectAttackObjectKind(*spawned);
    }
    const std::int32_t weaponValue = ActorWeaponValueOf(other);
    S_VESK_SPAWN_REQUEST request;
    if (!BeginAttackShot(&request, kind, *r, o.attackList, index, weaponValue)) return;
    // The aim runs from the new owner to the other actor, whatever start position the reflect mode
    // chose.
    const Vector4 aim = ExtraReflectionAim(newOwner, other);
    FlattenLaunchDirection(&request.rotation, r->flagsB, &aim);
    request.position = position;
    request.ownerActor = newOwner;
    request.linkedRecord = o.skillRecord;
    request.actionValue = o.auxPointer;
    request.actionHalfA = o.spawnWord;
    request.actionFlagB = 1;
    request.statusValueB = weaponValue;
    if (!QueueAttackShot(request, newOwner)) return;
    QueueAttackPair(pair, newOwner, newOwner, request.id, o.attackList, o.recordIndex, o.recordIndex);
}

// Queues a clone of the other actor, of kind 31, at the new owner's position and aimed at that
// other actor. Unlike SpawnReflectedAttack it goes on without an attack record, which then counts
// as a life of 0.
void QueueReflectionClone(CVeskDataBase* newOwner, CVeskDataBase* attackObject, CVeskDataBase* other) {
    CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr || newOwner == nullptr || attackObject == nullptr || other == nullptr) return;
    // Tested before AllocateCloneId, so a full queue does not use up a clone id.
    if (system->m_actors.GetCreateQueueCount() >= CVeskActorManager::kCreateQueueCapacity) return;
    const SAttackRecordView* r = attackObject->GetActionModule()->GetAttackRecord();
    const SAttackObjectState& o = ExtraStateOf(attackObject);
    S_VESK_CREATE_REQUEST request;
    request.position = ActorPositionOf(newOwner);
    const Vector4 aim = ExtraReflectionAim(newOwner, other);
    request.rotation = {aim.x, aim.y, 0.0f, 1.0f};
    request.kind = 31;
    request.id = system->m_actors.AllocateCloneId();
    request.cloneSource = MakeActorHandle(other);
    // The new owner travels as a raw address, not as a handle, so the request by itself cannot
    // tell whether that actor still exists.
    request.spare = reinterpret_cast<std::uintptr_t>(newOwner);
    request.cloneValueA = 0;
    // Kinds 0 to 33 are the ones cast to the unit status that holds m_unitKey; for other kinds the
    // request keeps the key it was constructed with.
    const std::int32_t otherKind = other->GetStatusModule()->GetKind();
    if (otherKind >= 0 && otherKind <= 33) {
        request.unitKey = static_cast<const CVeskModuleStatusUnitCommon*>(other->GetStatusModule())->m_unitKey;
    }
    // Settled: without a skill record there is no node to start.
    request.cloneValueB = o.skillNodeId;
    const std::uint16_t life = r != nullptr ? r->lifeLength : 0;
    // The record's life is in tenths, and one whole unit is taken off: 50 becomes 50 / 10 - 1 =
    // 4.0. The value 65535 is special and maps to 65534.0 without scaling. A life of 0, or no
    // record, gives -1.0.
    request.cloneValueC = life == 65535 ? 65534.0f : static_cast<float>(life) / 10.0f - 1.0f;
    const std::int32_t ownerKind = newOwner->GetStatusModule()->GetKind();
    request.cloneValueD = ownerKind >= 0 && ownerKind <= 23 ? ActorSideSwitchOf(newOwner) : -1;
    system->m_actors.QueueCreateRequest(request);
}

// Fires one shot of kind 66 or 61 from the record's launch joint, with the actor's own rotation in
// place of a computed aim. The shot count and spread of the record play no part here.
void SpawnWeaponShot(CVeskDataBase* actor, AttackRecordList attackList, std::int32_t index, const void* nodeHeader,
                     std::int32_t shotModelId, std::uint64_t motionReference) {
    if (actor == nullptr || AttackRecordAt(attackList, index) == nullptr) return;
    const SAttackRecordView& r = *attackList[index];
    const std::int32_t kind = SpawnKindWord(r.objectKind, 19) == 1 ? 66 : 61;
    S_VESK_SPAWN_REQUEST request;
    if (!BeginAttackShot(&request, kind, r, attackList, index, kNoShotWeapon)) return;
    request.position = ExtraJointPosition(actor, r.launchJoint);
    request.rotation = actor->GetPositionModule()->m_rotation;
    request.ownerActor = actor;
    request.linkedRecord = nodeHeader;
    request.weaponModelId = shotModelId;
    request.statusPointer = motionReference;
    // As in the other spawns with a pair, the tie is made only for a shot that was really queued.
    if (!QueueAttackShot(request, actor)) return;
    QueueAttackPair(5, actor, actor, request.id, attackList, index, index);
}

// Fires one shot of kind 62 from the actor's attach point 0 with the leader as its target. No pair
// is queued.
void SpawnLeaderHomingShot(AttackRecordList attackList, std::int32_t index, CVeskDataBase* actor,
                           CVeskDataBase* leader, const KeyframeTrackSet* nodeData, const void* nodeHeader) {
    if (actor == nullptr || AttackRecordAt(attackList, index) == nullptr) return;
    const SAttackRecordView& r = *attackList[index];
    S_VESK_SPAWN_REQUEST request;
    if (!BeginAttackShot(&request, 62, r, attackList, index, kNoShotWeapon)) return;
    CVeskActionSystem* system = GetActionSystem();
    const std::int32_t slot = ExtraArmySlotOfActor(leader);
    // The id is already taken at this point, so giving up must hand it back or the ring would lose
    // it. A leader without an army slot skips the order state query and is still a valid target;
    // order state 2 rules the leader out.
    if (leader == nullptr || (slot < 536 && GetActionWorld().GetArmyOrderState(static_cast<std::uint32_t>(slot)) == 2)) {
        system->m_actors.ReleaseActorId(62, request.id);
        return;
    }
    request.position = ExtraJointPosition(actor, GetAttachPointJoint(actor, 0));
    request.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    request.ownerActor = actor;
    request.linkedRecord = nodeHeader;
    // Only the address of the track set goes into the request; the data is not copied here.
    request.actionValue = reinterpret_cast<std::uintptr_t>(nodeData);
    request.actionHalfA = 10000;
    request.targetHandle = MakeActorHandle(leader);
    QueueAttackShot(request, actor);
}

// For each newly hit actor, applies the record's condition to the armies involved and sends a kind
// 62 shot from that actor back to the owner's army or its linked army.
void SpawnConditionFollowUp(AttackRecordList attackList, std::int32_t index, CVeskDataBase* attackObject,
                            CVeskDataBase* owner) {
    if (attackObject == nullptr || AttackRecordAt(attackList, index) == nullptr) return;
    const SAttackRecordView& r = *attackList[index];
    const SAttackObjectState& o = ExtraStateOf(attackObject);
    const CVeskModuleStatusObject* objectStatus = ExtraObjectStatus(attackObject);
    IActionWorld& world = GetActionWorld();
    const std::int32_t ownerSlot = ExtraArmySlotOfActor(owner);
    const CAllConditionData* conditions = CAllConditionData::GetInstance();
    const CConditionData* condition =
        r.conditionId < 200 && conditions != nullptr ? conditions->GetById(r.conditionId) : nullptr;
    // Only conditions of type 2 take effect here. For others the follow-up shots are still
    // spawned, with actionWord 0.
    if (condition != nullptr && condition->typeId != 2) condition = nullptr;
    // The count is limited to the array's capacity, because the loop reads newHits by this index.
    const std::uint32_t hits = std::min(o.newHitCount, SAttackObjectState::kHitCapacity);
    S_VESK_SPAWN_REQUEST request;
    for (std::uint32_t i = 0; i < hits; ++i) {
        CVeskDataBase* hit = GetActorById(o.newHits[i]);
        if (hit == nullptr) continue;
        if (!BeginAttackShot(&request, 62, r, attackList, index, kNoShotWeapon)) return;
        const std::uint32_t own = ownerSlot < 536 ? static_cast<std::uint32_t>(ownerSlot) : 536u;
        // Bit 43 of flagsA hands the benefit to the army linked to the owner's. Without an owner
        // slot there is nothing to look up and the value stays at 536.
        const std::uint32_t a = (r.flagsA & (std::uint64_t{1} << 43)) != 0 && own < 536 ? world.GetLinkedArmySlot(own)
                                                                                        : own;
        const std::int32_t hitSlot = ExtraArmySlotOfActor(hit);
        std::int32_t actionWord = 0;
        // With the owner in slot 12, a hit in slot 40 and bit 43 clear, slot 40 receives the
        // record's condition with 12 as the source. Slot 12 then receives the chained condition
        // with 40 as the source. The first call's result is passed to the second, so the order
        // cannot be swapped.
        if (condition != nullptr) {
            if (hitSlot < 536) {
                actionWord = world.AddArmyCondition(static_cast<std::uint32_t>(hitSlot), r.conditionId, own, 1.0f, 0);
            }
            if (a < 536) {
                world.AddArmyCondition(a, condition->GetChainedConditionId(),
                                       hitSlot < 536 ? static_cast<std::uint32_t>(hitSlot) : 536u, 1.0f, actionWord);
            }
        }
        // Without a usable receiving army the unused id is given back and the whole call ends, so
        // later hits get neither condition nor shot. The conditions added just above for this hit
        // remain in force.
        if (a >= 536 || world.GetArmyOrderState(a) == 2) {
            GetActionSystem()->m_actors.ReleaseActorId(62, request.id);
            return;
        }
        // The shot starts at the hit actor and targets the receiving army's actor, so it travels
        // away from the one that was hit.
        request.position = ExtraJointPosition(hit, GetAttachPointJoint(hit, 0));
        request.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
        request.actionWord = actionWord;
        if (objectStatus != nullptr) {
            request.statusValueC = objectStatus->m_statusValueC;
            request.statusWord = objectStatus->m_statusWord;
        }
        request.linkedRecord = o.skillRecord;
        request.actionValue = o.auxPointer;
        request.actionByteA = SuccessorBudgetFor(r, o);
        request.actionHalfA = o.spawnWord;
        request.ownerActor = owner;
        const std::int32_t armyActor = world.GetArmyActorId(a);
        // A negative actor id is turned into a null actor before the handle is made, and the shot
        // is queued even so.
        request.targetHandle = MakeActorHandle(armyActor >= 0 ? GetActorById(armyActor) : nullptr);
        QueueAttackShot(request, owner);
    }
}

// Spawns one kind 63 object on the carried actor from common record 0. The request is queued under
// the carried actor, not under the owner, so it goes to the list of the job that runs the carried
// one.
void SpawnBlowInvolve(std::uint64_t kindValue, CVeskDataBase* carried, CVeskDataBase* owner) {
    const SAttackRecordView* r = ExtraCommonRecord(0);
    if (carried == nullptr || r == nullptr) return;
    S_VESK_SPAWN_REQUEST request;
    if (!BeginAttackShot(&request, 63, *r, ExtraCommonList(), 0, kNoShotWeapon)) return;
    request.position = *GetActorDrawPosition(carried->GetStatusModule()->GetId());
    request.rotation = carried->GetPositionModule()->m_rotation;
    request.kindValue = kindValue;
    request.ownerActor = owner;
    request.actionHalfA = 10000;
    request.targetHandle = MakeActorHandle(carried);
    QueueAttackShot(request, carried);
}

// Spawns one kind 68 object from common record 2, placed at a collision object's centre and turned
// like the target. The target may be null; the rotation is then left as BeginAttackShot prepared
// it.
void SpawnMultiAttack(std::uint64_t kindValue, CVeskDataBase* target, std::uint32_t collisionObject,
                      CVeskDataBase* owner, std::int8_t valueA, std::int8_t valueB) {
    const SAttackRecordView* r = ExtraCommonRecord(2);
    if (r == nullptr) return;
    S_VESK_SPAWN_REQUEST request;
    if (!BeginAttackShot(&request, 68, *r, ExtraCommonList(), 2, kNoShotWeapon)) return;
    request.position = {0.0f, 0.0f, 0.0f, 1.0f};
    // Ids above 1023 are not looked up, and the position stays at the origin set above.
    if (collisionObject <= 1023) GetActionWorld().GetCollisionObjectCentre(collisionObject, &request.position);
    if (target != nullptr) request.rotation = target->GetPositionModule()->m_rotation;
    request.kindValue = kindValue;
    request.ownerActor = owner;
    // The field has 16 bits, so larger ids are capped and not cut off: 70000 is stored as 65535,
    // where a plain cast would give 4464, a number that looks like an ordinary id.
    request.collisionObjectId = static_cast<std::uint16_t>(std::min<std::uint32_t>(collisionObject, 0xFFFF));
    request.kind68ValueA = valueA;
    request.kind68ValueB = valueB;
    request.actionHalfA = 10000;
    request.targetHandle = MakeActorHandle(target);
    QueueAttackShot(request, owner);
}
