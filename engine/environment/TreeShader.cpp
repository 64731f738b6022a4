/*
 * Fills the constants that bend trees in the wind, for the plain tree shader and its shadow-map
 * form. Setup puts defaults in place; afterwards the bind and copy functions gather a wind state
 * or another shader's values into one S_TREE_VALUES, which a single writer stores only in sets
 * that begin with the tree table. The detail-enable vector stays outside that path: the plain
 * shader derives it from its material's textures in Apply.
 */
#include "engine/environment/TreeShader.h"

#include "engine/environment/TreeWind.h"
#include "engine/shader/ShaderFile.h"

namespace fzgl {

namespace {

constexpr std::uint8_t kTreeBoth = 3;
// The order must follow E_TREE_PARAMETER, because the code below addresses slots by those enum
// values.
const S_SHADER_CONSTANT_DESC kTreeNames[kTreeParameterCount] = {
    {"tree_vWindDir", kTreeBoth, kShaderFloat4, 0, 0},      {"tree_fWindPower", kTreeBoth, kShaderFloat, 0, 0},
    {"tree_fBoxOffset", kTreeBoth, kShaderFloat, 0, 0},     {"tree_fHeightOffset", kTreeBoth, kShaderFloat, 0, 0},
    {"tree_vPhase", kTreeBoth, kShaderFloat4, 0, 0},        {"tree_vAttribute1", kTreeBoth, kShaderFloat4, 0, 0},
    {"tree_vAttribute2", kTreeBoth, kShaderFloat4, 0, 0},   {"tree_vLeafCardDir", kTreeBoth, kShaderFloat4, 0, 0},
    {"tree_fScale", kTreeBoth, kShaderFloat, 0, 0},         {"tree_vEnableDetail", kTreeBoth, kShaderFloat4, 0, 0},
};
const CShaderConstantTable kTreeTable{nullptr, 0, kTreeParameterCount, kTreeNames};

// "3000" read as a little-endian u32.
constexpr std::uint32_t kTreeLibraryVersion = 0x30303033u;

// Parameters 0-8 in one bundle. kTreeEnableDetail is left out on purpose of ownership: it belongs
// to the material, so binding a wind must not overwrite it.
struct S_TREE_VALUES {
    Vector4 direction;
    float power, boxOffset, heightOffset;
    Vector4 phase, attribute1, attribute2, leafCard;
    float scale;
};

// Whether a set's constants begin with the tree parameters (the plain table or one chained
// onto it).
bool HoldsTreeParameters(const CShaderConstantSet* set) {
    if (!set) return false;
    const CShaderConstantTable* t = set->m_table;
    while (t && t->base) t = t->base;
    // The root table is compared by address, so a look-alike table with the same names does not
    // pass. A match means the E_TREE_PARAMETER indices are valid here, whatever a derived table
    // appends after them.
    return t == &kTreeTable;
}

void WriteTreeValues(CShader* shader, const S_TREE_VALUES& v) {
    CShaderConstantSet* set = shader ? shader->m_constantSet : nullptr;
    if (!HoldsTreeParameters(set)) return;
    SetConstantVectorCached(set, kTreeWindDir, &v.direction.x);
    SetShaderParamFloat(set, kTreeWindPower, v.power);
    SetShaderParamFloat(set, kTreeBoxOffset, v.boxOffset);
    SetShaderParamFloat(set, kTreeHeightOffset, v.heightOffset);
    SetConstantVectorCached(set, kTreePhase, &v.phase.x);
    SetConstantVectorCached(set, kTreeAttribute1, &v.attribute1.x);
    SetConstantVectorCached(set, kTreeAttribute2, &v.attribute2.x);
    SetConstantVectorCached(set, kTreeLeafCardDir, &v.leafCard.x);
    SetShaderParamFloat(set, kTreeScale, v.scale);
}

Vector4 TreeVector(const float p[4]) { return Vector4{p[0], p[1], p[2], p[3]}; }

} // namespace

const CShaderConstantTable& TreeConstantTable() { return kTreeTable; }

// Tests only for null, not for the table, so the set passed in must begin with the tree
// parameters.
void WriteTreeDefaults(CShaderConstantSet* set) {
    if (!set) return;
    const float direction[4] = {1, 0, 1, 0}, zero[4] = {0, 0, 0, 0};
    SetConstantVectorCached(set, kTreeWindDir, direction);
    SetShaderParamFloat(set, kTreeWindPower, 1.0f);
    SetShaderParamFloat(set, kTreeBoxOffset, 0.0f);
    SetShaderParamFloat(set, kTreeHeightOffset, 0.0f);
    for (std::uint32_t i : {kTreePhase, kTreeAttribute1, kTreeAttribute2, kTreeLeafCardDir, kTreeEnableDetail})
        SetConstantVectorCached(set, i, zero);
    SetShaderParamFloat(set, kTreeScale, 100.0f);
}

// Resource 128 gates the other two: 128 with 130 gives (1, 0, 1, 0), while 129 and 130 without 128
// give all zeros.
void TreeDetailEnable(bool has128, bool has129, bool has130, float out[4]) {
    out[0] = has128 ? 1.0f : 0.0f;
    out[1] = has128 && has129 ? 1.0f : 0.0f;
    out[2] = has128 && has130 ? 1.0f : 0.0f;
    out[3] = 0.0f;
}

bool CTreeShader::Setup() {
    // Tested before the base Setup, so a refused library starts no setup work. The version is
    // compared as a word: "2000" reads as 0x30303032, one below the minimum, and fails.
    if (!m_shaderFile || m_shaderFile->GetFileVersion() < kTreeLibraryVersion) return false;
    if (!CShader::Setup() || !m_constantSet) return false;
    WriteTreeDefaults(m_constantSet);
    return true;
}

void CTreeShader::Apply() {
    bool has[3];
    for (std::uint32_t i = 0; i < 3; ++i) {
        const S_TEXTURE_BINDING* found = nullptr;
        // Only the presence of a texture counts; the binding found is not used.
        has[i] = MaterialTexturesOfKind(this, kTreeDetailResources[i], &found, 1) > 0;
    }
    float detail[4];
    TreeDetailEnable(has[0], has[1], has[2], detail);
    // Stored before the base Apply, so that the base works with this material's vector and not the
    // one left by the previous draw.
    if (m_constantSet) SetConstantVectorCached(m_constantSet, kTreeEnableDetail, detail);
    CShader::Apply();
}

// The base test alone may accept sets whose first words differ; requiring equal first words keeps
// a selector value from being served by another value's set.
bool CTreeShader::MatchesParameterSet(const std::uint8_t* candidate, const std::uint8_t* desired) {
    return CShader::MatchesParameterSet(candidate, desired) &&
           ParameterBlockWord(this, candidate, 0) == ParameterBlockWord(this, desired, 0);
}

void CTreeShader::SetSelector(std::uint32_t word, std::uint32_t value) {
    if (word < 4) SetDesiredParameterWord(this, word, value);
}

// Unlike the plain shader, this form has no version test and no Apply of its own, so its
// detail-enable vector keeps the zeros written here.
bool CTreeShadowMapShader::Setup() {
    if (!CShadowMapShader::Setup() || !m_constantSet) return false;
    WriteTreeDefaults(m_constantSet);
    return true;
}

void BindTreeWind(CShader* shader, const tree::CWind& wind) {
    const S_TREE_WIND_PARAM& p = wind.m_parameters;
    // The shader gets the output phases, which include the phase offset, not the running phases
    // they are made from.
    WriteTreeValues(shader, S_TREE_VALUES{wind.m_direction, wind.m_strength, p.boxOffset, p.heightOffset,
                                          TreeVector(wind.m_outputPhases), wind.m_attribute1, wind.m_attribute2,
                                          wind.m_leafCardDirection, p.shaderScale});
}

void BindTreeWindRecord(CShader* shader, const S_TREE_WIND& wind) {
    WriteTreeValues(shader, S_TREE_VALUES{wind.direction, wind.power, wind.boxOffset, wind.heightOffset,
                                          TreeVector(wind.outputPhases), wind.attribute1, wind.attribute2,
                                          wind.leafCardDirection, 100.0f});
}

void CopyTreeParameters(CShader* shader, const CShader& source) {
    const CShaderConstantSet* from = source.m_constantSet;
    // The source is tested before its slots are read by tree index; the target gets the same test
    // in WriteTreeValues. Detail-enable is not copied, so the target keeps its own.
    if (!HoldsTreeParameters(from)) return;
    const auto v = [from](std::uint32_t i) {
        const S_FLOAT4 f = SlotFloat4(from, i);
        return Vector4{f.x, f.y, f.z, f.w};
    };
    WriteTreeValues(shader, S_TREE_VALUES{v(kTreeWindDir), v(kTreeWindPower).x, v(kTreeBoxOffset).x,
                                          v(kTreeHeightOffset).x, v(kTreePhase), v(kTreeAttribute1),
                                          v(kTreeAttribute2), v(kTreeLeafCardDir), v(kTreeScale).x});
}

} // namespace fzgl
