/*
 * Feeds the foam and caustics data of a statistical ocean into a shader. The shader hands over
 * textures through SetResource, which keeps each view together with a counted reference to its
 * owner; Apply later copies the views into the shader's pending slots. For foam, Apply also writes
 * the constants from the ocean in m_ocean, so that pointer must be set first, and without it
 * nothing is done. The foam patches go through storage inside the accessory that Initialize binds
 * to the constant set.
 */
#include "engine/environment/OceanAccessories.h"

#include "engine/environment/StatisticalOcean.h"

#include <cstring>

namespace fzgl {

namespace {

// Stages: 1 vertex, 2 pixel, 3 both; the spawn points are sixteen registers.
const S_SHADER_CONSTANT_DESC kWaveNames[CTextureWaveAccessory::kWaveConstantCount] = {
    {"vWaveBubbleScale", 1, kShaderFloat4, 0, 0},
    {"vWaveBubbleOffset", 1, kShaderFloat2, 0, 0},
    {"vWaveBubbleColorScale", 2, kShaderFloat4, 0, 0},
    {"vWaveBubbleReflectanceScale", 1, kShaderFloat4, 0, 0},
    {"vWaveBubbleReflectanceOffset", 1, kShaderFloat2, 0, 0},
    {"vWaveBubbleReflectanceColorScale", 2, kShaderFloat4, 0, 0},
    {"vWaveSurfaceBubbleColor", 2, kShaderFloat4, 0, 0},
    {"vWaveSurfaceBubbleReflectance", 2, kShaderFloat4, 0, 0},
    {"vWaveSurfaceBubbleParam", 3, kShaderFloat4, 0, 0},
    {"vWaveInnerBubbleColor", 2, kShaderFloat4, 0, 0},
    {"vWaveInnerBubbleReflectance", 2, kShaderFloat4, 0, 0},
    {"vWaveInnerBubbleParam", 3, kShaderFloat4, 0, 0},
    {"vWaveShoreBubbleColor", 2, kShaderFloat4, 0, 0},
    {"vWaveShoreBubbleReflectance", 2, kShaderFloat4, 0, 0},
    {"vWaveShoreBubbleParam", 3, kShaderFloat4, 0, 0},
    {"fShoalingScale", 1, kShaderFloat, 0, 0},
    {"fBubbleShoalingScale", 3, kShaderFloat, 0, 0},
    {"fBubbleDepth", 3, kShaderFloat, 0, 0},
    {"vOceanScatteringColor", 2, kShaderFloat4, 0, 0},
    {"vWaveBubbleSpawnPointArray", 2, kShaderFloat4, 16, 0},
};

// 3 pi / 2: a bubble's phase range never spans more than three quarters of a turn.
constexpr float kBubblePhaseLimit = 4.712389f;

// Maps a resource kind to its index in m_views and m_owners: 48 gives 0, 132 gives 1 and 2 gives
// 2. Any other kind gives 3, which the caller takes as not ours.
std::uint32_t OceanWaveSlot(std::uint32_t id) {
    return id == kOceanWaveUnusedResource ? 0 : (id == kOceanBubbleResource ? 1 : (id == kOceanBubbleReflectanceResource ? 2 : 3));
}

// x is the start of the range and y its end. A range from 1 to 7 is cut to 1 to 5.712; a shorter
// one passes unchanged, as do z and w.
Vector4 LimitBubblePhase(const Vector4& p) {
    const float limit = p.x + kBubblePhaseLimit;
    return Vector4{p.x, p.y < limit ? p.y : limit, p.z, p.w};
}

// A missing list or a negative index gives no texture instead of reaching Slot as a huge unsigned
// number.
const S_TEXTURE_BINDING* OceanWaveEntry(const CDX11TexContext* list, std::int32_t index) {
    return list && index >= 0 ? list->Slot(static_cast<std::uint32_t>(index)) : nullptr;
}

} // namespace

bool CTextureWaveAccessory::s_live = false;
bool CCausticsAccessory::s_live = false;

CTextureWaveAccessory::CTextureWaveAccessory() { s_live = true; }

CTextureWaveAccessory::~CTextureWaveAccessory() {
    for (CResource*& owner : m_owners) ReplaceOwner(&owner, nullptr);
    s_live = false;
}

// Adds the twenty names to the chain. Every constant is later addressed as m_constants.First()
// plus its enum value, so the enum and kWaveNames must keep the same order.
const CShaderConstantTable* CTextureWaveAccessory::ReserveConstants(const CShaderConstantTable* chain) {
    return m_constants.Link(chain, kWaveNames, kWaveConstantCount);
}

// The spawn points are bound to m_spawnStorage rather than written one by one: 256 bytes are the
// sixteen float4 registers. The set refers to this memory, so a change to it has to be announced
// with MarkDirty, as WriteConstants does.
bool CTextureWaveAccessory::Initialize(CShader* shader) {
    if (CShaderConstantSet* set = shader->m_constantSet)
        set->BindExternalStatic(m_constants.First() + kSpawnPoints, m_spawnStorage, sizeof m_spawnStorage);
    return true;
}

// Returns 0 whether or not the kind was taken, so the result does not tell the two cases apart.
std::uint32_t CTextureWaveAccessory::SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner,
                                                 CShader*) {
    const std::uint32_t slot = OceanWaveSlot(id);
    if (slot >= 3) return 0;
    m_views[slot] = texture;
    ReplaceOwner(&m_owners[slot], owner);
    return 0;
}

void CTextureWaveAccessory::WriteConstants(CShader* shader) {
    CShaderConstantSet* set = shader->m_constantSet;
    if (!set) return;
    const CStatisticalOcean& o = *m_ocean;
    const std::uint32_t c = m_constants.First();
    // The cached setter takes an absolute index, hence the base c added to each enum value.
    auto put = [set, c](std::uint32_t index, const Vector4& v) { SetConstantVectorCached(set, c + index, &v.x); };
    const float wx = o.m_bubbleTextureSize[0], wz = o.m_bubbleTextureSize[1];
    // The first pair is one over the texture's size, the second the number of repeats across one
    // tile: a tile of 100 with a texture size of 400 gives 0.0025 and 0.25.
    put(kBubbleScale, Vector4{1.0f / wx, 1.0f / wz, o.m_sizeX / wx, o.m_sizeZ / wz});
    SetShaderParamFloat2(set, c + kBubbleOffset, o.m_bubbleTextureOffset);
    put(kBubbleColorScale, o.m_bubbleColorScale);
    const float rx = o.m_bubbleReflectanceSize[0], rz = o.m_bubbleReflectanceSize[1];
    // Without a positive size there is nothing to divide by, and the three reflectance mapping
    // constants keep their last values.
    if (rx > 0.0f && rz > 0.0f) {
        put(kReflectanceScale, Vector4{1.0f / rx, 1.0f / rz, o.m_sizeX / rx, o.m_sizeZ / rz});
        SetShaderParamFloat2(set, c + kReflectanceOffset, o.m_bubbleReflectanceOffset);
        put(kReflectanceColorScale, o.m_bubbleReflectanceColorScale);
    }
    // The enum lays out surface, inner and shore as triples of colour, reflectance and parameters,
    // so a step of 3 walks the kinds: k = 2 reaches kShoreColor and kShoreReflectance.
    for (std::uint32_t k = 0; k < 3; ++k) {
        put(kSurfaceColor + 3 * k, o.m_bubbleColors[k]);
        put(kSurfaceReflectance + 3 * k, o.m_bubbleReflectances[k]);
    }
    // Only the surface and inner ranges are limited; the shore parameters go through as they are.
    put(kSurfaceParam, LimitBubblePhase(o.m_bubbleParameters[0]));
    put(kInnerParam, LimitBubblePhase(o.m_bubbleParameters[1]));
    put(kShoreParam, o.m_bubbleParameters[2]);
    SetShaderParamFloat(set, c + kShoalingScale, o.GetShoalingScale());
    SetShaderParamFloat(set, c + kBubbleShoalingScale, o.GetBubbleShoalingScale());
    SetShaderParamFloat(set, c + kBubbleDepth, o.m_bubbleDepth);
    put(kScatteringColor, Vector4{o.m_scatteringColor[0], o.m_scatteringColor[1], o.m_scatteringColor[2], o.m_scatteringAlpha});
    // The patches are compared as bytes, so the sixteen registers are marked dirty only when a
    // patch has moved or changed.
    if (std::memcmp(m_spawnStorage, o.m_spawnPoints, sizeof m_spawnStorage) != 0) {
        std::memcpy(m_spawnStorage, o.m_spawnPoints, sizeof m_spawnStorage);
        set->MarkDirty(c + kSpawnPoints);
    }
}

void CTextureWaveAccessory::Apply(CShader* shader) {
    if (!m_ocean) return;
    CShaderConstantSet* set = shader->m_constantSet;
    const std::uint32_t c = m_constants.First();
    if (m_ocean->m_farQuad) {
        // The far quad shows no foam.
        if (!set) return;
        // Zero colours and reflectances make the foam vanish, while the shoaling scales go to 1,
        // the neutral factor. The mappings and parameters are left alone.
        const float zero[4] = {0, 0, 0, 0};
        for (std::uint32_t index : {kBubbleColorScale, kSurfaceColor, kSurfaceReflectance, kInnerColor, kInnerReflectance,
                                    kShoreColor, kShoreReflectance})
            SetConstantVectorCached(set, c + index, zero);
        SetShaderParamFloat(set, c + kShoalingScale, 1.0f);
        SetShaderParamFloat(set, c + kBubbleShoalingScale, 1.0f);
        SetShaderParamFloat(set, c + kBubbleDepth, 0.0f);
        return;
    }
    if (CDX11TexContext* list = m_ocean->m_bubbleTextures) {
        WriteConstants(shader);
        // SetResource has to come before the slot is filled, because m_views[1] is what this
        // accessory's own SetResource last stored.
        shader->SetResource(kOceanBubbleResource, OceanWaveEntry(list, m_ocean->m_bubbleTextureIndex), list);
        const std::uint32_t slot = PendingSlotOfResource(shader, kOceanBubbleResource);
        // A slot at or past kShaderTextureSlots means that the shader has no place for this
        // texture.
        if (slot < kShaderTextureSlots) shader->m_pendingTextures[slot] = m_views[1];
    }
    // The two lists are independent: either one alone is enough to have the constants written, and
    // with neither no constant is touched.
    if (CDX11TexContext* list = m_ocean->m_bubbleReflectanceTextures) {
        WriteConstants(shader);
        shader->SetResource(kOceanBubbleReflectanceResource, OceanWaveEntry(list, m_ocean->m_bubbleReflectanceIndex), list);
        const std::uint32_t slot = PendingSlotOfResource(shader, kOceanBubbleReflectanceResource);
        if (slot < kShaderTextureSlots) shader->m_pendingTextures[slot] = m_views[2];
    }
}

CCausticsAccessory::CCausticsAccessory() { s_live = true; }

CCausticsAccessory::~CCausticsAccessory() {
    ReplaceOwner(&m_owner, nullptr);
    s_live = false;
}

std::uint32_t CCausticsAccessory::SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner,
                                              CShader*) {
    if (id != kOceanCausticsResource) return 0;
    m_view = texture;
    ReplaceOwner(&m_owner, owner);
    return 0;
}

// Binds whatever SetResource stored last; before any texture is given, m_view is null and the slot
// is cleared.
void CCausticsAccessory::Apply(CShader* shader) {
    const std::uint32_t slot = PendingSlotOfResource(shader, kOceanCausticsResource);
    if (slot < kShaderTextureSlots) shader->m_pendingTextures[slot] = m_view;
}

void RegisterTextureWaveCreator() { RegisterCreatorOnce<CTextureWaveAccessoryCreator>(); }
void RegisterCausticsCreator() { RegisterCreatorOnce<CCausticsAccessoryCreator>(); }

} // namespace fzgl
