/*
 * Sets up the records that change state for what follows them in a block, and records that state
 * when the walk reaches them. Each draw answers the address just past its own record, hidden or
 * not, so the walk goes on. A transform stays in force through the bound vertex program and the
 * list's transformActive until something rebinds. A scene begin pushes a render target and a scene
 * end pops one, so they have to come in pairs.
 */
#include "game/ui/prim/PrimControl.h"

#include "engine/graphics/SynergisticContext.h"
#include "game/ui/prim/PrimDrawList.h"
#include "source/system/Easing.h"
#include "source/system/SceneRender.h"
#include "source/system/Settings.h"
#include "source/system/VirtualScreen2D.h"

#include <cmath>

// --- transform ---------------------------------------------------------------------

CPrimVSTrans2D::CPrimVSTrans2D()
    : flags(kPrimDefaultFlags | kPrimVSTrans2D), enabled(0), alpha(1.0f), scale(1.0f), offset{0.0f, 0.0f},
      axisScale{1.0f, 1.0f} {}

// Leaves the flag word alone, so a hidden record stays hidden.
void CPrimVSTrans2D::Reset() {
    enabled = 0;
    alpha = 1.0f;
    scale = 1.0f;
    offset[0] = offset[1] = 0.0f;
    axisScale[0] = axisScale[1] = 1.0f;
}

// Starts from Reset, so the alpha and offset of an earlier transition do not carry over.
void CPrimVSTrans2D::SetAxisScale(float x, float y) {
    Reset();
    enabled = 1;
    axisScale[0] = x;
    axisScale[1] = y;
}

namespace {
// t is the distance from rest: 1 gives the From values, 0 gives alphaTo, scale 1 and no offset.
// With t 0.25, alpha 0 to 1, scaleFrom 0.8 and offset 960, the result is 0.75, 0.95 and 240.
// axisScale is kept.
void TransApply(CPrimVSTrans2D& p, float t, float alphaFrom, float scaleFrom, PrimVec2 offsetFrom, float alphaTo) {
    p.enabled = 1;
    p.alpha = alphaTo - (alphaTo - alphaFrom) * t;
    p.scale = 1.0f - (1.0f - scaleFrom) * t;
    p.offset[0] = t * offsetFrom.x;
    p.offset[1] = t * offsetFrom.y;
}
} // namespace

void CPrimVSTrans2D::TransitionIn(float frame, float frames, float alphaFrom, float scaleFrom, PrimVec2 offsetFrom,
                                  float alphaTo) {
    TransApply(*this, EaseInSine(1.0f, 0.0f, frame / frames), alphaFrom, scaleFrom, offsetFrom, alphaTo);
}

// Runs the weight the other way from TransitionIn: it begins at rest and ends at the From values.
void CPrimVSTrans2D::TransitionOut(float frame, float frames, float alphaFrom, float scaleFrom, PrimVec2 offsetFrom,
                                   float alphaTo) {
    TransApply(*this, EaseInSine(0.0f, 1.0f, frame / frames), alphaFrom, scaleFrom, offsetFrom, alphaTo);
}

void CPrimVSTrans2D::Lerp(float frame, float frames, float alpha0, float alpha1, float scale0, float scale1,
                          PrimVec2 offset0, PrimVec2 offset1) {
    const float t = EaseOutSine(0.0f, 1.0f, frame / frames);
    enabled = 1;
    alpha = alpha0 + (alpha1 - alpha0) * t;
    scale = scale0 + (scale1 - scale0) * t;
    offset[0] = offset0.x + (offset1.x - offset0.x) * t;
    offset[1] = offset0.y + (offset1.y - offset0.y) * t;
}

void CPrimVSTrans2D::BuildMatrix(float width, float height, float out[16]) const {
    // The offset is in virtual units like every other UI position: a 960 slide moves
    // half the picture at every resolution.
    const float ox = offset[0] * width / kVirtualScreenWidth, oy = offset[1] * height / kVirtualScreenHeight;
    // The offset is scaled too: at 0.5 an offset of 100 moves 50 pixels. The last row holds the
    // centre still: a width of 1920 at 0.5 adds 480, so x 0 goes to 480 and 960 stays. The last
    // element carries alpha where a plain transform has 1.
    const float sx = scale * axisScale[0], sy = scale * axisScale[1];
    const float m[16] = {sx,   0.0f, 0.0f, 0.0f, 0.0f, sy, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                         sx * ox - width / 2.0f * (sx - 1.0f), sy * oy - height / 2.0f * (sy - 1.0f),
                         0.0f, alpha};
    for (int i = 0; i < 16; ++i) out[i] = m[i];
}

const CPrim* CPrimVSTrans2D::DrawTransform(PrimContext* context, CPrimDrawList* list) const {
    // A hidden transform leaves the one before it in force, while a disabled one goes back to the
    // default program.
    if (IsHidden()) return this + 1;
    // Without the transform program the contents draw untransformed.
    if (enabled == 0 || !list->transformShader) {
        if (list->defaultShader) RecordPrimVertexShader(context, list->defaultShader);
        list->transformActive = false;
        return this + 1;
    }
    list->transformActive = true;
    RecordPrimVertexShader(context, list->transformShader);
    // Constants are addressed by this program's own handles, so the screen size is recorded for it
    // separately.
    RecordPrimVsConstants(context, list->transformScreenSizeReg, list->screenSize, 4);
    float m[16];
    BuildMatrix(static_cast<float>(GetResolutionWidth()), static_cast<float>(GetResolutionHeight()), m);
    RecordPrimVsConstants(context, list->transformMatReg, m, 16);
    return this + 1;
}

// --- scissor -----------------------------------------------------------------------

CPrimScissor::CPrimScissor() : flags(kPrimDefaultFlags | kPrimScissor), enabled(0), x(0), y(0), width(0), height(0) {}

const CPrim* CPrimScissor::DrawScissor(PrimContext* context, CPrimDrawList*) const {
    if (IsHidden()) return this + 1;
    if (enabled == 0) {
        RecordPrimScissorEnable(context, false);
        return this + 1;
    }
    RecordPrimScissorEnable(context, true);
    // Values past the signed range are clamped rather than wrapped to negatives.
    const auto clampInt = [](std::uint32_t v) { return static_cast<std::int32_t>(v > 0x7FFFFFFFu ? 0x7FFFFFFFu : v); };
    const std::int32_t r[4] = {clampInt(x), clampInt(y), clampInt(width), clampInt(height)};
    SetScissor2D(r);
    return this + 1;
}

// --- scene switch ------------------------------------------------------------------

CPrimBeginScene::CPrimBeginScene()
    : flags(kPrimDefaultFlags | kPrimBeginScene), target(nullptr), clearFlags(15), clearColor{0, 0, 0, 0},
      pushOption(0) {}

const CPrim* CPrimBeginScene::DrawBeginScene(PrimContext* context, CPrimDrawList* list) const {
    if (IsHidden()) return this + 1;
    // The target changes between two 2D sections: one is closed before the push, and the one
    // opened after it gets the default states again.
    context->End2D();
    fzgl::CDX11Surface* targets[1] = {target};
    // The stretch it opens draws 2D into its own target: no depth of the frame's goes
    // with it, to be tested, written or cleared.
    PushRenderTargetsNoDepth(target ? targets : nullptr, 1, pushOption, clearFlags, clearColor.Word());
    context->Begin2D();
    list->ApplyDefault2DStates(context);
    return this + 1;
}

CPrimEndScene::CPrimEndScene() : flags(kPrimDefaultFlags | kPrimEndScene), popFlags(1) {}

const CPrim* CPrimEndScene::DrawEndScene(PrimContext* context, CPrimDrawList* list) const {
    // A hidden end pops nothing, so it has to be hidden together with its begin.
    if (IsHidden()) return this + 1;
    context->End2D();
    PopRenderTargets(popFlags);
    context->Begin2D();
    list->ApplyDefault2DStates(context);
    return this + 1;
}
