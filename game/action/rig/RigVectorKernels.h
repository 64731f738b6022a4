#pragma once
// The rig's data-movement and vector kernels. Element counts below 1 do nothing; an
// operand without a stride argument steps by one element.
#include "game/action/rig/RigTypes.h"

// Data movement.
void RtRigCopyVectors(std::int32_t n, RtRigOperand out, RtRigOperand a, std::int32_t outStride, std::int32_t aStride);
void RtRigCopyVectorsXYZ(std::int32_t n, RtRigOperand out, RtRigOperand a, std::int32_t outStride,
                         std::int32_t aStride);
void RtRigFillVectors(std::int32_t n, RtRigOperand out, RtRigOperand a);
void RtRigFillVectorsConstant(std::int32_t n, RtRigOperand out, float x, float y, float z, float w);
void RtRigFillMatrices(std::int32_t n, RtRigOperand out, RtRigOperand a);
// rows: 16 floats, row by row.
void RtRigFillMatricesConstant(std::int32_t n, RtRigOperand out, const float* rows);
// m - 1 blocks of b vectors, block k left out and the later ones moved up.
void RtRigCopyOmittingBlock(RtRigOperand out, RtRigOperand a, std::int32_t skipped, std::int32_t blockCount,
                            std::int32_t blockSize);
void RtRigGatherBlocks(std::int32_t blockSize, RtRigOperand out, RtRigOperand a, RtRigArrayView indices);
void RtRigSelectBlocks(std::int32_t blockSize, RtRigOperand out, RtRigArrayView mask, RtRigOperand a,
                       std::int32_t aStride, RtRigOperand c, std::int32_t cStride);
void RtRigPackXYZ(std::int32_t n, RtRigOperand out, RtRigArrayView x, RtRigArrayView y, RtRigArrayView z);
void RtRigUnpackXYZ(std::int32_t n, RtRigArrayView x, RtRigArrayView y, RtRigArrayView z, RtRigOperand a);
// Angles leave in degrees and come back in degrees.
void RtRigSplitAxisAngle(std::int32_t n, RtRigOperand outAxes, RtRigArrayView angles, RtRigOperand a);
void RtRigJoinAxisAngle(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigArrayView angles);
void RtRigMatrixToRows(std::int32_t n, RtRigOperand x, RtRigOperand y, RtRigOperand z, RtRigOperand t,
                       RtRigOperand matrices);
void RtRigMatrixFromRows(std::int32_t n, RtRigOperand out, RtRigOperand x, RtRigOperand y, RtRigOperand z,
                         RtRigOperand t, std::int32_t xStride, std::int32_t yStride, std::int32_t zStride,
                         std::int32_t tStride);

// Arithmetic with a scalar. The XYZ forms keep a's w; the W forms change w alone.
void RtRigScaleVectors(std::int32_t n, RtRigOperand out, RtRigOperand a, float s);
void RtRigScaleVectorsXYZ(std::int32_t n, RtRigOperand out, RtRigOperand a, float s);
void RtRigScaleVectorsW(std::int32_t n, RtRigOperand out, RtRigOperand a, float s);
void RtRigDivideVectors(std::int32_t n, RtRigOperand out, RtRigOperand a, float s);
void RtRigDivideVectorsXYZ(std::int32_t n, RtRigOperand out, RtRigOperand a, float s);
void RtRigReciprocalVectors(std::int32_t n, RtRigOperand out, RtRigOperand a);
void RtRigReciprocalVectorsXYZ(std::int32_t n, RtRigOperand out, RtRigOperand a);
void RtRigAbsVectors(std::int32_t n, RtRigOperand out, RtRigOperand a);
void RtRigMultiplyAddVectors(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b, float s);
void RtRigMultiplyAddVectorsXYZ(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b, float s);
void RtRigLerpVectors(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b, float t);
void RtRigLerpVectorsXYZ(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b, float t);
void RtRigCrossVectors(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b, std::int32_t aStride,
                       std::int32_t bStride);
void RtRigNormalizeVectorsXYZ(std::int32_t n, RtRigOperand out, RtRigOperand a);
void RtRigNormalizeVectors(std::int32_t n, RtRigOperand out, RtRigOperand a);
void RtRigDotVectors(std::int32_t n, RtRigArrayView out, RtRigOperand a, RtRigOperand b, bool threeComponents,
                     std::int32_t aStride, std::int32_t bStride);
float RtRigDot(const Vector4* a, const Vector4* b, bool threeComponents);
void RtRigVectorLengths(std::int32_t n, RtRigArrayView out, RtRigOperand a);
bool RtRigVectorsEqualWithin(const Vector4* a, const Vector4* b, float e);
bool RtRigVectorsEqualWithinXYZ(const Vector4* a, const Vector4* b, float e);

// Dispatchers by operation type; a type outside the table writes "Unsupported Op Type %d"
// and leaves the output alone. Types 3 and 7 of the scalar forms work on matrices.
void RtRigVectorOp(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b, std::int32_t type,
                   std::int32_t aStride, std::int32_t bStride);
void RtRigVectorScalarOp(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigArrayView s, std::int32_t type,
                         std::int32_t aStride, std::int32_t sStride);
void RtRigVectorMultiplyAddOp(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigArrayView s, RtRigOperand b,
                              std::int32_t type, std::int32_t aStride, std::int32_t sStride, std::int32_t bStride);

// Nothing to do; the evaluator's idle step.
std::int32_t RtRigIdleWork();
