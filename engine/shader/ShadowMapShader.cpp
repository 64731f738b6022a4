/*
 * Draws into a shadow map using the kind and constant set of the mapper that is currently active,
 * which may differ from the shader's own mapper. Begin selects that mapper's data and applies pass
 * 0, GetPassCount picks the variant from the draw state and turns blending off, and Apply brings
 * parameters and programs up to date before committing the constants.
 */
#include "engine/shader/ShadowMapShader.h"

#include "engine/shader/AccessoryConstants.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShaderStateManager.h"

#include <cstring>

namespace fzgl {

namespace {
constexpr std::uint32_t kKeepKind = 5;

} // namespace

CShadowMapShader::CShadowMapShader() { m_flags |= kShaderFlagShadowMap; }

CShadowMapShader::~CShadowMapShader() {
    if (m_mapper) ReleaseRefLocked(m_mapper);
    m_mapper = nullptr;
}

void CShadowMapShader::SetShadowMapContext(CShadowMapper* mapper) {
    if (mapper) AddRefLocked(mapper);
    m_mapper = mapper;
}

std::uint32_t CShadowMapShader::DesiredWord(std::uint32_t word) const { return ParameterBlockWord(this, m_desiredParameters, word); }

void CShadowMapShader::SetDesiredWord(std::uint32_t word, std::uint32_t value) { SetDesiredParameterWord(this, word, value); }

bool CShadowMapShader::Begin() {
    CShadowMapper* active = m_mapper && m_mapper->m_activeMapper ? *m_mapper->m_activeMapper : nullptr;
    if (!active) return false;
    // An active mapper of this one kind leaves parameter word 1 as it was.
    if (active->m_kind != kKeepKind) SetDesiredWord(1, active->m_kind);
    CShaderStateManager* state = m_stateManager;
    // 4 means that no extra slot holds our mapper's constant set, so nothing is swapped or put
    // back.
    std::uint32_t j = 4;
    if (active != m_mapper) {
        for (std::uint32_t i = 0; i < 4; ++i) {
            if (m_extraConstantSets[i] && m_extraConstantSets[i] == m_mapper->m_constantSet) {
                j = i;
                break;
            }
        }
        if (j < 4) {
            // Only around the state manager's take of the sets: the slot is ours again after.
            m_extraConstantSets[j] = active->m_constantSet;
            // If this shader is already current, selecting it again would be no change and the
            // swapped set could be missed. Clearing the shader and all six programs forces a fresh
            // selection.
            if (state->GetCurrentShader() == this) {
                state->SetCurrentShader(nullptr);
                for (std::uint32_t s = 0; s < 6; ++s) state->SetProgram(s, nullptr);
            }
        }
    }
    state->SetCurrentShader(this);
    if (j < 4) m_extraConstantSets[j] = m_mapper->m_constantSet;
    if (!ApplyPass(0)) {
        state->SetCurrentShader(nullptr);
        return false;
    }
    return true;
}

std::uint32_t CShadowMapShader::GetPassCount() {
    const S_RENDER_STATE_MIRROR* states = m_context ? &m_context->m_states : nullptr;
    const bool blending = states && states->blendEnable[0];
    const bool alternate = (states && states->alphaTest) || blending || m_mapperChanged;
    // Word 0 is written only when it switches between zero and nonzero, and before the base class
    // counts the passes.
    if (alternate && DesiredWord(0) == 0) SetDesiredWord(0, 1);
    if (!alternate && DesiredWord(0) != 0) SetDesiredWord(0, 0);
    if (blending) RecordBlendEnable(m_context, 0, false);
    return CShader::GetPassCount();
}

void CShadowMapShader::Apply() {
    if (m_flags & kShaderFlagResolveParameters) ResolveParameterSet();
    if (ParameterBlockWord(this, m_parameterBlock, 0) != 0) PrepareDrawInputs();
    // A negative current pass means none has begun; pass 0 is used then.
    if (m_flags & kShaderFlagRebindPrograms) ApplyPass(static_cast<std::uint32_t>(m_currentPass < 0 ? 0 : m_currentPass));
    m_stateManager->Commit();
}

bool CShadowMapShader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    if (!CShader::MatchesParameterSet(candidate, desired)) return false;
    // Word 0 matters only as zero or nonzero, so 1 and 2 agree; word 1 must be equal.
    return (ParameterBlockWord(this, candidate, 0) != 0) == (ParameterBlockWord(this, desired, 0) != 0) &&
           ParameterBlockWord(this, candidate, 1) == ParameterBlockWord(this, desired, 1);
}

} // namespace fzgl
