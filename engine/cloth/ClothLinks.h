#pragma once
// Position-level link corrections shared by the Verlet kinds: relax a link towards its
// rest length moving one point, and pull an angle back into a window about its rest
// angle by a strength.
#include "engine/math/MathTypes.h"

namespace fzgl {

// Only p moves: by k times its link's error towards q. Coincident points part along +x.
void RelaxLink(Vector4* p, const Vector4& q, float rest, float k);
// The current angle a limited to [b + lower, b + upper] by the fraction s of the way.
float LimitAngle(float a, float b, float lower, float upper, float s);

} // namespace fzgl
