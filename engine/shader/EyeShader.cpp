/*
 * Sets up and updates the constants of the two eye shaders. Both Setup overrides go through
 * SetupEye, which runs the base Setup and seeds the specular maximum, and then attach the view
 * matrix. UpdateEye runs ahead of CShader::Apply, so a new camera or maximum is in the constant
 * set before the base class applies it.
 */
#include "engine/shader/EyeShader.h"

#include "engine/math/MathMatrix.h"
#include "engine/shader/AccessoryConstants.h"

#include <cfloat>

namespace fzgl {

namespace {

constexpr S_SHADER_CONSTANT_DESC kTwinkleEyeNames[5] = {
    {"mTwinkleW2V", 1, kShaderMatrix, 0, 0},     {"spMax", 0, kShaderFloat, 0, 0},
    {"prvSpMax", 2, kShaderFloat, 0, 0},         {"mTwinkleRGBScale", 2, kShaderFloat, 0, 0},
    {"mTwinkleAlphaScale", 2, kShaderFloat, 0, 0}};
// Both tables share one array: the plain eye stops after three entries, so the two scale indices
// are valid only with the translucent table.
constexpr CShaderConstantTable kTwinkleEyeTable{nullptr, 0, 3, kTwinkleEyeNames};
constexpr CShaderConstantTable kTranslucentEyeTable{nullptr, 0, 5, kTwinkleEyeNames};

} // namespace

const CShaderConstantTable* CTwinkleEyeShader::ConstantTable() { return &kTwinkleEyeTable; }
const CShaderConstantTable* CTwinkleEyeTranslucenceShader::ConstantTable() { return &kTranslucentEyeTable; }

bool CTwinkleEyeShader::SetupEye() {
    if (!CShader::Setup()) return false;
    CShaderConstantSet* set = m_constantSet;
    if (!set) return true;
    SetShaderParamFloat(set, kTwinkleSpMax, 0.0f);
    // Agrees with the 0 above, which UpdateEye also turns into FLT_MAX.
    SetShaderParamFloat(set, kTwinklePrvSpMax, FLT_MAX);
    return true;
}

bool CTwinkleEyeShader::Setup() {
    if (!SetupEye()) return false;
    Matrix44Identity(&m_worldToView);
    if (m_constantSet) m_constantSet->BindExternalStatic(kTwinkleW2V, &m_worldToView, sizeof m_worldToView);
    return true;
}

bool CTwinkleEyeTranslucenceShader::Setup() {
    // Calls SetupEye rather than the parent's Setup, so the matrix steps are repeated below.
    if (!SetupEye()) return false;
    if (m_constantSet) {
        SetShaderParamFloat(m_constantSet, kTwinkleRGBScale, 1.0f);
        SetShaderParamFloat(m_constantSet, kTwinkleAlphaScale, 1.0f);
    }
    Matrix44Identity(&m_worldToView);
    if (m_constantSet) m_constantSet->BindExternalStatic(kTwinkleW2V, &m_worldToView, sizeof m_worldToView);
    return true;
}

void CTwinkleEyeShader::UpdateEye() {
    CShaderConstantSet* set = m_constantSet;
    if (!set) return;
    if (ConstantUsed(set, kTwinkleW2V) && m_stateManager) SetConstantMatrixIfChanged(set, kTwinkleW2V, CurrentViewCamera(this).rolledView);
    // The pixel copy follows only when spMax was written: 3.5 is copied as 3.5, 0 becomes FLT_MAX.
    if (set->IsDirty(kTwinkleSpMax)) {
        float v = SlotFloat4(set, kTwinkleSpMax).x;
        if (v == 0.0f) v = FLT_MAX;
        SetShaderParamFloat(set, kTwinklePrvSpMax, v);
    }
}

void CTwinkleEyeShader::Apply() {
    UpdateEye();
    CShader::Apply();
}

void CTwinkleEyeTranslucenceShader::SetTwinkleRGBScale(float scale) {
    // Without a constant set the value is dropped, not remembered; Setup puts the scale back to 1.
    if (m_constantSet) SetShaderParamFloat(m_constantSet, kTwinkleRGBScale, scale);
}

void CTwinkleEyeTranslucenceShader::SetTwinkleAlphaScale(float scale) {
    if (m_constantSet) SetShaderParamFloat(m_constantSet, kTwinkleAlphaScale, scale);
}

} // namespace fzgl
