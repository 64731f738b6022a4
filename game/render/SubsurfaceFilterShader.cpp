/*
 * Feeds a full-screen blur program with three input textures and its constants. Setup resets the
 * state and computes the kernel, SetResource stores the textures between draws, and Apply hands
 * textures and constants over before it calls the base Apply. The texture views are kept in this
 * class because Begin resets the pending slots, so Apply has to fill them again each time. The
 * kernel, width and inverse scale last sent are remembered next to the current ones, and Apply
 * sends them only when they differ.
 */
#include "game/render/SubsurfaceFilterShader.h"

#include "engine/graphics/TextureBinding.h"
#include "engine/math/MathMatrix.h"
#include "engine/shader/AccessoryConstants.h"
#include "source/system/Settings.h"

#include <cmath>
#include <cstring>

using namespace fzgl;

namespace {

constexpr S_SHADER_CONSTANT_DESC kSssNames[kSssConstants] = {
    {"vTexelOffset", 0x02, kShaderFloat4, 0, 0},
    {"nSampleCount", 0x02, kShaderInt, 0, 0},
    {"vKernel", 0x02, kShaderFloat4, subsurface::kMaxSamples, 0},
    {"fSssWidth", 0x02, kShaderFloat, 0, 0},
    {"fInvDistanceScale", 0x02, kShaderFloat, 0, 0},
    {"vProjection", 0x02, kShaderFloat4, 0, 0},
    {"vViewport", 0x02, kShaderFloat4, 0, 0},
    {"mInvView", 0x02, kShaderMatrix, 0, 0}};
constexpr CShaderConstantTable kSssTable{nullptr, 0, kSssConstants, kSssNames};

// A zero, infinite or NaN divisor gives 0 instead of spreading through the constants: a resolution
// of 0 yields a texel offset of 0, and equal near and far distances yield 0 for both depth terms.
float SubsurfaceInverse(float d) { return d != 0.0f && std::isfinite(d) ? 1.0f / d : 0.0f; }

void SubsurfaceBindAt(CShader* shader, std::uint32_t id, const S_TEXTURE_BINDING* view) {
    const std::uint32_t slot = PendingSlotOfResource(shader, id);
    // The lookup can give a slot outside the array; the test then drops the texture instead of
    // writing out of bounds.
    if (slot < kShaderTextureSlots) shader->m_pendingTextures[slot] = view;
}

bool SameKernel(const subsurface::SKernel& a, const subsurface::SKernel& b) {
    return a.count == b.count && std::memcmp(a.samples, b.samples, sizeof(Vector4) * a.count) == 0;
}

} // namespace

const CShaderConstantTable* CQ7Shader::ConstantTable() { return &kSssTable; }

CQ7Shader::~CQ7Shader() {
    for (CResource*& t : m_textures) ReplaceHeldResource(&t, nullptr);
}

void CQ7Shader::Destroy() {
    for (std::uint32_t i = 0; i < kResources; ++i) {
        ReplaceHeldResource(&m_textures[i], nullptr);
        m_views[i] = nullptr;
    }
    CShader::Destroy();
}

bool CQ7Shader::Begin() {
    if (!CShader::Begin()) return false;
    for (const S_TEXTURE_BINDING*& slot : m_pendingTextures) slot = kNoPendingTexture;
    return true;
}

void CQ7Shader::SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner) {
    if (id < kFirstResource || id >= kFirstResource + kResources) {
        CShader::SetResource(id, texture, owner);
        return;
    }
    // Id 129 lands at index 1. A null texture also drops its owner, so nothing is held for a view
    // that is gone.
    ReplaceHeldResource(&m_textures[id - kFirstResource], texture ? owner : nullptr);
    m_views[id - kFirstResource] = texture;
}

void CQ7Shader::RebuildKernel(std::uint32_t samples) {
    m_kernel = subsurface::ComputeKernel(samples, m_falloff, m_strength);
}

bool CQ7Shader::Setup() {
    if (!CShader::Setup()) return false;
    for (std::uint32_t i = 0; i < kResources; ++i) {
        ReplaceHeldResource(&m_textures[i], nullptr);
        m_views[i] = nullptr;
    }
    Matrix44Identity(&m_inverseView);
    if (CShaderConstantSet* set = m_constantSet) {
        set->BindExternal(kSssInvView, &m_inverseView, sizeof m_inverseView);
        set->BindExternal(kSssKernel, m_kernelBlock, sizeof m_kernelBlock);
    }
    m_variants[0] = 0;
    const float falloff[3] = {1.0f, 0.37f, 0.3f}, strength[3] = {0.47f, 0.41f, 0.28f};
    std::memcpy(m_falloff, falloff, sizeof falloff);
    std::memcpy(m_strength, strength, sizeof strength);
    RebuildKernel(subsurface::kDefaultSamples);
    // An empty kernel and values of -1 stand for "nothing sent yet": the count of 25 differs from
    // 0 and the default width from -1, so the first Apply after set-up writes them all.
    m_writtenKernel = subsurface::SKernel{};
    m_writtenWidth = m_writtenInvScale = -1.0f;
    m_width = kDefaultWidth;
    m_distanceScale = kDefaultDistanceScale;
    m_projection[0] = 1.0f;
    m_projection[1] = 1.0f;
    m_projection[3] = 0.0f;
    return true;
}

bool CQ7Shader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    return candidate != nullptr && desired != nullptr && std::memcmp(candidate, desired, 12) == 0;
}

void CQ7Shader::ProjectionValues(float nearDistance, float farDistance, float depthRange, float fovY, float aspect,
                                 float out[4]) {
    // The angle is in radians. Near 1, far 101 and depth range 1 give out[0] = 101 / -100 = -1.01
    // and out[1] = 101 / 100 = 1.01.
    const float t = std::tan(fovY * 0.5f);
    out[0] = farDistance * depthRange * SubsurfaceInverse(nearDistance - farDistance);
    out[1] = nearDistance * farDistance * depthRange * SubsurfaceInverse(farDistance - nearDistance);
    out[2] = t * aspect;
    out[3] = t;
}

void CQ7Shader::Apply() {
    for (std::uint32_t i = 0; i < kResources; ++i)
        SubsurfaceBindAt(this, kFirstResource + i, m_views[i] ? m_views[i] : kNoPendingTexture);
    if (CShaderConstantSet* set = m_constantSet) {
        if (m_variants[0] != 1) {
            const float w = static_cast<float>(GetResolutionWidth()), h = static_cast<float>(GetResolutionHeight());
            // Half a texel in texture coordinates: a width of 1000 gives 0.0005.
            const float texel[4] = {0.5f * SubsurfaceInverse(w), 0.5f * SubsurfaceInverse(h), 0.0f, 0.0f};
            SetConstantVectorCached(set, kSssTexelOffset, texel);
        }
        if (!SameKernel(m_kernel, m_writtenKernel)) {
            SetShaderParamInt(set, kSssSampleCount, static_cast<std::int32_t>(m_kernel.count));
            SetShaderParamVectorArray(set, kSssKernel, 0, m_kernel.count, &m_kernel.samples[0].x);
            m_writtenKernel = m_kernel;
        }
        if (m_width != m_writtenWidth) SetShaderParamFloat(set, kSssWidth, m_writtenWidth = m_width);
        const float invScale = SubsurfaceInverse(m_distanceScale);
        if (invScale != m_writtenInvScale) SetShaderParamFloat(set, kSssInvDistanceScale, m_writtenInvScale = invScale);
        SetConstantVectorCached(set, kSssProjection, m_projection);
        SetConstantVectorCached(set, kSssViewport, m_viewport);
    }
    // The base Apply runs last, after the pending textures and the constants have been set.
    CShader::Apply();
}
