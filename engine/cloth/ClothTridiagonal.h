#pragma once
// In-place solve of a tridiagonal system: forward sweep, then back substitution
// (elimination without pivoting). The chain solvers build diagonally dominant rows,
// so a zero pivot does not arise from valid chains and nothing is checked.
#include <cstdint>

namespace fzgl {

struct S_CLOTH_TRIDIAGONAL_ROW {
    float lower;    // coefficient of the previous unknown (never read in row 0)
    float diagonal;
    float upper;    // coefficient of the next unknown (never read in the last row)
    float rhs;      // the right-hand side in, the unknown's value out
};
static_assert(sizeof(S_CLOTH_TRIDIAGONAL_ROW) == 16);

// count >= 1. `upper` is overwritten by the sweep's modified coefficients; `diagonal`
// and `lower` are left alone.
void SolveTridiagonal(S_CLOTH_TRIDIAGONAL_ROW* rows, std::uint32_t count);

} // namespace fzgl
