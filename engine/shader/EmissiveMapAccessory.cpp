/*
 * Computes one emissive scale constant from four others: frequency, range, start phase and global
 * scale. ReserveConstants links the five names into the shader's chain, Initialize writes defaults
 * that yield a scale of 1, and Apply rewrites the scale from the slots and the engine timer. The
 * slots are found through m_constants, so the link has to come before the other two.
 */
#include "engine/shader/EmissiveMapAccessory.h"

#include "engine/math/MathScalar.h"

namespace fzgl {

namespace {
constexpr S_SHADER_CONSTANT_DESC kEmissiveNames[] = {
    {"emScl", 2, kShaderFloat, 0, 0},   {"emFrq", 0, kShaderFloat, 0, 0},  {"emRange", 0, kShaderFloat2, 0, 0},
    {"emStart", 0, kShaderFloat, 0, 0}, {"emGScl", 0, kShaderFloat, 0, 0}};
// Offsets from First() in the order of kEmissiveNames; reorder both together.
enum : std::uint32_t { kEmScale = 0, kEmFrequency, kEmRange, kEmStart, kEmGlobalScale };
} // namespace

const CShaderConstantTable* CEmissiveMapAccessory::ReserveConstants(const CShaderConstantTable* chain) {
    return m_constants.Link(chain, kEmissiveNames, 5);
}

bool CEmissiveMapAccessory::Initialize(CShader* shader) {
    CShaderConstantSet* set = shader->m_constantSet;
    if (!set) return true;
    const std::uint32_t first = m_constants.First();
    SetSlotX(set, first + kEmScale, 1.0f);
    SetSlotX(set, first + kEmFrequency, 1.0f);
    // Read first so that z and w of the slot survive the four-float write.
    S_FLOAT4 range = SlotFloat4(set, first + kEmRange);
    range.x = range.y = 1.0f;
    SetConstantVectorCached(set, first + kEmRange, &range.x);
    SetSlotX(set, first + kEmStart, 0.0f);
    SetSlotX(set, first + kEmGlobalScale, 1.0f);
    return true;
}

void CEmissiveMapAccessory::Apply(CShader* shader) {
    CShaderConstantSet* set = shader->m_constantSet;
    if (!set) return;
    const std::uint32_t first = m_constants.First();
    const S_FLOAT4 range = SlotFloat4(set, first + kEmRange);
    const float lo = range.x, hi = range.y;
    float value = lo;
    // Equal ends need no timer; the defaults take this path.
    if (lo != hi) {
        const S_FLOAT4 t = EngineTimer(shader);
        const float frequency = SlotFloat4(set, first + kEmFrequency).x;
        const float p = SignedFrac((frequency * t.x + SignedFrac((t.z * t.y) * frequency)) +
                                   SlotFloat4(set, first + kEmStart).x);
        // Phase 0 gives hi and phase 0.5 gives lo: with a range of 0.2 to 1.0, phase 0.25 gives
        // about 0.6.
        const float c = CosApprox(p * 6.2831855f);
        const float w = (c + 1.0f) * 0.5f;
        value = (1.0f - w) * lo + w * hi;
    }
    value = value * SlotFloat4(set, first + kEmGlobalScale).x;
    SetSlotX(set, first + kEmScale, value);
}

void RegisterEmissiveMapCreator() { RegisterCreatorOnce<CEmissiveMapAccessoryCreator>(); }

} // namespace fzgl
