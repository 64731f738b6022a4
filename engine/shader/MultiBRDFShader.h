#pragma once
// Up to four reflectance models blended by one material, taken from the table its shader
// file carries: the material chooses rows by index ("MBIdx") or by name ("MBName",
// turned into indices once, when the bindings are resolved); the chosen rows go into
// pixel constants and the table's lookup texture is bound. Three parameter words follow
// the slot count and the coordinate sets of the material's code-128 and code-129 maps.
#include "engine/shader/NormalMapShader.h"
#include "engine/shader/Shader.h"

#include <cstdint>

namespace fzgl {

class CMultiBRDFData;

class CMultiBRDFShader : public CShader {
public:
    enum : std::uint32_t { kMBNum, kMBIdx, kRDirt, kMBOff, kMBSiz, kMBsc, kMBAmb, kMultiBRDFConstantCount };
    static constexpr std::uint32_t kSlots = 4;
    static constexpr std::uint32_t kBRDFTextureCode = 130;
    static const CShaderConstantTable& ConstantTable();

    // Drops the table (freed with its last reference).
    ~CMultiBRDFShader() override;
    bool Setup() override;
    void SetupSamplers(S_SAMPLER_BLOCK* block) override;
    std::uint32_t CountParameterChoices(const char* name, const char* choices) override;
    std::uint32_t GetParameterChoice(char* buffer, std::uint32_t capacity, const char* name, const char* choices,
                                     std::uint32_t index) override;
    void ResolveParameterIds(S_PARAMETER_BINDING_LIST* list) override;
    void Apply() override;
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override;

    float m_sizes[kSlots][4] = {};
    float m_scales[kSlots][4] = {};
    float m_ambients[kSlots][4] = {};
    float m_offsets[kSlots][4] = {};
    CMultiBRDFData* m_brdfData = nullptr;
    std::int32_t m_brdfTextureSlot = 0;

private:
    void FillSlots();
    // Word `word` from the material's map of `code`: -1 without one, 0 when it shares the
    // first stage's coordinates (and the stage record keeps none of its own), else 1.
    void CoordinateWord(std::uint32_t word, std::uint32_t code);
    void DropData();
};

template <>
struct NormalMapWords<CMultiBRDFShader> {
    static constexpr std::uint32_t kCoordinateSet = 4, kCode = 5, kExact = 3;
};

class CMultiBRDFNormalMapShader : public CNormalMapShaderTemplate<CMultiBRDFShader> {
public:
    ~CMultiBRDFNormalMapShader() override = default;
};

} // namespace fzgl
