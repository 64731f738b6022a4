#pragma once
// Load-time check of expression streams from effect data, so the evaluator may trust
// them: every node reachable from the root is parsed by the type its parent needs.
// Opcodes must lie inside their table, counts and lengths inside the stream (a block
// parses into exactly its length), nesting stays within kExpressionMaxDepth, field reads
// lie inside the input record of the call site and constants forward inside the image.
// Pointer-following nodes are accepted only at the offsets a call site declares as
// engine-written links; everything else that would follow bytes of the file is refused.
#include <cstdint>

namespace fzgl {

enum class ExpressionType : std::uint32_t { Scalar, Vector, Matrix, AnglePair, RegisterStore, Object };

inline constexpr std::uint32_t kExpressionMaxDepth = 64;

struct ExpressionInputShape;

// A field of the input that the engine fills with a link, and the record it leads to.
struct ExpressionInputLink {
    std::uint32_t offset;
    const ExpressionInputShape* target;
};

// What a call site hands its expressions as input.
struct ExpressionInputShape {
    std::uint32_t size = 0;
    // 8-byte pointers written by the engine at run time (zeroed at load).
    const ExpressionInputLink* pointerLinks = nullptr;
    std::uint32_t pointerLinkCount = 0;
    // i32 self-relative links whose target family is known.
    const ExpressionInputLink* offsetLinks = nullptr;
    std::uint32_t offsetLinkCount = 0;
    // Offsets where an engine object (with its table) is embedded in the input.
    const std::uint32_t* objectOffsets = nullptr;
    std::uint32_t objectOffsetCount = 0;
    // The record is an engine object whose table an object node may call through.
    bool isObject = false;
};

enum class ExpressionVerifyResult : std::uint32_t {
    Ok,
    BadOpcode,      // outside its type's table
    Truncated,      // an operand, count or block runs past its stream
    BlockMismatch,  // a block or selection does not parse into exactly its length
    TooDeep,        // nesting past kExpressionMaxDepth
    BadField,       // a field read outside the input record or misaligned
    BadConstant,    // a constant not forward inside the image
    BadLink,        // a pointer or offset link the call site does not declare
    BadCount,       // an argument count past the frame, a curve without keys, a wave without octaves
};

const char* ExpressionVerifyResultName(ExpressionVerifyResult result);

// `code` points at the root opcode; the stream may use at most `wordCount` words; the
// image (for constants) ends at `imageEnd`. On success `wordsUsed` (optional) holds the
// stream's length.
ExpressionVerifyResult VerifyEffectExpression(const std::uint32_t* code, std::uint32_t wordCount,
                                              ExpressionType type, const ExpressionInputShape& input,
                                              const void* imageEnd, std::uint32_t* wordsUsed);

} // namespace fzgl
