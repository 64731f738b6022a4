/*
 * Launches attack objects, either from an actor playing an attack entry (SpawnNodeAttack) or as
 * successors of a source actor (SpawnAttackObject). Both settle one base position and direction
 * first, then the number of shots, and then loop: BeginAttackShot fills a fresh request, the loop
 * adjusts target, place and angles for that shot, and the request and its pair are queued. A
 * failed BeginAttackShot ends the whole loop, while a refused queue call skips just that shot and
 * its pair. Angles are in radians, with pitch in x and yaw in y; the record and parameter angles
 * converted here are in degrees.
 */
#include "game/action/core/AttackSpawning.h"

#include "engine/math/MathMatrix.h"
#include "engine/math/MathVector.h"
#include "engine/math/VectorOperators.h"
#include "game/action/ActorAngles.h"
#include "game/action/AttackRecordRules.h"
#include "game/action/actions/ActionModuleBase.h"
#include "game/action/actions/AttackObjectState.h"
#include "game/action/actions/ModuleBases.h"
#include "game/action/core/ActionStage.h"
#include "game/action/core/ActionSystem.h"
#include "game/action/core/ActorCasts.h"
#include "game/action/core/ActorLookup.h"
#include "game/action/core/ActorSearches.h"
#include "game/action/core/AttackShotFill.h"
#include "game/action/core/AttachPoints.h"
#include "game/action/core/DataBase.h"
#include "game/action/core/StatusUnit.h"
#include "game/action/core/StatusVariants.h"
#include "game/action/core/UnitQueries.h"
#include "source/system/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint32_t kNodeFoundCapacity = 64;
constexpr float kNodeDegToRad = 0.017453292f;

// The shift is made in 64 bits because bits as high as 63 are tested.
constexpr bool NodeFlagA(const SAttackRecordView& r, unsigned bit) {
    return (r.flagsA & (std::uint64_t{1} << bit)) != 0;
}

// Yaw 0 faces +Z and a quarter turn faces +X.
Vector4 NodeYawForward(float yaw) { return {std::sin(yaw), 0.0f, std::cos(yaw), 0.0f}; }

bool NodeIsPlayerUnit(const CVeskDataBase* actor) { return actor->GetStatusModule()->TestState(3); }

// The linked target the actor's status names: a unit's hit target, an object's link.
CVeskDataBase* NodeLinkedTarget(const CVeskDataBase* actor) {
    // The kind decides which status class the cast may assume; kinds outside both ranges have no
    // link. The actor must not be null.
    const std::int32_t kind = actor->GetStatusModule()->GetKind();
    if (kind >= 0 && kind <= 33) {
        return static_cast<const CVeskModuleStatusUnitCommon*>(actor->GetStatusModule())->GetLinkedTargetActor();
    }
    if (kind >= 47 && kind <= 76) {
        return ResolveActorHandle(static_cast<const CVeskModuleStatusObject*>(actor->GetStatusModule())->m_linkedTarget);
    }
    return nullptr;
}

// A player's aim follows the view: the first thing on the line from 500 to 20000
// units out from the camera towards the target, else the far point.
Vector4 NodeViewAim(const Vector4& target) {
    Vector4 camera;
    if (!GetActionWorld().GetViewCameraPosition(0, &camera)) return target;
    Vector4 nearPoint;
    Vector4 farPoint;
    // The cast starts at nearPoint, so nothing between the camera and that point can catch the
    // aim.
    MoveTowards(&nearPoint, &camera, &target, 500.0f);
    MoveTowards(&farPoint, &camera, &target, 20000.0f);
    Vector4 hit;
    return CastSegment(nearPoint, farPoint, &hit, nullptr) ? hit : farPoint;
}

// The aimed kinds (6..10) turn towards or stand at their army's target.
void NodeAimAtArmyTarget(const CVeskDataBase* actor, const SAttackRecordView& r, Vector4* position, Vector4* angles) {
    const std::uint8_t block = r.objectKind;
    const std::int32_t kind = actor->GetStatusModule()->GetKind();
    const std::uint32_t army = GetAlgLeaderTargetArmy(actor);
    // Without an army target to use, the angles stay as they are. Word 5 equal to 1 still places
    // the object on a circle round the actor, at the actor's yaw and with word 6 as radius.
    if ((kind >= 25 && kind <= 33) || army >= 536) {
        if (SpawnKindWord(block, 5) == 1) {
            const Vector4 at = ActorPositionOf(actor);
            PointOnCircleXZ(position, &at, ActorYawOf(actor), static_cast<float>(SpawnKindWord(block, 6)));
        }
        return;
    }
    std::uint32_t targetSlot = 536;
    Vector4 targetPoint = {0.0f, 0.0f, 0.0f, 1.0f};
    // A slot of 316 or more is refused as well, leaving position and angles untouched.
    if (!GetActionWorld().GetArmyTarget(army, &targetSlot, &targetPoint) || targetSlot >= 316) return;
    // Word 4 chooses between the target actor's own draw position and the point stored with the
    // army target.
    const Vector4 p = SpawnKindWord(block, 4) != 0 ? *GetActorDrawPosition(static_cast<std::int32_t>(targetSlot))
                                                   : targetPoint;
    // Word 5 equal to 1 means stand at the target, so no turning follows; any other value keeps
    // the position and turns towards it.
    if (SpawnKindWord(block, 5) == 1) {
        *position = p;
        return;
    }
    float pitch = 0.0f;
    float yaw = 0.0f;
    PitchYawBetween(&pitch, &yaw, position, &p);
    // Word 0 switches pitch aiming on and word 2 is the full width of the allowed cone: 60 accepts
    // pitches up to 30 degrees either way. A target outside it leaves the pitch alone instead of
    // clamping it.
    if (SpawnKindWord(block, 0) != 0 &&
        std::fabs(pitch) <= static_cast<float>(SpawnKindWord(block, 2)) * 0.5f * kNodeDegToRad) {
        angles->x = pitch;
    }
    // Unlike pitch, yaw is measured against the current heading. Wrapping the difference makes 179
    // and -179 degrees count as 2 apart, not 358.
    if (SpawnKindWord(block, 1) != 0 &&
        std::fabs(WrapAngle(yaw - angles->y)) <= static_cast<float>(SpawnKindWord(block, 3)) * 0.5f * kNodeDegToRad) {
        angles->y = yaw;
    }
}

// The target point of a unit's shot: its group leader's command point, else its
// army's command point, else where it stands.
Vector4 NodeArmyCommandPoint(const CVeskDataBase* actor) {
    IActionWorld::SAlgArmyView view;
    if (GetAlgArmyOfActor(actor, &view)) {
        if (view.leaderCommand != 0) return view.leaderPoint;
        if (view.commandValue != 0) return view.commandPoint;
    }
    return ActorPositionOf(actor);
}

// Shot 1 turns one way by word 266 and shot 2 the other way by the same amount; shot 0 and those
// from 3 on keep the heading.
float NodeExtraShotTurn(std::int32_t m) {
    const float p = static_cast<float>(SpawnCommonWord(266)) * kNodeDegToRad;
    return m == 1 ? p : (m == 2 ? -p : 0.0f);
}

} // namespace

// Turns a direction into pitch and yaw, first laying it along the ground under target when mask 2
// of flagsB is set. SpawnNodeAttack passes the actor's position as target.
void ComputeAttackLaunchAngles(const SAttackRecordView& record, const Vector4& direction, Vector4* angles,
                               const Vector4& target) {
    Vector4 d = direction;
    if ((record.flagsB & 2u) != 0) {
        Vector4 up = {0.0f, 1.0f, 0.0f, 0.0f};
        const CVeskDataBase* actor316 = GetActorById(316);
        const std::int32_t kind316 = actor316 != nullptr ? actor316->GetStatusModule()->GetKind() : -1;
        std::uint64_t env = 0;
        const bool flag34 = GetActionWorld().GetBattleEnvFlags(&env) && (env & (std::uint64_t{1} << 34)) != 0;
        // The real ground normal is used unless environment flag 34 is set and actor 316 is of
        // neither kind 22 nor 23; otherwise up stays vertical.
        if (kind316 == 22 || kind316 == 23 || !flag34) {
            Vector4 raised = target;
            raised.y += 100.0f;
            GetActionStage().GetGroundHeight(raised, &up, nullptr);
        }
        Vector4 across;
        // The two cross products remove the part of d that points along up. With up (0, 1, 0), a
        // direction of (0.6, 0.8, 0) gives across (0, 0, 0.6) and then d (0.6, 0, 0).
        Vector3Cross(&across, &d, &up);
        Vector3Cross(&d, &up, &across);
        d.w = 0.0f;
    }
    DirectionToPitchYaw(angles, &d);
    // The record's offsets are subtracted after the ground projection, so they count from the
    // projected direction. A yaw offset of 90 takes yaw 0 to minus a quarter turn.
    if (record.yawOffsetDegrees != 0) {
        angles->y = WrapAngle(angles->y - static_cast<float>(record.yawOffsetDegrees) * kNodeDegToRad);
    }
    if (record.pitchOffsetDegrees != 0) {
        angles->x = WrapAngle(angles->x - static_cast<float>(record.pitchOffsetDegrees) * kNodeDegToRad);
    }
}

// Fires attack entry index of the list from actor. The base pose is built once, from the track,
// the actor's yaw and the aim flags, and the loop varies it per shot. outFirstId stays unwritten
// when no shot is begun, so the caller must give it a value beforehand.
void SpawnNodeAttack(CVeskDataBase* actor, AttackRecordList attackList, std::int32_t index,
                     const KeyframeTrackSet* nodeData, const void* nodeHeader, float elapsed,
                     std::uint32_t* outFirstId, const float* pitchOffset) {
    if (actor == nullptr || AttackRecordAt(attackList, index) == nullptr) return;
    if (GetActionSystem() == nullptr) return;
    const SAttackRecordView& r = *attackList[index];
    CVeskModuleStatusBase* status = actor->GetStatusModule();
    CVeskModulePositionBase* place = actor->GetPositionModule();
    const bool player = NodeIsPlayerUnit(actor);
    const bool targeted = IsTargetedAttackRecord(r);

    CVeskDataBase* found[kNodeFoundCapacity] = {};
    std::int32_t foundCount = 0;
    if (targeted) {
        // A player's search looks where the stick points, not where the body faces.
        const float savedYaw = place->m_rotation.y;
        const CVeskModuleInputBase* input = actor->GetInputModule();
        const bool turned = player && input != nullptr && input->HasMoveAngle();
        if (turned) place->m_rotation.y = input->GetMoveAngle();
        FindHostileUnitsByRecord(actor, r, &foundCount, found, kNodeFoundCapacity, -1);
        // The body yaw has to be back before it is read below, since pose, offset and launch
        // direction are all built on it.
        if (turned) place->m_rotation.y = savedYaw;
        // foundCount later indexes found and serves as a divisor, so it must stay within the
        // array.
        foundCount = std::clamp<std::int32_t>(foundCount, 0, kNodeFoundCapacity);
    }

    const std::int32_t kind = SelectAttackObjectKind(r);
    const std::uint8_t pair = AttackPairKindOf(r, kind);
    const float yaw = place->m_rotation.y;
    const Vector4 at = place->GetPosition();
    Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 angles = {0.0f, 0.0f, 0.0f, 0.0f};
    const std::uint8_t objectKind = r.objectKind;
    // Other pair kinds skip this placement: their position stays at the origin and their angles at
    // zero unless a later step changes them.
    if (pair == 3) {
        // The entry's track poses the shape in the actor's frame; without a track set
        // it stands at the actor.
        Matrix44 m;
        // Sampling writes nothing without a track set, so the identity is what then puts the shape
        // at the actor.
        Matrix44Identity(&m);
        SampleAttachKeyframeMatrix(&m, index, elapsed, r, actor, 0, nodeData);
        // The order matters: the pose is turned from the actor's frame into the world's
        // directions, then the record offset is applied, and the actor's position is added last.
        Matrix44PostRotateY(&m, &m, yaw);
        ApplyAttackOffsetToMatrix(r.flagsA, r.shapeKind, r.offset, &m, yaw);
        position = {at.x + m.m[3][0], at.y + m.m[3][1], at.z + m.m[3][2], 1.0f};
        if ((r.flagsB & 1u) != 0) {
            // An actor that is not initialised asks with id 316 in place of its own.
            const std::int32_t s = actor->IsInitialized() ? status->GetId() : 316;
            position.y = GroundFollowHeight(UsesFlatGroundHeight(s), position, r.groundOffset);
        }
        ComputeAttackLaunchAngles(r, NodeYawForward(yaw), &angles, at);
        // Bit 35 replaces the angles outright, so the record's yaw and pitch offsets from the call
        // above no longer count.
        if (NodeFlagA(r, 35)) {
            Vector4 t = actor->GetBehaviorModule()->GetAimPoint();
            if (player) t = NodeViewAim(t);
            const Vector4 d = t - position;
            DirectionToPitchYaw(&angles, &d);
        }
        // These object kinds drop the track position for the stage point numbered by word 0, or
        // for the origin when the number is negative or the point is not found. The angles
        // computed above stay.
        if (objectKind >= 16 && objectKind <= 18) {
            Vector4 point;
            const std::int32_t number = SpawnKindWord(objectKind, 0);
            position = {0.0f, 0.0f, 0.0f, 1.0f};
            if (number >= 0 && GetActionStage().GetStagePoint(static_cast<std::uint32_t>(number), &point)) {
                position = point;
            }
        }
    }
    if (objectKind >= 6 && objectKind <= 10) NodeAimAtArmyTarget(actor, r, &position, &angles);
    // Runs once the position is final and overrides the aiming before it. Unlike bit 35, it works
    // for every pair kind and takes a player's aim point without the view cast.
    if (NodeFlagA(r, 40)) {
        const Vector4 d = actor->GetBehaviorModule()->GetAimPoint() - position;
        DirectionToPitchYaw(&angles, &d);
    }
    // Added after every aiming step, since any of them could overwrite it.
    if (pitchOffset != nullptr) angles.x += *pitchOffset;

    std::int32_t attach[10] = {};
    std::uint32_t attachCount = 0;
    std::int64_t count = 1;
    // The first matching rule sets the number of shots: one per found unit but at least one, then
    // the record's shotCount, then one per attach point. With no attach point collected the count
    // is 0 and nothing is fired.
    if (targeted) {
        count = std::max(foundCount, 1);
    } else if (r.shotCount > 1) {
        count = r.shotCount;
    } else if (r.attachSource >= 0) {
        attachCount = CollectAttachPoints(status->GetId(), r.attachSource, attach, 10);
        count = attachCount;
    }
    std::int32_t w = 0;
    // Condition 17 multiplies the volley: 3 shots with a word of 2 become 9. A negative word
    // counts as 0 and changes nothing.
    if (IsUnitCondition17Open(status->GetId())) {
        w = std::max(GetUnitCondition17Word(status->GetId()), 0);
        count *= w + 1;
    }

    const std::int32_t weaponValue = ActorWeaponValueOf(actor);
    const std::int32_t side = ActorSideSwitchOf(actor);
    const bool selfTargeted = objectKind >= 29 && objectKind <= 33;
    const bool commandPoint = NodeFlagA(r, 63) && status->GetKind() >= 0 && status->GetKind() <= 23;
    S_VESK_SPAWN_REQUEST request;
    for (std::int64_t i = 0; i < count; ++i) {
        // Each call resets the request, so nothing set for one shot leaks into the next. Shots
        // already queued stay queued when this returns.
        if (!BeginAttackShot(&request, kind, r, attackList, index, weaponValue)) return;
        Vector4 shotAngles = angles;
        if (pair == 3) {
            // A targeted record that found nobody still fires its single shot, without a target
            // from the search.
            if (targeted && foundCount > 0) {
                // A volley larger than the found list goes round it again.
                request.targetHandle = MakeActorHandle(found[i % foundCount]);
            } else if (r.shotCount > 1) {
                SpreadLaunchDirection(&shotAngles, static_cast<std::int32_t>(i), r.shotCount, r.spreadDegrees, &angles,
                                      &yaw);
            }
            // IsTargetedAttackRecord rejects bit 14, so a linked target never displaces one from
            // the found list.
            if (NodeFlagA(r, 14)) {
                if (CVeskDataBase* linked = NodeLinkedTarget(actor)) request.targetHandle = MakeActorHandle(linked);
            }
            // Flattening follows the spread so that it acts on the final angles of this shot.
            FlattenLaunchDirection(&shotAngles, r.flagsB, &shotAngles);
        }
        request.position = position;
        request.rotation = shotAngles;
        // The request carries nodeHeader and nodeData as plain addresses; nothing they point to is
        // copied here.
        request.linkedRecord = nodeHeader;
        request.actionValue = reinterpret_cast<std::uintptr_t>(nodeData);
        request.ownerActor = actor;
        request.statusSwitch = side;
        request.statusValueB = weaponValue;
        // attachCount is above 0 only if the attach rule set the count, so targeted and multi-shot
        // records leave the part index at its default.
        if (r.attachSource >= 0 && attachCount > 0) {
            request.weaponPartIndex = static_cast<std::int8_t>(attach[i % attachCount]);
        }
        // With w at 2, m runs 0, 1, 2 and repeats. Each shot is placed on a circle of radius word
        // 265 round the base position, so shot 0 moves too, straight ahead.
        if (w > 0) {
            const std::int32_t m = static_cast<std::int32_t>(i % (w + 1));
            request.actionGroup = static_cast<std::int8_t>(m);
            PointOnCircleXZ(&request.position, &position, WrapAngle(yaw + NodeExtraShotTurn(m)),
                            static_cast<float>(SpawnCommonWord(265)));
        }
        // Object kinds 29 to 33 fall back to the firing actor when no live target was set above.
        if (selfTargeted && !IsActorHandleAlive(request.targetHandle)) request.targetHandle = MakeActorHandle(actor);
        if (commandPoint) request.statusVector = NodeArmyCommandPoint(actor);
        if (i == 0 && outFirstId != nullptr) *outFirstId = static_cast<std::uint32_t>(request.id);
        // A refused request has already given its id back, so no pair may name it.
        if (!QueueAttackShot(request, actor)) continue;
        // Keeps out 255, the value for no pair.
        if (pair <= 20) QueueAttackPair(pair, actor, actor, request.id, attackList, index, index);
    }
}

// Spawns the successors of source under entry index of the list. The source's own record steers
// how the new shots use its hits and its turn, while r describes the new objects. owner may be
// null; the shots then have no owner yaw and no pair of kind 5.
void SpawnAttackObject(AttackRecordList attackList, std::int32_t index, CVeskDataBase* source, CVeskDataBase* owner,
                       const Vector4* rotation, bool lifeEnd, bool companion, bool reaction) {
    if (source == nullptr || AttackRecordAt(attackList, index) == nullptr) return;
    const SAttackRecordView& r = *attackList[index];
    const CVeskModuleActionBase* action = source->GetActionModule();
    const SAttackRecordView* s = action->GetAttackRecord();
    const SAttackObjectState noState;
    const SAttackObjectState* o = action->GetAttackObjectState();
    // The default state keeps o valid for a source without attack object state.
    if (o == nullptr) o = &noState;
    const std::uint32_t sFlags = s != nullptr ? s->flagsB : 0u;
    const CVeskModulePositionBase* place = source->GetPositionModule();

    Vector4 direction = place->m_rotation;
    const Vector4 velocity = place->GetMoveTarget();
    // The direction of movement wins over the facing, except when the vector is too short to give
    // a usable direction.
    if (std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z) >= 0.0000119f) {
        DirectionToPitchYaw(&direction, &velocity);
    }
    Vector4 position = place->GetPosition();
    // An explicit rotation overrides both and also skips the tilt and turn, which come from the
    // source's record and not from r.
    if (rotation != nullptr) {
        direction = *rotation;
    } else if (s != nullptr) {
        const float sourceYaw = place->m_rotation.y;
        RotateLaunchDirection(&direction, s->tiltDegrees, s->turnDegrees, &direction, &sourceYaw);
    }
    // The offset is turned by direction.y, so the direction must be settled first; the ground
    // below is then sampled at the shifted point.
    ApplyAttackOffsetToPosition(r.offset, &position, direction.y);
    if ((r.flagsB & 1u) != 0) {
        const CVeskDataBase* actor316 = GetActorById(316);
        const std::int32_t kind316 = actor316 != nullptr ? actor316->GetStatusModule()->GetKind() : -1;
        std::uint64_t env = 0;
        const bool flag34 = GetActionWorld().GetBattleEnvFlags(&env) && (env & (std::uint64_t{1} << 34)) != 0;
        position.y = GroundFollowHeight(flag34 && kind316 != 22 && kind316 != 23, position, r.groundOffset);
    }
    FlattenLaunchDirection(&direction, r.flagsB, &direction);

    std::int64_t count = std::max<std::int32_t>(r.shotCount, 1);
    const bool hitTargets = (sFlags & (1u << 7)) != 0;
    const bool hitPlaces = (sFlags & (1u << 25)) != 0;
    const bool hitMoves = (sFlags & (1u << 23)) != 0;
    // hits stays 0 unless the source record has one of the three hit bits, and it is capped so
    // that newHits is not read past its capacity.
    const std::uint32_t hits = hitTargets || hitPlaces || hitMoves ? std::min(o->newHitCount, SAttackObjectState::kHitCapacity) : 0u;
    // One shot per new hit replaces the record's count: shotCount 5 with 3 hits gives 3. Without
    // hits shotCount stands.
    if (hitPlaces && hits > 0) count = hits;
    // Bit 26 cancels the successors at the end of life if the source has hit anything.
    if ((sFlags & (1u << 26)) != 0 && lifeEnd && o->hitCount != 0) count = 0;
    const std::int32_t sourceKind = source->GetStatusModule()->GetKind();
    // Set last, so a source of kind 71 fires exactly one shot, even where the line above gave 0.
    if (sourceKind == 71) count = 1;

    const CVeskDataBase* sourceTarget = NodeLinkedTarget(source);
    // The target is handed on only if both the old and the new record are targeted and the source
    // still has a linked target.
    const bool keepTarget = IsTargetedAttackRecord(r) && s != nullptr && IsTargetedAttackRecord(*s) &&
                            sourceTarget != nullptr;
    const auto* sourceStatus = sourceKind >= 47 && sourceKind <= 76
                                   ? static_cast<const CVeskModuleStatusObject*>(source->GetStatusModule())
                                   : nullptr;
    const std::int32_t kind = SelectAttackObjectKind(r);
    const float ownerYaw = ActorYawOf(owner);
    S_VESK_SPAWN_REQUEST request;
    for (std::int64_t i = 0; i < count; ++i) {
        if (!BeginAttackShot(&request, kind, r, attackList, index, ActorWeaponValueOf(owner))) return;
        // Each shot works on its own copies, so moves and turns do not add up from shot to shot.
        Vector4 shotPosition = position;
        Vector4 shotDirection = direction;
        // Shots past the last hit, and hits whose actor no longer resolves, get a null hit and
        // skip the hit steps below.
        const bool withHit = static_cast<std::uint64_t>(i) < hits;
        const CVeskDataBase* hit = withHit ? GetActorById(o->newHits[i]) : nullptr;
        if (keepTarget) {
            request.targetHandle = MakeActorHandle(sourceTarget);
            // Bit 12 also turns the shot towards the kept target; otherwise it is only named in
            // the request.
            if (NodeFlagA(r, 12)) {
                const Vector4 d = ActorPositionOf(sourceTarget) - shotPosition;
                DirectionToPitchYaw(&shotDirection, &d);
            }
        }
        // The later assignment wins: a hit unit replaces the kept target, and a live lock target
        // of kind 71 replaces either.
        if (hitTargets && hit != nullptr) request.targetHandle = MakeActorHandle(hit);
        // The shot starts at the point FindNearestCollisionPoint gives for the hit unit and takes
        // over that unit's rotation.
        if (hitPlaces && hit != nullptr) {
            Vector4 unused;
            shotPosition = FindNearestCollisionPoint(hit->GetStatusModule()->GetId(), source, &unused);
            shotDirection = hit->GetPositionModule()->m_rotation;
        }
        if (hitMoves && hit != nullptr) {
            // If the step above has already moved the shot, the gap is measured from that new
            // position.
            const Vector4 nearest = FindNearestCollisionPoint(hit->GetStatusModule()->GetId(), source, nullptr);
            const Vector4 gap = nearest - shotPosition;
            const float distance = std::sqrt(Dot3V(gap, gap));
            float pitch = 0.0f;
            float towards = 0.0f;
            PitchYawBetween(&pitch, &towards, &shotPosition, &nearest);
            PointOnCircleXZ3(&shotPosition, &shotPosition, towards, distance);
        }
        if (sourceKind == 71) {
            // shotsFired picks the lock slot and is clamped to the last one; it is only read here,
            // not advanced. An aim point of 1024 or more leaves collisionObjectId at its default.
            const std::uint32_t k = std::min(o->shotsFired, SAttackObjectState::kLockCapacity - 1);
            if (IsActorHandleAlive(o->lockTargets[k])) request.targetHandle = o->lockTargets[k];
            if (o->lockAimPoints[k] < 1024) request.collisionObjectId = static_cast<std::uint16_t>(o->lockAimPoints[k]);
            shotDirection = o->shotAngles[k];
        }
        // Comes after every step that replaces the direction, so the spread opens round the final
        // one.
        SpreadLaunchDirection(&shotDirection, static_cast<std::int32_t>(i), r.shotCount, r.spreadDegrees,
                              &shotDirection, owner != nullptr ? &ownerYaw : nullptr);
        request.position = shotPosition;
        request.rotation = shotDirection;
        request.ownerActor = owner;
        // Successors of an object inherit its status values; a source of another kind leaves what
        // BeginAttackShot set.
        if (sourceStatus != nullptr) {
            request.statusValueC = sourceStatus->m_statusValueC;
            request.statusValueB = sourceStatus->m_statusValueB;
            request.statusSwitch = sourceStatus->m_statusSwitch;
        }
        request.linkedRecord = o->skillRecord;
        request.actionValue = o->auxPointer;
        // Replaces the random word from BeginAttackShot, so all successors share the source's
        // word.
        request.actionHalfA = o->spawnWord;
        request.actionByteA = SuccessorBudgetFor(r, *o);
        request.statusVector = {0.0f, 0.0f, 0.0f, 1.0f};
        request.actionFlagA = (action->m_requestFlags & (std::uint64_t{1} << 11)) != 0 ? 1 : 0;
        if (!QueueAttackShot(request, owner)) continue;
        // A source of kind 64 is itself tied to the new object, with no record; otherwise the pair
        // runs from the owner and also names the source's record index.
        if (sourceKind == 64) {
            QueueAttackPair(19, source, owner, request.id, nullptr, 0, 0);
        } else if (owner != nullptr) {
            QueueAttackPair(5, owner, owner, request.id, attackList, index, o->recordIndex);
        }
        if (companion) QueueAttackPair(19, source, owner, request.id, nullptr, 0, 0);
        // Pair 20 starts from the stored reaction actor. If its id no longer resolves,
        // QueueAttackPair uses kNoActorHandle.
        if (reaction && sourceKind >= 47 && sourceKind <= 73 && o->reactionActor != -1) {
            QueueAttackPair(20, GetActorById(o->reactionActor), owner, request.id, nullptr, 0, 0);
        }
    }
}

