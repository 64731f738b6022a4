/*
 * Supplies camera and bone matrices to a one-pass shader and switches the blend state around that
 * pass. Setup binds the constants to member storage, so SetCameraMatrices only overwrites the
 * members and marks them dirty. GetPassCount saves and changes the context state, Apply binds the
 * motion texture and commits, and EndPass puts the blending back, so they must run in that order.
 */
#include "engine/shader/MotionBlurShader.h"

#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/graphics/Texture.h"
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/SceneInputs.h"
#include "engine/shader/ShaderConstantSet.h"
#include "engine/shader/ShaderStateCommands.h"
#include "engine/shader/ShaderStateManager.h"

#include <algorithm>

namespace fzgl {

namespace {

constexpr S_SHADER_CONSTANT_DESC kMotionBlurConstants[] = {
    {"mPrevL2W", 1, kShaderFloat4, 96, 0},
    {"mPrevW2P", 1, kShaderMatrix, 0, 0},
    {"mCurW2V", 1, kShaderMatrix, 0, 0},
    {"mPrevW2V", 1, kShaderMatrix, 0, 0},
};
constexpr CShaderConstantTable kMotionBlurTable{nullptr, 0, 4, kMotionBlurConstants};

// Bit 31 must stay clear here, because GetPassCount masks that bit out of the current word before
// comparing.
constexpr std::uint32_t kMotionBlendWord = 0x551100u;

} // namespace

const CShaderConstantTable& CMotionBlurShader::ConstantTable() { return kMotionBlurTable; }

CShader* CMotionBlurShader::Create(S_SHADER_FACTORY_ARGS args) {
    // The arguments are passed by value, so the caller's table field is left alone.
    args.table = &kMotionBlurTable;
    return CreateShaderFromFile<CMotionBlurShader>(args);
}

bool CMotionBlurShader::Setup() {
    // The camera matrices start zero until the first SetCameraMatrices.
    if (!CShader::Setup()) return false;
    if (CShaderConstantSet* set = m_constantSet) {
        // Gives the bone constant a source until SetPreviousBoneMatrices binds the caller's array.
        set->BindExternalStatic(kPrevL2W, m_boneStorage, sizeof(m_boneStorage));
        set->BindExternal(kPrevW2P, &m_prevViewProjection, 64);
        set->BindExternal(kCurW2V, &m_curView, 64);
        set->BindExternal(kPrevW2V, &m_prevView, 64);
    }
    return true;
}

void CMotionBlurShader::SetPreviousBoneMatrices(const void* matrices, std::uint32_t n) {
    CShaderConstantSet* set = m_constantSet;
    // A matrix is 48 bytes, three float4 rows, so the constant's 96 elements hold 32 matrices; n =
    // 2 binds 96 bytes and marks six rows. The caller's array is bound, not copied here, so it
    // must stay valid while the set reads it.
    if (!set || !set->BindExternal(kPrevL2W, matrices, n * 48)) return;
    set->MarkDirty(kPrevL2W);
    set->WidenDirty(kPrevL2W, 0, 3 * n);
}

CMotionBlurShader::~CMotionBlurShader() {
    if (m_texture) ReleaseRefLocked(m_texture);
    m_texture = nullptr;
}

void CMotionBlurShader::SetCameraMatrices(const S_CAMERA& current, const S_CAMERA& previous) {
    m_prevViewProjection = previous.viewProjection;
    m_curView = current.view;
    m_prevView = previous.view;
    CShaderConstantSet* set = m_constantSet;
    if (!set) return;
    // Relies on the three camera constants being consecutive.
    for (std::uint32_t i = kPrevW2P; i <= kPrevW2V; ++i) {
        if (set->Slot(i)->storage != kStorageUnbound) set->MarkDirty(i);
    }
}

void CMotionBlurShader::SetMotionTexture(CDX11Texture* texture) {
    if (texture) {
        AddRefLocked(texture);
        std::uint64_t& w = texture->m_binding.m_samplerWord;
        // Rewrites the low 32 bits and keeps the high ones: 0x12345678 becomes 0x10115600. The
        // word belongs to the texture's own binding, so the change is seen wherever that binding
        // is used.
        const std::uint64_t first = w & 0xFF00u;
        const std::uint64_t second = (((w >> 16) & 0xFFFFu) & 0xF811u) | 0x11u;
        w = (w & ~std::uint64_t{0xFFFFFFFFu}) | first | (second << 16);
    }
    if (m_texture) ReleaseRefLocked(m_texture);
    m_texture = texture;
}

void CMotionBlurShader::SetSampleCount(std::uint32_t n) {
    // 0 becomes 1 and 20 becomes 8. This only requests a value for word 0; MatchesParameterSet
    // then accepts a set only if that word is equal.
    SetDesiredParameterWord(this, 0, std::clamp<std::uint32_t>(n, 1, 8));
}

std::uint32_t CMotionBlurShader::GetSampleCount() const { return ParameterBlockWord(this, m_parameterBlock, 0); }

std::uint32_t CMotionBlurShader::GetPassCount() {
    CDX11SynergisticGraphicsContext* context = m_context;
    if (context) {
        for (std::uint32_t slot = 0; slot < kShaderTextureSlots; ++slot) context->BindTextureCached(kGfxPixelStage, slot, nullptr);
        // Saved before the changes below. A second call without EndPass in between would save this
        // pass's own blending instead.
        m_savedBlendEnable = context->m_states.blendEnable[0];
        m_savedBlendWord = context->m_states.blendWord[0];
        RecordBlendEnable(context, 0, true);
        if ((context->m_states.blendWord[0] & 0x7FFFFFFFu) != kMotionBlendWord) RecordBlendWordAllTargets(context, kMotionBlendWord);
    }
    return 1;
}

void CMotionBlurShader::EndPass() {
    CDX11SynergisticGraphicsContext* context = m_context;
    if (context) {
        // The saved state exactly: on stays on, off goes back off.
        RecordBlendEnable(context, 0, m_savedBlendEnable != 0);
        if (context->m_states.blendWord[0] != m_savedBlendWord) RecordBlendWordAllTargets(context, m_savedBlendWord & 0x7FFFFFFFu);
    }
    CShader::EndPass();
}

void CMotionBlurShader::Apply() {
    // Parameters are resolved first so that the programs bound next belong to the resolved set. A
    // negative pass index counts as pass 0, and the commit comes last to include the texture
    // binding.
    if (m_flags & kShaderFlagResolveParameters) ResolveParameterSet();
    if (m_flags & kShaderFlagRebindPrograms) ApplyPass(static_cast<std::uint32_t>(std::max(m_currentPass, 0)));
    if (m_context) m_context->BindTextureCached(kGfxPixelStage, 0, m_texture ? &m_texture->m_binding : nullptr);
    if (m_stateManager) m_stateManager->Commit();
}

bool CMotionBlurShader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    return CShader::MatchesParameterSet(candidate, desired) &&
           ParameterBlockWord(this, candidate, 0) == ParameterBlockWord(this, desired, 0);
}

} // namespace fzgl
