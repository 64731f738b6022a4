/*
 * Ties an attack object, m_second, to the actor that launched it, m_first, and keeps the two in
 * step. SetRecordTable picks the attack record and must come before Init, which reads it to limit
 * how many objects of a category exist. Update then passes requests and category slots on to the
 * object, and UpdateCollision places it relative to its owner. Term ends the link through a stored
 * handle. The second-level pairs use the handle and placement parts without the record table.
 */
#include "game/action/core/PairObjectClasses.h"

#include "engine/math/MathMatrix.h"
#include "game/action/ActorAngles.h"
#include "game/action/AttackRecordRules.h"
#include "game/action/AttackRecordView.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/CollisionModules.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/actions/PositionRoutines.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/AttachPoints.h"
#include "game/action/core/AttackShotFill.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/model/ModelModuleBases.h"

#include <cmath>

namespace {

// The 64-bit operand allows bits above 31; n must stay below 64.
constexpr std::uint64_t ObjectPairBit(std::uint32_t n) { return std::uint64_t{1} << n; }
constexpr std::uint64_t kTimeHeldByPair = 0x800;
constexpr std::uint64_t kBeingRemoved = ObjectPairBit(2);

// Keeps heights within 0 to 30000: -5 becomes 0 and 30010 becomes 30000.
float ObjectPairClamp(float y) { return y < 0.0f ? 0.0f : (y > 30000.0f ? 30000.0f : y); }

using pairs::ActorOfHandle;
using pairs::RemovePairedActor;

// Removes the object the handle still names, unless it is being removed already.
bool RemoveActorOfHandle(ActorHandle& handle) {
    CVeskDataBase* object = ActorOfHandle(handle);
    // On this path the handle is left as it was; it is cleared only after a removal made here.
    if (object == nullptr || object->GetStatusModule()->TestState(kBeingRemoved)) return false;
    RemovePairedActor(object);
    handle = kNoActorHandle;
    return true;
}

ActorHandle HandleOfObject(const CVeskDataBase* actor) {
    CVeskActionSystem* system = GetActionSystem();
    return system != nullptr ? system->m_actors.MakeHandle(actor) : kNoActorHandle;
}

// The owner takes the object's speed rate, the previous one kept.
void CopySpeedRate(CVeskDataBase* owner, CVeskDataBase* object) {
    // The write goes to the object: with the object at 1.0 and the owner at 0.5, the object ends
    // with previous step 1.0 and current step 0.5. Saving the old step has to come first, or it
    // would be lost.
    CVeskModuleActionBase* action = object->GetActionModule();
    action->m_previousStep = action->m_actionStep;
    action->m_actionStep = owner->GetActionModule()->m_actionStep;
}

// The owner's category slot of the record's category goes into the action's stored
// record index, with flag bit 4.
void TakeCategorySlot(const CVeskModuleActionBase& owner, CVeskModuleActionBase& object, std::int32_t category) {
    // Without a slot, both the stored index and the flag keep their earlier values.
    if (!HasCategorySlot(owner, category)) return;
    object.m_objectBook.storedRecordIndex = FindCategorySlot(owner, category);
    object.m_requestFlags |= ObjectPairBit(4);
}

// A record of this shape kind is carried like a weapon of its owner.
constexpr std::uint8_t kCarriedShape = 3;
// Flag word A bit 37: the object's rotation follows its placement.
constexpr std::uint64_t kRotationFromPlacement = std::uint64_t{1} << 37;

// The owner's equipment entry of the weapon slot; -1 for an owner without a unit's.
std::int32_t OwnerWeaponEntry(CVeskDataBase* owner, std::int32_t slot) {
    const CVeskModuleStatusBase* status = owner->GetStatusModule();
    const std::int32_t kind = status->GetKind();
    // The kind range 0 to 33 is what justifies the unchecked cast below, so it must match the
    // actors whose status derives from the unit class.
    if (slot < 0 || kind < 0 || kind > 33) return -1;
    return static_cast<const CVeskModuleStatusUnitCommon*>(status)->GetWeaponValueAt(slot);
}

// The object's attach point on its owner; negative when it rides the owner's tracks.
std::int32_t AttachSelectorOf(const CVeskDataBase* object) {
    // A status of another type yields -1 and so is handled like an object riding the tracks.
    const auto* status = dynamic_cast<const CVeskModuleStatusObject*>(object->GetStatusModule());
    return status != nullptr ? status->m_weaponPartIndex : -1;
}

// The point beside the owner that side 1 or 2 picks on the common circle; other sides
// keep the point.
Vector4 ShiftSideways(const Vector4& at, float yaw, std::int32_t side) {
    if (side != 1 && side != 2) return at;
    Vector4 out;
    PointOnAttackCircle(&out, &at, yaw, side, static_cast<float>(SpawnCommonWord(266)),
                        static_cast<float>(SpawnCommonWord(265)));
    // Only x and z come from the circle; the height of the given point is kept.
    return {out.x, at.y, out.z, 1.0f};
}

CVeskDataBase* OwnerOfOwner(CVeskDataBase* owner) {
    const std::int32_t kind = owner->GetStatusModule()->GetKind();
    // Only owners of kinds 25 to 33 are read as objects with an owner of their own, which the
    // static cast relies on.
    if (kind < 25 || kind > 33) return nullptr;
    return static_cast<const CVeskModuleStatusObject*>(owner->GetStatusModule())->ResolveOwnerActor();
}

} // namespace

// --- the family's shared steps ---

const SAttackRecordView* CVeskPairObjectBase::Record() const {
    // The index is checked against the count the owner's action module reports, because the table
    // carries no length. Null is a normal answer, for a missing table, a missing owner, an index
    // past the end or an empty entry, so callers test for it.
    if (m_table == nullptr || m_first == nullptr) return nullptr;
    std::uint32_t count = 0;
    m_first->GetActionModule()->GetParamTable(&count);
    return m_recordIndex < count ? m_table[m_recordIndex] : nullptr;
}

void CVeskPairObjectBase::SetRecordTable(const void* table, std::uint16_t index, std::int8_t /*option*/) {
    m_table = static_cast<const SAttackRecordView* const*>(table);
    // Stored unchecked; Record compares it with the count at each use.
    m_recordIndex = index;
}

void CVeskPairObjectBase::InitObject(bool withLimit) {
    // Taken before the early returns, so Term can find the object even when no limit applies.
    m_object = HandleOfObject(m_second);
    const SAttackRecordView* record = Record();
    if (!withLimit || record == nullptr) return;
    // Here turnRate acts as the number of objects allowed in the category, with 0 meaning no
    // limit. A group byte of 0xFF reads as -1, which means no category.
    const std::int32_t limit = record->turnRate;
    const std::int32_t category = static_cast<std::int8_t>(record->objectGroup);
    if (limit == 0 || category < 0) return;
    CVeskModuleActionBase& owner = *m_first->GetActionModule();
    const std::int32_t count = static_cast<std::int32_t>(CountObjectsOfCategory(owner, category));
    // Makes room for the new object: 3 existing with limit 3 removes one, 5 with limit 3 removes
    // three, and 2 with limit 3 removes none. Each time the category ends at the limit once the
    // new object is added.
    for (std::int32_t n = count >= limit ? count - limit + 1 : 0; n > 0; --n) {
        // A negative id, or one without an actor, uses up its turn without a removal.
        const std::int32_t oldest = TakeOldestObjectOfCategory(owner, category);
        CVeskDataBase* object = oldest >= 0 ? GetActionSystem()->m_actors.GetActor(oldest) : nullptr;
        if (object != nullptr) RemovePairedActor(object);
    }
    // A full list keeps the object out of later limits.
    AddObjectId(owner, m_second->GetStatusModule()->GetId());
}

void CVeskPairObjectBase::Term() {
    const SAttackRecordView* record = Record();
    // Repeats the conditions under which InitObject adds the id, so objects without a limit or a
    // category are not looked for.
    if (record != nullptr && record->turnRate != 0 && static_cast<std::int8_t>(record->objectGroup) >= 0 &&
        m_first != nullptr && m_second != nullptr) {
        RemoveObjectId(*m_first->GetActionModule(), m_second->GetStatusModule()->GetId());
    }
    RemoveActorOfHandle(m_object);
    // Cleared last, since Record needs the table for the test above.
    m_table = nullptr;
    m_recordIndex = 0;
}

void CVeskPairObjectBase::MarkCategorySlot() {
    const SAttackRecordView* record = Record();
    const std::int32_t category = record != nullptr ? static_cast<std::int8_t>(record->objectGroup) : -1;
    if (category < 0) return;
    CVeskModuleActionBase& object = *m_second->GetActionModule();
    TakeCategorySlot(*m_first->GetActionModule(), object, category);
    // Runs second, so when both owners have a slot for the category, the index from the owner's
    // owner replaces the first.
    if (CVeskDataBase* top = OwnerOfOwner(m_first)) TakeCategorySlot(*top->GetActionModule(), object, category);
}

void CVeskPairObjectBase::MarkFirstFrame() {
    // Acts once per object. UpdateCollision samples the ground only while kFrameDone is clear, so
    // marking before that call would make it read back a height that was never sampled.
    if ((m_flags & kFrameDone) != 0) return;
    const SAttackRecordView* record = Record();
    CVeskModuleCollisionBase* collision = m_second->GetCollisionModule();
    if (record != nullptr && (record->flagsB & 1u) != 0 && collision != nullptr) collision->m_flags |= 2u;
    m_flags |= kFrameDone;
}

void CVeskPairObjectBase::TestReturning() {
    const SAttackRecordView* record = Record();
    // Only records with bit 13 of flagsB are tested for coming back to the owner.
    if (record == nullptr || (record->flagsB & (1u << 13)) == 0) return;
    const CVeskModuleModelBase* model = m_first->GetModelModule();
    const Matrix44* chest = model != nullptr && model->IsMotionApplied() && model->IsModelValid() ? model->GetJointMatrix(1)
                                                                                              : nullptr;
    Vector4 target = m_first->GetPositionModule()->GetPosition();
    if (chest != nullptr) {
        target = chest->Row(3);
    } else {
        // Without a usable joint matrix the target is a point 105 units above the owner's
        // position.
        target.y += 105.0f;
    }
    const Vector4 at = m_second->GetPositionModule()->GetReferencePosition();
    const float dx = at.x - target.x;
    const float dy = at.y - target.y;
    const float dz = at.z - target.z;
    // The limit itself counts: offsets of 60, 80 and 0 give exactly 100 and raise the request.
    if (std::sqrt(dx * dx + dy * dy + dz * dz) <= 100.0f) m_second->GetActionModule()->m_requestFlags |= 0x20u;
}

// --- PairObject ---

void CVeskPairLv1PairObject::SetRecordTable(const void* table, std::uint16_t index, std::int8_t option) {
    CVeskPairObjectBase::SetRecordTable(table, index, option);
    // The weapon slot sits in the high byte of the word at 38.
    const SAttackRecordView* record = m_table != nullptr ? m_table[m_recordIndex] : nullptr;
    // The shift keeps the high byte and the cast keeps its sign: 0x0205 gives slot 2, and 0xFF05
    // gives -1, no slot.
    m_weaponSlot = record != nullptr ? static_cast<std::int8_t>(record->hitSound.category >> 8) : -1;
}

void CVeskPairLv1PairObject::Init() {
    m_second->GetStatusModule()->SetState(kTimeHeldByPair);
    CopySpeedRate(m_first, m_second);
    m_second->GetActionModule()->m_objectBook.floatParameter = m_floatParam;
    InitObject(true);
    const SAttackRecordView* record = Record();
    auto* trail = dynamic_cast<CVeskModuleCollisionPoly*>(m_second->GetCollisionModule());
    if (record != nullptr && record->shapeKind == kCarriedShape && trail != nullptr) {
        // An owner without such a slot gives -1, which the unsigned field stores as 0xFFFFFFFF.
        const std::int32_t entry = OwnerWeaponEntry(m_first, m_weaponSlot);
        trail->m_weaponId = static_cast<std::uint32_t>(entry);
    }
}

void CVeskPairLv1PairObject::Term() {
    CVeskPairObjectBase::Term();
    // Reset so that a later use of this pair does not inherit the offsets.
    m_upOffset = 0;
    m_forwardOffset = 0;
}

void CVeskPairLv1PairObject::Update() {
    // Repeated every update because the owner's step can change while the object lives.
    CopySpeedRate(m_first, m_second);
    // The owner's motion node decides this: while it carries attribute 8, the object gets request
    // bit 3 and state 0x4000.
    if (m_first->GetActionModule()->QueryNodeAttribute(8)) {
        m_second->GetActionModule()->m_requestFlags |= 8u;
        m_second->GetStatusModule()->SetState(0x4000);
    }
    MarkCategorySlot();
}

// Builds a placement matrix in the owner's space, turns it by the owner's yaw and adds the owner's
// position. The object's position, start point, velocity and, for some records, rotation all
// follow from it, in that order.
void CVeskPairLv1PairObject::UpdateCollision() {
    const SAttackRecordView* record = Record();
    CVeskModulePositionBase* place = m_second->GetPositionModule();
    CVeskModulePositionBase* owner = m_first->GetPositionModule();
    if (record == nullptr || place == nullptr || owner == nullptr) return;
    const float yaw = owner->m_rotation.y;
    CVeskModuleActionBase* action = m_second->GetActionModule();
    Matrix44 m;
    Matrix44Identity(&m);
    const std::int32_t selector = AttachSelectorOf(m_second);
    // A negative selector samples the keyframe tracks at the object's own action time; otherwise
    // the matrix comes from an attach point on the owner.
    if (selector < 0) {
        SampleAttachKeyframeMatrix(&m, static_cast<std::int32_t>(m_recordIndex), action->GetActionTime(), *record,
                                   m_first, 0, action->GetAttachTracks());
    } else {
        BuildAttachPointMatrix(&m, record->shapeKind, record->flagsA, record->offset, m_first, selector);
    }
    Matrix44PostRotateY(&m, &m, yaw);
    // Carried shapes take no extra offset here.
    if (record->shapeKind != kCarriedShape) {
        ApplyAttackOffsetToMatrix(record->flagsA, record->shapeKind, record->offset, &m, yaw);
    }
    const float forward = static_cast<float>(m_forwardOffset);
    const Vector4& at = owner->GetPosition();
    // Forward runs along sin and cos of the yaw: an offset of 50 moves the point by +z at yaw 0
    // and by +x at a quarter turn.
    Vector4 point = {m.m[3][0] + forward * std::sin(yaw) + at.x, m.m[3][1] + static_cast<float>(m_upOffset) + at.y,
                     m.m[3][2] + forward * std::cos(yaw) + at.z, 1.0f};
    if (action->m_objectBook.sideStep > 0) point = ShiftSideways(point, yaw, action->m_objectBook.sideStep);
    point.y = ObjectPairClamp(point.y);
    // Saved before the new point is written, because the velocity below is the difference of the
    // two.
    place->m_previousPosition = place->m_position;
    place->m_position = point;
    const bool unturned = record->spin[0] == 0 && record->spin[1] == 0 && record->spin[2] == 0;
    // Objects without spin face as the owner does; a spinning one keeps its own rotation.
    if (unturned) SetYawAngle(place, yaw);
    auto* trail = dynamic_cast<CVeskModuleCollisionPoly*>(m_second->GetCollisionModule());
    if (record->shapeKind == kCarriedShape && trail != nullptr) {
        // Ten tenths is exactly 1, not 10 * 0.1.
        trail->m_lengthScale = record->hitScaleTenths == 10 ? 1.0f : static_cast<float>(record->hitScaleTenths) * 0.1f;
        trail->m_turnAngle = 0.0f;
    }
    Vector4 start = place->m_position;
    // Ground-following objects sample the height once, until kFrameDone is set, and then reuse the
    // stored value, so they do not climb or drop with the terrain they cross.
    if ((record->flagsB & 1u) != 0 && record->shapeKind != 3) {
        float g = 0.0f;
        if ((m_flags & kFrameDone) == 0) {
            g = GetUnitGroundHeight(m_first->GetStatusModule()->GetId(), place->m_position, nullptr, nullptr, 100.0f);
            place->SetGroundHeight(g);
        } else {
            g = place->GetGroundHeight();
        }
        // The offset counts in steps of five units: ground at 20 with offset 3 puts the object at
        // 35. The start point is then raised by the shape's radius.
        place->m_position.y = ObjectPairClamp(g + 5.0f * static_cast<float>(record->groundOffset));
        start.y = place->m_position.y + m_second->GetActionModule()->GetShapeRadius();
    }
    place->SetStartPosition(start);
    Vector4 velocity = {place->m_position.x - place->m_previousPosition.x,
                        place->m_position.y - place->m_previousPosition.y,
                        place->m_position.z - place->m_previousPosition.z, place->m_position.w};
    // The owner's slowed or hastened clock would otherwise show in the object's speed.
    const float rate = m_first->GetActionModule()->m_actionStep;
    // Dividing by the owner's step undoes its scaling: 5 units moved at step 0.5 give a velocity
    // of 10. A step close to zero leaves the plain displacement, which avoids dividing by almost
    // nothing.
    if (rate < -1.1920929e-5f || rate > 1.1920929e-5f) {
        const float inverse = 1.0f / rate;
        velocity = {velocity.x * inverse, velocity.y * inverse, velocity.z * inverse, velocity.w * inverse};
    }
    place->SetLinearVelocity(velocity);
    // Without this bit the rotation stays as set so far.
    if ((record->flagsA & kRotationFromPlacement) == 0) return;
    float euler[3] = {0.0f, 0.0f, 0.0f};
    // With no spin and no launch angles the placement alone gives the rotation. Otherwise the
    // object's current rotation is combined with it.
    if (unturned && record->launchAngles[0] == 0 && record->launchAngles[1] == 0 && record->launchAngles[2] == 0) {
        MatrixToEuler(euler, &m);
    } else {
        // The object's own turn first, then the placement's.
        const float own[3] = {place->m_rotation.x, place->m_rotation.y, place->m_rotation.z};
        Matrix44 turned;
        Matrix44Identity(&turned);
        Matrix44MultiplyEuler(&turned, &turned, own);
        Matrix44 both;
        Matrix44Product(&both, &turned, &m);
        MatrixToEuler(euler, &both);
    }
    place->m_rotation = {euler[0], euler[1], euler[2], 1.0f};
}

void CVeskPairLv1PairObject::UpdatePose() {
    // State bits and view distances are copied from the owner, so the object follows the owner's
    // in both.
    CVeskModuleStatusBase::CopyLinkedStateBits(*m_first->GetStatusModule(), *m_second->GetStatusModule());
    pairs::CopyOwnerViewDistances(m_first, m_second);
}

// --- SSAttack and SimpleSSAttack ---

bool CVeskPairLv1SSAttack::IsOwnerNodeKeyed() const {
    const SVeskObjectBook& owner = m_first->GetActionModule()->m_objectBook;
    const std::int16_t own = m_second->GetActionModule()->m_objectBook.nodeKeyValue;
    const SAttackRecordView* record = Record();
    const std::int32_t key = record != nullptr ? record->group : -1;
    for (const std::int16_t k : owner.nodeKeys) {
        // Empty keys are skipped first, so an object whose own key is -1 cannot match an empty
        // entry.
        if (k == -1) continue;
        // Either key is enough: owner keys -1 and 12 match an object with key 7 whose record group
        // is 12.
        if (k == own || (key >= 0 && k == key)) return true;
    }
    return false;
}

void CVeskPairLv1SSAttack::Update() {
    // Unlike the plain pair object, this one does not copy the owner's step; a key match raises
    // the same request and state.
    if (IsOwnerNodeKeyed()) {
        m_second->GetActionModule()->m_requestFlags |= 8u;
        m_second->GetStatusModule()->SetState(0x4000);
    }
    MarkCategorySlot();
}

void CVeskPairLv1SimpleSSAttack::Init() {
    InitObject(true);
    // Looks up a second record in the same table, at m_recordOption and with the same count check
    // as Record. If its flagsB has 0x80, the object gets request bit 0x40.
    const SAttackRecordView* option = m_table != nullptr && m_first != nullptr ? [&]() -> const SAttackRecordView* {
        std::uint32_t count = 0;
        m_first->GetActionModule()->GetParamTable(&count);
        return m_recordOption < count ? m_table[m_recordOption] : nullptr;
    }()
                                                                               : nullptr;
    if (option != nullptr && (option->flagsB & 0x80u) != 0) m_second->GetActionModule()->m_requestFlags |= 0x40u;
}

void CVeskPairLv1SimpleSSAttack::Term() {
    CVeskPairObjectBase::Term();
    m_recordOption = 0;
}

// --- second level: ObjToObj and HitObj ---

void CVeskPairLv2ObjToObj::Init() { m_object = HandleOfObject(m_second); }

void CVeskPairLv2ObjToObj::Term() {
    RemoveActorOfHandle(m_object);
    // Needed because the removal leaves the handle alone when the object is gone or already being
    // removed.
    m_object = kNoActorHandle;
}

void CVeskPairLv2ObjToObj::UpdateCollision() {
    if (m_first == nullptr || m_second == nullptr) return;
    CVeskModulePositionBase* place = m_second->GetPositionModule();
    const CVeskModulePositionBase* spawner = m_first->GetPositionModule();
    Vector4 offset = {0.0f, 0.0f, 0.0f, 0.0f};
    const std::int32_t kind = m_second->GetStatusModule()->GetKind();
    // Only kinds 47 to 73 are asked for an attack record; other kinds sit exactly on the spawner,
    // apart from the height clamp.
    const SAttackRecordView* record = kind >= 47 && kind <= 73 ? m_second->GetActionModule()->GetAttackRecord() : nullptr;
    if (record != nullptr) {
        const float x = record->launchOffset[0];
        const float y = record->launchOffset[1];
        const float z = record->launchOffset[2];
        const float yaw = spawner->m_rotation.y;
        // Turns the launch offset by the spawner's yaw: (0, y, 10) at a quarter turn becomes (10,
        // y, 0).
        offset = {x * std::cos(yaw) + z * std::sin(yaw), y, z * std::cos(yaw) - x * std::sin(yaw), 0.0f};
    }
    const Vector4& at = spawner->GetPosition();
    place->m_previousPosition = place->m_position;
    // The clamp applies to the final height, after the offset has been added.
    place->m_position = {at.x + offset.x, ObjectPairClamp(at.y + offset.y), at.z + offset.z, 1.0f};
}

void CVeskPairLv2HitObj::Init() { m_object = HandleOfObject(m_second); }

void CVeskPairLv2HitObj::Term() {
    const CVeskDataBase* object = ActorOfHandle(m_object);
    // Unlike the pair above, this never removes the object. It only lets go of the handle, and
    // only while the object still exists and is not being removed.
    if (object != nullptr && !object->GetStatusModule()->TestState(kBeingRemoved)) m_object = kNoActorHandle;
}
