/*
 * Turns the engine's rasterizer, blend and depth-stencil descriptions into GL values and issues GL
 * calls for those that moved. Each setter builds a record with known set, copies the cached one,
 * lets Differs compare and overwrite it, then checks the copy field by field to choose the calls.
 * If the cached record was not known, the field comparisons are bypassed. A null state object
 * stands for a default description written out in the setter.
 */
#include "platform/gpu/gl/GlDrawFixed.h"

#include "platform/gpu/GpuObject.h"
#include "platform/gpu/GpuResource.h"
#include "platform/gpu/gl/GlApi.h"

#include <algorithm>

namespace plat {

namespace {

// A value outside the list becomes GL_ONE. The same table serves colour and alpha factors: in an
// alpha slot GL reads a colour factor such as GL_SRC_COLOR as its alpha component.
GLenum GlDrawBlend(std::uint32_t b) {
    switch (b) {
    case kBlendZero: return GL_ZERO;
    case kBlendOne: return GL_ONE;
    case kBlendSrcColor: return GL_SRC_COLOR;
    case kBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha: return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha: return GL_DST_ALPHA;
    case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor: return GL_DST_COLOR;
    case kBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case kBlendSrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    case kBlendFactor: return GL_CONSTANT_COLOR;
    case kBlendInvFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
    case kBlendSrc1Color: return GL_SRC1_COLOR;
    case kBlendInvSrc1Color: return GL_ONE_MINUS_SRC1_COLOR;
    case kBlendSrc1Alpha: return GL_SRC1_ALPHA;
    case kBlendInvSrc1Alpha: return GL_ONE_MINUS_SRC1_ALPHA;
    default: return GL_ONE;
    }
}

GLenum GlDrawBlendOp(std::uint32_t op) {
    switch (op) {
    case kBlendOpSubtract: return GL_FUNC_SUBTRACT;
    case kBlendOpRevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case kBlendOpMin: return GL_MIN;
    case kBlendOpMax: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

GLenum GlDrawStencilOp(std::uint32_t op) {
    switch (op) {
    case kStencilZero: return GL_ZERO;
    case kStencilReplace: return GL_REPLACE;
    case kStencilIncrSat: return GL_INCR;
    case kStencilDecrSat: return GL_DECR;
    case kStencilInvert: return GL_INVERT;
    case kStencilIncr: return GL_INCR_WRAP;
    case kStencilDecr: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

} // namespace

// GL numbers its compare functions in a row from GL_NEVER (0x0200) to GL_ALWAYS (0x0207), so an
// offset is enough as long as the engine's constants keep the same order. kCmpNever + 1 gives
// 0x0201, GL_LESS. A value outside the range passes every test.
std::uint32_t GlDrawCompare(std::uint32_t f) { return f >= kCmpNever && f <= kCmpAlways ? GL_NEVER + (f - kCmpNever) : GL_ALWAYS; }

void GlDrawRasterizer(GlDrawCache& cache, const GpuRasterizerState* state) {
    // Without a state object: solid fill, back faces culled, clockwise front faces, no bias, depth
    // clipping on and scissoring off.
    const GpuRasterizerDesc d = state ? state->GetDesc()
                                      : GpuRasterizerDesc{kFillSolid, kCullBack, false, 0, 0, 0, true, false, false, false};
    GlRasterValues v;
    v.known = true;
    v.cull = d.cullMode != kCullNone;
    // With culling off this still holds GL_BACK, so going from no culling to back culling costs
    // only the glEnable.
    v.cullFace = d.cullMode == kCullFront ? GL_FRONT : GL_BACK;
    v.frontFace = d.frontCounterClockwise ? GL_CCW : GL_CW;
    v.polygonMode = d.fillMode == kFillWireframe ? GL_LINE : GL_FILL;
    // Either bias alone turns the offset on. A slope bias of 1.5 with a constant bias of 0 gives
    // factor 1.5 and units 0.
    v.offset = d.depthBias != 0 || d.slopeScaledDepthBias != 0;
    v.offsetFactor = d.slopeScaledDepthBias;
    v.offsetUnits = static_cast<float>(d.depthBias);
    // Inverted because GL_DEPTH_CLAMP is what switches off clipping against the near and far
    // planes.
    v.depthClamp = !d.depthClipEnable;
    v.scissor = d.scissorEnable;
    // Copied before Differs, which overwrites the cached record; afterwards the old values could
    // not be compared.
    const GlRasterValues was = cache.raster;
    if (!GlDrawCache::Differs(cache.raster, v)) return;
    // The fields of an unknown record are mere defaults and say nothing about GL, so they must not
    // suppress a call.
    const bool all = !was.known;
    if (all || was.cull != v.cull) (v.cull ? glEnable : glDisable)(GL_CULL_FACE);
    if (all || was.cullFace != v.cullFace) glCullFace(v.cullFace);
    if (all || was.frontFace != v.frontFace) glFrontFace(v.frontFace);
    if (all || was.polygonMode != v.polygonMode) glPolygonMode(GL_FRONT_AND_BACK, v.polygonMode);
    if (all || was.offset != v.offset) (v.offset ? glEnable : glDisable)(GL_POLYGON_OFFSET_FILL);
    if (all || was.offsetFactor != v.offsetFactor || was.offsetUnits != v.offsetUnits)
        glPolygonOffset(v.offsetFactor, v.offsetUnits);
    if (all || was.depthClamp != v.depthClamp) (v.depthClamp ? glEnable : glDisable)(GL_DEPTH_CLAMP);
    if (all || was.scissor != v.scissor) (v.scissor ? glEnable : glDisable)(GL_SCISSOR_TEST);
}

void GlDrawBlendState(GlDrawCache& cache, const GpuPipelineState& s) {
    GpuBlendDesc d{};
    if (s.blend) {
        d = s.blend->GetDesc();
    } else {
        // No blend object means blending off, source times one plus destination times zero, and
        // all four channels written.
        for (auto& t : d.target) t = {false, kBlendOne, kBlendZero, kBlendOpAdd, kBlendOne, kBlendZero, kBlendOpAdd, 0xF};
    }
    for (GLuint i = 0; i < kMaxRenderTargets; ++i) {
        // Without independent blending, target 0's description is applied to every target.
        const GpuTargetBlendDesc& t = d.independentBlend ? d.target[i] : d.target[0];
        GlTargetBlendValues v;
        v.known = true;
        v.enable = t.blendEnable;
        v.src = GlDrawBlend(t.srcBlend);
        v.dst = GlDrawBlend(t.destBlend);
        v.srcAlpha = GlDrawBlend(t.srcBlendAlpha);
        v.dstAlpha = GlDrawBlend(t.destBlendAlpha);
        v.op = GlDrawBlendOp(t.blendOp);
        v.opAlpha = GlDrawBlendOp(t.blendOpAlpha);
        v.mask = t.writeMask;
        const GlTargetBlendValues was = cache.blendTargets[i];
        if (!GlDrawCache::Differs(cache.blendTargets[i], v)) continue;
        const bool all = !was.known;
        if (all || was.enable != v.enable) {
            if (v.enable) glEnablei(GL_BLEND, i);
            else glDisablei(GL_BLEND, i);
        }
        if (all || was.src != v.src || was.dst != v.dst || was.srcAlpha != v.srcAlpha || was.dstAlpha != v.dstAlpha)
            glBlendFuncSeparatei(i, v.src, v.dst, v.srcAlpha, v.dstAlpha);
        if (all || was.op != v.op || was.opAlpha != v.opAlpha) glBlendEquationSeparatei(i, v.op, v.opAlpha);
        // Mask bits 0 to 3 are red, green, blue and alpha: 0x7 writes colour and leaves alpha
        // untouched.
        if (all || was.mask != v.mask)
            glColorMaski(i, v.mask & 1, (v.mask >> 1) & 1, (v.mask >> 2) & 1, (v.mask >> 3) & 1);
    }
    GlBlendValues v;
    v.known = true;
    std::copy(s.blendFactor, s.blendFactor + 4, v.colour);
    v.alphaToCoverage = d.alphaToCoverage;
    // A mask of all ones drops no sample, so the GL sample mask is simply switched off for it.
    v.sampleMaskOn = s.sampleMask != 0xFFFFFFFFu;
    v.sampleMask = s.sampleMask;
    const GlBlendValues was = cache.blend;
    if (!GlDrawCache::Differs(cache.blend, v)) return;
    const bool all = !was.known;
    if (all || !std::equal(v.colour, v.colour + 4, was.colour)) glBlendColor(v.colour[0], v.colour[1], v.colour[2], v.colour[3]);
    if (all || was.alphaToCoverage != v.alphaToCoverage)
        (v.alphaToCoverage ? glEnable : glDisable)(GL_SAMPLE_ALPHA_TO_COVERAGE);
    if (all || was.sampleMaskOn != v.sampleMaskOn) (v.sampleMaskOn ? glEnable : glDisable)(GL_SAMPLE_MASK);
    // Sent only while the mask is on. Switching it off caches all ones, so switching it on again
    // always finds a different value and sends the mask, even if it equals the one used earlier.
    if (v.sampleMaskOn && (all || was.sampleMask != v.sampleMask)) glSampleMaski(0, v.sampleMask);
}

void GlDrawDepthStencil(GlDrawCache& cache, const GpuPipelineState& s) {
    const GpuStencilFaceDesc keep{kStencilKeep, kStencilKeep, kStencilKeep, kCmpAlways};
    const GpuDepthStencilDesc d = s.depthStencil ? s.depthStencil->GetDesc()
                                                 : GpuDepthStencilDesc{true, true, kCmpLess, false, 0xFF, 0xFF, keep, keep};
    GlDepthValues v;
    v.known = true;
    v.depthTest = d.depthEnable;
    v.depthWrite = d.depthWriteAll;
    v.depthFunc = GlDrawCompare(d.depthFunc);
    v.stencil = d.stencilEnable;
    // With stencil off these fields keep their zero defaults, so two states that differ only in
    // unused stencil settings compare equal and cost no GL call.
    if (v.stencil) {
        // Only the low 8 bits of the reference count: 0x1FF becomes 0xFF.
        v.ref = static_cast<GLint>(s.stencilRef & 0xFF);
        v.readMask = d.stencilReadMask;
        v.writeMask = d.stencilWriteMask;
        v.front = {GlDrawCompare(d.front.func), GlDrawStencilOp(d.front.failOp), GlDrawStencilOp(d.front.depthFailOp),
                   GlDrawStencilOp(d.front.passOp)};
        v.back = {GlDrawCompare(d.back.func), GlDrawStencilOp(d.back.failOp), GlDrawStencilOp(d.back.depthFailOp),
                  GlDrawStencilOp(d.back.passOp)};
    }
    const GlDepthValues was = cache.depthStencil;
    if (!GlDrawCache::Differs(cache.depthStencil, v)) return;
    const bool all = !was.known;
    if (all || was.depthTest != v.depthTest) (v.depthTest ? glEnable : glDisable)(GL_DEPTH_TEST);
    if (all || was.depthWrite != v.depthWrite) glDepthMask(v.depthWrite ? GL_TRUE : GL_FALSE);
    if (all || was.depthFunc != v.depthFunc) glDepthFunc(v.depthFunc);
    if (all || was.stencil != v.stencil) (v.stencil ? glEnable : glDisable)(GL_STENCIL_TEST);
    // With stencil on, any difference in the record, even one of depth alone, sends all the
    // stencil calls below. The reference and read mask travel with the compare function in one
    // call, and both faces share them.
    if (!v.stencil) return;
    glStencilFuncSeparate(GL_FRONT, v.front.func, v.ref, v.readMask);
    glStencilFuncSeparate(GL_BACK, v.back.func, v.ref, v.readMask);
    glStencilOpSeparate(GL_FRONT, v.front.fail, v.front.depthFail, v.front.pass);
    glStencilOpSeparate(GL_BACK, v.back.fail, v.back.depthFail, v.back.pass);
    glStencilMask(v.writeMask);
}

} // namespace plat
