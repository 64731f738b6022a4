/*
 * Runs the battle's rigid bodies in one global record that holds the collision world, a private
 * heap, the scene and a table of bodies. CreateBattlePhysics must succeed before bodies can be
 * added. A body is filed under the object id in its collision shape's tag, and the later calls
 * find it by that id. Adding a dynamic body takes its mass and inertia from the shape helpers at
 * the end, StepBattlePhysics moves the scene on, and DestroyBattlePhysics takes everything down.
 */
#include "game/battle/BattlePhysics.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "engine/core/SafeMemoryAllocator.h"
#include "engine/math/VectorOperators.h"
#include "engine/physics/CollisionContext.h"
#include "engine/physics/CollisionShape.h"
#include "engine/physics/CollisionWorld.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsScene.h"
#include "source/system/EngineLock.h"
#include "source/system/FrameStep.h"
#include "source/system/LogFile.h"

namespace {

// The heap starts 112 bytes into the block and fills the rest: 112 + 0xFFF90 (1048464) = 0x100000
// (1048576). Change one of the three and the others must follow.
constexpr uint64_t kBattlePhysicsBlockBytes = 0x100000;
constexpr uint64_t kBattlePhysicsHeapOffset = 112;
constexpr uint64_t kBattlePhysicsHeapBytes = 0xFFF90;
constexpr uint64_t kBattleWorldObjects = 1024;
constexpr uint32_t kBattleDynamicBodies = 80;
constexpr uint32_t kBattleStaticBodies = 220;
constexpr uint32_t kBattleJoints = 1;
constexpr float kBattleBodyCoefficientA = 1.0f;
constexpr float kBattleBodyCoefficientB = 0.01f;
constexpr float kBattleSphereVolume = 4.1887903f;  // 4/3 pi
constexpr float kBattlePi = 3.1415927f;

// A non-null scene marks the set-up as complete. The allocator object lives in heapStorage, so
// heap points into this record and is ended by a destructor call, never by delete.
struct BattlePhysics {
    fzgl::CCollisionWorld* world = nullptr;
    fzgl::CDX11CriticalSection* lock = nullptr;
    void* block = nullptr;
    fzgl::CExclusiveSafeMemoryAllocator* heap = nullptr;
    alignas(fzgl::CExclusiveSafeMemoryAllocator) unsigned char heapStorage[sizeof(fzgl::CExclusiveSafeMemoryAllocator)];
    fzgl::CPhysScene* scene = nullptr;
    fzgl::CPhysEntity* bodies[kBattlePhysicsBodyIds] = {};
    uint32_t dynamicCount = 0;
};
BattlePhysics g_battlePhysics;

// An id out of range and an id without a body both give null, so callers need a single test.
fzgl::CPhysEntity* BattleBodyOf(uint32_t id) {
    return id < kBattlePhysicsBodyIds ? g_battlePhysics.bodies[id] : nullptr;
}

// A frozen dynamic body counts as immovable here, just like a body that was never dynamic.
bool BattleBodyImmovable(const fzgl::CPhysEntity& body) { return !body.IsDynamic() || body.m_kinematic != 0; }

Quaternion BattleBodyRotation(const fzgl::CCollisionShape& object) {
    const Quaternion q = *object.GetOrientation();
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    const Quaternion n{q.x / length, q.y / length, q.z / length, q.w / length};
    // A zero quaternion divides 0 by 0 and gives NaN; the finite test turns that, and any infinite
    // part, into the identity rotation.
    if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z) || !std::isfinite(n.w)) {
        return Quaternion{0, 0, 0, 1};
    }
    return n;
}

// The slot is cleared in any case; the scene forgets the body when it exists.
void BattleRemoveBody(uint32_t id) {
    // The id indexes the table unchecked, so callers must keep it below kBattlePhysicsBodyIds.
    BattlePhysics& p = g_battlePhysics;
    fzgl::CPhysEntity* body = p.bodies[id];
    if (body == nullptr) return;
    p.bodies[id] = nullptr;
    if (p.scene == nullptr) return;
    // Counted by what the body was made as: a frozen dynamic body gives its place back.
    if (body->IsDynamic() && p.dynamicCount > 0) --p.dynamicCount;
    p.scene->RemoveEntity(nullptr, body);
}

}  // namespace

bool CreateBattlePhysics() {
    BattlePhysics& p = g_battlePhysics;
    // A second call while the scene exists leaves it and its bodies as they are.
    if (p.scene != nullptr) return true;
    fzgl::CCollisionContext* context = fzgl::CCollisionContext::Get();
    // Each stage runs only if the one before gave something, so a failure of the context, world,
    // block or scene ends in the one null scene test below.
    if (context != nullptr) p.world = context->CreateWorld(kBattleWorldObjects);
    p.block = p.world != nullptr ? std::aligned_alloc(16, kBattlePhysicsBlockBytes) : nullptr;
    if (p.block != nullptr) {
        p.lock = CreateEngineLock();
        p.heap = new (p.heapStorage) fzgl::CExclusiveSafeMemoryAllocator(p.lock);
        p.heap->Initialize(static_cast<unsigned char*>(p.block) + kBattlePhysicsHeapOffset, kBattlePhysicsHeapBytes, 4, 4,
                           16);
        const fzgl::S_PHYS_THREAD_DESC threads{0, -2, 1};
        p.scene = fzgl::CPhysScene::Create(p.heap, p.heap, p.heap, p.world, kBattleDynamicBodies, kBattleStaticBodies,
                                           kBattleJoints, &threads);
    }
    if (p.scene == nullptr) {
        LogPrintf(GetLog(), "Physics Scene Failed\n");
        // Also releases a world or block obtained before the failure.
        DestroyBattlePhysics();
        return false;
    }
    fzgl::CPhysScene& scene = *p.scene;
    scene.Reset();
    scene.m_iterationCount = 10;
    scene.m_substepCount = 1;
    scene.SetUnitScale(100.0f);
    scene.SetGravityScale(-980.0f);
    scene.m_penetrationSlop = 10.0f;
    scene.m_contactTolerance = 0.5f;
    // The square of the tolerance above (0.5 * 0.5); the two must change together.
    scene.m_contactToleranceSq = 0.25f;
    scene.m_errorReduction = 1.0f;
    LogPrintf(GetLog(), "Physics Scene : %u dynamic, %u static, %u joint, %llu pool bytes\n", kBattleDynamicBodies,
              kBattleStaticBodies, kBattleJoints, static_cast<unsigned long long>(scene.m_poolBlockSize));
    return true;
}

// The order matters: the bodies leave while the scene can still forget them, the scene goes before
// the heap it was created from, and the heap ends before its block is freed and its lock released.
void DestroyBattlePhysics() {
    BattlePhysics& p = g_battlePhysics;
    RemoveAllBattlePhysicsBodies();
    if (p.scene != nullptr) fzgl::ReleaseRefLocked(p.scene);
    p.scene = nullptr;
    if (p.heap != nullptr) {
        p.heap->Terminate();
        p.heap->~CExclusiveSafeMemoryAllocator();
        p.heap = nullptr;
    }
    std::free(p.block);
    p.block = nullptr;
    if (p.lock != nullptr) ReleaseEngineLock(p.lock);
    if (p.world != nullptr) fzgl::ReleaseRefLocked(p.world);
    p.world = nullptr;
    p.dynamicCount = 0;
}

fzgl::CPhysScene* GetBattlePhysicsScene() { return g_battlePhysics.scene; }
fzgl::CCollisionWorld* GetBattlePhysicsWorld() { return g_battlePhysics.world; }

void StepBattlePhysics(float seconds) {
    BattlePhysics& p = g_battlePhysics;
    if (p.scene == nullptr) return;
    // Stored before the test for an empty scene, so the scene holds the latest step length even
    // when it is not stepped.
    p.scene->m_timeStep = seconds;
    if (p.scene->GetRegisteredCount() == 0) return;
    (void)p.scene->Step();
}

// The shape must already carry its object id. An id that has a body is refused, not replaced, so
// the old body has to be removed first.
bool AddBattlePhysicsBody(fzgl::CCollisionShape* object, float density, bool dynamic) {
    BattlePhysics& p = g_battlePhysics;
    if (object == nullptr) return false;
    const uint32_t id = object->GetTagObjectId();
    if (id >= kBattlePhysicsBodyIds || p.bodies[id] != nullptr) return false;
    if (p.scene == nullptr || p.scene->GetRegisteredCount() >= kBattlePhysicsBodyLimit) return false;

    fzgl::S_PHYS_ENTITY_DESC desc{};
    desc.position = WithW(object->GetCentre(), 1.0f);
    desc.rotation = BattleBodyRotation(*object);
    // A body that is not dynamic keeps this unit mass and inertia; a dynamic one has both
    // overwritten from its shape.
    desc.centreOfMass = Vector4{0, 0, 0, 1};
    desc.principalRotation = Quaternion{0, 0, 0, 1};
    desc.inertia = Vector4{1, 1, 1, 0};
    desc.mass = 1.0f;
    if (dynamic) {
        Vector4 extents{};
        object->GetHalfExtents(&extents);
        // An oriented box with half extents 10, 10, 10 and density 0.001 has volume 8000 and mass
        // 8, and an inertia of (100 + 100) * 8 / 3, about 533, on each axis.
        desc.mass = ShapeVolume(object->GetKind(), extents) * density;
        desc.inertia = WithW(ShapeInertia(object->GetKind(), extents, desc.mass), 0.0f);
    }
    desc.friction = kBattleBodyCoefficientA;
    desc.restitution = kBattleBodyCoefficientB;
    // Kind 1 is the fixed body that IsBodyFixedOrFrozen tests for.
    desc.kind = dynamic ? fzgl::kPhysBodyDynamic : 1;
    desc.shape = object;
    desc.localFrame = 1;

    if (dynamic) {
        // The new body is included in the comparison, so the count stays below the limit. Bodies
        // that are not dynamic skip this test and meet only the scene's overall limit.
        if (p.dynamicCount + 1 >= kBattlePhysicsDynamicLimit) return false;
        ++p.dynamicCount;
    }
    fzgl::CPhysEntity* body = p.scene->AddEntity(desc, 1);
    if (body == nullptr) {
        // A refused body takes no place from the debris that may still come.
        if (dynamic) --p.dynamicCount;
        return false;
    }
    // Filed only after the scene accepted it, so a refused shape leaves its id free for another
    // try.
    p.bodies[id] = body;
    return true;
}

void RemoveBattlePhysicsBody(uint32_t id) {
    if (id < kBattlePhysicsBodyIds) BattleRemoveBody(id);
}

void RemoveAllBattlePhysicsBodies() {
    // Works through the whole table before the scene is reset, so no slot keeps a pointer to a
    // body the scene has dropped.
    for (uint32_t id = 0; id < kBattlePhysicsBodyIds; ++id) BattleRemoveBody(id);
    if (g_battlePhysics.scene != nullptr) g_battlePhysics.scene->Reset();
}

uint32_t GetBattlePhysicsDynamicCount() { return g_battlePhysics.dynamicCount; }

void SetBodyFrozen(uint32_t id, bool frozen) {
    fzgl::CPhysEntity* body = BattleBodyOf(id);
    if (body == nullptr) return;
    body->SetKinematic(frozen ? 1 : 0);
    if (fzgl::CCollisionShape* shape = body->GetShape()) {
        // The bit is added between LockWords and UnlockWords with the other listener bits kept, on
        // freezing and on releasing alike.
        shape->LockWords();
        shape->m_listenerMask = uint16_t(shape->m_listenerMask | 1u);
        shape->UnlockWords();
    }
}

bool IsBodyFixedOrFrozen(uint32_t id) {
    const fzgl::CPhysEntity* body = BattleBodyOf(id);
    if (body == nullptr) return false;
    if (body->m_kind == 1) return true;
    // A body of any other kind answers false here, although BattleBodyImmovable counts it as
    // immovable.
    if (body->m_kind != fzgl::kPhysBodyDynamic) return false;
    return body->m_kinematic != 0;
}

// Fixed and frozen bodies ignore the call, so a frozen body must be released before it can take a
// new mass.
void SetBodyMass(uint32_t id, float mass) {
    fzgl::CPhysEntity* body = BattleBodyOf(id);
    if (body == nullptr || BattleBodyImmovable(*body) || body->GetMotion() == nullptr) return;
    body->GetMotion()->m_mass = mass;
    body->GetMotion()->m_ownMass = mass;
}

void SetBodyMassFromDensity(uint32_t id, float density) {
    fzgl::CPhysEntity* body = BattleBodyOf(id);
    if (body == nullptr || body->GetShape() == nullptr) return;
    Vector4 extents{};
    body->GetShape()->GetHalfExtents(&extents);
    // Goes through SetBodyMass, so its refusal of fixed and frozen bodies holds here too.
    SetBodyMass(id, ShapeVolume(body->GetShape()->GetKind(), extents) * density);
}

float GetBodyMass(uint32_t id) {
    const fzgl::CPhysEntity* body = BattleBodyOf(id);
    if (body == nullptr) return 0.0f;
    // Callers can tell the cases apart: 0 means no body, this constant means a body that cannot be
    // pushed.
    if (BattleBodyImmovable(*body) || body->GetMotion() == nullptr) return kBattlePhysicsImmovableMass;
    return body->GetMotion()->m_mass;
}

// Coefficient A is the body's friction and B its restitution; a missing body ignores the setters
// and reads as 0.
void SetBodyCoefficientA(uint32_t id, float value) {
    if (fzgl::CPhysEntity* body = BattleBodyOf(id)) body->m_friction = value;
}
float GetBodyCoefficientA(uint32_t id) {
    const fzgl::CPhysEntity* body = BattleBodyOf(id);
    return body != nullptr ? body->m_friction : 0.0f;
}
void SetBodyCoefficientB(uint32_t id, float value) {
    if (fzgl::CPhysEntity* body = BattleBodyOf(id)) body->m_restitution = value;
}
float GetBodyCoefficientB(uint32_t id) {
    const fzgl::CPhysEntity* body = BattleBodyOf(id);
    return body != nullptr ? body->m_restitution : 0.0f;
}

void SetBodyMaterial(uint32_t id, float density, float a, float b) {
    // On a fixed or frozen body only the mass is skipped; both coefficients are still written.
    SetBodyMassFromDensity(id, density);
    SetBodyCoefficientA(id, a);
    SetBodyCoefficientB(id, b);
}

void AddBodyVelocity(uint32_t id, const Vector4& velocity) {
    fzgl::CPhysEntity* body = BattleBodyOf(id);
    if (body == nullptr || body->GetMotion() == nullptr) return;
    // Adds to the present velocity. The w is forced to 0 because this is a direction, not a point.
    body->SetLinearVelocity(WithW(body->m_linearVelocity + velocity, 0.0f));
}

void AddBodyVelocityAtPoint(uint32_t id, const Vector4& velocity, const Vector4& point) {
    fzgl::CPhysEntity* body = BattleBodyOf(id);
    if (body == nullptr || body->GetMotion() == nullptr) return;
    body->SetLinearVelocity(WithW(body->m_linearVelocity + velocity, 0.0f));
    // The lever runs from the centre of mass to the point. The spin is lever x velocity / lever
    // squared: a lever of (2, 0, 0) and a velocity of (0, 6, 0) give 12 / 4 = 3 about z, which
    // moves the point at 3 * 2 = 6.
    const Vector4 lever = WithW(point - body->GetMotion()->m_centreOfMass, 0.0f);
    const float reach = Dot3V(lever, lever);
    // A push almost at the centre of mass adds no spin, which keeps the division below away from
    // zero. Written as a negation, the test also stops a NaN.
    if (!(reach > 1.1920929e-5f)) return;
    body->AddAngularVelocity(WithW(Cross3V(lever, velocity) * (1.0f / reach), 0.0f));
}

bool HasPhysicsBody(uint32_t id) { return BattleBodyOf(id) != nullptr; }
fzgl::CPhysEntity* GetPhysicsBody(uint32_t id) { return BattleBodyOf(id); }

void VelocityBetweenPoints(Vector4* out, const Vector4& from, const Vector4& to, float scale, float divisor) {
    // The divisor must not be 0. From x 0 to x 30 with scale 1 and divisor 15 the result is 2.
    const float factor = scale / divisor;
    *out = Vector4{(to.x - from.x) * factor, (to.y - from.y) * factor, (to.z - from.z) * factor, 0.0f};
}

void PerFrameToPerSecond(Vector4* out, const Vector4& vector, float scale) {
    // At a rate of 60, a movement of 2 per frame with scale 1 becomes 120 per second.
    const float rate = GetFrameRate();
    *out = Vector4{vector.x * scale * rate, vector.y * scale * rate, vector.z * scale * rate, 0.0f};
}

float SphereVolume(float radius) { return kBattleSphereVolume * radius * radius * radius; }
float CylinderVolume(float radius, float height) { return kBattlePi * radius * radius * height; }
float CapsuleVolume(float radius, float height) {
    // The height includes both round ends: radius 1 and height 4 leave a cylinder of length 2
    // (6.28) plus one full sphere (4.19), 10.47 in all. A height below twice the radius would make
    // the cylinder part negative.
    return (height - 2.0f * radius) * kBattlePi * radius * radius + SphereVolume(radius);
}
// Takes half extents, hence the 8: (1, 2, 3) is a box of 2 by 4 by 6, volume 48.
float BoxVolume(const Vector4& e) { return 8.0f * e.x * e.y * e.z; }

Vector4 SphereInertia(float radius, float mass) {
    const float i = 0.4f * mass * radius * radius;
    return Vector4{i, i, i, 0.0f};
}
Vector4 CylinderInertia(float radius, float height, float mass) {
    // The cylinder stands along y, so x and z share this value: radius 2, height 6 and mass 1 give
    // 3 + 1 = 4, and 2 about y.
    const float side = (height * height / 12.0f + radius * radius / 4.0f) * mass;
    return Vector4{side, mass * radius * radius / 2.0f, side, 0.0f};
}
Vector4 CapsuleInertia(float radius, float height, float mass) {
    const float r = radius;
    const float l = height - 2.0f * r;
    // The mass is split by volume, the cylinder to the two caps as 3l to 4r. With radius 1, height
    // 4 and mass 10, l is 2, so the cylinder gets 6 and the caps 4.
    const float cylinderShare = 3.0f * l * mass / (4.0f * r + 3.0f * l);
    const float capShare = 4.0f * r * mass / (4.0f * r + 3.0f * l);
    const float side = (l * l / 12.0f + r * r) * cylinderShare + (l * l / 4.0f + 2.0f * r * r / 5.0f) * capShare;
    const float axis = 0.4f * r * r * capShare + (r * r / 24.0f) * cylinderShare;
    return Vector4{side, axis, side, 0.0f};
}
Vector4 BoxInertia(const Vector4& e, float mass) {
    // The usual twelfth for full edges becomes a third for half extents: (1, 2, 3) with mass 3
    // gives 13, 10 and 5.
    const float third = mass / 3.0f;
    return Vector4{(e.y * e.y + e.z * e.z) * third, (e.x * e.x + e.z * e.z) * third, (e.x * e.x + e.y * e.y) * third,
                   0.0f};
}

// Meshes and height fields are measured as the box of their extents. For round shapes x is the
// radius and y half the height, hence the doubling. An unknown kind counts as volume 1, so its
// mass equals the density.
float ShapeVolume(uint8_t kind, const Vector4& e) {
    switch (kind) {
        case fzgl::SHAPE_ORIENTED_BOX:
        case fzgl::SHAPE_CONVEX_MESH:
        case fzgl::SHAPE_TRIANGLE_MESH:
        case fzgl::SHAPE_HEIGHTFIELD: return BoxVolume(e);
        case fzgl::SHAPE_SPHERE: return SphereVolume(e.x);
        case fzgl::SHAPE_CYLINDER: return CylinderVolume(e.x, 2.0f * e.y);
        case fzgl::SHAPE_CAPSULE: return CapsuleVolume(e.x, 2.0f * e.y);
        default: return 1.0f;
    }
}

// Must read the extents just as ShapeVolume does, since the mass passed in comes from there. An
// unknown kind gets unit inertia whatever its mass.
Vector4 ShapeInertia(uint8_t kind, const Vector4& e, float mass) {
    switch (kind) {
        case fzgl::SHAPE_ORIENTED_BOX:
        case fzgl::SHAPE_CONVEX_MESH:
        case fzgl::SHAPE_TRIANGLE_MESH:
        case fzgl::SHAPE_HEIGHTFIELD: return BoxInertia(e, mass);
        case fzgl::SHAPE_SPHERE: return SphereInertia(e.x, mass);
        case fzgl::SHAPE_CYLINDER: return CylinderInertia(e.x, 2.0f * e.y, mass);
        case fzgl::SHAPE_CAPSULE: return CapsuleInertia(e.x, 2.0f * e.y, mass);
        default: return Vector4{1.0f, 1.0f, 1.0f, 0.0f};
    }
}
