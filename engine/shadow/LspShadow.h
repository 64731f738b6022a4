#pragma once
// Directional shadows drawn through a light-space perspective warp: the map is rendered
// through a perspective whose axis is the view direction projected across the light, so
// texels near the camera get more of the map. Per map and frame the owner resets the
// record, decides whether the warp is on, builds the light space, focuses on the visible
// receivers, offers each candidate caster, and fits (LspShadowFit.cpp). With the view
// nearly parallel to the light the warp is off and the same record runs an ordinary
// light-view fit.
//
// Warped space: after lightView x P, the axis swap K, rows (-1, 0, 0, 0), (0, 0, -1, 0),
// (0, 1, 0, 0), (0, -0.5, 1, 1), takes (x, y, z, w) to (-x, z - 0.5 w, w - y, w): the map's
// x is the mirrored clip x, its y the perspective depth in [-0.5, 0.5], its depth 1 - y/w
// (light-space y points towards the light). warp = P x K.
#include <cstdint>

#include "engine/shadow/ShadowTypes.h"

namespace fzgl {

inline constexpr Matrix44 kLspAxisSwap = {{{-1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, -0.5f, 1, 1}}};
// The warp frustum's tanY never exceeds tan(pi / 100).
inline constexpr float kLspMaxWarpAngle = 0.03141593f;

// One per mapper or cascade set; the settings are copied in by the owner.
struct LspShadowParams {
    float cosLimitLsp, cosLimitSqrt;  // thresholds on |cos(view, light)|
    // 0, 1: refine the warp by re-centring (1 also measures receivers for the warp
    // distance); 2, 3: by re-fitting it (3 also uses the casters' depth).
    uint8_t mode;
    uint8_t autoWarpDistance;
    uint8_t lspEnabled;   // per frame
    uint8_t useSqrtRule;  // per frame
    float sinGamma;       // per frame
    Matrix44 cameraBasis;  // rows right, up, forward, position; written each frame
    // The fallback fit measures the whole frustum and snaps to texels; the uniform caster
    // tests then also track casterNearMin.
    uint8_t stabilise;
};

struct LspShadowFit {
    Matrix44 lightView, warp, lightWorld;
    BoundingBox receiverBox, receiverLightBox, casterBox;
    ConvexHexahedron cullBody;
    PerspectiveExtent warpExtent;
    Vector4 depthPlane;
    ShadowSetup* setup;
    LspShadowParams* params;
    // Accepted casters' clipped points, kept for the fit instead of clipping again. Appends
    // stop at the capacity; what did not fit is counted in casterPointsDropped.
    Vector4* casterPoints;
    uint32_t casterPointCount;
    uint32_t casterPointCapacity;
    float offsetScale, warpDistance, minWarpDistance;
    float centroidSums[5];
    uint32_t focusValid, hasCasters;
    float casterNearMin;
    uint32_t casterPointsDropped;
};

// The per-frame reset; false unless both the set-up and the parameters are attached.
// receiverLightBox is left as it was.
bool ResetLspFit(LspShadowFit* fit);
// Per frame: lspEnabled and useSqrtRule from |forward . lightDirection|; sinGamma only
// while the warp is on. Writes the unit view direction and the cosine.
void DecideLspWarp(LspShadowParams* params, const ShadowSetup& setup, Vector4* forward, float* cosine);

void SetCameraBasisAndView(Matrix44* basis, Matrix44* view, const Vector4& forward, const Vector4& up,
                           const Vector4& position);
// Light-space steps. A zero or non-finite light direction gives identity matrices, and the
// focus steps then find no receivers.
void SetLspLightSpace(LspShadowFit* fit, const Vector4& forward, float cosine);
void SetUniformLightSpace(LspShadowFit* fit, const Vector4& forward);

bool FocusLspReceivers(LspShadowFit* fit, const OrientedBox* receivers);
bool FocusUniformReceivers(LspShadowFit* fit, const OrientedBox* receivers);
// Moves the light view back from the camera so the warp frustum holds the extent E (camera
// view space), rewrites warpExtent, and returns the applied translation in offset.
void PlaceLspProjectionCentre(LspShadowFit* fit, Vector4* offset, const PerspectiveExtent& extent,
                              bool useCasterDepth);
// receiverBox in P's normalised space when called; the body is open towards the light, so
// every caster between the light and the receivers lies inside it.
void BuildLspCullBody(LspShadowFit* fit, const Matrix44& p);

bool ClipLspCaster(const LspShadowFit& fit, ClipPointSet* points, BoundingBox* bounds, const OrientedBox& box);
bool AddLspCaster(LspShadowFit* fit, const OrientedBox& box, float* depth);
bool AddLspCasterWeighted(LspShadowFit* fit, const OrientedBox& box, float* depth);
// Warp off: the caster's light-view bounds against the receivers.
bool TestUniformCaster(const LspShadowFit& fit, BoundingBox* bounds, const OrientedBox& box);

// The final projection (LspShadowFit.cpp).
void FitLspShadowProjection(LspShadowFit* fit, Matrix44* out);
void FitOrthoToBox(Matrix44* out, const BoundingBox& box, const Matrix44& m);
// How far a warped box spreads under perspective P: compares two warps without drawing.
float GetLspCasterSpread(const BoundingBox& box, const Matrix44& p);
void RecentreLspWarpOnCasters(LspShadowFit* fit, Matrix44* out);
void RefitLspWarpToCasters(LspShadowFit* fit, Matrix44* out);
// resolution: null, or four words of which the third and fourth are the map's width and
// height in texels.
void FitLspUniformFallback(LspShadowFit* fit, Matrix44* out, const uint32_t* resolution);

}  // namespace fzgl
