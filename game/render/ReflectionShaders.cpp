/*
 * Feeds two shaders with their textures and constants. SetResource stores a view and holds its
 * owner; Apply later puts the views into pending texture slots, fills the constants and only then
 * runs the base Apply. The trace shader turns its plain settings into scale and offset pairs on
 * each Apply, so a setter takes effect at the next one. Its two matrices are the exception: the
 * constant set reads them from the members, and they change only with the camera.
 */
#include "game/render/ReflectionShaders.h"

#include "engine/graphics/TextureBinding.h"
#include "engine/math/MathMatrix.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/SceneInputs.h"

#include <algorithm>
#include <cmath>

using namespace fzgl;

namespace {

// The entries stand in the order of E_RLR_CONSTANT, whose values Setup and Apply use as indices;
// reorder both together.
constexpr S_SHADER_CONSTANT_DESC kRlrNames[kRlrConstants] = {
    {"mInvViewProj", 0x02, kShaderMatrix, 0, 0},  {"mViewProj", 0x02, kShaderMatrix, 0, 0},
    {"nStepNum", 0x02, kShaderInt, 0, 0},         {"vTraceParam", 0x02, kShaderFloat4, 0, 0},
    {"vDepthParam", 0x02, kShaderFloat4, 0, 0},   {"vDistanceParam", 0x02, kShaderFloat4, 0, 0},
    {"vStepParam", 0x02, kShaderFloat4, 0, 0}};
constexpr CShaderConstantTable kRlrTable{nullptr, 0, kRlrConstants, kRlrNames};

// 1 / d, or 0 where d is no divisor.
float SafeInverse(float d) { return d != 0.0f && std::isfinite(d) ? 1.0f / d : 0.0f; }

// An id without a slot in the current shader gives an index outside the slot range and is passed
// over, which also guards the array write.
void BindAt(CShader* shader, std::uint32_t id, const S_TEXTURE_BINDING* view) {
    const std::uint32_t slot = PendingSlotOfResource(shader, id);
    if (slot < kShaderTextureSlots) shader->m_pendingTextures[slot] = view;
}

} // namespace

const CShaderConstantTable* CRealtimeLocalReflectionShader::ConstantTable() { return &kRlrTable; }

CRealtimeLocalReflectionShader::~CRealtimeLocalReflectionShader() {
    for (CResource*& t : m_textures) ReplaceHeldResource(&t, nullptr);
}

void CRealtimeLocalReflectionShader::Destroy() {
    for (std::uint32_t i = 0; i < kResources; ++i) {
        ReplaceHeldResource(&m_textures[i], nullptr);
        // The view is a plain pointer that the released owner no longer backs, so it is cleared
        // with it.
        m_views[i] = nullptr;
    }
    CShader::Destroy();
}

bool CRealtimeLocalReflectionShader::Begin() {
    if (!CShader::Begin()) return false;
    // Resets each slot, so that no view from an earlier pass stays pending when Apply binds its
    // own.
    for (const S_TEXTURE_BINDING*& slot : m_pendingTextures) slot = kNoPendingTexture;
    return true;
}

void CRealtimeLocalReflectionShader::SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner) {
    if (id < kFirstResource || id >= kFirstResource + kResources) {
        CShader::SetResource(id, texture, owner);
        return;
    }
    // A null texture also drops the owner, even if one is passed. The index is the id less 128, so
    // 129 lands in entry 1.
    ReplaceHeldResource(&m_textures[id - kFirstResource], texture ? owner : nullptr);
    m_views[id - kFirstResource] = texture;
}

bool CRealtimeLocalReflectionShader::Setup() {
    if (!CShader::Setup()) return false;
    if (CShaderConstantSet* set = m_constantSet) {
        // The set is given the members' addresses, so both matrices must stay in place while it is
        // in use, and a change needs MarkDirty.
        set->BindExternal(kRlrInvViewProj, &m_inverseViewProjection, sizeof m_inverseViewProjection);
        set->BindExternal(kRlrViewProj, &m_viewProjection, sizeof m_viewProjection);
    }
    // Tracing, fade and edge values set before Setup are overwritten here; call the setters
    // afterwards.
    m_steps = 50;
    m_split = 0.5f;
    m_refinement = 1;
    m_fadeStart = -0.5f;
    m_fadeEnd = 1.0f;
    m_far = 100.0f;
    m_edgeFade = 0.2f;
    return true;
}

void CRealtimeLocalReflectionShader::SetTracing(std::uint32_t steps, float split, std::uint32_t refinement) {
    m_steps = std::max(steps, 1u);
    // NaN is caught first because clamp would let it through.
    m_split = std::isnan(split) ? 0.0f : std::clamp(split, 0.0f, 1.0f);
    m_refinement = std::max(refinement, 1u);
}

void CRealtimeLocalReflectionShader::GetTracing(std::uint32_t* steps, float* split, std::uint32_t* refinement) const {
    if (steps) *steps = m_steps;
    if (split) *split = m_split;
    if (refinement) *refinement = m_refinement;
}

void CRealtimeLocalReflectionShader::SetFade(float start, float end) {
    // The end is settled first since it bounds the start: SetFade(0.8, 0.3) stores 0.3 twice, an
    // empty ramp that Apply turns into zero terms.
    m_fadeEnd = std::clamp(end, -1.0f, 1.0f);
    m_fadeStart = std::min(start, m_fadeEnd);
}

void CRealtimeLocalReflectionShader::SetDistances(float nearDistance, float farDistance) {
    m_near = nearDistance;
    m_far = farDistance;
}

void CRealtimeLocalReflectionShader::SetEdgeFade(float fade) { m_edgeFade = std::clamp(fade, 0.0f, 0.5f); }

void CRealtimeLocalReflectionShader::Apply() {
    float width = 0.0f, height = 0.0f;
    for (std::uint32_t i = 0; i < kResources; ++i) {
        BindAt(this, kFirstResource + i, m_views[i] ? m_views[i] : kNoPendingTexture);
        // The size comes from the first bound view with a width. With none, height stays 0 and
        // SafeInverse makes the terms built on it 0.
        if (m_views[i] && width == 0.0f) {
            width = static_cast<float>(m_views[i]->m_width);
            height = static_cast<float>(m_views[i]->m_height);
        }
    }
    CShaderConstantSet* set = m_constantSet;
    if (set && m_stateManager) {
        const S_CAMERA& camera = CurrentViewCamera(this);
        // The inverse is recomputed only when the camera's matrix differs, and both constants are
        // marked together so that they stay a matching pair.
        if (!MatrixEquals(m_viewProjection, camera.viewProjection)) {
            m_viewProjection = camera.viewProjection;
            Matrix44InverseCopy(&m_inverseViewProjection, &camera.viewProjection);
            set->MarkDirty(kRlrViewProj);
            set->MarkDirty(kRlrInvViewProj);
        }
        SetShaderParamInt(set, kRlrStepNum, static_cast<std::int32_t>(m_steps));
        // Fade terms only for a ramp (start below end).
        const bool ramp = m_fadeStart < m_fadeEnd;
        // Scale and offset of a line from 0 at the start to 1 at the end. For -0.5 and 1 they are
        // 0.667 and 0.333.
        const float fadeA = ramp ? 1.0f / (m_fadeEnd - m_fadeStart) : 0.0f;
        const float trace[4] = {2.0f * static_cast<float>(m_refinement) * SafeInverse(height), width * SafeInverse(height),
                                fadeA, ramp ? -m_fadeStart * fadeA : 0.0f};
        SetConstantVectorCached(set, kRlrTraceParam, trace);
        const float n = camera.nearDistance, f = camera.farDistance;
        // Depth z times the first term plus the second gives 1/n at z = 0 and 1/f at z = 1, a
        // reciprocal distance.
        const float depth[4] = {(n - f) * SafeInverse(f * n), SafeInverse(n), 0.0f, 0.0f};
        SetConstantVectorCached(set, kRlrDepthParam, depth);
        // Maps near to 0 and far to 1; equal distances give a span of 0 instead of a division by
        // zero.
        const float span = SafeInverse(m_far - m_near);
        const float distance[4] = {m_far, span, -m_near * span, 0.0f};
        SetConstantVectorCached(set, kRlrDistanceParam, distance);
        const float s = static_cast<float>(m_steps);
        // Whole steps before the split. With 50 steps and 0.5, k is 25 and the pair is 0.04 and
        // -1: step 25 gives 0, step 50 gives 1. A split of 1 leaves no steps after it, and both
        // terms are 0.
        const float k = std::trunc(s * m_split);
        const float stepSpan = SafeInverse(s - k);
        const float edge = SafeInverse(m_edgeFade);
        // An edge fade of 0.2 gives 10 and -4, a line that is 0 at 0.4 and 1 at 0.5. A fade of 0
        // makes both terms 0.
        const float step[4] = {stepSpan, -k * stepSpan, 2.0f * edge, m_edgeFade > 0.0f ? 1.0f - edge : 0.0f};
        SetConstantVectorCached(set, kRlrStepParam, step);
    }
    CShader::Apply();
}

CMergeRLRShader::~CMergeRLRShader() {
    ReplaceHeldResource(&m_reflection, nullptr);
    ReplaceHeldResource(&m_second, nullptr);
}

void CMergeRLRShader::Destroy() {
    ReplaceHeldResource(&m_reflection, nullptr);
    ReplaceHeldResource(&m_second, nullptr);
    m_reflectionView = m_secondView = nullptr;
    CPhysicallyBasedDeferredShadingShader::Destroy();
}

void CMergeRLRShader::SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner) {
    if (id == kReflection) {
        ReplaceHeldResource(&m_reflection, texture ? owner : nullptr);
        m_reflectionView = texture;
    } else if (id == kSecond) {
        ReplaceHeldResource(&m_second, texture ? owner : nullptr);
        m_secondView = texture;
    } else {
        CPhysicallyBasedDeferredShadingShader::SetResource(id, texture, owner);
    }
}

void CMergeRLRShader::Apply() {
    // A slot is written only when a view is set; otherwise it is left as it was.
    if (m_reflectionView) BindAt(this, kReflection, m_reflectionView);
    if (m_secondView) BindAt(this, kSecond, m_secondView);
    CPhysicallyBasedDeferredShadingShader::Apply();
}
