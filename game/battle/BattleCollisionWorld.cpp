#include "game/battle/BattleCollisionWorld.h"

#include "engine/collision/RayCast.h"
#include "engine/math/VectorOperators.h"

namespace {
CBattleCollisionWorld* g_collisionWorld = nullptr;
} // namespace

CBattleCollisionWorld::CBattleCollisionWorld() { g_collisionWorld = this; }
CBattleCollisionWorld::~CBattleCollisionWorld() {
    if (g_collisionWorld == this) g_collisionWorld = nullptr;
}
CBattleCollisionWorld* CBattleCollisionWorld::GetInstance() { return g_collisionWorld; }

CBattleCollisionWorld::SObject* CBattleCollisionWorld::AddLocked(const SBattleCollisionObject& object, Shape shape) {
    for (SObject& slot : m_objects) {
        if (slot.shape != Shape::kNone) continue;
        slot = SObject{};
        slot.view = object;
        slot.shape = shape;
        ++m_count;
        return &slot;
    }
    return nullptr;
}

std::uint32_t CBattleCollisionWorld::IdOf(const SObject* object) const {
    return object != nullptr ? static_cast<std::uint32_t>(object - m_objects) : kNone;
}

std::uint32_t CBattleCollisionWorld::AddSphere(const SBattleCollisionObject& object, const fzgl::S_SPHERE& sphere) {
    std::lock_guard<std::mutex> guard(m_lock);
    SObject* added = AddLocked(object, Shape::kSphere);
    if (added != nullptr) added->sphere = sphere;
    return IdOf(added);
}
std::uint32_t CBattleCollisionWorld::AddCapsule(const SBattleCollisionObject& object, const fzgl::S_CAPSULE& capsule) {
    std::lock_guard<std::mutex> guard(m_lock);
    SObject* added = AddLocked(object, Shape::kCapsule);
    if (added != nullptr) added->capsule = capsule;
    return IdOf(added);
}
std::uint32_t CBattleCollisionWorld::AddBox(const SBattleCollisionObject& object, const fzgl::S_ORIENTED_BOX& box) {
    std::lock_guard<std::mutex> guard(m_lock);
    SObject* added = AddLocked(object, Shape::kBox);
    if (added != nullptr) added->box = box;
    return IdOf(added);
}

void CBattleCollisionWorld::Remove(std::uint32_t id) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (id >= kMaxObjects || m_objects[id].shape == Shape::kNone) return;
    m_objects[id].shape = Shape::kNone;
    --m_count;
}

void CBattleCollisionWorld::MoveObject(std::uint32_t id, const Vector4& centre) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (id >= kMaxObjects) return;
    SObject& object = m_objects[id];
    const Vector4 point = WithW(centre, 1.0f);
    switch (object.shape) {
    case Shape::kSphere: object.sphere.centre = point; break;
    case Shape::kCapsule: object.capsule.centre = point; break;
    case Shape::kBox: object.box.centre = point; break;
    case Shape::kNone: break;
    }
}

const CBattleCollisionWorld::SObject* CBattleCollisionWorld::FindLocked(std::uint32_t id) const {
    return id < kMaxObjects && m_objects[id].shape != Shape::kNone ? &m_objects[id] : nullptr;
}

Vector4 CBattleCollisionWorld::CentreOf(const SObject& object) {
    switch (object.shape) {
    case Shape::kSphere: return object.sphere.centre;
    case Shape::kCapsule: return object.capsule.centre;
    case Shape::kBox: return object.box.centre;
    case Shape::kNone: break;
    }
    return {0.0f, 0.0f, 0.0f, 1.0f};
}

bool CBattleCollisionWorld::CastOne(const SObject& object, const fzgl::S_RAY& ray, Vector4* point, Vector4* normal) {
    switch (object.shape) {
    case Shape::kSphere: return fzgl::CastRaySphere(point, normal, object.sphere, ray, nullptr);
    case Shape::kCapsule: return fzgl::CastRayCapsule(point, normal, object.capsule, ray, nullptr);
    case Shape::kBox: return fzgl::CastRayOrientedBox(point, normal, object.box, ray, nullptr);
    case Shape::kNone: break;
    }
    return false;
}

std::uint32_t CBattleCollisionWorld::CastRay(Vector4* hit, SHitInfo* info, const Vector4& start,
                                             const Vector4& direction, float length, std::uint64_t groupMask,
                                             ICollisionObjectVisitor* visitor) {
    const fzgl::S_RAY ray = {WithW(start, 1.0f), WithW(direction, 0.0f)};
    std::lock_guard<std::mutex> guard(m_lock);
    std::uint32_t best = kNone;
    float bestDistance = length;
    Vector4 bestPoint = {};
    Vector4 bestNormal = {};
    for (std::uint32_t id = 0; id < kMaxObjects; ++id) {
        const SObject& object = m_objects[id];
        if (object.shape == Shape::kNone || (object.view.groupFlags & groupMask) == 0) continue;
        Vector4 point;
        Vector4 normal;
        if (!CastOne(object, ray, &point, &normal)) continue;
        const float distance = Dot3V(point - ray.origin, ray.direction);
        if (!(distance >= 0.0f && distance <= bestDistance)) continue;
        if (best != kNone && distance == bestDistance) continue;
        if (visitor != nullptr && !visitor->Visit(object.view)) continue;
        best = id;
        bestDistance = distance;
        bestPoint = point;
        bestNormal = normal;
    }
    if (best == kNone) return kNone;
    if (hit != nullptr) *hit = bestPoint;
    if (info != nullptr) {
        info->normal = bestNormal;
        info->objectId = best;
    }
    return best;
}

void CBattleCollisionWorld::GetObjectCentre(std::uint32_t id, Vector4* inOut) const {
    std::lock_guard<std::mutex> guard(m_lock);
    if (const SObject* object = FindLocked(id)) *inOut = CentreOf(*object);
}

Vector4 CBattleCollisionWorld::GetObjectExtent(std::uint32_t id) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const SObject* object = FindLocked(id);
    if (object == nullptr) return {0.0f, 0.0f, 0.0f, 0.0f};
    switch (object->shape) {
    case Shape::kSphere: {
        const float r = object->sphere.radius;
        return {r, r, r, 0.0f};
    }
    case Shape::kCapsule: {
        const float r = object->capsule.radius;
        return {r, object->capsule.halfLength + r, r, 0.0f};
    }
    case Shape::kBox: return WithW(object->box.halfExtents, 0.0f);
    case Shape::kNone: break;
    }
    return {0.0f, 0.0f, 0.0f, 0.0f};
}

Vector4 CBattleCollisionWorld::GetObjectPosition(std::uint32_t id) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const SObject* object = FindLocked(id);
    return object != nullptr ? WithW(CentreOf(*object), 0.0f) : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}

std::uint16_t CBattleCollisionWorld::GetObjectTagValue(std::uint32_t id) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const SObject* object = FindLocked(id);
    return object != nullptr ? object->view.tag : 0xFFFF;
}

std::int32_t CBattleCollisionWorld::GetObjectKind(std::uint32_t id) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const SObject* object = FindLocked(id);
    return object != nullptr ? object->view.kind : 0;
}

std::uint32_t CBattleCollisionWorld::GetObjectCount() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_count;
}
