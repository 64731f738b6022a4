#include "game/action/actions/CollisionBodies.h"

#include "game/action/core/ActionWorld.h"

#include <cmath>

namespace {

constexpr float kBodyEps = 1.1920929e-5f;
constexpr float kBodyNoAngle = 6.2831855f;

bool IsNothingPending(const Vector4& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f && v.w == 1.0f; }

// The world answers ids above 1023 for none: the body keeps its sizes and tries again
// the next frame.
bool IsCollisionId(std::uint32_t id) { return id < kCollisionObjectCount; }

} // namespace

std::uint16_t DefaultCollisionMask(std::int32_t bodyType) {
    switch (bodyType) {
    case 0: return 0xD166;
    case 1: return 0xFFDF;
    case 5: return 0xFBC5;
    case 7: return 0xF366;
    case 8: return 0xFEFF;
    case 9:
    case 13: return 0xF3FE;
    case 10: return 0xD146;
    case 11: return 0xD17E;
    case 12: return 0xFFE7;
    case 14: return 0xBFFF;
    case 15: return 0xF3E6;
    default: return 0xFFFF;
    }
}

void S_COLLISION_BODY::CreateBodyObject() {
    if (OwnsObject() || bodyType < 0 || bodyType > 15) return;
    Vector4 sizes = {sizeA, sizeB, sizeC, 1.0f};
    bool valid = false;
    switch (shapeKind) {
    case kBox: valid = sizeA > 0.0f && sizeB > 0.0f && sizeC > 0.0f; break;
    case kSphere: valid = sizeA > 0.0f; break;
    case kCapsule:
    case kHeightCapsule: valid = sizeA > 0.0f && sizeB > 0.0f; break;
    default: break;
    }
    if (!valid) return;
    IActionWorld& world = GetActionWorld();
    const std::uint32_t id = world.RegisterCollisionBody(shapeKind, sizes, static_cast<std::uint32_t>(bodyType));
    if (!IsCollisionId(id)) return;
    objectId = static_cast<std::int32_t>(id);
    syncedSizes[0] = sizeA;
    syncedSizes[1] = sizeB;
    syncedSizes[2] = sizeC;
    world.SetCollisionObjectTag(id, tag);
    world.SetCollisionObjectMask(id, DefaultCollisionMask(bodyType));
}

void S_COLLISION_BODY::CreateTriangleObject(const Vector4& p0, const Vector4& p1, const Vector4& p2) {
    if (shapeKind != kTriangle || bodyType < 0 || bodyType > 15 || OwnsObject()) return;
    const auto zero = [](const Vector4& p) { return p.x == 0.0f && p.y == 0.0f && p.z == 0.0f && p.w == 0.0f; };
    if (zero(p0) && zero(p1) && zero(p2)) return;
    IActionWorld& world = GetActionWorld();
    const std::uint32_t id = world.RegisterCollisionTriangle({p0.x, p0.y, p0.z, 0.0f}, {p1.x, p1.y, p1.z, 0.0f},
                                                             {p2.x, p2.y, p2.z, 0.0f}, static_cast<std::uint32_t>(bodyType));
    if (!IsCollisionId(id)) return;
    objectId = static_cast<std::int32_t>(id);
    world.SetCollisionObjectTag(id, tag);
    world.SetCollisionObjectMask(id, DefaultCollisionMask(bodyType));
}

void S_COLLISION_BODY::ReleaseBodyObject(bool full) {
    if (OwnsObject()) {
        GetActionWorld().QueueCollisionObject(static_cast<std::uint32_t>(objectId));
        objectId = -1;
        appliedAngles[0] = appliedAngles[1] = appliedAngles[2] = kBodyNoAngle;
        pendingPosition = {0.0f, 0.0f, 0.0f, 1.0f};
        pendingRotation = {0.0f, 0.0f, 0.0f, 1.0f};
    }
    if (full) {
        shapeKind = kNoShape;
        bodyType = -1;
    }
}

void S_COLLISION_BODY::SetBodySizes(float a, float b, float c) {
    sizeA = a;
    sizeB = b;
    sizeC = c;
    if (shapeKind != kHeightCapsule) return;
    const float cosine = std::cos(0.6632251f);
    sizeC = (1.0f - cosine) * sizeA / cosine;
    sizeB = (sizeB - 2.0f * sizeA - sizeC) * 0.5f;
}

bool S_COLLISION_BODY::RotationChanged(const Vector4& angles) const {
    const auto differs = [](float a, float b) { return std::fabs(a - b) > kBodyEps; };
    switch (shapeKind) {
    case kBox:
        return differs(angles.x, appliedAngles[0]) || differs(angles.y, appliedAngles[1]) ||
               differs(angles.z, appliedAngles[2]);
    case kCapsule:
    case kHeightCapsule:
        if (differs(angles.x, appliedAngles[0]) || differs(angles.z, appliedAngles[2])) return true;
        // An upright capsule looks the same however it is turned about y.
        if (std::fabs(angles.x) <= kBodyEps && std::fabs(angles.z) <= kBodyEps) return false;
        return differs(angles.y, appliedAngles[1]);
    default: return false;
    }
}

void S_COLLISION_BODY::SetBodyRotation(const Vector4& angles) {
    if (!OwnsObject() || !RotationChanged(angles)) return;
    appliedAngles[0] = angles.x;
    appliedAngles[1] = angles.y;
    appliedAngles[2] = angles.z;
    pendingRotation = angles;
}

float S_COLLISION_BODY::GetBodyHeight() const {
    switch (shapeKind) {
    case kBox: return 2.0f * sizeB;
    case kSphere: return 2.0f * sizeA;
    case kCapsule:
    case kHeightCapsule: return 2.0f * (sizeA + sizeB);
    default: return 0.0f;
    }
}

void S_COLLISION_BODY::SetBodyMask(std::uint32_t extra) const {
    if (!OwnsObject()) return;
    GetActionWorld().SetCollisionObjectMask(static_cast<std::uint32_t>(objectId),
                                            static_cast<std::uint16_t>(DefaultCollisionMask(bodyType) | extra));
}

void S_COLLISION_BODY::SyncBody() {
    if (!OwnsObject()) return;
    IActionWorld& world = GetActionWorld();
    const std::uint32_t id = static_cast<std::uint32_t>(objectId);
    if (!IsNothingPending(pendingPosition)) {
        world.SetCollisionObjectPosition(id, pendingPosition);
        pendingPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    }
    if (!IsNothingPending(pendingRotation)) {
        world.SetCollisionObjectRotation(id, pendingRotation);
        pendingRotation = {0.0f, 0.0f, 0.0f, 1.0f};
    }
    if (syncedSizes[0] == sizeA && syncedSizes[1] == sizeB && syncedSizes[2] == sizeC) return;
    const Vector4 current = world.GetCollisionObjectExtent(id);
    syncedSizes[0] = sizeA;
    syncedSizes[1] = sizeB;
    syncedSizes[2] = sizeC;
    if (current.x == sizeA && current.y == sizeB && current.z == sizeC) return;
    Vector4 size = {0.0f, 0.0f, 0.0f, 0.0f};
    switch (shapeKind) {
    case kBox: size = {sizeA, sizeB, sizeC, 0.0f}; break;
    case kSphere: size = {sizeA, sizeA, sizeA, 0.0f}; break;
    case kCapsule:
    case kHeightCapsule: size = {sizeA, sizeB, sizeA, 0.0f}; break;
    default: break;
    }
    if (size.x == 0.0f && size.y == 0.0f && size.z == 0.0f) return;
    // A sphere's sizes (A, 0, 0) never equal its extents (A, A, A): handing the world
    // the size it has already would only mark the object changed for its broad phase.
    if (size.x == current.x && size.y == current.y && size.z == current.z) return;
    world.SetCollisionObjectExtents(id, size);
}
