#pragma once
// The transitions that move a full-body IK target (a point or an orientation) from
// where it is to where it should be without a jump: a constant deceleration away from
// the origin along a direction (or about an axis) until it stops, an S-shaped blend to
// the current target, then the target itself.
#include "engine/math/MathTypes.h"

#include <cstdint>

struct STargetTransition {
    // 0 decelerating, 1 blending, 2 holding the target.
    std::uint32_t state = 2;
    std::uint32_t stepped = 0;
    float timeStep = 0.0f;
    float elapsed = 0.0f;
    float stopTime = 0.0f;
    float blendTime = 0.0f;
    float blendDuration = 0.0f;
    float curveSpan = 0.4f;
    float curveWidth = 0.08f;
    // Positions: the direction of travel per unit of distance; rotations: the axis.
    Vector4 direction = {0.0f, 0.0f, 0.0f, 0.0f};
    // Positions: the start point; rotations: the start orientation (x, y, z, w).
    Vector4 origin = {0.0f, 0.0f, 0.0f, 1.0f};
    float initialSpeed = 0.0f;
    float deceleration = 0.0f;
    Vector4 blendStart = {0.0f, 0.0f, 0.0f, 1.0f};
};

void InitTargetTransition(STargetTransition* transition, float timeStep);
void ResetTargetTransition(STargetTransition* transition);
// The travel covers distance d and lasts 2d / u. A distance or speed of 0 (or less)
// has no deceleration to travel by: the transition blends from the origin at once.
void StartPositionTransition(STargetTransition* transition, const Vector4& origin, float speed,
                             const Vector4& direction, float distance, float blendDuration);
void StartRotationTransition(STargetTransition* transition, const Quaternion& origin, float speed,
                             const Vector4& axis, float angle, float blendDuration);
// One step; true while the transition moves (states 0 and 1), false when it holds.
bool StepPosition(STargetTransition* transition, const Vector4& target, Vector4* out);
bool StepRotation(STargetTransition* transition, const Quaternion& target, Quaternion* out);
// 0 at the start of the blend and 1 at its end; 1 for a blend of no duration.
float BlendWeight(const STargetTransition& transition);
