/*
 * Answers questions about actors by looking the id up afresh on each call and reading one of that
 * actor's modules, so nothing is remembered between calls. A failed lookup ends in a fixed
 * fallback instead of an error. The player variants turn a player number into a unit id and then
 * go the same way. Attribute questions run through one helper that asks the action module, and HP
 * and counter questions through another that admits unit kinds alone. Several results are
 * references, which stay tied to their source rather than being snapshots.
 */
#include "game/action/core/ActorQueries.h"

#include "engine/math/MathVector.h"
#include "game/action/ActorAngles.h"
#include "game/action/AttackRecordView.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorSearches.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/QueryNeutrals.h"
#include "game/action/core/StateBits.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/data/GameParameterBlocks.h"

#include <cmath>

namespace {

// Lies inside the id range that IsAnyItemActorFlagged walks, which is why that loop has to skip
// it.
constexpr std::int32_t kCursorActorId = 1092;

// The one is 64 bits wide so that bits above 31 can be formed; n must stay below 64.
constexpr std::uint64_t QueryBit(unsigned n) { return std::uint64_t{1} << n; }

std::int32_t QueryKind(const CVeskDataBase* actor) { return actor->GetStatusModule()->GetKind(); }

// True as soon as one code is answered. A missing actor gives false, so the callers that negate
// the result report such an id as free of the attributes.
bool AnswersAny(std::int32_t id, std::initializer_list<std::int32_t> codes) {
    const CVeskDataBase* actor = GetActorById(id);
    if (actor == nullptr) return false;
    const CVeskModuleActionBase* action = actor->GetActionModule();
    for (std::int32_t code : codes) {
        if (action->QueryNodeAttribute(code)) return true;
    }
    return false;
}

// The unit status of a unit actor (kinds 0..23); null otherwise.
const CVeskModuleStatusUnitCommon* QueryUnitStatus(std::int32_t id) {
    const CVeskDataBase* actor = GetActorById(id);
    if (actor == nullptr) return nullptr;
    const std::int32_t kind = QueryKind(actor);
    // The cast is unchecked, so the kind range is what makes it valid; widening the range needs
    // the same status class behind the new kinds.
    return kind >= 0 && kind <= 23 ? static_cast<const CVeskModuleStatusUnitCommon*>(actor->GetStatusModule()) : nullptr;
}

// HP over its maximum; -1 without a unit or a maximum, so that neither band holds.
float QueryHpRatio(std::int32_t id) {
    const CVeskModuleStatusUnitCommon* unit = QueryUnitStatus(id);
    if (unit == nullptr || unit->GetMaxHp() == 0) return -1.0f;
    // Both sides become float before the division so that the fraction survives: 150 HP of 1000
    // gives 0.15.
    return static_cast<float>(unit->GetHp()) / static_cast<float>(unit->GetMaxHp());
}

// The id is handed on without a range check; the callers leave it to the actor lookup to turn down
// an id nobody holds.
std::int32_t PlayerActorId(std::uint32_t player) { return static_cast<std::int32_t>(GetPlayerUnitId(player)); }

} // namespace

bool IsActorPresent(std::int32_t id) { return GetActorById(id) != nullptr; }
bool TestActorStatusBit(std::int32_t id) {
    const CVeskDataBase* actor = GetActorById(id);
    return actor != nullptr && actor->GetStatusModule()->TestState(std::uint64_t{1} << 8);
}
// A pure range test: true does not mean that an actor stands at the id.
bool IsUnitActorId(std::int32_t id) { return id >= 0 && id < static_cast<std::int32_t>(kNoUnitId); }
bool IsCursorActorId(std::int32_t id) { return id == kCursorActorId; }
void MakeActorHandleOf(ActorHandle* out, std::int32_t id) { *out = MakeActorHandle(GetActorById(id)); }
// Uses the id part of the handle alone, so whichever actor stands at that id now gives the answer.
// IsHandleActorUnit resolves the whole handle instead.
std::int32_t GetHandleActorId(ActorHandle handle) {
    const CVeskDataBase* actor = GetActorById(static_cast<std::int32_t>(HandleId(handle)));
    return actor != nullptr ? actor->GetStatusModule()->GetId() : -1;
}
bool IsHandleActorUnit(ActorHandle handle, std::int32_t unitId) {
    const CVeskDataBase* actor = ResolveActorHandle(handle);
    return actor != nullptr && actor->GetStatusModule()->GetId() == unitId;
}

const Vector4& GetActorPosition(std::int32_t id) {
    const CVeskDataBase* actor = GetActorById(id);
    return actor != nullptr ? actor->GetPositionModule()->GetPosition() : kQueryOrigin;
}
// The reference leads into the position module itself and changes with it; copy the vector to keep
// the value of one moment.
const Vector4& GetActorSecondPosition(std::int32_t id) {
    const CVeskDataBase* actor = GetActorById(id);
    return actor != nullptr ? actor->GetPositionModule()->m_previousPosition : kQueryOrigin;
}
const Vector4& GetActorRotation(std::int32_t id) {
    const CVeskDataBase* actor = GetActorById(id);
    return actor != nullptr ? actor->GetPositionModule()->m_rotation : kQueryForward;
}
float GetActorYaw(std::int32_t id) {
    const CVeskDataBase* actor = GetActorById(id);
    return actor != nullptr ? actor->GetPositionModule()->m_rotation.y : 0.0f;
}
float GetActorGroundHeight(std::int32_t id) {
    const CVeskDataBase* actor = GetActorById(id);
    return actor != nullptr ? actor->GetPositionModule()->GetGroundHeight() : 0.0f;
}
const Vector4& GetCursorPosition() { return GetActorPosition(kCursorActorId); }

bool IsActorModelValid(std::int32_t id) {
    CVeskDataBase* actor = GetActorById(id);
    return actor != nullptr && actor->GetModelModule()->IsModelValid();
}
const Matrix44& GetActorJointMatrix(std::int32_t id, std::int32_t joint) {
    CVeskDataBase* actor = GetActorById(id);
    // Validity is asked before the joint is looked up. The identity therefore stands for three
    // cases: no actor, a model that is not valid, and a joint without a matrix.
    if (actor == nullptr || !actor->GetModelModule()->IsModelValid()) return kQueryIdentity;
    const Matrix44* matrix = actor->GetModelModule()->GetJointMatrix(joint);
    return matrix != nullptr ? *matrix : kQueryIdentity;
}

bool TestPlayerActionAttr(std::uint32_t player, std::int32_t code) {
    const std::int32_t id = PlayerActorId(player);
    // Without this bound, an id past the unit range could reach some other actor and return its
    // attributes as the player's.
    return id < static_cast<std::int32_t>(kNoUnitId) && AnswersAny(id, {code});
}
bool IsActorAttr4(std::int32_t id) { return AnswersAny(id, {4}); }
bool IsActorAttr39(std::int32_t id) { return AnswersAny(id, {39}); }
// An id without an actor counts as free, since AnswersAny gives false and the result is negated.
bool IsActorFreeOfAttrSetA(std::int32_t id) {
    return !AnswersAny(id, {18, 14, 25, 43, 44, 47, 56, 58, 60, 73, 33, 86});
}
bool HasActorAttr4Or5Or12(std::int32_t id) { return AnswersAny(id, {4, 5, 12}); }
bool IsActorFreeOfAttrSetB(std::int32_t id) { return !AnswersAny(id, {62, 25, 65}); }
std::int32_t GetActorRideTargetId(std::int32_t id) {
    // The pair table is asked only while the running node answers attribute 14; a pair alone is
    // not enough.
    if (!AnswersAny(id, {14})) return -1;
    const CVeskActionSystem* system = GetActionSystem();
    // kActorIdCount stands in for a missing action system, so the range test below turns that case
    // into -1 as well.
    const std::uint32_t partner = system != nullptr ? system->m_pairs.GetPairedActorIdB(id) : kActorIdCount;
    return partner < kActorIdCount ? static_cast<std::int32_t>(partner) : -1;
}
std::int32_t GetActorCurrentNodeId(std::int32_t id) {
    const CVeskDataBase* actor = GetActorById(id);
    const CVeskModuleActionBase* action = actor != nullptr ? actor->GetActionModule() : nullptr;
    return action != nullptr ? action->GetCurrentNodeId() : -1;
}
bool HasActorRideTarget(std::int32_t id) {
    const std::int32_t target = GetActorRideTargetId(id);
    return target >= 0 && target < static_cast<std::int32_t>(kActorIdCount);
}

// Reads the status state, not the model module, so the answer can differ from IsActorModelValid
// for the same actor.
bool IsActorModelAvailable(std::int32_t id) {
    const CVeskDataBase* actor = GetActorById(id);
    return actor != nullptr && !actor->GetStatusModule()->TestState(actorstate::kFrozenAppliesPosition);
}
bool HasActorLinkBits45(std::int32_t id) {
    const CVeskDataBase* actor = GetActorById(id);
    constexpr std::uint64_t kBoth = QueryBit(4) | QueryBit(5);
    // Both bits are required: the mask is 48, and an actor with just bit 4 yields 16, which is not
    // equal to it.
    return actor != nullptr && (actor->GetStatusModule()->GetState() & kBoth) == kBoth;
}
bool TestUnitActorStateBit22(std::int32_t id) {
    const CVeskDataBase* actor = GetActorById(id);
    return actor != nullptr && QueryKind(actor) < 24 && actor->GetStatusModule()->TestState(QueryBit(22));
}
bool IsActorMountKind(std::int32_t id) {
    const CVeskDataBase* actor = GetActorById(id);
    return actor != nullptr && (QueryKind(actor) == 9 || QueryKind(actor) == 10);
}
bool IsActorKind10(std::int32_t id) {
    const CVeskDataBase* actor = GetActorById(id);
    return actor != nullptr && QueryKind(actor) == 10;
}
bool GetMountActorStateBit14(std::int32_t id) {
    // The kind test comes first because it also proves that the actor exists; the second lookup is
    // dereferenced without a check of its own.
    return IsActorMountKind(id) && GetActorById(id)->GetStatusModule()->TestState(QueryBit(14));
}
bool IsActorHpCritical(std::int32_t id) {
    const float ratio = QueryHpRatio(id);
    // The lower bound keeps out the -1 that stands for no unit or no maximum. Zero HP counts as
    // critical.
    return ratio >= 0.0f && ratio <= 0.2f;
}
bool IsActorHpLow(std::int32_t id) {
    const float ratio = QueryHpRatio(id);
    // The strict lower bound keeps the two bands apart: 200 of 1000 is critical and not low, 300
    // of 1000 is low.
    return ratio > 0.2f && ratio <= 0.4f;
}
float GetActorShapeHeight(std::int32_t id) {
    // The id is tested before the lookup, so an actor outside the unit range gets 0 whatever its
    // shape.
    const CVeskDataBase* actor = IsUnitActorId(id) ? GetActorById(id) : nullptr;
    return actor != nullptr ? actor->GetStatusModule()->GetShapeHeight() : 0.0f;
}
float GetActorStatusTimer(std::int32_t id) {
    const CVeskModuleStatusUnitCommon* unit = QueryUnitStatus(id);
    return unit != nullptr ? unit->GetFloatTimer() : 0.0f;
}
bool IsActorByteCounterAbove(std::int32_t id) {
    const CVeskModuleStatusUnitCommon* unit = QueryUnitStatus(id);
    if (unit == nullptr) return false;
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    // Without the parameter blocks the threshold is 0, so a counter of 1 already passes. The
    // comparison is strict: a counter equal to the threshold does not.
    const std::int32_t threshold = blocks != nullptr ? blocks->Get(2, 322) : 0;
    return static_cast<std::int32_t>(unit->GetByteCounter8()) > threshold;
}
bool IsAnyItemActorFlagged() {
    // Both ends are included: 40 ids, of which 39 are asked because the cursor's is left out. The
    // first flagged actor ends the search.
    for (std::int32_t id = 1063; id <= 1102; ++id) {
        if (id == kCursorActorId) continue;
        const CVeskDataBase* actor = GetActorById(id);
        if (actor != nullptr && (actor->GetActionModule()->m_requestFlags & QueryBit(1)) != 0) return true;
    }
    return false;
}
std::uint64_t GetActorButtons(std::int32_t id) {
    CVeskDataBase* actor = GetActorById(id);
    return actor != nullptr ? actor->GetInputModule()->GetButtons() : 0;
}
float GetActorMoveAngle(std::int32_t id) {
    CVeskDataBase* actor = GetActorById(id);
    return actor != nullptr ? actor->GetInputModule()->GetMoveAngle() : 0.0f;
}
bool TestActorCollisionBit8(std::int32_t id) {
    CVeskDataBase* actor = GetActorById(id);
    return actor != nullptr && (actor->GetCollisionModule()->m_flags & (1u << 8)) != 0;
}
bool GetUnitSpecialStatus(std::int32_t id, bool checkArmyFlag) { return QueryUnitSpecialStatus(id, checkArmyFlag); }
std::uint32_t GetActorCollisionPrimitives(std::int32_t id, Vector4* positions, std::uint32_t count, float* percents,
                                          std::uint32_t* ids) {
    // Passes the outputs on in the callee's order, percents ahead of positions, and null for its
    // second parameter.
    return CollectActorCollisionObjects(id, nullptr, count, percents, positions, ids);
}

bool ProbeGroundBelow(bool flag, const Vector4& position, float maxDrop, float* depth, Vector4* point) {
    // NaN has to be caught here, because a comparison with NaN is false and would slip past the
    // test against maxDrop. On a false answer depth and point are left unwritten.
    if (!flag || HasVector4NaN(&position)) return false;
    const float h = GetUnitGroundHeight(static_cast<std::int32_t>(kNoUnitId), position, nullptr, nullptr, 100.0f);
    const float d = h - position.y;
    if (d > maxDrop) return false;
    *depth = std::fabs(d);
    *point = position;
    // Only the height is replaced; x, z and w stay those of the position. The depth has lost its
    // sign: ground at 3 under a position at 5 gives d = -2 and a depth of 2.
    point->y = h;
    return true;
}

const Vector4& GetPlayerActorPositionRef(std::uint32_t player) { return GetActorPosition(PlayerActorId(player)); }
const Vector4& GetPlayerActorSecondPosition(std::uint32_t player) { return GetActorSecondPosition(PlayerActorId(player)); }
const Vector4& GetPlayerActorRotation(std::uint32_t player) { return GetActorRotation(PlayerActorId(player)); }
float GetPlayerActorYaw(std::uint32_t player) { return GetActorYaw(PlayerActorId(player)); }
float GetPlayerActorGroundHeight(std::uint32_t player) { return GetActorGroundHeight(PlayerActorId(player)); }
std::int32_t GetPlayerActorGroundMaterial(std::uint32_t player) {
    const CVeskDataBase* actor = GetActorById(PlayerActorId(player));
    return actor != nullptr ? actor->GetPositionModule()->GetGroundMaterialId() : 0;
}
std::uint64_t GetPlayerActorButtons(std::uint32_t player) { return GetActorButtons(PlayerActorId(player)); }
float GetPlayerActorMoveAngle(std::uint32_t player) { return GetActorMoveAngle(PlayerActorId(player)); }
bool IsPlayerModelValid(std::uint32_t player) { return IsActorModelValid(PlayerActorId(player)); }
bool IsPlayerHpCritical(std::uint32_t player) { return IsActorHpCritical(PlayerActorId(player)); }
bool IsPlayerHpLow(std::uint32_t player) { return IsActorHpLow(PlayerActorId(player)); }

std::uint32_t CollectNearbyAttackObjects(std::int32_t id, SNearbyAttackEntry* out, std::uint32_t maxCount,
                                         float radius, float halfAngle) {
    const CVeskDataBase* actor = GetActorById(id);
    // A zero maxCount must leave here, since the loops below write an entry first and compare the
    // count afterwards.
    if (actor == nullptr || maxCount == 0) return 0;
    CVeskDataBase* found[kNoUnitId];
    std::int32_t foundCount = 0;
    FindNearestTargets(actor, &foundCount, found, kNoUnitId, radius, halfAngle,
                       static_cast<std::int32_t>(maxCount), false);
    const CVeskModulePositionBase* place = actor->GetPositionModule();
    const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
    // Distance between two samples of a beam. Without the parameter blocks it is 0, and each beam
    // is sampled at its end alone.
    const float step = blocks != nullptr ? static_cast<float>(blocks->Get(2, 317)) : 0.0f;
    std::uint32_t count = 0;
    for (std::int32_t i = 0; i < foundCount; ++i) {
        const CVeskDataBase* object = found[i];
        const CVeskModulePositionBase* objectPlace = object->GetPositionModule();
        const SAttackRecordView* record = object->GetActionModule()->GetAttackRecord();
        const Vector4& position = objectPlace->GetPosition();
        const Vector4& previous = objectPlace->m_previousPosition;
        // Cleared for each object, so beamSample, link and the sizes of an earlier one cannot
        // carry over.
        SNearbyAttackEntry entry = {};
        // The displacement between the object's previous and current position, not a speed; w is
        // copied from the position.
        entry.movement = {position.x - previous.x, position.y - previous.y, position.z - previous.z, position.w};
        // The record holds tenths: a size of 25 becomes a radius of 2.5.
        entry.radius = record != nullptr ? static_cast<float>(record->size) / 10.0f : 0.0f;
        entry.height = record != nullptr ? static_cast<float>(record->height) / 10.0f : 0.0f;
        // Any kind but 64 gives exactly one entry at its own position. The search above has
        // already applied radius and angle to it.
        if (QueryKind(object) != 64) {
            entry.position = position;
            entry.link = record != nullptr && record->launchSpeed == 0 && IsAttackObjectHitting(*record) ? 1 : 0;
            out[count++] = entry;
            if (count >= maxCount) return count;
            continue;
        }
        const Vector4& start = objectPlace->m_auxVectorD;
        const float dx = position.x - start.x, dy = position.y - start.y, dz = position.z - start.z;
        // The angle is measured from +z towards +x, matching the sine for x and cosine for z
        // below: dx = 1, dz = 0 gives a quarter turn.
        const float yaw = WrapAngle(std::atan2(dx, dz));
        const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (!(length >= 0.0f)) continue; // a beam with NaN ends has no samples
        entry.beamSample = 1;
        // A step of 0 or less never reaches the length: only the end is sampled then.
        float d = step > 0.0f ? step : length;
        // With a step of 2 and a length of 5 the samples lie at 2, 4 and 5: the 6 is cut back to
        // the length, which also ends the loop. The start is not sampled unless the length is 0.
        for (;;) {
            if (d > length) d = length;
            const Vector4 sample = {start.x + std::sin(yaw) * d, start.y, start.z + std::cos(yaw) * d, 1.0f};
            // Each sample is tested by itself against the asking actor's cone, so one beam can add
            // several entries or none.
            if (IsPointInCone(&place->GetPosition(), &sample, &place->m_rotation, 0.0f, radius, halfAngle)) {
                entry.position = sample;
                out[count++] = entry;
                // A full buffer ends the whole collection, including the objects not yet looked
                // at.
                if (count >= maxCount) return count;
            }
            if (d >= length) break;
            // A step too small to move d on goes straight to the end sample.
            const float next = d + step;
            d = next > d ? next : length;
        }
    }
    return count;
}
