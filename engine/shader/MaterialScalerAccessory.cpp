/*
 * Appends three float4 constants to the shader's chain and fills them in Initialize, which relies
 * on ReserveConstants having set m_constants first.
 */
#include "engine/shader/MaterialScalerAccessory.h"

namespace fzgl {

namespace {
constexpr S_SHADER_CONSTANT_DESC kScalerNames[] = {
    {"vDifScl", 3, kShaderFloat4, 0, 0}, {"vSpcScl", 3, kShaderFloat4, 0, 0}, {"vAmbScl", 3, kShaderFloat4, 0, 0}};
} // namespace

const CShaderConstantTable* CMaterialScalerAccessory::ReserveConstants(const CShaderConstantTable* chain) {
    return m_constants.Link(chain, kScalerNames, 3);
}

bool CMaterialScalerAccessory::Initialize(CShader* shader) {
    static const float kOne[4] = {1, 1, 1, 1};
    if (!shader->m_constantSet) return true;
    // The constants are consecutive, so i follows the order of kScalerNames; a shader without a
    // set was already accepted above.
    for (std::uint32_t i = 0; i < 3; ++i) SetConstantVectorCached(shader->m_constantSet, m_constants.First() + i, kOne);
    return true;
}

void RegisterMaterialScalerCreator() { RegisterCreatorOnce<CMaterialScalerAccessoryCreator>(); }

} // namespace fzgl
