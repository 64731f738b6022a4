#pragma once
// Normal-mapped forms of a material shader: before each draw two parameter words follow
// the material's normal map (its coordinate set, and whether its second code is 2), so
// that the parameter set chosen is the variant that samples it the right way. The two
// words' places depend on the shader underneath (NormalMapWords).
#include "engine/shader/Shader.h"

#include <cstdint>

namespace fzgl {

// Where the normal-map words sit in a shader's parameter block: the coordinate-set word,
// the code word, and the word before them compared exactly.
template <class TBase>
struct NormalMapWords {
    static constexpr std::uint32_t kCoordinateSet = 1, kCode = 2, kExact = 0;
};

// The material entry bank A maps to `code`, when it is one of the current material's
// entries carrying that code: its coordinate set and its second code.
struct S_MATERIAL_CODE_ENTRY {
    bool found;
    std::uint16_t coordinateSet;
    std::uint16_t codeB;
};
S_MATERIAL_CODE_ENTRY MaterialEntryOfCode(const CShader* shader, std::uint32_t code);
// Bit 3 of the selected texture-stage record's flags (clear without such records): the
// variant keeps a normal map's own coordinate set.
bool TextureStageKeepsCoordinates(const CShader* shader);
// Resolves a pending parameter set, rebuilds, and maps the samplers again when asked.
void SettleParameterSet(CShader* shader);

void RunNormalMapRule(CShader* shader, std::uint32_t coordinateWord, std::uint32_t codeWord);
// A desired word set and an active word read, for the classes' single-word members.
void SetDesiredShaderWord(CShader* shader, std::uint32_t word, std::uint32_t value);
std::uint32_t ActiveShaderWord(const CShader* shader, std::uint32_t word);
// The words the rule keeps: the exact word equal, the code word equal as true/false and
// the coordinate word equal, or 1 in the candidate where 0 is wanted (a set made for a
// map on its own coordinates also serves one on set 0).
bool NormalMapWordsMatch(const CShader* shader, const std::uint8_t* candidate, const std::uint8_t* desired,
                         std::uint32_t exactWord, std::uint32_t coordinateWord, std::uint32_t codeWord);

template <class TBase>
class CNormalMapShaderTemplate : public TBase {
    using W = NormalMapWords<TBase>;

public:
    ~CNormalMapShaderTemplate() override = default;
    void Apply() override {
        RunNormalMapRule(this, W::kCoordinateSet, W::kCode);
        TBase::Apply();
    }
    bool MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) override {
        return TBase::MatchesParameterSet(candidate, desired) &&
               NormalMapWordsMatch(this, candidate, desired, W::kExact, W::kCoordinateSet, W::kCode);
    }
    // The words for the game, without the rule: desired values set, active ones read.
    void SetNormalMapCoordinateWord(std::uint32_t v) { SetDesiredShaderWord(this, W::kCoordinateSet, v); }
    void SetNormalMapCodeWord(bool on) { SetDesiredShaderWord(this, W::kCode, on ? 1u : 0u); }
    bool IsNormalMapOnOwnCoordinates() const { return ActiveShaderWord(this, W::kCoordinateSet) == 1; }
    bool IsNormalMapCodeOn() const { return ActiveShaderWord(this, W::kCode) != 0; }
};

class CNormalMapShader : public CNormalMapShaderTemplate<CStandardShader> {
public:
    ~CNormalMapShader() override = default;
};

} // namespace fzgl
