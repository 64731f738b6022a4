#pragma once
// Whether a unit could go straight from A to B: the stage's line or cell walk, the
// height at B, the battle areas at both ends with the link's first (or second)
// passage byte, and the area levels.
#include "engine/math/MathTypes.h"

namespace algact {

bool IsProbeStepPassable(const Vector4& a, const Vector4& b, bool secondPassage);
// One of the eight points at the distance in x and z lies off a base area or on ground
// the stage's grid marks as none (30000 or more).
bool IsNearAreaEdge(const Vector4& point, float distance);

} // namespace algact
