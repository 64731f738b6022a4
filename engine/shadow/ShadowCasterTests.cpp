/*
 * Decides whether an oriented box can throw a shadow onto the focused receivers, and gathers the
 * accepted boxes for the later projection fit. A test moves the box into light space, checks it
 * against the receiver part of the fit, then grows the caster part and raises hasCasters. The
 * receiver part is only read, so the answer for one box does not depend on the boxes before it.
 * Focus must therefore have filled that part first.
 */
#include "engine/shadow/ShadowCasterTests.h"

#include <cmath>

#include "engine/shadow/Hexahedron.h"
#include "engine/shadow/ShadowBounds.h"
#include "engine/shadow/ShadowMath.h"

namespace fzgl {

using namespace shadowmath;

namespace {

// The caster's light-view bounds when it lies nearer than the receivers' far side and
// overlaps them strictly in x and y: a caster only touching an edge throws no shadow
// onto them.
bool DirectionalCasterBounds(const DirectionalShadowFit& fit, const OrientedBox& box, const Matrix44& lightView,
                             BoundingBox* bounds) {
    *bounds = kEmptyBoundingBox;
    // lightWorld is the rigid inverse of the light view, so its rows supply the rotation columns
    // this call needs. It has to belong to the same view as lightView.
    TransformOrientedBoxBounds(bounds, box, lightView, fit.lightWorld);
    const BoundingBox& r = fit.receiverBounds;
    // There is no matching test on the near side, because a box between the light and the
    // receivers is just what shades them.
    if (bounds->min.z >= r.max.z) return false;
    return MaxF(bounds->min.x, r.min.x) < MinF(bounds->max.x, r.max.x) &&
           MaxF(bounds->min.y, r.min.y) < MinF(bounds->max.y, r.max.y);
}

void LightViewCorners(const OrientedBox& box, const Matrix44& lightView, Vector4 corners[8]) {
    MakeOrientedBoxCorners(corners, TransformBox(box, lightView));
}

// Every corner extends the caster extent; the key is the nearest corner depth, starting
// from the receivers' far distance.
void TakePerspectiveCaster(PerspectiveExtent* casterExtent, uint32_t* hasCasters, float far,
                           const Vector4 corners[8], float* key) {
    // Starting at far caps the key: a nearest corner at 12 with far 40 gives 12.
    float k = far;
    for (int i = 0; i < 8; ++i) {
        k = MinF(k, corners[i].z);
        ExtendExtentByPoint(casterExtent, corners[i]);
    }
    *key = k;
    *hasCasters = 1;
}

}  // namespace

bool TestDirectionalCaster(DirectionalShadowFit* fit, const OrientedBox& box, float* key, const Matrix44& lightView) {
    BoundingBox bounds;
    if (!DirectionalCasterBounds(*fit, box, lightView, &bounds)) return false;
    MergeBoundingBoxes(&fit->casterBounds, bounds);
    *key = bounds.min.z;
    fit->hasCasters = 1;
    return true;
}

bool ProbeDirectionalCaster(const DirectionalShadowFit& fit, const OrientedBox& box, const Matrix44& lightView) {
    BoundingBox bounds;
    return DirectionalCasterBounds(fit, box, lightView, &bounds);
}

bool ProbePointCaster(const PointShadowFit& fit, const OrientedBox& box, const Matrix44& lightView) {
    Vector4 corners[8];
    LightViewCorners(box, lightView, corners);
    for (const Vector4& c : corners)
        if (c.z <= fit.receiverExtent.far) return true;
    return false;
}

bool TestPointCaster(PointShadowFit* fit, const OrientedBox& box, float* key, const Matrix44& lightView) {
    Vector4 corners[8];
    LightViewCorners(box, lightView, corners);
    bool reaches = false;
    for (const Vector4& c : corners) reaches = reaches || c.z <= fit->receiverExtent.far;
    if (!reaches) return false;
    TakePerspectiveCaster(&fit->casterExtent, &fit->hasCasters, fit->receiverExtent.far, corners, key);
    return true;
}

bool ProbeSpotCaster(const SpotShadowFit& fit, const OrientedBox& box, const Matrix44& lightView) {
    const OrientedBox b = TransformBox(box, lightView);
    // For half axes at right angles the sum is half the box's diagonal, so sizes 2, 3 and 6 give a
    // sphere of radius 7 that encloses the box.
    const Vector4 diagonal = Add4(Add4(b.halfAxis0, b.halfAxis1), b.halfAxis2);
    const BoundingSphere sphere{b.centre.x, b.centre.y, b.centre.z,
                                std::sqrt(Dot3(diagonal, diagonal))};
    return SphereTouchesSpotCone(sphere, fit.coneTangent, fit.receiverExtent.far);
}

bool TestSpotCaster(SpotShadowFit* fit, const OrientedBox& box, float* key, const Matrix44& lightView) {
    // Going through the probe keeps both answers the same, and a rejected box leaves the extent
    // and the key alone.
    if (!ProbeSpotCaster(*fit, box, lightView)) return false;
    Vector4 corners[8];
    LightViewCorners(box, lightView, corners);
    TakePerspectiveCaster(&fit->casterExtent, &fit->hasCasters, fit->receiverExtent.far, corners, key);
    return true;
}

}  // namespace fzgl
