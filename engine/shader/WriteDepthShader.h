#pragma once
// Shaders that write only depth, for depth pre-passes and stage objects. They follow the
// graphics context at every pass count: while alpha testing or blending is on they pick
// the parameter set that samples the material for an alpha cut-out ("atest"), otherwise
// they skip the material's texture preparation.
#include "engine/shader/AccessoryConstants.h"
#include "engine/shader/Shader.h"

#include <cstdint>

namespace fzgl {

// The creator's table of the plain form: "atest" (float, pixel), default 0.9.
const CShaderConstantTable& WriteDepthConstantTable();
// Whether the context blends target 0 or tests alpha.
bool ContextNeedsCutout(const CShader* shader);

// Where a base keeps the cut-out word and the alpha reference; the plain shader's first.
template <class TBase>
struct S_WRITE_DEPTH_LAYOUT {
    static constexpr std::uint32_t kCutoutWord = 0;
    static constexpr std::uint32_t kAlphaReference = 0;
};

template <class TBase>
class CWriteDepthShaderTemplate : public TBase {
public:
    static constexpr std::uint32_t kCutoutWord = S_WRITE_DEPTH_LAYOUT<TBase>::kCutoutWord;
    static constexpr std::uint32_t kAlphaReference = S_WRITE_DEPTH_LAYOUT<TBase>::kAlphaReference;

    CWriteDepthShaderTemplate() { this->m_flags |= kShaderFlagShadowMap; }
    ~CWriteDepthShaderTemplate() override = default;

    std::uint32_t GetPassCount() override {
        if (m_followContext) SetDesiredParameterWord(this, kCutoutWord, ContextNeedsCutout(this) ? 1u : 0u);
        return TBase::GetPassCount();
    }
    void Apply() override {
        if (this->m_flags & kShaderFlagResolveParameters) this->ResolveParameterSet();
        if (ParameterBlockWord(this, this->m_parameterBlock, kCutoutWord) != 0) this->PrepareDrawInputs();
        // Done above, or not wanted: the base's apply must not run them.
        this->m_flags &= ~0x3C0u;
        TBase::Apply();
    }
    bool Setup() override {
        if (!TBase::Setup() || !this->m_constantSet) return false;
        SetShaderParamFloat(this->m_constantSet, kAlphaReference, 0.9f);
        return true;
    }
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override {
        return TBase::MatchesParameterSet(candidate, desired) &&
               (ParameterBlockWord(this, candidate, kCutoutWord) != 0) == (ParameterBlockWord(this, desired, kCutoutWord) != 0);
    }

    void SetAlphaCutout(bool on) { SetDesiredParameterWord(this, kCutoutWord, on ? 1u : 0u); }
    void SetAlphaTestReference(float v) {
        if (this->m_constantSet) SetShaderParamFloat(this->m_constantSet, kAlphaReference, v);
    }

    std::uint8_t m_followContext = 1;
};

class CWriteDepthShader : public CWriteDepthShaderTemplate<CStandardShader> {
public:
    ~CWriteDepthShader() override = default;
};

} // namespace fzgl
