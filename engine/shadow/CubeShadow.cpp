/*
 * Works out, for a light seen through six cube faces, which faces matter and what depth range each
 * needs. FocusCubeShadow clips the receivers to the camera frustum and FinishCubeRegion turns the
 * result into a light-relative region, open faces and a reach. The caster calls then test boxes
 * against those faces and widen the depth range of each face hit, and FitCubeShadowProjections
 * builds matrices from the ranges. The record must be reset before each focus, since the region
 * and the ranges are only ever merged into.
 */
#include "engine/shadow/CubeShadow.h"

#include <cmath>

#include "engine/shadow/Hexahedron.h"
#include "engine/shadow/ShadowBounds.h"
#include "engine/shadow/ShadowFit.h"
#include "engine/shadow/ShadowMath.h"

namespace fzgl {

using namespace shadowmath;

namespace {

// A caster box along one face: depth from e to f along the face direction, side ranges
// [a, b] and [c, d].
struct CubeFaceSpan {
    float e, f, a, b, c, d;
};

// Depth is measured along the face direction, so the negative faces negate and swap the ends: for
// face 1, x from -5 to -2 becomes depth 2 to 5. The side ranges keep their world signs, because
// the tests on them are symmetric about zero.
CubeFaceSpan CubeSpanOf(const BoundingBox& r, uint32_t face) {
    const Vector4 &lo = r.min, &hi = r.max;
    switch (face) {
        case 0: return {lo.x, hi.x, lo.z, hi.z, lo.y, hi.y};
        case 1: return {-hi.x, -lo.x, lo.z, hi.z, lo.y, hi.y};
        case 2: return {lo.y, hi.y, lo.x, hi.x, lo.z, hi.z};
        case 3: return {-hi.y, -lo.y, lo.x, hi.x, lo.z, hi.z};
        case 4: return {-hi.z, -lo.z, lo.x, hi.x, lo.y, hi.y};
        default: return {lo.z, hi.z, lo.x, hi.x, lo.y, hi.y};
    }
}

// The caster's world bounds relative to the light, or false when the caster lies wholly
// beyond the receivers on an axis whose face is open.
bool CubeCasterBounds(const CubeShadowFit& fit, const OrientedBox& box, BoundingBox* r) {
    GetOrientedBoxBounds(r, box);
    r->min = Sub3(r->min, fit.lightPosition);
    r->max = Sub3(r->max, fit.lightPosition);
    const BoundingBox& g = fit.receiverRegion;
    // Closed faces are skipped on purpose. With receivers at x 4 to 9 the -X face is closed, and
    // testing it would drop a caster at x 1 to 2 that stands between the light and them.
    const uint32_t m = fit.faceMask;
    if ((m & 2) && g.min.x >= r->max.x) return false;
    if ((m & 8) && g.min.y >= r->max.y) return false;
    if ((m & 16) && g.min.z >= r->max.z) return false;
    if ((m & 1) && r->min.x >= g.max.x) return false;
    if ((m & 4) && r->min.y >= g.max.y) return false;
    if ((m & 32) && r->min.z >= g.max.z) return false;
    return true;
}

// The box reaches inside the face's 45-degree side planes at its farthest depth.
bool CubeFaceAccepts(const CubeShadowFit& fit, const CubeFaceSpan& s, uint32_t face) {
    // The face's pyramid is widest at depth f, so an overlap at any smaller depth shows there too.
    // With f = 10, a side range of 8 to 12 is accepted and 12 to 15 is not.
    return (fit.faceMask & (1u << face)) && s.f > 0.0f && s.a < s.f && -s.b < s.f && s.c < s.f && -s.d < s.f;
}

uint32_t AddCasterToCubeFace(CubeShadowFit* fit, const BoundingBox& r, float* depth, uint32_t face) {
    const CubeFaceSpan s = CubeSpanOf(r, face);
    if (!CubeFaceAccepts(*fit, s, face)) return 0;
    float near = s.e;
    // Inside the pyramid depth is never less than the side distance, so a box wholly to one side
    // cannot enter before its nearer edge. With e = 1 and sides 3 to 6 the near depth rises to 3.
    // A range that spans zero has a product of zero or less and adds no limit.
    if (s.a * s.b > 0.0f) near = MaxF(near, MinF(std::fabs(s.a), std::fabs(s.b)));
    if (s.c * s.d > 0.0f) near = MaxF(near, MinF(std::fabs(s.c), std::fabs(s.d)));
    // A box around or behind the light's plane has a negative e; this lifts it to a usable near
    // depth.
    near = MaxF(near, fit->minNear);
    *depth = near;
    CubeFaceDepth& fd = fit->faceDepth[face];
    fd.near = MinF(fd.near, near);
    fd.far = MaxF(fd.far, s.f);
    fit->hitMask |= 1u << face;
    return 1u << face;
}

}  // namespace

void ResetCubeShadowFit(CubeShadowFit* fit) {
    fit->far = 0.0f;
    fit->faceMask = 0;
    fit->receiverRegion = kEmptyBoundingBox;
    // Near starts at the largest value and far at the smallest, so the first caster's minimum and
    // maximum replace both.
    for (CubeFaceDepth& d : fit->faceDepth) d = CubeFaceDepth{kShadowFloatMax, kShadowFloatMin};
    fit->hitMask = 0;
}

void FocusCubeShadow(CubeShadowFit* fit, const ShadowSetup& setup, const OrientedBox* receivers) {
    float rangeSq;
    if (setup.lightKind == kShadowLightPoint) rangeSq = setup.lightRangeSq;
    else if (setup.lightKind == kShadowLightSpot) rangeSq = setup.spotRangeSq;
    else return;
    // Set before FinishCubeRegion, which subtracts it from the world-space region gathered below.
    fit->lightPosition = setup.lightPosition;
    const float range = std::sqrt(rangeSq);
    ConvexHexahedron camera;
    BuildCameraFrustumBody(&camera, setup);
    // With no receivers, or none in view, the region stays empty and no face opens.
    const uint32_t count = receivers ? setup.receiverCount : 0;
    BoundingBox& g = fit->receiverRegion;
    for (uint32_t i = 0; i < count; ++i) {
        ConvexHexahedron body;
        BuildReceiverBody(&body, receivers[i]);
        ClipPointSet set;
        IntersectMaskedHexahedra(&set, body, camera);
        for (uint32_t k = 0; k < set.count; ++k) {
            const Vector4& p = set.point[k];
            g.min = Vector4{MinF(g.min.x, p.x), MinF(g.min.y, p.y), MinF(g.min.z, p.z), MinF(g.min.w, p.w)};
            g.max = Vector4{MaxF(g.max.x, p.x), MaxF(g.max.y, p.y), MaxF(g.max.z, p.z), MaxF(g.max.w, p.w)};
        }
    }
    FinishCubeRegion(fit, range);
}

// Call once per focus, on a world-space region; a second call would subtract the light again. With
// the light at x = 10, range 5 and a region from 7 to 30, x becomes -3 to 5: both x faces open,
// with reaches 3 and 5.
void FinishCubeRegion(CubeShadowFit* fit, float range) {
    BoundingBox& g = fit->receiverRegion;
    const Vector4& l = fit->lightPosition;
    g.min = Vector4{MaxF(g.min.x - l.x, -range), MaxF(g.min.y - l.y, -range), MaxF(g.min.z - l.z, -range), g.min.w};
    g.max = Vector4{MinF(g.max.x - l.x, range), MinF(g.max.y - l.y, range), MinF(g.max.z - l.z, range), g.max.w};
    fit->far = 0.0f;
    fit->faceMask = 0;
    const auto reach = [fit](bool open, uint32_t bit, float distance) {
        if (!open) return;
        fit->faceMask |= bit;
        fit->far = MaxF(fit->far, distance);
    };
    reach(g.min.x < 0.0f, 2, -g.min.x);
    reach(g.min.y < 0.0f, 8, -g.min.y);
    reach(g.min.z < 0.0f, 16, -g.min.z);
    reach(g.max.x > 0.0f, 1, g.max.x);
    reach(g.max.y > 0.0f, 4, g.max.y);
    reach(g.max.z > 0.0f, 32, g.max.z);
    fit->far = MinF(fit->far, range);
}

// Runs the same tests as AddCubeCaster but leaves the hit mask and the depth ranges alone.
uint32_t GetCasterCubeFaces(const CubeShadowFit& fit, const OrientedBox& box) {
    BoundingBox r;
    if (!CubeCasterBounds(fit, box, &r)) return 0;
    uint32_t faces = 0;
    for (uint32_t face = 0; face < 6; ++face)
        if (CubeFaceAccepts(fit, CubeSpanOf(r, face), face)) faces |= 1u << face;
    return faces;
}

uint32_t AddCubeCaster(CubeShadowFit* fit, const OrientedBox& box, float depths[6]) {
    BoundingBox r;
    if (!CubeCasterBounds(*fit, box, &r)) return 0;
    static constexpr uint32_t kCubeFaceOrder[6] = {0, 1, 2, 3, 5, 4};
    uint32_t faces = 0;
    // Each face writes just its own range, bit and depth entry, so the order does not affect the
    // result. Entries of refused faces keep their old values.
    for (uint32_t face : kCubeFaceOrder) faces |= AddCasterToCubeFace(fit, r, &depths[face], face);
    return faces;
}

bool AddCubeCasterToFace(CubeShadowFit* fit, const OrientedBox& box, float* depth, uint32_t face) {
    // Checked first because the face number is used as a shift and an array index.
    if (face > 5) return false;
    BoundingBox r;
    if (!CubeCasterBounds(*fit, box, &r)) return false;
    return AddCasterToCubeFace(fit, r, depth, face) != 0;
}

void FitCubeShadowProjections(CubeShadowFit* fit, Matrix44 faceMatrices[6], Matrix44* distanceMatrix,
                              float distanceParams[5]) {
    float highFar = kShadowFloatMin, lowNear = kShadowFloatMax;
    for (uint32_t i = 0; i < 6; ++i) {
        if (!(fit->hitMask & (1u << i))) continue;
        CubeFaceDepth& fd = fit->faceDepth[i];
        fd.near = MaxF(fd.near, fit->minNear);
        const float near = fd.near;
        // Casters past the receivers' reach shadow nothing visible, so the far plane stops there.
        const float far = MinF(fd.far, fit->far);
        highFar = MaxF(highFar, fd.far);
        lowNear = MinF(lowNear, near);
        Matrix44 view;
        MakeLookToViewMatrix(&view, kCubeFaceDirections[i], kCubeFaceUps[i], fit->lightPosition);
        Matrix44 p{};
        p.m[0][0] = -1.0f;
        p.m[1][1] = 1.0f;
        // Maps near to 0 and far to 1 after the divide by depth. With near 1 and far 5 the terms
        // are 1.25 and -1.25: depth 1 gives 0, and depth 5 gives (6.25 - 1.25) / 5 = 1.
        p.m[2][2] = far / (far - near);
        p.m[2][3] = 1.0f;
        p.m[3][2] = near * far / (near - far);
        faceMatrices[i] = Product(view, p);
    }
    const Vector4& l = fit->lightPosition;
    // Face depth runs along an axis, but a cube corner lies sqrt(3) times farther from the light.
    // With near 1 and far 10 the scale is 1 / (17.32 - 1), about 0.061.
    const float d = 1.0f / (std::sqrt(3.0f) * MinF(highFar, fit->far) - lowNear);
    *distanceMatrix = Matrix44{};
    distanceMatrix->m[0][0] = distanceMatrix->m[1][1] = distanceMatrix->m[2][2] = d;
    // A point's xyz becomes its offset from the light times d, and w the constant -d * lowNear.
    // The length of xyz plus w is then 0 at the nearest depth and 1 at the far corner.
    distanceMatrix->Row(3) = Vector4{-d * l.x, -d * l.y, -d * l.z, -d * lowNear};
    // The same mapping as separate terms: the offset to add, the scale and the final bias.
    const float params[5] = {-l.x, -l.y, -l.z, d, -d * lowNear};
    for (int i = 0; i < 5; ++i) distanceParams[i] = params[i];
}

}  // namespace fzgl
