#pragma once
// The caster tests of the single-map light kinds. One set of functions serves both the
// channel workers (on their own fit records) and a mapper fitting on the recording thread
// (on its own), so a caster accepted one way is accepted the other and keyed the same.
// A test grows the fit's caster part and writes the caster's nearest light-space depth
// as its sort key; a probe answers the same question and changes nothing.
#include "engine/shadow/ShadowFit.h"

namespace fzgl {

bool TestDirectionalCaster(DirectionalShadowFit* fit, const OrientedBox& box, float* key, const Matrix44& lightView);
bool TestPointCaster(PointShadowFit* fit, const OrientedBox& box, float* key, const Matrix44& lightView);
bool ProbeSpotCaster(const SpotShadowFit& fit, const OrientedBox& box, const Matrix44& lightView);
bool TestSpotCaster(SpotShadowFit* fit, const OrientedBox& box, float* key, const Matrix44& lightView);

bool ProbeDirectionalCaster(const DirectionalShadowFit& fit, const OrientedBox& box, const Matrix44& lightView);
bool ProbePointCaster(const PointShadowFit& fit, const OrientedBox& box, const Matrix44& lightView);

}  // namespace fzgl
