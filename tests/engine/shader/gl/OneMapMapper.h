#pragma once
// A shadow mapper that hands its receivers one map as the plain mapper does: "mW2S"[0]
// the given world-to-map matrix (map coordinates in x, y, map depth in z) and "scSM" the
// map's (1/w, 1/h, w, h). Whether a receiver samples at all is the state manager's shadow
// sampling mode ("bSM"), which SampleShadows switches.
#include "engine/math/MathTypes.h"
#include "engine/shader/GlobalConstants.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/Shader.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shader/ShaderStateManager.h"

namespace gltest {

class OneMapMapper : public fzgl::CShadowMapper {
public:
    OneMapMapper(const Matrix44& toMap, const fzgl::S_TEXTURE_BINDING* map) : m_toMap(toMap) {
        m_refCount = 1;
        m_maps[0] = map;
    }
    void ApplyToReceiver(fzgl::CShader* s) override {
        using namespace fzgl;
        CShaderStateManager* state = s->m_stateManager;
        state->Set(kSetTransform)->SetArray(kW2S, kShaderMatrix, 0, 1, &m_toMap);
        state->Set(kSetTransform)->MarkDirty(kW2S);
        const float w = static_cast<float>(m_maps[0]->m_width), h = static_cast<float>(m_maps[0]->m_height);
        const Vector4 size{1.0f / w, 1.0f / h, w, h};
        state->Set(kSetGlobal)->SetValue(kScSM, kShaderFloat4, &size);
        state->Set(kSetGlobal)->MarkDirty(kScSM);
    }

private:
    Matrix44 m_toMap;
};

// The state manager's shadow sampling mode: 1 (one tap, "bSM" = (1, 0, 0)) or off.
inline void SampleShadows(fzgl::CShaderStateManager* state, bool on) {
    state->m_shadowSampleMode = on ? 1u : 0u;
    state->SetSampleModeConstants();
}

} // namespace gltest
