/*
 * Runs the fog shader that works from a depth texture, a start distance, a fade-in range and four
 * coloured layers. The setters store values in members and write parameter words that select the
 * program variant. Setup binds several of those members directly to constant slots, so Apply
 * mostly has to mark them dirty. Apply first settles the variant, then places the two textures,
 * derives the camera constants and ends in the base Apply.
 */
#include "engine/shader/HeightFogShader.h"

#include "engine/graphics/Texture.h"
#include "engine/math/MathMatrix.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/ShaderFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

constexpr std::uint8_t kFogVertex = 1, kFogPixel = 2;
// Rows are addressed through the class's constant indices such as kStart and kP2V, so their order
// must match those.
const S_SHADER_CONSTANT_DESC kFogShaderNames[8] = {
    {"hfogStart", kFogVertex, kShaderFloat, 0, 0},   {"mP2V", kFogPixel, kShaderMatrix, 0, 0},
    {"mV2W", kFogPixel, kShaderMatrix, 0, 0},        {"hfogFadeIn", kFogPixel, kShaderFloat2, 0, 0},
    {"hfogParams", kFogPixel, kShaderFloat2, 4, 0},  {"hfogColors", kFogPixel, kShaderFloat4, 4, 0},
    {"uvOffset", kFogPixel, kShaderFloat2, 0, 0},    {"vViewInfo", kFogVertex | kFogPixel, kShaderFloat4, 0, 0},
};
const CShaderConstantTable kFogShaderTable{nullptr, 0, 8, kFogShaderNames};
constexpr std::uint32_t kDepthSampler = 128, kSecondSampler = 129;

Matrix44 FogIdentity() { return Matrix44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}; }

// A CDX11Texture** does not convert to a CResource**, so the exchange goes through a base pointer
// copy. Passing null drops the held texture.
void HoldFogTexture(CDX11Texture** held, CDX11Texture* texture) {
    CResource* owner = *held;
    ReplaceOwner(&owner, texture);
    *held = texture;
}

// (1 / (b - a), -a / (b - a)); (1, 0) for an empty range.
void FogRangeTerms(float a, float b, bool empty, float out[2]) {
    if (empty) {
        out[0] = 1, out[1] = 0;
        return;
    }
    // Maps a to 0 and b to 1: for 20 and 100 the terms are 0.0125 and -0.25, and 60 gives 0.5. The
    // empty case above avoids the division by zero and passes the value through unchanged.
    out[0] = 1.0f / (b - a);
    out[1] = -a / (b - a);
}

} // namespace

const CShaderConstantTable& CHeightFogShader::ConstantTable() { return kFogShaderTable; }

CHeightFogShader::~CHeightFogShader() {
    HoldFogTexture(&m_depthTexture, nullptr);
    HoldFogTexture(&m_secondTexture, nullptr);
}

bool CHeightFogShader::Setup() {
    if (!CShader::Setup()) return false;
    // Plain assignment releases nothing, so Setup expects that no texture is held yet.
    m_depthTexture = m_secondTexture = nullptr;
    m_fogStart = 0;
    m_spareMatrix = m_viewToWorld = FogIdentity();
    m_fadeIn[0] = 1, m_fadeIn[1] = 0;
    for (auto& r : m_layerRanges) r[0] = 1, r[1] = 0;
    for (Vector4& c : m_layerColors) c = Vector4{0, 0, 0, 0};
    if (CShaderConstantSet* set = m_constantSet) {
        // From here on the slots read these members, which must outlive their use by the constant
        // set.
        set->BindExternalStatic(kP2V, &m_projectionToView, sizeof m_projectionToView);
        set->BindExternalStatic(kV2W, &m_viewToWorld, sizeof m_viewToWorld);
        set->BindExternalStatic(kParams, m_layerRanges, sizeof m_layerRanges);
        set->BindExternalStatic(kColors, m_layerColors, sizeof m_layerColors);
    }
    return true;
}

bool CHeightFogShader::Begin() {
    if (!CShader::Begin()) return false;
    // The marker differs from null on purpose: Apply stores null to say that a slot has no
    // texture, while the marker means nothing was requested for it.
    for (const S_TEXTURE_BINDING*& slot : m_pendingTextures) slot = kNoPendingTexture;
    return true;
}

void CHeightFogShader::Apply() {
    // Variant and shader are settled first because the sampler slots and the ConstantUsed tests
    // below depend on the program in use.
    if (m_flags & kShaderFlagResolveParameters) ResolveParameterSet();
    RebuildShaderIfDirty();
    const std::uint32_t depthSlot = m_samplerBlock.banks[0][SamplerPlace(kDepthSampler)].textureSlot;
    // A slot number outside the array means there is no place for the texture, and the test keeps
    // the write in bounds.
    if (depthSlot < kShaderTextureSlots) m_pendingTextures[depthSlot] = m_depthTexture ? &m_depthTexture->m_binding : nullptr;
    const std::uint32_t secondSlot = m_samplerBlock.banks[0][SamplerPlace(kSecondSampler)].textureSlot;
    if (secondSlot < kShaderTextureSlots)
        m_pendingTextures[secondSlot] = m_secondTexture ? &m_secondTexture->m_binding : nullptr;

    CShaderConstantSet* set = m_constantSet;
    if (set && m_stateManager) {
        const S_CAMERA& camera = CurrentViewCamera(this);
        const float n = camera.nearDistance, f = camera.farDistance;
        const Matrix44& p = camera.projection;
        if (ConstantUsed(set, kStart)) {
            float start;
            // Turns the start distance into a depth value. A start in front of the near plane
            // gives 0, one at or beyond the far plane gives 1. In between, the view-space point at
            // z = -s is projected and divided by w: with near 1, far 100 and a usual right-handed
            // projection, s = 10 gives 9.09 / 10, about 0.909.
            if (n > m_fogStart) {
                start = 0;
            } else if (f <= m_fogStart) {
                start = 1;
            } else {
                const float s = m_fogStart;
                start = (-s * p.m[2][2] + p.m[3][2]) / (-s * p.m[2][3] + p.m[3][3]);
            }
            SetShaderParamFloat(set, kStart, start);
        }
        if (ConstantUsed(set, kP2V)) {
            // Reversed depth swaps the roles of the two planes, and the same formulas then hold.
            const bool swapped = (camera.flags & S_CAMERA::kReversedDepth) != 0;
            const float nn = swapped ? f : n, ff = swapped ? n : f;
            const float t = std::tan(camera.fieldOfView * 0.5f);
            Matrix44 m = m_projectionToView;
            // The first two terms turn depth d back into distance as row[1] / (-row[0] - d). For
            // near 1 and far 100 they are about -1.0101 and 1.0101, so depth 0.909 comes back as
            // about 10. The last two scale x and y by the half field of view. Rows 1 to 3 keep
            // their contents.
            const float row[4] = {ff / (nn - ff), ff * nn / (ff - nn), t * camera.aspect, t};
            std::memcpy(m.m[0], row, sizeof row);
            SetShaderParamMatrix(set, kP2V, m);
        }
        if (ConstantUsed(set, kV2W)) {
            Matrix44 inverse;
            Matrix44InverseCopy(&inverse, &camera.view);
            // The slot is bound to this member, so storing the inverse and marking it dirty is
            // enough.
            m_viewToWorld = inverse;
            set->MarkDirty(kV2W);
        }
        if (ConstantUsed(set, kFadeIn)) SetShaderParamFloat2(set, kFadeIn, m_fadeIn);
        for (const std::uint32_t index : {std::uint32_t{kParams}, std::uint32_t{kColors}}) {
            if (!ConstantUsed(set, index)) continue;
            const S_SHADER_CONSTANT_SLOT* slot = set->Slot(index);
            const void* own = index == kParams ? static_cast<const void*>(m_layerRanges) : m_layerColors;
            const std::uint32_t bytes = index == kParams ? sizeof m_layerRanges : sizeof m_layerColors;
            // If the slot has been bound to other storage, the values are copied there, cut to the
            // smaller of the two sizes. When it still points at the own array, the setters have
            // already written the data in place.
            if (slot->storage != kStorageUnbound && slot->value.bound.pointer && slot->value.bound.pointer != own)
                std::memcpy(slot->value.bound.pointer, own, std::min<std::uint32_t>(bytes, slot->value.bound.size));
            set->MarkDirty(index);
            // The setters do not record which layer changed, so the range covers the four of them.
            set->WidenDirty(index, 0, 4);
        }
        if (ConstantUsed(set, kUvOffset)) {
            const float zero[2] = {0, 0};
            SetShaderParamFloat2(set, kUvOffset, zero);
        }
    }
    CShader::Apply();
}

bool CHeightFogShader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    if (!CShader::MatchesParameterSet(candidate, desired)) return false;
    // Compares up to eight 4-byte words, the ones the setters below write. A 20-byte block
    // compares five words; with no shader file or a null block the base result stands.
    const std::uint32_t size = m_shaderFile ? m_shaderFile->GetParameterSetSize() : 0;
    // Words past the library's block are not there to compare.
    const std::uint32_t bytes = std::min<std::uint32_t>(32, size);
    return bytes == 0 || !candidate || !desired || std::memcmp(candidate, desired, bytes) == 0;
}

void CHeightFogShader::SetFogRange(bool enabled, float start, float end) {
    if (enabled) {
        m_fogStart = start;
        // An end at or below start counts as empty here, even while the fade is enabled.
        // SetFogLayer treats just equal bounds as empty, so a layer may have a falling ramp.
        FogRangeTerms(start, end, !(end > start), m_fadeIn);
    } else {
        m_fadeIn[0] = 1, m_fadeIn[1] = 0;
        m_fogStart = 0;
    }
    SetDesiredParameterWord(this, 5, enabled ? 1u : 0u);
}

void CHeightFogShader::SetFogLayer(std::uint32_t i, bool enabled, float low, float high, const Vector4& colour) {
    // Layers 0 to 3 use parameter words 0 to 3; a higher index would overwrite the words of other
    // switches.
    if (i > 3) return;
    if (enabled) {
        FogRangeTerms(low, high, high == low, m_layerRanges[i]);
        m_layerColors[i] = colour;
    } else {
        // The colour is zeroed but the range stays as it was, since enabling the layer again sets
        // both.
        m_layerColors[i] = Vector4{0, 0, 0, 0};
    }
    SetDesiredParameterWord(this, i, enabled ? 1u : 0u);
}

void CHeightFogShader::SetFogFlag4(bool on) { SetDesiredParameterWord(this, 4, on ? 1u : 0u); }
void CHeightFogShader::SetFogWord7(std::uint32_t v) { SetDesiredParameterWord(this, 7, v); }
void CHeightFogShader::SetDepthTexture(CDX11Texture* texture) { HoldFogTexture(&m_depthTexture, texture); }

void CHeightFogShader::SetFogTextures(CDX11Texture* second, CDX11Texture* depth) {
    HoldFogTexture(&m_secondTexture, second);
    HoldFogTexture(&m_depthTexture, depth);
    // Word 6 follows the second texture alone; changing the depth texture does not select another
    // variant.
    SetDesiredParameterWord(this, 6, second ? 1u : 0u);
}

// Reads the desired block, so the answer reflects the last setter call even before Apply has
// resolved it.
bool CHeightFogShader::IsFogFadeEnabled() const { return ParameterBlockWord(this, m_desiredParameters, 5) != 0; }
bool CHeightFogShader::IsFogFlag4Set() const { return ParameterBlockWord(this, m_desiredParameters, 4) != 0; }

} // namespace fzgl
