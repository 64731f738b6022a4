#pragma once
// Keeps the camera out of the field's geometry: after a module has written its points
// and before the view is committed, the eye is pulled in front of walls and models
// between it and the look-at point, held under the ceiling above it and moved forward
// when a wall cuts the near plane; the normal camera's assist then turns it slowly
// behind a player walking away from it toward a wall.
#include "engine/math/MathTypes.h"
#include "game/action/core/CollisionObjectVisitor.h"

#include <cstdint>

class CViewModuleBase;

// What the camera asks of the stage (the stage sits above the renderer and installs
// these while its world is active; uninstalled, nothing is hit and the ceiling is the
// top of the world).
struct SCameraStageQueries {
    bool (*rayMask4)(const Vector4& from, const Vector4& to, Vector4* hit, Vector4* normal, float tolerance) = nullptr;
    bool (*rayOneWay)(const Vector4& from, const Vector4& to, bool* blocked, float tolerance) = nullptr;
    bool (*sweepMask4)(const Vector4& from, const Vector4& to, float radius, Vector4* position, Vector4* normal) = nullptr;
    float (*groundHeight)(const Vector4& position) = nullptr;
    float (*terrainHeight)(const Vector4& position) = nullptr;
    float (*ceilingHeight)(const Vector4& position) = nullptr;
    bool (*waterSurfaceHeight)(const Vector4& position, float* height) = nullptr;
    std::uint32_t (*stageModelCount)() = nullptr;
    // The stage model's data enables camera collision (its camera-collision byte above 0).
    bool (*stageModelCameraCollision)(std::uint32_t model) = nullptr;
    bool (*worldActive)() = nullptr;
};
void SetCameraStageQueries(const SCameraStageQueries& queries);
const SCameraStageQueries& GetCameraStageQueries();

// The query wrappers: false, 0 or the top of the world while the stage is inactive; a
// hit moved back toward the ray's start by a radius above 0.
bool CameraCollisionRay(const Vector4& from, const Vector4& to, Vector4* hit, float radius);
bool CameraStageRayMask4(const Vector4& from, const Vector4& to, Vector4* hit, Vector4* normal, float radius);
bool CameraStageRayOneWay(const Vector4& from, const Vector4& to);
bool CameraStageSweepMask4(const Vector4& from, const Vector4& to, float radius, Vector4* position);
float CameraTerrainHeight(const Vector4& position);
float CameraGroundHeight(const Vector4& position);
bool CameraWaterSurfaceHeight(const Vector4& position, float* height);
float CameraCeilingHeight(const Vector4& position);

// The eye `b` one unit in front of the first obstacle between the target `a` and it
// (lowered: first tested 30 units lower, so the eye clears low ledges).
void PushEyeOutOfGeometry(const Vector4& a, Vector4* b, std::uint8_t lowered);
// The correction of the modules of types 0, 1, 8, 10 and 11 on their view.
void CorrectCameraCollision(CViewModuleBase& module);
// The normal camera's assist turn, at most 0.8 degrees a step for four steps.
void StepCameraAssist(CViewModuleBase& module);
