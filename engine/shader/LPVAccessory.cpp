/*
 * Carries light propagation volume settings from a CLPVParameter into shader constants and a
 * pending texture slot. The setters only store values on the parameter; ApplyParameter later
 * copies the scalars and vectors into the shared set. The cascade matrices are not copied there:
 * Initialize binds their addresses, so the set reads them in place and ApplyParameter only marks
 * them dirty. Apply works on the installed default and does nothing until
 * InstallDefaultLPVParameter has been given one. The default holds a counted reference, and the
 * parameter's destructor unhooks its matrices before dropping the set.
 */
#include "engine/shader/LPVAccessory.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/graphics/CubeVolumeTexture.h"
#include "engine/math/MathMatrix.h"

#include <algorithm>
#include <new>

namespace fzgl {

namespace {

// Rows are addressed by E_LPV_CONSTANT index, so a new constant needs its row and its enumerator
// at the same position. The 4 in the two matrix rows matches the four cascades bound in
// Initialize.
constexpr S_SHADER_CONSTANT_DESC kLpvNames[kLpvConstantCount] = {
    {"mTrsW2LPV", 3, kShaderMatrix, 4, 0},       {"mTrsW2LPVSR", 3, kShaderMatrix, 4, 0},
    {"nLPV3DWidth", 2, kShaderInt, 0, 0},        {"nLPV3DHeight", 2, kShaderInt, 0, 0},
    {"nLPV3DDepth", 2, kShaderInt, 0, 0},        {"fDiffuseScale", 2, kShaderFloat, 0, 0},
    {"bUseDiffuseInterreflection", 2, kShaderBool, 0, 0}, {"nNumCascadeLevels", 2, kShaderInt, 0, 0},
    {"fSHBlendRegion", 2, kShaderFloat4, 0, 0},  {"vAmdLerpParam", 2, kShaderFloat3, 0, 0},
    {"bViewGIOnly", 2, kShaderBool, 0, 0},       {"fNormalDir", 2, kShaderFloat, 0, 0},
};
constexpr CShaderConstantTable kLpvTable{nullptr, 0, kLpvConstantCount, kLpvNames};
constexpr float kBlendFloor = 1.1920929e-5f;
constexpr float kInvPi = 0.31830987f;

// Process-wide: the shared set and the default parameter.
CShaderConstantSet* g_lpvSet = nullptr;
// Owns one reference, taken and released in InstallDefaultLPVParameter.
CLPVParameter* g_defaultLpv = nullptr;

// Keeps a blend width above zero and at most 1: 0 becomes kBlendFloor, 0.3 stays, 2 becomes 1.
float ClampBlend(float v) { return std::min(std::max(v, kBlendFloor), 1.0f); }

void SetInt(CShaderConstantSet* set, std::uint32_t index, std::int32_t v) { SetShaderParamInt(set, index, v); }

} // namespace

const CShaderConstantTable* LPVConstantTable() { return &kLpvTable; }

// The allocator matters only for the call that creates the set. The caller gets no reference of
// its own, and must test for null; after a failed creation the next call tries again.
CShaderConstantSet* CLPVAccessory::GetSharedSet(IMemoryAllocator* allocator) {
    CResourceLockHold hold;
    if (!g_lpvSet) g_lpvSet = CShaderConstantSet::Create(allocator, &kLpvTable, 0);
    return g_lpvSet;
}

CLPVParameter* CLPVParameter::Create(IMemoryAllocator* allocator) { return CreateParameterObject<CLPVParameter>(allocator); }

bool CLPVParameter::Initialize(IMemoryAllocator* allocator) {
    m_allocator = AccessoryAllocator(allocator);
    CShaderConstantSet* set = CLPVAccessory::GetSharedSet(m_allocator);
    for (std::uint32_t i = 0; i < 4; ++i) {
        Matrix44Identity(&m_cascade[i]);
        Matrix44Identity(&m_cascadeSR[i]);
    }
    // Overwrites the pointers without releasing anything, so Initialize must run only while the
    // parameter holds no textures.
    m_textureA = m_textureB = nullptr;
    m_currentView = nullptr;
    m_width = m_height = m_depth = 0;
    m_diffuseScale = 1.0f;
    m_diffuseInterreflection = m_viewGIOnly = m_cascadeLevels = 0;
    for (float& b : m_shBlendRegion) b = 0.3f;
    m_ambientMergeMode = 0;
    m_ambientLerp[0] = m_ambientLerp[1] = m_ambientLerp[2] = 0.0f;
    m_enabled = 1;
    m_normalDirection = -1.0f;
    if (!set) return true;
    // The set keeps the address of these arrays, so the parameter must stay where it is in memory.
    // The parameter initialised last is the one whose matrices the set reads.
    set->BindExternalStatic(kLpvW2LPV, m_cascade, sizeof m_cascade);
    set->BindExternalStatic(kLpvW2LPVSR, m_cascadeSR, sizeof m_cascadeSR);
    SetInt(set, kLpvWidth, 0);
    SetInt(set, kLpvHeight, 0);
    SetInt(set, kLpvDepth, 0);
    SetShaderParamFloat(set, kLpvDiffuseScale, 1.0f);
    SetShaderParamBool(set, kLpvInterreflection, 0);
    SetShaderParamBool(set, kLpvViewGIOnly, 0);
    SetInt(set, kLpvCascadeLevels, 0);
    SetConstantVectorCached(set, kLpvSHBlendRegion, m_shBlendRegion);
    SetShaderParamFloat3(set, kLpvAmbientLerp, m_ambientLerp);
    SetShaderParamFloat(set, kLpvNormalDir, -1.0f);
    return true;
}

CLPVParameter::~CLPVParameter() {
    {
        // Only while a set exists: a second parameter's end must not drop a null set.
        CResourceLockHold hold;
        if (g_lpvSet) {
            // Its constants point into this parameter.
            g_lpvSet->BindExternalStatic(kLpvW2LPV, nullptr, 0);
            g_lpvSet->BindExternalStatic(kLpvW2LPVSR, nullptr, 0);
            g_lpvSet->Release();
            g_lpvSet = nullptr;
        }
    }
    // Each slot counted its own reference, so one texture held in both slots is rightly released
    // twice.
    if (m_textureA) ReleaseRefLocked(m_textureA);
    if (m_textureB) ReleaseRefLocked(m_textureB);
    m_textureA = m_textureB = nullptr;
}

void CLPVParameter::Destroy() { DestroyParameterObject(this); }

// An index past 3 is ignored. The set sees the new matrices only once ApplyParameter marks them
// dirty.
void CLPVParameter::SetCascadeTransforms(std::uint32_t cascade, const Matrix44& transform, const Matrix44& transformSR) {
    if (cascade >= 4) return;
    m_cascade[cascade] = transform;
    m_cascadeSR[cascade] = transformSR;
}

void CLPVParameter::SetVolumeSize(std::int32_t width, std::int32_t height, std::int32_t depth) {
    m_width = width;
    m_height = height;
    m_depth = depth;
}

void CLPVParameter::SetVolumeTexture(CDX11VolumeTexture** slot, CDX11VolumeTexture* texture) {
    CDX11VolumeTexture* old = *slot;
    // Taken before the old reference is released, so setting the texture already in the slot
    // cannot destroy it.
    if (texture) AddRefLocked(texture);
    if (texture) {
        // Second sampler word (filters): keep the high bits, linear filtering.
        const std::uint64_t word = texture->m_binding.m_samplerWord;
        // Only bits 16-31 of the sampler word change; the rest, including bits 32-63, is put back
        // as it was. A field of 0 becomes 0x0211.
        const std::uint64_t second = ((word >> 16) & 0xFA11u) | 0x211u;
        texture->m_binding.m_samplerWord = (word & ~std::uint64_t{0xFFFF0000}) | (second << 16);
        m_currentView = &texture->m_binding;
    } else if (old && m_currentView == &old->m_binding) {
        // Clears the view only if it points into the texture being removed; a view from the other
        // slot or from SetCurrentView stays.
        m_currentView = nullptr;
    }
    *slot = texture;
    if (old) ReleaseRefLocked(old);
}

void CLPVParameter::SetSHBlendRegion(float v) {
    for (float& b : m_shBlendRegion) b = ClampBlend(v);
}

void CLPVParameter::SetSHBlendRegion4(const float v[4]) {
    for (int i = 0; i < 4; ++i) m_shBlendRegion[i] = ClampBlend(v[i]);
}

// Packs a ramp over a to b, weighted by t, into three floats. With cascades 4, a 1, b 3 and t
// 0.25, s is 0.75 and d is 2, giving 0.75, 0.125 and 3.9. The floor on d prevents a division by
// zero when a equals b.
void CLPVParameter::SetAmbientLerp(std::int32_t cascades, float a, float b, float t) {
    t = std::min(std::max(t, 0.0f), 1.0f);
    const float s = 1.0f - t;
    const float d = std::max(b - a, kBlendFloor);
    m_ambientLerp[0] = 2.0f * s / d;
    m_ambientLerp[1] = s * a / d - t;
    m_ambientLerp[2] = static_cast<float>(cascades) - 0.1f;
}

void CLPVAccessory::ApplyParameter(CLPVParameter* p, CShader* shader) {
    if (!p) return;
    CShaderConstantSet* set = GetSharedSet(p->m_allocator);
    const bool on = p->m_enabled != 0;
    if (shader) {
        const std::uint32_t slot = PendingSlotOfResource(shader, 40);
        // A null here asks for no texture, which differs from leaving the slot untouched. The
        // range test drops shaders that have no slot for the resource.
        if (slot < kShaderTextureSlots) shader->m_pendingTextures[slot] = on ? p->m_currentView : nullptr;
    }
    if (!set) return;
    for (std::uint32_t c : {kLpvW2LPV, kLpvW2LPVSR}) {
        S_SHADER_CONSTANT_SLOT* slot = set->Slot(c);
        if (slot->storage == kStorageSlot || slot->storage == kStorageUnbound) continue;
        set->MarkDirty(c);
        // Widens the dirty range to start at 0 and cover at least four entries, since any cascade
        // may have been rewritten in place. First 1 with count 1 ends at 2, so the range becomes 0
        // to 3.
        const std::uint32_t end = std::max<std::uint32_t>(slot->dirtyFirst + slot->dirtyCount, 4);
        slot->dirtyFirst = 0;
        slot->dirtyCount = static_cast<std::uint16_t>(end);
    }
    SetInt(set, kLpvWidth, on ? p->m_width : 0);
    SetInt(set, kLpvHeight, on ? p->m_height : 0);
    SetInt(set, kLpvDepth, on ? p->m_depth : 0);
    // The shader receives the scale divided by pi: 1 arrives as about 0.318.
    SetShaderParamFloat(set, kLpvDiffuseScale, p->m_diffuseScale * kInvPi);
    SetShaderParamBool(set, kLpvInterreflection, static_cast<std::uint32_t>(p->m_diffuseInterreflection));
    SetInt(set, kLpvCascadeLevels, p->m_cascadeLevels);
    SetConstantVectorCached(set, kLpvSHBlendRegion, p->m_shBlendRegion);
    const std::uint32_t mode = p->m_ambientMergeMode;
    // In other modes, including the initial 0, the constant keeps its previous value.
    if (mode == 1 || mode == 2 || mode == 0xFFFFFFFFu) SetShaderParamFloat3(set, kLpvAmbientLerp, p->m_ambientLerp);
    SetShaderParamBool(set, kLpvViewGIOnly, static_cast<std::uint32_t>(p->m_viewGIOnly));
    SetShaderParamFloat(set, kLpvNormalDir, p->m_normalDirection);
}

void CLPVAccessory::Apply(CShader* shader) { ApplyParameter(g_defaultLpv, shader); }

CShaderAccessory* CLPVAccessoryCreator::Construct(void* memory, const std::uint8_t* record) {
    std::uint32_t mode = 0;
    // The merge mode goes to the default parameter, not to the accessory, so the last record
    // constructed with this key wins. With no default installed the mode is dropped.
    if (AccessoryKey(record, "AmbDifMerge", &mode) && g_defaultLpv) g_defaultLpv->m_ambientMergeMode = mode;
    return new (memory) CLPVAccessory();
}

void RegisterLPVCreator() { RegisterCreatorOnce<CLPVAccessoryCreator>(); }

void InstallDefaultLPVParameter(CLPVParameter* parameter) {
    // Reinstalling the current default changes no reference count and uploads nothing.
    if (parameter == g_defaultLpv) return;
    if (parameter) {
        CLPVAccessory::ApplyParameter(parameter, nullptr);
        AddRefLocked(parameter);
    }
    CLPVParameter* old = g_defaultLpv;
    g_defaultLpv = parameter;
    if (old) ReleaseRefLocked(old);
}

CLPVParameter* GetDefaultLPVParameter() { return g_defaultLpv; }

void ResetLPVStateForTest() {
    InstallDefaultLPVParameter(nullptr);
    CResourceLockHold hold;
    if (g_lpvSet) g_lpvSet->Release();
    g_lpvSet = nullptr;
}

} // namespace fzgl
