/*
 * Picks the textures and time-driven constants for calm water, then hands over to the water base's
 * Apply, which runs last in both classes. One class turns the engine timer into an index into a
 * texture array and binds that single entry; the other turns it into a scroll phase and binds a
 * fixed pair. Arrays and textures are held by reference count from their setter until they are
 * replaced or the shader is destroyed. The compatibility checks compare texture kinds with
 * parameter word 2 and change nothing.
 */
#include "engine/shader/CalmWaterShader.h"

#include "engine/graphics/Texture.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/TextureArray.h"

#include <cmath>

namespace fzgl {

namespace {

const S_SHADER_CONSTANT_DESC kCalmNames[1] = {{"cwScl", 3, kShaderFloat4, 0, 0}};
const CShaderConstantTable kCalmTable{&CWaterShaderBase::ConstantTable(), CWaterShaderBase::kWaterConstantCount, 1,
                                      kCalmNames};
// The order must match kTrs and kCyc, which count on from the water constants.
const S_SHADER_CONSTANT_DESC kCalm2Names[2] = {{"cwTrs", 3, kShaderFloat4, 0, 0}, {"cwCyc", 0, kShaderFloat2, 0, 0}};
const CShaderConstantTable kCalm2Table{&CWaterShaderBase::ConstantTable(), CWaterShaderBase::kWaterConstantCount, 2,
                                       kCalm2Names};

// Cycle values no larger than this count as zero and are not inverted.
constexpr float kCalmWaterTiny = 1.1920929e-5f;

std::uint32_t TextureKind(const CDX11Texture* texture) {
    return texture ? static_cast<std::uint32_t>(GetTextureWaterKind(&texture->m_binding)) : 0u;
}

} // namespace

// --- the texture loop ---

const CShaderConstantTable& CCalmWaterShader::ConstantTable() { return kCalmTable; }

CCalmWaterShader::~CCalmWaterShader() {
    if (m_textureArray) ReleaseRefLocked(m_textureArray);
    m_textureArray = nullptr;
}

bool CCalmWaterShader::Setup() {
    if (!CWaterShaderBase::Setup()) return false;
    const float zero[4] = {0, 0, 0, 0};
    SetConstantVectorCached(m_constantSet, kScl, zero);
    return true;
}

void CCalmWaterShader::Apply() {
    const std::uint32_t slot = FirstWaterSlot() + 2;
    if (slot < kShaderTextureSlots) {
        const S_TEXTURE_BINDING* view = nullptr;
        // frac(rate x elapsed) without losing the seconds to the cycle count's size; a
        // rate that overflows it binds nothing.
        const S_FLOAT4 t = EngineTimer(this);
        // With rate 0.5 and t = (1.5, 5, 3), 16.5 seconds have passed: 0.75 + 0.5 x 5 = 3.25, so u
        // is 0.25, and an array of 8 shows entry 2. The fraction spans the whole array, so a rate
        // of 1 plays all of it once a second.
        const float u = SignedFrac(m_frameRate * t.x + SignedFrac(t.z * m_frameRate) * t.y);
        if (m_textureArray && std::isfinite(u)) {
            // |u| < 1, so the index lies within the count either way; a negative rate can
            // give a negative one, which binds nothing.
            const std::int32_t i = static_cast<std::int32_t>(static_cast<float>(m_textureArray->Count()) * u);
            const CDX11Texture* texture = m_textureArray->Get(i);
            view = texture ? &texture->m_binding : nullptr;
        }
        // Written even when nothing was picked, so that null replaces the texture of an earlier
        // draw.
        m_pendingTextures[slot] = view;
    }
    CWaterShaderBase::Apply();
}

void CCalmWaterShader::SetTextureArray(CTextureArray* textures) {
    // The new reference is taken before the old one is dropped; setting the same array again could
    // otherwise free it.
    if (textures) AddRefLocked(textures);
    if (m_textureArray) ReleaseRefLocked(m_textureArray);
    m_textureArray = textures;
}

bool CCalmWaterShader::IsTextureArrayCompatible(const CTextureArray* textures) const {
    if (!textures) return false;
    const std::uint32_t kind = ParameterBlockWord(this, m_parameterBlock, 2);
    if (kind == 4) return true;
    for (std::uint32_t i = 0; i < textures->Count(); ++i) {
        // A missing entry counts as kind 0, so a single gap fails the array unless word 2 is 0.
        if (TextureKind(textures->Get(static_cast<std::int32_t>(i))) != kind) return false;
    }
    return true;
}

bool CCalmWaterShader::AreTexturesCompatible(const CTextureArray* textures, std::int32_t i, std::int32_t j) const {
    if (!textures) return false;
    const std::uint32_t kind = ParameterBlockWord(this, m_parameterBlock, 2);
    return kind == 4 || (TextureKind(textures->Get(i)) == kind && TextureKind(textures->Get(j)) == kind);
}

// --- the scrolled pair ---

const CShaderConstantTable& CCalmWaterShader2::ConstantTable() { return kCalm2Table; }

CCalmWaterShader2::~CCalmWaterShader2() {
    for (std::uint32_t i = 0; i < 2; ++i) {
        // The view points into the texture its owner holds, so it is cleared before the reference
        // goes.
        m_views[i] = nullptr;
        if (m_owners[i]) ReleaseRefLocked(m_owners[i]);
        m_owners[i] = nullptr;
    }
}

bool CCalmWaterShader2::Setup() {
    if (!CWaterShaderBase::Setup()) return false;
    // These agree with what Apply derives: a cycle x of 100 gives 1 / 100 = 0.01, and a y of 0
    // gives phase 0.
    const float trs[4] = {0.01f, 0, 0, 0}, cycle[4] = {100, 0, 0, 0};
    SetConstantVectorCached(m_constantSet, kTrs, trs);
    SetShaderParamFloat2(m_constantSet, kCyc, cycle);
    return true;
}

void CCalmWaterShader2::Apply() {
    CShaderConstantSet* set = m_constantSet;
    if (set && set->IsDirty(kCyc)) {
        const S_FLOAT4 cycle = SlotFloat4(set, kCyc);
        const S_FLOAT4 t = EngineTimer(this);
        const float a = std::fabs(cycle.y) > kCalmWaterTiny ? 1.0f / cycle.y : 0.0f;
        // The phase is the fraction of elapsed time over the period: a period of 4 with 5 seconds
        // gone gives 1.25, so p is 0.25 and cwTrs carries 0.25 and -0.25. A zero period makes a 0
        // and holds the phase at 0.
        const float p = SignedFrac(a * t.x + SignedFrac(a * t.z) * t.y);
        const float x = std::fabs(cycle.x) > kCalmWaterTiny ? 1.0f / cycle.x : 0.001f;
        const float trs[4] = {x, p, -p, 0};
        SetConstantVectorCached(set, kTrs, trs);
    }
    if (m_flags & (kShaderFlagMapSamplers | kShaderFlagBuildStages)) {
        const std::uint32_t s = FirstWaterSlot();
        for (std::uint32_t i = 0; i < 2; ++i) {
            if (s + 2 + i < kShaderTextureSlots) m_pendingTextures[s + 2 + i] = m_views[i];
        }
    }
    CWaterShaderBase::Apply();
}

void CCalmWaterShader2::SetTextures(CDX11Texture* first, CDX11Texture* second) {
    CDX11Texture* given[2] = {first, second};
    for (std::uint32_t i = 0; i < 2; ++i) {
        if (given[i]) AddRefLocked(given[i]);
        // The view moves to the new texture before the old owner is released, so it never points
        // into a freed one.
        m_views[i] = given[i] ? &given[i]->m_binding : nullptr;
        if (m_owners[i]) ReleaseRefLocked(m_owners[i]);
        m_owners[i] = given[i];
    }
}

bool CCalmWaterShader2::AreTexturesCompatible(const CDX11Texture* a, const CDX11Texture* b) const {
    if (!a || !b) return false;
    // Kind 4 is no wildcard for the pair: both kinds must equal word 2.
    const std::uint32_t kind = ParameterBlockWord(this, m_parameterBlock, 2);
    return TextureKind(a) == kind && TextureKind(b) == kind;
}

} // namespace fzgl
