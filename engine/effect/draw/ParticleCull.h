#pragma once
// View culling of the quad kinds (rows 0, 1 and 2 of the element table): every live
// particle inside the view widened by its extents is offered to the collector with its
// depth key; one outside is freed when the element's life flags ask for it.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

class IEffectEngine;
class CEffectCamera;

void SharedCull(std::uint8_t* element, IEffectEngine* collector, CEffectCamera* camera);
void FreeSpriteCull(std::uint8_t* element, IEffectEngine* collector, CEffectCamera* camera);
void PlaneCull(std::uint8_t* element, IEffectEngine* collector, CEffectCamera* camera);

// A point's clip position under a row-vector matrix (the culls' test point).
struct SClip {
    float x, y, z, w;
};
inline SClip ToClip(const Matrix44& m, const float* p) {
    SClip c;
    c.x = p[0] * m.m[0][0] + p[1] * m.m[1][0] + p[2] * m.m[2][0] + p[3] * m.m[3][0];
    c.y = p[0] * m.m[0][1] + p[1] * m.m[1][1] + p[2] * m.m[2][1] + p[3] * m.m[3][1];
    c.z = p[0] * m.m[0][2] + p[1] * m.m[1][2] + p[2] * m.m[2][2] + p[3] * m.m[3][2];
    c.w = p[0] * m.m[0][3] + p[1] * m.m[1][3] + p[2] * m.m[2][3] + p[3] * m.m[3][3];
    return c;
}

// The largest depth key a plane particle gets (0x3F7FFF38).
constexpr float kPlaneDepthKeyLimit = 0.99998808f;

} // namespace fzgl
