#pragma once
// The characters' OC material: a plain library shader that also reads a copy of the
// frame drawn so far (bound under texture binding 128), with the per-view vectors
// "ParamVs" and "ParamRimDir" and the per-model "ParamRimColor" and "ParamScale". The
// draw coordinator fills the copy, writes the vectors and draws the OC lists last.
#include "engine/shader/Shader.h"

class CVeskOcShader : public fzgl::CShader {
public:
    static constexpr std::uint32_t kFrameCopyBinding = 128;
    static constexpr std::uint32_t kUserParameters = 4;

    // The four user parameters in the library's parameter order, with their defaults.
    static const char* UserParameterName(std::uint32_t i);
    static const float* UserParameterDefault(std::uint32_t i);
    static std::uint32_t UserParameterFloats(std::uint32_t i);
    static const fzgl::CShaderConstantTable* ConstantTable();

    bool Setup() override { return SetupDefaultParameters(); }
    void SetupSamplers(fzgl::S_SAMPLER_BLOCK* block) override;
    // The frame copy becomes the resource of binding 128 (none when unbound), then the
    // base apply runs.
    void Apply() override;

    bool SetupDefaultParameters();
    void SetFrameCopyTexture(const fzgl::S_TEXTURE_BINDING* texture) { m_frameCopy = texture; }
    const fzgl::S_TEXTURE_BINDING* GetFrameCopyTexture() const { return m_frameCopy; }

private:
    const fzgl::S_TEXTURE_BINDING* m_frameCopy = nullptr;
};
