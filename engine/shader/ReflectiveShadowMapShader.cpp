/*
 * Prepares a physically based shader for drawing a scene into reflective shadow maps, and makes
 * such a shader from a library in memory. Apply first brings the shader up to date, then places
 * one texture, and leaves the rest to CShader::Apply.
 */
#include "engine/shader/ReflectiveShadowMapShader.h"

#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderFromMemory.h"

namespace fzgl {

const CShaderConstantTable* CPhysicallyBasedReflectiveShadowMapShader::ConstantTable() {
    return CPhysicallyBasedStandardShader::ConstantTable();
}

void CPhysicallyBasedReflectiveShadowMapShader::Apply() {
    if (m_flags & kShaderFlagResolveParameters) ResolveParameterSet();
    RebuildShaderIfDirty();
    // Looked up after the rebuild, so the slot belongs to the current shader, and written before
    // CShader::Apply runs. Without a slot the texture is left out.
    const std::uint32_t slot = PendingSlotOfResource(this, kPbAmbientMapResource);
    if (slot < kShaderTextureSlots) m_pendingTextures[slot] = m_pb.ambientMap;
    CShader::Apply();
}

CPhysicallyBasedReflectiveShadowMapShader* CreateReflectiveShadowMapShaderFromMemory(
    const void* data, std::uint64_t size, CShadowMapper* mapper, bool createNow, std::uint32_t extraCount,
    CShaderConstantSet* const* extras) {
    // The mapper's block makes one more, and a shader binds four at most.
    if (extraCount > 3) return nullptr;
    return CreateShadowMapShaderFromMemory<CPhysicallyBasedReflectiveShadowMapShader>(data, size, mapper, createNow,
                                                                                      extraCount, extras);
}

} // namespace fzgl
