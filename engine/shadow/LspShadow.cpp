/*
 * Builds the light view and perspective warp of one shadow map, then clips and culls candidate
 * casters against the visible receivers, keeping the results in LspShadowFit. ResetLspFit comes
 * first, and DecideLspWarp settles whether the warped or the uniform light space, focus step and
 * caster test apply. Focusing has to precede the caster calls: it writes receiverBox and, on the
 * warped path, also moves lightView and writes warp and cullBody, which they read. On the warped
 * path receiverBox and casterBox end up in warped space while stored caster points stay in light
 * view; on the uniform path receiverBox is in light view.
 */
#include "engine/shadow/LspShadow.h"

#include <cmath>

#include "engine/shadow/Hexahedron.h"
#include "engine/shadow/ShadowBounds.h"
#include "engine/shadow/ShadowFit.h"
#include "engine/shadow/ShadowMath.h"

namespace fzgl {

using namespace shadowmath;

namespace {

// Reads params->cameraBasis, so one of the light-space steps must have run for this frame first.
void LspCameraBody(ConvexHexahedron* body, const LspShadowFit& fit) {
    const ShadowSetup& s = *fit.setup;
    const float tanY = std::tan(s.cameraFovY / 2.0f);
    BuildHexahedronFromBasis(body, fit.params->cameraBasis, s.cameraNear, s.cameraFar, tanY * s.cameraAspect, tanY);
    // The builder leaves the masks alone, and the masked intersections read them.
    SetAllMasks(body);
}

// A black light has no space of its own: identity matrices keep every later product finite.
bool LspLightUsable(LspShadowFit* fit) {
    if (IsUsableDirection(fit->setup->lightDirection)) return true;
    Matrix44Identity(&fit->lightView);
    Matrix44Identity(&fit->lightWorld);
    fit->depthPlane = Vector4{0, 0, 0, 0};
    return false;
}

// Clips once and keeps the light-view points, so the fit can project them again under another
// warp. depth receives the warped depth nearest the light and is written only on acceptance. The
// bounds come from the full clipped set, so casterBox also covers points that found no room.
bool LspAddClipped(LspShadowFit* fit, const OrientedBox& box, float* depth, bool weighted) {
    ClipPointSet points;
    BoundingBox bounds;
    if (!ClipLspCaster(*fit, &points, &bounds, box)) return false;
    // Without a buffer the capacity is 0 and each point is counted as dropped.
    const uint32_t capacity = fit->casterPoints ? fit->casterPointCapacity : 0;
    for (uint32_t i = 0; i < points.count; ++i) {
        const Vector4& p = points.point[i];
        if (fit->casterPointCount >= capacity) {
            ++fit->casterPointsDropped;
            continue;
        }
        fit->casterPoints[fit->casterPointCount++] = p;
        if (weighted) {
            // Weight falls with the square of the light-view depth: z = 2 gives 0.25 and z = 4
            // gives 0.0625, so the nearer point counts four times as much. Dropped points never
            // get here and leave the sums alone.
            const float w = 1.0f / (p.z * p.z);
            fit->centroidSums[0] += p.x * w;
            fit->centroidSums[1] += p.y * w;
            fit->centroidSums[3] += w;
            fit->centroidSums[4] += w;
        }
    }
    MergeBoundingBoxes(&fit->casterBox, bounds);
    *depth = bounds.min.z;
    fit->hasCasters = 1;
    return true;
}

// Depth rejects only casters lying wholly beyond the receivers. One nearer the light passes, since
// its shadow can still reach them: caster depth 0.2 to 0.3 against receivers at 0.6 to 0.9 is
// kept. Boxes that merely touch in x or y do not overlap.
bool LspOverlapsReceivers(const BoundingBox& b, const BoundingBox& r) {
    if (b.min.z >= r.max.z) return false;
    return MaxF(b.min.x, r.min.x) < MinF(b.max.x, r.max.x) && MaxF(b.min.y, r.min.y) < MinF(b.max.y, r.max.y);
}

}  // namespace

bool ResetLspFit(LspShadowFit* fit) {
    if (!fit->setup || !fit->params) return false;
    fit->receiverBox = kEmptyBoundingBox;
    fit->casterBox = kEmptyBoundingBox;
    for (float& s : fit->centroidSums) s = 0.0f;
    fit->focusValid = 0;
    fit->hasCasters = 0;
    fit->casterPointCount = 0;
    fit->casterPointsDropped = 0;
    // Starts at the maximum so that the first caster depth compared with it replaces it.
    fit->casterNearMin = kShadowFloatMax;
    return true;
}

void DecideLspWarp(LspShadowParams* params, const ShadowSetup& setup, Vector4* forward, float* cosine) {
    *forward = Normalise3(Sub3(setup.cameraTarget, setup.cameraPosition));
    // This is a cosine only if lightDirection has unit length.
    const float c = Dot3(*forward, setup.lightDirection);
    params->lspEnabled = params->cosLimitLsp > std::fabs(c);
    params->useSqrtRule = params->cosLimitSqrt > std::fabs(c);
    // For c = 0.6 this gives 0.8. PlaceLspProjectionCentre divides by it under the square-root
    // rule, so it must not reach 0.
    if (params->lspEnabled) params->sinGamma = std::sqrt(1.0f - c * c);
    *cosine = c;
}

void SetCameraBasisAndView(Matrix44* basis, Matrix44* view, const Vector4& forward, const Vector4& up,
                           const Vector4& position) {
    MakeLookToWorldMatrix(basis, forward, up, position);
    *view = RigidInverse(*basis);
}

void SetLspLightSpace(LspShadowFit* fit, const Vector4& forward, float cosine) {
    ShadowSetup& s = *fit->setup;
    // Done before the light check, so the camera matrices are valid even when the light is
    // unusable.
    SetCameraBasisAndView(&fit->params->cameraBasis, &s.cameraView, forward, s.cameraUp, s.cameraPosition);
    if (!LspLightUsable(fit)) return;
    const Vector4& l = s.lightDirection;
    // Removes the part of the view direction that runs along the light. With forward (0, 0, 1),
    // light (0, -0.6, 0.8) and cosine 0.8 the difference is (0, 0.48, 0.36), which normalises to
    // (0, 0.8, 0.6), perpendicular to the light.
    const Vector4 z = Normalise3(Vector4{forward.x - cosine * l.x, forward.y - cosine * l.y, forward.z - cosine * l.z, 0});
    MakeLookToViewMatrix(&fit->lightView, z, Vector4{-l.x, -l.y, -l.z, 0}, s.cameraPosition);
    fit->lightWorld = RigidInverse(fit->lightView);
    const Vector4& axis = fit->lightWorld.Row(2);
    // The plane through the light view's origin across its z axis, so its distance for a world
    // point equals light-view z at this stage.
    fit->depthPlane = Vector4{axis.x, axis.y, axis.z, -Dot3(axis, fit->lightWorld.Row(3))};
}

void SetUniformLightSpace(LspShadowFit* fit, const Vector4& forward) {
    ShadowSetup& s = *fit->setup;
    MakeLookToWorldMatrix(&fit->params->cameraBasis, forward, s.cameraUp, s.cameraPosition);
    MakeLookToViewMatrix(&s.cameraView, forward, s.cameraUp, s.cameraPosition);
    if (!LspLightUsable(fit)) return;
    // Here z itself runs along the light, unlike the warped light space, where the light runs
    // along -y.
    MakeLookToViewMatrix(&fit->lightView, s.lightDirection, GetShadowUpHint(s.lightDirection), s.cameraPosition);
    fit->lightWorld = RigidInverse(fit->lightView);
}

bool FocusUniformReceivers(LspShadowFit* fit, const OrientedBox* receivers) {
    ConvexHexahedron camera;
    LspCameraBody(&camera, *fit);
    fit->receiverBox = kEmptyBoundingBox;
    if (!IsUsableDirection(fit->setup->lightDirection)) return false;
    if (fit->params->stabilise) {
        // Bounding the camera's own corners keeps the box independent of which receivers are
        // present.
        ExtendBoundsByPoints(&fit->receiverBox, camera.corner, 8, fit->lightView);
    } else {
        const uint32_t count = receivers ? fit->setup->receiverCount : 0;
        if (count == 0) return false;
        if (!ExtendBoundsByVisibleReceivers(&fit->receiverBox, receivers, count, camera, fit->lightView)) return false;
    }
    fit->focusValid = 1;
    return true;
}

bool FocusLspReceivers(LspShadowFit* fit, const OrientedBox* receivers) {
    const ShadowSetup& s = *fit->setup;
    const LspShadowParams& params = *fit->params;
    Vector4 offset = TransformRow(params.cameraBasis.Row(2), fit->lightView);
    offset.x *= fit->offsetScale;
    offset.y *= fit->offsetScale;
    offset.z *= fit->offsetScale;
    const float tanY = std::tan(s.cameraFovY / 2.0f);
    PerspectiveExtent e{tanY * s.cameraAspect, tanY, s.cameraNear, s.cameraFar};
    ConvexHexahedron camera;
    LspCameraBody(&camera, *fit);
    const uint32_t count = receivers ? s.receiverCount : 0;
    const bool usable = IsUsableDirection(s.lightDirection);
    bool found = false;
    ClipPointSet set;
    // Mode 1 shrinks the extent from the whole camera frustum to the visible parts of the
    // receivers, measured in camera view space.
    if (params.mode == 1) {
        e = kEmptyExtent;
        for (uint32_t i = 0; i < count; ++i) {
            ConvexHexahedron body;
            BuildReceiverBody(&body, receivers[i]);
            IntersectMaskedHexahedra(&set, body, camera);
            ExtendExtentByTransformedPoints(&e, set.point, set.count, s.cameraView);
            found |= set.count != 0;
        }
    }
    PlaceLspProjectionCentre(fit, &offset, e, false);
    // The placement has just rewritten warpExtent, so the limit has to be applied after it and
    // before the matrix is made.
    fit->warpExtent.tanY = MinF(fit->warpExtent.tanY, std::tan(kLspMaxWarpAngle));
    Matrix44 p;
    MakeShadowPerspectiveProjection(fit->warpExtent, &p, 1.0f);
    fit->warp = Product(p, kLspAxisSwap);
    // Uses lightView as the placement moved it; taken earlier, the receivers would be measured
    // from the wrong centre. It stops at P, without the axis swap, because BuildLspCullBody
    // expects that space.
    const Matrix44 q = Product(fit->lightView, p);
    fit->receiverBox = kEmptyBoundingBox;
    if (params.mode >= 2) fit->receiverLightBox = kEmptyBoundingBox;
    for (uint32_t i = 0; i < count; ++i) {
        ConvexHexahedron body;
        BuildReceiverBody(&body, receivers[i]);
        if (params.mode < 2) {
            // IntersectHexahedra appends, so a stale count would carry the previous receiver's
            // points along.
            set.count = 0;
            IntersectHexahedra(&set, body, camera);
        } else {
            IntersectMaskedHexahedra(&set, body, camera);
            ExtendBoundsByPoints(&fit->receiverLightBox, set.point, set.count, fit->lightView);
        }
        ExtendBoundsByProjectedPoints(&fit->receiverBox, set.point, set.count, q);
        found |= set.count != 0;
    }
    // With an unusable light the matrices are identities, and points found under them do not
    // count.
    found = found && usable;
    if (found) fit->focusValid = 1;
    BuildLspCullBody(fit, p);
    return found;
}

void PlaceLspProjectionCentre(LspShadowFit* fit, Vector4* offset, const PerspectiveExtent& extent,
                              bool useCasterDepth) {
    LspShadowParams& params = *fit->params;
    Matrix44 m = Product(params.cameraBasis, fit->lightView);
    Vector4 corners[8];
    MakeViewFrustumCorners(extent, corners);
    BoundingBox light = kEmptyBoundingBox;
    ExtendBoundsByPoints(&light, corners, 8, m);
    float minZ = light.min.z;
    if (useCasterDepth) minZ = MinF(minZ, fit->casterBox.min.z);
    // For near 1, far 100 and sinGamma 0.5 the square-root rule gives (10 + 1) / 0.5 = 22; the
    // other rule, over a light-space depth of 80, gives 80 * 0.5 + 1 = 41. When this is off, the
    // stored warpDistance stands.
    if (params.autoWarpDistance) {
        fit->warpDistance = params.useSqrtRule ? (std::sqrt(extent.near * extent.far) + extent.near) / params.sinGamma
                                               : (light.max.z - minZ) * params.sinGamma + extent.near;
    }
    // Shifts the nearest depth onto the chosen distance: minZ = -5 with distance 22 gives d = 27,
    // and -5 + 27 = 22.
    const float d = MaxF(fit->minWarpDistance, fit->warpDistance) - minZ;
    const Vector4 t{-offset->x, -offset->y, d, 0.0f};
    fit->lightView = Translated(fit->lightView, t.x, t.y, t.z);
    *offset = t;
    // m gets the same shift as lightView, so the corners are measured again from the new centre.
    m = Translated(m, t.x, t.y, t.z);
    fit->warpExtent = kEmptyExtent;
    ExtendExtentByTransformedPoints(&fit->warpExtent, corners, 8, m);
    if (!useCasterDepth) {
        fit->depthPlane.w -= d;
    } else {
        const float near0 = fit->warpExtent.near;
        fit->warpExtent.near = MinF(near0, d + fit->casterBox.min.z);
        fit->depthPlane.w -= d + (fit->warpExtent.near - near0);
    }
}

void BuildLspCullBody(LspShadowFit* fit, const Matrix44& p) {
    // P is a perspective matrix, so its inverse is written directly.
    Matrix44 inverse{};
    // With row vectors P gives z' = z * m22 + m32 and w' = z * m23. Solving gives z = w' / m23 and
    // w = z' / m32 - w' * m22 / (m23 * m32), which are the entries below.
    inverse.m[0][0] = 1.0f / p.m[0][0];
    inverse.m[1][1] = 1.0f / p.m[1][1];
    inverse.m[2][3] = 1.0f / p.m[3][2];
    inverse.m[3][2] = 1.0f / p.m[2][3];
    inverse.m[3][3] = -(p.m[2][2] / (p.m[2][3] * p.m[3][2]));
    Matrix44 transpose;
    Matrix44Transpose(&transpose, &p);
    // Corners go back through the inverse, planes through the transpose. This must read
    // receiverBox before the end of the method replaces it with its warped form.
    BuildHexahedronFromMappedBox(&fit->cullBody, fit->receiverBox.min, fit->receiverBox.max, inverse, transpose);
    // 55 is 63 - 8, which disables plane 3, the face over corners 2, 3, 6 and 7. The four edges
    // leading to those corners stay enabled and are clipped as rays.
    SetHexahedronPlaneMask(&fit->cullBody, 55);
    OrientedBox swapped;
    // The swap takes (0.25, 0.2, 0.75) to (-0.25, 0.25, 0.8). The result is then cut to the map in
    // x and y, while its depth range is kept.
    MakeOrientedBoxFromBoxAndMatrix(&swapped, fit->receiverBox.min, fit->receiverBox.max, kLspAxisSwap);
    BoundingBox warped;
    GetOrientedBoxBounds(&warped, swapped);
    const BoundingBox map{{-1.0f, -0.5f, warped.min.z, 1.0f}, {1.0f, 0.5f, warped.max.z, 1.0f}};
    IntersectBoundingBoxes(&fit->receiverBox, warped, map);
}

bool ClipLspCaster(const LspShadowFit& fit, ClipPointSet* points, BoundingBox* bounds, const OrientedBox& box) {
    *bounds = kEmptyBoundingBox;
    points->count = 0;
    ConvexHexahedron body;
    BuildReceiverBody(&body, TransformBox(box, fit.lightView));
    // Both bodies are in the moved light view. Clipping precedes the projection, so the bounds
    // cover only the part that can shadow the receivers.
    IntersectMaskedHexahedra(points, body, fit.cullBody);
    if (points->count == 0) return false;
    ExtendBoundsByProjectedPoints(bounds, points->point, points->count, fit.warp);
    return LspOverlapsReceivers(*bounds, fit.receiverBox);
}

// Leaves centroidSums at zero, so RecentreLspWarpOnCasters skips its re-centring.
bool AddLspCaster(LspShadowFit* fit, const OrientedBox& box, float* depth) {
    return LspAddClipped(fit, box, depth, false);
}

bool AddLspCasterWeighted(LspShadowFit* fit, const OrientedBox& box, float* depth) {
    return LspAddClipped(fit, box, depth, true);
}

// The record is const, so an accepted caster changes neither casterBox nor hasCasters, which
// FitLspUniformFallback reads.
bool TestUniformCaster(const LspShadowFit& fit, BoundingBox* bounds, const OrientedBox& box) {
    TransformOrientedBoxBounds(bounds, box, fit.lightView, fit.lightWorld);
    return LspOverlapsReceivers(*bounds, fit.receiverBox);
}

}  // namespace fzgl
