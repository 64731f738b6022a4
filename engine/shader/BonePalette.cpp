#include "engine/shader/BonePalette.h"

#include "engine/shader/ShaderConstantSet.h"

#include <algorithm>

namespace fzgl {

void CommitBonePalette(S_SKINNING_PALETTE& palette, std::uint32_t first, std::uint32_t count) {
    CShaderConstantSet* set = palette.constants;
    set->BindExternal(0, palette.block->matrices, kBonePaletteBytes);
    if (!set->m_attached) return;
    set->m_dirtyFlags |= 1u;
    const std::uint16_t oldFirst = set->m_dirtyFirst;
    const std::uint16_t oldEnd = static_cast<std::uint16_t>(oldFirst + set->m_dirtyCount);
    const auto newFirst = static_cast<std::uint16_t>(std::min<std::uint32_t>(oldFirst, 3u * first));
    const auto newEnd = static_cast<std::uint16_t>(std::max<std::uint32_t>(oldEnd, 3u * (first + count)));
    set->m_dirtyFirst = newFirst;
    set->m_dirtyCount = static_cast<std::uint16_t>(newEnd - newFirst);
}

void SetBonePaletteMatrix(S_SKINNING_PALETTE& palette, std::uint32_t index, const Matrix44& matrix) {
    float* rows = palette.block->matrices + 12u * index;
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 4; ++row) rows[4 * column + row] = matrix.m[row][column];
    }
}

} // namespace fzgl
