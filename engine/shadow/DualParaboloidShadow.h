#pragma once
// A point light shadowed with two hemispherical maps instead of a cube. Hemisphere 0 covers
// the light-relative half-space z > 0, hemisphere 1 z < 0 (its tests run on the box with z
// mirrored). The dual-paraboloid worker owns the record: reset, focus on the visible
// receivers, caster tests per hemisphere, then the fit of two view-projections, a depth
// range and the distance normalisation.
#include <cstdint>

#include "engine/shadow/ShadowTypes.h"

namespace fzgl {

struct DualParaboloidDepth {
    float near, far;
};

struct DualParaboloidShadowFit {
    float minNear;
    BoundingBox receiverRegion;  // light-relative after the focus
    float hemisphereRange[2];    // distance up to which hemisphere h has receivers (0: none)
    DualParaboloidDepth hemisphereDepth[2];
    uint32_t receiverMask;  // bit h: receivers reach hemisphere h
    uint32_t hitMask;       // bit h: hemisphere h accepted a caster
    Vector4 lightPosition;
};

void InitDualParaboloidFit(DualParaboloidShadowFit* fit);
// False, changing nothing, unless the set-up's light is a point light.
bool ResetDualParaboloidFit(DualParaboloidShadowFit* fit, const ShadowSetup& setup);
void FocusDualParaboloidShadow(DualParaboloidShadowFit* fit, const ShadowSetup& setup, const OrientedBox* receivers);
// Both hemispheres; depths[h] is written for each accepting hemisphere. Returns the bits.
uint32_t AddDualParaboloidCaster(DualParaboloidShadowFit* fit, const OrientedBox& box, float depths[2]);
// h 0 or 1; any other h accepts nothing.
bool AddDualParaboloidCasterToHemisphere(DualParaboloidShadowFit* fit, const OrientedBox& box, float* depth,
                                         uint32_t h);
uint32_t ProbeDualParaboloidCaster(const DualParaboloidShadowFit& fit, const OrientedBox& box);
// Hemispheres without hits keep their old matrices. depthRange = (near, far).
void FitDualParaboloidShadow(DualParaboloidShadowFit* fit, Matrix44 views[2], Matrix44 viewProjections[2],
                             float depthRange[2], Matrix44* firstViewProjection, float distanceParams[6]);

}  // namespace fzgl
