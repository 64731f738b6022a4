#pragma once
// The NDF material: up to four distribution scales ("Nsc") and their count ("NDFNum"),
// which follows the material: a material without its distribution texture (code 129)
// draws with none, and parameter word 1 says whether it has the code-130 texture.
#include "engine/shader/NormalMapShader.h"
#include "engine/shader/Shader.h"

#include <cstdint>

namespace fzgl {

class CNDFShader : public CShader {
public:
    enum : std::uint32_t { kNsc, kNDFNum, kNDFConstantCount };
    static const CShaderConstantTable& ConstantTable();

    void Apply() override;
    bool Setup() override;
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;

    // "NDFNum" and parameter word 0.
    void SetNDFCount(std::int32_t n);
    void SetNDFWord1(bool on);

    float m_scales[4][3] = {};
};

// Normal-mapped: word 2 exact, word 3 the map's coordinate set, word 4 its code.
template <>
struct NormalMapWords<CNDFShader> {
    static constexpr std::uint32_t kCoordinateSet = 3, kCode = 4, kExact = 2;
};

class CNDFNormalMapShader : public CNormalMapShaderTemplate<CNDFShader> {
public:
    ~CNDFNormalMapShader() override = default;
};

} // namespace fzgl
