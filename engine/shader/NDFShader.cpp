/*
 * Keeps the scale count and two parameter words in step with the material. Setup gives the scales
 * their storage and starting values; Apply settles the parameter set, rewrites the words from the
 * material's codes, settles again and lets the base commit.
 */
#include "engine/shader/NDFShader.h"

#include "engine/shader/AccessoryConstants.h"

#include <cstring>

namespace fzgl {

namespace {

const S_SHADER_CONSTANT_DESC kNDFNames[CNDFShader::kNDFConstantCount] = {{"Nsc", 2, kShaderFloat3, 4, 0},
                                                                         {"NDFNum", 2, kShaderInt, 0, 0}};
const CShaderConstantTable kNDFTable{nullptr, 0, CNDFShader::kNDFConstantCount, kNDFNames};

} // namespace

const CShaderConstantTable& CNDFShader::ConstantTable() { return kNDFTable; }

bool CNDFShader::Setup() {
    if (!CShader::Setup()) return false;
    if (CShaderConstantSet* set = m_constantSet) {
        set->BindExternalStatic(kNsc, m_scales, sizeof m_scales);
        SetShaderParamInt(set, kNDFNum, 0);
        const float ones[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        // The member starts as zeros, so a first Setup writes the ones; it goes through the set,
        // and is skipped when the values are there already.
        if (std::memcmp(m_scales, ones, sizeof ones) != 0) set->SetArray(kNsc, kShaderFloat3, 0, 4, ones);
    }
    return true;
}

// Constant and word are changed together so that they agree; without a constant set only the word
// is written.
void CNDFShader::SetNDFCount(std::int32_t n) {
    if (m_constantSet) SetShaderParamInt(m_constantSet, kNDFNum, n);
    SetDesiredParameterWord(this, 0, static_cast<std::uint32_t>(n));
}

void CNDFShader::SetNDFWord1(bool on) { SetDesiredParameterWord(this, 1, on ? 1u : 0u); }

void CNDFShader::Apply() {
    // The words follow the material only where there are parameter sets to choose from.
    if (m_featureBits & (2u << 12)) {
        SettleParameterSet(this);
        // Reading the count back lets word 0 catch up with a value put straight into the constant;
        // without code 129 both become 0.
        SetNDFCount(MaterialEntryHasCode(129) ? SlotInt(m_constantSet, kNDFNum) : 0);
        const std::uint32_t word1 = ParameterBlockWord(this, m_desiredParameters, 1);
        if (MaterialEntryHasCode(130)) {
            // Written only when it has to flip, so a nonzero word is kept as it is.
            if (word1 == 0) SetDesiredParameterWord(this, 1, 1);
        } else if (word1 != 0) {
            SetDesiredParameterWord(this, 1, 0);
        }
        SettleParameterSet(this);
    }
    CShader::Apply();
}

// Both words must be equal; no candidate stands in for a different count.
bool CNDFShader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    return CShader::MatchesParameterSet(candidate, desired) &&
           ParameterBlockWord(this, candidate, 0) == ParameterBlockWord(this, desired, 0) &&
           ParameterBlockWord(this, candidate, 1) == ParameterBlockWord(this, desired, 1);
}

} // namespace fzgl
