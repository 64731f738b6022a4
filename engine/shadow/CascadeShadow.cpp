/*
 * Splits the camera's depth range into slices and fits a directional shadow projection to each, in
 * a plain and a warped form. The focus functions run the slices through one shared set-up,
 * changing its near and far for the time of each step, and mark the usable cascades in the valid
 * mask. The fit functions come after: they turn the focused records into matrices and derive from
 * matrix 0 the constants that tell the slices apart.
 */
#include "engine/shadow/CascadeShadow.h"

#include <cmath>

#include "engine/shadow/ShadowBounds.h"
#include "engine/shadow/ShadowMath.h"

namespace fzgl {

using namespace shadowmath;

namespace {

uint32_t CascadeCountOf(uint32_t count) { return count < kMaxCascades ? count : kMaxCascades; }

// Runs step(i) with the set-up's near and far set to slice i, then puts them back.
template <typename Step>
void CascadeSliceLoop(ShadowSetup* setup, const float* splitFar, uint32_t count, Step step) {
    // The slices meet without gaps: near 0.1 and splits 10, 30 and 100 give 0.1 to 10, 10 to 30
    // and 30 to 100. A step that returns early skips only its own slice.
    const float savedNear = setup->cameraNear, savedFar = setup->cameraFar;
    float near = savedNear;
    for (uint32_t i = 0; i < CascadeCountOf(count); ++i) {
        setup->cameraNear = near;
        setup->cameraFar = splitFar[i];
        step(i);
        near = splitFar[i];
    }
    setup->cameraNear = savedNear;
    setup->cameraFar = savedFar;
}

// The first four values, dotted with a position in cascade 0's texture space before the divide by
// w, give its view depth less the first split; the next three are the other splits less the first.
// Splits 10, 30, 100 and 300 give 20, 90 and 290, and a point at depth 45 gives 35, which is in
// the third slice. All four splits are read whatever the cascade count.
bool CascadeConstantsFrom(const Matrix44& view, const float* splitFar, CascadeSelectConstants* constants,
                          const Matrix44& m) {
    // Texture matrix: (x, y, z, w) to (0.5 x + 0.5 w, -0.5 y + 0.5 w, z, w).
    const Matrix44 scale{{{0.5f, 0, 0, 0}, {0, -0.5f, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    const Matrix44 b = Translated(Product(m, scale), 0.5f, 0.5f, 0.0f);
    Matrix44 inverse;
    Vector4 det;
    Matrix44Inverse(&inverse, &det, &b);
    // A singular matrix, such as that of an undrawn cascade, or a determinant that is not finite
    // leaves the constants as they were.
    if (!(det.x != 0.0f) || !std::isfinite(det.x)) return false;
    const Vector4 k{view.m[0][2], view.m[1][2], view.m[2][2], view.m[3][2] - splitFar[0]};
    for (int i = 0; i < 4; ++i) constants->value[i] = Dot4(inverse.Row(i), k);
    for (int i = 1; i < 4; ++i) constants->value[3 + i] = splitFar[i] - splitFar[0];
    constants->value[7] = 0.0f;
    return true;
}

}  // namespace

// Only adds bits to the valid mask, so old ones have to be cleared beforehand. An empty slice is
// not focused and gets no bit.
void FocusCascades(CascadeShadowFit* cascades, const OrientedBox* receivers) {
    ShadowSetup* setup = cascades->setup;
    CascadeSliceLoop(setup, cascades->splitFar, cascades->cascadeCount, [&](uint32_t i) {
        if (!(setup->cameraFar > setup->cameraNear)) return;
        if (FocusDirectionalShadow(&cascades->cascadeRecords[i], &cascades->cascadeLightViews[i], *setup, receivers))
            cascades->validMask |= 1u << i;
    });
}

// Checks the records before resetting the first, so a false return leaves the whole set as it was.
bool ResetLspCascades(CascadeLspShadowFit* cascades) {
    const uint32_t count = cascades->cascadeCount < kMaxCascades ? cascades->cascadeCount : kMaxCascades;
    for (uint32_t i = 0; i < count; ++i)
        if (!cascades->cascadeRecords[i].setup || !cascades->cascadeRecords[i].params) return false;
    for (uint32_t i = 0; i < count; ++i) (void)ResetLspFit(&cascades->cascadeRecords[i]);
    cascades->validMask = 0;
    return true;
}

void FocusLspCascades(CascadeLspShadowFit* cascades, const OrientedBox* receivers) {
    ShadowSetup* setup = cascades->setup;
    Vector4 forward;
    float c;
    // Decided once, before the loop narrows near and far, so the cascades share one choice.
    // FitLspCascade reads the same flag later; it must not change in between, because the records
    // are prepared differently for each form.
    DecideLspWarp(&cascades->params, *setup, &forward, &c);
    const bool warp = cascades->params.lspEnabled != 0;
    CascadeSliceLoop(setup, cascades->splitFar, cascades->cascadeCount, [&](uint32_t i) {
        LspShadowFit* fit = &cascades->cascadeRecords[i];
        fit->setup = setup;
        fit->params = &cascades->params;
        bool found = false;
        if (!warp) {
            // The fallback focus runs even for an empty slice (it may measure the frustum).
            SetUniformLightSpace(fit, forward);
            found = FocusUniformReceivers(fit, receivers);
        } else {
            SetLspLightSpace(fit, forward, c);
            if (setup->cameraFar > setup->cameraNear) found = FocusLspReceivers(fit, receivers);
        }
        if (found) cascades->validMask |= 1u << i;
    });
}

void FitCascade(CascadeShadowFit* cascades, Matrix44* out, uint32_t index, ShadowDepthParams* depthParams) {
    if (index >= kMaxCascades) return;
    FitDirectionalShadowProjection(&cascades->cascadeRecords[index], out, &cascades->cascadeLightViews[index],
                                   depthParams, cascades->setup);
}

void FitCascades(CascadeShadowFit* cascades, Matrix44 matrices[kMaxCascades], CascadeSelectConstants* constants,
                 ShadowDepthParams depthParams[kMaxCascades]) {
    for (uint32_t i = 0; i < CascadeCountOf(cascades->cascadeCount); ++i)
        FitCascade(cascades, &matrices[i], i, &depthParams[i]);
    MakeCascadeSelectConstants(*cascades, constants, matrices[0]);
}

void FitLspCascade(CascadeLspShadowFit* cascades, Matrix44* out, uint32_t index) {
    if (index >= kMaxCascades) return;
    LspShadowFit* fit = &cascades->cascadeRecords[index];
    if (cascades->params.lspEnabled) FitLspShadowProjection(fit, out);
    else FitLspUniformFallback(fit, out, nullptr);
}

void FitLspCascades(CascadeLspShadowFit* cascades, Matrix44 matrices[kMaxCascades], CascadeSelectConstants* constants) {
    // The valid mask is not consulted: cascades without a focus are fitted too. The constants come
    // last because they need the finished matrix 0.
    for (uint32_t i = 0; i < CascadeCountOf(cascades->cascadeCount); ++i) FitLspCascade(cascades, &matrices[i], i);
    MakeLspCascadeSelectConstants(*cascades, constants, matrices[0]);
}

bool MakeCascadeSelectConstants(const CascadeShadowFit& cascades, CascadeSelectConstants* constants,
                                const Matrix44& matrix0) {
    const ShadowSetup& s = *cascades.setup;
    Matrix44 view;
    MakeLookToViewMatrix(&view, Normalise3(Sub3(s.cameraTarget, s.cameraPosition)), s.cameraUp, s.cameraPosition);
    return CascadeConstantsFrom(view, cascades.splitFar, constants, matrix0);
}

bool MakeLspCascadeSelectConstants(const CascadeLspShadowFit& cascades, CascadeSelectConstants* constants,
                                   const Matrix44& matrix0) {
    return CascadeConstantsFrom(cascades.setup->cameraView, cascades.splitFar, constants, matrix0);
}

}  // namespace fzgl
