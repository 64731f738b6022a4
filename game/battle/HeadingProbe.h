#pragma once
// Where a unit should head: a probe choosing one of four headings round the bearing to
// a goal by a cascade of filters, a pick of the nearest point around a unit's actor
// whose direction faces the unit, and the bearings, distances and offset points between
// units and positions.
#include "engine/math/MathTypes.h"

#include <cstdint>

float GetBearing(const Vector4& from, const Vector4& to);
// 0 unless both units are active and free of the mask 0x6A.
float GetUnitBearing(std::uint32_t a, std::uint32_t b);
// Horizontal; 3.4028235e38 unless both units are active and free of the mask 0x6A.
float GetUnitDistance(std::uint32_t a, std::uint32_t b);
void PointTowardAtDistance(Vector4* out, const Vector4& from, const Vector4& to, float distance);
void OffsetAlongYaw(Vector4* out, const Vector4& position, float yaw, float distance);
// The heading of the candidate the filters leave; the current heading when several
// stay. A filter that would leave none is undone.
float ProbeHeading(const Vector4& p, const Vector4& q, float heading, std::uint8_t approach, const Vector4* point,
                   std::uint8_t noForward, std::uint8_t noBack, std::uint8_t noSides);
// Of the points around the unit's actor within the radius (the attacks on their way,
// up to 16), the nearest whose direction's yaw is within the facing tolerance of the
// bearing from it to the unit; only a unit of navigation mode 1. Writes its position,
// its direction's yaw and its flag byte.
bool PickNavPointFacingUnit(std::uint32_t slot, float radius, Vector4* position, float* yaw, std::uint8_t* flag);
