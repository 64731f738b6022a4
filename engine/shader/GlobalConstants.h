#pragma once
// The global constants every shader program sees, in the state manager's six sets. The
// programs' HLSL include (shaders/engine/shader/ShaderGlobals.hlsli) declares the same
// names with the same types and element counts; a test holds the two in agreement.
#include "engine/shader/ShaderConstantSet.h"

#include <cstdint>

namespace fzgl {

enum E_STATE_SET : std::uint32_t { kSetTransform = 0, kSetMaterial, kSetLight, kSetEye, kSetGlobal, kSetLightList, kStateSetCount };

enum E_TRANSFORM_CONSTANT : std::uint32_t { kL2W = 0, kW2P, kW2S, kP2S, kL2WPrev, kTransformCount };
enum E_MATERIAL_CONSTANT : std::uint32_t { kDiff = 0, kAmb, kSpec, kEmis, kDiffSrc, kMatSrc, kBSpec, kMaterialCount };
enum E_LIGHT_CONSTANT : std::uint32_t {
    kAmbLit = 0, kFog, kCFog, kLitDir, kLitPos, kLitCol, kLitAmb, kLitAtt, kLitCos, kLitOcc, kLightConstantCount
};
enum E_EYE_CONSTANT : std::uint32_t { kEye = 0, kCamD, kEyeCount };
enum E_GLOBAL_CONSTANT : std::uint32_t {
    kL2P = 0, kL2WT, kBSkin, kNBLoop, kWMask, kNStageNum, kTexIdx, kTexBlend, kSpMap, kSAMap, kBSM, kBMatIdx, kBNN,
    kCtrl, kTxTrs01, kTxTrs23, kTxTrs45, kTxTrs67, kDithAlp, kNDirLit, kNPtLit, kNSpotLit, kNHemiLit, kNSSLoop,
    kJitter, kScat, kSdPlane, kScSM, kScSM2, kLPlane, kTimer, kS2VZ, kSMDF, kSMOf, kCbW2S, kWV, kATest, kS2LZ,
    kLSize, kScSMD, kScSM2D, kNSFilter, kFogParam1For3PL, kFogParam2For3PL, kGlobalCount
};
static_assert(kGlobalCount == 44);
enum E_LIGHT_LIST_CONSTANT : std::uint32_t { kDirLit = 0, kPointLit, kSpotLit, kHemiLit, kMainLit, kLightListCount };

// Array sizes the programs declare.
constexpr std::uint32_t kPaletteRegisters = 384;   // 128 bones of three rows
constexpr std::uint32_t kLightArrayRegisters = 16; // per light-set array
constexpr std::uint32_t kLightOccRegisters = 4;
constexpr std::uint32_t kMaxLightsPerType = 8;

// The tables of the six sets, in set order.
const CShaderConstantTable* StateSetTable(std::uint32_t set);
// The global set's constants that take part: bits 0-43 of a shader file's mask.
constexpr std::uint64_t kGlobalMaskBits = (std::uint64_t{1} << kGlobalCount) - 1;

} // namespace fzgl
