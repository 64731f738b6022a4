#pragma once
// The placement the actor layer asks of the AI for things dropped on the field: a
// position on ground no unit may use is moved to a cell where its area borders the
// area's first neighbour.
#include "engine/math/MathTypes.h"

#include <cstdint>

class CAlgNavGrid;

// The position itself when it lies off the field, in no area or in a level-1 area;
// else the centre of the crossing cell from the area's first neighbour into it for
// the movement class (obstacle and summary checks on, then off), or the position
// when there is none.
Vector4 SnapToAreaCrossing(const CAlgNavGrid& grid, const Vector4& position, std::uint32_t moveClass);
