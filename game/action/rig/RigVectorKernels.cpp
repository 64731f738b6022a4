/*
 * Runs the rig's element-wise work over strided operands: block moves and fills first, then vector
 * arithmetic, then dispatchers that pick an operation by number. Most of the arithmetic goes
 * through two loop templates that copy their inputs before writing, with a small lambda supplying
 * the formula. Nothing is allocated or remembered between calls, so the caller owns all memory and
 * must size the outputs for the count and stride it passes. The dispatchers guard their divisors
 * with the shared epsilon, while the plain divide, reciprocal and normalize kernels divide
 * directly.
 */
#include "game/action/rig/RigVectorKernels.h"

#include "engine/core/DebugLog.h"

#include <cmath>
#include <cstring>

namespace {

using rtrig::NearZero;

// Applies f(out, a) to every element, reading a before out is written.
template <typename F>
void EachUnary(std::int32_t n, RtRigOperand out, RtRigOperand a, F f) {
    for (std::int32_t i = 0; i < n; ++i) {
        // The copy lets out and a be the same array. It does not cover a shifted overlap: with out
        // one element ahead of a, step 0 overwrites the element that step 1 reads.
        const Vector4 av = *a.Vec(i);
        f(*out.Vec(i), av);
    }
}

// Only the inputs have strides; out moves one element per step. With a stride of 0 one input
// element pairs with all the others, and it is read again on each step, so out must not cover it.
template <typename F>
void EachBinary(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b, F f, std::int32_t aStride = 1,
                std::int32_t bStride = 1) {
    for (std::int32_t i = 0; i < n; ++i) {
        const Vector4 av = *a.Vec(i, aStride), bv = *b.Vec(i, bStride);
        f(*out.Vec(i), av, bv);
    }
}

// Writes w as well. The XYZ kernels pass the source's w here, so it replaces whatever out held.
void SetXYZ(Vector4& o, float x, float y, float z, float w) { o = Vector4{x, y, z, w}; }

void UnsupportedOp(std::int32_t type) { fzgl::DebugPrintf("Unsupported Op Type %d", static_cast<int>(type)); }

// Exposes the matrix as 16 consecutive floats, row by row, for loops that treat all cells alike.
float* Floats(Matrix44* m) { return &m->m[0][0]; }

// Types 0-3 multiply by the scalar, 4-7 by its reciprocal; 3 and 7 work on matrices.
bool IsScalarOpType(std::int32_t type) {
    if (type >= 0 && type <= 7) return true;
    UnsupportedOp(type);
    return false;
}

// One scalar prepared for an element: value is the number as read, factor what to multiply by.
// guarded can be true only for the dividing types.
struct SScalarStep {
    float value;
    float factor;
    // A divisor inside epsilon: the type's fallback instead of a quotient.
    bool guarded;
};

SScalarStep ScalarAt(RtRigArrayView s, std::int32_t index, bool divide) {
    const float v = s.F(index);
    const bool guarded = divide && NearZero(v);
    // Dividing by 4 gives factor 0.25. Dividing by 0.000005 falls inside epsilon and gives factor
    // 0 with guarded set. A multiplying type keeps a scalar of 0 as an ordinary factor, not
    // guarded.
    return SScalarStep{v, divide ? (guarded ? 0.0f : 1.0f / v) : v, guarded};
}

} // namespace

void RtRigCopyVectors(std::int32_t n, RtRigOperand out, RtRigOperand a, std::int32_t outStride,
                      std::int32_t aStride) {
    // Has to come before the memmove, where a negative n converted to size_t would become a huge
    // byte count.
    if (n < 1) return;
    if (outStride == 1 && aStride == 1) {
        // Packed arrays may overlap in either direction here. The strided loop below copies in
        // ascending order and gives no such guarantee.
        std::memmove(out.Vec(0), a.Vec(0), std::size_t(n) * sizeof(Vector4));
        return;
    }
    for (std::int32_t i = 0; i < n; ++i) *out.Vec(i, outStride) = *a.Vec(i, aStride);
}

// The w already in out survives, unlike in the XYZ arithmetic kernels, which overwrite it with the
// source's w.
void RtRigCopyVectorsXYZ(std::int32_t n, RtRigOperand out, RtRigOperand a, std::int32_t outStride,
                         std::int32_t aStride) {
    for (std::int32_t i = 0; i < n; ++i) {
        const Vector4 av = *a.Vec(i, aStride);
        Vector4& o = *out.Vec(i, outStride);
        o.x = av.x;
        o.y = av.y;
        o.z = av.z;
    }
}

void RtRigFillVectors(std::int32_t n, RtRigOperand out, RtRigOperand a) {
    // The source is read once before the first write, so out may include it. With n below 1 it is
    // not read at all.
    const Vector4 v = n > 0 ? *a.Vec(0) : Vector4{};
    for (std::int32_t i = 0; i < n; ++i) *out.Vec(i) = v;
}

void RtRigFillVectorsConstant(std::int32_t n, RtRigOperand out, float x, float y, float z, float w) {
    for (std::int32_t i = 0; i < n; ++i) *out.Vec(i) = Vector4{x, y, z, w};
}

void RtRigFillMatrices(std::int32_t n, RtRigOperand out, RtRigOperand a) {
    const Matrix44 m = n > 0 ? *a.Mat(0) : Matrix44{};
    for (std::int32_t i = 0; i < n; ++i) *out.Mat(i) = m;
}

void RtRigFillMatricesConstant(std::int32_t n, RtRigOperand out, const float* rows) {
    Matrix44 m;
    // Happens whatever n is, so rows must point to 16 readable floats even for an empty fill.
    std::memcpy(Floats(&m), rows, sizeof(m));
    for (std::int32_t i = 0; i < n; ++i) *out.Mat(i) = m;
}

// With 4 blocks of 2 vectors and block 1 skipped, block 2 (vectors 4 and 5) lands at vectors 2 and
// 3, and three blocks are written. A skipped index outside the range drops nothing, so out then
// needs room for all blocks. The write position never passes the read position, which allows
// compacting in place.
void RtRigCopyOmittingBlock(RtRigOperand out, RtRigOperand a, std::int32_t skipped, std::int32_t blockCount,
                            std::int32_t blockSize) {
    std::int32_t written = 0;
    for (std::int32_t block = 0; block < blockCount; ++block) {
        if (block == skipped) continue;
        for (std::int32_t v = 0; v < blockSize; ++v) *out.Vec(written * blockSize + v) = *a.Vec(block * blockSize + v);
        ++written;
    }
}

// The number of blocks comes from the view's count. Indices {2, 0} with a block size of 3 copy
// vectors 6 to 8, then 0 to 2. Repeated indices are fine; the range is not checked, so the caller
// must supply valid ones.
void RtRigGatherBlocks(std::int32_t blockSize, RtRigOperand out, RtRigOperand a, RtRigArrayView indices) {
    for (std::int32_t k = 0; k < indices.count; ++k) {
        const std::int32_t j = indices.I(k);
        for (std::int32_t v = 0; v < blockSize; ++v) *out.Vec(k * blockSize + v) = *a.Vec(j * blockSize + v);
    }
}

void RtRigSelectBlocks(std::int32_t blockSize, RtRigOperand out, RtRigArrayView mask, RtRigOperand a,
                       std::int32_t aStride, RtRigOperand c, std::int32_t cStride) {
    for (std::int32_t j = 0; j < mask.count; ++j) {
        const bool takeA = mask.Mask(j) != 0;
        const RtRigOperand& from = takeA ? a : c;
        // Strides count whole blocks here: for j = 3, stride 1 and block size 2 the source starts
        // at vector 6. A stride of 0 reads the first block each time, which makes one side a
        // constant.
        const std::int32_t first = j * (takeA ? aStride : cStride) * blockSize;
        for (std::int32_t v = 0; v < blockSize; ++v) *out.Vec(j * blockSize + v) = *from.Vec(first + v);
    }
}

void RtRigPackXYZ(std::int32_t n, RtRigOperand out, RtRigArrayView x, RtRigArrayView y, RtRigArrayView z) {
    for (std::int32_t i = 0; i < n; ++i) {
        // Writing through the reference keeps the w that out already has.
        Vector4& o = *out.Vec(i);
        o.x = x.F(i);
        o.y = y.F(i);
        o.z = z.F(i);
    }
}

void RtRigUnpackXYZ(std::int32_t n, RtRigArrayView x, RtRigArrayView y, RtRigArrayView z, RtRigOperand a) {
    for (std::int32_t i = 0; i < n; ++i) {
        const Vector4 v = *a.Vec(i);
        x.F(i) = v.x;
        y.F(i) = v.y;
        z.F(i) = v.z;
    }
}

void RtRigSplitAxisAngle(std::int32_t n, RtRigOperand outAxes, RtRigArrayView angles, RtRigOperand a) {
    for (std::int32_t i = 0; i < n; ++i) {
        const Vector4 v = *a.Vec(i);
        Vector4& o = *outAxes.Vec(i);
        o.x = v.x;
        o.y = v.y;
        o.z = v.z;
        // The angle travels in w as radians, so 1.5708 leaves as about 90. It goes only to the
        // angle array; the w of outAxes is not written.
        angles.F(i) = v.w * rtrig::kRadToDeg;
    }
}

void RtRigJoinAxisAngle(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigArrayView angles) {
    for (std::int32_t i = 0; i < n; ++i) {
        const Vector4 v = *a.Vec(i);
        *out.Vec(i) = Vector4{v.x, v.y, v.z, angles.F(i) * rtrig::kDegToRad};
    }
}

// The fourth column is not read: the three axis rows get w = 0 and the translation row w = 1,
// which RtRigMatrixFromRows writes back in the same way.
void RtRigMatrixToRows(std::int32_t n, RtRigOperand x, RtRigOperand y, RtRigOperand z, RtRigOperand t,
                       RtRigOperand matrices) {
    for (std::int32_t i = 0; i < n; ++i) {
        const Matrix44 m = *matrices.Mat(i);
        *x.Vec(i) = Vector4{m.m[0][0], m.m[0][1], m.m[0][2], 0.0f};
        *y.Vec(i) = Vector4{m.m[1][0], m.m[1][1], m.m[1][2], 0.0f};
        *z.Vec(i) = Vector4{m.m[2][0], m.m[2][1], m.m[2][2], 0.0f};
        *t.Vec(i) = Vector4{m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
    }
}

void RtRigMatrixFromRows(std::int32_t n, RtRigOperand out, RtRigOperand x, RtRigOperand y, RtRigOperand z,
                         RtRigOperand t, std::int32_t xStride, std::int32_t yStride, std::int32_t zStride,
                         std::int32_t tStride) {
    for (std::int32_t i = 0; i < n; ++i) {
        // The four rows are copied before the matrix is written, so they may lie inside that same
        // output matrix. A stride of 0 shares one row, such as a common translation, among all
        // matrices.
        const Vector4 rx = *x.Vec(i, xStride), ry = *y.Vec(i, yStride), rz = *z.Vec(i, zStride),
                      rt = *t.Vec(i, tStride);
        Matrix44& m = *out.Mat(i);
        m.Row(0) = Vector4{rx.x, rx.y, rx.z, 0.0f};
        m.Row(1) = Vector4{ry.x, ry.y, ry.z, 0.0f};
        m.Row(2) = Vector4{rz.x, rz.y, rz.z, 0.0f};
        m.Row(3) = Vector4{rt.x, rt.y, rt.z, 1.0f};
    }
}

void RtRigScaleVectors(std::int32_t n, RtRigOperand out, RtRigOperand a, float s) {
    EachUnary(n, out, a, [s](Vector4& o, const Vector4& v) { o = Vector4{v.x * s, v.y * s, v.z * s, v.w * s}; });
}

void RtRigScaleVectorsXYZ(std::int32_t n, RtRigOperand out, RtRigOperand a, float s) {
    EachUnary(n, out, a, [s](Vector4& o, const Vector4& v) { SetXYZ(o, v.x * s, v.y * s, v.z * s, v.w); });
}

void RtRigScaleVectorsW(std::int32_t n, RtRigOperand out, RtRigOperand a, float s) {
    EachUnary(n, out, a, [s](Vector4& o, const Vector4& v) { o = Vector4{v.x, v.y, v.z, v.w * s}; });
}

// The reciprocal is taken once for the whole array and s is not compared with epsilon: an s of 0
// turns nonzero components into infinities and zeros into NaN. Callers that need a fallback use
// RtRigVectorScalarOp.
void RtRigDivideVectors(std::int32_t n, RtRigOperand out, RtRigOperand a, float s) {
    RtRigScaleVectors(n, out, a, 1.0f / s);
}

void RtRigDivideVectorsXYZ(std::int32_t n, RtRigOperand out, RtRigOperand a, float s) {
    RtRigScaleVectorsXYZ(n, out, a, 1.0f / s);
}

// Each component is inverted on its own, so a 0 component becomes an infinity without affecting
// the others.
void RtRigReciprocalVectors(std::int32_t n, RtRigOperand out, RtRigOperand a) {
    EachUnary(n, out, a,
              [](Vector4& o, const Vector4& v) { o = Vector4{1.0f / v.x, 1.0f / v.y, 1.0f / v.z, 1.0f / v.w}; });
}

void RtRigReciprocalVectorsXYZ(std::int32_t n, RtRigOperand out, RtRigOperand a) {
    EachUnary(n, out, a, [](Vector4& o, const Vector4& v) { SetXYZ(o, 1.0f / v.x, 1.0f / v.y, 1.0f / v.z, v.w); });
}

void RtRigAbsVectors(std::int32_t n, RtRigOperand out, RtRigOperand a) {
    EachUnary(n, out, a, [](Vector4& o, const Vector4& v) {
        o = Vector4{std::fabs(v.x), std::fabs(v.y), std::fabs(v.z), std::fabs(v.w)};
    });
}

// Computes a + s * b: b is the scaled side, which is the reverse of the w-only types in
// RtRigVectorMultiplyAddOp.
void RtRigMultiplyAddVectors(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b, float s) {
    EachBinary(n, out, a, b, [s](Vector4& o, const Vector4& u, const Vector4& v) {
        o = Vector4{u.x + s * v.x, u.y + s * v.y, u.z + s * v.z, u.w + s * v.w};
    });
}

void RtRigMultiplyAddVectorsXYZ(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b, float s) {
    EachBinary(n, out, a, b, [s](Vector4& o, const Vector4& u, const Vector4& v) {
        SetXYZ(o, u.x + s * v.x, u.y + s * v.y, u.z + s * v.z, u.w);
    });
}

void RtRigLerpVectors(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b, float t) {
    // The weights are 1 - t for a and t for b: with t = 0.25, 2 and 10 give 4. t is not clamped,
    // so 1.5 extrapolates to 14.
    const float r = 1.0f - t;
    EachBinary(n, out, a, b, [r, t](Vector4& o, const Vector4& u, const Vector4& v) {
        o = Vector4{r * u.x + t * v.x, r * u.y + t * v.y, r * u.z + t * v.z, r * u.w + t * v.w};
    });
}

void RtRigLerpVectorsXYZ(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b, float t) {
    const float r = 1.0f - t;
    EachBinary(n, out, a, b, [r, t](Vector4& o, const Vector4& u, const Vector4& v) {
        SetXYZ(o, r * u.x + t * v.x, r * u.y + t * v.y, r * u.z + t * v.z, u.w);
    });
}

// Order matters: x cross y gives +z, and swapping the operands flips the sign. The w of both
// inputs is ignored.
void RtRigCrossVectors(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b, std::int32_t aStride,
                       std::int32_t bStride) {
    EachBinary(
        n, out, a, b,
        [](Vector4& o, const Vector4& u, const Vector4& v) {
            o = Vector4{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x, 0.0f};
        },
        aStride, bStride);
}

// Length is measured over x, y and z only. It must not be zero, since 0 times an infinite
// reciprocal is NaN.
void RtRigNormalizeVectorsXYZ(std::int32_t n, RtRigOperand out, RtRigOperand a) {
    EachUnary(n, out, a, [](Vector4& o, const Vector4& v) {
        const float r = 1.0f / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        SetXYZ(o, v.x * r, v.y * r, v.z * r, v.w);
    });
}

// Here w counts towards the length and is scaled too, so the result has unit length in four
// dimensions.
void RtRigNormalizeVectors(std::int32_t n, RtRigOperand out, RtRigOperand a) {
    EachUnary(n, out, a, [](Vector4& o, const Vector4& v) {
        const float r = 1.0f / std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
        o = Vector4{v.x * r, v.y * r, v.z * r, v.w * r};
    });
}

float RtRigDot(const Vector4* a, const Vector4* b, bool threeComponents) {
    const float d = a->x * b->x + a->y * b->y + a->z * b->z;
    return threeComponents ? d : d + a->w * b->w;
}

void RtRigDotVectors(std::int32_t n, RtRigArrayView out, RtRigOperand a, RtRigOperand b, bool threeComponents,
                     std::int32_t aStride, std::int32_t bStride) {
    for (std::int32_t i = 0; i < n; ++i) out.F(i) = RtRigDot(a.Vec(i, aStride), b.Vec(i, bStride), threeComponents);
}

// Ignores w, matching the length that RtRigNormalizeVectorsXYZ divides by.
void RtRigVectorLengths(std::int32_t n, RtRigArrayView out, RtRigOperand a) {
    for (std::int32_t i = 0; i < n; ++i) {
        const Vector4 v = *a.Vec(i);
        out.F(i) = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    }
}

namespace {
// Both ends are inclusive. A NaN on either side fails the comparisons, so it never counts as
// equal, even to itself.
bool Within(float a, float b, float e) { return b >= a - e && b <= a + e; }
} // namespace

bool RtRigVectorsEqualWithin(const Vector4* a, const Vector4* b, float e) {
    return Within(a->x, b->x, e) && Within(a->y, b->y, e) && Within(a->z, b->z, e) && Within(a->w, b->w, e);
}

bool RtRigVectorsEqualWithinXYZ(const Vector4* a, const Vector4* b, float e) {
    return Within(a->x, b->x, e) && Within(a->y, b->y, e) && Within(a->z, b->z, e);
}

void RtRigVectorOp(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigOperand b, std::int32_t type,
                   std::int32_t aStride, std::int32_t bStride) {
    if (type < 0 || type > 7) {
        UnsupportedOp(type);
        return;
    }
    // The type splits into a width bit and two operation bits: type 6 has the width bit set and
    // kind 2, so it multiplies x, y and z only. Type 2 is the same operation over all four
    // components.
    const bool xyz = type >= 4;
    const std::int32_t kind = type & 3;
    for (std::int32_t i = 0; i < n; ++i) {
        const Vector4 u = *a.Vec(i, aStride), v = *b.Vec(i, bStride);
        const float uf[4] = {u.x, u.y, u.z, u.w}, vf[4] = {v.x, v.y, v.z, v.w};
        // Starting from a means the xyz types, whose loop stops before w, pass a's w through.
        float r[4] = {u.x, u.y, u.z, u.w};
        for (int c = 0; c < (xyz ? 3 : 4); ++c) {
            switch (kind) {
            case 0: r[c] = uf[c] + vf[c]; break;
            case 1: r[c] = uf[c] - vf[c]; break;
            case 2: r[c] = uf[c] * vf[c]; break;
            // The guard works per component: (6, 5, 8, 1) divided by (2, 0, 4, 1) gives (3, 0, 2,
            // 1).
            default: r[c] = NearZero(vf[c]) ? 0.0f : uf[c] / vf[c]; break;
            }
        }
        *out.Vec(i) = Vector4{r[0], r[1], r[2], r[3]};
    }
}

void RtRigVectorScalarOp(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigArrayView s, std::int32_t type,
                         std::int32_t aStride, std::int32_t sStride) {
    if (!IsScalarOpType(type)) return;
    const bool divide = type >= 4;
    const std::int32_t kind = type & 3;
    for (std::int32_t i = 0; i < n; ++i) {
        // An sStride of 0 applies the first scalar to every element. Type 6, for instance, gives
        // divide and kind 2, that is w divided by the scalar.
        const SScalarStep step = ScalarAt(s, i * sStride, divide);
        const float sv = step.value, f = step.factor;
        const bool guarded = step.guarded;
        // Handled apart because a step is then a 64-byte matrix instead of a 16-byte vector, so
        // aStride counts matrices.
        if (kind == 3) {
            Matrix44 m = *a.Mat(i, aStride);
            float* v = Floats(&m);
            // Zeros are written outright, since multiplying by the guarded factor 0 would turn an
            // infinite cell into NaN.
            for (int k = 0; k < 16; ++k) v[k] = guarded ? 0.0f : v[k] * f;
            *out.Mat(i) = m;
            continue;
        }
        const Vector4 u = *a.Vec(i, aStride);
        Vector4& o = *out.Vec(i);
        switch (kind) {
        case 0: o = guarded ? Vector4{0, 0, 0, 0} : Vector4{u.x * f, u.y * f, u.z * f, u.w * f}; break;
        // A guarded divisor clears x, y and z but still passes a's w through.
        case 1: o = guarded ? Vector4{0, 0, 0, u.w} : Vector4{u.x * f, u.y * f, u.z * f, u.w}; break;
        default:
            // w alone; the other components of the output keep their values.
            o.w = guarded ? 0.0f : (divide ? u.w / sv : u.w * f);
            break;
        }
    }
}

// Adds a scaled operand to an unscaled one. When the divisor is guarded, the scaled term drops out
// and the unscaled operand is returned as it was, instead of the zero that RtRigVectorScalarOp
// gives.
void RtRigVectorMultiplyAddOp(std::int32_t n, RtRigOperand out, RtRigOperand a, RtRigArrayView s, RtRigOperand b,
                              std::int32_t type, std::int32_t aStride, std::int32_t sStride, std::int32_t bStride) {
    if (!IsScalarOpType(type)) return;
    const bool divide = type >= 4;
    const std::int32_t kind = type & 3;
    for (std::int32_t i = 0; i < n; ++i) {
        const SScalarStep step = ScalarAt(s, i * sStride, divide);
        const float sv = step.value, f = step.factor;
        const bool guarded = step.guarded;
        if (kind == 3) {
            Matrix44 ma = *a.Mat(i, aStride);
            const Matrix44 mb = *b.Mat(i, bStride);
            float* va = Floats(&ma);
            const float* vb = &mb.m[0][0];
            // Skipping the addition leaves a's matrix exact; adding 0 times an infinite cell would
            // spread NaN.
            if (!guarded)
                for (int k = 0; k < 16; ++k) va[k] += f * vb[k];
            *out.Mat(i) = ma;
            continue;
        }
        const Vector4 u = *a.Vec(i, aStride), v = *b.Vec(i, bStride);
        Vector4& o = *out.Vec(i);
        switch (kind) {
        case 0: o = guarded ? u : Vector4{u.x + f * v.x, u.y + f * v.y, u.z + f * v.z, u.w + f * v.w}; break;
        case 1: o = guarded ? u : Vector4{u.x + f * v.x, u.y + f * v.y, u.z + f * v.z, u.w}; break;
        default:
            // Here a is the scaled operand and b the added one.
            o.w = divide ? (guarded ? v.w : u.w / sv + v.w) : sv * u.w + v.w;
            break;
        }
    }
}

std::int32_t RtRigIdleWork() { return 0; }
