#pragma once
// Cascaded shadows: the camera's depth range is cut into up to four slices, each with its
// own map. Cascade i covers camera depths from splitFar[i - 1] (cascade 0: cameraNear) to
// splitFar[i]. Two variants share the structure: orthographic cascades on the directional
// fit, and light-space perspective cascades on the warp. The focus loops borrow the
// set-up's cameraNear and cameraFar slice by slice and restore them before returning, so
// they run on a worker's own copy of the set-up.
#include <cstdint>

#include "engine/shadow/LspShadow.h"
#include "engine/shadow/ShadowFit.h"

namespace fzgl {

inline constexpr uint32_t kMaxCascades = 4;

struct CascadeShadowFit {
    DirectionalShadowFit cascadeRecords[kMaxCascades];
    float splitFar[kMaxCascades];
    uint32_t cascadeCount;  // at most 4
    uint32_t validMask;     // cascades that found receivers
    uint32_t hitMask;       // cascades that accepted a caster
    ShadowSetup* setup;
    Matrix44 cascadeLightViews[kMaxCascades];
};

// The records' set-up and parameters are attached to the set's own by the focus loop.
struct CascadeLspShadowFit {
    LspShadowParams params;
    LspShadowFit cascadeRecords[kMaxCascades];
    float splitFar[kMaxCascades];
    uint32_t cascadeCount;
    uint32_t validMask;
    ShadowSetup* setup;
};

// A plane such that, for a point's homogeneous cascade-0 texture coordinates q, q . plane
// is its camera depth minus splitFar[0]; then the other three splits minus splitFar[0];
// then 0.
struct CascadeSelectConstants {
    float value[8];
};

void FocusCascades(CascadeShadowFit* cascades, const OrientedBox* receivers);
// Every cascade's fit emptied as ResetLspFit does and no cascade valid; false, with
// nothing touched, when a cascade up to the count lacks its set-up or its parameters.
bool ResetLspCascades(CascadeLspShadowFit* cascades);
void FocusLspCascades(CascadeLspShadowFit* cascades, const OrientedBox* receivers);

void FitCascade(CascadeShadowFit* cascades, Matrix44* out, uint32_t index, ShadowDepthParams* depthParams);
void FitCascades(CascadeShadowFit* cascades, Matrix44 matrices[kMaxCascades], CascadeSelectConstants* constants,
                 ShadowDepthParams depthParams[kMaxCascades]);
void FitLspCascade(CascadeLspShadowFit* cascades, Matrix44* out, uint32_t index);
void FitLspCascades(CascadeLspShadowFit* cascades, Matrix44 matrices[kMaxCascades], CascadeSelectConstants* constants);

// From cascade 0's view-projection. A singular matrix leaves the constants as they were
// (false) rather than filling them with non-finite values.
bool MakeCascadeSelectConstants(const CascadeShadowFit& cascades, CascadeSelectConstants* constants,
                                const Matrix44& matrix0);
bool MakeLspCascadeSelectConstants(const CascadeLspShadowFit& cascades, CascadeSelectConstants* constants,
                                   const Matrix44& matrix0);

}  // namespace fzgl
