// The IK solvers' dense matrix, LU, over-relaxation, pseudo-inverse and SVD.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/model/ik/FbIkMatrix.h"
#include "tests/engine/model/ik/IkTestSupport.h"

namespace {

using namespace fzgl;

// Checks the matrix storage and the solvers built on it against hand-worked results, a
// double-precision elimination, or the input rebuilt from its factors. Each test fills small
// matrices row by row, runs one operation and reads the entries back. Matrix storage comes from
// the installed work allocator, which the last test swaps and must put back. The matrices are
// locals, so their storage is returned before the fixture is torn down.
class FbIkMatrixTest : public iktest::IkHeapTest {};

// Entries are stored row after row without gaps, so {1, 2, 3, 4, 5, 6} as 2 x 3 puts 4 at (1, 0).
// The caller must pass exactly rows x cols values; the count is not checked.
void FillMatrix(CFbIkMatrix& m, int32_t rows, int32_t cols, std::initializer_list<float> values) {
    ASSERT_TRUE(m.Allocate(rows, cols, 4));
    int32_t i = 0;
    for (float v : values) *m.ElementPointer(i++) = v;
}

TEST_F(FbIkMatrixTest, ResizeKeepsEntriesAndCapacityOnlyGrows) {
    CFbIkMatrix m;
    // A matrix can reserve room before it has rows: 0 x 5 holds nothing but has space for 25
    // entries. Asking for no room still gives 4.
    ASSERT_TRUE(m.Allocate(0, 5, 25));
    EXPECT_EQ(m.Rows(), 0);
    EXPECT_EQ(m.Capacity(), 25);
    CFbIkMatrix t;
    ASSERT_TRUE(t.Allocate(0, 1, 0));
    EXPECT_EQ(t.Capacity(), 4);

    CFbIkMatrix a;
    FillMatrix(a, 2, 3, {1, 2, 3, 4, 5, 6});
    // Widening shifts the second row: its 4 goes from index 3 to index 5. The zeros added to the
    // first row land on indices 3 and 4, where 4 and 5 stood, so a resize in place must move the
    // later row before clearing.
    ASSERT_TRUE(a.Resize(2, 5));
    const float wide[10] = {1, 2, 3, 0, 0, 4, 5, 6, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(*a.ElementPointer(i), wide[i]) << i;
    // Fewer rows keep the storage; growing back zero-fills the returned rows.
    const float* storage = a.Data();
    ASSERT_TRUE(a.Resize(1, 5));
    ASSERT_TRUE(a.Resize(2, 5));
    EXPECT_EQ(a.Data(), storage);
    // The old 4, 5, 6 must not come back when the row count grows again within the same storage.
    for (int c = 0; c < 5; ++c) EXPECT_EQ(a.Get(1, c), 0.0f);
    EXPECT_EQ(a.Get(0, 2), 3.0f);
}

TEST_F(FbIkMatrixTest, ProductsAgainstHandWork) {
    CFbIkMatrix a, b, out;
    // 2 x 3 times 3 x 2, worked by hand: [[1,2,3],[4,5,6]] x [[7,8],[9,10],[11,12]].
    FillMatrix(a, 2, 3, {1, 2, 3, 4, 5, 6});
    FillMatrix(b, 3, 2, {7, 8, 9, 10, 11, 12});
    // For example 1 x 7 + 2 x 9 + 3 x 11 = 58.
    ASSERT_TRUE(out.Multiply(a, b));
    const float expected[4] = {58, 64, 139, 154};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(*out.ElementPointer(i), expected[i]);
    EXPECT_FALSE(out.Multiply(a, a));  // 3 columns against 2 rows
    // A A^T is symmetric: the mirrored half matches.
    CFbIkMatrix at, sym;
    ASSERT_TRUE(at.TransposeFrom(a));
    // Row dot products: 1 + 4 + 9 = 14, 4 + 10 + 18 = 32 and 16 + 25 + 36 = 77.
    ASSERT_TRUE(sym.MultiplySymmetric(a, at));
    EXPECT_EQ(sym.Get(0, 0), 14.0f);
    EXPECT_EQ(sym.Get(0, 1), 32.0f);
    EXPECT_EQ(sym.Get(1, 0), 32.0f);
    EXPECT_EQ(sym.Get(1, 1), 77.0f);
    // r x 0 times 0 x r: a zero r x r matrix.
    CFbIkMatrix e0, e1, z;
    ASSERT_TRUE(e0.Allocate(3, 0, 4));
    ASSERT_TRUE(e1.Allocate(0, 3, 4));
    // With an inner size of 0 each sum has no terms, so the result must be written as zeros, not
    // left as it was.
    ASSERT_TRUE(z.Multiply(e0, e1));
    ASSERT_EQ(z.Rows(), 3);
    ASSERT_EQ(z.Cols(), 3);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(*z.ElementPointer(i), 0.0f);
}

TEST_F(FbIkMatrixTest, MaskedRowAndColumnWriters) {
    CFbIkMatrix m, v;
    ASSERT_TRUE(m.Allocate(3, 2, 4));
    const Vector4 u{1, 2, 3, 0};
    m.WriteMaskedColumn(0, 1, 5, u);  // x and z into rows 0 and 1
    EXPECT_EQ(m.Get(0, 1), 1.0f);
    EXPECT_EQ(m.Get(1, 1), 3.0f);
    EXPECT_EQ(m.Get(2, 1), 0.0f);
    Matrix44 frame{};
    frame.m[0][2] = 1.0f;  // axis 0 = world z
    frame.m[1][0] = 1.0f;
    // Writes u along the frame's axis 0, which is world z, so row 2 receives 3.
    m.WriteProjectedColumn(2, 0, 1, frame, u);
    EXPECT_EQ(m.Get(2, 0), 3.0f);
    FillMatrix(v, 2, 1, {10, 100});
    float out[3];
    // The rows of m are now (0, 1), (0, 3) and (3, 0). Row 1 gives 3 x 100 = 300 and row 2 gives 3
    // x 10 = 30. Results are placed by bit, not packed, and the clear bit 0 yields 0.
    m.RowDotMasked(1, v, 6, out);  // rows 1 and 2 as bits 1 and 2
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 300.0f);
    EXPECT_EQ(out[2], 30.0f);
}

// Double-precision Gaussian elimination as the oracle.
std::vector<double> OracleSolve(std::vector<double> a, std::vector<double> b, int n) {
    for (int j = 0; j < n; ++j) {
        // Partial pivoting: the largest entry left in the column becomes the divisor, which keeps
        // the factors at 1 or below. The right-hand side is swapped along with the rows. The
        // system must not be singular, as the pivot is not tested for zero.
        int p = j;
        for (int i = j + 1; i < n; ++i)
            if (std::fabs(a[i * n + j]) > std::fabs(a[p * n + j])) p = i;
        for (int k = 0; k < n; ++k) std::swap(a[j * n + k], a[p * n + k]);
        std::swap(b[j], b[p]);
        for (int i = j + 1; i < n; ++i) {
            // Taken before the inner loop, which starts at column j and clears the entry that the
            // factor is made from.
            const double f = a[i * n + j] / a[j * n + j];
            for (int k = j; k < n; ++k) a[i * n + k] -= f * a[j * n + k];
            b[i] -= f * b[j];
        }
    }
    std::vector<double> x(n);
    // Runs upwards from the last row, because each unknown needs those after it.
    for (int i = n - 1; i >= 0; --i) {
        double s = b[i];
        for (int k = i + 1; k < n; ++k) s -= a[i * n + k] * x[k];
        x[i] = s / a[i * n + i];
    }
    return x;
}

TEST_F(FbIkMatrixTest, LuMatchesDoubleOracleOnRandomSpdSystems) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    // Twenty systems of sizes 1..20 cover the pivoting and the padded products.
    CFbIkLuDecomposition lu;
    for (int n = 1; n <= 20; ++n) {
        CFbIkMatrix g, gt, a, b, x;
        ASSERT_TRUE(g.Allocate(n, n, 4));
        for (int i = 0; i < n * n; ++i) *g.ElementPointer(i) = value(rng);
        ASSERT_TRUE(gt.TransposeFrom(g));
        ASSERT_TRUE(a.Multiply(g, gt));
        // G times its transpose has no negative eigenvalue, so adding 1 to the diagonal keeps them
        // all at 1 or more, up to rounding, and the system solvable.
        for (int i = 0; i < n; ++i) a.Set(i, i, a.Get(i, i) + 1.0f);
        ASSERT_TRUE(b.Allocate(n, 1, 4));
        for (int i = 0; i < n; ++i) b.Set(i, 0, value(rng));
        std::vector<double> ad(n * n), bd(n);
        // The oracle gets the rounded float entries, so both solve the same system and the
        // difference is the solver's own error.
        for (int i = 0; i < n * n; ++i) ad[i] = *a.ElementPointer(i);
        for (int i = 0; i < n; ++i) bd[i] = b.Get(i, 0);
        const std::vector<double> oracle = OracleSolve(ad, bd, n);
        ASSERT_TRUE(lu.Decompose(a));
        // The solution must have its size before Solve is called.
        ASSERT_TRUE(x.Allocate(n, 1, 4));
        ASSERT_TRUE(lu.Solve(b, x));
        for (int i = 0; i < n; ++i) EXPECT_NEAR(x.Get(i, 0), oracle[i], 1e-3 * (1.0 + std::fabs(oracle[i]))) << n;
    }
}

TEST_F(FbIkMatrixTest, LuEdgeCases) {
    CFbIkLuDecomposition lu;
    CFbIkMatrix zeroRow, late, b, x;
    FillMatrix(zeroRow, 2, 2, {1, 2, 0, 0});
    // A row of zeros is refused at once, unlike the matrix below, whose rows are only multiples of
    // each other.
    EXPECT_FALSE(lu.Decompose(zeroRow));
    // Singular only after elimination: the zero pivot becomes 1e-20.
    FillMatrix(late, 2, 2, {1, 2, 2, 4});
    ASSERT_TRUE(lu.Decompose(late));
    EXPECT_EQ(lu.Factors().Get(1, 1), 1.0e-20f);
    // Leading zero right-hand entries are skipped: 2x2 diagonal system with b = (0, 6).
    CFbIkMatrix d;
    // The entry above the diagonal makes the solution depend on back substitution: x1 = 6 / 3 = 2,
    // then x0 = (0 - 1 x 2) / 2 = -1.
    FillMatrix(d, 2, 2, {2, 1, 0, 3});
    FillMatrix(b, 2, 1, {0, 6});
    ASSERT_TRUE(x.Allocate(2, 1, 4));
    ASSERT_TRUE(lu.Decompose(d));
    ASSERT_TRUE(lu.Solve(b, x));
    EXPECT_FLOAT_EQ(x.Get(0, 0), -1.0f);
    EXPECT_FLOAT_EQ(x.Get(1, 0), 2.0f);
    CFbIkMatrix wrong;
    ASSERT_TRUE(wrong.Allocate(3, 1, 4));
    EXPECT_FALSE(lu.Solve(wrong, x));

    struct DetCase {
        std::initializer_list<float> values;
        bool ok;
        float det;
    };
    // A zero row fails but still writes 0 over the starting 99; the diagonal gives 2 x 3 x 4 = 24;
    // the swapped rows give -1, so row exchanges must flip the sign.
    const DetCase cases[] = {
        {{1, 2, 3, 0, 0, 0, 4, 5, 6}, false, 0.0f},
        {{2, 0, 0, 0, 3, 0, 0, 0, 4}, true, 24.0f},
        {{0, 1, 0, 1, 0, 0, 0, 0, 1}, true, -1.0f},
    };
    for (const DetCase& c : cases) {
        CFbIkMatrix m;
        FillMatrix(m, 3, 3, c.values);
        float det = 99.0f;
        EXPECT_EQ(LuDeterminant(m, &det), c.ok);
        EXPECT_FLOAT_EQ(det, c.det);
    }
    CFbIkMatrix inv, m;
    FillMatrix(m, 2, 2, {4, 7, 2, 6});
    // The determinant is 4 x 6 - 7 x 2 = 10, so the inverse is [[6, -7], [-2, 4]] / 10.
    ASSERT_TRUE(LuInverse(inv, m));
    EXPECT_NEAR(inv.Get(0, 0), 0.6f, 1e-6f);
    EXPECT_NEAR(inv.Get(0, 1), -0.7f, 1e-6f);
    EXPECT_NEAR(inv.Get(1, 0), -0.2f, 1e-6f);
    EXPECT_NEAR(inv.Get(1, 1), 0.4f, 1e-6f);
}

TEST_F(FbIkMatrixTest, SorSweepsAndZeroDiagonal) {
    CFbIkMatrix a, b, x;
    FillMatrix(a, 1, 1, {2});
    FillMatrix(b, 1, 1, {4});
    ASSERT_TRUE(x.Allocate(1, 1, 4));
    ASSERT_TRUE(SolveSor(a, b, x, false));
    // The answer is 2 and each sweep multiplies the error by -0.5: from 0 the values run 3, 1.5,
    // 2.25 and so on, about 1.998 after ten sweeps.
    EXPECT_NEAR(x.Get(0, 0), 2.0f - 2.0f * std::pow(-0.5f, 10.0f), 1e-6f);
    // Warm start from the answer stays there.
    x.Set(0, 0, 2.0f);
    ASSERT_TRUE(SolveSor(a, b, x, true));
    EXPECT_EQ(x.Get(0, 0), 2.0f);
    // A zero diagonal entry leaves its row alone instead of dividing by zero.
    CFbIkMatrix z, bz, xz;
    FillMatrix(z, 2, 2, {0, 1, 1, 2});
    FillMatrix(bz, 2, 1, {1, 2});
    ASSERT_TRUE(xz.Allocate(2, 1, 4));
    ASSERT_TRUE(SolveSor(z, bz, xz, false));
    EXPECT_EQ(xz.Get(0, 0), 0.0f);
    EXPECT_TRUE(std::isfinite(xz.Get(1, 0)));
}

TEST_F(FbIkMatrixTest, DampedPseudoInverseOfIdentity) {
    CFbIkMatrix j, out;
    FillMatrix(j, 3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
    ASSERT_TRUE(DampedPseudoInverse(out, j, nullptr, 0.0f));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(out.Get(r, c), r == c ? 1.0f : 0.0f, 1e-6f);
    // This damping adds 1 to the diagonal of J J^T, not 6.28: 1 / (1 + 1) = 0.5, where the plain
    // value would give about 0.14.
    ASSERT_TRUE(DampedPseudoInverse(out, j, nullptr, 6.2831855f));
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(out.Get(r, r), 0.5f, 1e-6f);
    CFbIkMatrix w;
    FillMatrix(w, 3, 1, {2, 2, 2});
    // Equal weights cancel: 0.5 x (0.5)^-1 = 1.
    ASSERT_TRUE(DampedPseudoInverse(out, j, &w, 0.0f));
    EXPECT_NEAR(out.Get(1, 1), 1.0f, 1e-6f);  // W^-1 J^T (J W^-1 J^T)^-1 = I for J = I
}

TEST_F(FbIkMatrixTest, SvdRebuildsWithOrthogonalFactors) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    CFbIkMatrix a, u, w, v;
    const int m = 7, n = 4;
    ASSERT_TRUE(a.Allocate(m, n, 4));
    for (int i = 0; i < m * n; ++i) *a.ElementPointer(i) = value(rng);
    ASSERT_TRUE(SvdDecompose(a, u, w, v));
    for (int k = 1; k < n; ++k) EXPECT_GE(w.Get(k - 1, 0), w.Get(k, 0));
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            float s = 0.0f;
            // V is not returned transposed, so its column k pairs with column k of U.
            for (int k = 0; k < n; ++k) s += u.Get(i, k) * w.Get(k, 0) * v.Get(j, k);
            EXPECT_NEAR(s, a.Get(i, j), 1e-4f);
        }
    for (int p = 0; p < n; ++p)
        for (int q = 0; q < n; ++q) {
            float uu = 0.0f, vv = 0.0f;
            // U's columns have 7 entries and V's have 4, hence the different loop bounds.
            for (int i = 0; i < m; ++i) uu += u.Get(i, p) * u.Get(i, q);
            for (int i = 0; i < n; ++i) vv += v.Get(i, p) * v.Get(i, q);
            EXPECT_NEAR(uu, p == q ? 1.0f : 0.0f, 1e-5f);
            EXPECT_NEAR(vv, p == q ? 1.0f : 0.0f, 1e-5f);
        }
    // A value that can never converge (a NaN entry) is reported, not passed on as a result.
    a.Set(2, 1, std::nanf(""));
    EXPECT_FALSE(SvdDecompose(a, u, w, v));
    EXPECT_FLOAT_EQ(Hypotenuse(3.0f, 4.0f), 5.0f);
    // Both lengths zero must give 0, not a division by zero.
    EXPECT_EQ(Hypotenuse(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(SignOf(-2.0f, 1.0f), 2.0f);
    // The second argument gives only the sign, and negative zero counts as positive.
    EXPECT_EQ(SignOf(2.0f, -0.0f), 2.0f);
    EXPECT_EQ(SignOf(2.0f, -1.0f), -2.0f);
}

TEST_F(FbIkMatrixTest, ReorderSortsValuesWithTheirColumns) {
    CFbIkSvd svd;
    svd.Init();
    // The sizes and factors are set by hand so that the sorting step runs without a decomposition.
    svd.m = 3;
    svd.n = 3;
    ASSERT_TRUE(svd.W.Allocate(3, 1, 4));
    ASSERT_TRUE(svd.U.Allocate(3, 3, 4));
    ASSERT_TRUE(svd.V.Allocate(3, 3, 4));
    const float values[3] = {1, 3, 2};
    for (int k = 0; k < 3; ++k) {
        svd.W.Set(k, 0, values[k]);
        for (int i = 0; i < 3; ++i) {
            // Each column carries its value: the one for 3 holds 30, 31, 32 in U and 300, 301, 302
            // in V, so a column left behind is seen at once.
            svd.U.Set(i, k, values[k] * 10 + float(i));
            svd.V.Set(i, k, values[k] * 100 + float(i));
        }
    }
    svd.Reorder();
    const float sorted[3] = {3, 2, 1};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(svd.W.Get(k, 0), sorted[k]);
        EXPECT_EQ(svd.U.Get(2, k), sorted[k] * 10 + 2);
        EXPECT_EQ(svd.V.Get(1, k), sorted[k] * 100 + 1);
    }
    svd.Release();
}

TEST_F(FbIkMatrixTest, StorageGoesBackToTheAllocatorItCameFrom) {
    alignas(16) static unsigned char other[1 << 16];
    CMemoryAllocator second;
    second.Initialize(other, sizeof(other), 4, 4, 24);
    {
        CFbIkMatrix m;
        ASSERT_TRUE(m.Allocate(4, 4, 4));
        // The allocator is swapped while m still holds a block of the first heap.
        FbIkSetWorkAllocator(&second);
        EXPECT_EQ(heap.CountUsedBlocks(), 1u);
    }
    // Freed into the first heap even though the second is installed now.
    EXPECT_EQ(heap.CountUsedBlocks(), 0u);
    EXPECT_EQ(second.CountUsedBlocks(), 0u);
    // The fixture's heap is installed again before the second one ends, so no later matrix draws
    // from a terminated allocator.
    FbIkSetWorkAllocator(&heap);
    second.Terminate();
}

}  // namespace
