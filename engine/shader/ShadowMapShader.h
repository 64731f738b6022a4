#pragma once
// Geometry into a shadow map for one shadow mapper, drawn with the constants and shadow
// kind of whichever mapper is active for it. Variant 1 (parameter word 0) is chosen
// when the draw state tests alpha, blends or the mapper was swapped unreferenced; shadow
// passes draw without blending.
#include "engine/shader/SceneInputs.h"
#include "engine/shader/Shader.h"

#include <cstdint>

namespace fzgl {

class CShadowMapShader : public CShader {
public:
    CShadowMapShader();
    ~CShadowMapShader() override;

    // Takes a reference on the mapper (the shader is made for it once).
    void SetShadowMapContext(CShadowMapper* mapper);
    CShadowMapper* GetShadowMapper() const { return m_mapper; }

    bool Begin() override;
    std::uint32_t GetPassCount() override;
    void Apply() override;
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;

    CShadowMapper* m_mapper = nullptr;
    std::uint8_t m_mapperChanged = 0;

private:
    std::uint32_t DesiredWord(std::uint32_t word) const;
    void SetDesiredWord(std::uint32_t word, std::uint32_t value);
};

} // namespace fzgl
