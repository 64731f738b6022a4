/*
 * Gives the hair and light saber shaders their own constants on top of the base shader. Hair
 * writes two fixed defaults at Setup and picks its program variant through parameter word 0. The
 * saber swaps the context's cull mode between Begin and End, and at Apply works out its amplitude
 * from two constants and its clock.
 */
#include "engine/shader/HairSaberShaders.h"

#include "engine/graphics/SynergisticContext.h"
#include "engine/math/MathScalar.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/ShaderStateCommands.h"

#include <cmath>

namespace fzgl {

namespace {

const S_SHADER_CONSTANT_DESC kHairNames[CHairShader::kHairConstantCount] = {
    {"clSp2", 2, kShaderFloat4, 0, 0}, {"spShif", 2, kShaderFloat2, 0, 0}};
const CShaderConstantTable kHairTable{nullptr, 0, CHairShader::kHairConstantCount, kHairNames};
// The stage mask of 0 on params and pulse names no stage: Apply reads these two back on the CPU to
// compute g_fAmplitude.
const S_SHADER_CONSTANT_DESC kSaberNames[CLightSaberShader::kSaberConstantCount] = {
    {"g_fAmplitude", 1, kShaderFloat, 0, 0}, {"alpha_offset", 1, kShaderFloat, 0, 0},
    {"threshold", 1, kShaderFloat, 0, 0},    {"params", 0, kShaderFloat2, 0, 0},
    {"pulse", 0, kShaderInt, 0, 0}};
const CShaderConstantTable kSaberTable{nullptr, 0, CLightSaberShader::kSaberConstantCount, kSaberNames};

} // namespace

// --- hair ---

const CShaderConstantTable& CHairShader::ConstantTable() { return kHairTable; }

bool CHairShader::Setup() {
    if (!CShader::Setup()) return false;
    // Having no constant set is not a failure; there is just nowhere to put the defaults.
    if (!m_constantSet) return true;
    // Three and one representable steps above 0.1 and 0.7: the values the stored data
    // were tuned against.
    const float shift[2] = {0.100000024f, 0.70000005f};
    const float colour[4] = {1, 1, 1, 5};
    SetShaderParamFloat2(m_constantSet, kSpShif, shift);
    SetConstantVectorCached(m_constantSet, kClSp2, colour);
    return true;
}

// Adds word 0 to the base test, so a parameter set made for the other state of the hair switch is
// not accepted.
bool CHairShader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    return CShader::MatchesParameterSet(candidate, desired) &&
           ParameterBlockWord(this, candidate, 0) == ParameterBlockWord(this, desired, 0);
}

void CHairShader::SetHairSwitch(bool on) { SetDesiredParameterWord(this, 0, on ? 1u : 0u); }

// --- light saber ---

const CShaderConstantTable& CLightSaberShader::ConstantTable() { return kSaberTable; }

bool CLightSaberShader::Setup() {
    if (!CShader::Setup()) return false;
    m_cullOverride = 1;
    m_cullMode = 2;
    m_seconds = 0;
    m_hours = 0;
    return true;
}

bool CLightSaberShader::Begin() {
    if (!CShader::Begin()) return false;
    if (m_cullOverride && m_context) {
        // The old mode has to be read before the new one is recorded. End tests m_cullOverride
        // again, so the flag must not change between the two calls.
        m_savedCullMode = m_context->m_states.cullMode;
        RecordCullMode(m_context, m_cullMode);
    }
    return true;
}

void CLightSaberShader::End() {
    if (m_cullOverride && m_context) RecordCullMode(m_context, m_savedCullMode);
    CShader::End();
}

void CLightSaberShader::Apply() {
    if (CShaderConstantSet* set = m_constantSet) {
        const S_FLOAT4 params = SlotFloat4(set, kParams);
        const std::int32_t pulse = SlotInt(set, kPulse);
        const float time = static_cast<float>(m_hours) * 3600.0f + m_seconds;
        // With params (1, 0.5), pulse 2 and a time of 0.25, the angle is 0.25 * 2 * pi, whose sine
        // is about 1, and the amplitude is about 0.5 * 1 + 1 = 1.5. A pulse of 0 leaves about
        // params.x.
        SetShaderParamFloat(set, kAmplitude,
                            params.y * SinApprox(SignedFrac(time) * static_cast<float>(pulse) * 3.1415927f) + params.x);
    }
    CShader::Apply();
}

} // namespace fzgl
