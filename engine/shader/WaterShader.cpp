/*
 * Fills the water shaders' constants and texture slots just before a draw. CWaterShaderBase::Apply
 * brings the parameter set up to date, queues the reflection and second textures behind the
 * shader's own samplers, and runs FresnelStep and ColourStep when slots tied to their results are
 * dirty. Word 1 of the parameter block selects between two layouts of those results, so a change
 * to a step must consider both. CStreamWaterShader sets its scroll transform and flow textures
 * first, then hands on to the base Apply. Setup must succeed beforehand, because it joins or
 * creates the shared depth-range set and writes the default inputs.
 */
#include "engine/shader/WaterShader.h"

#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/ShaderStateManager.h"
#include "engine/shader/TextureArray.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

// Rows follow the order of the kCol0 to kRfCol enumerators, because the code addresses constants
// by that index; a row added here without its enumerator would shift the ones after it. The last
// three rows have 0 in the second field and are inputs that FresnelStep and ColourStep read back.
const S_SHADER_CONSTANT_DESC kWaterNames[CWaterShaderBase::kWaterConstantCount] = {
    {"wtCol0", 2, kShaderFloat4, 0, 0}, {"wtCol1", 2, kShaderFloat4, 0, 0}, {"wtCol2", 2, kShaderFloat4, 0, 0},
    {"wtFad", 2, kShaderFloat4, 0, 0},  {"wtFDif", 2, kShaderFloat3, 0, 0}, {"wtFAmb", 2, kShaderFloat3, 0, 0},
    {"wtF0", 2, kShaderFloat4, 0, 0},   {"wtF1", 2, kShaderFloat4, 0, 0},   {"wtW2T", 3, kShaderFloat4, 3, 0},
    {"wtW2E", 3, kShaderFloat4, 3, 0},  {"wtAmp", 2, kShaderFloat, 0, 0},   {"wtRGBS", 2, kShaderFloat, 0, 0},
    {"wtRfIdx", 0, kShaderFloat4, 0, 0}, {"wtDep", 0, kShaderFloat, 0, 0},  {"wtRfCol", 0, kShaderFloat3, 0, 0},
};
const CShaderConstantTable kWaterTable{nullptr, 0, CWaterShaderBase::kWaterConstantCount, kWaterNames};
const S_SHADER_CONSTANT_DESC kStreamNames[2] = {{"swTrs", 3, kShaderFloat4, 0, 0}, {"swSpd", 0, kShaderFloat4, 0, 0}};
// Chained after the 15 water constants, swTrs has index 15 and swSpd index 16, matching kTrs and
// kSpd.
const CShaderConstantTable kStreamTable{&kWaterTable, CWaterShaderBase::kWaterConstantCount, 2, kStreamNames};
const S_SHADER_CONSTANT_DESC kDepthRangeNames[1] = {{"wtDRange", 3, kShaderFloat4, 0, 0}};
const CShaderConstantTable kDepthRangeTable{nullptr, 0, 1, kDepthRangeNames};

// The value that marks an empty range: a share whose light sum is 0.
constexpr float kNoShare = -3.4028235e38f;
// ColourStep holds the square of this index, 1.7768625, as a literal, so the two must change
// together.
constexpr float kWaterIndex = 1.33299f;

// A chunk's flag word and value, when the chunk holds both and flag bit 0 is set.
bool WaterChunk(const S_TEXTURE_BINDING* texture, std::uint32_t id, std::uint32_t* value) {
    const std::uint32_t* payload = nullptr;
    std::uint32_t bytes = 0;
    // The flag word and the value take 8 bytes, so the size is tested before either is read. On
    // failure *value is left unwritten, and callers must supply their own default.
    if (!texture || !FindUserChunk(*texture, id, &payload, &bytes) || bytes < 8 || !(payload[0] & 1u)) return false;
    *value = payload[1];
    return true;
}

// A part of 1 in a sum of 4 gives -2. The zero test keeps an unlit channel from dividing 0 by 0.
float Log2Share(float part, float sum) { return sum != 0.0f ? std::log2(part / sum) : kNoShare; }

} // namespace

float GetTextureWaterScale(const S_TEXTURE_BINDING* texture) {
    std::uint32_t bits;
    if (!WaterChunk(texture, 0, &bits)) return 1.0f;
    float f;
    // The chunk stores the float as raw bits; copying the bytes reinterprets them without
    // converting the integer or breaking aliasing rules.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::int32_t GetTextureWaterKind(const S_TEXTURE_BINDING* texture) {
    std::uint32_t v;
    return WaterChunk(texture, 3, &v) ? static_cast<std::int32_t>(v) : 0;
}

const CShaderConstantTable& WaterDepthRangeTable() { return kDepthRangeTable; }
const CShaderConstantTable& CWaterShaderBase::ConstantTable() { return kWaterTable; }

CWaterShaderBase::~CWaterShaderBase() {
    if (m_depthRangeSet) m_depthRangeSet->Release();
    m_depthRangeSet = nullptr;
    ReplaceOwner(&m_reflectionOwner, nullptr);
    if (m_secondOwner) ReleaseRefLocked(m_secondOwner);
    m_secondOwner = nullptr;
    m_reflectionTexture = nullptr;
}

bool CWaterShaderBase::Setup() {
    if (!CShader::Setup() || !m_constantSet) return false;
    // The set is looked up by the address of its table, so the water shaders must all pass this
    // same object to share one set. A set that is found needs a reference of its own, because the
    // destructor releases m_depthRangeSet in either case.
    m_depthRangeSet = FindParameterPage(&kDepthRangeTable);
    if (m_depthRangeSet) {
        m_depthRangeSet->AddRef();
    } else {
        CShaderConstantSet* set = CShaderConstantSet::Create(m_allocator, &kDepthRangeTable, 0);
        if (!set) return false;
        const float zero[4] = {0, 0, 0, 0};
        SetConstantVectorCached(set, 0, zero);
        // Made holding one reference: this shader's field's.
        if (!AttachParameterPage(set)) {
            set->Release();
            return false;
        }
        m_depthRangeSet = set;
    }
    m_reflectionScale = 1.0f;
    CShaderConstantSet* set = m_constantSet;
    // 48 bytes are the three float4 values each of these constants declares. m_eyeMatrixStorage is
    // 64 bytes long, so its last four floats stay outside the binding.
    set->BindExternalStatic(kW2T, m_textureMatrixStorage, 48);
    set->BindExternalStatic(kW2E, &m_eyeMatrixStorage, 48);
    const float index[4] = {kWaterIndex, kWaterIndex, kWaterIndex, 1.0f}, white[3] = {1, 1, 1};
    SetShaderParamFloat(set, kAmp, 0.1f);
    SetConstantVectorCached(set, kRfIdx, index);
    SetShaderParamFloat(set, kDep, 1.0f);
    SetShaderParamFloat(set, kRGBS, 1.0f);
    SetShaderParamFloat3(set, kRfCol, white);
    return true;
}

std::uint32_t CWaterShaderBase::FirstWaterSlot() const {
    // A negative sampler count is treated as no samplers, which puts the water textures at slot 0.
    return m_samplerCounts[3] < 0 ? 0u : static_cast<std::uint32_t>(m_samplerCounts[3]);
}

void CWaterShaderBase::Apply() {
    // This comes first because FresnelStep and ColourStep both branch on a word of
    // m_parameterBlock.
    if (m_flags & kShaderFlagResolveParameters) ResolveParameterSet();
    // The water textures take the slots after the shader's own samplers, those that exist.
    const std::uint32_t s = FirstWaterSlot();
    if (s < kShaderTextureSlots) m_pendingTextures[s] = m_reflectionTexture;
    if (s + 1 < kShaderTextureSlots) m_pendingTextures[s + 1] = m_secondOwner ? &m_secondOwner->m_binding : nullptr;
    CShaderConstantSet* set = m_constantSet;
    if (set) {
        // The result slots are tested along with the index of refraction, so a value written into
        // kF0 or kF1 from elsewhere is replaced by the computed one.
        if (set->IsDirty(kF0) || set->IsDirty(kF1) || set->IsDirty(kRfIdx)) FresnelStep();
        bool colour = set->IsDirty(kDep);
        // The range kCol0 to kFAmb covers the six slots ColourStep can write; the test below adds
        // the material and light slots that feed it.
        for (std::uint32_t i = kCol0; i <= kFAmb; ++i) colour = colour || set->IsDirty(i);
        if (CShaderStateManager* state = m_stateManager) {
            colour = colour || state->Set(kSetMaterial)->IsDirty(kDiff) || state->Set(kSetLight)->IsDirty(kAmbLit) ||
                     state->Set(kSetGlobal)->IsDirty(kNDirLit) || state->Set(kSetGlobal)->IsDirty(kNHemiLit) ||
                     state->Set(kSetLightList)->IsDirty(kDirLit) || state->Set(kSetLightList)->IsDirty(kHemiLit);
        }
        if (colour) ColourStep();
        if (ConstantUsed(set, kRGBS)) SetShaderParamFloat(set, kRGBS, m_reflectionScale);
    }
    CShader::Apply();
}

void CWaterShaderBase::FresnelStep() {
    CShaderConstantSet* set = m_constantSet;
    const S_FLOAT4 n = SlotFloat4(set, kRfIdx);
    const S_FLOAT4 col = SlotFloat4(set, kRfCol);
    const float index[3] = {n.x, n.y, n.z}, colour[3] = {col.x, col.y, col.z};
    float f0[4], f1[4];
    for (int c = 0; c < 3; ++c) {
        // Reflectance at normal incidence between air and a medium of this index. For 1.33299, r
        // is 0.1427 and the reflectance 0.0204, so with a white colour f0 is 0.0204 and f1 0.9796,
        // and the two add up to the colour.
        const float r = (index[c] - 1) / (index[c] + 1);
        const float reflectance = r * r;
        f0[c] = reflectance * colour[c];
        f1[c] = (1 - reflectance) * colour[c];
    }
    if (ParameterBlockWord(this, m_parameterBlock, 1) < 1) {
        f0[3] = 1, f1[3] = 0;
    } else {
        // The reciprocal of the mean of the three indices: about 0.7502 for the default, which
        // leaves 0.2498 in f1[3].
        f0[3] = 3 / (n.x + n.y + n.z);
        f1[3] = 1 - f0[3];
    }
    SetConstantVectorCached(set, kF0, f0);
    SetConstantVectorCached(set, kF1, f1);
}

void CWaterShaderBase::ColourStep() {
    CShaderConstantSet* set = m_constantSet;
    const float depth = SlotFloat4(set, kDep).x;
    const S_FLOAT4 diffuse = m_stateManager ? SlotFloat4(m_stateManager->Set(kSetMaterial), kDiff) : S_FLOAT4{0, 0, 0, 0};
    const float g[3] = {diffuse.x, diffuse.y, diffuse.z};
    float k = 0;
    // Turns the diffuse alpha into an extinction per unit of depth, with the depth counted twice.
    // Alpha 0.5 at depth 1 gives 0.3466. The cap at 0.9999 keeps the logarithm finite, and a depth
    // near zero leaves k at 0 instead of dividing by it.
    if (std::fabs(depth) > 1.1920929e-5f) k = std::log(1 - std::fmin(diffuse.w, 0.9999f)) * -0.5f / depth;
    static constexpr float kBase[3] = {0.001842068f, 0.0011512926f, 0.000921034f};
    float e[3], r[3];
    for (int c = 0; c < 3; ++c) {
        // The small per-channel base keeps e above zero when k is 0, so the division below yields
        // 0 and not NaN. With k 0.3466 the first channel has e 0.3484 and keeps 0.9947 of the
        // diffuse colour.
        e[c] = k + kBase[c];
        r[c] = k / e[c] * g[c];
    }
    const S_SCENE_VIEW_BLOCK* scene = m_stateManager ? m_stateManager->GetSceneContext() : nullptr;
    float light[3] = {0, 0, 0}, ambient[3] = {0, 0, 0};
    float mu = 0;
    if (scene) {
        const S_DIRECTIONAL_LIGHT* directional = scene->Directional();
        bool found = false;
        for (std::uint32_t i = 0; directional && i < scene->m_lightCounts[kLightDirectional]; ++i) {
            light[0] += directional[i].color.x, light[1] += directional[i].color.y, light[2] += directional[i].color.z;
            // The colours of the directional lights are summed, but the angle comes from the first
            // one whose direction has a vertical part. Negating y makes mu positive for light that
            // travels downwards.
            if (!found && directional[i].direction.y != 0) {
                mu = -directional[i].direction.y;
                found = true;
            }
        }
        const S_HEMISPHERE_LIGHT* hemisphere = scene->Hemisphere();
        for (std::uint32_t i = 0; hemisphere && i < scene->m_lightCounts[kLightHemisphere]; ++i) {
            // A hemisphere light adds both of its colours to the direct sum; the separate ambient
            // array holds just the scene's ambient term.
            light[0] += hemisphere[i].color.x + hemisphere[i].ambient.x;
            light[1] += hemisphere[i].color.y + hemisphere[i].ambient.y;
            light[2] += hemisphere[i].color.z + hemisphere[i].ambient.z;
        }
        ambient[0] = scene->m_ambient.x, ambient[1] = scene->m_ambient.y, ambient[2] = scene->m_ambient.z;
    }
    float a[3];
    for (int c = 0; c < 3; ++c) a[c] = 0.8267001f * ambient[c];
    float t = 0;
    if (mu <= 0) {
        // With no light from above, t stays 0 and col0 becomes black. The small positive mu keeps
        // the later 1 / mu finite.
        mu = 0.0001f;
    } else {
        const float gg = std::sqrt(mu * mu + 1.7768625f - 1);
        const float ratio = (mu * (gg + mu) - 1) / (mu * (gg - mu) + 1);
        // The unpolarised Fresnel equation for a dielectric, subtracted from 1 to give the share
        // of light that enters the water. At mu 1, gg is 1.33299, ratio is 1 and t is 0.9796, in
        // agreement with FresnelStep.
        t = 1 - ((gg - mu) * (gg - mu) / (2 * (gg + mu) * (gg + mu))) * (1 + ratio * ratio);
    }
    float col0[4] = {light[0] * t * r[0], light[1] * t * r[1], light[2] * t * r[2], 0};
    float col1[4], col2[4], fad[4];
    if (ParameterBlockWord(this, m_parameterBlock, 1) < 1) {
        const S_CAMERA& camera = CurrentViewCamera(this);
        const float vx = camera.eye.x - camera.target.x, vy = camera.eye.y - camera.target.y,
                    vz = camera.eye.z - camera.target.z;
        const float length = std::sqrt(vx * vx + vy * vy + vz * vz);
        const float y = length > 0 ? vy / length : 0;
        // Attenuates the ambient part by the view's steepness: an eye straight above its target
        // has y 1 and q 0.5, while a level or upward view keeps q at 1. Coinciding eye and target
        // count as level.
        const float q = y > 0 ? 1 / (y + 1) : 1;
        // 1.442695 is 1 / ln 2, so exp2 of this product equals the natural exponential of -depth *
        // e.
        const float m = -1.442695f * depth;
        float p[3], f[3];
        for (int c = 0; c < 3; ++c) {
            f[c] = m * e[c];
            // Light lost on the slanted way down, 1 / mu, plus the straight way up, 1. With e
            // 0.3484, depth 1 and mu 1 this is exp(-0.697), about 0.498.
            p[c] = std::exp2(f[c] * (1 / mu + 1));
            col1[c] = a[c] * q * r[c];
            col2[c] = col1[c] * p[c];
            fad[c] = f[c];
        }
        col1[3] = 1;
        const float sum = ambient[0] + light[0];
        // Only the first channel is used for this ratio, and -1 stands in when that channel has no
        // light.
        col2[3] = sum > 0 ? -(a[0] * p[0] + light[0] * t) / sum : -1;
        fad[3] = 1 / mu;
    } else {
        float dif[3], amb[3];
        for (int c = 0; c < 3; ++c) {
            const float s = ambient[c] + light[c];
            col1[c] = a[c] * r[c];
            col2[c] = s * r[c];
            // This layout passes the direct and ambient shares as base-2 logarithms, with kNoShare
            // for a channel whose sum is 0. The fade here is per unit of depth, whereas the other
            // branch has already multiplied the depth in.
            dif[c] = Log2Share(light[c] * t, s);
            amb[c] = Log2Share(a[c], s);
            fad[c] = -1.442695f * e[c];
        }
        col1[3] = col2[3] = 0;
        fad[3] = 1 / mu;
        SetShaderParamFloat3(set, kFDif, dif);
        SetShaderParamFloat3(set, kFAmb, amb);
    }
    SetConstantVectorCached(set, kCol0, col0);
    SetConstantVectorCached(set, kCol1, col1);
    SetConstantVectorCached(set, kCol2, col2);
    SetConstantVectorCached(set, kFad, fad);
}

void CWaterShaderBase::End() {
    if (m_context) {
        m_context->BindTextureCached(kGfxPixelStage, 0, nullptr);
        m_context->BindTextureCached(kGfxPixelStage, 1, nullptr);
    }
    CShader::End();
}

void CWaterShaderBase::SetResourceEx(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner,
                                     std::uint32_t extra) {
    if (id != kReflectionResource) {
        // Other ids take the ordinary path, and the extra value is dropped for them too.
        SetResource(id, texture, owner);
        return;
    }
    (void)extra;
    m_reflectionTexture = texture;
    // m_reflectionTexture is a bare pointer, so the owner stored here is the reference held on its
    // behalf; the two must be replaced together. A null texture leaves the scale and parameter
    // word 3 as they were.
    ReplaceOwner(&m_reflectionOwner, owner);
    if (texture) {
        m_reflectionScale = GetTextureWaterScale(texture);
        SetDesiredParameterWord(this, 3, m_reflectionScale != 1.0f ? 1u : 0u);
    }
}

// Words 0 to 2 must be equal, but word 3 is compared only as zero or nonzero, so 1 and 2 count as
// the same variant.
bool CWaterShaderBase::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    const auto word = [this](const std::uint8_t* block, std::uint32_t i) { return ParameterBlockWord(this, block, i); };
    return CShader::MatchesParameterSet(candidate, desired) && word(candidate, 0) == word(desired, 0) &&
           word(candidate, 1) == word(desired, 1) && word(candidate, 2) == word(desired, 2) &&
           (word(candidate, 3) != 0) == (word(desired, 3) != 0);
}

void CWaterShaderBase::SetWaterKind(std::uint32_t kind) { SetDesiredParameterWord(this, 0, kind); }

namespace {
WaterTextureBinding g_waterTextureBinding = nullptr;
} // namespace

void InstallWaterTextureBinding(WaterTextureBinding binding) { g_waterTextureBinding = binding; }

void CWaterShaderBase::SetWaterFromRecord(const S_WATER_RECORD_ENTRY* record, std::uint32_t i) {
    if (record) {
        const S_WATER_RECORD_ENTRY& entry = record[i];
        // A scale of 0 or below switches word 3 off and falls back to 1.0. Index i is not checked
        // against the record's length, so the caller must keep it in range.
        SetDesiredParameterWord(this, 3, entry.scale > 0 ? 1u : 0u);
        m_reflectionScale = entry.scale > 0 ? entry.scale : 1.0f;
        SetDesiredParameterWord(this, 0, entry.kind);
    }
    // The texture record is the stage's, and so is the binding that reads it.
    if (g_waterTextureBinding) g_waterTextureBinding(this, record, i);
}

// --- stream water ---

const CShaderConstantTable& CStreamWaterShader::ConstantTable() { return kStreamTable; }

CStreamWaterShader::~CStreamWaterShader() {
    for (CDX11Texture*& flow : m_flowTextures) {
        if (!flow) continue;
        for (const S_TEXTURE_BINDING*& slot : m_pendingTextures) {
            // m_binding lives inside the texture, so a queued slot that points to it must be
            // cleared before the release, or it could outlive its target.
            if (slot == &flow->m_binding) slot = kNoPendingTexture;
        }
        ReleaseRefLocked(flow);
        flow = nullptr;
    }
}

bool CStreamWaterShader::Setup() {
    if (!CWaterShaderBase::Setup()) return false;
    const float zero[4] = {0, 0, 0, 0};
    SetConstantVectorCached(m_constantSet, kTrs, zero);
    SetConstantVectorCached(m_constantSet, kSpd, zero);
    return true;
}

void CStreamWaterShader::Apply() {
    CShaderConstantSet* set = m_constantSet;
    if (set && set->IsDirty(kSpd)) {
        const S_FLOAT4 t = EngineTimer(this);
        const S_FLOAT4 v = SlotFloat4(set, kSpd);
        // The first two speed components pass through as they are; the last two become scroll
        // offsets. Taking the fraction of t.z times the speed before multiplying by t.y keeps the
        // product small, so a large t.z costs less float precision.
        const float trs[4] = {v.x, v.y, SignedFrac(t.x * v.z + SignedFrac(t.z * v.z) * t.y),
                              SignedFrac(t.x * v.w + SignedFrac(t.z * v.w) * t.y)};
        SetConstantVectorCached(set, kTrs, trs);
    }
    if (m_flags & (kShaderFlagMapSamplers | kShaderFlagBuildStages)) {
        const std::uint32_t s = FirstWaterSlot();
        for (std::uint32_t i = 0; i < 2; ++i) {
            // The base Apply uses the first two slots from s for the reflection and second
            // textures, so the flow textures start at s + 2. Slots past the end are skipped.
            if (s + 2 + i < kShaderTextureSlots)
                m_pendingTextures[s + 2 + i] = m_flowTextures[i] ? &m_flowTextures[i]->m_binding : nullptr;
        }
    }
    CWaterShaderBase::Apply();
}

void CStreamWaterShader::SetFlowTextures(CDX11Texture* texture0, CDX11Texture* texture1) {
    CDX11Texture* given[2] = {texture0, texture1};
    for (std::uint32_t i = 0; i < 2; ++i) {
        CDX11Texture* old = m_flowTextures[i];
        // The new texture is referenced before the old one is released, so passing the same
        // texture again cannot drop its last reference. Slots that pointed at the old binding are
        // redirected before that release.
        if (given[i]) AddRefLocked(given[i]);
        if (old) {
            for (const S_TEXTURE_BINDING*& slot : m_pendingTextures) {
                if (slot == &old->m_binding) slot = given[i] ? &given[i]->m_binding : nullptr;
            }
            ReleaseRefLocked(old);
        }
        m_flowTextures[i] = given[i];
    }
}

bool CStreamWaterShader::AreFlowTexturesCompatible(const CDX11Texture* a, const CDX11Texture* b) const {
    if (!a || !b) return false;
    const std::uint32_t kind = ParameterBlockWord(this, m_parameterBlock, 2);
    // A texture without a usable kind chunk reports 0, so it matches when parameter word 2 is 0.
    return kind == 4 || (static_cast<std::uint32_t>(GetTextureWaterKind(&a->m_binding)) == kind &&
                         static_cast<std::uint32_t>(GetTextureWaterKind(&b->m_binding)) == kind);
}

bool CStreamWaterShader::AreFlowTexturesCompatible(const CTextureArray* textures, std::int32_t a, std::int32_t b) const {
    return textures && AreFlowTexturesCompatible(textures->Get(a), textures->Get(b));
}

} // namespace fzgl
