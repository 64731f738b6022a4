/*
 * Feeds the grass program its constants and textures. Setters write parameters straight into the
 * constant set, while QueueWind parks a whole wind record under the lock for Apply to write on the
 * drawing side. Apply takes the queued wind, then the camera's distances, settles the program
 * variant, fills the pending texture slots and hands over to the base. End undoes the shadow
 * bindings Apply made. Two cache parameters derive from direction, power and attribute, so code
 * that changes one of those three has to refresh them through UpdateWindCaches.
 */
#include "engine/environment/GrassShader.h"

#include "engine/graphics/SynergisticContext.h"
#include "engine/shader/ShaderStateManager.h"

#include <cfloat>

namespace fzgl {

namespace {

constexpr std::uint8_t kGrassBoth = 3;
// Row order has to match the parameter enum, because the enum values index this table, the
// defaults and the constant set alike. The type column also picks the setter used in Setup.
const S_SHADER_CONSTANT_DESC kGrassNames[CGrassShader::kParameterCount] = {
    {"g_vWindCurrentDir", kGrassBoth, kShaderFloat4, 0, 0},  {"g_fWindCurrentPower", kGrassBoth, kShaderFloat, 0, 0},
    {"g_vEyePosition", kGrassBoth, kShaderFloat4, 0, 0},     {"g_fFarClipBegin", kGrassBoth, kShaderFloat, 0, 0},
    {"g_fFarClipEnd", kGrassBoth, kShaderFloat, 0, 0},       {"g_fNearClip", kGrassBoth, kShaderFloat, 0, 0},
    {"g_fGrassNearThinOut", kGrassBoth, kShaderFloat, 0, 0}, {"g_fFarScaleBegin", kGrassBoth, kShaderFloat, 0, 0},
    {"g_fFarScaleEnd", kGrassBoth, kShaderFloat, 0, 0},      {"g_fWidthScale", kGrassBoth, kShaderFloat, 0, 0},
    {"g_fHeightScale", kGrassBoth, kShaderFloat, 0, 0},      {"g_fPhase", kGrassBoth, kShaderFloat, 0, 0},
    {"g_fOscPhase", kGrassBoth, kShaderFloat, 0, 0},         {"g_vAttribute", kGrassBoth, kShaderFloat4, 0, 0},
    {"g_vAttCache0", kGrassBoth, kShaderFloat4, 0, 0},       {"g_fAttCache1", kGrassBoth, kShaderFloat, 0, 0},
    {"g_vFieldRange", kGrassBoth, kShaderFloat4, 0, 0},      {"g_vPigmentMapScale", kGrassBoth, kShaderFloat2, 0, 0},
};
const CShaderConstantTable kGrassTable{nullptr, 0, CGrassShader::kParameterCount, kGrassNames};

// Parameter i's default at Setup (scalars in x).
const float kGrassDefaults[CGrassShader::kParameterCount][4] = {
    {1, 0, 0, 0},    {1, 0, 0, 0},     {0, 0, 0, 0},    {10000, 0, 0, 0}, {20000, 0, 0, 0}, {1000, 0, 0, 0},
    {1000, 0, 0, 0}, {1000, 0, 0, 0},  {2000, 0, 0, 0}, {0, 0, 0, 0},     {0, 0, 0, 0},     {0, 0, 0, 0},
    {0, 0, 0, 0},    {10, 0.7f, 6, 0.5f}, {7, 0, 60, 0}, {0.5f, 0, 0, 0},  {0, 0, 0, 0},     {1, 1, 0, 0},
};

// The negated comparison also sends NaN to -1, which a plain v < -1 would let through. Positive
// infinity comes out as FLT_MAX.
float ClampFarScale(float v) {
    if (!(v >= -1.0f)) return -1.0f;
    return v > FLT_MAX ? FLT_MAX : v;
}

// Gives the index into m_owners and m_textures: 128 gives 0, 129 gives 1, and any other id gives
// 2, meaning the base class handles it.
std::uint32_t GrassTextureIndex(std::uint32_t id) {
    return id == kGrassAtlasResource ? 0u : (id == kGrassPigmentResource ? 1u : 2u);
}

} // namespace

const CShaderConstantTable& CGrassShader::ConstantTable() { return kGrassTable; }

CGrassShader::~CGrassShader() { m_lock.Delete(); }

void CGrassShader::Destroy() {
    for (CResource*& owner : m_owners) {
        if (owner) ReleaseRefLocked(owner);
        // Clearing the entry keeps a repeated Destroy from releasing the same owner twice.
        owner = nullptr;
    }
    CShader::Destroy();
}

bool CGrassShader::Setup() {
    if (!CShader::Setup()) return false;
    // SetVector and SetScalar silently skip a missing constant set, so without this test Setup
    // would report success with no defaults written.
    if (!m_constantSet) return false;
    for (std::uint32_t i = 0; i < kParameterCount; ++i) {
        if (kGrassNames[i].type == kShaderFloat4) SetVector(i, kGrassDefaults[i]);
        else if (kGrassNames[i].type == kShaderFloat2) SetShaderParamFloat2(m_constantSet, i, kGrassDefaults[i]);
        else SetScalar(i, kGrassDefaults[i][0]);
    }
    // QueueWind and a queued Apply enter this lock, so neither may run before Setup has succeeded.
    m_lock.Initialize();
    return true;
}

void CGrassShader::SetVector(std::uint32_t i, const float v[4]) {
    if (m_constantSet) SetConstantVectorCached(m_constantSet, i, v);
}

void CGrassShader::SetScalar(std::uint32_t i, float v) {
    if (m_constantSet) SetShaderParamFloat(m_constantSet, i, v);
}

// Reads its inputs back from the constant set, so they must be written first. The first pair is
// the horizontal direction scaled by power, attribute y and attribute x; the second is that
// direction turned a quarter circle, scaled by attribute z and x. Direction (0, 0, 1), power 2 and
// attribute (10, 0.5, 6, w) give 0, 10, 60 and 0.
void CGrassShader::UpdateWindCaches() {
    const S_FLOAT4 d = GetParameter(kWindDir), a = GetParameter(kAttribute);
    const float p = GetParameter(kWindPower).x;
    const float cache[4] = {d.x * p * a.y * a.x, d.z * p * a.y * a.x, a.z * d.z * a.x, -a.z * d.x * a.x};
    SetVector(kAttCache0, cache);
    SetScalar(kAttCache1, a.w);
}

void CGrassShader::WriteWind(float power, const Vector4& direction, const Vector4& attribute, float phase,
                             float oscillationPhase) {
    SetScalar(kWindPower, power);
    SetVector(kWindDir, &direction.x);
    SetVector(kAttribute, &attribute.x);
    UpdateWindCaches();
    SetScalar(kPhase, phase);
    SetScalar(kOscPhase, oscillationPhase);
}

void CGrassShader::SetWind(const grass::CWind& wind) {
    // CWind carries a single phase, so it drives both the main and the oscillation phase.
    WriteWind(wind.m_strength, wind.m_direction, wind.m_attribute, wind.m_phase, wind.m_phase);
}

// One record is held, not a list: a second call before the next Apply replaces the first. The call
// waits while an Apply that is consuming a record holds the lock.
void CGrassShader::QueueWind(const S_GRASS_WIND& wind) {
    m_lock.Enter();
    m_queuedWind = wind;
    m_pending = 1;
    m_lock.Leave();
}

// The caller must hold m_lock, since the record is read in place while other threads may want to
// overwrite it.
void CGrassShader::ApplyQueuedWind() {
    const S_GRASS_WIND& w = m_queuedWind;
    WriteWind(w.power, w.direction, w.attribute, w.phase, w.oscillationPhase);
}

void CGrassShader::SetWindDirection(const Vector4& direction) {
    SetVector(kWindDir, &direction.x);
    UpdateWindCaches();
}

void CGrassShader::SetAttribute(const Vector4& attribute) {
    SetVector(kAttribute, &attribute.x);
    UpdateWindCaches();
}

void CGrassShader::SetFieldRange(float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    SetVector(kFieldRange, v);
}

void CGrassShader::SetPigmentMapScale(float x, float y) {
    const float v[2] = {x, y};
    if (m_constantSet) SetShaderParamFloat2(m_constantSet, kPigmentMapScale, v);
}

// Width and height are stored as an offset from 1, so 1 means no change: a width of 1.5 stores
// 0.5, and a height of -3 gives -4, which is clamped to -1.
void CGrassShader::SetFarScale(float begin, float end, float width, float height) {
    SetScalar(kFarScaleBegin, ClampFarScale(begin));
    SetScalar(kFarScaleEnd, ClampFarScale(end));
    SetScalar(kWidthScale, ClampFarScale(width - 1.0f));
    SetScalar(kHeightScale, ClampFarScale(height - 1.0f));
}

void CGrassShader::SetCameraCopyFlags(bool eye, bool farClip, bool nearClip) {
    m_copyEye = eye;
    m_copyFarClip = farClip;
    m_copyNearClip = nearClip;
}

void CGrassShader::SetSelector(std::uint32_t word, std::uint32_t value) {
    if (word < 4) SetDesiredParameterWord(this, word, value);
}

// The four selector words must match on top of the base's own test; otherwise a variant differing
// just in its selectors would be accepted as the desired one.
bool CGrassShader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    if (!CShader::MatchesParameterSet(candidate, desired)) return false;
    for (std::uint32_t i = 0; i < 4; ++i)
        if (ParameterBlockWord(this, candidate, i) != ParameterBlockWord(this, desired, i)) return false;
    return true;
}

// Stores the binding for the next Apply, which looks up the slot. The owner is tracked separately
// from the texture pointer so that Destroy can release it.
void CGrassShader::SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner) {
    const std::uint32_t i = GrassTextureIndex(id);
    if (i > 1) {
        CShader::SetResource(id, texture, owner);
        return;
    }
    ReplaceOwner(&m_owners[i], owner);
    m_textures[i] = texture;
}

void CGrassShader::Apply() {
    // Tested once without the lock, so an Apply with no new wind doesn't contend for it. A record
    // queued just after this test stays pending for the next Apply.
    const bool queued = m_pending.load() != 0;
    if (queued) {
        m_lock.Enter();
        ApplyQueuedWind();
    }
    if ((m_copyEye || m_copyFarClip || m_copyNearClip) && m_stateManager) {
        const S_SCENE_VIEW_BLOCK* scene = m_stateManager->GetSceneContext();
        if (scene && scene->m_camera) {
            const S_CAMERA& camera = *scene->m_camera;
            if (m_copyEye) SetVector(kEyePosition, &camera.eye.x);
            // Begin and end receive the same distance, so while this flag is on, values from
            // SetFarClipBegin and SetFarClipEnd are replaced whenever a camera is present.
            if (m_copyFarClip) {
                SetScalar(kFarClipBegin, camera.farDistance);
                SetScalar(kFarClipEnd, camera.farDistance);
            }
            if (m_copyNearClip) SetScalar(kNearClip, camera.nearDistance);
        }
        UpdateWindCaches();
    }
    // The variant has to be settled before the slot lookups below, which ask where the current
    // program samples each resource.
    if (m_flags & kShaderFlagResolveParameters) ResolveParameterSet();
    RebuildShaderIfDirty();
    // Every slot is reset first, so a texture from an earlier Apply can't linger in a slot this
    // program doesn't use.
    for (const S_TEXTURE_BINDING*& slot : m_pendingTextures) slot = kNoPendingTexture;
    for (std::uint32_t i = 0; i < 2; ++i) {
        const std::uint32_t slot = PendingSlotOfResource(this, i == 0 ? kGrassAtlasResource : kGrassPigmentResource);
        if (slot < kShaderTextureSlots) m_pendingTextures[slot] = m_textures[i];
    }
    // The sun's two cascades after the blades' own textures, when the scene names a mapper.
    const S_TEXTURE_BINDING* second = nullptr;
    if (const S_TEXTURE_BINDING* shadow = ReceiveSceneShadow(&second)) {
        m_pendingTextures[kShadowMapSlot] = shadow;
        if (second) m_pendingTextures[kShadowMapSlot + 1] = second;
        m_shadowBound = 1;
    }
    CShader::Apply();
    // The local flag, not m_pending, decides the unlock: QueueWind may have set m_pending since
    // the test, when this call never entered the lock. Clearing m_pending before leaving ensures
    // that a record queued right afterwards isn't lost.
    if (queued) {
        m_pending = 0;
        m_lock.Leave();
    }
}

void CGrassShader::End() {
    // Unbinds just the two shadow slots in the pixel stage, and skips those already empty.
    if (m_shadowBound != 0 && m_context != nullptr) {
        for (std::uint32_t slot = kShadowMapSlot; slot < kShadowMapSlot + 2; ++slot)
            if (m_context->m_boundTextures[kGfxPixelStage][slot] != nullptr)
                m_context->BindTextureCached(kGfxPixelStage, slot, nullptr);
    }
    m_shadowBound = 0;
    CShader::End();
}

} // namespace fzgl
