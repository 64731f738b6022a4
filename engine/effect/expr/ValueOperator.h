#pragma once
// Value operators: records of the effect data that, once a frame, compute one animated
// value (a size over life, a colour byte, an emission rate, a matrix) from time, life,
// curves, key lists or expressions and write it into a destination record. Wrapper kinds
// hold a complete child record and post-process its result, so operators form small
// trees. Records are used in place; they must have passed VerifyValueOperator.
#include "engine/effect/expr/EffectExpressionVerify.h"

#include <cstdint>

namespace fzgl {

namespace valueop {
constexpr std::uint32_t kKind = 4;
constexpr std::uint32_t kDestination = 8;
constexpr std::uint32_t kActive = 12;
// Curve kinds.
constexpr std::uint32_t kTimeOffset = 16;
constexpr std::uint32_t kLifeOffset = 20;
constexpr std::uint32_t kSecondOffset = 24;
constexpr std::uint32_t kCurvePeriod = 28;
constexpr std::uint32_t kCurve = 32;
// Key kinds.
constexpr std::uint32_t kMultiplierOffset = 20;
constexpr std::uint32_t kKeyPeriod = 24;
constexpr std::uint32_t kKeyCount = 28;
constexpr std::uint32_t kKeys = 32;
// Expression kinds.
constexpr std::uint32_t kExpression = 28;
// Wrapper kinds: the child record; kind 27: the bound element pointer.
constexpr std::uint32_t kChild = 16;
constexpr std::uint32_t kBoundElement = 16;
constexpr std::uint32_t kHeaderBytes = 16;
} // namespace valueop

enum ValueOperatorKind : std::int32_t {
    CurveOfTime, CurveOfLife, ScaledCurveOfTime, ScaledCurveOfLife, Expression, KeyImpulses,
    ExpressionRate, ChildToByteA, ChildToByteB, LoopedCurveOfTime, LoopedCurveOfLife,
    LoopedRelativeCurveOfTime, LoopedRelativeCurveOfLife, ChildWrapAngle, KeyImpulsesScaled,
    LoopedKeyImpulses, LoopedKeyImpulsesScaled, VectorExpression, VectorExpressionRate, MatrixExpression,
    MatrixExpressionRate, ChildMoveAlongX, ChildMoveAlongY, ChildMoveAlongZ, ChildViaOffsetLink,
    ChildShapeParameter, VectorMatrixRate, FadedAlphaByte, ChildViaPointer,
};
inline constexpr std::int32_t kValueOperatorKindCount = 29;
// Wrappers nest; deeper trees than this are refused at load.
inline constexpr std::uint32_t kValueOperatorMaxDepth = 16;

struct ValueOperatorOps {
    void (*apply)(std::uint8_t* op, std::uint8_t* destination, const std::uint8_t* source, float dt);
    bool (*isActive)(const std::uint8_t* op, const std::uint8_t* destination, const std::uint8_t* source);
    void (*begin)(std::uint8_t* op);
    void (*end)(std::uint8_t* op);
    void (*bind)(std::uint8_t* op, std::uint8_t* element);
};

extern const ValueOperatorOps ValueOperatorOpTable[kValueOperatorKindCount];

std::int32_t GetValueOperatorKind(const std::uint8_t* op);

enum class ValueOperatorFamily : std::uint32_t { Curve, Keys, Expression, Wrapper, BoundElement };
ValueOperatorFamily GetValueOperatorFamily(std::int32_t kind);
// The child record of a wrapper kind, else null.
std::uint8_t* GetValueOperatorChild(std::uint8_t* op);
// The kind's row, for owners that call the entries directly.
inline const ValueOperatorOps& ValueOperatorRow(const std::uint8_t* op) {
    return ValueOperatorOpTable[GetValueOperatorKind(op)];
}
void ApplyOperator(std::uint8_t* op, std::uint8_t* destination, const std::uint8_t* source, float dt);
bool IsOperatorActive(const std::uint8_t* op, const std::uint8_t* destination, const std::uint8_t* source);
void BindOperator(std::uint8_t* op, std::uint8_t* element);
// Begin and end once each, kept by the active flag.
void BeginValueOperator(std::uint8_t* op);
void EndValueOperator(std::uint8_t* op);

// Small records holding a program at byte 12 (the expression record's code).
float EvaluateScalarProgram(const std::uint8_t* record, const void* input);
void EvaluateVectorProgram(const std::uint8_t* record, const void* input, float* out);
void EvaluateMatrixProgram(const std::uint8_t* record, const void* input, float* out);
// The curve record's kind evaluates `*value` in place.
void EvaluateCurveInPlace(const std::uint8_t* curve, float* value, float t, float dt);
void EvaluateScaledCurveInPlace(const std::uint8_t* curve, float* value, float t, float scale, float dt);
// The record reached through the self-relative i32 at byte 24.
std::uint8_t* GetLinkedRecord(std::uint8_t* record);

// x - floor(x / P) x P.
float OperatorLoopTime(float x, float period);

// Where an owner's operators may reach. Destination values may only be written inside
// [writableBegin, writableEnd); reads of life and scale fields lie inside the
// destination's size; time fields and expression fields inside the source shape.
struct ValueOperatorSite {
    std::uint32_t destinationSize = 0;
    std::uint32_t writableBegin = 0;
    std::uint32_t writableEnd = 0;
    const ExpressionInputShape* source = nullptr;
    // The destination record when it is file data, so kinds 24 and 25 can check their
    // link now; null where the destination is a particle.
    const std::uint8_t* staticDestination = nullptr;
    // Destination offsets holding a link to an emitter shape (kind 25).
    const std::uint32_t* shapeLinks = nullptr;
    std::uint32_t shapeLinkCount = 0;
    // Destination offsets holding an i32 link (kind 24) or an engine-written pointer
    // (kind 28), with the shape of the record each leads to.
    const ExpressionInputLink* offsetLinks = nullptr;
    std::uint32_t offsetLinkCount = 0;
    const ExpressionInputLink* pointerLinks = nullptr;
    std::uint32_t pointerLinkCount = 0;
    // Bytes inside the writable range that hold engine pointers (a particle's parent
    // link and proxy): {offset, width}, width 0 unused.
    std::uint32_t guarded[4][2] = {};
    // Kind 27 needs an owning element to bind.
    bool bindsElement = false;
    // The block the records lie in: keys, expressions and links stay inside it.
    const std::uint8_t* blockBegin = nullptr;
    const std::uint8_t* blockEnd = nullptr;
};

// Checks the record at `op` (4-byte aligned inside the block) and, on success, stores
// the bytes it spans in `bytes` (optional).
bool VerifyValueOperator(const std::uint8_t* op, const ValueOperatorSite& site, std::uint32_t* bytes);
// What loading leaves as run-time state: active flags, curve begun flags and bound
// element pointers, down the tree of a verified record.
void ClearValueOperatorRuntime(std::uint8_t* op);

} // namespace fzgl
