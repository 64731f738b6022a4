#pragma once
// The ground and area questions actors, the AI, cameras and gimmicks ask the stage
// many times a frame. The cheap ones read the grids (the cell-grid queries live with
// the record, game/battle/ai/navigation/StageAreaGrids.h, so the AI below the stage
// asks them too); these add the area data's cells and walls, the zone table, the
// terrain and one downward ray through the battle collision world, taken only where
// the model bits say a stage object is near. While the stage world is inactive every
// query answers as without a stage. Heights lie in [0, 30000].
#include "engine/math/MathTypes.h"

#include <cstdint>

// --- extent and area kinds ---
bool IsInsideStage(const Vector4& position);
bool HasAreaHeaderFlag50();
bool IsBlockedAreaKindAt(const Vector4& position);
bool IsHardBlockedAreaKindAt(const Vector4& position);
void RevertBlockedMove(bool enabled, const Vector4& from, const Vector4& ref, Vector4* toInOut);
bool IsAreaKind11(const Vector4& position);
bool IsAreaKind12(const Vector4& position);
bool IsAreaKind14(const Vector4& position);
std::int32_t GetGroundKind(const Vector4& position, std::int32_t objectIndex, bool asKind9);

// --- the cell height grid, interpolated between linked cells ---
bool IsAreaCellValueAbove(std::uint32_t column, std::uint32_t row, std::uint32_t threshold);
float GetAreaCellValueInterpolated(const Vector4& position);

// --- heights ---
float GetTerrainHeightAndNormal(Vector4* normalOut, const Vector4& position);
float CastGroundRay(const Vector4& position, Vector4* normalOut, std::int32_t* objectOut, bool skipSpecialModels);
float GetGroundHeight(const Vector4& position, Vector4* normalOut, std::int32_t* objectOut);
float GetCeilingHeight(const Vector4& position);
// What the ground queries stood on above the terrain since the last reset, from the
// stage objects' decks: how many answers, the span of their x, the most a deck stood
// above the terrain under it and the most an answer lay off its deck's top (whole
// units). The stage's closing log line tells it: the way a unit crossed a bridge.
struct SStageDeckGround {
    std::int32_t object; // the deck's object index
    std::uint32_t answers;
    std::int32_t lowX, highX;
    std::int32_t mostAbove;
    std::int32_t mostOffTop;
};
// Decks are tallied apart (a bridge's crossing beside a sailing ship's deck), in the
// order they first answered, at most this many; answers from decks past them are
// only counted.
inline constexpr std::uint32_t kStageDecksTallied = 8;
std::uint32_t GetStageDeckGrounds(SStageDeckGround* out, std::uint32_t capacity);
std::uint32_t GetStageUntalliedDeckAnswers();
void ResetStageDeckGround();
bool GetWaterSurfaceHeight(const Vector4& position, float* heightOut);
bool CheckDeployPoint(const Vector4& position, std::int32_t* onTerrainOut, float* heightOut);
bool IsOnSpecialModel(const Vector4& position);
std::uint32_t GetStageModelCount();
// Whether the point lies on the second (lower) side of a two-level cell of the battle's
// field: a cell split by its layers, whose first side is the ground a stage model gives.
// False without a battle or off the field.
bool IsOwnZonePoint(const Vector4& position);

// --- walls ---
bool StageCollisionSweep(const Vector4& from, const Vector4& to, float radius, Vector4* positionOut, Vector4* normalOut,
                         std::uint8_t* marks);
bool StageCollisionSweepMask4(const Vector4& from, const Vector4& to, float radius, Vector4* positionOut,
                              Vector4* normalOut, std::uint8_t* marks);
bool StageCollisionSweepOneWay(const Vector4& from, const Vector4& to, float radius, Vector4* positionOut,
                               Vector4* normalOut, bool* blockedOut, std::uint8_t* marks);
bool StageCollisionRay(const Vector4& from, const Vector4& to, Vector4* hitOut, Vector4* normalOut, float tolerance);
bool StageCollisionRayMask4(const Vector4& from, const Vector4& to, Vector4* hitOut, Vector4* normalOut,
                            float tolerance);
bool StageCollisionRayOneWay(const Vector4& from, const Vector4& to, bool* blockedOut, float tolerance);

// --- zones ---
bool HasZoneBetween(std::int32_t areaFrom, std::int32_t areaTo, std::int32_t mode, bool includeKind2);
bool IsInZone(const Vector4& position);
bool IsOnZoneMarker(const Vector4& position);
std::int32_t GetZoneIndexAt(const Vector4& position);
std::int32_t GetZonePairedArea(const Vector4& position, std::int32_t area);
bool IsInZoneBetween(const Vector4& position, std::int32_t areaFrom, std::int32_t areaTo, std::int32_t mode,
                     bool includeKind2);
std::int32_t FindZoneBetweenAt(const Vector4& position, std::int32_t areaFrom, std::int32_t areaTo, std::int32_t mode,
                               bool* reversedOut);
// Entry i of part 0 (side-A cells), 1 (markers) or 2 (side-B cells) of a zone.
bool GetZonePoint(std::int32_t zone, std::uint32_t i, std::int32_t part, Vector4* posOut, float* widthOut,
                  float* depthOut, std::int32_t* orderOut);
std::int32_t LocateZonePoint(std::int32_t zone, const Vector4& point, std::int32_t* partOut, Vector4* posOut,
                             float* widthOut, float* depthOut, std::int32_t* orderOut);
// The zone queries above as the AI asks them (StageAreaGrids.h's `IStageZones`): the
// stage system installs them for its life, so that the AI's routes and the stage read
// the one zone table of the loaded area data.
class IStageZones;
const IStageZones& GetStageZoneQueries();
// The zone `a` lies in and whether going from `a` to `b` (or into `area`) runs forward
// through it (1, 0, or -1 undecided); -1 without a zone.
std::int32_t CompareZones(const Vector4& a, const Vector4& b, std::int32_t area, std::int32_t* forwardOut);
// The entry of `zone` nearest to entry `refIndex` of part `refPart` in the direction
// given, with its part and point as `GetZonePoint` gives them; -1 when none.
std::int32_t GetNearestZonePoint(std::int32_t zone, std::uint32_t refIndex, std::int32_t refPart, bool forward,
                                 std::int32_t* partOut, Vector4* posOut, float* widthOut, float* depthOut,
                                 std::int32_t* orderOut);
