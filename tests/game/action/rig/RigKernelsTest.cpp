/*
 * Runs the rig's vector, float and rotation kernels on a few hand-worked elements at a time, then
 * the arena that hands out scratch memory. Inputs and outputs are local arrays wrapped by Op or
 * View, and a kernel picks its operation by a type number and steps its operands by strides. Many
 * outputs are filled beforehand with a value no result would give, so a component the kernel
 * should leave alone can be checked as well as those it writes. Messages for unknown types are
 * read back through RigDebugLines. The arena is shared state, so the last test lays it out before
 * taking anything from it.
 */
#include "game/action/rig/RigArena.h"
#include "game/action/rig/RigFloatKernels.h"
#include "game/action/rig/RigRotationKernels.h"
#include "game/action/rig/RigVectorKernels.h"

#include "RigTestSupport.h"

#include <cstring>

namespace {

// kTight serves mostly plain arithmetic, kLoose results that pass through angles, quaternions or
// matrix products. A tolerance of 0 in the checks marks values that must be untouched or copied
// exactly.
constexpr float kTight = 1e-5f;
constexpr float kLoose = 1e-4f;

// The base may be null: the decompositions below are given Op(nullptr) for the parts that are not
// wanted.
RtRigOperand Op(void* base, std::int32_t offset = 0) { return RtRigOperand{base, offset}; }
// The count matters where a kernel takes no separate one, as the mask and integer conversion calls
// do.
RtRigArrayView View(void* data, std::int32_t count) { return RtRigArrayView{data, count}; }

} // namespace

// Types 0 to 3 add, subtract, multiply and divide all four components; 4 to 7 do the same on xyz
// and take w from a. A zero divisor gives 0, not infinity: b.y is 0, so 2 / 0 comes out as 0 in
// types 3 and 7.
TEST(RigKernels, VectorOpTypesWithGuardedDivisionAndUnknownTypes) {
    RigDebugLines lines;
    alignas(16) Vector4 a[1] = {{1, 2, 3, 4}};
    alignas(16) Vector4 b[1] = {{2, 0, 4, 8}};
    struct Row {
        std::int32_t type;
        Vector4 expected;
    } rows[] = {
        {0, {3, 2, 7, 12}},    {1, {-1, 2, -1, -4}}, {2, {2, 0, 12, 32}}, {3, {0.5f, 0, 0.75f, 0.5f}},
        {4, {3, 2, 7, 4}},     {5, {-1, 2, -1, 4}},  {6, {2, 0, 12, 4}},  {7, {0.5f, 0, 0.75f, 4}},
    };
    for (const Row& row : rows) {
        // Refilled for every row, so a component the kernel skipped would show as -9 and not as
        // the previous row's result.
        alignas(16) Vector4 out[1] = {{-9, -9, -9, -9}};
        RtRigVectorOp(1, Op(out), Op(a), Op(b), row.type, 1, 1);
        ExpectVectorNear(row.expected, out[0], kTight);
    }
    alignas(16) Vector4 out[1] = {{-9, -9, -9, -9}};
    // Type 8 is the first past the known ones: it must log its number and write nothing.
    RtRigVectorOp(1, Op(out), Op(a), Op(b), 8, 1, 1);
    ExpectVectorNear({-9, -9, -9, -9}, out[0], 0);
    EXPECT_NE(std::string::npos, lines.text.find("Unsupported Op Type 8"));
}

TEST(RigKernels, ScalarAndMultiplyAddDispatchersWriteOnlyWhatTheirTypeNames) {
    alignas(16) Vector4 a[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    alignas(16) Vector4 b[2] = {{10, 20, 30, 40}, {50, 60, 70, 80}};
    // The second divisor is small but not zero, so the guard has to be a threshold; an equality
    // test would let 5 / 1e-6 through as five million.
    float s[2] = {2.0f, 1e-6f};
    const Vector4 sentinel{-9, -9, -9, -9};

    // Scalar op, per element scalar (stride 1): element 1's divisor is inside epsilon.
    alignas(16) Vector4 out[2] = {sentinel, sentinel};
    RtRigVectorScalarOp(2, Op(out), Op(a), View(s, 2), 4, 1, 1);
    ExpectVectorNear({0.5f, 1, 1.5f, 2}, out[0], kTight);
    ExpectVectorNear({0, 0, 0, 0}, out[1], 0);
    out[0] = out[1] = sentinel;
    // Type 5 divides xyz only and copies w, so the guarded element still gets its w of 8 while xyz
    // become 0.
    RtRigVectorScalarOp(2, Op(out), Op(a), View(s, 2), 5, 1, 1);
    ExpectVectorNear({0.5f, 1, 1.5f, 4}, out[0], kTight);
    ExpectVectorNear({0, 0, 0, 8}, out[1], 0);
    out[0] = out[1] = sentinel;
    // The last stride of 0 reads s[0] for both elements, giving 4 x 2 = 8 and 8 x 2 = 16; s[1] is
    // never used.
    RtRigVectorScalarOp(2, Op(out), Op(a), View(s, 2), 2, 1, 0);  // w only, one scalar for all
    ExpectVectorNear({-9, -9, -9, 8}, out[0], kTight);
    ExpectVectorNear({-9, -9, -9, 16}, out[1], kTight);

    // Multiply-add: type 2 writes w = s a.w + b.w and nothing else; type 6 guarded gives b.w.
    out[0] = out[1] = sentinel;
    RtRigVectorMultiplyAddOp(2, Op(out), Op(a), View(s, 2), Op(b), 2, 1, 0, 1);
    ExpectVectorNear({-9, -9, -9, 2 * 4 + 40}, out[0], kTight);
    ExpectVectorNear({-9, -9, -9, 2 * 8 + 80}, out[1], kTight);
    out[0] = out[1] = sentinel;
    // Type 6 divides a before adding b: 4 / 2 + 40 = 42. In element 1 the quotient is dropped and
    // b.w = 80 remains.
    RtRigVectorMultiplyAddOp(2, Op(out), Op(a), View(s, 2), Op(b), 6, 1, 1, 1);
    ExpectVectorNear({-9, -9, -9, 4 / 2.0f + 40}, out[0], kTight);
    ExpectVectorNear({-9, -9, -9, 80}, out[1], 0);
    out[0] = out[1] = sentinel;
    // Type 5 divides b instead: x = 1 + 10 / 2 = 6, with w copied from a. When guarded, the b term
    // goes and a is left whole, the reverse of type 6.
    RtRigVectorMultiplyAddOp(2, Op(out), Op(a), View(s, 2), Op(b), 5, 1, 1, 1);
    ExpectVectorNear({1 + 5, 2 + 10, 3 + 15, 4}, out[0], kTight);
    ExpectVectorNear({5, 6, 7, 8}, out[1], 0);  // guarded: a

    // Matrix kinds (types 3 and 7) step whole matrices.
    alignas(16) Matrix44 m[2] = {RotationZ(0.0f, 1, 2, 3), RotationZ(0.0f, 4, 5, 6)};
    alignas(16) Matrix44 mo[2];
    // With scalar stride 0 both matrices are doubled in every row, translation included: element 1
    // has 4 x 2 = 8 in its x translation.
    RtRigVectorScalarOp(2, Op(mo), Op(m), View(s, 2), 3, 1, 0);
    EXPECT_FLOAT_EQ(2.0f, mo[1].m[0][0]);
    EXPECT_FLOAT_EQ(8.0f, mo[1].m[3][0]);
    // The same matrix is passed as a and b, so element 0 is m + m / 2, or 1.5 for an entry of 1.
    // The guarded element 1 must return m[1] exactly.
    RtRigVectorMultiplyAddOp(2, Op(mo), Op(m), View(s, 2), Op(m), 7, 1, 1, 1);
    EXPECT_FLOAT_EQ(1.5f, mo[0].m[0][0]);
    EXPECT_FLOAT_EQ(1.5f, mo[0].m[3][0]);
    ExpectMatrixNear(m[1], mo[1], 0);
}

TEST(RigKernels, FloatDispatchersGuardTheirDivisions) {
    RigDebugLines lines;
    float a[4] = {1e-6f, 0.0f, 2.0f, -4.0f};
    float b[4] = {1.0f, 0.0f, 4.0f, 1e-7f};
    float out[4];
    // Here the scalar is the divisor, so a scalar inside epsilon zeroes the whole output, even for
    // the element 2.0.
    RtRigFloatScalarOp(4, View(out, 4), View(a, 4), 1e-6f, 3);
    for (float v : out) EXPECT_EQ(0.0f, v);
    // Type 5 turns the division round, scalar over element: 8 / 2 = 4 and 8 / -4 = -2. The guard
    // now acts per element, on 1e-6 and on 0.
    RtRigFloatScalarOp(4, View(out, 4), View(a, 4), 8.0f, 5);
    EXPECT_EQ(0.0f, out[0]);
    EXPECT_EQ(0.0f, out[1]);
    EXPECT_FLOAT_EQ(4.0f, out[2]);
    EXPECT_FLOAT_EQ(-2.0f, out[3]);
    // Type 4 is the scalar minus the element, 8 - 2 = 6.
    RtRigFloatScalarOp(4, View(out, 4), View(a, 4), 8.0f, 4);
    EXPECT_FLOAT_EQ(6.0f, out[2]);
    RtRigFloatOp(4, View(out, 4), View(b, 4), View(a, 4), 3);
    EXPECT_EQ(0.0f, out[0]);
    EXPECT_EQ(0.0f, out[1]);
    EXPECT_FLOAT_EQ(2.0f, out[2]);
    // Type 4 exists for the scalar form above but not for two arrays, so the type numbers of the
    // two dispatchers are not interchangeable.
    RtRigFloatOp(4, View(out, 4), View(a, 4), View(b, 4), 4);
    EXPECT_NE(std::string::npos, lines.text.find("Unsupported Op Type 4"));
}

TEST(RigKernels, RoundingTrigClampAndMasks) {
    RigDebugLines lines;
    float a[4] = {-2.5f, 2.5f, -0.5f, 1.2f};
    float floats[4];
    std::int32_t ints[4];
    // Nearest sends halves upward, as floor(x + 0.5) would: -2.5 gives -2 and -0.5 gives 0.
    // std::round would give -3 and -1, so it cannot stand in here.
    RtRigRoundOp(4, View(ints, 4), View(floats, 4), View(a, 4), 2);
    const std::int32_t nearest[4] = {-2, 3, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(nearest[i], ints[i]) << i;
        EXPECT_FLOAT_EQ(float(nearest[i]), floats[i]) << i;
    }
    // Type 0 rounds up and type 1 below rounds down; the negative input tells both apart from
    // truncation toward zero.
    RtRigRoundOp(4, View(ints, 4), View(floats, 4), View(a, 4), 0);
    EXPECT_EQ(-2, ints[0]);
    EXPECT_EQ(2, ints[3]);
    RtRigRoundOp(4, View(ints, 4), View(floats, 4), View(a, 4), 1);
    EXPECT_EQ(-3, ints[0]);
    EXPECT_EQ(1, ints[3]);
    ints[0] = 77;
    RtRigRoundOp(4, View(ints, 4), View(floats, 4), View(a, 4), 3);
    EXPECT_EQ(77, ints[0]);
    EXPECT_NE(std::string::npos, lines.text.find("Unsupported Round type"));

    float args[2] = {2.0f, 0.25f};
    float out[2];
    // The first factor scales the result and the second the argument: 2 x asin(1) is pi. Without
    // the clamp, the arc sine of 2 would not be a number.
    RtRigTrigOp(2, View(out, 2), View(args, 2), 3, 2.0f, 1.0f);  // arc sine, argument clamped to 1
    EXPECT_NEAR(3.1415927f, out[0], kTight);
    RtRigTrigOp(2, View(out, 2), View(args, 2), 1, 1.0f, 0.0f);  // cosine of 0
    EXPECT_NEAR(1.0f, out[1], kTight);
    RtRigTrigOp(2, View(out, 2), View(args, 2), 6, 1.0f, 1.0f);
    EXPECT_NE(std::string::npos, lines.text.find("Unsupported Trig function Type 6"));

    float c[3] = {-1.0f, 0.5f, 3.0f};
    float clamped[3];
    RtRigClamp(3, View(clamped, 3), View(c, 3), 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(0.0f, clamped[0]);
    EXPECT_FLOAT_EQ(0.5f, clamped[1]);
    EXPECT_FLOAT_EQ(1.0f, clamped[2]);
    std::uint8_t mask[3];
    // Both comparisons are strict: the element equal to the limit 0.5 gives 0 here and in the
    // greater-than call.
    RtRigLessThan(View(mask, 3), View(c, 3), 0.5f);
    EXPECT_EQ(1, mask[0]);
    EXPECT_EQ(0, mask[1]);
    EXPECT_EQ(0, mask[2]);
    RtRigGreaterThan(View(mask, 3), View(c, 3), 0.5f);
    EXPECT_EQ(0, mask[1]);
    EXPECT_EQ(1, mask[2]);
    // The last value is the tolerance: 0.5 is 0.1 from 0.4, inside 0.15, while -1 is 1.4 away.
    RtRigEqualWithin(View(mask, 3), View(c, 3), 0.4f, 0.15f);
    EXPECT_EQ(0, mask[0]);
    EXPECT_EQ(1, mask[1]);
    std::int32_t whole[2] = {-3, 7};
    float converted[2];
    RtRigIntToFloat(View(converted, 2), View(whole, 2));
    EXPECT_FLOAT_EQ(-3.0f, converted[0]);
    EXPECT_FLOAT_EQ(7.0f, converted[1]);
}

TEST(RigKernels, DataMovementByBlocksOffsetsAndStrides) {
    alignas(16) Vector4 a[6];
    for (int i = 0; i < 6; ++i) a[i] = Vector4{float(i), 0, 0, 0};
    alignas(16) Vector4 out[6] = {};
    RtRigCopyOmittingBlock(Op(out), Op(a), 1, 3, 2);  // blocks {0,1} {2,3} {4,5}, the middle left out
    const float omitted[4] = {0, 1, 4, 5};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(omitted[i], out[i].x);

    std::int32_t indices[2] = {2, 0};
    // Indices count blocks, not vectors: index 2 starts at vector 4, so the output reads 4, 5,
    // then 0, 1.
    RtRigGatherBlocks(2, Op(out), Op(a), View(indices, 2));
    const float gathered[4] = {4, 5, 0, 1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(gathered[i], out[i].x);

    alignas(16) Vector4 c[6];
    for (int i = 0; i < 6; ++i) c[i] = Vector4{float(10 + i), 0, 0, 0};
    std::uint8_t mask[3] = {1, 0, 1};
    // A mask of 1 takes the block from a, 0 from c. The stride of 0 on c makes the middle block
    // read c's first block, 10 and 11, where a stride of 1 would give 12 and 13.
    RtRigSelectBlocks(2, Op(out), View(mask, 3), Op(a), 1, Op(c), 0);
    const float selected[6] = {0, 1, 10, 11, 4, 5};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(selected[i], out[i].x) << i;

    // An offset counts 16-byte units; a stride of 0 repeats one element.
    std::memset(out, 0, sizeof(out));
    RtRigCopyVectors(3, Op(out, 1), Op(a, 4), 1, 0);
    EXPECT_EQ(0.0f, out[0].x);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(4.0f, out[i].x);
    alignas(16) Vector4 xyzOut[2] = {{-1, -1, -1, 9}, {-1, -1, -1, 9}};
    // The source w is 0, so the 9 that survives in each output proves that w is not copied.
    RtRigCopyVectorsXYZ(2, Op(xyzOut), Op(a, 2), 1, 1);
    ExpectVectorNear({2, 0, 0, 9}, xyzOut[0], 0);
    ExpectVectorNear({3, 0, 0, 9}, xyzOut[1], 0);

    // Axis-angle split into degrees and joined back into radians.
    alignas(16) Vector4 r[1] = {{0, 0, 1, 3.1415927f}};
    alignas(16) Vector4 axes[1] = {{0, 0, 0, 5}};
    float degrees[1];
    // Only xyz of the axes is written, so their w keeps its 5; the join then has to take its angle
    // from the degrees array.
    RtRigSplitAxisAngle(1, Op(axes), View(degrees, 1), Op(r));
    EXPECT_NEAR(180.0f, degrees[0], 1e-3f);
    EXPECT_EQ(5.0f, axes[0].w);
    alignas(16) Vector4 joined[1];
    RtRigJoinAxisAngle(1, Op(joined), Op(axes), View(degrees, 1));
    EXPECT_NEAR(3.1415927f, joined[0].w, kTight);

    // Rows out of and back into matrices, with w forced to 0 and 1.
    alignas(16) Matrix44 m[1] = {RotationZ(0.5f, 7, 8, 9)};
    // A stray w in row 0 shows that the split really forces it to 0; the rebuilt matrix therefore
    // equals the one before this change.
    m[0].m[0][3] = 3.0f;
    alignas(16) Vector4 rows[4][1];
    RtRigMatrixToRows(1, Op(rows[0]), Op(rows[1]), Op(rows[2]), Op(rows[3]), Op(m));
    EXPECT_EQ(0.0f, rows[0][0].w);
    EXPECT_EQ(1.0f, rows[3][0].w);
    alignas(16) Matrix44 back[1];
    RtRigMatrixFromRows(1, Op(back), Op(rows[0]), Op(rows[1]), Op(rows[2]), Op(rows[3]), 1, 1, 1, 1);
    ExpectMatrixNear(RotationZ(0.5f, 7, 8, 9), back[0], 0);
}

TEST(RigKernels, AxisAngleRotationsComposeAndTurnVectors) {
    const float quarter = 1.5707964f;
    // An axis of zero length has no direction to normalise, so the angle of 2 is ignored and the
    // identity quaternion comes back.
    alignas(16) Vector4 zero[1] = {{0, 0, 0, 2.0f}};
    alignas(16) Quaternion q[1];
    RtRigAxisAngleToQuaternion(1, Op(q), Op(zero));
    EXPECT_EQ(0.0f, q[0].x);
    EXPECT_EQ(1.0f, q[0].w);
    // The axis has length 2 and must be normalised first: z is then sin(45 degrees) = 0.7071, not
    // twice that.
    alignas(16) Vector4 longAxis[1] = {{0, 0, 2, quarter}};
    RtRigAxisAngleToQuaternion(1, Op(q), Op(longAxis));
    EXPECT_NEAR(0.70710678f, q[0].z, kTight);
    EXPECT_NEAR(0.70710678f, q[0].w, kTight);
    Quaternion safe;
    RtRigAxisAngleQuaternionSafe(&safe, &zero[0], 1.0f);
    EXPECT_EQ(1.0f, safe.w);

    // About z: 30 degrees, then 60 (whole or halved), and the difference.
    alignas(16) Vector4 a[1] = {{0, 0, 1, 0.52359878f}};
    alignas(16) Vector4 b[1] = {{0, 0, 1, 1.0471976f}};
    alignas(16) Vector4 out[1];
    RtRigComposeAxisAngles(1, Op(out), Op(a), Op(b));
    ExpectVectorNear({0, 0, 1, quarter}, out[0], kLoose);
    // The weight scales the second angle only: 30 + 0.5 x 60 = 60 degrees.
    RtRigComposeAxisAnglesWeighted(1, Op(out), Op(a), Op(b), 0.5f);
    ExpectVectorNear({0, 0, 1, 1.0471976f}, out[0], kLoose);
    // The operands are swapped here, so the result is 60 - 30 = 30 degrees; the other order would
    // turn the opposite way.
    RtRigAxisAngleDifference(1, Op(out), Op(b), Op(a));
    ExpectVectorNear({0, 0, 1, 0.52359878f}, out[0], kLoose);

    // +X turns toward +Y about +Z.
    alignas(16) Vector4 turn[1] = {{0, 0, 1, quarter}};
    alignas(16) Vector4 v[1] = {{1, 0, 0, 0}};
    RtRigRotateVectorsAxisAngle(1, Op(out), Op(turn), Op(v), 1, 1);
    ExpectVectorNear({0, 1, 0, 0}, out[0], kLoose);

    // Degrees both ways.
    alignas(16) Vector4 euler[1] = {{0, 0, 90, 0}};
    RtRigEulerToAxisAngle(1, Op(out), Op(euler));
    ExpectVectorNear({0, 0, 1, quarter}, out[0], kLoose);
    RtRigAxisAngleToEuler(1, Op(out), Op(turn));
    EXPECT_NEAR(0.0f, out[0].x, 1e-3f);
    EXPECT_NEAR(0.0f, out[0].y, 1e-3f);
    EXPECT_NEAR(90.0f, out[0].z, 1e-3f);

    // Aim along +Z with +Y up: rows (0,1,0), (0,0,1), (1,0,0), a third of a turn about (1,1,1).
    alignas(16) Vector4 aim[1] = {{0, 0, 3, 0}};
    alignas(16) Vector4 up[1] = {{0, 1, 0, 0}};
    // The aim's length of 3 must not matter. The rows have a zero trace, so the cosine is (0 - 1)
    // / 2 and the angle 120 degrees.
    RtRigAimAxisAngle(1, Op(out), Op(aim), Op(up), 1, 1);
    ExpectVectorNear({0.57735027f, 0.57735027f, 0.57735027f, 2.0943951f}, out[0], kLoose);

    // A slerp past its end is clamped only when asked.
    alignas(16) Quaternion qa[1] = {{0, 0, 0, 1}};
    alignas(16) Quaternion qb[1] = {{0, 0, 0.70710678f, 0.70710678f}};
    // Clamped, t = 2 stops at qb, the quarter turn. Unclamped it would go on to a half turn, with
    // z = 1.
    RtRigSlerp(1, Op(q), Op(qa), Op(qb), 2.0f, true, 1, 1);
    EXPECT_NEAR(0.70710678f, q[0].z, kTight);
}

TEST(RigKernels, MatrixKernelsAndDecompositions) {
    // Scale (2, 3, 4), a quarter turn about z, translation (5, 6, 7).
    alignas(16) Vector4 s[1] = {{2, 3, 4, 0}};
    alignas(16) Vector4 r[1] = {{0, 0, 5, 1.5707964f}};
    alignas(16) Vector4 t[1] = {{5, 6, 7, 0}};
    alignas(16) Matrix44 m[1];
    // Scale comes before rotation, so each row keeps its own scale as its length: row 1, (0, 3,
    // 0), turns to (-3, 0, 0). The axis of length 5 is normalised, and the translation's w of 0
    // still yields 1 in the corner.
    RtRigMatrixFromScaleAxisAngleTranslation(1, Op(m), Op(s), Op(r), Op(t), 1, 1, 1);
    Matrix44 expected{};
    expected.m[0][1] = 2;
    expected.m[1][0] = -3;
    expected.m[2][2] = 4;
    expected.m[3][0] = 5;
    expected.m[3][1] = 6;
    expected.m[3][2] = 7;
    expected.m[3][3] = 1;
    ExpectMatrixNear(expected, m[0], kLoose);

    alignas(16) Vector4 scale[1], rotation[1], translation[1];
    RtRigDecomposeEuler(1, Op(scale), Op(rotation), Op(translation), Op(m));
    ExpectVectorNear({2, 3, 4, 1}, scale[0], kLoose);
    ExpectVectorNear({5, 6, 7, 1}, translation[0], kLoose);
    EXPECT_NEAR(90.0f, rotation[0].z, 1e-3f);
    // Null bases skip the scale and translation, so a caller can ask for the rotation alone.
    RtRigDecomposeQuaternion(1, Op(nullptr), Op(rotation), Op(nullptr), Op(m));
    ExpectVectorNear({0, 0, 0.70710678f, 0.70710678f}, rotation[0], kLoose);
    RtRigDecomposeAxisAngle(1, Op(nullptr), Op(rotation), Op(nullptr), Op(m));
    ExpectVectorNear({0, 0, 1, 1.5707964f}, rotation[0], kLoose);

    alignas(16) Vector4 lengths[1] = {{0, 0, 0, 9}};
    // The scales are the lengths of the first three rows; w keeps its 9.
    RtRigScaleFromMatrices(1, Op(lengths), Op(m));
    ExpectVectorNear({2, 3, 4, 9}, lengths[0], kLoose);

    // A singular 3x3 leaves its output; the general inverse undoes the matrix.
    alignas(16) Matrix44 singular[1] = {};
    alignas(16) Matrix44 out[1] = {RotationZ(0.25f)};
    // The zero matrix has no inverse, so the rotation already in out must survive bit for bit; a
    // caller sees its old value, not an error.
    RtRigInvertMatrices3x3(1, Op(out), Op(singular));
    ExpectMatrixNear(RotationZ(0.25f), out[0], 0);
    RtRigInvertMatrices(1, Op(out), Op(m));
    alignas(16) Matrix44 product[1];
    RtRigMultiplyMatrices(1, Op(product), Op(out), Op(m));
    ExpectMatrixNear(IdentityMatrix(), product[0], kLoose);
}

TEST(RigArena, ScratchArraysGrowWithoutKeepingAndTheArenaIsRelaidEachRequest) {
    // Static storage keeps the whole work block off the stack, and the alignment matches the 16
    // bytes expected of the arrays cut from it.
    alignas(16) static std::uint8_t block[kRtRigWorkBlockBytes];
    RtRigArenaInitialize(block, sizeof(block));
    RtRigScratchArray scratch;
    scratch.Resize(4);
    ASSERT_NE(nullptr, scratch.data);
    EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(scratch.data) % 16);
    EXPECT_EQ(4, scratch.capacity);
    void* held = scratch.data;
    // Shrinking changes the count only: the pointer and the capacity of 4 stay, so going back up
    // to 4 would need no new memory.
    scratch.Resize(2);
    EXPECT_EQ(held, scratch.data);
    EXPECT_EQ(2, scratch.count);
    EXPECT_EQ(4, scratch.capacity);
    scratch.Resize(64);
    EXPECT_EQ(64, scratch.capacity);
    RtRigScratchArray4 small;
    // Capacity is exactly what was asked for, 10, with no rounding up.
    small.Resize(10);
    EXPECT_EQ(10, small.capacity);
    // More than the work block: nothing is taken.
    RtRigBlockHolder huge(kRtRigWorkBlockBytes * 2);
    EXPECT_EQ(nullptr, huge.block);
    // The 64 elements of 16 bytes in scratch alone account for 1024 bytes.
    EXPECT_GT(RtRigArenaUsedBytes(), 64u * 16u);
    // Laying the arena out again drops the used count to 0 although scratch and small still hold
    // memory from it, so pointers taken before this call must not be relied on after it.
    RtRigArenaInitialize(block, sizeof(block));
    EXPECT_EQ(0u, RtRigArenaUsedBytes());
}
