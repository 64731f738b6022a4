#pragma once
// Stateless questions about positions on the battle field, asked by the AI, the
// player's command assist and the event code: field bounds and clamps, cell tests,
// angles and grid steps, the ring of neighbouring cells, a line and a circle; whether
// areas and cells let a unit pass; and the one surface height the stage's several
// height sources make. They read the battle world and ask the stage through the
// battle services; nothing here keeps a scratch value, so the AI worker and the
// stepping thread may call them at once.
#include "engine/math/MathTypes.h"

#include <cstdint>

// Inside: 0 <= x < 64000, 0 <= z < 64000 and y >= 0.
bool IsInsideBattleField(const Vector4& position);
// Each of the four components to 63999 at or above it, to 0 at or below 0.
void ClampToBattleField(Vector4* position);
void ClampToBoxXZ(Vector4* position, const Vector4& centre, float range);
void ClampCellToRange(std::uint32_t* x, std::uint32_t* z, std::uint32_t centreX, std::uint32_t centreZ,
                      std::uint32_t rangeX, std::uint32_t rangeZ);
bool IsSameFieldCell(const Vector4& a, const Vector4& b);
bool IsSameStageCell(const Vector4& a, const Vector4& b);
bool IsInStageCell(const Vector4& position, std::uint32_t x, std::uint32_t z);

// atan2(dx, dz); 0 for no horizontal difference.
float GetYawTo(const Vector4& from, const Vector4& to);
float GetYawBetweenCells(std::uint32_t x0, std::uint32_t z0, std::uint32_t x1, std::uint32_t z1);
// b - a wrapped once into (-pi, pi].
float WrapAngleDifference(float a, float b);
float AbsAngleDifference(float a, float b);
float GetPitchTo(const Vector4& from, const Vector4& to);
float GetAbsPitchTo(const Vector4& from, const Vector4& to);
// The step along the axis of the larger truncated difference (a tie goes to z).
std::int32_t GetDominantAxisStep(std::int32_t* stepX, std::int32_t* stepZ, const Vector4& from, const Vector4& to);
std::int32_t GetDominantAxisStepCells(std::int32_t* stepX, std::int32_t* stepZ, std::uint32_t x0, std::uint32_t z0,
                                      std::uint32_t x1, std::uint32_t z1);
void GetAxisStepFromYaw(std::int32_t* stepX, std::int32_t* stepZ, float yaw);
// Entry 0..36 of the ring of cell offsets by growing distance; (0, 0) outside.
std::int32_t GetRingOffset(std::int32_t* dx, std::int32_t* dz, std::int32_t index);
// 10 degrees per index, modulo range / 10; a range below 10 gives angle 0.
void GetRingPointOffset(Vector4* out, float radius, std::int32_t index, std::int32_t range, bool turnAround);

struct SFieldLine {
    float a, b, c; // a x + b z + c = 0
};
void MakeLineThroughPoint(SFieldLine* line, const Vector4& point, float yaw);
// 0, 1 or 2 points where the line meets the horizontal circle.
std::int32_t IntersectLineCircle(const SFieldLine& line, const Vector4& centre, float radius, Vector4* first,
                                 Vector4* second);

// Area links: false for areas of 160 or more, true for one area, else the link's state
// A (and B unless only A is asked) must be usable (2 or 3).
bool IsAreaLinkOpen(std::uint32_t a, std::uint32_t b, bool stateAOnly, std::uint32_t passageClass);
bool IsAreaLinkClosed(std::uint32_t a, std::uint32_t b, bool stateAOnly, std::uint32_t passageClass);
bool IsAreaWithinRouteCost(std::uint32_t a, std::uint32_t b, std::uint32_t passageClass, std::uint32_t limit);
bool IsAreaWithinRouteCostA(std::uint32_t a, std::uint32_t b, std::uint32_t passageClass, std::uint32_t limit);
bool IsAreaStepAllowed(const Vector4& from, const Vector4& to);
bool AreCellsLinked(std::uint32_t ax, std::uint32_t az, std::uint32_t bx, std::uint32_t bz, std::uint32_t passageClass,
                    bool firstArea);
float GetCellWallPenalty(std::uint32_t x, std::uint32_t z);
float GetRouteStepCost(std::uint32_t seed, std::uint32_t ax, std::uint32_t az, std::uint32_t bx, std::uint32_t bz);
// Walks the stage cells of the straight line; the step into the last cell is not
// tested. False on the first refused step (and without a stage).
bool IsStageGridLineClear(const Vector4& from, const Vector4& to);

// Whether the point `distance` ahead in the yaw direction is a drop a walker of the
// class may take: false for class 2 and where the areas' links or the cells' masks do
// not let it pass there; true where the way back is shut, or where the walker stands
// more than `distance` above the surface there. With `advance` the probe starts 100
// ahead; `IsDropAhead` always looks 200 on.
bool IsDropToward(const Vector4& position, std::uint32_t passageClass, float yaw, float distance);
bool IsDropAhead(const Vector4& position, std::uint32_t passageClass, float yaw, bool advance);
// A battle collision object on the ray of that length in the yaw direction (y kept).
bool IsRayBlockedToward(const Vector4& position, float yaw, float distance);

// 0 outside the field; else the largest of 0, the model ground, the terrain and the
// water surface where there is water.
float GetTopSurfaceHeight(const Vector4& position);
float GetFieldTerrainHeight(const Vector4& position);
std::uint32_t GetTopSurfaceHeightInt(const Vector4& position);
bool IsAreaState1(std::uint32_t area);
bool IsAreaState3(std::uint32_t area);
bool IsAreaState5(std::uint32_t area);
// 999 without an environment, while battle flag 50 is clear, or when no gimmick lies
// below.
std::uint32_t FindGimmickUnder(const Vector4& point, std::uint8_t option);
std::uint32_t FindGimmickUnderAlways(const Vector4& point);
// Where gimmick `gimmick` stands, clamped to the field, with the area under it and
// its yaw; (0, 0, 0, 1), area 160 and yaw 0 while battle flag 50 is clear or the
// gimmick is not there.
void GetGimmickPlacement(float* yaw, Vector4* position, std::uint32_t* area, std::uint32_t gimmick);

// The single height sources, each 0 outside the field and where they are not above 0.
float GetFieldModelGroundHeight(const Vector4& position);
float GetFieldWaterHeight(const Vector4& position);
// The stage models' ground is the top surface where neither the terrain nor water
// rises above it and the stage will not let a unit be placed there.
bool IsModelGroundOnTop(const Vector4& position);
// Water above both the terrain and the model ground at the point's x and z.
bool IsWaterOnTop(const Vector4& point);
bool IsWaterOnTopToward(const Vector4& position, float yaw, float distance);
// The two probes 62 either side of stage cell (x, z)'s centre along x tested for a
// closed stage attribute: both of them with requireBoth, else either.
bool TestStageCellAttribute(std::uint32_t cellX, std::uint32_t cellZ, std::int8_t requireBoth);
