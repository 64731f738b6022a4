#pragma once
// Whether a unit could go straight from A to B: the stage's line or cell walk, the
// height at B, the battle areas at both ends with the link's first (or second)
// passage byte, and the area levels.
#include "engine/math/MathTypes.h"

namespace algact {

bool IsProbeStepPassable(const Vector4& a, const Vector4& b, bool secondPassage);

} // namespace algact
