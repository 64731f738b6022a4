#pragma once
// Two small material shaders: hair, with its second highlight colour and its highlight
// shift, and the light saber, whose amplitude pulses with its own clock and which draws in
// its own cull mode, giving the context's back at `End`.
#include "engine/shader/Shader.h"

#include <cstdint>

namespace fzgl {

class CHairShader : public CShader {
public:
    enum : std::uint32_t { kClSp2, kSpShif, kHairConstantCount };
    static const CShaderConstantTable& ConstantTable();

    bool Setup() override;
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;
    // Parameter word 0.
    void SetHairSwitch(bool on);
};

class CLightSaberShader : public CShader {
public:
    enum : std::uint32_t { kAmplitude, kAlphaOffset, kThreshold, kParams, kPulse, kSaberConstantCount };
    static const CShaderConstantTable& ConstantTable();

    bool Begin() override;
    void End() override;
    void Apply() override;
    bool Setup() override;
    bool IsCullOverrideOn() const { return m_cullOverride != 0; }

    // The shader's clock: hours x 3600 + seconds; nothing here advances it.
    float m_seconds = 0;
    std::uint32_t m_hours = 0;
    std::uint8_t m_cullOverride = 0;
    std::uint32_t m_cullMode = 0;
    std::uint32_t m_savedCullMode = 0;
};

} // namespace fzgl
