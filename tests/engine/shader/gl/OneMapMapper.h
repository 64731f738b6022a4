#pragma once
// A shadow mapper that hands its receivers one map: "mW2S"[0] the given world-to-map
// matrix (map coordinates in x, y, map depth in z), shadows on ("bSM"[0]) and a depth
// bias of 0.01 ("scSM".x).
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
        const std::int32_t on[3] = {1, 0, 0};
        state->Set(kSetGlobal)->SetArray(kBSM, kShaderInt, 0, 3, on);
        state->Set(kSetGlobal)->MarkDirty(kBSM);
        const Vector4 bias{0.01f, 0, 0, 0};
        state->Set(kSetGlobal)->SetValue(kScSM, kShaderFloat4, &bias);
        state->Set(kSetGlobal)->MarkDirty(kScSM);
    }

private:
    Matrix44 m_toMap;
};

} // namespace gltest
