/*
 * Draws fur in a pass loop whose length is known only at run time: optional direction and base
 * draw passes, then one pass per layer. Setup reads the "Dir" accessory to number the base passes;
 * BeginPass maps the running pass to a program pass and ends the loop; Apply computes that layer's
 * colours and offset before the base classes apply them. m_currentFurPass counts all passes, while
 * m_currentPass holds the program pass. EndPass restores the saved render states and drops the
 * direction map ring, so a ring must be set again before the next loop that needs one.
 */
#include "engine/shader/FurShader.h"

#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/TextureBinding.h"
#include "engine/shader/FurAccessories.h"
#include "engine/shader/ShaderStateCommands.h"

#include <cmath>
#include <cstring>

namespace fzgl {

namespace {

constexpr S_SHADER_CONSTANT_DESC kFurNames[4] = {{"vTF", 1, kShaderFloat3, 0, 0},
                                                 {"vOmega", 1, kShaderFloat4, 0, 0},
                                                 {"vASp", 3, kShaderFloat2, 0, 0},
                                                 {"FurUV", 2, kShaderFloat, 0, 0}};
constexpr CShaderConstantTable kFurTable{nullptr, 0, 4, kFurNames};
constexpr S_SHADER_CONSTANT_DESC kFurUtilNames[10] = {
    {"EndDif", 0, kShaderFloat4, 0, 0}, {"EndAmb", 0, kShaderFloat4, 0, 0}, {"lLen", 0, kShaderFloat, 0, 0},
    {"nLayer", 0, kShaderInt, 0, 0},    {"RoC", 0, kShaderFloat2, 0, 0},    {"Offset", 0, kShaderFloat4, 0, 0},
    {"vOfSc", 3, kShaderFloat4, 0, 0},  {"curDif", 3, kShaderFloat4, 0, 0}, {"curSpc", 3, kShaderFloat4, 0, 0},
    {"curAmb", 3, kShaderFloat4, 0, 0}};
// Chained after the four entries of kFurTable, so these start at index 4: "nLayer", the fourth
// here, is 4 + 3 = 7, which is kFurLayers. The order must match E_FUR_CONSTANT.
constexpr CShaderConstantTable kFurUtilTable{&kFurTable, 4, 10, kFurUtilNames};
constexpr std::uint32_t kDirectionMapResource = 57;

float g_furAlphaThreshold = 0.0f;

void StoreFloat4(CShaderConstantSet* set, std::uint32_t index, float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    SetConstantVectorCached(set, index, v);
}

} // namespace

void SetFurAlphaThreshold(float threshold) { g_furAlphaThreshold = threshold; }
float GetFurAlphaThreshold() { return g_furAlphaThreshold; }

// --- CFurShader ---

const CShaderConstantTable* CFurShader::ConstantTable() { return &kFurTable; }

CFurShader::CFurShader() { m_flags |= 1; }

CFurShader::~CFurShader() { SetDirectionMapRing(nullptr); }

void CFurShader::SetDirectionMapRing(CFurDirectionMapRing* ring) {
    if (ring == m_ring) return;
    // The shader holds one reference to its ring. The new one is taken before the old one is
    // released, and the destructor and EndPass give it up by passing null.
    if (ring) AddRefLocked(ring);
    CFurDirectionMapRing* old = m_ring;
    m_ring = ring;
    if (old) ReleaseRefLocked(old);
}

bool CFurShader::Setup() {
    if (!CShader::Setup()) return false;
    if (CShaderConstantSet* set = m_constantSet) {
        const float tf[3] = {0.0f, -0.4f, 0.0f};
        SetShaderParamFloat3(set, kFurTF, tf);
        StoreFloat4(set, kFurOmega, 0, 0, 0, 1);
    }
    auto* dir = static_cast<CFurDirectionMapAccessory*>(FindAccessory("Dir"));
    // Without the accessory the defaults stay: no direction pass, no base draw pass, and shells
    // from pass 0.
    if (!dir) return true;
    // The direction pass precedes the base draw pass. With both, they are passes 0 and 1 and the
    // shells use program pass 2; with one alone, it is pass 0 and the shells use program pass 1.
    if (dir->m_directionMap && dir->m_drawBase) {
        m_directionPass = 0, m_baseDrawPass = 1, m_basePassCount = 2;
    } else if (dir->m_directionMap) {
        m_directionPass = 0, m_basePassCount = 1;
    } else if (dir->m_drawBase) {
        m_baseDrawPass = 0, m_basePassCount = 1;
    } else {
        m_basePassCount = 0;
    }
    return true;
}

bool CFurShader::MakeDirectionTargetCurrent() {
    // A ring without entries has no target to draw into.
    if (!m_ring || m_ring->count == 0 || m_ring->count > CFurDirectionMapRing::kCapacity || !m_context) return false;
    CDX11Surface* surface = m_ring->entries[m_ring->current % m_ring->count].surface;
    // BeginPass and Apply both come here in a direction pass. Once the first call has pushed the
    // surface, the second finds it current and neither steps the ring nor pushes again.
    if (surface && m_context->GetRenderTarget(0) == surface) return true;
    const std::uint32_t entry = m_ring->StepBack();
    CDX11Surface* target = m_ring->entries[entry].surface;
    return target && m_context->PushRenderTargets(&target, 1, 1, 0, 0);
}

bool CFurShader::BeginPass(std::uint32_t pass) {
    if (!CShader::BeginPass(pass)) return false;
    // The test for >= 0 matters because both numbers are -1 when there is no direction pass and no
    // loop is running.
    if (m_currentFurPass == m_directionPass && m_directionPass >= 0) return MakeDirectionTargetCurrent();
    return true;
}

void CFurShader::ResetPass() {
    if (m_currentFurPass == m_directionPass && m_directionPass >= 0 && m_context) m_context->PopRenderTargets(0);
    CShader::ResetPass();
}

void CFurShader::EndPass() {
    SetDirectionMapRing(nullptr);
    CShader::EndPass();
}

void CFurShader::Apply() {
    if (m_directionPass >= 0 && m_ring) {
        if (m_flags & kShaderFlagResolveParameters) ResolveParameterSet();
        RebuildShaderIfDirty();
        std::uint32_t k = 0;
        bool place = true;
        if (m_currentFurPass == m_directionPass) {
            place = MakeDirectionTargetCurrent();
            k = 2;
        } else if (m_basePassCount > m_currentFurPass) {
            // A base draw pass leaves the pending texture alone.
            place = false;
        } else {
            k = 1;
        }
        const std::uint32_t slot = PendingSlotOfResource(this, kDirectionMapResource);
        // The modulo keeps the entry within `count`: with two entries, k = 2 selects entry 0 and k
        // = 1 entry 1.
        if (place && slot < kShaderTextureSlots && m_ring->count > 0 && m_ring->count <= CFurDirectionMapRing::kCapacity)
            m_pendingTextures[slot] = m_ring->entries[k % m_ring->count].texture;
    }
    CShader::Apply();
}

// --- CFurUtilShader ---

const CShaderConstantTable* CFurUtilShader::ConstantTable() { return &kFurUtilTable; }

bool CFurUtilShader::Setup() {
    if (!CFurShader::Setup()) return false;
    if (CShaderConstantSet* set = m_constantSet) {
        StoreFloat4(set, kFurEndDif, 1, 1, 1, 0);
        StoreFloat4(set, kFurEndAmb, 1, 1, 1, 1);
        SetShaderParamFloat(set, kFurLength, 1.0f);
        // The default of 12 layers is stored as an integer; GetLayerCount copies the same four
        // bytes back out.
        SetShaderParamInt(set, kFurLayers, 12);
        const float roc[2] = {0.44f, 0.0f};
        SetShaderParamFloat2(set, kFurRoC, roc);
        StoreFloat4(set, kFurOffset, 0.405105f, 0.868689f, 1.0f, 0.4f);
    }
    m_blendColor = FindAccessory("BlendColor") != nullptr;
    return true;
}

std::int32_t CFurUtilShader::GetLayerCount() const {
    if (!m_constantSet) return 0;
    std::int32_t n = 0;
    std::memcpy(&n, m_constantSet->Slot(kFurLayers)->value.bytes, 4);
    return n;
}

std::uint32_t CFurUtilShader::GetPassCount() {
    CShader::GetPassCount();
    if (m_constantSet) m_constantSet->m_dirtyMask &= ~(std::uint64_t{1} << kFurLayers);
    // Not the real count: callers loop until BeginPass returns false, which lets it check the
    // layer count at each pass.
    return 65535;
}

bool CFurUtilShader::BeginPass(std::uint32_t pass) {
    const std::int64_t n = pass;
    // With 12 layers and 2 base passes, passes 0 to 13 run and 14 is refused. The 64-bit sum
    // cannot overflow, and a large unsigned pass cannot turn negative here.
    if (n >= std::int64_t{GetLayerCount()} + m_basePassCount) return false;
    // Must be set before CFurShader::BeginPass, which compares it with the direction pass.
    m_currentFurPass = static_cast<std::int32_t>(pass);
    // Every shell draws with the program pass after the base passes.
    const std::int32_t program = m_currentFurPass < m_basePassCount ? m_currentFurPass : m_basePassCount;
    if (!CFurShader::BeginPass(static_cast<std::uint32_t>(program))) return false;
    m_currentPass = program;
    return true;
}

void CFurUtilShader::EndPass() {
    // A loop that never reached a shell pass saved nothing, so nothing is written back.
    if (m_statesSaved && m_context) {
        RecordBlendEnable(m_context, 0, m_savedBlend != 0);
        RecordDepthWrite(m_context, m_savedDepthWrite != 0);
        RecordStencilWriteMask(m_context, m_savedStencilMask);
    }
    m_statesSaved = 0;
    m_currentFurPass = -1;
    CFurShader::EndPass();
}

void CFurUtilShader::Apply() {
    CShaderConstantSet* set = m_constantSet;
    // Fixes the divisor of t for the loop, so a layer count changed midway does not shift the
    // remaining shells.
    if (m_currentFurPass == 0) m_layerSnapshot = GetLayerCount();
    // Saved before blending is forced on below. The flag stops a second Apply in the same pass
    // from saving the changed states over the caller's.
    if (m_currentFurPass == m_basePassCount && m_context && !m_statesSaved) {
        m_savedBlend = m_context->m_states.blendEnable[0];
        m_savedDepthWrite = m_context->m_states.depthWrite;
        m_savedStencilMask = m_context->m_states.stencilWriteMask;
        m_statesSaved = 1;
    }
    if (IsShellPass() && set && m_stateManager) {
        RecordBlendEnable(m_context, 0, true);
        const S_FLOAT4 d0 = SlotFloat4(m_stateManager->Set(kSetMaterial), kDiff);
        const S_FLOAT4 a0 = SlotFloat4(m_stateManager->Set(kSetMaterial), kAmb);
        const S_FLOAT4 s0 = SlotFloat4(m_stateManager->Set(kSetMaterial), kSpec);
        S_FLOAT4 ed = SlotFloat4(set, kFurEndDif), ea = SlotFloat4(set, kFurEndAmb);
        const S_FLOAT4 o = SlotFloat4(set, kFurOffset), r = SlotFloat4(set, kFurRoC);
        const float len = SlotFloat4(set, kFurLength).x;
        if (m_blendColor) {
            const Vector4 c = m_stateManager->m_materialScale;
            ed = {ed.x * c.x, ed.y * c.y, ed.z * c.z, ed.w * c.w};
            ea = {ea.x * c.x, ea.y * c.y, ea.z * c.z, ea.w * c.w};
        }
        // The snapshot of pass 0; a loop begun later reads the current count.
        const std::int32_t layers = m_layerSnapshot > 0 ? m_layerSnapshot : std::max(GetLayerCount(), 1);
        // t runs from the innermost shell to the tip: with 2 base passes and 12 layers, pass 2
        // gives 1/12 and pass 13 gives 1. It is never 0 in a shell pass.
        const float t = static_cast<float>(m_currentFurPass - m_basePassCount + 1) / static_cast<float>(layers);
        const float s = 1.0f - t;
        // The signed square lets RoC bend the fade either way: 0 gives exponent 1 and a linear
        // fade, positive values raise the exponent, negative ones bring it below 1. For the
        // default 0.44 the exponent is about 2.9, so t = 0.5 gives about 0.13.
        const float a = std::pow(t, std::exp(5.5f * r.x * std::fabs(r.x)));
        // With the default end alpha of 0 and t = 0.5, about 0.87 of the material's alpha is left.
        const float cdA = a * ed.w + (1.0f - a) * d0.w;
        const float caA = std::pow(t, std::exp(5.5f * r.y * std::fabs(r.y)));
        // The sideways shift grows with the square of t as well as linearly. With the default
        // Offset it is -0.45 times the length at t = 0.5 and -1.4 times at the tip.
        const float d = -len * (o.z * t * t + o.w * t);
        StoreFloat4(set, kFurCurDif, t * ed.x + s * d0.x, t * ed.y + s * d0.y, t * ed.z + s * d0.z, cdA);
        StoreFloat4(set, kFurCurAmb, s * a0.x + t * ea.x, s * a0.y + t * ea.y, s * a0.z + t * ea.z, caA);
        StoreFloat4(set, kFurCurSpc, caA * s0.x, caA * s0.y, caA * s0.z, s0.w);
        StoreFloat4(set, kFurOfSc, d * o.x, d * o.y, len * t, std::fmax(t, 0.00001f));
        const float threshold = g_furAlphaThreshold;
        if (threshold > 0.0f) {
            const bool keep = cdA >= threshold;
            // A layer too faint for the threshold is still drawn, but writes neither depth nor
            // stencil. Depth writing that was off before the shells stays off.
            RecordDepthWrite(m_context, keep && m_savedDepthWrite);
            RecordStencilWriteMask(m_context, keep ? m_savedStencilMask : 0);
        }
    }
    CFurShader::Apply();
}

// --- CPhysicallyBasedFurShader ---

const CShaderConstantTable* CPhysicallyBasedFurShader::ConstantTable() {
    // The physically based constants follow the 14 fur ones, so the first index here must equal
    // what FirstPbConstant returns.
    static const CShaderConstantTable table{&kFurUtilTable, kFurConstantCount, kPbConstantCount, PhysicallyBasedConstantNames()};
    return &table;
}

bool CPhysicallyBasedFurShader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    // Calls CShader's test directly, passing over the classes between; the words are compared only
    // if it succeeds.
    return CShader::MatchesParameterSet(candidate, desired) && ParameterWordsEqual(this, candidate, desired, 3);
}

} // namespace fzgl
