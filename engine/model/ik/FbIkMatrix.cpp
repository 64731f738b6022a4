/*
 * Provides the dense float matrices and the linear solvers that the IK solve is built from.
 * Matrices are stored row by row in zero-filled blocks from the work allocator, and they keep
 * spare capacity so that they can be reshaped on each update without a new allocation. Products
 * pad their operands to whole blocks of eight, and the iterative solver pads its rows the same
 * way. The LU class factors a square matrix once and then solves, inverts or takes the determinant
 * from the stored factors, so a successful Decompose must come first. The damped pseudo-inverse
 * combines these pieces, while the SVD works on its own copies. Failures are reported as false,
 * not by exceptions.
 */
#include "engine/model/ik/FbIkMatrix.h"

#include <cmath>
#include <cstring>

#include "engine/core/MemoryAllocator.h"
#include "engine/model/ik/FbIkModule.h"
#include "platform/Assert.h"

namespace fzgl {

namespace {

constexpr uint32_t kFbIkMatrixTag = 18;
// Dot products run over whole blocks of this many floats, so their operands are padded with zeros
// to a multiple of it and no tail loop is needed.
constexpr int32_t kFbIkBlock = 8;
// This is itself a multiple of the block size, so a row of up to 512 columns still fits the stack
// vector in SolveSor after padding.
constexpr int32_t kFbIkSorMaxCols = 512;

// The owner is written only on success and is stored beside the block, so the block is later freed
// through the allocator it came from. The memory is zeroed, and Resize relies on that for the
// elements it adds.
float* FbIkAllocFloats(int64_t count, IMemoryAllocator** owner) {
    IMemoryAllocator* allocator = FbIkWorkAllocator();
    if (allocator == nullptr) return nullptr;
    void* block = allocator->AllocAligned(uint64_t(count) * sizeof(float), 16, S_ALLOC_INFO{kFbIkMatrixTag, 0, 0});
    if (block == nullptr) return nullptr;
    std::memset(block, 0, uint64_t(count) * sizeof(float));
    *owner = allocator;
    return static_cast<float*>(block);
}

// Rounds a non-negative value up to a multiple of k: with k = 8, 10 gives 17 / 8 * 8 = 16, and 16
// gives 23 / 8 * 8 = 16.
int32_t FbIkRoundUp(int32_t value, int32_t k) { return (value + k - 1) / k * k; }

// Sum of products over a length that is a multiple of 8: per block the two halves are
// multiplied lane by lane, added lane by lane, and the four lanes summed.
float FbIkBlockDot(const float* a, const float* b, int32_t length) {
    float sum = 0.0f;
    // Whole blocks are read whatever the length: a length of 10 would touch elements 0 to 15. Both
    // operands therefore need padding, and at least one must hold zeros there.
    for (int32_t k = 0; k < length; k += kFbIkBlock) {
        float lane[4];
        for (int l = 0; l < 4; ++l) lane[l] = a[k + l] * b[k + l] + a[k + 4 + l] * b[k + 4 + l];
        sum += (lane[0] + lane[1]) + (lane[2] + lane[3]);
    }
    return sum;
}

}  // namespace

// Leaves an empty matrix that Allocate, Resize or Reshape can fill again, and a second call does
// nothing more.
void CFbIkMatrix::Free() {
    if (m_data != nullptr) m_allocator->Free(m_data);
    m_data = nullptr;
    m_rows = m_cols = m_capacity = 0;
    m_allocator = nullptr;
}

// Clears just the current rows and columns; spare capacity behind them keeps its old values.
void CFbIkMatrix::SetZero() {
    if (m_data != nullptr) std::memset(m_data, 0, sizeof(float) * uint64_t(m_rows) * uint64_t(m_cols));
}

// Discards the old contents and yields a zeroed matrix with room for at least four floats. The new
// block is obtained before the old one is freed, so on failure the matrix is unchanged.
bool CFbIkMatrix::Allocate(int32_t rows, int32_t cols, int32_t minCapacity) {
    OVT_ASSERT(rows >= 0 && cols >= 0);
    int64_t capacity = minCapacity > 4 ? minCapacity : 4;
    // The product is formed in 64 bits, so a size that does not fit the 32-bit capacity is refused
    // instead of wrapping.
    if (int64_t(rows) * cols > capacity) capacity = int64_t(rows) * cols;
    if (capacity > INT32_MAX) return false;
    IMemoryAllocator* owner = nullptr;
    float* data = FbIkAllocFloats(capacity, &owner);
    if (data == nullptr) return false;
    if (m_data != nullptr) m_allocator->Free(m_data);
    m_data = data;
    m_allocator = owner;
    m_rows = rows;
    m_cols = cols;
    m_capacity = int32_t(capacity);
    return true;
}

// Keeps the values at their row and column positions and zeroes the elements that are added,
// unlike Reshape. On failure the matrix is unchanged.
bool CFbIkMatrix::Resize(int32_t rows, int32_t cols) {
    OVT_ASSERT(rows >= 0 && cols >= 0);
    if (m_data == nullptr) return Allocate(rows, cols, 4);
    const int64_t want = int64_t(rows) * cols;
    if (want > INT32_MAX) return false;
    // The column count is the row stride, so a change moves each row after the first: going from 3
    // to 4 columns, row 2 moves from offset 6 to offset 8. The overlapping part is copied row by
    // row into a fresh zeroed block.
    if (cols != m_cols) {
        const int64_t capacity = want > m_capacity ? want : m_capacity;
        IMemoryAllocator* owner = nullptr;
        float* data = FbIkAllocFloats(capacity, &owner);
        if (data == nullptr) return false;
        const int32_t keepRows = rows < m_rows ? rows : m_rows;
        const int32_t keepCols = cols < m_cols ? cols : m_cols;
        for (int32_t r = 0; r < keepRows; ++r)
            std::memcpy(data + int64_t(r) * cols, m_data + int64_t(r) * m_cols, sizeof(float) * uint64_t(keepCols));
        m_allocator->Free(m_data);
        m_data = data;
        m_allocator = owner;
        m_rows = rows;
        m_cols = cols;
        m_capacity = int32_t(capacity);
        return true;
    }
    // Dropping rows changes only the count; the block and its capacity stay for later growth.
    if (rows <= m_rows) {
        m_rows = rows;
        return true;
    }
    if (m_capacity < want) {
        IMemoryAllocator* owner = nullptr;
        float* data = FbIkAllocFloats(want, &owner);
        if (data == nullptr) return false;
        std::memcpy(data, m_data, sizeof(float) * uint64_t(m_rows) * uint64_t(m_cols));
        m_allocator->Free(m_data);
        m_data = data;
        m_allocator = owner;
        m_capacity = int32_t(want);
    } else {
        // The spare space may hold rows dropped earlier, so it is cleared before it becomes
        // visible. With 6 columns, growing from 2 to 4 rows clears elements 12 to 23.
        std::memset(m_data + int64_t(m_rows) * m_cols, 0, sizeof(float) * uint64_t(want - int64_t(m_rows) * m_cols));
    }
    m_rows = rows;
    return true;
}

// Sets the shape without preserving or clearing the values: after a reuse the elements are
// whatever the block held. Callers have to write each element afterwards, or use Resize when the
// contents matter.
bool CFbIkMatrix::Reshape(int32_t rows, int32_t cols) {
    if (m_rows == rows && m_cols == cols && m_data != nullptr) return true;
    if (m_data != nullptr && int64_t(rows) * cols <= m_capacity) {
        m_rows = rows;
        m_cols = cols;
        return true;
    }
    // Passing the present capacity keeps a replacement block from being smaller than the old one.
    return Allocate(rows, cols, m_capacity);
}

bool CFbIkMatrix::CopyFrom(const CFbIkMatrix& src) {
    if (&src == this) return true;
    if (!Reshape(src.m_rows, src.m_cols)) return false;
    // An empty source may have no block at all, so the copy is skipped for it.
    if (src.m_rows * src.m_cols > 0)
        std::memcpy(m_data, src.m_data, sizeof(float) * uint64_t(src.m_rows) * uint64_t(src.m_cols));
    return true;
}

// Copies src with its rows widened to a multiple of k and zeros in the added columns: a 3 by 10
// source with k = 8 becomes 3 by 16.
bool CFbIkMatrix::CopyPadded(const CFbIkMatrix& src, int32_t k) {
    OVT_ASSERT(k > 0);
    const int32_t padded = FbIkRoundUp(src.m_cols, k);
    // Padding in place would change the stride under the data being read, so the source is first
    // copied to a temporary.
    if (&src == this) {
        if (padded == m_cols) return true;
        CFbIkMatrix copy;
        if (!copy.CopyFrom(src)) return false;
        return CopyPadded(copy, k);
    }
    if (!Reshape(src.m_rows, padded)) return false;
    for (int32_t r = 0; r < src.m_rows; ++r) {
        float* row = m_data + int64_t(r) * padded;
        std::memcpy(row, src.m_data + int64_t(r) * src.m_cols, sizeof(float) * uint64_t(src.m_cols));
        // A reused destination may hold old values in the padding.
        for (int32_t c = src.m_cols; c < padded; ++c) row[c] = 0.0f;
    }
    return true;
}

// The source must be another matrix, because this one is reshaped and overwritten while the source
// is still being read.
bool CFbIkMatrix::TransposeFrom(const CFbIkMatrix& src) {
    OVT_ASSERT(&src != this);
    if (!Reshape(src.m_cols, src.m_rows)) return false;
    for (int32_t i = 0; i < m_rows; ++i)
        for (int32_t j = 0; j < m_cols; ++j) m_data[int64_t(i) * m_cols + j] = src.m_data[int64_t(j) * src.m_cols + i];
    return true;
}

// Each column of src becomes one contiguous padded row, which lets Product take a matrix element
// as the dot product of two rows.
bool CFbIkMatrix::TransposePadded(const CFbIkMatrix& src, int32_t k) {
    OVT_ASSERT(&src != this && k > 0);
    const int32_t padded = FbIkRoundUp(src.m_rows, k);
    if (!Reshape(src.m_cols, padded)) return false;
    for (int32_t i = 0; i < m_rows; ++i) {
        float* row = m_data + int64_t(i) * padded;
        for (int32_t j = 0; j < src.m_rows; ++j) row[j] = src.m_data[int64_t(j) * src.m_cols + i];
        for (int32_t j = src.m_rows; j < padded; ++j) row[j] = 0.0f;
    }
    return true;
}

// Forms a times b from a padded copy of a and a padded transpose of b. Passing temporaries lets
// their blocks be reused from call to call. They must differ from each other and from the output,
// since both are read while the output is written.
bool CFbIkMatrix::Product(const CFbIkMatrix& a, const CFbIkMatrix& b, CFbIkMatrix* tempA, CFbIkMatrix* tempB,
                          bool symmetric) {
    CFbIkMatrix& out = *this;
    if (a.Cols() != b.Rows()) return false;
    OVT_ASSERT(&out != &a && &out != &b);
    CFbIkMatrix localA, localB;
    CFbIkMatrix& ap = tempA != nullptr ? *tempA : localA;
    CFbIkMatrix& bt = tempB != nullptr ? *tempB : localB;
    if (!ap.CopyPadded(a, kFbIkBlock) || !bt.TransposePadded(b, kFbIkBlock)) return false;
    if (!out.Reshape(a.Rows(), b.Cols())) return false;
    const int32_t length = ap.Cols();
    const int32_t rows = a.Rows(), cols = b.Cols();
    for (int32_t i = 0; i < rows; ++i) {
        const float* ar = ap.RowPointer(i);
        // With symmetric set, only the diagonal and the upper triangle are computed and each value
        // is mirrored: 21 dot products instead of 36 for a 6 by 6 result. The caller must know
        // that the product is square and symmetric, as neither is checked here.
        for (int32_t j = symmetric ? i : 0; j < cols; ++j) {
            // An inner dimension of zero gives a zero element without touching any row pointer.
            const float value = length > 0 ? FbIkBlockDot(ar, bt.RowPointer(j), length) : 0.0f;
            out.Set(i, j, value);
            if (symmetric) out.Set(j, i, value);
        }
    }
    return true;
}

bool CFbIkMatrix::Multiply(const CFbIkMatrix& a, const CFbIkMatrix& b, CFbIkMatrix* tempA, CFbIkMatrix* tempB) {
    return Product(a, b, tempA, tempB, false);
}

bool CFbIkMatrix::MultiplySymmetric(const CFbIkMatrix& a, const CFbIkMatrix& b, CFbIkMatrix* tempA,
                                    CFbIkMatrix* tempB) {
    return Product(a, b, tempA, tempB, true);
}

// Divides row i by element i of the first column of v. When this matrix is a transposed Jacobian
// and v holds the DOF weights, the result is the inverse weight matrix times the transpose. The
// entries of v must not be zero.
bool CFbIkMatrix::DivideRows(const CFbIkMatrix& v) {
    if (v.m_rows != m_rows) return false;
    for (int32_t i = 0; i < m_rows; ++i) {
        const float inv = 1.0f / v.m_data[int64_t(i) * v.m_cols];
        float* row = m_data + int64_t(i) * m_cols;
        for (int32_t j = 0; j < m_cols; ++j) row[j] *= inv;
    }
    return true;
}

// Length of a column vector: the sum runs over the first m_rows floats, which form the column only
// when the matrix is one column wide.
float CFbIkMatrix::Norm() const {
    float sum = 0.0f;
    for (int32_t i = 0; i < m_rows; ++i) sum += m_data[i] * m_data[i];
    return std::sqrt(sum);
}

// Multiplies the packed rows starting at r0 by the column vector v and spreads the results back to
// their axes. With mask 5, row r0 goes to out[0], row r0 + 1 goes to out[2], and out[1] stays
// zero.
void CFbIkMatrix::RowDotMasked(int32_t r0, const CFbIkMatrix& v, uint8_t mask, float out[3]) const {
    out[0] = out[1] = out[2] = 0.0f;
    int32_t r = r0;
    for (int bit = 0; bit < 3; ++bit) {
        if ((mask & (1u << bit)) == 0) continue;
        const float* row = RowPointer(r);
        float sum = 0.0f;
        for (int32_t c = 0; c < m_cols; ++c) sum += row[c] * v.m_data[int64_t(c) * v.m_cols];
        out[bit] = sum;
        ++r;
    }
}

// Writes the components of u along the selected frame axes as consecutive rows of column c. Axes
// left out of the mask take no row, so the caller must reserve exactly as many rows as there are
// bits set among the lowest three.
void CFbIkMatrix::WriteProjectedColumn(int32_t r0, int32_t c, uint8_t mask, const Matrix44& frame, const Vector4& u) {
    int32_t r = r0;
    for (int bit = 0; bit < 3; ++bit) {
        if ((mask & (1u << bit)) == 0) continue;
        const float* axis = frame.m[bit];
        Set(r++, c, axis[0] * u.x + axis[1] * u.y + axis[2] * u.z);
    }
}

// Uses the same row packing as WriteProjectedColumn, but takes the x, y and z components directly
// instead of projecting onto a frame.
void CFbIkMatrix::WriteMaskedColumn(int32_t r0, int32_t c, uint8_t mask, const Vector4& u) {
    const float parts[3] = {u.x, u.y, u.z};
    int32_t r = r0;
    for (int bit = 0; bit < 3; ++bit)
        if ((mask & (1u << bit)) != 0) Set(r++, c, parts[bit]);
}

void CFbIkMatrix::SetColumn3(int32_t r, int32_t c, const Vector4& u) {
    Set(r, c, u.x);
    Set(r + 1, c, u.y);
    Set(r + 2, c, u.z);
}

CFbIkLuDecomposition::~CFbIkLuDecomposition() { FreeArrays(); }

// The scale factors lie in the same block as the pivots, so one free releases both.
void CFbIkLuDecomposition::FreeArrays() {
    if (m_pivot != nullptr) m_arrayAllocator->Free(m_pivot);
    m_pivot = nullptr;
    m_scale = nullptr;
    m_arrayCapacity = 0;
}

// Only grows, and does not carry old pivots over, so it has to run before a factorization is
// filled in. For n = 6 the pivots take slots 0 to 5 and the scales slots 6 to 11.
bool CFbIkLuDecomposition::Reserve(int32_t n) {
    const int32_t need = n > 4 ? n : 4;
    if (m_arrayCapacity >= need) return true;
    // Pivot indices and scale factors in one block.
    IMemoryAllocator* owner = nullptr;
    float* block = FbIkAllocFloats(int64_t(need) * 2, &owner);
    if (block == nullptr) return false;
    FreeArrays();
    m_arrayAllocator = owner;
    m_pivot = reinterpret_cast<int32_t*>(block);
    m_scale = block + need;
    m_arrayCapacity = need;
    return true;
}

// Factors a row-permuted copy of a into L and U, held in one matrix: the multipliers of L lie
// below the diagonal, its unit diagonal is implied, and U lies on and above it. Returns false for
// a matrix that is not square, a failed allocation or a row of zeros. The solving methods may be
// used only after it has returned true.
bool CFbIkLuDecomposition::Decompose(const CFbIkMatrix& a) {
    const int32_t n = a.Rows();
    if (a.Cols() != n) return false;
    if (!m_factors.CopyFrom(a) || !Reserve(n)) return false;
    m_n = n;
    m_source = &a;
    m_parity = 1.0f;
    float* const f = m_factors.Data();
    float* const s = m_scale;
    for (int32_t i = 0; i < n; ++i) {
        const float* row = f + int64_t(i) * n;
        float big = 0.0f;
        for (int32_t j = 0; j < n; ++j) big = std::fabs(row[j]) > big ? std::fabs(row[j]) : big;
        if (big == 0.0f) return false;
        // Scaling by the largest element of each row makes the pivot choice independent of how
        // large a row's numbers are. For rows (1, 1000) and (1, 1) the scaled first entries are
        // 0.001 and 1, so the second row becomes the pivot although both entries are 1.
        s[i] = 1.0f / big;
    }
    for (int32_t j = 0; j < n; ++j) {
        int32_t p = j;
        float best = -1.0f;
        for (int32_t i = j; i < n; ++i) {
            const float v = std::fabs(f[int64_t(i) * n + j]) * s[i];
            if (v > best) {
                best = v;
                p = i;
            }
        }
        float* const rj = f + int64_t(j) * n;
        if (p != j) {
            float* const rp = f + int64_t(p) * n;
            // The whole row is swapped, including multipliers already stored to the left, so that
            // L ends up in the final row order.
            for (int32_t k = 0; k < n; ++k) {
                const float t = rp[k];
                rp[k] = rj[k];
                rj[k] = t;
            }
            m_parity = -m_parity;
            // Row j is finished, so only the scale of the row moved down to p is still needed.
            s[p] = s[j];
        }
        m_pivot[j] = p;
        // A pivot of exactly zero is replaced by a tiny value so that the divisions here and in
        // the back substitution stay defined. A singular matrix can therefore still return true,
        // with very large solutions.
        if (rj[j] == 0.0f) rj[j] = 1.0e-20f;
        const float pivot = rj[j];
        for (int32_t i = j + 1; i < n; ++i) {
            // Rows i and j never overlap.
            float* __restrict ri = f + int64_t(i) * n;
            const float* __restrict pivotRow = rj;
            ri[j] = ri[j] / pivot;
            const float factor = ri[j];
            // Four independent columns a step, which the compiler turns into one vector
            // operation at the default optimisation (a loop of unknown length it leaves
            // scalar); each element still takes the same multiply and subtract.
            int32_t k = j + 1;
            for (; k + 4 <= n; k += 4) {
                float a[4], b[4];
                for (int32_t l = 0; l < 4; ++l) a[l] = ri[k + l];
                for (int32_t l = 0; l < 4; ++l) b[l] = pivotRow[k + l];
                for (int32_t l = 0; l < 4; ++l) a[l] -= factor * b[l];
                for (int32_t l = 0; l < 4; ++l) ri[k + l] = a[l];
            }
            for (; k < n; ++k) ri[k] -= factor * pivotRow[k];
        }
    }
    return true;
}

// Replaces the right-hand side x by the solution: forward substitution through L with the row
// swaps applied on the way, then back substitution through U. x must hold m_n contiguous floats.
void CFbIkLuDecomposition::SolveInPlace(float* x) const {
    const int32_t n = m_n;
    int32_t first = -1;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t p = m_pivot[i];
        float sum = x[p];
        x[p] = x[i];
        // Until the first non-zero right-hand element the sums are all zero, so they are skipped.
        // This saves work for the unit vectors passed by Inverse: without row swaps, the third
        // unit vector skips rows 0 and 1.
        if (first >= 0) {
            const float* row = m_factors.RowPointer(i);
            for (int32_t j = first; j < i; ++j) sum -= row[j] * x[j];
        } else if (sum != 0.0f) {
            first = i;
        }
        x[i] = sum;
    }
    for (int32_t i = n - 1; i >= 0; --i) {
        const float* row = m_factors.RowPointer(i);
        float sum = x[i];
        for (int32_t j = i + 1; j < n; ++j) sum -= row[j] * x[j];
        x[i] = sum / row[i];
    }
}

// Solves for the first column of b only and writes the first column of x. A separate b is left
// unchanged, and passing the same matrix twice solves in place.
bool CFbIkLuDecomposition::Solve(const CFbIkMatrix& b, CFbIkMatrix& x) const {
    if (b.Rows() != m_n || x.Rows() != m_n) return false;
    if (&x != &b) {
        for (int32_t i = 0; i < m_n; ++i) x.Set(i, 0, b.Get(i, 0));
    }
    if (x.Cols() == 1) {
        SolveInPlace(x.Data());
        return true;
    }
    // With more than one column the elements of x are not contiguous, so its first column is
    // gathered here for the solve and then written back.
    float column[512];
    if (m_n > 512) return false;
    for (int32_t i = 0; i < m_n; ++i) column[i] = x.Get(i, 0);
    SolveInPlace(column);
    for (int32_t i = 0; i < m_n; ++i) x.Set(i, 0, column[i]);
    return true;
}

// The product of U's diagonal, with the sign flipped once for each row swap counted in m_parity.
float CFbIkLuDecomposition::Determinant() const {
    float d = m_parity;
    for (int32_t i = 0; i < m_n; ++i) d *= m_factors.Get(i, i);
    return d;
}

// Each column is gathered completely before its result is written, so b and x may be the same
// matrix, as they are in the call from Inverse.
bool CFbIkLuDecomposition::SolveColumns(const CFbIkMatrix& b, CFbIkMatrix& x) const {
    if (b.Rows() != m_n || x.Rows() != m_n || b.Cols() != x.Cols()) return false;
    CFbIkMatrix column;
    if (!column.Allocate(m_n, 1, 4)) return false;
    for (int32_t j = 0; j < b.Cols(); ++j) {
        for (int32_t i = 0; i < m_n; ++i) column.Set(i, 0, b.Get(i, j));
        SolveInPlace(column.Data());
        for (int32_t i = 0; i < m_n; ++i) x.Set(i, j, column.Get(i, 0));
    }
    return true;
}

bool CFbIkLuDecomposition::Inverse(CFbIkMatrix& out) const {
    if (!out.Resize(m_n, m_n)) return false;
    out.SetZero();
    for (int32_t i = 0; i < m_n; ++i) out.Set(i, i, 1.0f);
    return SolveColumns(out, out);
}

// Runs ten sweeps of successive over-relaxation with factor 1.5 and tests no convergence, so true
// means only that the sizes and the scratch were usable. A warm start begins from the values in x,
// otherwise from zero.
bool SolveSor(const CFbIkMatrix& a, const CFbIkMatrix& b, CFbIkMatrix& x, bool warmStart, CFbIkMatrix* paddedScratch) {
    const int32_t n = a.Rows();
    if (a.Cols() > kFbIkSorMaxCols || b.Rows() < n || x.Rows() < a.Cols()) return false;
    CFbIkMatrix local;
    CFbIkMatrix& ap = paddedScratch != nullptr ? *paddedScratch : local;
    if (!ap.CopyPadded(a, kFbIkBlock)) return false;
    alignas(16) float xp[kFbIkSorMaxCols];
    const int32_t length = ap.Cols();
    for (int32_t i = 0; i < length; ++i) xp[i] = 0.0f;
    if (warmStart)
        for (int32_t i = 0; i < a.Cols(); ++i) xp[i] = x.Get(i, 0);
    for (int sweep = 0; sweep < 10; ++sweep) {
        for (int32_t i = 0; i < n; ++i) {
            const float diagonal = a.Get(i, i);
            // A zero diagonal has no relaxation step: the row is left alone.
            if (diagonal == 0.0f) continue;
            // The dot product includes the diagonal term, so r is the full residual, and it
            // already uses the elements updated earlier in this sweep. For the single equation 2x
            // = 4 starting at 0, r = 4 moves x to 3, then r = -2 moves it to 1.5, closing in on 2.
            const float r = b.Get(i, 0) - FbIkBlockDot(ap.RowPointer(i), xp, length);
            xp[i] += (1.0f / diagonal) * 1.5f * r;
        }
    }
    for (int32_t i = 0; i < a.Cols(); ++i) x.Set(i, 0, xp[i]);
    return true;
}

// The zero stored on failure also covers a matrix that is not square or an allocation that failed,
// so the return value has to be checked.
bool LuDeterminant(const CFbIkMatrix& a, float* out) {
    CFbIkLuDecomposition lu;
    if (!lu.Decompose(a)) {
        *out = 0.0f;
        return false;
    }
    *out = lu.Determinant();
    return true;
}

// The inverse is completed in a local matrix first, so out may be a itself, and it is not touched
// when the factorization fails.
bool LuInverse(CFbIkMatrix& out, const CFbIkMatrix& a) {
    CFbIkLuDecomposition lu;
    if (!lu.Decompose(a)) return false;
    CFbIkMatrix inverse;
    if (!lu.Inverse(inverse)) return false;
    return out.CopyFrom(inverse);
}

// Computes T times the inverse of (J T + d² I), where T is the transpose of J with its rows
// divided by the weights w, or the plain transpose when w is null. A heavier DOF thus receives
// less of the motion. The matrix inverted has one row per row of J, not per DOF.
bool DampedPseudoInverse(CFbIkMatrix& out, const CFbIkMatrix& j, const CFbIkMatrix* w, float lambda) {
    CFbIkMatrix t, a, inverse;
    if (!t.TransposeFrom(j)) return false;
    if (w != nullptr && !t.DivideRows(*w)) return false;
    if (!a.Multiply(j, t)) return false;
    if (lambda != 0.0f) {
        // The damping enters squared: a lambda of 2 gives d of about 0.318 and adds about 0.101 to
        // the diagonal. This keeps the matrix invertible when rows of J depend on each other, at
        // the price of a less exact result.
        const float d = lambda * 0.15915494f;
        for (int32_t i = 0; i < a.Rows(); ++i) a.Set(i, i, a.Get(i, i) + d * d);
    }
    if (!LuInverse(inverse, a)) return false;
    return out.Multiply(t, inverse);
}

float Hypotenuse(float a, float b) {
    const float fa = std::fabs(a), fb = std::fabs(b);
    if (fa > fb) {
        const float r = fb / fa;
        return fa * std::sqrt(1.0f + r * r);
    }
    // This point is reached only when |b| is at least |a|, so a zero b means both are zero, and 0
    // / 0 is avoided.
    if (b == 0.0f) return 0.0f;
    const float r = fa / fb;
    return fb * std::sqrt(1.0f + r * r);
}

// The magnitude of a with the sign of b, where zero counts as positive.
float SignOf(float a, float b) { return b < 0.0f ? -std::fabs(a) : std::fabs(a); }

void CFbIkSvd::Init() {
    U.Free();
    V.Free();
    W.Free();
    m = n = 0;
    threshold = 0.0f;
    converged = false;
}

void CFbIkSvd::Release() {
    W.Free();
    V.Free();
    U.Free();
}

// Factors a into U, the diagonal W and the transpose of V, with U the size of a, W an n by 1
// column and V n by n. Callers must check converged before using them.
void CFbIkSvd::Construct(const CFbIkMatrix& a) {
    m = a.Rows();
    n = a.Cols();
    eps = 1e-14f;
    converged = U.CopyFrom(a) && V.Allocate(n, n, 4) && W.Allocate(n, 1, 4);
    if (converged) converged = Decompose();
    // Sorting also runs when the iteration has failed, provided the three matrices have their
    // sizes. The threshold is taken afterwards because it is scaled by the first singular value,
    // which sorting makes the largest for sides up to 512.
    if (W.Rows() == n && V.Rows() == n && U.Rows() == m) {
        Reorder();
        threshold = n > 0 ? 0.5f * std::sqrt(float(m + n + 1)) * W.Get(0, 0) * eps : 0.0f;
    }
}

// Works in three stages: reflections reduce U to bidiagonal form, the reflections are accumulated
// into V and U, and shifted QR sweeps then drive the off-diagonal to zero. During this w holds the
// diagonal and rv the element above it in each column.
bool CFbIkSvd::Decompose() {
    CFbIkMatrix rvm;
    if (!rvm.Allocate(n, 1, 4)) return false;
    float* rv = rvm.Data();
    float* w = W.Data();
    CFbIkMatrix& u = U;
    CFbIkMatrix& v = V;
    float g = 0.0f, scale = 0.0f, anorm = 0.0f;
    int32_t l = 0;
    for (int32_t i = 0; i < n; ++i) {
        l = i + 1;
        // Stores the off-diagonal value left by the previous pass's row reflection. On the first
        // pass it is zero, so rv[0] stays zero.
        rv[i] = scale * g;
        g = 0.0f;
        float s = 0.0f;
        scale = 0.0f;
        if (i < m) {
            for (int32_t k = i; k < m; ++k) scale += std::fabs(u.Get(k, i));
            if (scale != 0.0f) {
                for (int32_t k = i; k < m; ++k) {
                    u.Set(k, i, u.Get(k, i) / scale);
                    s += u.Get(k, i) * u.Get(k, i);
                }
                const float f = u.Get(i, i);
                // Taking the sign opposite to f makes f - g add magnitudes instead of cancelling.
                // A column (3, 4) is scaled by 7, giving g = -5/7, and w[i] becomes -5, its length
                // with a sign.
                g = -SignOf(std::sqrt(s), f);
                const float h = f * g - s;
                u.Set(i, i, f - g);
                for (int32_t j = l; j < n; ++j) {
                    float sum = 0.0f;
                    for (int32_t k = i; k < m; ++k) sum += u.Get(k, i) * u.Get(k, j);
                    const float ff = sum / h;
                    for (int32_t k = i; k < m; ++k) u.Set(k, j, u.Get(k, j) + ff * u.Get(k, i));
                }
                for (int32_t k = i; k < m; ++k) u.Set(k, i, u.Get(k, i) * scale);
            }
        }
        w[i] = scale * g;
        g = 0.0f;
        s = 0.0f;
        scale = 0.0f;
        if (i < m && i != n - 1) {
            for (int32_t k = l; k < n; ++k) scale += std::fabs(u.Get(i, k));
            if (scale != 0.0f) {
                for (int32_t k = l; k < n; ++k) {
                    u.Set(i, k, u.Get(i, k) / scale);
                    s += u.Get(i, k) * u.Get(i, k);
                }
                const float f = u.Get(i, l);
                g = -SignOf(std::sqrt(s), f);
                const float h = f * g - s;
                u.Set(i, l, f - g);
                for (int32_t k = l; k < n; ++k) rv[k] = u.Get(i, k) / h;
                for (int32_t j = l; j < m; ++j) {
                    float sum = 0.0f;
                    for (int32_t k = l; k < n; ++k) sum += u.Get(j, k) * u.Get(i, k);
                    for (int32_t k = l; k < n; ++k) u.Set(j, k, u.Get(j, k) + sum * rv[k]);
                }
                for (int32_t k = l; k < n; ++k) u.Set(i, k, u.Get(i, k) * scale);
            }
        }
        const float an = std::fabs(w[i]) + std::fabs(rv[i]);
        anorm = an > anorm ? an : anorm;
    }
    // Accumulates the row reflections into V from the last to the first, so each one touches only
    // the trailing block built so far.
    for (int32_t i = n - 1; i >= 0; --i) {
        if (i < n - 1) {
            if (g != 0.0f) {
                // Dividing twice instead of by the product avoids underflow when both divisors are
                // small.
                for (int32_t j = l; j < n; ++j) v.Set(j, i, (u.Get(i, j) / u.Get(i, l)) / g);
                for (int32_t j = l; j < n; ++j) {
                    float s = 0.0f;
                    for (int32_t k = l; k < n; ++k) s += u.Get(i, k) * v.Get(k, j);
                    for (int32_t k = l; k < n; ++k) v.Set(k, j, v.Get(k, j) + s * v.Get(k, i));
                }
            }
            for (int32_t j = l; j < n; ++j) {
                v.Set(i, j, 0.0f);
                v.Set(j, i, 0.0f);
            }
        }
        v.Set(i, i, 1.0f);
        g = rv[i];
        l = i;
    }
    // Overwrites the reflection vectors stored in U with the accumulated left transformation,
    // again from last to first.
    for (int32_t i = (m < n ? m : n) - 1; i >= 0; --i) {
        l = i + 1;
        g = w[i];
        for (int32_t j = l; j < n; ++j) u.Set(i, j, 0.0f);
        if (g != 0.0f) {
            g = 1.0f / g;
            for (int32_t j = l; j < n; ++j) {
                float s = 0.0f;
                for (int32_t k = l; k < m; ++k) s += u.Get(k, i) * u.Get(k, j);
                const float f = (s / u.Get(i, i)) * g;
                for (int32_t k = i; k < m; ++k) u.Set(k, j, u.Get(k, j) + f * u.Get(k, i));
            }
            for (int32_t j = i; j < m; ++j) u.Set(j, i, u.Get(j, i) * g);
        } else {
            for (int32_t j = i; j < m; ++j) u.Set(j, i, 0.0f);
        }
        u.Set(i, i, u.Get(i, i) + 1.0f);
    }
    // Settles one singular value at a time from the last upwards. Up to 29 sweeps are made for
    // each, and if the value is still not isolated the decomposition reports failure.
    for (int32_t k = n - 1; k >= 0; --k) {
        for (int32_t its = 0; its < 30; ++its) {
            bool flag = true;
            int32_t nm = 0;
            // Searches upwards for the start of the block that ends at k. A negligible rv[l]
            // splits the matrix cleanly there, while a negligible w[l - 1] needs the cancellation
            // below first. Testing l == 0 first keeps the index nm = -1 from being used.
            for (l = k; l >= 0; --l) {
                nm = l - 1;
                if (l == 0 || std::fabs(rv[l]) <= eps * anorm) {
                    flag = false;
                    break;
                }
                if (std::fabs(w[nm]) <= eps * anorm) break;
            }
            if (flag) {
                // The diagonal element above the block is negligible, so rotations between column
                // nm and the block's columns remove rv[l], and U takes the same rotations.
                float c = 0.0f, s = 1.0f;
                for (int32_t i = l; i <= k; ++i) {
                    const float f = s * rv[i];
                    rv[i] = c * rv[i];
                    if (std::fabs(f) <= eps * anorm) break;
                    g = w[i];
                    float h = Hypotenuse(f, g);
                    w[i] = h;
                    h = 1.0f / h;
                    c = g * h;
                    s = -f * h;
                    for (int32_t j = 0; j < m; ++j) {
                        const float y = u.Get(j, nm), z = u.Get(j, i);
                        u.Set(j, nm, y * c + z * s);
                        u.Set(j, i, z * c - y * s);
                    }
                }
            }
            float z = w[k];
            // The block has shrunk to one element, so this value has converged. It is made
            // non-negative by flipping its column in V, which leaves the product unchanged.
            if (l == k) {
                if (z < 0.0f) {
                    w[k] = -z;
                    for (int32_t j = 0; j < n; ++j) v.Set(j, k, -v.Get(j, k));
                }
                break;
            }
            if (its == 29) return false;
            float x = w[l];
            nm = k - 1;
            float y = w[nm];
            g = rv[nm];
            float h = rv[k];
            // Derives the shift from the 2 by 2 corner at the bottom of the block, which speeds up
            // the convergence of w[k].
            float f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0f * h * y);
            g = Hypotenuse(f, 1.0f);
            f = ((x - z) * (x + z) + h * ((y / (f + SignOf(g, f))) - h)) / x;
            float c = 1.0f, s = 1.0f;
            // Moves the off-diagonal bulge down the block with pairs of rotations. The first of
            // each pair is applied to the columns of V and the second to those of U, so the
            // product of the three factors is preserved.
            for (int32_t j = l; j <= nm; ++j) {
                const int32_t i = j + 1;
                g = rv[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = Hypotenuse(f, h);
                rv[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                for (int32_t jj = 0; jj < n; ++jj) {
                    const float vx = v.Get(jj, j), vz = v.Get(jj, i);
                    v.Set(jj, j, vx * c + vz * s);
                    v.Set(jj, i, vz * c - vx * s);
                }
                z = Hypotenuse(f, h);
                w[j] = z;
                // With z zero there is nothing to normalise, so the previous c and s stay in use.
                if (z != 0.0f) {
                    z = 1.0f / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                for (int32_t jj = 0; jj < m; ++jj) {
                    const float uy = u.Get(jj, j), uz = u.Get(jj, i);
                    u.Set(jj, j, uy * c + uz * s);
                    u.Set(jj, i, uz * c - uy * s);
                }
            }
            rv[l] = 0.0f;
            rv[k] = f;
            w[k] = x;
        }
    }
    return true;
}

// Shell sorts the singular values in descending order and moves the matching columns of U and V
// along with them.
void CFbIkSvd::Reorder() {
    float* w = W.Data();
    int32_t inc = 1;
    do {
        // Builds the gaps 4, 13, 40 and so on until one exceeds n. For n = 10 this stops at 13,
        // and the passes below use gaps 4 and 1.
        inc = inc * 3 + 1;
    } while (inc <= n);
    do {
        inc /= 3;
        for (int32_t i = inc; i < n; ++i) {
            const float sw = w[i];
            float su[512], sv[512];
            if (m > 512 || n > 512) return;
            for (int32_t k = 0; k < m; ++k) su[k] = U.Get(k, i);
            for (int32_t k = 0; k < n; ++k) sv[k] = V.Get(k, i);
            int32_t j = i;
            while (w[j - inc] < sw) {
                w[j] = w[j - inc];
                for (int32_t k = 0; k < m; ++k) U.Set(k, j, U.Get(k, j - inc));
                for (int32_t k = 0; k < n; ++k) V.Set(k, j, V.Get(k, j - inc));
                j -= inc;
                if (j < inc) break;
            }
            w[j] = sw;
            for (int32_t k = 0; k < m; ++k) U.Set(k, j, su[k]);
            for (int32_t k = 0; k < n; ++k) V.Set(k, j, sv[k]);
        }
    } while (inc > 1);
    for (int32_t k = 0; k < n; ++k) {
        int32_t negative = 0;
        for (int32_t i = 0; i < m; ++i) negative += U.Get(i, k) < 0.0f ? 1 : 0;
        for (int32_t j = 0; j < n; ++j) negative += V.Get(j, k) < 0.0f ? 1 : 0;
        // Flipping a column in both U and V leaves the product unchanged, so the choice with fewer
        // negative entries is taken. For m = n = 3 a flip needs at least four negatives among the
        // six.
        if (negative > (m + n) / 2) {
            for (int32_t i = 0; i < m; ++i) U.Set(i, k, -U.Get(i, k));
            for (int32_t j = 0; j < n; ++j) V.Set(j, k, -V.Get(j, k));
        }
    }
}

// The outputs are written only after convergence. The work is done on copies, so a may also be one
// of the outputs.
bool SvdDecompose(const CFbIkMatrix& a, CFbIkMatrix& u, CFbIkMatrix& w, CFbIkMatrix& v) {
    CFbIkSvd svd;
    svd.Init();
    svd.Construct(a);
    const bool ok = svd.converged && u.CopyFrom(svd.U) && w.CopyFrom(svd.W) && v.CopyFrom(svd.V);
    svd.Release();
    return ok;
}

}  // namespace fzgl
