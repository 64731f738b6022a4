/*
 * Turns the receivers and casters gathered in LspShadowFit into the final world-to-map matrix.
 * With the warp on, a second candidate warp is built from the stored caster points and compared
 * with the first by GetLspCasterSpread, and the tighter one is fitted by FitOrthoToBox; with it
 * off, an orthographic box is fitted in light view. These steps shift lightView, and some also the
 * stored points, so a record is fitted once after its casters are in and reset before it is
 * reused.
 */
#include <cmath>

#include "engine/shadow/Hexahedron.h"
#include "engine/shadow/LspShadow.h"
#include "engine/shadow/ShadowBounds.h"
#include "engine/shadow/ShadowMath.h"

namespace fzgl {

using namespace shadowmath;

namespace {

// Without casters every fit draws nothing: the camera view with [3][3] = 2 far.
bool LspFitHasCasters(const LspShadowFit& fit, Matrix44* out) {
    if (fit.hasCasters) return true;
    *out = fit.setup->cameraView;
    out->m[3][3] = 2.0f * fit.setup->cameraFar;
    return false;
}

}  // namespace

// Passes no resolution, so the fallback reached from here does not snap to texels.
void FitLspShadowProjection(LspShadowFit* fit, Matrix44* out) {
    if (!fit->params->lspEnabled) FitLspUniformFallback(fit, out, nullptr);
    else if (fit->params->mode >= 2) RefitLspWarpToCasters(fit, out);
    else RecentreLspWarpOnCasters(fit, out);
}

// box must be in the space that m leads to. For x from -0.2 to 0.6 the centre is 0.2 and the half
// width 0.4.
void FitOrthoToBox(Matrix44* out, const BoundingBox& box, const Matrix44& m) {
    const float cx = (box.min.x + box.max.x) / 2.0f, cy = (box.min.y + box.max.y) / 2.0f;
    const Matrix44 centred = Translated(m, -cx, -cy, 0.0f);
    const float halfWidth = (box.max.x - box.min.x) / 2.0f, halfHeight = (box.max.y - box.min.y) / 2.0f;
    // Written as a negated test so that a NaN extent is refused too. A flat or inverted box leaves
    // out untouched.
    if (!(halfWidth > 0.0f && halfHeight > 0.0f && box.max.z > box.min.z)) return;
    Matrix44 p;
    if (!MakeShadowOrthoProjection(&p, halfWidth, halfHeight, box.min.z, box.max.z)) return;
    *out = Product(centred, p);
}

float GetLspCasterSpread(const BoundingBox& box, const Matrix44& p) {
    // Inverts P at the box's far end: max.y + 0.5 is the depth under P, and w comes out as 1 / z
    // in light view. Dividing by w therefore scales the extents back to light-view size at that
    // depth, and the result is a squared diagonal. With m00 = 2, z = 10 and a width of 0.4, b is 2
    // in size and adds 4.
    const float w = (box.max.y + 0.5f) / p.m[3][2] - p.m[2][2] / (p.m[3][2] * p.m[2][3]);
    const float a = (box.max.z - box.min.z) / p.m[1][1] / w;
    const float b = (box.min.x - box.max.x) / p.m[0][0] / w;
    return a * a + b * b;
}

void RecentreLspWarpOnCasters(LspShadowFit* fit, Matrix44* out) {
    if (!LspFitHasCasters(*fit, out)) return;
    const float* sums = fit->centroidSums;
    if (sums[4] > 0.0f) {
        // The weighted mean leans towards near points: x = 1 at z = 2 and x = 6 at z = 4 give
        // 0.625 / 0.3125 = 2, not 3.5.
        const float cx = sums[0] / sums[4], cy = sums[1] / sums[4];
        const Matrix44 w2 = Product(TranslationMatrix(-cx, -cy, 0.0f), fit->warp);
        BoundingBox b = kEmptyBoundingBox;
        ExtendBoundsByProjectedPoints(&b, fit->casterPoints, fit->casterPointCount, w2);
        Matrix44 p;
        MakeShadowPerspectiveProjection(fit->warpExtent, &p, 1.0f);
        // The box and the light view change together or not at all, since the fit below needs them
        // to match.
        if (GetLspCasterSpread(b, p) < GetLspCasterSpread(fit->casterBox, p)) {
            fit->casterBox = b;
            fit->lightView = Translated(fit->lightView, -cx, -cy, 0.0f);
        }
    }
    FitOrthoToBox(out, fit->casterBox, Product(fit->lightView, fit->warp));
}

void RefitLspWarpToCasters(LspShadowFit* fit, Matrix44* out) {
    if (!LspFitHasCasters(*fit, out)) return;
    const ShadowSetup& s = *fit->setup;
    const LspShadowParams& params = *fit->params;
    const BoundingBox casterBox = fit->casterBox;
    const Matrix44 lightView = fit->lightView;
    Matrix44 pOld;
    MakeShadowPerspectiveProjection(fit->warpExtent, &pOld, 1.0f);
    const float spreadOld = GetLspCasterSpread(casterBox, pOld);

    const Matrix44 m = Product(fit->lightWorld, s.cameraView);
    BoundingBox source = casterBox;
    if (params.mode != 3) {
        const BoundingBox& r = fit->receiverLightBox;
        IntersectBoundingBoxes(&source, casterBox, r);
        source.min.y = r.min.y;
        source.max.y = MinF(casterBox.max.y, r.max.y);
    }
    Vector4 corners[8];
    TransformBoxCorners(corners, source.min, source.max, m);
    PerspectiveExtent e = kEmptyExtent;
    ExtendExtentByPoints(&e, corners, 8);
    const float tanY = std::tan(s.cameraFovY / 2.0f);
    // The measured corners can reach outside the camera frustum; these limits keep the new warp
    // from covering more than the camera sees.
    e.tanX = MinF(e.tanX, tanY * s.cameraAspect);
    e.tanY = MinF(e.tanY, tanY);
    e.near = MaxF(e.near, s.cameraNear);
    e.far = MinF(e.far, s.cameraFar);

    Vector4 offset = TransformRow(params.cameraBasis.Row(2), fit->lightView);
    offset.x *= fit->offsetScale;
    offset.y *= fit->offsetScale;
    offset.z *= fit->offsetScale;
    // On return offset holds the translation applied to lightView, which the loop below needs.
    PlaceLspProjectionCentre(fit, &offset, e, params.mode == 3);
    fit->warpExtent.tanY = MinF(fit->warpExtent.tanY, std::tan(kLspMaxWarpAngle));
    Matrix44 pNew;
    MakeShadowPerspectiveProjection(fit->warpExtent, &pNew, 1.0f);
    const Matrix44 w = Product(pNew, kLspAxisSwap);

    float sum = 0.0f, sumX = 0.0f, sumY = 0.0f;
    for (uint32_t i = 0; i < fit->casterPointCount; ++i) {
        Vector4& p = fit->casterPoints[i];
        // The points were stored in the earlier light view. The placement only translates, so
        // adding its shift brings them into the new one. They are overwritten, and no longer match
        // the old view if that is restored below.
        p.x += offset.x;
        p.y += offset.y;
        p.z += offset.z;
        // Weights are taken afresh because the shift changed each depth.
        const float k = 1.0f / (p.z * p.z);
        sum += k;
        sumX += p.x * k;
        sumY += p.y * k;
    }
    // No stored point (all were dropped at the capacity): no centring.
    const float cx = sum > 0.0f ? -sumX / sum : 0.0f, cy = sum > 0.0f ? -sumY / sum : 0.0f;
    const Matrix44 w2 = Product(TranslationMatrix(cx, cy, 0.0f), w);
    BoundingBox b = kEmptyBoundingBox;
    ExtendBoundsByProjectedPoints(&b, fit->casterPoints, fit->casterPointCount, w2);

    BoundingBox box;
    Matrix44 vp;
    // A tie keeps the first warp, which needs the light view from before the placement.
    if (spreadOld <= GetLspCasterSpread(b, pNew)) {
        fit->lightView = lightView;
        box = casterBox;
        vp = Product(fit->lightView, fit->warp);
    } else {
        box = b;
        vp = Product(fit->lightView, w2);
    }
    FitOrthoToBox(out, box, vp);
    fit->casterBox = casterBox;
}

void FitLspUniformFallback(LspShadowFit* fit, Matrix44* out, const uint32_t* resolution) {
    if (!LspFitHasCasters(*fit, out)) return;
    BoundingBox b;
    float near;
    if (fit->params->stabilise) {
        // The box ignores the casters in x and y, and only the near depth follows them.
        b = fit->receiverBox;
        near = fit->casterNearMin;
    } else {
        IntersectBoundingBoxes(&b, fit->receiverBox, fit->casterBox);
        // The near depth comes from the casters alone, because the intersection would cut off
        // those standing in front of the receivers.
        near = fit->casterBox.min.z;
    }
    // Boxes that do not meet give an inverted intersection; this turns it into zero width, which
    // the test before the projection refuses.
    const float maxX = MaxF(b.max.x, b.min.x), maxY = MaxF(b.max.y, b.min.y);
    const float far = MaxF(b.max.z, near);
    fit->lightView = Translated(fit->lightView, -(maxX + b.min.x) / 2.0f, -(maxY + b.min.y) / 2.0f, 0.0f);
    if (fit->params->stabilise && resolution) {
        const float texelX = (maxX - b.min.x) / static_cast<float>(resolution[2] + 2);
        const float texelY = (maxY - b.min.y) / static_cast<float>(resolution[3] + 2);
        // Rounds the shift towards zero to a whole texel, so the map's grid stays put while the
        // camera moves slightly. A width of 512 over 1022 + 2 gives 0.5, and a shift of 3.7
        // becomes 3.5.
        fit->lightView.m[3][0] -= std::fmod(fit->lightView.m[3][0], texelX);
        fit->lightView.m[3][1] -= std::fmod(fit->lightView.m[3][1], texelY);
    }
    const float halfWidth = (maxX - b.min.x) / 2.0f, halfHeight = (maxY - b.min.y) / 2.0f;
    Matrix44 p;
    // If this fails, out keeps whatever the caller had in it.
    if (halfWidth > 0.0f && halfHeight > 0.0f && far > near &&
        MakeShadowOrthoProjection(&p, halfWidth, halfHeight, near, far))
        *out = Product(fit->lightView, p);
    // Starts the nearest-caster search again for the next round.
    fit->casterNearMin = kShadowFloatMax;
}

}  // namespace fzgl
