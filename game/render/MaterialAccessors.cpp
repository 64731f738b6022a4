/*
 * Scales a mesh's diffuse and specular colour through two named shader constants, after checking
 * that a deferred renderer and the shader's accessory exist.
 */
#include "game/render/MaterialAccessors.h"

#include "engine/shader/Shader.h"
#include "engine/shader/ShaderConstantSet.h"
#include "game/render/DeferredRendererEntries.h"

bool ApplyMaterialScaler(fzgl::CShader* shader, float f0, float f1, float f2, float f3) {
    // The scaler is the deferred renderer's: it writes only while one exists.
    if (GetDeferredRenderer() == nullptr) return false;
    // Both checks come before the first write, so a false result leaves both constants untouched.
    if (shader == nullptr || shader->FindAccessory("MaterialScaler") == nullptr) return false;
    const float diffuse[4] = {f0, f1, f2, 1.0f};
    const float specular[4] = {f3, f3, f3, f3};
    shader->SetConstantByName("vDifScl", fzgl::kShaderFloat4, 1, diffuse);
    shader->SetConstantByName("vSpcScl", fzgl::kShaderFloat4, 1, specular);
    return true;
}
