/*
 * Describes four shader parameters in parallel tables and writes their defaults into the shader's
 * constants once the base setup has succeeded. The frame copy takes a separate path: SetupSamplers
 * gives its binding an entry, and Apply binds the current m_frameCopy there before the base class
 * applies the rest.
 */
#include "game/action/model/OcShader.h"

#include "engine/shader/ShaderConstantSet.h"

namespace {

// Row i here, in kOcFloats, kOcNames and kOcConstants is the same parameter, so reorder all four
// together. Rows are four floats wide, but ParamScale (row 3) counts only its first two, 1 and 1.
constexpr float kOcDefaults[CVeskOcShader::kUserParameters][4] = {
    {1.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}};
constexpr std::uint32_t kOcFloats[CVeskOcShader::kUserParameters] = {4, 4, 4, 2};
constexpr const char* kOcNames[CVeskOcShader::kUserParameters] = {"ParamVs", "ParamRimDir", "ParamRimColor",
                                                                   "ParamScale"};
constexpr fzgl::S_SHADER_CONSTANT_DESC kOcConstants[CVeskOcShader::kUserParameters] = {
    {"ParamVs", 2, fzgl::kShaderFloat4, 0, 0},
    {"ParamRimDir", 2, fzgl::kShaderFloat4, 0, 0},
    {"ParamRimColor", 2, fzgl::kShaderFloat4, 0, 0},
    {"ParamScale", 2, fzgl::kShaderFloat2, 0, 0}};
constexpr fzgl::CShaderConstantTable kOcTable{nullptr, 0, CVeskOcShader::kUserParameters, kOcConstants};

} // namespace

const char* CVeskOcShader::UserParameterName(std::uint32_t i) { return i < kUserParameters ? kOcNames[i] : nullptr; }
const float* CVeskOcShader::UserParameterDefault(std::uint32_t i) {
    return i < kUserParameters ? kOcDefaults[i] : nullptr;
}
std::uint32_t CVeskOcShader::UserParameterFloats(std::uint32_t i) { return i < kUserParameters ? kOcFloats[i] : 0; }
const fzgl::CShaderConstantTable* CVeskOcShader::ConstantTable() { return &kOcTable; }

bool CVeskOcShader::SetupDefaultParameters() {
    if (!CShader::Setup()) return false;
    for (std::uint32_t i = 0; i < kUserParameters; ++i) {
        // The type follows the float count: index 3 has 2 and becomes kShaderFloat2, the others
        // kShaderFloat4, matching kOcConstants.
        const std::int32_t type = kOcFloats[i] == 2 ? fzgl::kShaderFloat2 : fzgl::kShaderFloat4;
        // The shader's own block when it holds the parameter, else whichever set of the
        // shader names it: a short table still gets every default.
        const std::int32_t own =
            m_constantSet != nullptr ? fzgl::FindShaderParameterByName(m_constantSet, -1, kOcNames[i]) : -1;
        if (own >= 0) {
            m_constantSet->SetValue(static_cast<std::uint32_t>(own), type, kOcDefaults[i]);
        } else {
            SetConstantByName(kOcNames[i], type, 1, kOcDefaults[i]);
        }
    }
    // Until a frame copy is set after setup, Apply binds null.
    m_frameCopy = nullptr;
    return true;
}

void CVeskOcShader::SetupSamplers(fzgl::S_SAMPLER_BLOCK* block) {
    CShader::SetupSamplers(block);
    SetSamplerEntryA(block, kFrameCopyBinding, 0, 0, nullptr);
}

void CVeskOcShader::Apply() {
    // Passed again on every Apply, so a changed m_frameCopy takes effect at the next one.
    SetResource(kFrameCopyBinding, m_frameCopy, nullptr);
    CShader::Apply();
}
