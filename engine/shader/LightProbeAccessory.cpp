/*
 * Feeds the light probe's three constants to a shader. ReserveConstants has to link them first,
 * since the other methods address them from m_constants.First(). Initialize then binds the
 * coefficient array by address and writes the ambient value. The setters update the accessory's
 * own field before the constant set, and stop there when the shader has no set.
 */
#include "engine/shader/LightProbeAccessory.h"

namespace fzgl {

namespace {
constexpr S_SHADER_CONSTANT_DESC kProbeNames[] = {
    {"coeffs", 3, kShaderFloat3, 9, 0}, {"lpAmbient", 3, kShaderFloat, 0, 0}, {"lpIgnoreAlbedo", 3, kShaderInt, 0, 0}};
enum : std::uint32_t { kProbeCoeffs = 0, kProbeAmbient, kProbeIgnoreAlbedo };
} // namespace

const CShaderConstantTable* CLightProbeAccessory::ReserveConstants(const CShaderConstantTable* chain) {
    return m_constants.Link(chain, kProbeNames, 3);
}

bool CLightProbeAccessory::Initialize(CShader* shader) {
    CShaderConstantSet* set = shader->m_constantSet;
    if (!set) return true;
    set->BindExternal(m_constants.First() + kProbeCoeffs, m_coefficients, sizeof m_coefficients);
    SetSlotX(set, m_constants.First() + kProbeAmbient, m_ambient);
    return true;
}

void CLightProbeAccessory::SetCoefficients(CShader* shader, const float coefficients[27]) {
    std::memcpy(m_coefficients, coefficients, sizeof m_coefficients);
    CShaderConstantSet* set = shader ? shader->m_constantSet : nullptr;
    if (!set) return;
    const std::uint32_t index = m_constants.First() + kProbeCoeffs;
    // The set reads m_coefficients in place, so the copy above already changed the data; only an
    // externally bound slot needs its nine elements (27 floats) marked dirty.
    if (set->Slot(index)->storage == kStorageSlot || set->Slot(index)->storage == kStorageUnbound) return;
    set->MarkDirty(index);
    set->WidenDirty(index, 0, 9);
}

void CLightProbeAccessory::SetAmbient(CShader* shader, float ambient) {
    m_ambient = ambient;
    if (shader && shader->m_constantSet) SetSlotX(shader->m_constantSet, m_constants.First() + kProbeAmbient, ambient);
}

void CLightProbeAccessory::SetUseAlbedo(CShader* shader, bool use) {
    m_ignoreAlbedo = use ? 0 : 1;
    CShaderConstantSet* set = shader ? shader->m_constantSet : nullptr;
    if (!set) return;
    S_FLOAT4 v = SlotFloat4(set, m_constants.First() + kProbeIgnoreAlbedo);
    const std::int32_t ignore = m_ignoreAlbedo;
    // The constant is declared as an int, so the integer's bits go into x unconverted; assigning 1
    // as a float would store 0x3F800000 instead.
    std::memcpy(&v.x, &ignore, 4);
    SetConstantVectorCached(set, m_constants.First() + kProbeIgnoreAlbedo, &v.x);
}

void RegisterLightProbeCreator() { RegisterCreatorOnce<CLightProbeAccessoryCreator>(); }

} // namespace fzgl
