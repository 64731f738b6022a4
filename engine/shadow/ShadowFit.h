#pragma once
// Single-map shadow fitting for the three light kinds: a focus step measures, in the
// light's space, the parts of the receivers inside the camera frustum and builds the light
// view; the owner's caster test grows the caster part of the same record; the fit step
// turns both into the light's view-projection, a depth range and the constants the shaders
// reconstruct depth with. Kind 1 (directional) gets an orthographic map, kind 2 (point)
// one perspective map aimed at the visible receivers, kind 3 (spot) the spot's cone.
#include <cstdint>

#include "engine/shadow/ShadowTypes.h"

namespace fzgl {

struct DirectionalShadowFit {
    BoundingBox receiverBounds;  // light view space
    BoundingBox casterBounds;    // grown by the caster test, which also sets hasCasters
    uint32_t hasReceivers;
    uint32_t hasCasters;
    uint32_t stabilise;
    int32_t resolutionX, resolutionY;  // texels, set by the mapper
    Matrix44 lightWorld;               // rigid inverse of the light view
    float depthRange;
};

struct PointShadowFit {
    PerspectiveExtent receiverExtent, casterExtent;
    Vector4 lightPosition;  // w written 0
    float minNear;
    uint32_t hasReceivers, hasCasters;
    float depthRange;
};

struct SpotShadowFit {
    PerspectiveExtent receiverExtent, casterExtent;
    float minNear;
    float coneTangent;
    uint32_t hasReceivers, hasCasters;
    float depthRange;
};

// (0, 1, 0), or (0, 0, 1) when the unit direction is within 1.2e-3 of vertical, so the
// light's basis never comes from the cross product of two near-parallel vectors.
Vector4 GetShadowUpHint(const Vector4& direction);

// The camera of the set-up as a body (all masks on): forward from cameraPosition to
// cameraTarget, cameraNear to cameraFar, cameraFovY and cameraAspect.
void BuildCameraFrustumBody(ConvexHexahedron* body, const ShadowSetup& setup);
void BuildReceiverBody(ConvexHexahedron* body, const OrientedBox& box);
// Grows box by the parts of the receivers inside the camera body (the unmasked clip),
// carried through m; true when some part was found.
bool ExtendBoundsByVisibleReceivers(BoundingBox* box, const OrientedBox* receivers, uint32_t count,
                                    const ConvexHexahedron& camera, const Matrix44& m);

// A zero or non-finite light direction (a black or never-set light) finds no receivers,
// so no map is fitted that frame and nothing downstream sees NaN.
bool FocusDirectionalShadow(DirectionalShadowFit* fit, Matrix44* lightView, const ShadowSetup& setup,
                            const OrientedBox* receivers);
// setup may be null. A degenerate box leaves the outputs as the previous frame left them.
void FitDirectionalShadowProjection(DirectionalShadowFit* fit, Matrix44* viewProjection, Matrix44* lightView,
                                    ShadowDepthParams* depthParams, const ShadowSetup* setup);

bool FocusPointShadow(PointShadowFit* fit, Matrix44* lightView, const ShadowSetup& setup, const OrientedBox* receivers);
void FitPointShadowProjection(PointShadowFit* fit, Matrix44* viewProjection, const Matrix44& lightView,
                              ShadowDepthParams* depthParams);

// Returns the new coneTangent.
float FocusSpotShadow(SpotShadowFit* fit, Matrix44* lightView, const ShadowSetup& setup, const OrientedBox* receivers);
void FitSpotShadowProjection(SpotShadowFit* fit, Matrix44* viewProjection, const Matrix44& lightView,
                             ShadowDepthParams* depthParams);

}  // namespace fzgl
