#pragma once
// The scene drawn from a light into reflective shadow maps (flux, normal and colour), the
// texels the light propagation volumes inject. The shader is a shadow-map shader for
// one mapper with the physically based material's textures, but its draw writes none of
// the physically based constants: they keep what they last held.
#include "engine/shader/PhysicallyBasedShader.h"
#include "engine/shader/ShadowMapShader.h"

#include <cstdint>

namespace fzgl {

class CReflectiveShadowMapShader : public CShadowMapShader {
public:
    // A reflective map is no depth-only shadow map: the shadow-map flag is cleared.
    CReflectiveShadowMapShader() { m_flags &= ~kShaderFlagShadowMap; }
};

class CPhysicallyBasedReflectiveShadowMapShader : public CPhysicallyBasedShaderBase<CReflectiveShadowMapShader> {
public:
    // Only the six physically based constants, from index 0.
    static const CShaderConstantTable* ConstantTable();
    // Resolve and rebuild as every shader does, the texture set as resource 26 into its
    // slot, then the base shader's apply: no physically based constant is written and no
    // ambient specular map bound.
    void Apply() override;
};

// The shader of a library in memory for `mapper`, decorated when its accessories ask;
// the mapper's shared block follows the caller's `extraCount` (at most 3) and the
// shader keeps a reference on the mapper. Null, with the mapper untouched, when the
// library does not read, is no "_S2G" one or the shader cannot be made.
CPhysicallyBasedReflectiveShadowMapShader* CreateReflectiveShadowMapShaderFromMemory(
    const void* data, std::uint64_t size, CShadowMapper* mapper, bool createNow, std::uint32_t extraCount,
    CShaderConstantSet* const* extras);

} // namespace fzgl
