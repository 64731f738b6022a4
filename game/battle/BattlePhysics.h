#pragma once
// The battle's rigid-body physics as its collision manager sets it up: a collision
// world for 1,024 objects in the collision context, one 1 MB heap for the physics,
// and the scene over both (80 dynamic bodies, 220 static, one joint, one worker) in
// centimetres with gravity -980. Made once at start-up and kept for every battle.
//
// Objects of the battle collision world registered with a physics side get one body
// each here, kept by object id: fixed bodies for solid stage parts, dynamic ones for
// loose debris. Every call tolerates a missing scene and ids of 1,024 or more.
#include <cstdint>

#include "engine/math/MathTypes.h"

namespace fzgl {
class CCollisionShape;
class CCollisionWorld;
class CPhysEntity;
class CPhysScene;
}  // namespace fzgl

inline constexpr std::uint32_t kBattlePhysicsBodyIds = 1024;
// The scene's dynamic capacity is 80, of which one stays free.
inline constexpr std::uint32_t kBattlePhysicsDynamicLimit = 80;
inline constexpr std::uint32_t kBattlePhysicsBodyLimit = 300;
inline constexpr float kBattlePhysicsImmovableMass = 1.0e20f;

// False (and nothing kept) when there is no collision context or a part cannot be had.
bool CreateBattlePhysics();
void DestroyBattlePhysics();
fzgl::CPhysScene* GetBattlePhysicsScene();
fzgl::CCollisionWorld* GetBattlePhysicsWorld();
// Stores the step time; the scene steps only when it holds a body. The collision world
// is updated before, by its owner.
void StepBattlePhysics(float seconds);

// A body for the object (its tag's object id names the slot), entered into the world
// by the scene. Dynamic: mass = shape volume x density, inertia by shape; fixed: mass
// 1 and unit inertia. False when the slot is taken, the scene is full or refuses it.
bool AddBattlePhysicsBody(fzgl::CCollisionShape* object, float density, bool dynamic);
void RemoveBattlePhysicsBody(std::uint32_t id);
// Every body in id order, then the scene is cleared.
void RemoveAllBattlePhysicsBodies();
// Dynamic bodies counted against the limit.
std::uint32_t GetBattlePhysicsDynamicCount();

void SetBodyFrozen(std::uint32_t id, bool frozen);
bool IsBodyFixedOrFrozen(std::uint32_t id);
// These two change only a body that is neither fixed nor frozen.
void SetBodyMassFromDensity(std::uint32_t id, float density);
void SetBodyMass(std::uint32_t id, float mass);
// 0 without a body; kBattlePhysicsImmovableMass for a fixed or frozen one.
float GetBodyMass(std::uint32_t id);
void SetBodyCoefficientA(std::uint32_t id, float value);
float GetBodyCoefficientA(std::uint32_t id);
void SetBodyCoefficientB(std::uint32_t id, float value);
float GetBodyCoefficientB(std::uint32_t id);
void SetBodyMaterial(std::uint32_t id, float density, float a, float b);
void AddBodyVelocity(std::uint32_t id, const Vector4& velocity);
// The linear part, and the turn that moves the world point by the velocity's share
// across the lever from the centre of mass.
void AddBodyVelocityAtPoint(std::uint32_t id, const Vector4& velocity, const Vector4& point);
bool HasPhysicsBody(std::uint32_t id);
fzgl::CPhysEntity* GetPhysicsBody(std::uint32_t id);
// Out = (to - from) x (scale / divisor), w 0.
void VelocityBetweenPoints(Vector4* out, const Vector4& from, const Vector4& to, float scale, float divisor);
// Out = vector x scale x frame rate, w 0.
void PerFrameToPerSecond(Vector4* out, const Vector4& vector, float scale);

// Mass properties of shapes by their half extents (x, y, z as the collision world's
// GetObjectExtents answers them: a cylinder or capsule is (radius, half height, radius)).
float SphereVolume(float radius);
float CylinderVolume(float radius, float height);
float CapsuleVolume(float radius, float height);
float BoxVolume(const Vector4& halfExtents);
Vector4 SphereInertia(float radius, float mass);
Vector4 CylinderInertia(float radius, float height, float mass);
Vector4 CapsuleInertia(float radius, float height, float mass);
Vector4 BoxInertia(const Vector4& halfExtents, float mass);
// By shape kind; a triangle (or any unknown kind) has volume 1 and inertia (1, 1, 1).
float ShapeVolume(std::uint8_t kind, const Vector4& halfExtents);
Vector4 ShapeInertia(std::uint8_t kind, const Vector4& halfExtents, float mass);
