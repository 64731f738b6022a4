/*
 * Takes one cube shadow map through a round: attach a target, reset the fit, focus on receivers,
 * offer casters, fit, draw the faces, then hand the constants to receiving shaders. m_cubeFit
 * carries the result of each step to the next, so Fit must follow the last caster and ResetFit
 * must precede a new round. Fit turns the record into face matrices, distance parameters and a
 * render mask. BeginPass combines that mask with m_clearMask to decide whether a face is drawn,
 * only cleared or skipped.
 */
#include "engine/shadow/CubeShadowMapper.h"

#include "engine/graphics/CubeVolumeTexture.h"
#include "engine/graphics/Surface.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shader/ShaderStateManager.h"

namespace fzgl {

namespace {

// One bit for each of the six faces: 0b111111.
constexpr std::uint32_t kAllFaces = 63;
constexpr std::uint32_t kLitConstant = 1;

// Bits 16 and 20 switch together and the rest of the word is kept, so turning comparison on sets
// 0x110000. A null texture is ignored, which lets callers pass the member without testing it.
void SetCubeCompareBits(CDX11CubeTexture* texture, bool compare) {
    if (!texture) return;
    const std::uint64_t c = compare ? 1u : 0u;
    std::uint64_t& w = texture->m_binding.m_samplerWord;
    w = (w & ~(0x11ull << 16)) | (c << 16) | (c << 20);
}

// Leaves minNear alone, so the value the constructor sets survives every reset. Face depths start
// as an inverted range, which stands for no caster yet.
void ResetCubeRecord(CubeShadowFit* fit) {
    fit->far = 0.0f;
    fit->faceMask = fit->hitMask = 0;
    fit->receiverRegion = kEmptyBoundingBox;
    for (CubeFaceDepth& d : fit->faceDepth) d = CubeFaceDepth{kShadowFloatMax, kShadowFloatMin};
}

}  // namespace

std::uint32_t GetCubeMapKind(std::uint32_t code) {
    switch (code) {
    case 0: case 1: case 9: case 10: return 0;
    case 2: case 3: case 4: case 11: case 12: case 13: return 3;
    case 5: case 19: case 20: case 21: case 31: case 32: return 5;
    default: return CShadowMapper::kNoMapKind;
    }
}

CCubeShadowMapper::CCubeShadowMapper(CShaderConstantSet* biasConstants, ShadowMapperFits* fits,
                                     IMemoryAllocator* allocator)
    : CShadowMapper(biasConstants, fits, allocator) {
    m_passCount = kFaces;
    m_clearMask = kAllFaces;
    ResetCubeRecord(&m_cubeFit);
    m_cubeFit.minNear = 0.0001f;
}

CCubeShadowMapper::~CCubeShadowMapper() {
    if (m_cubeTexture) ReleaseRefLocked(m_cubeTexture);
    m_cubeTexture = nullptr;
}

// The flag is stored as well as applied, so a texture attached later gets it too. A depth map
// keeps comparison on even when enable is false.
void CCubeShadowMapper::SetCompareSampling(bool enable) {
    m_forceCompare = enable ? 1 : 0;
    SetCubeCompareBits(m_cubeTexture, m_depthMap || enable);
}

bool CCubeShadowMapper::SetCubeTarget(CDX11CubeTexture* texture, CDX11Surface* partner) {
    // This points into the texture's own binding, so it is cleared first; a null texture must not
    // leave it aimed at the one released below.
    m_maps[0] = nullptr;
    if (texture) {
        m_kind = GetCubeMapKind(texture->m_binding.FormatKind());
        m_depthMap = m_kind == 5 ? 1 : 0;
        SetCubeCompareBits(texture, m_depthMap || m_forceCompare);
        AddRefLocked(texture);
        m_maps[0] = &texture->m_binding;
    }
    // New references are taken before old ones are dropped. Attaching the same texture again could
    // otherwise destroy it between the two steps.
    if (partner) AddRefLocked(partner);
    if (m_cubeTexture) ReleaseRefLocked(m_cubeTexture);
    if (m_partnerTargets[0]) ReleaseRefLocked(m_partnerTargets[0]);
    m_cubeTexture = texture;
    m_partnerTargets[0] = partner;
    // A new target has no fitted casters and unknown contents, so no face is drawn and every face
    // is due for a clear.
    m_renderMask = 0;
    m_arraySlice = -1;
    m_clearMask = kAllFaces;
    return true;
}

// SetCubeTarget resets both masks, so they are saved around it. The array slice still goes back to
// -1.
bool CCubeShadowMapper::SetCubeTargetKeepMasks(CDX11CubeTexture* texture, CDX11Surface* partner) {
    const std::uint32_t clear = m_clearMask, render = m_renderMask;
    SetCubeTarget(texture, partner);
    m_clearMask = clear;
    m_renderMask = render;
    return true;
}

bool CCubeShadowMapper::SetCubeTargetSlice(CDX11CubeTexture* texture, std::int32_t slice, CDX11Surface* partner) {
    SetCubeTarget(texture, partner);
    // Set after the attach, which writes -1. BeginPass reads a negative slice as slice 0.
    if (texture) m_arraySlice = slice;
    return true;
}

bool CCubeShadowMapper::SetCubeTargetSliceKeepMasks(CDX11CubeTexture* texture, std::int32_t slice,
                                                    CDX11Surface* partner) {
    const std::uint32_t clear = m_clearMask, render = m_renderMask;
    SetCubeTargetSlice(texture, slice, partner);
    m_clearMask = clear;
    m_renderMask = render;
    return true;
}

// The receiver list serves one focus and is then dropped. False means that no face has receivers.
bool CCubeShadowMapper::Focus() {
    if (m_fits) FocusCubeShadow(&m_cubeFit, m_fits->setup, m_pendingReceivers);
    m_pendingReceivers = nullptr;
    return m_cubeFit.faceMask != 0;
}

void CCubeShadowMapper::Fit() {
    float params[5];
    // The fit takes five floats in a row, so the current values are copied in first and back
    // afterwards; the other three components of the second vector stay untouched.
    for (int i = 0; i < 4; ++i) params[i] = (&m_distanceParams[0].x)[i];
    params[4] = m_distanceParams[1].x;
    FitCubeShadowProjections(&m_cubeFit, m_faceMatrices, &m_viewProjection, params);
    m_distanceParams[0] = Vector4{params[0], params[1], params[2], params[3]};
    m_distanceParams[1].x = params[4];
    // Only faces that accepted a caster are drawn.
    m_renderMask = m_cubeFit.hitMask;
}

// With no receiver face there is nothing to test casters against, so the fit runs at once and
// brings the render mask up to date.
bool CCubeShadowMapper::WantsCasterTest() {
    if (m_cubeFit.faceMask) return true;
    Fit();
    return false;
}

// Only accepting faces overwrite their shared caster depth; the others keep what an earlier caster
// left there.
std::uint32_t CCubeShadowMapper::AcceptCaster(const OrientedBox& box) {
    float depths[kFaces] = {};
    const std::uint32_t faces = AddCubeCaster(&m_cubeFit, box, depths);
    if (m_fits)
        for (std::uint32_t f = 0; f < kFaces; ++f)
            if ((faces >> f) & 1u) m_fits->casterDepth[f] = depths[f];
    return faces;
}

std::uint32_t CCubeShadowMapper::ProbeCaster(const OrientedBox& box) const {
    return m_cubeFit.faceMask ? GetCasterCubeFaces(m_cubeFit, box) : 0u;
}

bool CCubeShadowMapper::ResetFit() {
    // Cleared before the light kind is looked at, so even a false result leaves an empty fit.
    ResetCubeRecord(&m_cubeFit);
    const std::uint32_t kind = m_fits ? m_fits->setup.lightKind : 0u;
    return kind == kShadowLightPoint || kind == kShadowLightSpot;
}

// Bit 31 follows the same compare condition as bits 16 and 20, and the word is written only when
// the bit differs. RestoreDefaultViews clears it again.
void CCubeShadowMapper::SelectAlternateViews() {
    if (!m_cubeTexture) return;
    const std::uint64_t bit = (m_depthMap || m_forceCompare) ? 1ull << 31 : 0;
    std::uint64_t& w = m_cubeTexture->m_binding.m_samplerWord;
    if ((w & (1ull << 31)) != bit) w = (w & ~(1ull << 31)) | bit;
}

void CCubeShadowMapper::RestoreDefaultViews() {
    if (m_cubeTexture) m_cubeTexture->m_binding.m_samplerWord &= ~(1ull << 31);
}

// True means the face is bound and ready for casters, and EndPass must follow. False leaves no
// targets pushed, even after a face that was only cleared, so EndPass must not be called then.
bool CCubeShadowMapper::BeginPass(CDX11SynergisticGraphicsContext* context, std::uint32_t face) {
    CShaderStateManager* state = CShaderStateManager::GetInstance();
    if (!context || face >= m_passCount || !m_cubeTexture || !state || !m_cubeTexture->m_surfaces) return false;
    const std::uint32_t mips = m_cubeTexture->m_binding.MipCount() ? m_cubeTexture->m_binding.MipCount() : 1u;
    const std::uint32_t slice = m_arraySlice < 0 ? 0u : static_cast<std::uint32_t>(m_arraySlice);
    // Surfaces run by mip, then face, then slice, and the pass uses the first mip. Face 3 of slice
    // 2 has index 15; with 3 mips its surface is number 45.
    const std::uint32_t index = face + kFaces * slice;
    if (index >= kFaces * m_cubeTexture->CubeCount()) return false;
    CDX11Surface* surface = &m_cubeTexture->m_surfaces[mips * index];
    const std::uint32_t bit = 1u << face;
    const bool mustClear = (m_clearMask & bit) != 0;
    const bool draw = (m_renderMask & bit) != 0;
    // A face drawn now must be cleared next time, while one only cleared stays empty. With clear
    // bit 1 and render bit 0, this pass clears and the next one skips the face.
    m_clearMask = (m_clearMask & ~bit) | (m_renderMask & bit);
    if (!mustClear && !draw) return false;
    // Direct3D 11 does not let a resource be read and rendered to at once, so a cube still bound
    // from receiving is taken off the pixel slots first.
    for (std::uint32_t slot = 0; slot < 16; ++slot) context->BindTextureCached(kGfxPixelStage, slot, nullptr);
    // A face without a depth partner draws into a set of its own size with no depth.
    const std::uint8_t clear = static_cast<std::uint8_t>(mustClear ? m_clearFlags : 0u);
    if (!(m_partnerTargets[0] ? context->PushRenderTargetsWithDepth(&surface, m_partnerTargets[0], 1, 1, clear,
                                                                    0xFFFFFFFFu, 1.0f, 0)
                              : context->PushRenderTargets(&surface, 1, 1, clear, 0xFFFFFFFFu)))
        return false;
    // The push has already done the clear, so the targets come straight off again.
    if (!draw) {
        context->PopRenderTargets(m_popFlags | 1u);
        return false;
    }
    if (m_constantSet) {
        Vector4 bias = GetShadowBias(*this);
        // The casting shader reads its distance term from the bias vector's z, so the value
        // computed by the bias helper is replaced.
        bias.z = m_distanceParams[1].x;
        SetConstantVectorCached(m_constantSet, 0, &bias.x);
        if (m_constantSet->GetConstantCount() > kLitConstant)
            SetConstantVectorCached(m_constantSet, kLitConstant, &m_distanceParams[0].x);
    }
    SetConstantMatrixIfChanged(state->Set(kSetTransform), kW2P, m_faceMatrices[face]);
    return true;
}

void CCubeShadowMapper::EndPass(CDX11SynergisticGraphicsContext* context) {
    if (!context) return;
    CShaderStateManager* state = CShaderStateManager::GetInstance();
    // Puts back the camera matrix that BeginPass replaced with a face matrix; otherwise later
    // draws would still project into the cube face.
    if (state && m_fits) SetConstantMatrixIfChanged(state->Set(kSetTransform), kW2P, m_fits->setup.cameraViewProjection);
    context->PopRenderTargets(m_popFlags | 1u);
}

void CCubeShadowMapper::ApplyCubeReceiver(const ShadowReceiverTarget& target) {
    const ShadowMapperThreadCheck check(this);
    CShaderStateManager* state = target.state;
    if (!state) return;
    if (m_cubeTexture) {
        // Cube faces are square, so the width serves for both sizes.
        const float s = m_cubeTexture->m_binding.m_width;
        WriteShadowMapSize(state, s, s);
    }
    // The distance matrix is sampled as it is: a cube is addressed by direction.
    WriteShadowMatrices(state, &m_viewProjection, 1);
    BindReceiverArray(state, kCbW2S, m_distanceParams, 32, 2);
    const ShadowReceiveRecord* record = target.record;
    // Without a record the map size, matrix and distance constants are still written; the
    // technique-dependent ones are not.
    if (!record) return;
    if (record->shadowTechnique == 8) {
        const float d = m_distanceParams[0].w;
        // A zero d gives 0 instead of a division by zero; a light size of 0.5 with d 0.25 gives 2.
        m_lightPlanes[2] = Vector4{0, 0, d != 0.0f ? m_lightSize / d : 0.0f, 0};
        BindReceiverArray(state, kLPlane, m_lightPlanes, 48, 0);
        state->Set(kSetGlobal)->WidenDirty(kLPlane, 2, 1);
        SetSampleLoopConstant(state, m_sampleLoopCount);
        if (record->shadowSampling == 2) BindAuxiliaryTexture(*this, target.context);
    }
    if (record->receiveFlags & kReceiveFadePlane) state->ComputeShadowFadePlane();
}

void CCubeShadowMapper::ApplyToReceiver(CShader* shader) {
    if (!shader) return;
    ShadowReceiveRecord record;
    ApplyCubeReceiver(ShadowReceiverOf(shader, &record));
}

}  // namespace fzgl
