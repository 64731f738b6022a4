/*
 * Keeps lighting parameters in reference-counted objects and feeds them to shaders through
 * accessories. The glossiness path passes a precomputed fader vector to the shader's own constants
 * in Apply. The rim path shares the parameter's whole constant set, while the shader itself
 * carries just an index into it. The occlusion accessory has no parameter object: flags read from
 * the record decide which constants exist. The two default parameters are shared state that holds
 * a reference until another one replaces it.
 */
#include "engine/shader/MaterialLightingAccessories.h"

#include <algorithm>
#include <cstring>

namespace fzgl {

namespace {

constexpr S_SHADER_CONSTANT_DESC kGlossinessNames[1] = {{"vGfPrm", 2, kShaderFloat4, 0, 0}};
constexpr S_SHADER_CONSTANT_DESC kIndexedRimNames[1] = {{"rmIndex", 3, kShaderInt, 0, 0}};
// Side by side: a count of 2 from the first names both, a count of 1 from the second
// only the diffuse pair.
constexpr S_SHADER_CONSTANT_DESC kOcclusionNames[2] = {{"fOccScaler", 2, kShaderFloat, 0, 0},
                                                       {"fDiffuseOcclusion", 2, kShaderFloat2, 0, 0}};
// "nRimExt" is declared as float4 although the parameter stores unsigned integers, so those bits
// reach the constant without conversion.
constexpr S_SHADER_CONSTANT_DESC kRimTableNames[4] = {{"cRimTbl", 3, kShaderFloat4, 64, 0},
                                                      {"nRimExt", 3, kShaderFloat4, 64, 0},
                                                      {"vTkEmiTbl", 2, kShaderFloat4, 128, 0},
                                                      {"vRflScrTbl", 3, kShaderFloat4, 128, 0}};
constexpr CShaderConstantTable kRimTable{nullptr, 0, 4, kRimTableNames};

CGlossinessFaderParameter* g_defaultGlossiness = nullptr;
CIndexedRimLightingParameter* g_defaultRim = nullptr;

template <class T>
void HoldParameter(T** holder, T* parameter) {
    // The new reference is taken before the old one is released, so passing the object already
    // held cannot drop its count to zero. Passing null just empties the holder.
    if (parameter) AddRefLocked(parameter);
    T* old = *holder;
    *holder = parameter;
    if (old) ReleaseRefLocked(old);
}

} // namespace

// --- parameters ---

CGlossinessFaderParameter* CGlossinessFaderParameter::Create(IMemoryAllocator* allocator) {
    return CreateParameterObject<CGlossinessFaderParameter>(allocator);
}

bool CGlossinessFaderParameter::Initialize(IMemoryAllocator* allocator) {
    m_allocator = AccessoryAllocator(allocator);
    m_start = m_end = 0.0f;
    m_strength = 1.0f;
    // The same vector that SetRange(0, 0, 1) produces, negative zero included.
    const float fader[4] = {0.0f, -0.0f, 1.0f, 0.0f};
    std::memcpy(m_fader, fader, sizeof fader);
    return true;
}

void CGlossinessFaderParameter::Destroy() { DestroyParameterObject(this); }

void CGlossinessFaderParameter::SetRange(float start, float end, float strength) {
    // The start is corrected first because the end is then raised to it: (-5, -8) becomes (0, 0)
    // and (20, 10) becomes (20, 20).
    m_start = std::max(start, 0.0f);
    m_end = std::max(end, m_start);
    m_strength = std::min(std::max(strength, 0.0f), 1.0f);
    const float span = m_end - m_start;
    // Scale and offset of a linear ramp: start 10 and end 30 give 0.05 and -0.5, so 10 maps to 0
    // and 30 maps to 1. When start equals end both become zero, which avoids dividing by zero.
    m_fader[0] = span != 0.0f ? 1.0f / span : 0.0f;
    m_fader[1] = span != 0.0f ? -(m_start / span) : -(0.0f * m_start);
    m_fader[2] = m_strength;
    m_fader[3] = 0.0f;
}

CIndexedRimLightingParameter* CIndexedRimLightingParameter::Create(IMemoryAllocator* allocator) {
    CIndexedRimLightingParameter* p = CreateParameterObject<CIndexedRimLightingParameter>(allocator);
    // An object whose constant set could not be made is destroyed here, so a non-null result of
    // Create has a set.
    if (p && !p->m_set) {
        p->Destroy();
        return nullptr;
    }
    return p;
}

bool CIndexedRimLightingParameter::Initialize(IMemoryAllocator* allocator) {
    m_allocator = AccessoryAllocator(allocator);
    for (std::uint32_t i = 0; i < kEntries; ++i) {
        for (float& c : m_rimColors[i]) c = 2.0f;
        m_rimExt[i][0] = m_rimExt[i][1] = m_rimExt[i][3] = 0;
        m_rimExt[i][2] = 0xFFFFFFFFu;
    }
    std::memset(m_emission, 0, sizeof m_emission);
    for (auto& r : m_reflection)
        for (float& v : r) v = 1.0f;
    // A repeated call resets the table values but keeps the set, whose bindings still point at the
    // same member arrays.
    if (m_set) return true;
    m_set = CShaderConstantSet::Create(m_allocator, &kRimTable, 0);
    if (!m_set) return false;
    // The tables are bound by address, so Store can write into the arrays and then only has to
    // mark what changed. The arrays must stay where they are for as long as the set reads them.
    m_set->BindExternal(kRimColors, m_rimColors, sizeof m_rimColors);
    m_set->BindExternal(kRimExt, m_rimExt, sizeof m_rimExt);
    m_set->BindExternal(kEmissionPairs, m_emission, sizeof m_emission);
    m_set->BindExternal(kReflectionPairs, m_reflection, sizeof m_reflection);
    return true;
}

CIndexedRimLightingParameter::~CIndexedRimLightingParameter() {
    // Drops the reference that Initialize obtained from CShaderConstantSet::Create.
    if (m_set) m_set->Release();
    m_set = nullptr;
}

void CIndexedRimLightingParameter::Destroy() { DestroyParameterObject(this); }

bool CIndexedRimLightingParameter::Store(std::uint32_t constant, void* at, const void* value, std::uint32_t bytes,
                                         std::uint32_t firstElement, std::uint32_t elements) {
    // Bytes are compared rather than values: writing 0.0 over -0.0 counts as a change, and
    // rewriting an identical NaN does not. True means the value was accepted, whether or not
    // anything changed.
    if (std::memcmp(at, value, bytes) == 0) return true;
    std::memcpy(at, value, bytes);
    if (m_set && m_set->Slot(constant)->storage == kStorageExternal) {
        m_set->MarkDirty(constant);
        // Elements are counted in four-component vectors, so an edit marks just the vectors it
        // touched and not the whole table.
        for (std::uint32_t e = firstElement; e < firstElement + elements; ++e) m_set->WidenDirty(constant, e, 1);
    }
    return true;
}

bool CIndexedRimLightingParameter::SetRimColor(std::uint32_t entry, const float color[4]) {
    if (entry >= kEntries) return false;
    return Store(kRimColors, m_rimColors[entry], color, 16, entry, 1);
}

bool CIndexedRimLightingParameter::SetRimExt(std::uint32_t entry, std::uint32_t word, std::uint32_t value) {
    if (entry >= kEntries) return false;
    // A single word is stored, but the dirty mark covers the entry's full vector. The word index
    // is not checked here; the public wrappers pass 0, 1 or 2.
    return Store(kRimExt, &m_rimExt[entry][word], &value, 4, entry, 1);
}

bool CIndexedRimLightingParameter::SetEmissionPair(std::uint32_t entry, const float values[8]) {
    if (entry >= kEntries) return false;
    // Each entry owns two vectors: entry 5 writes 32 bytes into vectors 10 and 11 and marks both.
    return Store(kEmissionPairs, m_emission[2 * entry], values, 32, 2 * entry, 2);
}

bool CIndexedRimLightingParameter::SetReflectionPair(std::uint32_t entry, const float values[8]) {
    if (entry >= kEntries) return false;
    return Store(kReflectionPairs, m_reflection[2 * entry], values, 32, 2 * entry, 2);
}

// --- "GlossinessFader" ---

CGlossinessFaderAccessory::~CGlossinessFaderAccessory() { HoldParameter<CGlossinessFaderParameter>(&m_parameter, nullptr); }

const CShaderConstantTable* CGlossinessFaderAccessory::ReserveConstants(const CShaderConstantTable* chain) {
    return m_constants.Link(chain, kGlossinessNames, 1);
}

void CGlossinessFaderAccessory::Apply(CShader* shader) {
    const CGlossinessFaderParameter* p = m_parameter ? m_parameter : g_defaultGlossiness;
    // With neither an own parameter nor a default, the constant keeps the value it had.
    if (!p || !shader->m_constantSet) return;
    SetConstantVectorCached(shader->m_constantSet, m_constants.First(), p->m_fader);
}

void CGlossinessFaderAccessory::SetDefaultParameter(CGlossinessFaderParameter* parameter) {
    HoldParameter(&g_defaultGlossiness, parameter);
}
CGlossinessFaderParameter* CGlossinessFaderAccessory::GetDefaultParameter() { return g_defaultGlossiness; }
void CGlossinessFaderAccessory::SetParameter(CGlossinessFaderParameter* parameter) { HoldParameter(&m_parameter, parameter); }

bool CGlossinessFaderAccessory::SetShaderParameter(CShader* shader, CGlossinessFaderParameter* parameter) {
    // The cast relies on the name alone, so no other accessory type may use "GlossinessFader".
    auto* a = shader ? static_cast<CGlossinessFaderAccessory*>(shader->FindAccessory("GlossinessFader")) : nullptr;
    if (!a) return false;
    a->SetParameter(parameter);
    return true;
}

CGlossinessFaderParameter* CGlossinessFaderAccessory::GetShaderParameter(CShader* shader) {
    auto* a = shader ? static_cast<CGlossinessFaderAccessory*>(shader->FindAccessory("GlossinessFader")) : nullptr;
    return a ? a->m_parameter : nullptr;
}

CShaderAccessory* CGlossinessFaderAccessoryCreator::Construct(void* memory, const std::uint8_t*) {
    // Placement new into the given memory, which must hold at least GetAccessorySize bytes; null
    // memory gives a null accessory.
    return memory ? new (memory) CGlossinessFaderAccessory() : nullptr;
}

// --- "IndexedRim" ---

CIndexedRimLightingAccessory::CIndexedRimLightingAccessory(CIndexedRimLightingParameter* parameter) {
    HoldParameter(&m_parameter, parameter);
}

CIndexedRimLightingAccessory::~CIndexedRimLightingAccessory() {
    HoldParameter<CIndexedRimLightingParameter>(&m_parameter, nullptr);
}

const CShaderConstantTable* CIndexedRimLightingAccessory::ReserveConstants(const CShaderConstantTable* chain) {
    return m_constants.Link(chain, kIndexedRimNames, 1);
}

CShaderConstantSet* CIndexedRimLightingAccessory::GetSharedResource(IMemoryAllocator*) {
    // No reference is added for the caller here; the accessory's hold on the parameter is what
    // keeps the set alive.
    return m_parameter ? m_parameter->m_set : nullptr;
}

bool CIndexedRimLightingAccessory::Initialize(CShader* shader) {
    // Starts at entry 0, so the index is defined before game code selects another one.
    if (shader->m_constantSet) SetShaderParamInt(shader->m_constantSet, m_constants.First(), 0);
    return true;
}

void CIndexedRimLightingAccessory::SetDefaultParameter(CIndexedRimLightingParameter* parameter) {
    HoldParameter(&g_defaultRim, parameter);
}
CIndexedRimLightingParameter* CIndexedRimLightingAccessory::GetDefaultParameter() { return g_defaultRim; }

CShaderAccessory* CIndexedRimLightingAccessoryCreator::Construct(void* memory, const std::uint8_t*) {
    return memory ? new (memory) CIndexedRimLightingAccessory(g_defaultRim) : nullptr;
}

// --- "AmbientOcc" ---

std::uint16_t CAmbientOcclusionAccessory::FlagsOfRecord(const std::uint8_t* record) {
    std::uint32_t scaler = 0, main = 0, sub = 0;
    std::uint16_t flags = 0;
    // Any nonzero "Scaler" sets kScale, while the two diffuse keys count only at the value 2.
    // Scaler 1 with main 2 gives flags 3; Scaler 0 with sub 2 gives 2. Missing keys set nothing.
    if (AccessoryKey(record, "Scaler", &scaler) && scaler != 0) flags |= kScale;
    const bool hasMain = AccessoryKey(record, "DiffuseOcclusionMain", &main);
    if ((hasMain && main == 2) || (AccessoryKey(record, "DiffuseOcclusionSub", &sub) && sub == 2)) flags |= kDiffuse;
    return flags;
}

const CShaderConstantTable* CAmbientOcclusionAccessory::ReserveConstants(const CShaderConstantTable* chain) {
    const std::uint32_t n = ConstantCount(m_flags);
    // With no flags nothing is linked and the chain passes through unchanged. Initialize makes the
    // same test before it uses First().
    if (n == 0) return chain;
    return m_constants.Link(chain, (m_flags & kScale) ? kOcclusionNames : kOcclusionNames + 1, n);
}

bool CAmbientOcclusionAccessory::Initialize(CShader* shader) {
    CShaderConstantSet* set = shader->m_constantSet;
    if (!set || !ConstantCount(m_flags)) return true;
    const std::uint32_t f = m_constants.First();
    if (m_flags & kScale) SetShaderParamFloat(set, f, 1.0f);
    if (m_flags & kDiffuse) {
        const float zero[2] = {0.0f, 0.0f};
        // The pair follows the scale when both exist and otherwise takes the first slot, matching
        // the choice of names in ReserveConstants.
        SetShaderParamFloat2(set, (m_flags & kScale) ? f + 1 : f, zero);
    }
    return true;
}

CShaderAccessory* CAmbientOcclusionAccessoryCreator::Construct(void* memory, const std::uint8_t* record) {
    if (!memory) return nullptr;
    std::uint32_t pack = 0;
    // A missing key or 0xFFFFFFFF gives 5. Other values keep their low 16 bits, so 0x10002 becomes
    // 2.
    const std::uint16_t packCode =
        AccessoryKey(record, "Pack", &pack) && pack != 0xFFFFFFFFu ? static_cast<std::uint16_t>(pack & 0xFFFFu) : 5;
    return new (memory) CAmbientOcclusionAccessory(packCode, CAmbientOcclusionAccessory::FlagsOfRecord(record));
}

void RegisterGlossinessFaderCreator() { RegisterCreatorOnce<CGlossinessFaderAccessoryCreator>(); }
void RegisterIndexedRimCreator() { RegisterCreatorOnce<CIndexedRimLightingAccessoryCreator>(); }
void RegisterAmbientOcclusionCreator() { RegisterCreatorOnce<CAmbientOcclusionAccessoryCreator>(); }

} // namespace fzgl
