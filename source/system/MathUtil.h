#pragma once
// Small vector helpers shared by actions, effects, the camera and the world map:
// points around a centre, rotation about a pivot, splines, segment weights and the
// fixed world placement of the world-map stages. Vectors are the engine's 4-float
// vectors; angles are radians unless stated.
#include <cstdint>

struct Vector4;

void PointOnCircleXZ(Vector4* out, const Vector4* centre, float angle, float radius); // w = 1
void PointOnCircleXZ3(Vector4* out, const Vector4* centre, float angle, float radius); // w untouched
void PointOnCircle2D(float* outX, float* outZ, float centreX, float centreZ, float angle, float radius);
// from + the unit direction to `to` x distance; from itself when the two coincide.
void MoveTowards(Vector4* out, const Vector4* from, const Vector4* to, float distance);
void LerpVec3(Vector4* out, const Vector4* a, const Vector4* b, float t);
// Pitch 0 when the points coincide.
void PitchYawBetween(float* pitch, float* yaw, const Vector4* a, const Vector4* b);

void RotatePointAbout(Vector4* out, const Vector4* point, const Vector4* pivot, const Vector4* angles);
void RotatePointAboutY(Vector4* out, const Vector4* point, const Vector4* pivot, float yaw);
// Applies the angles in the frame that faces the point from the pivot.
void RotatePointInFacing(Vector4* out, const Vector4* point, const Vector4* pivot, const Vector4* angles);
void RotatePointInYawFrame(Vector4* out, const Vector4* point, const Vector4* pivot, const Vector4* angles, float yaw);

// A random point between the two radii, within `spread` degrees around the circle's
// 90-degree direction (-1 for the whole circle); draws two numbers from the game's
// random sequence.
void RandomPointAroundXY(Vector4* out, const Vector4* centre, float yaw, float minimumRadius, float maximumRadius,
                         float spread);
void RandomPointAroundXZ(Vector4* out, const Vector4* centre, const Vector4* angles, float minimumRadius,
                         float maximumRadius, float spread);

void CatmullRomPoint(Vector4* out, const Vector4* p0, const Vector4* p1, const Vector4* p2, const Vector4* p3,
                     float t);
void QuadraticBezierPoint(Vector4* out, const Vector4* p0, const Vector4* p1, const Vector4* p2, float t);
// weights[i] = share of segment i (points i to i + 1) in the path's length; the
// weights sum to exactly 1, and are equal when the path has no length.
void SegmentLengthWeights(float* weights, const Vector4* points, std::int32_t count);

bool HasStageWorldOrigin(std::int32_t stageId);
Vector4* GetStageWorldOrigin(Vector4* out, std::int32_t stageId);
Vector4* GetWorldMapEyeBase(Vector4* out);
Vector4* GetWorldMapTargetBase(Vector4* out);
float GetWorldMapFieldOfView();
