#pragma once
// The AI's questions over the area graph: which area a position or cell belongs to,
// the next area towards a goal and whether it can be reached, a line walk over stage
// cells, and the searches that find a usable spot near a point or an area. Stateless;
// the navigation grid is passed where its layers are read.
#include "game/battle/ai/navigation/NavField.h"

#include <cstdint>

class CAlgNavGrid;

struct SCellAreas {
    std::uint8_t second = 160;
    std::uint8_t first = 160;
};

// The second area, and the first when the position lies in it by the split rule
// (kind 5: both).
SCellAreas GetCellAreasAt(const Vector4& position);
std::uint32_t GetAreaIndexAtPosition(const Vector4& position);
SCellAreas GetCellAreaPair(std::uint32_t cx, std::uint32_t cz);
bool IsPositionInArea(const SAlgPlace& place);
bool IsCellInArea(std::uint32_t cx, std::uint32_t cz, std::uint32_t area);
bool IsFineCellInArea(std::uint32_t x, std::uint32_t z, std::uint32_t area);
// The coarse cell of the area's centre (area 160 and above: area 0).
SFieldCellPos GetAreaCentreCell(std::uint32_t area);

bool AreasLinked(std::uint32_t a, std::uint32_t b, std::uint32_t moveClass);
bool IsConnectorLink(std::uint32_t a, std::uint32_t b, std::uint32_t moveClass);
// 160 for none.
std::uint32_t NextAreaToward(std::uint32_t from, std::uint32_t to, bool forceCompute, std::uint32_t moveClass);
bool IsAreaReachable(std::uint32_t a, std::uint32_t b, std::uint32_t moveClass);
// Along the route from A to B: a step without a next area, or an area held by the
// side other than battle side `side` (0 or 1).
bool IsRouteHeldByOtherSide(std::uint32_t a, std::uint32_t b, std::uint32_t side, std::uint32_t moveClass);
// The walk over 250-unit stage cells from A to B, at most 100 steps.
bool IsCellLineWalkable(std::uint32_t ax, std::uint32_t az, std::uint32_t bx, std::uint32_t bz);
bool IsCellLineWalkableAt(const Vector4& a, const Vector4& b);

bool FindNearbyGroundPosition(const Vector4& position, Vector4* out);
bool FindNearestAreaCentre(const Vector4& position, Vector4* out);
bool FindNearestReachableArea(std::uint32_t from, std::uint32_t moveClass, SAlgPlace* out);
bool FindNearestLevelOneAreaTo(std::uint32_t target, std::uint32_t moveClass, SAlgPlace* out);
bool FindFlatCellInSpecialArea(const CAlgNavGrid& grid, std::uint32_t cx, std::uint32_t cz, SFieldCellPos* out);
bool FindFlatCellOutsideSpecialArea(const CAlgNavGrid& grid, std::uint32_t cx, std::uint32_t cz, SFieldCellPos* out);
bool FindPositionInSpecialArea(const CAlgNavGrid& grid, const SAlgPlace& place, SAlgPlace* out);
bool FindPositionOutsideSpecialArea(const CAlgNavGrid& grid, const SAlgPlace& place, SAlgPlace* out);
// A standing place for a unit of the class in or beside the record's area; the
// record and false when none.
bool FindStandablePosition(const CAlgNavGrid& grid, const SAlgPlace& place, bool strict, std::uint32_t moveClass,
                           SAlgPlace* out);
Vector4 RandomPointInArea(const SAlgPlace& place, std::int32_t range);
// Battle point i (0..63) is the battle's spawn point i: set up (its own index, not the
// reset -1) and active (state 1). False without a battle.
bool IsBattlePointActive(std::uint32_t i);
