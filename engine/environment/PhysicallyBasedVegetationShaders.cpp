/*
 * Adds the physically based template's constants and selector words to the grass and tree shaders.
 * Each constant table chains to the class's own table, and each key test passes only if the base
 * class's comparison does and the extra words agree too.
 */
#include "engine/environment/PhysicallyBasedVegetationShaders.h"

namespace fzgl {

namespace {

// Both ends are included: 4, 5 compares two words and 1, 3 compares three.
bool WordsEqual(const CShader* shader, const std::uint8_t* a, const std::uint8_t* b, std::uint32_t first,
                std::uint32_t last) {
    for (std::uint32_t i = first; i <= last; ++i)
        if (ParameterBlockWord(shader, a, i) != ParameterBlockWord(shader, b, i)) return false;
    return true;
}

} // namespace

const CShaderConstantTable& CPhysicallyBasedGrassShader::ConstantTable() {
    // The added names start at the index FirstPbConstant returns; if the two differed, the
    // template's constants would be addressed at the wrong indices.
    static const CShaderConstantTable table{&CGrassShader::ConstantTable(), CGrassShader::kParameterCount,
                                            kPbConstantCount, PhysicallyBasedConstantNames()};
    return table;
}

bool CPhysicallyBasedGrassShader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    return CGrassShader::MatchesParameterSet(candidate, desired) && WordsEqual(this, candidate, desired, 4, 5);
}

// A word of 6 or above is ignored.
void CPhysicallyBasedGrassShader::SetSelector(std::uint32_t word, std::uint32_t value) {
    if (word < 6) SetDesiredParameterWord(this, word, value);
}

const CShaderConstantTable& CPhysicallyBasedTreeShader::ConstantTable() {
    static const CShaderConstantTable table{&TreeConstantTable(), kTreeParameterCount, kPbConstantCount,
                                            PhysicallyBasedConstantNames()};
    return table;
}

bool CPhysicallyBasedTreeShader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    return CTreeShader::MatchesParameterSet(candidate, desired) && WordsEqual(this, candidate, desired, 1, 3);
}

} // namespace fzgl
