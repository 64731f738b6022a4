#pragma once
// Compiled value expressions of effect data: a prefix stream of 32-bit words evaluated
// in place against an input record (a particle, an emitter, a one-float record). The
// parent knows the type each operand position needs; an opcode indexes that type's
// table. Vector and matrix nodes answer a pointer to wherever their value lies, which
// need not be the buffer they were given. Streams must have passed
// VerifyEffectExpression first: the evaluator trusts offsets, counts and lengths.
#include <cstdint>

namespace fzgl {

using ExpressionCursor = const std::uint32_t*;

using ScalarExpressionOp = float (*)(ExpressionCursor* cursor, const void* input);
using VectorExpressionOp = const float* (*)(ExpressionCursor* cursor, const void* input, float* out);
using MatrixExpressionOp = const float* (*)(ExpressionCursor* cursor, const void* input, float* out);
using AnglePairExpressionOp = void (*)(ExpressionCursor* cursor, const void* input, float* cosine, float* sine);
using RegisterStoreExpressionOp = const float* (*)(ExpressionCursor* cursor, const void* input);
using ObjectExpressionOp = const void* (*)(ExpressionCursor* cursor, const void* input);
// Entry 2 of an object's operation table fills a vector the object provides.
using ObjectVectorOp = void (*)(const void* object, float* out);

inline constexpr std::uint32_t kScalarExpressionOpCount = 48;
inline constexpr std::uint32_t kVectorExpressionOpCount = 40;
inline constexpr std::uint32_t kMatrixExpressionOpCount = 20;
inline constexpr std::uint32_t kAnglePairExpressionOpCount = 4;
inline constexpr std::uint32_t kRegisterStoreExpressionOpCount = 6;
inline constexpr std::uint32_t kObjectExpressionOpCount = 5;
// A frame of arguments lives on the evaluator's stack.
inline constexpr std::uint32_t kExpressionMaxArguments = 8;

extern const ScalarExpressionOp ScalarExpressionOps[kScalarExpressionOpCount];
extern const VectorExpressionOp VectorExpressionOps[kVectorExpressionOpCount];
extern const MatrixExpressionOp MatrixExpressionOps[kMatrixExpressionOpCount];
extern const AnglePairExpressionOp AnglePairExpressionOps[kAnglePairExpressionOpCount];
extern const RegisterStoreExpressionOp RegisterStoreExpressionOps[kRegisterStoreExpressionOpCount];
extern const ObjectExpressionOp ObjectExpressionOps[kObjectExpressionOpCount];

enum ScalarOpcode : std::uint32_t {
    ScalarConstant, ScalarField, ScalarRandomRange, ScalarNoise, ScalarSignedNoise, ScalarCall1,
    ScalarCallN, ScalarNegate, ScalarWrap, ScalarWrapConstant, ScalarAdd, ScalarAddConstant,
    ScalarSubtract, ScalarMultiply, ScalarMultiplyConstant, ScalarDivide, ScalarSum, ScalarProduct,
    ScalarSquare, ScalarCube, ScalarPolynomial, ScalarSqrt, ScalarSin, ScalarCos, ScalarTan, ScalarExp,
    ScalarLog, ScalarIfNonNegative, ScalarSelectByThreshold, ScalarSelectByCondition, ScalarLinearCurve,
    ScalarCubicCurve, ScalarFieldRatio2, ScalarFieldRatio3, ScalarFieldRatio4, ScalarMax,
    ScalarMaxConstant, ScalarMin, ScalarMinConstant, ScalarLength, ScalarLengthSquared, ScalarDot,
    ScalarDistance, ScalarDistanceSquared, ScalarAfterStore, ScalarViaOffsetLink, ScalarWave,
    ScalarViaPointerLink,
};

enum VectorOpcode : std::uint32_t {
    VectorCopy, VectorConstant, VectorField, VectorNormalize, VectorAdd, VectorSubtract,
    VectorWeightedSum, VectorScaledSum, VectorScale, VectorScaleConstant, VectorCross, VectorTransform,
    VectorProject, VectorProjectOnLine, VectorReject, VectorProjectOnPlane, VectorMultiply, VectorRotate,
    VectorRotateAround, VectorFromScalars, VectorSpherical, VectorCylindrical, VectorSelectByThreshold,
    VectorSelectByCondition, VectorRegister0, VectorRegister1, VectorRegister2, VectorRegister3,
    MatrixRegister0Row0, MatrixRegister0Row1, MatrixRegister0Row2, MatrixRegister0Row3,
    MatrixRegister1Row0, MatrixRegister1Row1, MatrixRegister1Row2, MatrixRegister1Row3,
    VectorAfterStore, VectorViaOffsetLink, VectorFromObject, VectorViaPointerLink,
};

enum MatrixOpcode : std::uint32_t {
    MatrixCopy, MatrixConstant, MatrixField, MatrixIdentity, MatrixMultiply, MatrixScaleColumns,
    MatrixRotate, MatrixTranslate, MatrixScaling, MatrixRotation, MatrixInverse, MatrixTranspose,
    MatrixFromRows, MatrixSelectByThreshold, MatrixSelectByCondition, MatrixRegister0, MatrixRegister1,
    MatrixAfterStore, MatrixViaOffsetLink, MatrixViaPointerLink,
};

enum AnglePairOpcode : std::uint32_t { AngleConstant, AngleFromScalar, AngleBetween, AngleBetweenUnit };

enum RegisterStoreOpcode : std::uint32_t {
    StoreVectorRegister0, StoreVectorRegister1, StoreVectorRegister2, StoreVectorRegister3,
    StoreMatrixRegister0, StoreMatrixRegister1,
};

enum ObjectOpcode : std::uint32_t {
    ObjectPointerField, ObjectEmbedded, ObjectViaOffsetLink, ObjectViaPointerLink, ObjectOffsetField,
};

// Child evaluation on an existing cursor: read the opcode, step past it, dispatch.
float EvaluateScalarNode(ExpressionCursor* cursor, const void* input);
const float* EvaluateVectorNode(ExpressionCursor* cursor, const void* input, float* out);
const float* EvaluateMatrixNode(ExpressionCursor* cursor, const void* input, float* out);
void EvaluateAnglePairNode(ExpressionCursor* cursor, const void* input, float* cosine, float* sine);
const float* EvaluateRegisterStoreNode(ExpressionCursor* cursor, const void* input);
const void* EvaluateObjectNode(ExpressionCursor* cursor, const void* input);

// Root evaluation from a pointer at the root opcode. `out` is 16-byte aligned, 4 or 16
// floats.
float EvaluateScalarExpression(const std::uint32_t* code, const void* input);
const float* EvaluateVectorExpression(const std::uint32_t* code, const void* input, float* out);
const float* EvaluateMatrixExpression(const std::uint32_t* code, const void* input, float* out);

// The register file: 4 vectors then 2 matrices, kept between evaluations. Each thread
// has its own, because elements step on worker threads without a lock.
float* ExpressionVectorRegisters();
float* ExpressionMatrixRegisters();

// Expression records: three header words, then the code; word 1 is the root's type
// (2 for a matrix).
inline constexpr std::uint32_t kExpressionRecordCodeOffset = 12;
inline constexpr std::uint32_t kExpressionRecordMatrixType = 2;

bool GetSimpleScalarExpression(const void* record, float* base, float* spread, std::int32_t* fieldOffset);
bool SetSimpleScalarExpression(void* record, float base, float spread);
bool IsCopiedMatrixConstant(const void* record);
float* GetCopiedMatrixConstant(void* record);
void PrepareExpression();
void FinishExpression();

// Self-relative links: the target is the field's address plus the i32 it holds; 0 is none.
const void* ResolveRelativeLink(const void* field);
void StoreRelativeLink(void* field, const void* target);
const void* ReadRelativeLink(const void* field);
bool RelativeLinksEqual(const void* a, const void* b);
bool RelativeLinkIs(const void* field, const void* pointer);

} // namespace fzgl
