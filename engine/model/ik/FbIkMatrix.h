#pragma once
// The row-major single-precision matrix of the IK solvers and its dense decompositions.
// Storage is 16-byte aligned, comes from the IK work allocator and only grows, so a
// Jacobian cleared and refilled every frame keeps its block. Failures (no storage,
// shapes that do not fit) answer false and leave the destination as it was.
#include <cstdint>

#include "engine/math/MathTypes.h"

namespace fzgl {

class IMemoryAllocator;

class CFbIkMatrix {
public:
    CFbIkMatrix() = default;
    ~CFbIkMatrix() { Free(); }
    CFbIkMatrix(const CFbIkMatrix&) = delete;
    CFbIkMatrix& operator=(const CFbIkMatrix&) = delete;

    // Fresh zeroed storage of max(minCapacity, 4, rows x cols) floats.
    bool Allocate(int32_t rows, int32_t cols, int32_t minCapacity);
    bool Resize(int32_t rows, int32_t cols);
    bool CopyFrom(const CFbIkMatrix& src);
    // Columns raised to the next multiple of k; the added columns of a fresh destination are zero.
    bool CopyPadded(const CFbIkMatrix& src, int32_t k);
    bool TransposeFrom(const CFbIkMatrix& src);
    bool TransposePadded(const CFbIkMatrix& src, int32_t k);
    // this = a x b. The optional pair holds the padded operands between calls, so
    // that a caller multiplying every frame allocates nothing.
    bool Multiply(const CFbIkMatrix& a, const CFbIkMatrix& b, CFbIkMatrix* tempA = nullptr, CFbIkMatrix* tempB = nullptr);
    // For a product known to be symmetric: the upper triangle is computed and mirrored.
    bool MultiplySymmetric(const CFbIkMatrix& a, const CFbIkMatrix& b, CFbIkMatrix* tempA = nullptr,
                           CFbIkMatrix* tempB = nullptr);
    bool DivideRows(const CFbIkMatrix& v);
    float Norm() const;
    // out[bit] = row r . v for each set bit of mask's bits 0-2, r from r0 advancing per bit.
    void RowDotMasked(int32_t r0, const CFbIkMatrix& v, uint8_t mask, float out[3]) const;
    void WriteProjectedColumn(int32_t r0, int32_t c, uint8_t mask, const Matrix44& frame, const Vector4& u);
    void WriteMaskedColumn(int32_t r0, int32_t c, uint8_t mask, const Vector4& u);
    void SetColumn3(int32_t r, int32_t c, const Vector4& u);
    void Set(int32_t r, int32_t c, float value) { m_data[r * m_cols + c] = value; }
    float Get(int32_t r, int32_t c) const { return m_data[r * m_cols + c]; }
    float* RowPointer(int32_t r) { return m_data + r * m_cols; }
    const float* RowPointer(int32_t r) const { return m_data + r * m_cols; }
    float* ElementPointer(int32_t i) { return m_data + i; }
    float* Data() { return m_data; }
    const float* Data() const { return m_data; }
    void SetZero();
    void Free();

    int32_t Rows() const { return m_rows; }
    int32_t Cols() const { return m_cols; }
    int32_t Capacity() const { return m_capacity; }

private:
    // For destinations written whole: a new shape within the capacity keeps the storage
    // (entries undefined), so products whose row count changes between frames allocate
    // only when they outgrow it.
    bool Reshape(int32_t rows, int32_t cols);
    bool Product(const CFbIkMatrix& a, const CFbIkMatrix& b, CFbIkMatrix* tempA, CFbIkMatrix* tempB, bool symmetric);

    float* m_data = nullptr;
    int32_t m_rows = 0;
    int32_t m_cols = 0;
    int32_t m_capacity = 0;
    IMemoryAllocator* m_allocator = nullptr;
};

// Gaussian elimination with implicitly scaled partial pivoting. The record keeps its
// storage between decompositions, so a solver that owns one allocates only when n grows.
class CFbIkLuDecomposition {
public:
    CFbIkLuDecomposition() = default;
    ~CFbIkLuDecomposition();
    CFbIkLuDecomposition(const CFbIkLuDecomposition&) = delete;
    CFbIkLuDecomposition& operator=(const CFbIkLuDecomposition&) = delete;

    // False for a matrix with an all-zero row, a non-square one, or no storage; a zero
    // pivot met during elimination becomes 1e-20.
    bool Decompose(const CFbIkMatrix& a);
    // x = A^-1 b; false when b or x has not n rows. x may be b.
    bool Solve(const CFbIkMatrix& b, CFbIkMatrix& x) const;
    // In place on n floats.
    void SolveInPlace(float* x) const;
    float Determinant() const;
    bool Inverse(CFbIkMatrix& out) const;
    bool SolveColumns(const CFbIkMatrix& b, CFbIkMatrix& x) const;
    int32_t Size() const { return m_n; }
    const CFbIkMatrix& Factors() const { return m_factors; }

private:
    bool Reserve(int32_t n);
    void FreeArrays();

    int32_t m_n = 0;
    CFbIkMatrix m_factors;
    int32_t* m_pivot = nullptr;
    float* m_scale = nullptr;
    int32_t m_arrayCapacity = 0;
    IMemoryAllocator* m_arrayAllocator = nullptr;
    float m_parity = 1.0f;
    const CFbIkMatrix* m_source = nullptr;
};

// Successive over-relaxation: exactly 10 sweeps at 1.5, rows with a zero diagonal left
// alone. False when the padded copy cannot be had or A has more than 512 columns (the
// solution vector lives on the stack).
bool SolveSor(const CFbIkMatrix& a, const CFbIkMatrix& b, CFbIkMatrix& x, bool warmStart,
              CFbIkMatrix* paddedScratch = nullptr);
bool LuDeterminant(const CFbIkMatrix& a, float* out);
bool LuInverse(CFbIkMatrix& out, const CFbIkMatrix& a);
// out = W^-1 J^T (J W^-1 J^T + (lambda / 2 pi)^2 I)^-1; w may be null.
bool DampedPseudoInverse(CFbIkMatrix& out, const CFbIkMatrix& j, const CFbIkMatrix* w, float lambda);

float Hypotenuse(float a, float b);
float SignOf(float a, float b);

// Singular value decomposition A = U diag(W) V^T of an m x n matrix (m >= n expected).
class CFbIkSvd {
public:
    void Init();
    void Construct(const CFbIkMatrix& a);
    bool Decompose();
    void Reorder();
    void Release();

    int32_t m = 0;
    int32_t n = 0;
    CFbIkMatrix U;
    CFbIkMatrix V;
    CFbIkMatrix W;
    float eps = 1e-14f;
    float threshold = 0.0f;
    bool converged = false;
};

// False when a value did not converge within 30 iterations or storage failed.
bool SvdDecompose(const CFbIkMatrix& a, CFbIkMatrix& u, CFbIkMatrix& w, CFbIkMatrix& v);

}  // namespace fzgl
