/*
 * Feeds bone matrices to the vertex stage: entries are written transposed into the palette block,
 * then a commit binds that memory and marks the touched registers.
 */
#include "engine/shader/BonePalette.h"

#include "engine/shader/ShaderConstantSet.h"

#include <algorithm>

namespace fzgl {

void CommitBonePalette(S_SKINNING_PALETTE& palette, std::uint32_t first, std::uint32_t count) {
    CShaderConstantSet* set = palette.constants;
    if (!set || set->GetConstantCount() == 0) return;
    set->BindExternal(0, palette.block->matrices, kBonePaletteBytes);
    set->MarkDirty(0);
    // Counted in registers: first 2 and count 4 give 12 registers from 6.
    set->WidenDirty(0, 3u * first, 3u * count);
}

void SetBonePaletteMatrix(S_SKINNING_PALETTE& palette, std::uint32_t index, const Matrix44& matrix) {
    float* rows = palette.block->matrices + 12u * index;
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 4; ++row) rows[4 * column + row] = matrix.m[row][column];
    }
}

} // namespace fzgl
