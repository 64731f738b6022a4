#pragma once
// The terrain cast into a shadow map: a shadow-map shader (for the base class's kind of
// map) drawn over the terrain's patches with the light's kind from its mapper. Begin is
// the shadow-map shader's: the graphics context holds no deferred state flags to flush
// after it, and the engine's shaders no state words set from outside.
#include "engine/shader/ReflectiveShadowMapShader.h"
#include "engine/shader/ShadowMapShader.h"

#include <type_traits>

namespace fzgl {

template <class TBase>
class CBlendMapTerrainShadowMapShaderBase : public TBase {
    static_assert(std::is_base_of_v<CShadowMapShader, TBase>);

public:
    // The terrain's shadow map is not a depth-only one either: the flag stays clear
    // whatever the base left.
    CBlendMapTerrainShadowMapShaderBase() { this->m_flags &= ~kShaderFlagShadowMap; }
};

// The stage's terrain shadow-map shader: the reflective shadow map's form.
using CReflectiveTerrainShadowMapShader = CBlendMapTerrainShadowMapShaderBase<CReflectiveShadowMapShader>;

} // namespace fzgl
