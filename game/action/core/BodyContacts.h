#pragma once
// The contact handlers of the damage-collision pass that move actors: two bodies
// pushed apart by weights that decide who yields, a body against the ground or a wall
// (stepped over when low enough), an even split and a pull back to the reference
// point. They hand their results to the collision modules, which apply them in the
// next position step.
#include "engine/math/MathTypes.h"

#include <cstdint>

void PushBodiesApart(std::int32_t actorA, std::int32_t actorB, std::int32_t primitiveA, std::int32_t primitiveB,
                     const Vector4& contact);
void ResolveBodyAgainstSurface(std::int32_t actorId, std::int32_t surfaceKind, std::uint32_t surfaceObject,
                               std::uint32_t bodyObject, const Vector4& contact);
void SplitPushEvenly(std::int32_t actorA, std::int32_t actorB, const Vector4& contact);
void PullTowardReference(std::int32_t actorId, std::int32_t contactKind);

// The weights' rule alone: t = (wA - wB) / base held to [-1, 1] (its sign when base is
// 0); A receives contact x (1 - j), B contact x (-j), j = t / 2 + 1 / 2.
float ContactShareOfB(float weightA, float weightB, float base);
// A slope that is neither level nor steeper than 40 degrees.
bool IsGentleSlope(const Vector4& normal);
