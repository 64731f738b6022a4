/*
 * Lets gimmicks ride on ships. Update casts a ray down from the rider, goes from the hit object to
 * its group and gimmick, and keeps that gimmick if it is a ship, with the rider's pose in the
 * ship's space. Later updates multiply this stored pose by the ship's current one and move the
 * rider's group and objects there. The search repeats each update until it succeeds. The ray is a
 * replaceable function shared by all riders.
 */
#include "game/stage/GimmickShipAttachment.h"

#include "engine/math/Math.h"
#include "game/battle/BattleCollisionWorld.h"
#include "game/stage/GimmickObjectMoves.h"
#include "game/stage/GimmickShip.h"
#include "game/stage/StageObjectManager.h"

#include <type_traits>

namespace {

constexpr float kRayLift = 50.0f, kRayLength = 100000.0f;

// The hit collision object's tag is the stage object index; 0xFFFF marks an object without one, so
// it counts as a miss like a negative id.
std::int32_t CollisionWorldRay(const Vector4& from, float length) {
    CHeightVisitor decks;
    Vector4 hit{}, normal{};
    const std::int32_t id =
        CastCollisionRayDirAll(&hit, &normal, from, Vector4{0.0f, -1.0f, 0.0f, 0.0f}, length, &decks);
    if (id < 0) return -1;
    const std::uint16_t tag = GetTagValueOfObject(GetBattleCollisionObject(static_cast<std::uint32_t>(id)));
    return tag == 0xFFFF ? -1 : static_cast<std::int32_t>(tag);
}
ShipBelowRayFunction g_ray = CollisionWorldRay;

} // namespace

void SetShipBelowRayFunction(ShipBelowRayFunction f) { g_ray = f != nullptr ? f : CollisionWorldRay; }

// The centre aims the ray, while position and rotation are what gets stored. Both outputs are
// written only when a ship is returned. For an unturned ship at (100, 0, 0), a rider at (130, 5,
// 0) gets the local position (30, 5, 0).
CGimmickShipBasic* FindShipBelow(Vector4* localPosition, Quaternion* localRotation, const Vector4& position,
                                 const Quaternion& rotation, const Vector4& centre) {
    const std::int32_t index = g_ray(Vector4{centre.x, centre.y + kRayLift, centre.z, 1.0f}, kRayLength);
    const CStageObjectManager* objects = CStageObjectManager::Get();
    // The sign must be tested before the cast, since -1 would become a huge unsigned index.
    const SStageObject* hit = objects != nullptr && index >= 0 ? objects->GetObject(static_cast<std::uint32_t>(index)) : nullptr;
    CGimmickBasic* gimmick = hit != nullptr && hit->group != nullptr ? hit->group->gimmick : nullptr;
    auto* ship = dynamic_cast<CGimmickShipBasic*>(gimmick);
    if (ship == nullptr || ship->group == nullptr) return nullptr;
    Matrix44 s, inverse;
    Matrix44FromQuaternionTranslation(&s, &ship->group->rotation, &ship->group->position);
    (void)Matrix44InverseCopy(&inverse, &s);
    const Vector4 p{position.x, position.y, position.z, 1.0f};
    Vector3TransformPoint(localPosition, &inverse, &p);
    localPosition->w = 1.0f;
    Quaternion inverseTurn;
    (void)QuaternionFromMatrix(&inverseTurn, &inverse);
    // As a rotation: the rider's own turn first, then out of the ship's.
    (void)QuaternionMultiply(localRotation, &inverseTurn, &rotation);
    return ship;
}

void FollowShip(CGimmickShipBasic* ship, CGimmickBasic& rider, const Vector4& localPosition,
                const Quaternion& localRotation) {
    // With the ship at rest the rider keeps its last pose. Nothing is lost by skipping, because
    // the next pose is built from the stored local one and not from a step's difference.
    if (ship == nullptr || ship->group == nullptr || ship->motion.owner == nullptr || ship->motion.moving == 0) return;
    SStageObjectGroup* group = rider.group;
    if (group == nullptr) return;
    Vector4 at;
    Vector3TransformPoint(&at, &ship->group->world, &localPosition);
    at.w = 1.0f;
    Quaternion turn;
    (void)QuaternionMultiply(&turn, &ship->group->rotation, &localRotation);
    // The objects keep their place in the rider's group.
    Matrix44 before, inverseBefore, after;
    // Copied before the group's world is overwritten below, as the objects' places are measured
    // against the old one.
    before = group->world;
    // Once it has ridden (or placed without scale) the rider's pose is a turn and a place,
    // whose inverse is its transpose's.
    if (group->scale.x == 1.0f && group->scale.y == 1.0f && group->scale.z == 1.0f)
        (void)Matrix44InverseOrthonormal(&inverseBefore, &before);
    else
        (void)Matrix44InverseCopy(&inverseBefore, &before);
    group->position = at;
    group->rotation = turn;
    Matrix44FromQuaternionTranslation(&after, &turn, &at);
    group->world = after;
    for (std::uint32_t i = 0; i < group->objectCount && group->firstObject != nullptr; ++i) {
        SStageObject& o = group->firstObject[i];
        Matrix44 local, world;
        // Old group out, new group in: with the group going from x = 10 to x = 12, an object at 13
        // has the local place 3 and lands at 15.
        Matrix44Product(&local, &o.worldMatrix, &inverseBefore);
        Matrix44Product(&world, &local, &after);
        Quaternion q;
        (void)QuaternionFromMatrix(&q, &world);
        PlaceGimmickObject(o, Vector4{world.m[3][0], world.m[3][1], world.m[3][2], 1.0f}, q, true);
    }
    // Has to follow the loop, since the bounds depend on where the objects now are.
    UpdateGroupBounds(*group);
}

template <class T>
void CGimmickShipAttachmentTemplate<T>::InitFromData(SStageObjectGroup* data) {
    localRotation = Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
    localPosition = Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    ship = nullptr;
    T::InitFromData(data);
}

// The base class's Start is not called. Effects of types 8 and 50 begin in state 2 and other
// effects in 0; a fire goes through SetState, and a plain object needs nothing.
template <class T>
void CGimmickShipAttachmentTemplate<T>::Start() {
    if constexpr (std::is_same_v<T, CGimmickEffect>) this->state = this->type == 8 || this->type == 50 ? 2 : 0;
    else if constexpr (std::is_same_v<T, CGimmickFire>) (void)this->SetState(0);
}

template <class T>
void CGimmickShipAttachmentTemplate<T>::Update(float dt) {
    // A hold stops both search and follow, but the base update below still runs. The update that
    // finds the ship only records the pose; following begins with the next one.
    if (!IsStageMotionHeldByBattle() && this->group != nullptr) {
        if (ship == nullptr) {
            ship = FindShipBelow(&localPosition, &localRotation, this->group->position, this->group->rotation, this->group->centre);
            if (ship != nullptr) LogGimmickState(*this, "rides the ship below it");
        } else {
            FollowShip(ship, *this, localPosition, localRotation);
        }
    }
    if constexpr (!std::is_same_v<T, CGimmickBasic>) T::Update(dt);
}

// The member bodies live in this file, so a further base class needs an instantiation here and its
// extern line in the header.
template class CGimmickShipAttachmentTemplate<CGimmickBasic>;
template class CGimmickShipAttachmentTemplate<CGimmickEffect>;
template class CGimmickShipAttachmentTemplate<CGimmickFire>;
