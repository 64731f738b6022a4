/*
 * Describes the six sets of global shader constants in read-only tables and hands them out by set
 * number. Each row gives a constant's name, the stages that see it, its type and its element
 * count, where 0 stands for a single value rather than an array. A constant is addressed by its
 * row position, so the rows must stay in the order of the matching enum in the header.
 * StateSetTable gives out pointers into this static data, which callers must not free.
 */
#include "engine/shader/GlobalConstants.h"

namespace fzgl {

namespace {

// Stage masks: 1 vertex, 2 pixel, 3 both, 8 domain (a tessellated point is projected
// where the domain stage places it).
constexpr S_SHADER_CONSTANT_DESC kTransformDesc[] = {
    {"mL2W", 1, kShaderFloat4, kPaletteRegisters, 0}, {"mW2P", 9, kShaderMatrix, 0, 0},
    {"mW2S", 3, kShaderMatrix, 4, 0},                {"mP2S", 3, kShaderMatrix, 4, 0},
    {"mL2WPrev", 1, kShaderMatrix, 0, 0},
};
// Single values seen by both the vertex and the pixel stage; bSpec is the one integer among float4
// values.
constexpr S_SHADER_CONSTANT_DESC kMaterialDesc[] = {
    {"cDiff", 3, kShaderFloat4, 0, 0},    {"cAmb", 3, kShaderFloat4, 0, 0},    {"cSpec", 3, kShaderFloat4, 0, 0},
    {"cEmis", 3, kShaderFloat4, 0, 0},    {"vDiffSrc", 3, kShaderFloat4, 0, 0}, {"vMatSrc", 3, kShaderFloat4, 0, 0},
    {"bSpec", 3, kShaderInt, 0, 0},
};
// The per-light arrays hold 16 registers, but litOcc holds 4, so a register index that fits litDir
// or litCol can run past the end of litOcc.
constexpr S_SHADER_CONSTANT_DESC kLightDesc[] = {
    {"ambLit", 3, kShaderFloat4, 0, 0},
    {"fog", 3, kShaderFloat4, 0, 0},
    {"cFog", 3, kShaderFloat4, 0, 0},
    {"litDir", 3, kShaderFloat4, kLightArrayRegisters, 0},
    {"litPos", 3, kShaderFloat4, kLightArrayRegisters, 0},
    {"litCol", 3, kShaderFloat4, kLightArrayRegisters, 0},
    {"litAmb", 3, kShaderFloat4, kLightArrayRegisters, 0},
    {"litAtt", 3, kShaderFloat4, kLightArrayRegisters, 0},
    {"litCos", 3, kShaderFloat4, kLightArrayRegisters, 0},
    {"litOcc", 3, kShaderFloat4, kLightOccRegisters, 0},
};
constexpr S_SHADER_CONSTANT_DESC kEyeDesc[] = {{"vEye", 3, kShaderFloat4, 0, 0}, {"vCamD", 3, kShaderFloat4, 0, 0}};
// Row n belongs to enumerator n and, through kGlobalMaskBits, to bit n of a shader file's mask.
// Inserting a row in the middle therefore shifts the meaning of the later bits in stored masks.
constexpr S_SHADER_CONSTANT_DESC kGlobalDesc[] = {
    {"mL2P", 1, kShaderMatrix, 0, 0},       {"mL2WT", 1, kShaderMatrix, 0, 0},     {"bSkin", 1, kShaderInt, 3, 0},
    {"nBLoop", 1, kShaderInt, 0, 0},        {"wmask", 1, kShaderFloat4, 2, 0},     {"nStageNum", 3, kShaderFloat, 0, 0},
    {"texIdx", 3, kShaderFloat4, 2, 0},     {"texBlend", 3, kShaderFloat4, 21, 0}, {"vSpMap", 3, kShaderFloat4, 0, 0},
    {"vSAMap", 3, kShaderFloat4, 0, 0},     {"bSM", 3, kShaderInt, 3, 0},          {"bMatIdx", 1, kShaderInt, 0, 0},
    {"bNN", 3, kShaderInt, 0, 0},           {"vCtrl", 3, kShaderFloat4, 0, 0},     {"txTrs01", 1, kShaderFloat4, 0, 0},
    {"txTrs23", 1, kShaderFloat4, 0, 0},    {"txTrs45", 1, kShaderFloat4, 0, 0},   {"txTrs67", 1, kShaderFloat4, 0, 0},
    {"vDithAlp", 2, kShaderFloat4, 0, 0},   {"nDirLit", 3, kShaderInt, 0, 0},      {"nPtLit", 3, kShaderInt, 0, 0},
    {"nSpotLit", 3, kShaderInt, 0, 0},      {"nHemiLit", 3, kShaderInt, 0, 0},     {"nSSLoop", 2, kShaderInt, 0, 0},
    {"jitter", 2, kShaderFloat4, 0, 0},     {"Scat", 3, kShaderFloat4, 4, 0},      {"sdplane", 3, kShaderFloat4, 0, 0},
    {"scSM", 2, kShaderFloat4, 0, 0},       {"scSM2", 2, kShaderFloat4, 0, 0},     {"vLPlane", 3, kShaderFloat4, 12, 0},
    {"vTimer", 3, kShaderFloat4, 0, 0},     {"vS2VZ", 3, kShaderFloat4, 0, 0},     {"vSMDF", 2, kShaderFloat4, 0, 0},
    {"vSMOf", 2, kShaderFloat4, 4, 0},      {"vCbW2S", 3, kShaderFloat4, 2, 0},    {"mWV", 3, kShaderMatrix, 0, 0},
    {"vATest", 2, kShaderFloat4, 0, 0},     {"vS2LZ", 3, kShaderFloat4, 8, 0},     {"fLSize", 3, kShaderFloat, 0, 0},
    {"scSMD", 2, kShaderFloat4, 4, 0},      {"scSM2D", 2, kShaderFloat4, 4, 0},    {"nSFilter", 2, kShaderInt, 0, 0},
    {"fogParam1For3PL", 3, kShaderFloat4, 0, 0}, {"fogParam2For3PL", 3, kShaderFloat4, 0, 0},
};
// Catches a row added without its enumerator, or the reverse, but not two rows that were swapped.
// The other tables have no such check and take their length from the enum, so change both sides
// together there.
static_assert(sizeof kGlobalDesc / sizeof kGlobalDesc[0] == kGlobalCount);
// Two, four, six and three rows a light; the main light as the largest record.
constexpr S_SHADER_CONSTANT_DESC kLightListDesc[] = {
    {"DirLit", 3, kShaderFloat4, 2 * kMaxLightsPerType, 0},
    {"PointLit", 3, kShaderFloat4, 4 * kMaxLightsPerType, 0},
    {"SpotLit", 3, kShaderFloat4, 6 * kMaxLightsPerType, 0},
    {"HemiLit", 3, kShaderFloat4, 3 * kMaxLightsPerType, 0},
    {"MainLit", 3, kShaderFloat4, 6, 0},
};

// Indexed by E_STATE_SET, so the order here must follow that enum. Each table stands alone and
// numbers its constants from 0.
constexpr CShaderConstantTable kStateTables[kStateSetCount] = {
    {nullptr, 0, kTransformCount, kTransformDesc}, {nullptr, 0, kMaterialCount, kMaterialDesc},
    {nullptr, 0, kLightConstantCount, kLightDesc}, {nullptr, 0, kEyeCount, kEyeDesc},
    {nullptr, 0, kGlobalCount, kGlobalDesc},       {nullptr, 0, kLightListCount, kLightListDesc},
};

} // namespace

// A set number of 6 or more gives null; the argument is unsigned, so a negative number converted
// to it ends up there too.
const CShaderConstantTable* StateSetTable(std::uint32_t set) { return set < kStateSetCount ? &kStateTables[set] : nullptr; }

} // namespace fzgl
