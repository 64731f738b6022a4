/*
 * Compares what the current material's normal map needs with the active parameter block and writes
 * a desired word only where the two differ. The template's Apply runs this rule before the base
 * class's Apply, and NormalMapWordsMatch later decides whether a candidate block can serve the
 * desired words. The words' positions are passed in, so one set of functions serves different base
 * shaders.
 */
#include "engine/shader/NormalMapShader.h"

#include "engine/shader/AccessoryConstants.h"

namespace fzgl {

namespace {

std::uint16_t RecordU16(const CShader* shader, std::uint32_t at) {
    return static_cast<std::uint16_t>(shader->m_materialRecord[at] | shader->m_materialRecord[at + 1] << 8);
}

} // namespace

S_MATERIAL_CODE_ENTRY MaterialEntryOfCode(const CShader* shader, std::uint32_t code) {
    // An entry index left from an earlier material, or one of another code, is no entry.
    if (!shader->MaterialEntryHasCode(code)) return {false, 0, 0};
    const std::uint32_t entry = shader->m_samplerBlock.banks[0][SamplerPlace(code)].materialEntry;
    // Entries are 12 bytes each after an 8-byte header, so entry 2 is read at bytes 34 and 38, low
    // byte first.
    return {true, RecordU16(shader, 8 + 12 * entry + 2), RecordU16(shader, 8 + 12 * entry + 6)};
}

bool TextureStageKeepsCoordinates(const CShader* shader) {
    return (shader->m_featureBits & (1u << 8)) && (shader->m_textureStageVariant[0] & 8u);
}

// The parameter set is resolved before the rebuild, and samplers are mapped last, so the entry
// indices read afterwards belong to the settled shader.
void SettleParameterSet(CShader* shader) {
    if (shader->m_flags & kShaderFlagResolveParameters) shader->ResolveParameterSet();
    shader->RebuildShaderIfDirty();
    if (shader->m_flags & kShaderFlagMapSamplers) shader->MapMaterialSamplers();
    shader->m_flags &= ~kShaderFlagMapSamplers;
}

void RunNormalMapRule(CShader* shader, std::uint32_t coordinateWord, std::uint32_t codeWord) {
    if (!(shader->m_featureBits & (2u << 12))) return;
    SettleParameterSet(shader);
    const S_MATERIAL_CODE_ENTRY e = MaterialEntryOfCode(shader, 3);
    // Read only after settling, which may change the active block. It can be null, and then counts
    // as having neither word set.
    const std::uint8_t* active = shader->m_parameterBlock;
    const std::uint32_t activeCoordinates = ParameterBlockWord(shader, active, coordinateWord);
    // A material without a code 3 entry yields coordinate set 0 and so takes the second branch: an
    // active 1 goes back to 0 unless the stage variant keeps it.
    if (e.coordinateSet != 0 && (!active || activeCoordinates != 1)) {
        SetDesiredParameterWord(shader, coordinateWord, 1);
    } else if (e.coordinateSet == 0 && active && activeCoordinates == 1 && !TextureStageKeepsCoordinates(shader)) {
        SetDesiredParameterWord(shader, coordinateWord, 0);
    }
    const bool code2 = e.codeB == 2;
    if (code2 != (active && ParameterBlockWord(shader, active, codeWord) != 0)) {
        SetDesiredParameterWord(shader, codeWord, code2 ? 1u : 0u);
    }
}

void SetDesiredShaderWord(CShader* shader, std::uint32_t word, std::uint32_t value) {
    SetDesiredParameterWord(shader, word, value);
}

std::uint32_t ActiveShaderWord(const CShader* shader, std::uint32_t word) {
    return ParameterBlockWord(shader, shader->m_parameterBlock, word);
}

bool NormalMapWordsMatch(const CShader* shader, const std::uint8_t* candidate, const std::uint8_t* desired,
                         std::uint32_t exactWord, std::uint32_t coordinateWord, std::uint32_t codeWord) {
    const auto word = [shader](const std::uint8_t* block, std::uint32_t i) { return ParameterBlockWord(shader, block, i); };
    // The test is one-sided: candidate 1 serves desired 0, but candidate 0 does not serve desired
    // 1.
    const std::uint32_t a = word(candidate, coordinateWord), b = word(desired, coordinateWord);
    return word(candidate, exactWord) == word(desired, exactWord) &&
           (word(candidate, codeWord) != 0) == (word(desired, codeWord) != 0) && (a == b || (a == 1 && b == 0));
}

} // namespace fzgl
