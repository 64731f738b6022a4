/*
 * Feeds program-wide lighting values and textures into shaders through two accessories. The
 * setters only store into globals; each accessory's Apply compares these with its own last seen
 * copies and writes a constant when they differ. CPreLightAccessory writes into the constant set
 * of its own shader, while CLightMapAccessoryEx writes into one reference-counted block that
 * several shaders list. SetResource stores the textures beforehand, and Apply puts them into the
 * shader's pending slots.
 */
#include "game/render/PreLightAccessories.h"

#include "engine/graphics/TextureBinding.h"

#include <algorithm>
#include <cstring>

namespace {

using fzgl::CShaderConstantSet;
using fzgl::S_SHADER_CONSTANT_DESC;

// The library codes: value type in the high byte, stage mask in the low one.
constexpr S_SHADER_CONSTANT_DESC kPreLightNames[2] = {{"uvOffset", 0x02, fzgl::kShaderFloat4, 0, 0},
                                                      {"clAmbientScaler", 0x02, fzgl::kShaderFloat3, 0, 0}};

// The order has to match ELightMapConstant, whose values are used as indices into the block:
// lmStageSize is entry 12 here and kLmStageSize is 12 there. A new constant goes into both at the
// same place.
constexpr S_SHADER_CONSTANT_DESC kLightMapNames[kLightMapConstantCount] = {
    {"bIgnoreAlbedo", 0x02, fzgl::kShaderInt, 0, 0},        {"lmDiffuseScaler0", 0x02, fzgl::kShaderFloat3, 0, 0},
    {"lmDiffuseScaler1", 0x02, fzgl::kShaderFloat3, 0, 0},  {"lmDiffuseScaler2", 0x02, fzgl::kShaderFloat3, 0, 0},
    {"lmDiffuseScaler3", 0x02, fzgl::kShaderFloat3, 0, 0},  {"lmDiffuseScaler4", 0x02, fzgl::kShaderFloat3, 0, 0},
    {"lmDiffuseScaler5", 0x02, fzgl::kShaderFloat3, 0, 0},  {"lmDiffuseScaler6", 0x02, fzgl::kShaderFloat3, 0, 0},
    {"lmSpecularScaler0", 0x02, fzgl::kShaderFloat3, 0, 0}, {"lmSpecularScaler1", 0x02, fzgl::kShaderFloat3, 0, 0},
    {"lmSpecularScaler2", 0x02, fzgl::kShaderFloat3, 0, 0}, {"lmShadowScaler", 0x02, fzgl::kShaderFloat3, 0, 0},
    {"lmStageSize", 0x01, fzgl::kShaderFloat2, 0, 0},       {"lmOwnAmbient", 0x02, fzgl::kShaderFloat3, 0, 0},
    {"bSwapLMR2A", 0x02, fzgl::kShaderBool, 0, 0},          {"fMaxOcclusion", 0x02, fzgl::kShaderFloat, 0, 0},
    {"fDOFade", 0x02, fzgl::kShaderFloat, 0, 0},
};
constexpr fzgl::CShaderConstantTable kLightMapTable{nullptr, 0, kLightMapConstantCount, kLightMapNames};

float g_preLightUVOffset[4] = {0, 0, 1, 1};
// Four floats are stored and compared, but the shader constant takes three. A change in the fourth
// alone still causes a write, with the same three values.
float g_preLightAmbientScaler[4] = {1, 1, 1, 1};
float g_lightMapDiffuseScaler1[4] = {1, 1, 1, 1};
float g_lightMapDiffuseScaler2[4] = {1, 1, 1, 1};
float g_lightMapOwnAmbient[4] = {0, 0, 0, 0};
float g_lightMapOcclusion = 1.0f;
float g_lightMapFade = 1.0f;
// One use of the block is the pointer's own; each shader listing it adds one.
CShaderConstantSet* g_lightMapSharedBlock = nullptr;

// Float comparison, so a NaN is never seen as already written.
bool PreLightSame4(const float a[4], const float b[4]) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

// A shader that does not use the resource yields a slot outside the range, and the texture is then
// left out. A null texture is written to the slot like any other.
void PreLightBindPending(fzgl::CShader* shader, std::uint32_t id, const fzgl::S_TEXTURE_BINDING* texture) {
    const std::uint32_t slot = fzgl::PendingSlotOfResource(shader, id);
    if (slot < fzgl::kShaderTextureSlots) shader->m_pendingTextures[slot] = texture;
}

void LightMapWrite3(CShaderConstantSet* block, std::uint32_t index, const float* v) {
    fzgl::SetShaderParamFloat3(block, index, v);
}

} // namespace

void SetPreLightAmbientScaler(const float value[4]) { std::memcpy(g_preLightAmbientScaler, value, 16); }
// The getters return the live storage, not a copy, so a pointer kept by the caller shows later
// changes too.
const float* GetPreLightAmbientScaler() { return g_preLightAmbientScaler; }
const float* GetPreLightUVOffset() { return g_preLightUVOffset; }
void SetLightMapDiffuseScaler1(const float value[4]) { std::memcpy(g_lightMapDiffuseScaler1, value, 16); }
void SetLightMapDiffuseScaler2(const float value[4]) { std::memcpy(g_lightMapDiffuseScaler2, value, 16); }
void SetLightMapOcclusion(float value) { g_lightMapOcclusion = value; }
const float* GetLightMapDiffuseScaler1() { return g_lightMapDiffuseScaler1; }
const float* GetLightMapDiffuseScaler2() { return g_lightMapDiffuseScaler2; }
const float* GetLightMapOcclusion() { return &g_lightMapOcclusion; }
const float* GetLightMapOwnAmbient() { return g_lightMapOwnAmbient; }
const float* GetLightMapFade() { return &g_lightMapFade; }
// No reference is added for the caller, and the lock is not taken.
fzgl::CShaderConstantSet* GetLightMapSharedBlock() { return g_lightMapSharedBlock; }

// ---- "PreLight" ----------------------------------------------------------------------

CPreLightAccessory::~CPreLightAccessory() {
    for (fzgl::CResource*& owner : m_owners) {
        if (owner) fzgl::ReleaseRefLocked(owner);
        owner = nullptr;
    }
}

// The two names join the shader's own chain, so their indices depend on what was linked before.
// First() is the index of "uvOffset", and the one after it is "clAmbientScaler".
const fzgl::CShaderConstantTable* CPreLightAccessory::ReserveConstants(const fzgl::CShaderConstantTable* chain) {
    return m_constants.Link(chain, kPreLightNames, 2);
}

bool CPreLightAccessory::Initialize(fzgl::CShader* shader) {
    // The seen copies are filled with the values written below, so the first Apply writes nothing
    // unless a global changed in between.
    std::memcpy(m_uvOffsetSeen, g_preLightUVOffset, 16);
    std::memcpy(m_ambientScalerSeen, g_preLightAmbientScaler, 16);
    CShaderConstantSet* set = shader->m_constantSet;
    if (!set) return true;
    fzgl::SetConstantVectorCached(set, m_constants.First(), g_preLightUVOffset);
    fzgl::SetShaderParamFloat3(set, m_constants.First() + 1, g_preLightAmbientScaler);
    return true;
}

void CPreLightAccessory::Apply(fzgl::CShader* shader) {
    PreLightBindPending(shader, kPreLightResourceB, m_textures[0]);
    PreLightBindPending(shader, kPreLightResourceA, m_textures[1]);
    CShaderConstantSet* set = shader->m_constantSet;
    // The seen copy is per accessory because each shader has its own constant set: one shader
    // taking up a change must not hide it from the next.
    if (!PreLightSame4(g_preLightUVOffset, m_uvOffsetSeen)) {
        std::memcpy(m_uvOffsetSeen, g_preLightUVOffset, 16);
        if (set) fzgl::SetConstantVectorCached(set, m_constants.First(), g_preLightUVOffset);
    }
    if (!PreLightSame4(g_preLightAmbientScaler, m_ambientScalerSeen)) {
        std::memcpy(m_ambientScalerSeen, g_preLightAmbientScaler, 16);
        if (set) fzgl::SetShaderParamFloat3(set, m_constants.First() + 1, g_preLightAmbientScaler);
    }
}

std::uint32_t CPreLightAccessory::SetResource(std::uint32_t id, const fzgl::S_TEXTURE_BINDING* texture,
                                              fzgl::CResource* owner, fzgl::CShader*) {
    if (id != kPreLightResourceA && id != kPreLightResourceB) return 0;
    // Resource 135 gives slot 0 and 134 gives slot 1, the order Apply reads them in. The check
    // above keeps the subtraction within these two.
    const std::uint32_t slot = kPreLightResourceB - id;
    fzgl::ReplaceOwner(&m_owners[slot], owner);
    m_textures[slot] = texture;
    return 1;
}

// ---- "LightMap" ----------------------------------------------------------------------

CLightMapAccessoryEx::~CLightMapAccessoryEx() {
    // The next shader asking makes a new block; the old one lives on in the shaders
    // that still list it.
    fzgl::CResourceLockHold hold;
    if (g_lightMapSharedBlock) {
        CShaderConstantSet* block = g_lightMapSharedBlock;
        // Cleared before the release, so the global never points at a block whose last use may
        // just have gone.
        g_lightMapSharedBlock = nullptr;
        block->Release();
    }
}

fzgl::CShaderConstantSet* CLightMapAccessoryEx::GetSharedResource(fzgl::IMemoryAllocator* allocator) {
    fzgl::CResourceLockHold hold;
    if (!g_lightMapSharedBlock) {
        g_lightMapSharedBlock = CShaderConstantSet::Create(fzgl::AccessoryAllocator(allocator), &kLightMapTable, 0);
    }
    // Set once and then kept. After another accessory's destructor dropped the global block, the
    // return value can be a newer block than m_block. If the creation failed, m_block stays null
    // and Apply asks again.
    if (!m_block) m_block = g_lightMapSharedBlock;
    return g_lightMapSharedBlock;
}

bool CLightMapAccessoryEx::Initialize(fzgl::CShader*) {
    static const float kZero[4] = {0, 0, 0, 0}, kOne[4] = {1, 1, 1, 1};
    static const float kStageSize[2] = {1.0f, 1.0f};
    if (!m_block) GetSharedResource(nullptr);
    if (CShaderConstantSet* block = m_block) {
        LightMapWrite3(block, kLmDiffuseScaler0, kZero);
        LightMapWrite3(block, kLmDiffuseScaler1, kOne);
        LightMapWrite3(block, kLmDiffuseScaler2, kOne);
        // Covers indices 4 to 8, diffuse scalers 3 to 6 and specular scaler 0, and so relies on
        // these being neighbours in the enum.
        for (std::uint32_t i = kLmDiffuseScaler3; i <= kLmSpecularScaler0; ++i) LightMapWrite3(block, i, kZero);
        LightMapWrite3(block, kLmSpecularScaler1, kOne);
        LightMapWrite3(block, kLmSpecularScaler2, kZero);
        fzgl::SetShaderParamInt(block, kLmIgnoreAlbedo, 0);
        LightMapWrite3(block, kLmShadowScaler, kZero);
        fzgl::SetShaderParamFloat2(block, kLmStageSize, kStageSize);
        LightMapWrite3(block, kLmOwnAmbient, kZero);
        fzgl::SetShaderParamBool(block, kLmSwapR2A, 0);
        fzgl::SetShaderParamFloat(block, kLmMaxOcclusion, 0.0f);
        fzgl::SetShaderParamFloat(block, kLmFade, 1.0f);
    }
    // A new light-map shader starts the stage's values over: the stage writes them
    // again at its next environment update.
    std::memcpy(m_diffuseScaler2Seen, kOne, 16);
    // Block, seen copies and globals all restart from the same values, so Apply has nothing to
    // write until a setter brings a different one. The occlusion of 1 here corresponds to the 0
    // written to kLmMaxOcclusion above, since Apply inverts it.
    std::memcpy(m_diffuseScaler1Seen, kOne, 16);
    std::memcpy(m_ownAmbientSeen, kZero, 16);
    m_occlusionSeen = m_fadeSeen = 1.0f;
    std::memcpy(g_lightMapDiffuseScaler1, kOne, 16);
    std::memcpy(g_lightMapDiffuseScaler2, kOne, 16);
    std::memcpy(g_lightMapOwnAmbient, kZero, 16);
    g_lightMapOcclusion = g_lightMapFade = 1.0f;
    return true;
}

void CLightMapAccessoryEx::Apply(fzgl::CShader* shader) {
    // Bound before the block is looked at, so the light map reaches the shader even when no block
    // could be made.
    PreLightBindPending(shader, kLightMapResource, m_lightMap);
    if (!m_block) GetSharedResource(nullptr);
    CShaderConstantSet* block = m_block;
    if (!block) return;
    if (!PreLightSame4(g_lightMapDiffuseScaler1, m_diffuseScaler1Seen)) {
        std::memcpy(m_diffuseScaler1Seen, g_lightMapDiffuseScaler1, 16);
        LightMapWrite3(block, kLmDiffuseScaler1, g_lightMapDiffuseScaler1);
    }
    if (!PreLightSame4(g_lightMapDiffuseScaler2, m_diffuseScaler2Seen)) {
        std::memcpy(m_diffuseScaler2Seen, g_lightMapDiffuseScaler2, 16);
        LightMapWrite3(block, kLmDiffuseScaler2, g_lightMapDiffuseScaler2);
    }
    if (!PreLightSame4(g_lightMapOwnAmbient, m_ownAmbientSeen)) {
        std::memcpy(m_ownAmbientSeen, g_lightMapOwnAmbient, 16);
        LightMapWrite3(block, kLmOwnAmbient, g_lightMapOwnAmbient);
    }
    // Written as a negated equality rather than !=, in line with PreLightSame4; a NaN counts as
    // changed in every Apply.
    if (!(g_lightMapOcclusion == m_occlusionSeen)) {
        m_occlusionSeen = g_lightMapOcclusion;
        // The shader gets the complement of the clamped value: 0.25 is written as 0.75, 1.5 as 0
        // and -0.5 as 1. The seen copy keeps the unclamped input, since that is what the next
        // comparison reads.
        fzgl::SetShaderParamFloat(block, kLmMaxOcclusion, 1.0f - std::clamp(g_lightMapOcclusion, 0.0f, 1.0f));
    }
    if (!(g_lightMapFade == m_fadeSeen)) {
        m_fadeSeen = g_lightMapFade;
        fzgl::SetShaderParamFloat(block, kLmFade, g_lightMapFade);
    }
}

std::uint32_t CLightMapAccessoryEx::SetResource(std::uint32_t id, const fzgl::S_TEXTURE_BINDING* texture,
                                                fzgl::CResource* owner, fzgl::CShader*) {
    if (id != kLightMapResource) return 0;
    m_lightMap = texture;
    // Only noted, with no reference taken, unlike the owners of CPreLightAccessory, which its
    // destructor releases.
    m_lightMapObject = owner;
    return 1;
}

void RegisterPreLightAccessoryCreator() { fzgl::RegisterCreatorOnce<CPreLightAccessoryCreator>(); }
void RegisterLightMapAccessoryCreator() { fzgl::RegisterCreatorOnce<CLightMapAccessoryCreatorEx>(); }
