// The actor layer's bodies in the battle collision world: registration, tags, masks,
// moves and removal by object id, the sphere sweep of the push-back, and what the
// push-back and the ride check ask of areas and armies.
#include "engine/math/VectorOperators.h"
#include "game/battle/Battle.h"
#include "game/battle/BattleActionWorld.h"
#include "game/battle/BattleCollisionWorld.h"
#include "source/system/FrameStep.h"

#include <cmath>

namespace {

constexpr std::uint32_t kBodyNoObject = 1024;
const Vector4 kBodyUp = {0.0f, 1.0f, 0.0f, 0.0f};
const Vector4 kBodyOrigin = {0.0f, 0.0f, 0.0f, 1.0f};

std::uint32_t BodyIdOrNone(std::uint32_t id) { return id < kBattleCollisionObjects ? id : kBodyNoObject; }

} // namespace

std::uint32_t CBattleActionWorld::RegisterCollisionBody(std::int32_t shapeKind, const Vector4& sizes,
                                                        std::uint32_t group) {
    std::uint32_t id = kBattleCollisionNone;
    switch (shapeKind) {
    case 0: {
        const Quaternion identity = {0.0f, 0.0f, 0.0f, 1.0f};
        id = RegisterOrientedBoxFromRotation(kBodyOrigin, identity, {sizes.x, sizes.y, sizes.z, 0.0f}, group,
                                             kBattleCollisionOnly);
        break;
    }
    case 1: id = RegisterSphereAt(kBodyOrigin, sizes.x, group, kBattleCollisionOnly); break;
    case 2: {
        fzgl::S_CYLINDER cylinder{};
        cylinder.centre = kBodyOrigin;
        cylinder.axis = kBodyUp;
        cylinder.halfHeight = sizes.y;
        cylinder.radius = sizes.x;
        id = RegisterCylinder(cylinder, group, kBattleCollisionOnly);
        break;
    }
    case 3: id = RegisterCapsuleFrom(kBodyOrigin, kBodyUp, sizes.y, sizes.x, group, kBattleCollisionOnly); break;
    default: break;
    }
    return BodyIdOrNone(id);
}

std::uint32_t CBattleActionWorld::RegisterCollisionTriangle(const Vector4& a, const Vector4& b, const Vector4& c,
                                                            std::uint32_t group) {
    return BodyIdOrNone(RegisterTriangleFromPoints(a, b, c, group, kBattleCollisionOnly, nullptr));
}

void CBattleActionWorld::QueueCollisionObject(std::uint32_t objectId) {
    if (CBattleCollisionWorld* world = GetBattleCollisionWorld()) world->QueueObject(objectId);
}

void CBattleActionWorld::SetCollisionObjectTag(std::uint32_t objectId, std::uint16_t value) {
    if (CBattleCollisionWorld* world = GetBattleCollisionWorld()) world->SetObjectTag(objectId, value);
}

void CBattleActionWorld::SetCollisionObjectMask(std::uint32_t objectId, std::uint16_t mask) {
    if (CBattleCollisionWorld* world = GetBattleCollisionWorld()) world->SetObjectMask(objectId, mask);
}

std::uint16_t CBattleActionWorld::GetCollisionObjectMask(std::uint32_t objectId) const {
    return GetObjectMask(objectId);
}

void CBattleActionWorld::SetCollisionObjectPosition(std::uint32_t objectId, const Vector4& position) {
    SetObjectPosition(objectId, position);
}

void CBattleActionWorld::SetCollisionObjectRotation(std::uint32_t objectId, const Vector4& angles) {
    SetObjectRotationEuler(objectId, angles);
}

void CBattleActionWorld::SetCollisionObjectExtents(std::uint32_t objectId, const Vector4& extents) {
    SetObjectExtents(objectId, extents);
}

// The world has ray casts only: the sphere's path is cast as a ray lengthened by the
// radius, and the hit pulled back by the radius along it, so a wall thinner than the
// sphere is still met where the sphere's front would touch it.
bool CBattleActionWorld::SweepWorld(const Vector4& from, const Vector4& to, float radius,
                                             std::uint64_t groups, Vector4* hit, Vector4* normal,
                                             std::uint32_t* objectId) {
    const Vector4 d = {to.x - from.x, to.y - from.y, to.z - from.z, 0.0f};
    const float length = std::sqrt(Dot3V(d, d));
    if (!(length > 1.1920929e-5f)) return false;
    const Vector4 unit = d * (1.0f / length);
    Vector4 point = kBodyOrigin;
    Vector4 n = kBodyUp;
    const std::int32_t id = CastCollisionRayDir(&point, &n, from, unit, length + radius, groups, nullptr);
    if (id < 0) return false;
    if (hit != nullptr) *hit = {point.x - unit.x * radius, point.y - unit.y * radius, point.z - unit.z * radius, 1.0f};
    if (normal != nullptr) *normal = n;
    if (objectId != nullptr) *objectId = static_cast<std::uint32_t>(id);
    return true;
}

// The area's stage byte: 1 where the stage lets a unit's bodies be pushed.
std::int32_t CBattleActionWorld::GetStoneMarkerState(std::int32_t marker) const {
    CBattle* world = CBattle::GetInstance();
    const CStoneMarker* stone = world != nullptr && marker >= 0 ? world->GetStoneMarker(static_cast<std::uint32_t>(marker)) : nullptr;
    return stone != nullptr && stone->IsPlaced() ? static_cast<std::int32_t>(stone->state) : 0;
}

void CBattleActionWorld::TouchStoneMarker(std::int32_t marker, std::uint32_t /*actorIndex*/) {
    CBattle* world = CBattle::GetInstance();
    CStoneMarker* stone = world != nullptr && marker >= 0 ? world->GetStoneMarker(static_cast<std::uint32_t>(marker)) : nullptr;
    if (stone != nullptr) (void)stone->TouchByUnit(GetFrameStep());
}

std::int32_t CBattleActionWorld::GetAreaOwnerByte(std::uint32_t area) const {
    const CBattle* battle = CBattle::GetInstance();
    const S_BATTLE_AREA* record = battle != nullptr ? battle->GetArea(area) : nullptr;
    return record != nullptr ? record->stageByte : -1;
}

// An arms unit's charges left; never below 0.
std::uint32_t CBattleActionWorld::GetArmyRecordValue(std::uint32_t actorIndex) const {
    const CBattle* battle = CBattle::GetInstance();
    const CArmy* army = battle != nullptr ? battle->GetActorArmy(actorIndex) : nullptr;
    const std::int32_t charges = army != nullptr ? army->GetCharges() : 0;
    return charges > 0 ? static_cast<std::uint32_t>(charges) : 0u;
}
