/*
 * Feeds one process-wide tone-map type, exposure mode and default parameter object to shaders
 * through a shared constant set. Construct fixes type and mode from the first records that name
 * them and refuses records that conflict. Apply fills pending texture slots from views given to
 * SetResource or from the default parameter, then calls ComputeConstants, which rewrites the set
 * only for a parameter marked changed. The set is made by the first GetSharedSet and released with
 * the last live CToneMapParameter.
 */
#include "engine/shader/ToneMapAccessory.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/graphics/Texture.h"

#include <cmath>
#include <new>

namespace fzgl {

namespace {

constexpr S_SHADER_CONSTANT_DESC kToneMapNames[kToneMapConstantCount] = {
    {"vToneMapParams", 2, kShaderFloat2, 0, 0},
    {"vExposureParams", 2, kShaderFloat4, 0, 0},
    {"vExposureRange", 2, kShaderFloat4, 0, 0},
};
constexpr CShaderConstantTable kToneMapTable{nullptr, 0, kToneMapConstantCount, kToneMapNames};

// Process-wide state.
CShaderConstantSet* g_toneMapSet = nullptr;
std::uint32_t g_liveToneMaps = 0;
CToneMapParameter* g_defaultToneMap = nullptr;
std::int32_t g_toneMapType = -1;
std::int32_t g_exposureMode = -1;

} // namespace

const CShaderConstantTable* ToneMapConstantTable() { return &kToneMapTable; }

CShaderConstantSet* CToneMapAccessory::GetSharedSet(IMemoryAllocator* allocator) {
    // The lock keeps two callers from both creating the set. The allocator matters only to the
    // call that creates it, and a creation that gave null is tried again next time.
    CResourceLockHold hold;
    if (!g_toneMapSet) g_toneMapSet = CShaderConstantSet::Create(allocator, &kToneMapTable, 0);
    return g_toneMapSet;
}

CToneMapParameter* CToneMapParameter::Create(IMemoryAllocator* allocator) { return CreateParameterObject<CToneMapParameter>(allocator); }

void CToneMapParameter::Initialize(IMemoryAllocator* allocator) {
    m_allocator = AccessoryAllocator(allocator);
    CResourceLockHold hold;
    ++g_liveToneMaps;
}

CToneMapParameter::~CToneMapParameter() {
    for (CDX11Texture** t : {&m_curve1, &m_curve2, &m_exposure3, &m_exposure4}) {
        if (*t) ReleaseRefLocked(*t);
        *t = nullptr;
    }
    CResourceLockHold hold;
    // The zero test stops the count from wrapping. When the last live object goes, the shared set
    // goes too, and the next GetSharedSet makes a new one.
    if (g_liveToneMaps && --g_liveToneMaps == 0 && g_toneMapSet) {
        g_toneMapSet->Release();
        g_toneMapSet = nullptr;
    }
}

void CToneMapParameter::Destroy() { DestroyParameterObject(this); }

void CToneMapParameter::Hold(CDX11Texture** slot, CDX11Texture* texture) {
    // Taking the new reference before dropping the old one keeps a texture alive when the slot
    // already holds it.
    if (texture) AddRefLocked(texture);
    if (*slot) ReleaseRefLocked(*slot);
    *slot = texture;
    m_changed = 1;
}

CToneMapAccessory::~CToneMapAccessory() {
    ReplaceOwner(&m_holder13, nullptr);
    ReplaceOwner(&m_holder15, nullptr);
}

void CToneMapAccessory::ComputeConstants(CToneMapParameter* p, std::int32_t type, std::int32_t mode) {
    // While the type is not fixed or the set does not exist, m_changed stays as it is, so a
    // pending change is still written by a later call.
    if (!p || type < 0 || !p->m_changed || !g_toneMapSet) return;
    const float w = p->m_white;
    float f = w;
    // White 3 with type 2 gives f = 0.30103 / 0.60206 = 0.5 and g = 4; white 4 with type 3 gives f
    // = 1 / 16 and g = 8.
    switch (type) {
    case 1: f = 1.0f / w; break;
    case 2: f = 0.30103f / std::log10(w + 1.0f); break;
    case 3: f = 1.0f / (w * w); break;
    case 4: f = 1.0f / w; break;
    default: break;
    }
    const float g = type == 2 ? w + 1.0f : type == 3 ? w * w * 0.5f : w;
    const float tone[2] = {f, g};
    SetShaderParamFloat2(g_toneMapSet, kToneMapParams, tone);
    // Outside mode 1 the exposure follows average luminance: key 0.18 over 0.36 gives about 0.5.
    // The small addend keeps a luminance of 0 from dividing by zero.
    float e = mode == 1 ? p->m_exposure : p->m_key / (p->m_averageLuminance + 1e-5f);
    if (e >= p->m_maxExposure) {
        e = p->m_maxExposure;
    } else if (p->m_minExposure >= e) {
        e = p->m_minExposure;
    }
    const float exposure[4] = {p->m_key, e, 1.0f / p->m_key, 1.0f / e};
    SetConstantVectorCached(g_toneMapSet, kExposureParams, exposure);
    // A minimum of 0 gives an infinite third lane: the programs guard it.
    const float range[4] = {p->m_minExposure, p->m_maxExposure, 1.0f / p->m_minExposure, 1.0f / p->m_maxExposure};
    SetConstantVectorCached(g_toneMapSet, kExposureRange, range);
    p->m_changed = 0;
}

void CToneMapAccessory::Apply(CShader* shader) {
    CToneMapParameter* d = g_defaultToneMap;
    if (!d) return;
    if (g_toneMapType == 4) {
        const std::uint32_t s13 = PendingSlotOfResource(shader, 13);
        if (s13 < kShaderTextureSlots) {
            // A view given through SetResource comes before the parameter's own texture; with
            // neither, the pending entry stays as it was.
            if (m_view13) shader->m_pendingTextures[s13] = m_view13;
            else if (d->m_curve1) shader->m_pendingTextures[s13] = TextureView(d->m_curve1);
        }
        const std::uint32_t s14 = PendingSlotOfResource(shader, 14);
        if (s14 < kShaderTextureSlots && d->m_curve2) shader->m_pendingTextures[s14] = TextureView(d->m_curve2);
    }
    if (g_exposureMode == 3 || g_exposureMode == 4) {
        const std::uint32_t s15 = PendingSlotOfResource(shader, 15);
        CDX11Texture* byMode = g_exposureMode == 3 ? d->m_exposure3 : d->m_exposure4;
        if (s15 < kShaderTextureSlots) {
            if (m_view15) shader->m_pendingTextures[s15] = m_view15;
            else if (byMode) shader->m_pendingTextures[s15] = TextureView(byMode);
        }
    }
    ComputeConstants(d, g_toneMapType, g_exposureMode);
}

std::uint32_t CToneMapAccessory::SetResource(std::uint32_t id, const S_TEXTURE_BINDING* texture, CResource* owner,
                                             CShader*) {
    CResource** holder = nullptr;
    const S_TEXTURE_BINDING** view = nullptr;
    // Under type 4 only id 13 is taken; id 15 needs another type together with exposure mode 3 or
    // 4. Anything else leaves views and holders unchanged.
    if (g_toneMapType == 4 && id == 13) {
        holder = &m_holder13;
        view = &m_view13;
    } else if (g_toneMapType != 4 && (g_exposureMode == 3 || g_exposureMode == 4) && id == 15) {
        holder = &m_holder15;
        view = &m_view15;
    } else {
        return 0;
    }
    ReplaceOwner(holder, owner);
    *view = texture;
    return 0;
}

CShaderAccessory* CToneMapAccessoryCreator::Construct(void* memory, const std::uint8_t* record) {
    std::uint32_t type = 0, mode = 0;
    if (!AccessoryKey(record, "Type", &type) || !AccessoryKey(record, "Exposure", &mode)) return nullptr;
    const auto t = static_cast<std::int32_t>(type);
    const auto x = static_cast<std::int32_t>(mode);
    // Type 0 goes with any fixed type and fixes none: after types 2 and 0, type 4 is still
    // refused. Exposure has no such exception, so mode 0 does get fixed.
    if (t != 0) {
        if (g_toneMapType >= 0 && g_toneMapType != t) return nullptr;
    }
    if (g_exposureMode >= 0 && g_exposureMode != x) return nullptr;
    // Both checked before either is fixed: a refused record fixes nothing.
    if (t != 0 && g_toneMapType < 0) g_toneMapType = t;
    if (g_exposureMode < 0) g_exposureMode = x;
    return new (memory) CToneMapAccessory();
}

void RegisterToneMapCreator() { RegisterCreatorOnce<CToneMapAccessoryCreator>(); }

void InstallDefaultToneMapParameter(CToneMapParameter* parameter) {
    if (parameter == g_defaultToneMap) return;
    if (parameter) {
        CToneMapAccessory::ComputeConstants(parameter, g_toneMapType, g_exposureMode);
        AddRefLocked(parameter);
    }
    CToneMapParameter* old = g_defaultToneMap;
    g_defaultToneMap = parameter;
    if (old) {
        // The shared constants may since hold another parameter's values, so the mark makes the
        // old one write its own again if it is reinstalled.
        old->m_changed = 1;
        ReleaseRefLocked(old);
    }
}

CToneMapParameter* GetDefaultToneMapParameter() { return g_defaultToneMap; }
std::int32_t GetToneMapType() { return g_toneMapType; }
std::int32_t GetExposureMode() { return g_exposureMode; }
std::uint32_t GetLiveToneMapParameterCount() { return g_liveToneMaps; }

void ResetToneMapStateForTest() {
    // The live count and the shared set are not reset here directly; they follow the lifetimes of
    // the parameter objects.
    InstallDefaultToneMapParameter(nullptr);
    g_toneMapType = -1;
    g_exposureMode = -1;
}

} // namespace fzgl
