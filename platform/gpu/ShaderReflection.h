#pragma once
// What a compiled shader tells the device about itself: constant buffers with their
// variables and types, bound resources, the stage signatures and the statistics, plus
// the programs and tables the GL backend runs instead of the bytecode. The container
// reader fills it; the shader tool fills it and hands it to the container writer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpu/ShaderStage.h"

namespace plat {

// Bound resource kinds, numbered as the container stores them.
enum ShaderInputType : std::uint32_t {
    kShaderInputCBuffer = 0,
    kShaderInputTBuffer = 1,
    kShaderInputTexture = 2,
    kShaderInputSampler = 3,
    kShaderInputUavRwTyped = 4,
    kShaderInputStructured = 5,
    kShaderInputUavRwStructured = 6,
    kShaderInputByteAddress = 7,
    kShaderInputUavRwByteAddress = 8,
    kShaderInputUavAppendStructured = 9,
    kShaderInputUavConsumeStructured = 10,
    kShaderInputUavRwStructuredWithCounter = 11,
};

enum ShaderBufferKind : std::uint32_t { kShaderBufferCBuffer = 0, kShaderBufferTBuffer = 1 };

// Variable classes and base types of a constant's type description.
enum ShaderVariableClass : std::uint16_t {
    kShaderClassScalar = 0,
    kShaderClassVector = 1,
    kShaderClassMatrixRows = 2,
    kShaderClassMatrixColumns = 3,
    kShaderClassObject = 4,
    kShaderClassStruct = 5,
};
enum ShaderVariableType : std::uint16_t {
    kShaderTypeVoid = 0,
    kShaderTypeBool = 1,
    kShaderTypeInt = 2,
    kShaderTypeFloat = 3,
    kShaderTypeUint = 19,
    kShaderTypeDouble = 39,
};

// Return types and view dimensions of texture-like bindings.
enum ShaderReturnType : std::uint32_t {
    kShaderReturnNone = 0,
    kShaderReturnUnorm = 1,
    kShaderReturnSnorm = 2,
    kShaderReturnSint = 3,
    kShaderReturnUint = 4,
    kShaderReturnFloat = 5,
    kShaderReturnMixed = 6,
};
enum ShaderViewDimension : std::uint32_t {
    kShaderDimensionUnknown = 0,
    kShaderDimensionBuffer = 1,
    kShaderDimensionTexture1D = 2,
    kShaderDimensionTexture1DArray = 3,
    kShaderDimensionTexture2D = 4,
    kShaderDimensionTexture2DArray = 5,
    kShaderDimensionTexture2DMS = 6,
    kShaderDimensionTexture2DMSArray = 7,
    kShaderDimensionTexture3D = 8,
    kShaderDimensionTextureCube = 9,
    kShaderDimensionTextureCubeArray = 10,
    kShaderDimensionBufferEx = 11,
};

// System values of signature elements and component types of their registers.
enum ShaderSystemValue : std::uint32_t {
    kShaderSvUndefined = 0,
    kShaderSvPosition = 1,
    kShaderSvClipDistance = 2,
    kShaderSvCullDistance = 3,
    kShaderSvRenderTargetArrayIndex = 4,
    kShaderSvViewportArrayIndex = 5,
    kShaderSvVertexId = 6,
    kShaderSvPrimitiveId = 7,
    kShaderSvInstanceId = 8,
    kShaderSvIsFrontFace = 9,
    kShaderSvSampleIndex = 10,
    kShaderSvFinalQuadEdgeTessFactor = 11,
    kShaderSvFinalQuadInsideTessFactor = 12,
    kShaderSvFinalTriEdgeTessFactor = 13,
    kShaderSvFinalTriInsideTessFactor = 14,
    kShaderSvFinalLineDetailTessFactor = 15,
    kShaderSvFinalLineDensityTessFactor = 16,
    kShaderSvTarget = 64,
    kShaderSvDepth = 65,
    kShaderSvCoverage = 66,
};
enum ShaderComponentType : std::uint32_t {
    kShaderComponentUnknown = 0,
    kShaderComponentUint32 = 1,
    kShaderComponentSint32 = 2,
    kShaderComponentFloat32 = 3,
};

// The statistics chunk's 37 words. The words the device and the GL backend read have
// names; the others are carried as they are.
enum ShaderStatisticsWord : int {
    kShaderStatInstructionCount = 0,
    kShaderStatTempRegisterCount = 1,
    kShaderStatDeclarationCount = 3,
    kShaderStatInputPrimitive = 23,
    kShaderStatGsOutputTopology = 24,
    kShaderStatGsMaxOutputVertexCount = 25,
    kShaderStatGsInstanceCount = 29,
    kShaderStatControlPoints = 30,
    kShaderStatHsOutputPrimitive = 31,
    kShaderStatHsPartitioning = 32,
    kShaderStatTessellatorDomain = 33,
};
inline constexpr int kShaderStatisticsWordCount = 37;

struct ShaderTypeMember {
    std::string name;
    std::uint32_t offset = 0;  // byte offset inside the parent structure
    std::uint32_t type = 0;    // index into ShaderReflection::types
};

struct ShaderType {
    std::uint16_t varClass = kShaderClassScalar;
    std::uint16_t varType = kShaderTypeFloat;
    std::uint16_t rows = 1;
    std::uint16_t columns = 1;
    std::uint16_t elements = 0;  // 0 for a constant that is not an array
    std::string name;            // "float4", "float4x4", a structure's name
    std::vector<ShaderTypeMember> members;
};

inline constexpr std::uint32_t kShaderVariableUsed = 2;

struct ShaderVariable {
    std::string name;
    std::uint32_t startOffset = 0;
    std::uint32_t size = 0;
    std::uint32_t flags = kShaderVariableUsed;
    std::uint32_t type = 0;  // index into ShaderReflection::types
};

struct ShaderConstantBuffer {
    std::string name;
    std::uint32_t kind = kShaderBufferCBuffer;
    std::uint32_t size = 0;  // bytes, a multiple of 16
    std::uint32_t flags = 0;
    std::vector<ShaderVariable> variables;
};

struct ShaderResourceBinding {
    std::string name;
    std::uint32_t type = kShaderInputCBuffer;
    std::uint32_t returnType = kShaderReturnNone;
    std::uint32_t dimension = kShaderDimensionUnknown;
    std::uint32_t numSamples = 0;  // samples of a multisampled view, stride of a structured one
    std::uint32_t bindPoint = 0;
    std::uint32_t bindCount = 1;
    std::uint32_t flags = 0;
};

struct ShaderSignatureElement {
    std::string semanticName;
    std::uint32_t semanticIndex = 0;
    std::uint32_t systemValue = kShaderSvUndefined;
    std::uint32_t componentType = kShaderComponentFloat32;
    std::uint32_t reg = 0;
    std::uint8_t mask = 0;
    std::uint8_t readWriteMask = 0;
    std::uint32_t stream = 0;
};

// One GL sampler uniform: the texture unit it is bound to and the D3D texture and
// sampler slots that feed it. A texture read without a sampler has kShaderNoSlot.
inline constexpr std::uint32_t kShaderNoSlot = 0xFFFFFFFFu;
struct ShaderSamplerPair {
    std::string uniformName;
    std::uint32_t unit = 0;
    std::uint32_t textureSlot = 0;
    std::uint32_t samplerSlot = kShaderNoSlot;
};

// A storage block of a buffer in a t slot that the binding plan cannot give its slot as
// binding (slots from the unordered bindings on, 24, are past what many contexts offer
// or taken): the GL binding the tool gave it instead.
struct ShaderStoragePair {
    std::uint32_t slot = 0;
    std::uint32_t binding = 0;
};

// The GL output variable that carries an output signature element, for stream output
// by name.
struct ShaderOutputName {
    std::string semanticName;
    std::uint32_t semanticIndex = 0;
    std::uint32_t stream = 0;
    std::string varying;
};

struct ShaderReflection {
    ShaderStage stage = ShaderStage::kVertex;
    std::uint8_t majorVersion = 5;
    std::uint8_t minorVersion = 0;
    std::uint32_t compileFlags = 0;
    std::string creator;

    std::vector<ShaderType> types;
    std::vector<ShaderConstantBuffer> constantBuffers;
    std::vector<ShaderResourceBinding> resources;
    std::vector<ShaderSignatureElement> inputs;
    std::vector<ShaderSignatureElement> outputs;
    std::vector<ShaderSignatureElement> patchConstants;
    std::array<std::uint32_t, kShaderStatisticsWordCount> statistics{};

    std::vector<std::uint32_t> spirv;
    std::string glsl;
    std::vector<ShaderSamplerPair> samplerPairs;
    std::vector<ShaderStoragePair> storagePairs;
    std::vector<ShaderOutputName> outputNames;

    // The lookups the device's constant tables make.
    const ShaderVariable* FindVariable(std::size_t bufferIndex, std::string_view name) const;
    const ShaderResourceBinding* FindResource(std::string_view name) const;
    const ShaderType* TypeOf(const ShaderVariable& variable) const;
    std::uint32_t Statistic(ShaderStatisticsWord word) const { return statistics[static_cast<std::size_t>(word)]; }
};

}  // namespace plat
