#include "game/stage/GimmickRollingStone.h"

#include "engine/math/Math.h"
#include "engine/physics/CollisionWorld.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/battle/BattlePhysics.h"
#include "game/stage/GimmickObjectOps.h"
#include "game/stage/StageDebrisPool.h"
#include "game/stage/StageManager.h"
#include "game/stage/StageObjectManager.h"
#include "game/stage/StageQueries.h"
#include "source/system/LogFile.h"

#include <cmath>

namespace {

constexpr std::int32_t kStoneCollisionKind = 6;
constexpr std::int32_t kRigidBody = 2;
constexpr std::uint32_t kMaterialKindByte = 494;
constexpr std::uint16_t kAiBlockBit = 0x40;
// The probe's groups: the ground and the stage objects.
constexpr std::uint64_t kProbeGroups = 0x1Cu;

// The stone's probes start at its centre, inside its own body: they look past it.
class CPastItself final : public fzgl::ICollisionObjectVisitor {
public:
    explicit CPastItself(std::uint32_t body) : m_self(GetBattleCollisionObject(body)) {}
    bool Visit(fzgl::CCollisionShape* object) override { return object != m_self; }

private:
    const fzgl::CCollisionShape* m_self;
};

Vector4 Rotate(const Quaternion& q, const Vector4& v) {
    Vector4 out;
    QuaternionRotateVector(&out, &q, &v);
    return out;
}

} // namespace

std::uint32_t CGimmickRollingStone::Body() const {
    return stone != nullptr && stone->bodyHandles != nullptr && stone->instanceCount > 0 ? stone->bodyHandles[0]
                                                                                         : kBattleCollisionNone;
}

void CGimmickRollingStone::InitFromData(SStageObjectGroup* data) {
    CGimmickBasic::InitFromData(data);
    state = 0;
    // The stone may roll anywhere: its group is listed for collision wherever it is.
    if (group != nullptr) group->flags |= SStageObjectGroup::kAlwaysListed;
    stone = gimmick::ObjectAt(group, 0);
    if (stone != nullptr) {
        gimmick::SetCollisionKind(stone, kStoneCollisionKind);
        stone->collisionMode = kRigidBody;
        gimmick::HideObject(stone);
        startPosition = stone->position;
        startRotation = stone->rotation;
    }
    soundHandle = 0;
    dustTimer = 0.0f;
}

bool CGimmickRollingStone::SaveState(std::uint8_t* record) { return gimmick::PutState(record, state); }

bool CGimmickRollingStone::LoadState(const std::uint8_t* record) { return RequestState(gimmick::GetI32(record)); }

// Back at the start pose, the body asleep there.
void CGimmickRollingStone::Rest() {
    if (stone == nullptr) return;
    stone->rotation = startRotation;
    gimmick::PlaceObject(stone, startPosition);
    const std::uint32_t body = Body();
    if (body != kBattleCollisionNone) {
        SetObjectRotation(body, startRotation);
        const Vector4 local{bodyOffset.x, bodyOffset.y, bodyOffset.z, 1.0f};
        Vector4 centre;
        Vector3TransformPoint(&centre, &stone->worldMatrix, &local);
        SetObjectPosition(body, centre);
        SetBodyFrozen(body, true);
    }
}

bool CGimmickRollingStone::SetState(std::int32_t s) {
    switch (s) {
    case 0:
        if (state == 0) return false;
        Rest();
        gimmick::HideObject(stone);
        soundHandle = 0;
        state = 0;
        return true;
    case 1:
        if (state != 0 && state != 2) return false;
        if (state == 2) Rest();
        state = 1;
        Launch();
        return true;
    case 2:
        if (state == 2) return false;
        gimmick::HideAll(group);
        state = 2;
        return true;
    case 3:
        if (state == 3) return false;
        if (stone != nullptr)
            LogPrintf(GetLog(), "Stage Gimmicks : rolling stone (id %d) broke %.0f from its start, %.0f below it\n", id,
                      static_cast<double>(DistanceFromStart()), static_cast<double>(startPosition.y - stone->position.y));
        gimmick::HideObjects(group, true, hitVector);
        soundHandle = 0;
        if (Body() != kBattleCollisionNone) SetBodyFrozen(Body(), true);
        state = 2;
        return true;
    default: return false;
    }
}

float CGimmickRollingStone::DistanceFromStart() const {
    const Vector4 d{stone->position.x - startPosition.x, stone->position.y - startPosition.y, stone->position.z - startPosition.z, 0.0f};
    return Vector3Length(&d);
}

void CGimmickRollingStone::Launch() {
    timer = kRollSeconds;
    rollSteps = 0;
    struckWall = false;
    soundHandle = 0;
    if (stone == nullptr) return;
    gimmick::ShowObject(stone);
    const std::uint32_t body = Body();
    if (body == kBattleCollisionNone) return;
    // Where the body's centre lies in the stone's frame, so the stone follows the body.
    Vector4 centre{0.0f, 0.0f, 0.0f, 1.0f};
    if (CBattleCollisionWorld* world = GetBattleCollisionWorld()) {
        world->GetObjectCenter(body, &centre);
        world->SetObjectMask(body, static_cast<std::uint16_t>(GetObjectMask(body) & ~kAiBlockBit));
    }
    const Quaternion inverse{-stone->rotation.x, -stone->rotation.y, -stone->rotation.z, stone->rotation.w};
    bodyOffset = Rotate(inverse, Vector4{centre.x - stone->position.x, centre.y - stone->position.y, centre.z - stone->position.z, 0.0f});
    bodyCentre = centre;
    SetBodyFrozen(body, false);
    const std::uint8_t kind = stone->definition != nullptr ? stone->definition[kMaterialKindByte] : 0;
    const float* material = GetStageMaterialParameters(kind);
    SetBodyMaterial(body, material[0], material[1], material[2]);
    // A push of the body's mass times 40 along the stone's forward axis, at its centre
    // raised by half its diagonal: it rolls off forwards.
    const Vector4 forward = Rotate(startRotation, Vector4{0.0f, 0.0f, 1.0f, 0.0f});
    const Vector4 at{stone->centre.x, stone->centre.y + stone->diagonal * 0.5f, stone->centre.z, 1.0f};
    AddBodyVelocityAtPoint(body, Vector4{forward.x * kLaunchSpeed, forward.y * kLaunchSpeed, forward.z * kLaunchSpeed, 0.0f}, at);
}

void CGimmickRollingStone::Update(float step) {
    if (state != 1) return;
    timer -= step;
    if (timer < gimmick::kEpsilon) {
        (void)SetState(3);
        return;
    }
    Roll(step);
}

// Moving into the surface of the normal, it bounces back with 0.6 of its speed into it.
// The motion is the body's own over the step, so n / step is its speed into the surface
// and the bounce is the same at any step length.
bool CGimmickRollingStone::Bounce(std::uint32_t body, const Vector4& normal, const Vector4& motion, float step) {
    const float n = Vector3Dot(&normal, &motion);
    if (n >= -gimmick::kEpsilon) return false;
    const float change = -(1.0f + kBounce) * n / step;
    AddBodyVelocity(body, Vector4{normal.x * change, normal.y * change, normal.z * change, 0.0f});
    return true;
}

// The stage's ground is no body of the physics (the terrain is in the collision world
// only, for rays and the units), so nothing but the stone's own step holds it up: when the
// ground under its body's centre is nearer than the body reaches down, the stone is to be
// set back on it, and, moving into it, bounces as off anything it runs into (unless it has
// this step). The lift only undoes the sinking: the body's speed is left to the bounce.
// Answers whether ground was found under it; the depth it sank is 0 when it did not.
bool CGimmickRollingStone::FindGround(std::uint32_t body, float step, float* depth, Vector4* normal) const {
    *depth = 0.0f;
    CBattleCollisionWorld* world = GetBattleCollisionWorld();
    if (body == kBattleCollisionNone || step <= 0.0f || world == nullptr) return false;
    // The body's own reach below its centre: the model's bounds grow and shrink as it turns.
    Vector4 half{};
    world->GetObjectExtents(body, &half);
    const float radius = half.y;
    if (!(radius > 0.0f)) return false;
    const Vector4& from = bodyCentre;
    Vector4 hit{};
    CPastItself pastItself(body);
    if (CastCollisionRay(&hit, normal, from, Vector4{from.x, from.y - radius, from.z, 1.0f}, kProbeGroups, &pastItself) < 0)
        return false;
    *depth = std::fmax(hit.y + radius - from.y, 0.0f);
    return true;
}

void CGimmickRollingStone::Roll(float step) {
    if (stone == nullptr) return;
    const Vector4 before = stone->position;
    const std::uint32_t body = Body();
    // What the physics moved the body itself this step (from where the last step left it).
    Vector4 bodyMotion{};
    Vector4 sunk = before;
    if (body != kBattleCollisionNone) {
        Matrix44 pose;
        GetObjectMatrix(body, &pose);
        const Vector4 now{pose.m[3][0], pose.m[3][1], pose.m[3][2], 1.0f};
        Quaternion turned;
        GetObjectRotation(body, &turned);
        const Vector4 turnedWords{turned.x, turned.y, turned.z, turned.w};
        // A body the physics lost (a pose that is not finite) is not followed: the stone
        // stays where it last was, as a blocked stone, and finishes at the next step.
        if (IsVector4Finite(&now) && IsVector4Finite(&turnedWords)) {
            bodyMotion = Vector4{now.x - bodyCentre.x, now.y - bodyCentre.y, now.z - bodyCentre.z, 0.0f};
            bodyCentre = now;
            stone->rotation = turned;
            const Vector4 offset = Rotate(stone->rotation, bodyOffset);
            sunk = Vector4{pose.m[3][0] - offset.x, pose.m[3][1] - offset.y, pose.m[3][2] - offset.z, 1.0f};
        }
    }
    const Vector4 motion{sunk.x - before.x, sunk.y - before.y, sunk.z - before.z, 0.0f};
    const float moved = Vector3Length(&motion);
    // Where the ground holds it, found before the stone is placed so that it is placed
    // once a step. The lift is upwards only and the extent spans x and z, so the probe
    // ahead below sees the same extent as before the lift.
    float depth = 0.0f;
    Vector4 groundNormal{};
    const bool onGround = moved > 0.0f && FindGround(body, step, &depth, &groundNormal);
    if (body != kBattleCollisionNone) {
        if (depth > 0.0f) {
            bodyCentre.y += depth;
            SetObjectPosition(body, bodyCentre);
        }
        gimmick::PlaceObject(stone, Vector4{sunk.x, sunk.y + depth, sunk.z, 1.0f});
        if (group != nullptr) UpdateGroupBounds(*group);
    }
    if (moved <= 0.0f) {
        // Blocked (or no body to roll on): it finishes at the next step. The step of the
        // launch itself comes before the physics has moved the body at all.
        if (rollSteps > 0) timer = 0.0f;
        ++rollSteps;
        return;
    }
    ++rollSteps;
    // A probe along the motion, half the stone's extent ahead of where the body took it:
    // running into a surface bounces it back with 0.6 of its speed into it.
    const float ahead = stone->extent * 0.5f / moved;
    const Vector4 to{sunk.x + motion.x * ahead, sunk.y + motion.y * ahead, sunk.z + motion.z * ahead, 1.0f};
    Vector4 hit{}, normal{};
    bool bounced = false;
    CPastItself pastItself(body);
    // The stage area's walls first; only when none is crossed, the collision world.
    if (body != kBattleCollisionNone && step > 0.0f &&
        (StageCollisionRay(before, to, &hit, &normal, 0.0f) ||
         CastCollisionRay(&hit, &normal, before, to, kProbeGroups, &pastItself) >= 0)) {
        bounced = Bounce(body, normal, bodyMotion, step);
        // Steep enough to stand across its way: a wall (the first one it meets is told).
        if (bounced && std::fabs(normal.y) < kWallSteepness && !struckWall) {
            struckWall = true;
            LogPrintf(GetLog(), "Stage Gimmicks : rolling stone (id %d) ran into a wall %.0f from its start and bounced off\n",
                      id, static_cast<double>(DistanceFromStart()));
        }
    }
    if (onGround && !bounced) (void)Bounce(body, groundNormal, bodyMotion, step);
    // Dust where it rolls on the ground, every tenth of a second while it touches it.
    dustTimer -= step;
    if (dustTimer <= 0.0f) {
        const CStageManager* stage = CStageManager::GetInstance();
        const float ground = stage != nullptr ? stage->GetTerrainHeight(stone->centre) : 0.0f;
        if (stone->centre.y <= ground + stone->extent * 0.5f + 10.0f) {
            std::int32_t effect = -1;
            Vector4 at{}, euler{};
            if (stone->GetEffectPoint(0, &effect, &at, &euler, false)) {
                at.y = ground;
                (void)stone->StartEffect(0, false, &at, &euler);
            }
            dustTimer = kDustSeconds;
        }
    }
    // The pieces of its break fly the way it last rolled.
    hitVector = Vector4{motion.x, motion.y, motion.z, 0.0f};
}
