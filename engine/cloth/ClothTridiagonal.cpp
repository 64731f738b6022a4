#include "engine/cloth/ClothTridiagonal.h"

namespace fzgl {

// One reciprocal per row, multiplied; both loops unrolled by four with the same
// operation order as the plain loop, so the results agree bit for bit.
void SolveTridiagonal(S_CLOTH_TRIDIAGONAL_ROW* rows, std::uint32_t count) {
    const float m0 = 1.0f / rows[0].diagonal;
    rows[0].upper *= m0;
    rows[0].rhs *= m0;
    const auto sweep = [rows](std::uint32_t i) {
        S_CLOTH_TRIDIAGONAL_ROW& r = rows[i];
        const S_CLOTH_TRIDIAGONAL_ROW& p = rows[i - 1];
        const float m = 1.0f / (r.diagonal - r.lower * p.upper);
        r.upper *= m;
        r.rhs = (r.rhs - r.lower * p.rhs) * m;
    };
    std::uint32_t i = 1;
    for (; i + 4 <= count; i += 4) {
        sweep(i);
        sweep(i + 1);
        sweep(i + 2);
        sweep(i + 3);
    }
    for (; i < count; ++i) sweep(i);
    const auto back = [rows](std::uint32_t k) { rows[k].rhs -= rows[k].upper * rows[k + 1].rhs; };
    std::int64_t k = static_cast<std::int64_t>(count) - 2;
    for (; k >= 3; k -= 4) {
        back(static_cast<std::uint32_t>(k));
        back(static_cast<std::uint32_t>(k - 1));
        back(static_cast<std::uint32_t>(k - 2));
        back(static_cast<std::uint32_t>(k - 3));
    }
    for (; k >= 0; --k) back(static_cast<std::uint32_t>(k));
}

} // namespace fzgl
