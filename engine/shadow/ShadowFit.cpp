/*
 * Turns a light and its receivers into shadow matrices for directional, point and spot lights, in
 * two steps with the caster tests between them. Focus builds the light view and measures the
 * receivers, clipped to the camera frustum for directional and point lights and to the lit cone
 * for spots. The projection step then combines the receiver part with what the caster tests
 * gathered and writes the view-projection and depth parameters. Both steps work on one fit record,
 * and hasCasters and hasReceivers tell the second what there is to fit.
 */
#include "engine/shadow/ShadowFit.h"

#include <cmath>

#include "engine/shadow/Hexahedron.h"
#include "engine/shadow/ShadowBounds.h"
#include "engine/shadow/ShadowMath.h"

namespace fzgl {

using namespace shadowmath;

namespace {

// The view-projection of a fit with nothing to draw: zero but [3][3].
void FitWriteEmptyProjection(Matrix44* out) {
    *out = Matrix44{};
    // Each point with w = 1 then lands on the origin, so triangles have no area and draw nothing.
    out->m[3][3] = 1.0f;
}

// Both perspective fits end the same way; only where near comes from differs. Without
// casters the map draws nothing.
void FitPerspectiveFromExtents(uint32_t hasCasters, const PerspectiveExtent& receivers, PerspectiveExtent* casters,
                               float near, Matrix44* viewProjection, const Matrix44& lightView,
                               ShadowDepthParams* depthParams, float* depthRange) {
    // Leaves the depth parameters and the depth range at their former values.
    if (!hasCasters) {
        FitWriteEmptyProjection(viewProjection);
        return;
    }
    casters->near = near;
    // Taking the smaller tangents and far keeps only what receivers and casters share, so no
    // texels go to casters that shade nothing or to receivers without a caster. Tangents 0.8 and
    // 0.5 give 0.5.
    const PerspectiveExtent e{MinF(receivers.tanX, casters->tanX), MinF(receivers.tanY, casters->tanY), near,
                              MinF(receivers.far, casters->far)};
    Matrix44 p;
    MakeShadowPerspectiveProjection(e, &p, 1.0f);
    *viewProjection = Product(lightView, p);
    *depthRange = e.far - e.near;
    // For a stored depth d, row1 taken with (0, 0, d, 1) gives 1/z, and row0 over row1 gives -z.
    // With near 1 and far 5, d = 0 gives 1 and d = 1 gives -0.8 + 1 = 0.2, which is 1/5.
    depthParams->row0 = Vector4{0, 0, 0, -1};
    depthParams->row1 = Vector4{0, 0, (e.near - e.far) / (e.near * e.far), 1.0f / e.near};
}

}  // namespace

Vector4 GetShadowUpHint(const Vector4& direction) {
    const float y = std::fabs(direction.y);
    // A unit direction within about 2.8 degrees of vertical is nearly parallel to +y, and its
    // cross product with that hint would collapse. Straight down, (0, -1, 0), therefore gets +z.
    if (y >= 0.9988079f && y <= 1.0011921f) return Vector4{0, 0, 1, 0};
    return Vector4{0, 1, 0, 0};
}

void BuildCameraFrustumBody(ConvexHexahedron* body, const ShadowSetup& setup) {
    const Vector4 forward = Normalise3(Sub3(setup.cameraTarget, setup.cameraPosition));
    Matrix44 basis;
    MakeLookToWorldMatrix(&basis, forward, setup.cameraUp, setup.cameraPosition);
    // The field of view is the full vertical angle, so half of it gives the slope; 90 degrees with
    // aspect 1.5 gives tangents 1 and 1.5.
    const float tanY = std::tan(setup.cameraFovY / 2.0f);
    BuildHexahedronFromBasis(body, basis, setup.cameraNear, setup.cameraFar, tanY * setup.cameraAspect, tanY);
    SetAllMasks(body);
}

void BuildReceiverBody(ConvexHexahedron* body, const OrientedBox& box) {
    BuildHexahedronFromOrientedBox(body, box);
    SetAllMasks(body);
}

bool ExtendBoundsByVisibleReceivers(BoundingBox* box, const OrientedBox* receivers, uint32_t count,
                                    const ConvexHexahedron& camera, const Matrix44& m) {
    bool found = false;
    for (uint32_t i = 0; i < count; ++i) {
        ConvexHexahedron body;
        BuildReceiverBody(&body, receivers[i]);
        ClipPointSet set;
        // Each receiver is clipped into an emptied set. One wholly outside the camera leaves count
        // at 0, so it neither grows the box nor counts as found.
        set.count = 0;
        IntersectHexahedra(&set, body, camera);
        ExtendBoundsByPoints(box, set.point, set.count, m);
        found |= set.count != 0;
    }
    return found;
}

bool FocusDirectionalShadow(DirectionalShadowFit* fit, Matrix44* lightView, const ShadowSetup& setup,
                            const OrientedBox* receivers) {
    // Reset ahead of the early returns, so a failed focus does not leave last frame's bounds for
    // the caster tests.
    fit->receiverBounds = kEmptyBoundingBox;
    const uint32_t count = receivers ? setup.receiverCount : 0;
    // A stabilised fit goes on without receivers so that the light view is still built.
    if (count == 0 && fit->stabilise == 0) return false;
    if (!IsUsableDirection(setup.lightDirection)) return false;
    MakeLookToViewMatrix(lightView, setup.lightDirection, GetShadowUpHint(setup.lightDirection), setup.cameraPosition);
    fit->lightWorld = RigidInverse(*lightView);
    ConvexHexahedron camera;
    BuildCameraFrustumBody(&camera, setup);
    const bool found = ExtendBoundsByVisibleReceivers(&fit->receiverBounds, receivers, count, camera, *lightView);
    if (found) fit->hasReceivers = 1;
    BoundingBox& b = fit->receiverBounds;
    // Without a visible receiver the box is still inverted. Raising max to min turns it into a box
    // of zero size, so later width and depth sums do not go negative.
    b.max = Vector4{MaxF(b.max.x, b.min.x), MaxF(b.max.y, b.min.y), MaxF(b.max.z, b.min.z), MaxF(b.max.w, b.min.w)};
    return found;
}

void FitDirectionalShadowProjection(DirectionalShadowFit* fit, Matrix44* viewProjection, Matrix44* lightView,
                                    ShadowDepthParams* depthParams, const ShadowSetup* setup) {
    if (!fit->hasCasters) {
        if (!setup) {
            FitWriteEmptyProjection(viewProjection);
            return;
        }
        // With neither casters nor receivers the camera view is used. For an affine view, w
        // becomes twice the far distance, so a point at the far distance ends up at depth 0.5.
        if (!fit->hasReceivers) {
            *viewProjection = setup->cameraView;
            viewProjection->m[3][3] = 2.0f * setup->cameraFar;
            return;
        }
    }
    BoundingBox b;
    float near, far;
    if (fit->hasCasters) {
        // Width, height and far come from the overlap, but near comes from the casters alone,
        // because a caster may stand well in front of the receivers. Receivers at depth 50 to 80
        // and casters at 10 to 60 give near 10 and far 60.
        IntersectBoundingBoxes(&b, fit->receiverBounds, fit->casterBounds);
        near = fit->casterBounds.min.z;
        far = MaxF(b.max.z, near);
    } else {
        b = fit->receiverBounds;
        near = b.min.z;
        far = b.max.z;
    }
    // Boxes that do not overlap give a zero size here, which the check before the projection turns
    // away.
    const float maxX = MaxF(b.max.x, b.min.x), maxY = MaxF(b.max.y, b.min.y);
    float width = maxX - b.min.x, height = maxY - b.min.y, depth = far - near;
    if (fit->stabilise && setup && fit->hasCasters) {
        // The map size depends only on the frustum's diameter (D / 2^k), not on how the
        // camera turns, so the texels of a still scene do not swim.
        ConvexHexahedron camera;
        BuildCameraFrustumBody(&camera, *setup);
        BoundingBox e = kEmptyBoundingBox;
        ExtendBoundsByPoints(&e, camera.corner, 8, *lightView);
        // Far comes from the camera frustum here instead of the overlap, and is kept from falling
        // before the nearest caster.
        far = MaxF(e.max.z, fit->casterBounds.min.z);
        depth = far - fit->casterBounds.min.z;
        const Vector4* c = camera.corner;
        const float d = std::sqrt(MaxF(MaxF(DistanceSquared(c[5], c[2]), DistanceSquared(c[3], c[4])),
                                       DistanceSquared(c[5], c[3])));
        // A non-finite diameter would halve forever; such a frame keeps the box's own size.
        if (std::isfinite(d)) {
            float sizeX = d, sizeY = d;
            // Halving stops at the first size no larger than twice the needed one. A diameter of
            // 100 and a width of 20 go 100, 50, 25, so the map covers 25 units and the size
            // changes only in steps of two.
            if (sizeX > 2.0f * width) {
                do sizeX /= 2.0f;
                while (sizeX > 2.0f * width);
            }
            if (sizeY > 2.0f * height) {
                do sizeY /= 2.0f;
                while (sizeY > 2.0f * height);
            }
            width = sizeX;
            height = sizeY;
        }
    }
    *lightView = Translated(*lightView, -(maxX + b.min.x) / 2.0f, -(maxY + b.min.y) / 2.0f, 0.0f);
    // Snaps the centred view to whole texels, so it must follow the centring and the final size. A
    // width of 25 over 1000 texels makes 0.025 units each, and an offset of 1.06 drops its
    // remainder of 0.01 to become 1.05.
    if (fit->stabilise && fit->resolutionX > 0 && fit->resolutionY > 0) {
        lightView->m[3][0] -= std::fmod(lightView->m[3][0], width / static_cast<float>(fit->resolutionX));
        lightView->m[3][1] -= std::fmod(lightView->m[3][1], height / static_cast<float>(fit->resolutionY));
    }
    // A zero, negative or NaN size ends the fit, as does a depth too small to change near in
    // float. The view-projection and depth parameters keep their values, though the light view has
    // already moved.
    if (!(width / 2.0f > 0.0f && height / 2.0f > 0.0f && near + depth > near)) return;
    Matrix44 p;
    if (!MakeShadowOrthoProjection(&p, width / 2.0f, height / 2.0f, near, near + depth)) return;
    *viewProjection = Product(*lightView, p);
    fit->depthRange = depth;
    far = near + depth;
    // The same pair of rows for a linear depth: row1 gives 1, and row0 gives d x (near - far) -
    // near, which is -z. With near 10 and far 30, d = 0.5 gives -20.
    depthParams->row0 = Vector4{0, 0, near - far, -near};
    depthParams->row1 = Vector4{0, 0, 0, 1};
}

bool FocusPointShadow(PointShadowFit* fit, Matrix44* lightView, const ShadowSetup& setup, const OrientedBox* receivers) {
    const uint32_t count = receivers ? setup.receiverCount : 0;
    ConvexHexahedron camera;
    BuildCameraFrustumBody(&camera, setup);
    BoundingSphere sphere{0, 0, 0, 0};
    ClipPointSet set;
    // The receivers are clipped twice. This pass only finds a centre to aim at, since the extents
    // can be measured only once the light view that depends on it exists.
    for (uint32_t i = 0; i < count; ++i) {
        ConvexHexahedron body;
        BuildReceiverBody(&body, receivers[i]);
        IntersectMaskedHexahedra(&set, body, camera);
        GrowSphereToPoints(&sphere, set.point, set.count);
    }
    const Vector4 toCentre = Sub3(Vector4{sphere.x, sphere.y, sphere.z, 0}, setup.lightPosition);
    // A light sitting on the receivers' centre has no direction to aim at.
    if (!IsUsableDirection(toCentre)) return false;
    const Vector4 forward = Normalise3(toCentre);
    Matrix44 basis;
    MakeLookToWorldMatrix(&basis, forward, GetShadowUpHint(forward), setup.lightPosition);
    *lightView = RigidInverse(basis);
    const float range = std::sqrt(setup.lightRangeSq);
    fit->lightPosition = Vector4{setup.lightPosition.x, setup.lightPosition.y, setup.lightPosition.z, 0.0f};
    fit->receiverExtent = kEmptyExtent;
    bool found = false;
    for (uint32_t i = 0; i < count; ++i) {
        ConvexHexahedron body;
        BuildReceiverBody(&body, receivers[i]);
        IntersectMaskedHexahedra(&set, body, camera);
        PerspectiveExtent t = kEmptyExtent;
        ExtendExtentByTransformedPoints(&t, set.point, set.count, *lightView);
        // A receiver that starts beyond the light's range is left out, so it cannot widen the
        // tangents.
        if (!(range > t.near)) continue;
        MergeExtents(&fit->receiverExtent, t);
        fit->hasReceivers = 1;
        found = true;
    }
    // Keeps near from falling under minNear, where perspective depth would lose its precision, and
    // far from passing the light's range.
    fit->receiverExtent.near = MaxF(fit->minNear, fit->receiverExtent.near);
    fit->receiverExtent.far = MinF(fit->receiverExtent.far, range);
    return found;
}

void FitPointShadowProjection(PointShadowFit* fit, Matrix44* viewProjection, const Matrix44& lightView,
                              ShadowDepthParams* depthParams) {
    FitPerspectiveFromExtents(fit->hasCasters, fit->receiverExtent, &fit->casterExtent,
                              MaxF(fit->receiverExtent.near, fit->minNear), viewProjection, lightView, depthParams,
                              &fit->depthRange);
}

float FocusSpotShadow(SpotShadowFit* fit, Matrix44* lightView, const ShadowSetup& setup, const OrientedBox* receivers) {
    // Returns the tangent already held and leaves the light view and the fit as they were.
    if (!IsUsableDirection(setup.lightDirection)) return fit->coneTangent;
    const uint32_t count = receivers ? setup.receiverCount : 0;
    Matrix44 basis;
    MakeLookToWorldMatrix(&basis, setup.lightDirection, GetShadowUpHint(setup.lightDirection), setup.lightPosition);
    *lightView = RigidInverse(basis);
    const float range = std::sqrt(setup.spotRangeSq);
    // The loop below needs the whole cone, so the tangent is set from the full spot angle first
    // and narrowed only at the end.
    fit->coneTangent = std::tan(setup.spotAngle);
    fit->receiverExtent = kEmptyExtent;
    BoundingBox world = kEmptyBoundingBox;
    for (uint32_t i = 0; i < count; ++i) {
        const OrientedBox r = TransformBox(receivers[i], *lightView);
        const Vector4 diagonal = Add4(Add4(r.halfAxis0, r.halfAxis1), r.halfAxis2);
        const BoundingSphere sphere{r.centre.x, r.centre.y, r.centre.z, std::sqrt(Dot3(diagonal, diagonal))};
        if (!SphereTouchesSpotCone(sphere, fit->coneTangent, range)) continue;
        Vector4 corners[8];
        MakeOrientedBoxCorners(corners, r);
        ExtendExtentByPoints(&fit->receiverExtent, corners, 8);
        BoundingBox bounds;
        // Uses the receiver in world space, not the light-space copy, because this box is later
        // clipped against a cone body built in world space.
        GetOrientedBoxBounds(&bounds, receivers[i]);
        MergeBoundingBoxes(&world, bounds);
    }
    PerspectiveExtent& e = fit->receiverExtent;
    float near = MaxF(fit->minNear, e.near);
    const float far = MinF(range, e.far);
    const float tanX = MinF(e.tanX, fit->coneTangent);
    const float tanY = MinF(fit->coneTangent, e.tanY);
    // Receivers that start past the range would put near behind far; pulling it back keeps the
    // light body from turning inside out.
    near = MinF(near, far);
    e = PerspectiveExtent{tanX, tanY, near, far};
    // Only the part of the receivers' box inside the lit cone counts.
    ConvexHexahedron light, box;
    BuildHexahedronFromBasis(&light, basis, near, far, tanX, tanY);
    SetAllMasks(&light);
    BuildHexahedronFromBox(&box, world.min, world.max);
    SetAllMasks(&box);
    ClipPointSet set;
    IntersectMaskedHexahedra(&set, box, light);
    PerspectiveExtent t = kEmptyExtent;
    ExtendExtentByTransformedPoints(&t, set.point, set.count, *lightView);
    // The clipped points can only tighten the first estimate: tangents and far may shrink and near
    // may grow. If they cross, the check below leaves hasReceivers alone.
    e.tanX = MinF(tanX, t.tanX);
    e.tanY = MinF(tanY, t.tanY);
    e.near = MaxF(near, t.near);
    e.far = MinF(far, t.far);
    if (e.far > e.near && e.tanX > 0.0f && e.tanY > 0.0f) fit->hasReceivers = 1;
    // The caster tests that follow read this tangent, so a cone larger than the lit receivers need
    // is cut down here, while the spot angle remains the upper limit.
    fit->coneTangent = std::tan(MinF(setup.spotAngle, 2.0f * std::atan(e.tanY)));
    return fit->coneTangent;
}

void FitSpotShadowProjection(SpotShadowFit* fit, Matrix44* viewProjection, const Matrix44& lightView,
                             ShadowDepthParams* depthParams) {
    FitPerspectiveFromExtents(fit->hasCasters, fit->receiverExtent, &fit->casterExtent,
                              MaxF(fit->casterExtent.near, fit->minNear), viewProjection, lightView, depthParams,
                              &fit->depthRange);
}

}  // namespace fzgl
