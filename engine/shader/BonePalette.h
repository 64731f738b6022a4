#pragma once
// The skinning palette of a shader: 128 bone matrices of three float4 rows behind a
// small header, fed to the vertex stage as constant 0 of the palette's constant set.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

class CShaderConstantSet;

constexpr std::uint32_t kBonePaletteMatrices = 128;
constexpr std::uint32_t kBonePaletteBytes = kBonePaletteMatrices * 48;

struct S_BONE_PALETTE_BLOCK {
    std::uint32_t header[4];
    float matrices[kBonePaletteMatrices * 12];
};
static_assert(sizeof(S_BONE_PALETTE_BLOCK) == 16 + kBonePaletteBytes);

struct S_SKINNING_PALETTE {
    CShaderConstantSet* constants;
    S_BONE_PALETTE_BLOCK* block;
};

// Binds the matrix area as constant 0 and, when the palette has a set, marks the
// registers of matrices first .. first + count - 1 (three each) dirty, widening the
// range already dirty.
void CommitBonePalette(S_SKINNING_PALETTE& palette, std::uint32_t first, std::uint32_t count);
// Writes the matrix's first three columns as the three rows of palette entry `index`.
void SetBonePaletteMatrix(S_SKINNING_PALETTE& palette, std::uint32_t index, const Matrix44& matrix);

} // namespace fzgl
