/*
 * Reserves three shader constants and computes the first, a colour vector, from the other two,
 * which hold sharpness and scale. ReserveConstants must come first, since Initialize and Apply
 * address the constants relative to the index it obtains. Initialize gives both parameters a
 * starting value, and Apply rebuilds the vector only while one of them is marked dirty.
 */
#include "engine/shader/RimLightingAccessory.h"

namespace fzgl {

namespace {
constexpr S_SHADER_CONSTANT_DESC kRimNames[] = {
    {"cRim", 3, kShaderFloat4, 0, 0}, {"rmSharp", 0, kShaderFloat, 0, 0}, {"rmScale", 0, kShaderFloat, 0, 0}};
enum : std::uint32_t { kRimColour = 0, kRimSharp, kRimScale };
} // namespace

const CShaderConstantTable* CRimLightingAccessory::ReserveConstants(const CShaderConstantTable* chain) {
    return m_constants.Link(chain, kRimNames, 3);
}

bool CRimLightingAccessory::Initialize(CShader* shader) {
    CShaderConstantSet* set = shader->m_constantSet;
    // A shader without a constant set is no failure; there is just nothing to fill.
    if (!set) return true;
    SetSlotX(set, m_constants.First() + kRimSharp, 2.0f);
    SetSlotX(set, m_constants.First() + kRimScale, 2.0f);
    return true;
}

void CRimLightingAccessory::Apply(CShader* shader) {
    CShaderConstantSet* set = shader->m_constantSet;
    if (m_targetIs2 || !set) return;
    const std::uint32_t first = m_constants.First();
    if (!set->IsDirty(first + kRimSharp) && !set->IsDirty(first + kRimScale)) return;
    const float scale = SlotFloat4(set, first + kRimScale).x;
    // Scale 3 with sharpness 2 gives {3, 3, 3, 2}.
    const float rim[4] = {scale, scale, scale, SlotFloat4(set, first + kRimSharp).x};
    SetConstantVectorCached(set, first + kRimColour, rim);
}

CShaderAccessory* CRimLightingAccessoryCreator::Construct(void* memory, const std::uint8_t* record) {
    std::uint32_t target = 0;
    if (!AccessoryKey(record, "Target", &target)) return nullptr;
    return new (memory) CRimLightingAccessory(target == 2);
}

void RegisterRimLightingCreator() { RegisterCreatorOnce<CRimLightingAccessoryCreator>(); }

} // namespace fzgl
