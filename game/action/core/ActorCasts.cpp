/*
 * Answers spatial questions about actors for the action code: where an actor or joint is, how high
 * the ground lies under a unit, what a ray hits, which collision object is nearest and whether a
 * sphere can be seen. It also packs attack objects and gimmick shots into one snapshot form. The
 * functions keep no state of their own; they look actors up by id, read their modules and query
 * the action world and stage. Position lookups and ray casts handle missing actors or zero-length
 * rays with a fallback value or false, so callers must check results rather than expect an error.
 */
#include "game/action/core/ActorCasts.h"

#include "engine/math/MathVector.h"
#include "engine/math/VectorOperators.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/ActionTimeState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusModuleBase.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/AttackRecordView.h"
#include "game/action/core/UnitQueries.h"
#include "game/action/model/ModelModuleBases.h"
#include "game/data/GameParameterBlocks.h"

#include <cmath>

namespace {

// Has static storage, so the position getters can return its address when no usable actor exists.
constexpr Vector4 kCastOrigin = {0.0f, 0.0f, 0.0f, 1.0f};
// 24 is binary 11000, so bits 3 and 4 select the collision groups, both as the ray mask and in the
// visitor's own test.
constexpr std::uint64_t kCharacterGroups = 24;
// A cast result at or above this value means nothing was hit.
constexpr std::uint32_t kCastNoObject = 1024;
// Smallest ray length accepted, compared with real lengths and not squared ones, so that dividing
// by the length stays meaningful.
constexpr float kCastNearZero = 1.1920929e-5f;

// Points into the matrix itself, so the result is only good while that matrix lives and changes
// along with it.
const Vector4* TranslationOf(const Matrix44* matrix) {
    return &matrix->Row(3);
}

} // namespace

// The upper 16 bits of the id word serve as a model index: 0x00030007 gives 3. An index below the
// stage model count is answered by whether that model is shown; a larger one belongs to no stage
// model and gets true only while the stage world is inactive.
bool CCharaVisitor::Visit(const SBattleCollisionObject& object) {
    if ((object.groupFlags & kCharacterGroups) == 0) return false;
    const IActionStage& stage = GetActionStage();
    const std::uint32_t model = object.idWord >> 16;
    if (model < stage.GetStageModelCount()) return stage.IsStageModelShown(model);
    return !IsStageWorldActive();
}

// Tries joint 1 of a valid model first, then the position module, and uses the origin for an
// unknown or uninitialized actor. The result is never null, but it is a borrowed pointer and not a
// copy.
const Vector4* GetActorDrawPosition(std::int32_t actorId) {
    CVeskDataBase* actor = GetActorById(actorId);
    if (actor == nullptr || !actor->IsInitialized()) return &kCastOrigin;
    const CVeskModuleModelBase* model = actor->GetModelModule();
    if (model->IsModelValid()) {
        if (const Matrix44* root = model->GetJointMatrix(1)) return TranslationOf(root);
    }
    return &actor->GetPositionModule()->GetPosition();
}

// A missing joint matrix or invalid model yields the actor's position, so the caller cannot tell
// from the result whether the joint was found.
const Vector4* GetActorJointTranslation(std::int32_t actorId, std::int32_t joint) {
    CVeskDataBase* actor = GetActorById(actorId);
    if (actor == nullptr) return &kCastOrigin;
    const CVeskModuleModelBase* model = actor->GetModelModule();
    if (model->IsModelValid()) {
        if (const Matrix44* matrix = model->GetJointMatrix(joint)) return TranslationOf(matrix);
    }
    return &actor->GetPositionModule()->GetPosition();
}

void SetActorPositionChecked(std::int32_t actorId, const Vector4& position) {
    CVeskDataBase* actor = GetActorById(actorId);
    if (actor == nullptr) return;
    CVeskModulePositionBase* module = actor->GetPositionModule();
    // Copied before SetPosition so that the earlier sweep start can still be put back below.
    const Vector4 kept = module->GetSweepStart();
    module->SetPosition(position);
    if (TestStateFlags(actionflags::kStageWorldInactive) || actor->GetStatusModule()->GetKind() > 23) return;
    const std::uint32_t area = GetActionWorld().GetAreaIndexAt(WithW(position, 1.0f));
    // Only the sweep start is restored when the unit may not enter the area; the new position
    // itself stays set.
    if (!IsAreaEnterableByUnit(actorId, area)) module->SetSweepStart(kept);
}

// The offset is the sweep start minus the target with y zeroed: a start x of 10 and a target x of
// 4 add 6 to the position's x. Contact bit 0 blocks that horizontal change, yet the height clamp
// and AddMoveTarget still run.
void PullPositionTowards(CVeskModulePositionBase* module, const Vector4& target) {
    const Vector4& draw = module->GetSweepStart();
    const Vector4 d = {draw.x - target.x, 0.0f, draw.z - target.z, target.w};
    if ((module->m_contactFlags & 1u) == 0) {
        module->m_position.x += d.x;
        module->m_position.z += d.z;
    }
    // Bound by reference, so the clamp writes straight into the module: 31000 becomes 30000 and -5
    // becomes 0.
    float& height = module->m_position.y;
    // Written so that a NaN height ends at 0.
    height = height > 30000.0f ? 30000.0f : (height >= 0.0f ? height : 0.0f);
    module->AddMoveTarget(d);
}

// The order of the tests decides the answer. Kinds 22 and 23 never use the flat height; a unit
// without an army slot follows environment bit 34 alone; with a slot, that bit wins over the
// army's condition 26, which is consulted only when the bit is clear.
bool UsesFlatGroundHeight(std::int32_t unitId) {
    if (const CVeskDataBase* actor = GetActorById(unitId)) {
        const std::int32_t kind = actor->GetStatusModule()->GetKind();
        if (kind == 22 || kind == 23) return false;
    }
    const IActionWorld& world = GetActionWorld();
    std::uint64_t env = 0;
    // The 64-bit one is required, since shifting a 32-bit value by 34 is undefined.
    const bool flag34 = world.GetBattleEnvFlags(&env) && (env & (std::uint64_t{1} << 34)) != 0;
    const std::uint32_t slot = GetArmySlotOfUnit(unitId);
    if (slot >= kNoArmySlot) return flag34;
    // Monster 103 keeps to the real ground on the flat field.
    if (flag34) return GetMonsterRecordWord(unitId) != 103;
    return world.FindArmyConditionData(slot, 26) != nullptr;
}

// On flat ground the stage is not queried and raise has no effect; the normal points straight up
// and the material is -1. Both output pointers may be null on that path.
float GetUnitGroundHeight(std::int32_t unitId, const Vector4& position, Vector4* normal, std::int32_t* material,
                          float raise) {
    if (UsesFlatGroundHeight(unitId)) {
        const GameParameterBlocks* blocks = GameParameterBlocks::GetInstance();
        const float flat = blocks != nullptr ? static_cast<float>(blocks->Get(2, 284)) : 0.0f;
        if (normal != nullptr) *normal = {0.0f, 1.0f, 0.0f, 0.0f};
        if (material != nullptr) *material = -1;
        // Takes the lower of the two heights: with a flat height of 100, a unit at 80 gets 80 and
        // one at 150 gets 100.
        return position.y < flat ? position.y : flat;
    }
    Vector4 probe = position;
    // Lifts only the local copy, so the stage query starts higher while the caller's position is
    // unchanged.
    probe.y += raise;
    return GetActionStage().GetGroundHeight(probe, normal, material);
}

namespace {

// Lengthens the ray by margin at both ends: from x 0 to x 10 with margin 2, it starts at -2 and
// runs 14 units to 12. The outputs are optional and are written only when something is hit.
bool CastWithMargin(const Vector4& from, const Vector4& to, float margin, Vector4* hit,
                    IActionWorld::SCollisionHitInfo* info, std::uint32_t* objectId, ICollisionObjectVisitor* visitor) {
    const Vector4 d = to - from;
    const float length = std::sqrt(Dot3V(d, d));
    // Written as a negated comparison so that a NaN length is rejected too.
    if (!(length > kCastNearZero)) return false;
    const Vector4 dir = d * (1.0f / length);
    const Vector4 start = from - dir * margin;
    Vector4 point = {};
    IActionWorld::SCollisionHitInfo hitInfo;
    const std::uint32_t id = GetActionWorld().CastCollisionRay(&point, &hitInfo, start, dir, length + 2.0f * margin,
                                                               kCharacterGroups, visitor);
    if (id >= kCastNoObject) return false;
    if (hit != nullptr) {
        if (margin > 0.0f) {
            const Vector4 back = from - point;
            const float backLength = std::sqrt(Dot3V(back, back));
            if (backLength > kCastNearZero) {
                // Moves the hit point by exactly margin along the line to the start: from 0, a hit
                // at x 9 with margin 2 is reported at 7. Its height is then replaced by that of
                // the end point, so with a margin the result is not the raw contact point.
                const Vector4 step = back * (margin / backLength);
                point.x += step.x;
                point.y += step.y;
                point.z += step.z;
            }
            point.y = to.y;
        }
        *hit = point;
    }
    if (info != nullptr) *info = hitInfo;
    if (objectId != nullptr) *objectId = id;
    return true;
}

} // namespace

// Passes no visitor, so hits are chosen by the group mask alone.
bool CastRayFromTo(const Vector4& from, const Vector4& to, float margin, Vector4* hit,
                   IActionWorld::SCollisionHitInfo* info) {
    return CastWithMargin(from, to, margin, hit, info, nullptr, nullptr);
}

bool CastRayWithCharaVisitor(const Vector4& from, const Vector4& to, float margin, Vector4* hit,
                             IActionWorld::SCollisionHitInfo* info, std::uint32_t* objectId) {
    // Lives on the stack, so it is valid only for the duration of the cast.
    CCharaVisitor visitor;
    return CastWithMargin(from, to, margin, hit, info, objectId, &visitor);
}

// Uses group mask 2 instead of the character groups and no margin, so the reported point is the
// unadjusted hit.
bool CastSegment(const Vector4& from, const Vector4& to, Vector4* hit, IActionWorld::SCollisionHitInfo* info) {
    const Vector4 d = to - from;
    const float length = std::sqrt(Dot3V(d, d));
    if (!(length > kCastNearZero)) return false;
    Vector4 point = {};
    IActionWorld::SCollisionHitInfo hitInfo;
    const std::uint32_t id =
        GetActionWorld().CastCollisionRay(&point, &hitInfo, from, d * (1.0f / length), length, 2, nullptr);
    if (id >= kCastNoObject) return false;
    if (hit != nullptr) *hit = point;
    if (info != nullptr) *info = hitInfo;
    return true;
}

// The output arrays run in parallel, and each one supplied needs room for max entries. A slot is
// used up only by objects of kind 1: if objects 5 and 7 qualify and 6 does not, they land in slots
// 0 and 1.
std::uint32_t CollectActorCollisionObjects(std::int32_t actorId, Vector4* centres, std::uint32_t max, float* percents,
                                           Vector4* positions, std::uint32_t* ids) {
    CVeskDataBase* actor = GetActorById(actorId);
    if (actor == nullptr) return 0;
    const CVeskModuleCollisionBase* collision = actor->GetCollisionModule();
    const IActionWorld& world = GetActionWorld();
    const std::int32_t count = collision->GetPrimitiveCount();
    std::uint32_t written = 0;
    for (std::int32_t i = 0; i < count && written < max; ++i) {
        const std::int32_t id = collision->GetPrimitiveId(i);
        // A negative id ends the whole list, whereas an object of another kind is merely skipped.
        if (id < 0) break;
        const auto objectId = static_cast<std::uint32_t>(id);
        if (world.GetCollisionObjectKind(objectId) != 1) continue;
        if (centres != nullptr) {
            Vector4 centre = {0.0f, 0.0f, 0.0f, 1.0f};
            world.GetCollisionObjectCentre(objectId, &centre);
            centres[written] = centre;
        }
        if (positions != nullptr) positions[written] = WithW(world.GetCollisionObjectPosition(objectId), 0.0f);
        if (percents != nullptr) {
            const std::int32_t part = collision->GetPrimitiveKind(id);
            percents[written] = static_cast<float>(GetBodyPartDamagePercent(actorId, part));
        }
        if (ids != nullptr) ids[written] = objectId;
        ++written;
    }
    return written;
}

// Compares squared distances, which give the same order without a square root; on a tie the
// earlier object wins. Without objects or a reference actor it returns all zeros and leaves
// position untouched.
Vector4 FindNearestCollisionPoint(std::int32_t actorId, const CVeskDataBase* referenceActor, Vector4* position) {
    Vector4 centres[49];
    Vector4 positions[49];
    // The limit must match the size of both arrays; objects past the 49th are not considered.
    const std::uint32_t n = CollectActorCollisionObjects(actorId, centres, 49, nullptr, positions, nullptr);
    if (n == 0 || referenceActor == nullptr) return {0.0f, 0.0f, 0.0f, 0.0f};
    const Vector4& reference = referenceActor->GetPositionModule()->GetPosition();
    std::uint32_t best = 0;
    float bestDistance = 0.0f;
    for (std::uint32_t i = 0; i < n; ++i) {
        const Vector4 d = centres[i] - reference;
        const float distance = Dot3V(d, d);
        // The first object seeds the minimum, so the initial distance of 0 is never compared.
        if (i == 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    if (position != nullptr) *position = positions[best];
    return centres[best];
}

bool IsSphereVisibleInView(std::uint32_t view, const Vector4& position, float radius) {
    // An unknown or disabled view counts as visible, so nothing is culled on its account.
    if (view > 1 || GetViewEnabledCache(view) == 0) return true;
    std::uint32_t mode = 0;
    std::uint8_t showFlag = 0;
    const bool exhibition = GetActionWorld().GetExhibitionState(&mode, &showFlag);
    // In exhibition mode 2, view 1 sees nothing and view 0 skips the state flag and show flag
    // tests, going straight to the stage checks.
    if (exhibition && mode == 2) {
        if (view == 1) return false;
    } else {
        if (TestStateFlags(1u << 2)) return false;
        if (exhibition && showFlag == 0) return false;
    }
    const IActionStage& stage = GetActionStage();
    // Either condition settles the answer as visible before the sphere test is reached.
    if (stage.IsOutsideStageModelBounds(view, position, radius) || stage.IsAreaVisibleInView(view, position)) {
        return true;
    }
    return stage.IsSphereVisibleForView(view, position, radius);
}

bool FillAttackObjectSnapshot(std::int32_t actorId, SAttackObjectSnapshot* out) {
    const CVeskDataBase* actor = GetActorById(actorId);
    const std::int32_t kind = actor != nullptr ? actor->GetStatusModule()->GetKind() : -1;
    // A missing actor has kind -1 and fails here too, so the code below can use the actor freely.
    // The range 47 to 76 is also what the cast to the object status module relies on.
    if (kind < 47 || kind > 76 || out == nullptr) return false;
    const auto* status = static_cast<const CVeskModuleStatusObject*>(actor->GetStatusModule());
    const CVeskModuleActionBase* action = actor->GetActionModule();
    const CVeskModulePositionBase* position = actor->GetPositionModule();
    const CVeskDataBase* owner = status->ResolveOwnerActor();
    // Filled locally and copied out at the end, so a failed call leaves the caller's snapshot
    // unchanged.
    SAttackObjectSnapshot snapshot;
    snapshot.position = position->GetPosition();
    // Before its start the object stands where its owner does.
    Vector4 previous = position->m_previousPosition;
    if ((action->m_requestFlags & 1u) == 0 && owner != nullptr) previous = owner->GetPositionModule()->GetPosition();
    const Vector4 d = snapshot.position - previous;
    const float step = action->m_actionStep;
    // Velocity is displacement over the action step: 3 units in a step of 0.5 give 6. A step near
    // zero keeps the snapshot's default instead of dividing.
    if (std::fabs(step) > 1.0e-6f) snapshot.velocity = {d.x / step, d.y / step, d.z / step, d.w};
    const SAttackRecordView* record = action->GetAttackRecord();
    snapshot.parameter = record;
    snapshot.armyIndex = GetArmyIndexOfActor(actor);
    snapshot.side = GetActorSide(actor);
    std::int32_t player = -1;
    if (GetControllingPlayerOfActor(actor, &player)) {
        snapshot.controllingPlayer = player;
        snapshot.flags |= 1u;
    }
    if (record != nullptr) snapshot.parameterValue = static_cast<float>(record->gimmickValue);
    if (owner != nullptr) {
        const std::int32_t ownerKind = owner->GetStatusModule()->GetKind();
        if (ownerKind == 9 || ownerKind == 10) snapshot.flags |= 1u << 1;
        if (IsActorEnemyOfPlayer(owner)) snapshot.flags |= 1u << 4;
        if (IsUnitMarkedB(owner->GetStatusModule()->GetId())) snapshot.flags |= 1u << 5;
    }
    // The low two bits of the record are passed on only for player-controlled objects; bits of 7
    // become 3.
    if ((snapshot.flags & 1u) != 0 && record != nullptr) snapshot.flags2 = record->gimmickBits & 3u;
    *out = snapshot;
    return true;
}

// Writes directly into the caller's snapshot and does not touch controllingPlayer. A null output
// still counts as success.
bool FillGimmickObjectSnapshot(const SAttackRecordView* parameter, const IGimmickShotSource& gimmick,
                               SAttackObjectSnapshot* out) {
    if (out == nullptr) return true;
    out->position = gimmick.GetShotPosition();
    out->velocity = {0.0f, 0.0f, 0.0f, 0.0f};
    out->parameter = parameter;
    out->armyIndex = gimmick.GetArmyIndexWord();
    out->side = gimmick.GetSideWord();
    out->parameterValue = parameter != nullptr ? static_cast<float>(parameter->gimmickValue) : 0.0f;
    std::uint8_t flags = 0;
    if (gimmick.IsPlayerShot()) flags |= 1u;
    if (gimmick.IsPlayerRideShot()) flags |= 1u << 1;
    // Bit 4 comes from a nonzero side here, while an attack object derives it from its owner.
    if (out->side != 0) flags |= 1u << 4;
    out->flags = flags;
    out->flags2 = (flags & 1u) != 0 && parameter != nullptr ? parameter->gimmickBits & 3u : 0u;
    return true;
}
