#pragma once
// The parts of a SPIR-V module the shader tool reflects: names, decorations, types,
// constants, variables, the entry point and its execution modes. Decoration words are
// kept by position so that locations and bindings can be rewritten in place.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace shadertool {

namespace spv {
enum Op : std::uint32_t {
    kOpName = 5,
    kOpMemberName = 6,
    kOpEntryPoint = 15,
    kOpExecutionMode = 16,
    kOpTypeVoid = 19,
    kOpTypeBool = 20,
    kOpTypeInt = 21,
    kOpTypeFloat = 22,
    kOpTypeVector = 23,
    kOpTypeMatrix = 24,
    kOpTypeImage = 25,
    kOpTypeSampler = 26,
    kOpTypeSampledImage = 27,
    kOpTypeArray = 28,
    kOpTypeRuntimeArray = 29,
    kOpTypeStruct = 30,
    kOpTypePointer = 32,
    kOpConstant = 43,
    kOpFunction = 54,
    kOpVariable = 59,
    kOpDecorate = 71,
    kOpMemberDecorate = 72,
    kOpDecorateString = 5632,
    kOpMemberDecorateString = 5633,
};
enum Decoration : std::uint32_t {
    kBlock = 2,
    kBufferBlock = 3,
    kRowMajor = 4,
    kColMajor = 5,
    kArrayStride = 6,
    kMatrixStride = 7,
    kBuiltIn = 11,
    kPatch = 15,
    kNonWritable = 24,
    kStream = 29,
    kLocation = 30,
    kBinding = 33,
    kDescriptorSet = 34,
    kOffset = 35,
    kUserSemantic = 5635,
};
enum StorageClass : std::uint32_t { kUniformConstant = 0, kInput = 1, kUniform = 2, kOutput = 3, kStorageBuffer = 12 };
enum ExecutionModel : std::uint32_t { kVertex = 0, kTessControl = 1, kTessEval = 2, kGeometry = 3, kFragment = 4, kGLCompute = 5 };
enum BuiltIn : std::uint32_t {
    kBuiltInPosition = 0,
    kBuiltInClipDistance = 3,
    kBuiltInCullDistance = 4,
    kBuiltInVertexId = 5,
    kBuiltInInstanceId = 6,
    kBuiltInPrimitiveId = 7,
    kBuiltInInvocationId = 8,
    kBuiltInLayer = 9,
    kBuiltInViewportIndex = 10,
    kBuiltInTessLevelOuter = 11,
    kBuiltInTessLevelInner = 12,
    kBuiltInTessCoord = 13,
    kBuiltInFragCoord = 15,
    kBuiltInFrontFacing = 17,
    kBuiltInSampleId = 18,
    kBuiltInSampleMask = 20,
    kBuiltInFragDepth = 22,
    kBuiltInVertexIndex = 42,
    kBuiltInInstanceIndex = 43,
};
enum ExecutionMode : std::uint32_t {
    kModeInvocations = 0,
    kModeSpacingEqual = 1,
    kModeSpacingFractionalEven = 2,
    kModeSpacingFractionalOdd = 3,
    kModeVertexOrderCw = 4,
    kModeVertexOrderCcw = 5,
    kModePointMode = 10,
    kModeLocalSize = 17,
    kModeInputPoints = 19,
    kModeInputLines = 20,
    kModeInputLinesAdjacency = 21,
    kModeTriangles = 22,
    kModeInputTrianglesAdjacency = 23,
    kModeQuads = 24,
    kModeIsolines = 25,
    kModeOutputVertices = 26,
    kModeOutputPoints = 27,
    kModeOutputLineStrip = 28,
    kModeOutputTriangleStrip = 29,
};
}  // namespace spv

struct SpirvType {
    std::uint32_t op = 0;
    std::vector<std::uint32_t> operands;  // the instruction's words after the result id
};

struct SpirvDecoration {
    std::uint32_t decoration = 0;
    std::uint32_t value = 0;         // first literal, 0 when none
    std::size_t valueWord = 0;       // position of that literal in the module's words
    std::string text;                // string decorations
};

struct SpirvVariable {
    std::uint32_t id = 0;
    std::uint32_t pointerType = 0;
    std::uint32_t storageClass = 0;
};

class SpirvModule {
public:
    // False with a reason for words that are not a module this tool can read.
    bool Parse(const std::vector<std::uint32_t>& words, std::string& error);

    const std::vector<std::uint32_t>& Words() const { return m_words; }
    std::vector<std::uint32_t>& MutableWords() { return m_words; }

    std::uint32_t ExecutionModel() const { return m_executionModel; }
    const std::vector<std::uint32_t>& Interface() const { return m_interface; }
    // Literal operands of an execution mode, or nothing when the mode is absent.
    std::optional<std::vector<std::uint32_t>> Mode(std::uint32_t mode) const;
    const std::map<std::uint32_t, std::vector<std::uint32_t>>& Modes() const { return m_modes; }

    std::string Name(std::uint32_t id) const;
    std::string MemberName(std::uint32_t id, std::uint32_t member) const;
    const SpirvDecoration* Decoration(std::uint32_t id, std::uint32_t decoration) const;
    const SpirvDecoration* MemberDecoration(std::uint32_t id, std::uint32_t member, std::uint32_t decoration) const;
    const SpirvType* Type(std::uint32_t id) const;
    std::optional<std::uint32_t> Constant(std::uint32_t id) const;
    const std::vector<SpirvVariable>& Variables() const { return m_variables; }
    const SpirvVariable* Variable(std::uint32_t id) const;
    // The type a pointer type points to (0 when id is no pointer).
    std::uint32_t Pointee(std::uint32_t pointerType) const;
    std::size_t FunctionInstructionCount() const { return m_functionInstructions; }

private:
    std::vector<std::uint32_t> m_words;
    std::uint32_t m_executionModel = 0;
    std::vector<std::uint32_t> m_interface;
    std::map<std::uint32_t, std::vector<std::uint32_t>> m_modes;
    std::map<std::uint32_t, std::string> m_names;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> m_memberNames;
    std::map<std::uint32_t, std::vector<SpirvDecoration>> m_decorations;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<SpirvDecoration>> m_memberDecorations;
    std::map<std::uint32_t, SpirvType> m_types;
    std::map<std::uint32_t, std::uint32_t> m_constants;
    std::vector<SpirvVariable> m_variables;
    std::size_t m_functionInstructions = 0;
};

}  // namespace shadertool
