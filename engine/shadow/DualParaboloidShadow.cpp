/*
 * Decides which half-spaces around a point light need a shadow map, which casters fall in each,
 * and what depth range the two maps share. After one initialisation, each round runs reset, focus,
 * caster tests and fit in that order. The focus sets hemisphereRange from the visible receivers,
 * and the caster test reads it; a range of 0, as left by a reset, rejects every caster. Accepted
 * casters leave their hit bits and depths in the record for the fit.
 */
#include "engine/shadow/DualParaboloidShadow.h"

#include <cmath>

#include "engine/shadow/Hexahedron.h"
#include "engine/shadow/ShadowBounds.h"
#include "engine/shadow/ShadowFit.h"
#include "engine/shadow/ShadowMath.h"

namespace fzgl {

using namespace shadowmath;

namespace {

// Keeps minNear and the light position. Depths start at (largest float, 0), so the first caster
// replaces both and a hemisphere without casters does not affect the joint range.
void ParaboloidClear(DualParaboloidShadowFit* fit) {
    fit->receiverMask = 0;
    fit->hitMask = 0;
    fit->receiverRegion = kEmptyBoundingBox;
    fit->hemisphereRange[0] = fit->hemisphereRange[1] = 0.0f;
    fit->hemisphereDepth[0] = fit->hemisphereDepth[1] = DualParaboloidDepth{kShadowFloatMax, 0.0f};
}

// The caster's world bounds relative to the light against hemisphere h; near and far are
// the box's nearest and farthest distances from the light.
bool ParaboloidHemisphereTest(const DualParaboloidShadowFit& fit, const OrientedBox& box, uint32_t h,
                              DualParaboloidDepth* depth) {
    BoundingBox b;
    GetOrientedBoxBounds(&b, box);
    const Vector4& l = fit.lightPosition;
    const float x0 = b.min.x - l.x, x1 = b.max.x - l.x, y0 = b.min.y - l.y, y1 = b.max.y - l.y;
    float z0 = b.min.z - l.z, z1 = b.max.z - l.z;
    // Mirrors z so that one set of tests serves both hemispheres: the interval -5 to -2 becomes 2
    // to 5.
    if (h == 1) {
        const float t = z0;
        z0 = -z1;
        z1 = -t;
    }
    const float range = fit.hemisphereRange[h];
    // Written as a negated conjunction so that a NaN bound is rejected.
    if (!(z1 > 0.0f && z0 < range && x0 < range && x1 > -range && y0 < range && y1 > -range)) return false;
    // An interval that spans the light's axis has distance 0 on it: x from -1 to 3 gives 0, x from
    // 2 to 5 gives 2.
    const float dx = x0 * x1 < 0.0f ? 0.0f : MinF(std::fabs(x0), std::fabs(x1));
    const float dy = y0 * y1 < 0.0f ? 0.0f : MinF(std::fabs(y0), std::fabs(y1));
    const float dz = MaxF(z0, 0.0f);
    const float near = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The box test above passes corners outside the range sphere. With range 10, a box nearest at
    // (8, 8, 0) is about 11.3 away and is dropped here.
    if (near >= range) return false;
    const float fx = MaxF(std::fabs(x0), std::fabs(x1)), fy = MaxF(std::fabs(y0), std::fabs(y1));
    *depth = DualParaboloidDepth{near, std::sqrt(fx * fx + fy * fy + z1 * z1)};
    return true;
}

bool ParaboloidAdd(DualParaboloidShadowFit* fit, const OrientedBox& box, float* depth, uint32_t h) {
    DualParaboloidDepth d;
    if (!ParaboloidHemisphereTest(*fit, box, h, &d)) return false;
    DualParaboloidDepth& kept = fit->hemisphereDepth[h];
    kept.near = MinF(d.near, kept.near);
    kept.far = MaxF(d.far, kept.far);
    fit->hitMask |= 1u << h;
    *depth = d.near;
    return true;
}

}  // namespace

void InitDualParaboloidFit(DualParaboloidShadowFit* fit) {
    ParaboloidClear(fit);
    fit->minNear = 0.001f;
    fit->lightPosition = Vector4{0, 0, 0, 1};
}

bool ResetDualParaboloidFit(DualParaboloidShadowFit* fit, const ShadowSetup& setup) {
    if (setup.lightKind != kShadowLightPoint) return false;
    ParaboloidClear(fit);
    return true;
}

// Needs a reset before each call: the region grows in world space and is then made light-relative
// in place, and the mask bits are only added.
void FocusDualParaboloidShadow(DualParaboloidShadowFit* fit, const ShadowSetup& setup, const OrientedBox* receivers) {
    fit->lightPosition = setup.lightPosition;
    const float range = std::sqrt(setup.lightRangeSq);
    ConvexHexahedron camera;
    BuildCameraFrustumBody(&camera, setup);
    const uint32_t count = receivers ? setup.receiverCount : 0;
    for (uint32_t i = 0; i < count; ++i) {
        ConvexHexahedron body;
        BuildReceiverBody(&body, receivers[i]);
        ClipPointSet set;
        IntersectMaskedHexahedra(&set, body, camera);
        GrowBoundsByPointSet(&fit->receiverRegion, set);
    }
    BoundingBox& g = fit->receiverRegion;
    const Vector4& l = fit->lightPosition;
    // Receivers beyond the light's range get no light, so the region is cut to the range on each
    // axis.
    g.min = Vector4{MaxF(g.min.x - l.x, -range), MaxF(g.min.y - l.y, -range), MaxF(g.min.z - l.z, -range), g.min.w};
    g.max = Vector4{MinF(g.max.x - l.x, range), MinF(g.max.y - l.y, range), MinF(g.max.z - l.z, range), g.max.w};
    const float ax = MaxF(std::fabs(g.min.x), std::fabs(g.max.x));
    const float ay = MaxF(std::fabs(g.min.y), std::fabs(g.max.y));
    // The hemisphere's range reaches the region's farthest corner on this side. With light range
    // 10, ax 3, ay 0 and z from -3 to 4, hemisphere 0 gets 5 and hemisphere 1 about 4.24.
    if (g.max.z > 0.0f) {
        fit->receiverMask |= 1;
        fit->hemisphereRange[0] = MinF(range, std::sqrt(ax * ax + ay * ay + g.max.z * g.max.z));
    }
    if (g.min.z < 0.0f) {
        fit->receiverMask |= 2;
        fit->hemisphereRange[1] = MinF(range, std::sqrt(ax * ax + ay * ay + g.min.z * g.min.z));
    }
}

uint32_t AddDualParaboloidCaster(DualParaboloidShadowFit* fit, const OrientedBox& box, float depths[2]) {
    uint32_t bits = 0;
    for (uint32_t h = 0; h < 2; ++h)
        if (ParaboloidAdd(fit, box, &depths[h], h)) bits |= 1u << h;
    return bits;
}

bool AddDualParaboloidCasterToHemisphere(DualParaboloidShadowFit* fit, const OrientedBox& box, float* depth,
                                         uint32_t h) {
    // h is tested first because the record holds two entries.
    return h < 2 && ParaboloidAdd(fit, box, depth, h);
}

// Runs the same test as the add but drops the depths, so the record stays unchanged.
uint32_t ProbeDualParaboloidCaster(const DualParaboloidShadowFit& fit, const OrientedBox& box) {
    uint32_t bits = 0;
    DualParaboloidDepth d;
    for (uint32_t h = 0; h < 2; ++h)
        if (ParaboloidHemisphereTest(fit, box, h, &d)) bits |= 1u << h;
    return bits;
}

void FitDualParaboloidShadow(DualParaboloidShadowFit* fit, Matrix44 views[2], Matrix44 viewProjections[2],
                             float depthRange[2], Matrix44* firstViewProjection, float distanceParams[6]) {
    const DualParaboloidDepth* hd = fit->hemisphereDepth;
    const float near0 = hd[0].near;
    // Casters beyond the farthest receiver cannot shadow it, so the range limits the far distance.
    float far0 = MinF(fit->hemisphereRange[0], hd[0].far);
    if (!(far0 > 0.0f)) far0 = 0.0f;
    const float n = MaxF(MinF(near0, hd[1].near), fit->minNear);
    // Both maps share one range: far limits 8 and 5 give 9. An accepted caster's near distance
    // lies below its limits, so the added 1 keeps f - n, a divisor below, from reaching zero.
    const float f = MaxF(far0, MinF(fit->hemisphereRange[1], hd[1].far)) + 1.0f;
    depthRange[0] = n;
    depthRange[1] = f;
    // A 45-degree field of view.
    Matrix44 p{};
    p.m[0][0] = p.m[1][1] = 1.0f / std::tan(0.3926991f);
    // Maps view z -n to depth 0 and -f to depth 1 after the divide by w, which is -z.
    p.m[2][2] = f / (n - f);
    p.m[2][3] = -1.0f;
    p.m[3][2] = n * f / (n - f);
    const Vector4& l = fit->lightPosition;
    for (uint32_t h = 0; h < 2; ++h) {
        if (!(fit->hitMask & (1u << h))) continue;
        // The projection looks along negative z, so hemisphere 0 is flipped. With the light at z
        // 5, a point at z 8 lands at -8 + 5 = -3.
        const float sz = h == 0 ? -1.0f : 1.0f;
        Matrix44 v{};
        v.m[0][0] = 1.0f;
        v.m[1][1] = 1.0f;
        v.m[2][2] = sz;
        v.Row(3) = Vector4{-l.x, -l.y, -l.z * sz, 1.0f};
        views[h] = v;
        viewProjections[h] = Product(v, p);
    }
    *firstViewProjection = viewProjections[0];
    // The last two are a scale and an offset that take distance n to 0 and f to 1: with n 1 and f
    // 5, distance 3 gives 0.75 - 0.25 = 0.5.
    const float params[6] = {l.x, l.y, l.z, l.w, 1.0f / (f - n), -n / (f - n)};
    for (int i = 0; i < 6; ++i) distanceParams[i] = params[i];
}

}  // namespace fzgl
