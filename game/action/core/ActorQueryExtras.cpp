// The queries about an actor's motion, joints, running node and pairs, and more of the
// players' actors. Each answers its neutral value without the actor unless the caller
// must have asked for presence first; those answer neutrally as well.
#include "engine/math/MathMatrix.h"
#include "game/action/AttackRecordView.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorQueries.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/QueryNeutrals.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/data/ConditionFixData.h"
#include "game/data/SkillFixData.h"
#include "source/system/FrameStep.h"

namespace {

// Takes just the id out of the handle, so the actor now at that id answers, even if the handle was
// made for another.
CVeskDataBase* ExtraHandleActor(ActorHandle handle) { return GetActorById(static_cast<std::int32_t>(HandleId(handle))); }
std::int32_t ExtraPlayerId(std::uint32_t player) { return static_cast<std::int32_t>(GetPlayerUnitId(player)); }

const Matrix44* ExtraJointMatrix(const CVeskDataBase* actor, std::int32_t joint) {
    // The cast is needed because GetModelModule is called on a non-const actor elsewhere too;
    // nothing is changed through it here. Null covers a missing actor, a missing or invalid model
    // and a joint without a matrix, and callers choose their own fallback.
    const CVeskModuleModelBase* model = actor != nullptr ? const_cast<CVeskDataBase*>(actor)->GetModelModule() : nullptr;
    return model != nullptr && model->IsModelValid() ? model->GetJointMatrix(joint) : nullptr;
}

// The joint's translation while the model is valid, else the actor's position.
Vector4 ExtraJointPosition(const CVeskDataBase* actor, std::int32_t joint) {
    if (actor == nullptr) return kQueryOrigin;
    const Matrix44* m = ExtraJointMatrix(actor, joint);
    if (m == nullptr) return actor->GetPositionModule()->GetPosition();
    // The translation sits in the fourth row of the matrix, and its w is passed on as stored.
    return {m->m[3][0], m->m[3][1], m->m[3][2], m->m[3][3]};
}

bool ExtraNodeTag(std::int32_t id, std::uint32_t mask) {
    const CVeskDataBase* actor = GetActorById(id);
    return actor != nullptr && actor->GetActionModule()->TestNodeTag(mask);
}

// True means that a pair exists, not that the partner can be used: the id may lie outside 0 to
// 1250 or have no actor, and then partner is null while partnerId still holds the id. On false
// neither output is written, so callers set both beforehand.
bool ExtraPartner(std::uint32_t player, CVeskDataBase** partner, std::int32_t* partnerId) {
    const CVeskActionSystem* system = GetActionSystem();
    std::int32_t other = -1;
    if (system == nullptr || !system->m_pairs.GetFirstPartnerId(ExtraPlayerId(player), &other)) return false;
    *partnerId = other;
    *partner = other >= 0 && other <= 1250 ? GetActorById(other) : nullptr;
    return true;
}

} // namespace

// Reads the move target, not the current position that GetActorPosition returns, and hands out a
// copy instead of a reference.
Vector4 GetActorMotionPosition(std::int32_t id) {
    const CVeskDataBase* actor = GetActorById(id);
    return actor != nullptr ? actor->GetPositionModule()->GetMoveTarget() : kQueryOrigin;
}
bool GetActorMotionPositionChecked(Vector4* out, std::int32_t id) {
    const CVeskDataBase* actor = GetActorById(id);
    *out = actor != nullptr ? actor->GetPositionModule()->GetMoveTarget() : kQueryOrigin;
    // The answer is the only way to tell a real target at the origin from the fallback, as out is
    // written in both cases.
    return actor != nullptr;
}
void GetActorMotionPositionAndYaw(std::int32_t id, Vector4* out, float* yaw) {
    const CVeskDataBase* actor = GetActorById(id);
    *out = actor != nullptr ? actor->GetPositionModule()->GetMoveTarget() : kQueryOrigin;
    *yaw = actor != nullptr ? actor->GetPositionModule()->m_rotation.y : 0.0f;
}
// Idle means that none of the position module's timed values is above zero; a single running one
// is enough for false. An id without an actor counts as idle.
bool IsActorPositionIdle(std::int32_t id) {
    const CVeskDataBase* actor = GetActorById(id);
    if (actor == nullptr) return true;
    for (const float value : actor->GetPositionModule()->m_timedValues) {
        if (value > 0.0f) return false;
    }
    return true;
}
Vector4 GetActorPathTarget(std::int32_t id) {
    CVeskDataBase* actor = GetActorById(id);
    return actor != nullptr ? actor->GetBehaviorModule()->GetAimPoint() : kQueryOrigin;
}
// The pointer is dereferenced without a check, so GetActorDrawPosition has to give a valid one for
// every id passed in, also one without an actor.
const Vector4& GetActorDrawPositionById(std::int32_t id) { return *GetActorDrawPosition(id); }
// Takes no joint index: the point is the model module's reference position A, and model validity
// is not asked first.
void GetActorJointPosition(std::int32_t id, Vector4* out) {
    CVeskDataBase* actor = GetActorById(id);
    *out = actor != nullptr ? actor->GetModelModule()->GetReferencePositionA() : kQueryOrigin;
}
void GetActorReferencePositionB(std::int32_t id, Vector4* out) {
    CVeskDataBase* actor = GetActorById(id);
    *out = actor != nullptr ? actor->GetModelModule()->GetReferencePositionB() : kQueryOrigin;
}
void GetActorJointAngles(std::int32_t id, std::int32_t joint, Vector4* out) {
    const CVeskDataBase* actor = GetActorById(id);
    // The condition here is an initialized actor, whereas ExtraJointMatrix asks for a valid model;
    // the two can disagree on the same actor.
    const Matrix44* m = actor != nullptr && actor->IsInitialized()
                            ? const_cast<CVeskDataBase*>(actor)->GetModelModule()->GetJointMatrix(joint)
                            : nullptr;
    if (m == nullptr) {
        *out = kQueryForward;
        return;
    }
    // Three angles are filled in from the matrix, and w is set to 0 in the result.
    float angles[3] = {};
    MatrixToEuler(angles, m);
    *out = {angles[0], angles[1], angles[2], 0.0f};
}
const Matrix44& GetHandleActorJointMatrix(ActorHandle handle, std::int32_t joint) {
    const Matrix44* m = ExtraJointMatrix(ExtraHandleActor(handle), joint);
    return m != nullptr ? *m : kQueryIdentity;
}
Vector4 GetHandleActorJointPosition(ActorHandle handle, std::int32_t joint) {
    return ExtraJointPosition(ExtraHandleActor(handle), joint);
}
// Joint 1 serves as the root. While the model is not valid the actor's position is returned, so
// only a missing actor leads to the origin.
Vector4 GetHandleActorRootPosition(ActorHandle handle) { return ExtraJointPosition(ExtraHandleActor(handle), 1); }
const Vector4& GetHandleActorPosition(ActorHandle handle) {
    const CVeskDataBase* actor = ExtraHandleActor(handle);
    return actor != nullptr ? actor->GetPositionModule()->GetPosition() : kQueryOrigin;
}
float GetActorAlpha(std::int32_t id) {
    CVeskDataBase* actor = GetActorById(id);
    // A missing actor answers 1 here, not 0, so a caller that multiplies by the alpha is left with
    // its value unchanged.
    return actor != nullptr ? actor->GetModelModule()->GetAlpha() : 1.0f;
}
float GetActorModelValueB(std::int32_t id) {
    CVeskDataBase* actor = GetActorById(id);
    return actor != nullptr ? actor->GetModelModule()->GetModelValueB() : 0.0f;
}
bool TestActorModelTargetable(std::int32_t value, std::int32_t id, bool flag) {
    CVeskDataBase* actor = GetActorById(id);
    return actor != nullptr && actor->GetModelModule()->IsTargetable(value, flag);
}

float GetActorActionTime(std::int32_t id) {
    const CVeskDataBase* actor = GetActorById(id);
    return actor != nullptr ? actor->GetActionModule()->GetActionTime() : 0.0f;
}
std::int32_t GetActorNodeLastFrame(std::int32_t id) {
    const CVeskDataBase* actor = GetActorById(id);
    float frames = 0.0f;
    float rate = 0.0f;
    // The rate is a divisor below, so zero and negative rates leave here together with a missing
    // actor or motion.
    if (actor == nullptr || !actor->GetActionModule()->GetNodeMotionTiming(&frames, &rate) || rate <= 0.0f) return 0;
    // Frames over rate is the length in seconds, scaled to 60 per second, and the cast drops the
    // fraction. 45 frames at a rate of 30 last 1.5 seconds: 90 less 1.000715 is 88.999, which
    // becomes 88. A motion of no frames gives -1.
    return static_cast<std::int32_t>(frames / rate * 60.0f - 1.000715f);
}
std::int32_t GetActorNodeSetWord(std::int32_t id, std::uint32_t index) {
    const CVeskDataBase* actor = GetActorById(id);
    std::int32_t word = -1;
    // The index is unsigned, so a negative argument arrives as a huge number and fails the same
    // bound. The module is not asked for an index out of range.
    if (actor == nullptr || index > 59 || !actor->GetActionModule()->GetNodeSetWord(index, &word)) return -1;
    return word;
}
std::int32_t GetActorNodeHeaderByte60(std::int32_t id) {
    const CVeskDataBase* actor = GetActorById(id);
    std::uint8_t byte60 = 0;
    std::int16_t word44 = 0;
    if (actor == nullptr || !actor->GetActionModule()->GetNodeHeaderFields(&byte60, &word44)) return -1;
    // Values 0 to 3 are passed on; a larger byte is reported like a missing node, as -1.
    return byte60 <= 3 ? byte60 : -1;
}
bool IsActorNodeHeaderWord(std::int32_t id, std::int32_t value) {
    const CVeskDataBase* actor = GetActorById(id);
    std::uint8_t byte60 = 0;
    std::int16_t word44 = 0;
    if (actor == nullptr || !actor->GetActionModule()->GetNodeHeaderFields(&byte60, &word44)) return value == -1;
    // The field is signed and widened before the comparison: a stored 0xFFFF equals -1 and never
    // 65535.
    return word44 == value;
}
bool HasActorReservedLink(std::int32_t id) {
    const CVeskDataBase* actor = GetActorById(id);
    if (actor == nullptr) return false;
    const std::int32_t kind = actor->GetStatusModule()->GetKind();
    // These kinds answer false before the action module is asked, even when a link of kind 2 is
    // pending.
    if (kind == 20 || kind == 21 || (kind >= 36 && kind <= 38)) return false;
    std::int32_t linkKind = -1;
    // The order matters: linkKind means something only once the call has succeeded.
    return actor->GetActionModule()->GetPendingLinkKind(&linkKind) && linkKind == 2;
}
// The argument is a mask and not an index, which is why the three queries pass 1, 2 and 4.
bool TestActorNodeTag1(std::int32_t id) { return ExtraNodeTag(id, 1); }
bool TestActorNodeTag2(std::int32_t id) { return ExtraNodeTag(id, 2); }
bool TestActorNodeTag4(std::int32_t id) { return ExtraNodeTag(id, 4); }
bool TestActorStateBit42(std::int32_t id) {
    const CVeskDataBase* actor = GetActorById(id);
    if (actor == nullptr) return false;
    const std::int32_t kind = actor->GetStatusModule()->GetKind();
    // Leaves kinds 0 to 4 and 9 to 23; the others are false whatever their state.
    if (kind < 0 || kind >= 24 || (kind >= 5 && kind <= 8)) return false;
    // This is the action module's controller state, a different word from the status state that
    // TestUnitActorStateBit22 reads. The one must be 64 bits wide to reach bit 42.
    return (actor->GetActionModule()->GetControllerState() & (std::uint64_t{1} << 42)) != 0;
}
bool IsPlayerNodeStarting(std::uint32_t player) {
    const CVeskDataBase* actor = GetActorById(ExtraPlayerId(player));
    if (actor == nullptr) return false;
    const CVeskModuleActionBase* action = actor->GetActionModule();
    // Any of these attributes makes the answer true at whatever time the node has reached; the
    // time test below is for nodes without them.
    for (const std::int32_t code : {4, 3, 5, 32}) {
        if (action->QueryNodeAttribute(code)) return true;
    }
    const float t = action->GetActionTime();
    // True in the one step that carries the time from zero or below to above zero. At time 0 a
    // positive step gives true, while a step of 0 gives false.
    return t <= 0.0f && t + GetScaledFrameStep() > 0.0f;
}

// Works as a chain in which the first rule that applies decides, so the order of the tests is part
// of the result. The unit must first hold army condition 7; then come its type flag, the attack's
// own flag and last the skill behind the spell record.
bool CanUnitCounterAttack(std::int32_t unitId, const SAttackRecordView* attackRecord,
                          const SAttackRecordView* spellRecord) {
    // HasActionWorld has to be asked before GetActionWorld is used below. Unit ids run from 0 to
    // 315.
    if (attackRecord == nullptr || spellRecord == nullptr || !HasActionWorld() || unitId < 0 || unitId >= 316) {
        return false;
    }
    const IActionWorld& world = GetActionWorld();
    const std::uint32_t slot = world.GetArmySlotOfUnit(static_cast<std::uint32_t>(unitId));
    // The slot is checked first so that the condition is never asked for a slot of 536 or more.
    if (slot >= 536 || !world.HasArmyCondition(slot, 7)) return false;
    CUnitKey key;
    if (world.GetUnitKeyOfUnit(static_cast<std::uint32_t>(unitId), &key)) {
        // For base flags 1 and 2 the attack's link mode alone decides, and neither bit 54 nor the
        // skill is looked at. A unit without a key goes on to the general rules.
        const std::int32_t baseFlag = world.GetUnitTypeBaseFlag(key);
        if (baseFlag == 1 || baseFlag == 2) return attackRecord->ownerLinkMode == 0;
    }
    if ((attackRecord->flagsA & (std::uint64_t{1} << 54)) != 0) return false;
    // Ids above 249 are accepted without a table lookup. A negative id gets past this line but
    // finds no skill below and ends in false.
    if (spellRecord->skillId > 249) return true;
    const CAllSkillFixData* skills = CAllSkillFixData::GetInstance();
    const CSkillFixData* skill = skills != nullptr && spellRecord->skillId >= 0 ? skills->GetById(spellRecord->skillId)
                                                                               : nullptr;
    if (skill == nullptr) return false;
    if (skill->kind != 0) return true;
    // The field is read as a signed 16-bit number: 0 passes, 1 does not, and 0xFFFF counts as -1
    // and passes.
    return static_cast<std::int16_t>(skill->mpCostOrAmount) < 1;
}
bool IsActorInPairOfTag(std::int32_t unitId, std::int32_t value) {
    const CVeskActionSystem* system = GetActionSystem();
    const CVeskDataBase* actor = unitId >= 0 && unitId < 316 ? GetActorById(unitId) : nullptr;
    // Unlike IsActorInPairOfKind, this also demands an initialized actor before the pairs are
    // searched.
    return system != nullptr && actor != nullptr && actor->IsInitialized() &&
           system->m_pairs.IsInPairWithMotionTag(unitId, value);
}
bool IsActorInPairOfKind(std::int32_t actorIndex, std::int32_t kind) {
    const CVeskActionSystem* system = GetActionSystem();
    const CVeskDataBase* actor = actorIndex >= 0 && actorIndex < 316 ? GetActorById(actorIndex) : nullptr;
    // The kind picks a list in the pair table, so it must be in range before GetKindList is
    // called. The loop relies on a null entry closing that list, an empty one included.
    if (system == nullptr || actor == nullptr || kind < 0 || kind >= static_cast<std::int32_t>(pairs::kKindCount)) return false;
    // Either end of a pair counts: the one who holds and the one held.
    for (CVeskPairBase* const* pair = system->m_pairs.GetKindList(static_cast<std::uint32_t>(kind)); *pair != nullptr; ++pair) {
        if ((*pair)->Names(actor)) return true;
    }
    return false;
}
std::int32_t GetActorPairOwnerId(std::int32_t id) {
    const CVeskActionSystem* system = GetActionSystem();
    if (system == nullptr || GetActorById(id) == nullptr) return -1;
    const std::uint32_t owner = system->m_pairs.GetPairedActorIdA(id);
    // An id of 316 or more, be it another sort of actor or nobody, becomes -1.
    // GetActorRideTargetId asks for the other paired id and accepts every id below kActorIdCount.
    return owner < 316 ? static_cast<std::int32_t>(owner) : -1;
}
std::int32_t GetPairOwnerPlayer(std::int32_t id) {
    const std::int32_t owner = GetActorPairOwnerId(id);
    // Stops the -1 of a missing owner before it is used as a unit id.
    if (owner < 0 || owner >= 316) return -1;
    const std::int32_t player = GetControllingPlayerOfUnit(owner);
    // Whatever is neither player 0 nor player 1 is reported as -1, so the result can be tested
    // with a single comparison.
    return player == 0 || player == 1 ? player : -1;
}
bool IsPlayerOrderedTo(std::int32_t value) {
    std::uint32_t count = 0;
    // The world is used without asking HasActionWorld, so it must exist by the time of this call.
    if (!GetActionWorld().GetPlayerCount(&count)) return false;
    // At most two players are asked, even if the world counts more; one without an actor is
    // skipped and does not end the search.
    for (std::uint32_t player = 0; player < count && player < 2; ++player) {
        CVeskDataBase* actor = GetActorById(ExtraPlayerId(player));
        if (actor == nullptr) continue;
        const CVeskModuleBehaviorBase* behavior = actor->GetBehaviorModule();
        // The ride target counts only while riding is allowed; a matching target without that
        // permission is passed over.
        if (behavior->IsRideAllowed() && behavior->GetRideTarget() == value) return true;
    }
    return false;
}
const CConditionTypeData* GetConditionTypeRecord(std::int32_t conditionId) {
    if (conditionId < 0 || conditionId > 199) return nullptr;
    const CAllConditionData* conditions = CAllConditionData::GetInstance();
    const CConditionData* condition = conditions != nullptr ? conditions->GetById(conditionId) : nullptr;
    // The record found by the condition id supplies the index into the second table, so it has to
    // exist before typeId is read, and typeId has to be at most 99.
    if (condition == nullptr || condition->typeId > 99) return nullptr;
    const CAllConditionTypeData* types = CAllConditionTypeData::GetInstance();
    return types != nullptr ? types->GetById(condition->typeId) : nullptr;
}

Vector4 GetPlayerActorMotionPosition(std::uint32_t player) { return GetActorMotionPosition(ExtraPlayerId(player)); }
const Vector4& GetPlayerActorFourthPosition(std::uint32_t player) {
    const CVeskDataBase* actor = GetActorById(ExtraPlayerId(player));
    return actor != nullptr ? actor->GetPositionModule()->m_startPosition : kQueryOrigin;
}
Vector4 GetPlayerActorPathTarget(std::uint32_t player) { return GetActorPathTarget(ExtraPlayerId(player)); }
const Vector4& GetPlayerCameraShift(std::uint32_t player) {
    // kQueryOrigin would not do, as its w is 1 and a missing shift must be zero throughout. The
    // constant is static because a reference to it leaves the function.
    static const Vector4 kNoShift{0.0f, 0.0f, 0.0f, 0.0f};
    const CVeskDataBase* actor = GetActorById(ExtraPlayerId(player));
    return actor != nullptr ? actor->GetPositionModule()->m_cameraShift : kNoShift;
}
bool GetPlayerActorAnalogA(std::uint32_t player) {
    CVeskDataBase* actor = GetActorById(ExtraPlayerId(player));
    return actor != nullptr && actor->GetInputModule()->GetAnalogA() != 0;
}
bool GetPlayerActorAnalogB(std::uint32_t player) {
    CVeskDataBase* actor = GetActorById(ExtraPlayerId(player));
    return actor != nullptr && actor->GetInputModule()->GetAnalogB() != 0;
}
void GetPlayerActorJointPosition(std::uint32_t player, Vector4* out) { GetActorJointPosition(ExtraPlayerId(player), out); }
const Vector4& GetPlayerActorDrawPosition(std::uint32_t player) { return *GetActorDrawPosition(ExtraPlayerId(player)); }
bool GetPlayerActorMatrixBlock(std::uint32_t player, const Matrix44** block, std::uint32_t* count) {
    const std::int32_t id = ExtraPlayerId(player);
    // Only an upper bound is tested here; the lookup deals with the rest. Without an actor block
    // and count stay as the caller left them.
    CVeskDataBase* actor = id < 316 ? GetActorById(id) : nullptr;
    return actor != nullptr && actor->GetModelModule()->GetMatrixBlock(block, count);
}
std::int32_t GetPlayerActorEventValue(std::uint32_t player) {
    // The player number is checked before it is turned into a unit id, a step the other player
    // queries here do not take.
    if (player > 1) return -1;
    const CVeskDataBase* actor = GetActorById(ExtraPlayerId(player));
    return actor != nullptr ? actor->GetActionModule()->GetNodeEventValue() : -1;
}
Vector4 GetPlayerPartnerPathTarget(std::uint32_t player) {
    CVeskDataBase* partner = nullptr;
    std::int32_t partnerId = -1;
    if (!ExtraPartner(player, &partner, &partnerId) || partner == nullptr) return kQueryOrigin;
    // Only a partner of kind 10 has its aim point returned. One of kind 9, which
    // GetPlayerPartnerMountKind also accepts, gives the origin.
    if (partner->GetStatusModule()->GetKind() != 10) return kQueryOrigin;
    return partner->GetBehaviorModule()->GetAimPoint();
}
bool IsPlayerPairedWith(std::uint32_t player, std::int32_t id) {
    CVeskDataBase* partner = nullptr;
    std::int32_t partnerId = -1;
    if (!ExtraPartner(player, &partner, &partnerId)) return id == -1;
    // Compares the id and not the actor, so a partner whose actor is gone still matches.
    return partnerId == id;
}
std::int32_t GetPlayerPartnerMountKind(std::uint32_t player) {
    CVeskDataBase* partner = nullptr;
    std::int32_t partnerId = -1;
    if (!ExtraPartner(player, &partner, &partnerId) || partner == nullptr) return -1;
    const std::int32_t kind = partner->GetStatusModule()->GetKind();
    // GetMountKind is called for kinds 9 and 10 alone; any other partner gives -1, the same as
    // having none.
    return kind == 9 || kind == 10 ? GetMountKind(partner) : -1;
}

bool IsActorSphereVisible(std::uint32_t view, std::int32_t id) {
    const CVeskDataBase* actor = GetActorById(id);
    if (actor == nullptr) return false;
    const float half = actor->GetStatusModule()->GetShapeRadius() * 0.5f;
    // A copy, so raising it leaves the actor where it is. With a shape radius of 2 and a position
    // at height 10, the sphere has radius 1 and its centre at 11, and so just touches the position
    // from above.
    Vector4 centre = actor->GetPositionModule()->GetPosition();
    centre.y += half;
    return IsSphereVisibleInView(view, centre, half);
}
