#pragma once
// Binding a primitive's matrix palette to the bone-matrix constant of a draw: the palette
// of a mesh bound to one joint is found through the mesh's joint reference in the
// owner's (or its external skeleton's) palette tables, and any palette is bound as rows
// of four floats to constant 13, widening a pending upload from row 0.
#include "engine/math/MathTypes.h"

#include <cstdint>

namespace fzgl {

class CShaderConstantSet;
struct S_MODEL_MESH;

// One joint's palette: rowCount rows of four floats.
struct S_JOINT_PALETTE_ENTRY {
    std::uint32_t rowCount = 0;
    const Vector4* rows = nullptr;
};

// A model's two palette tables: joint numbers below 10000 address the first, numbers
// from 10000 up the second.
struct S_JOINT_PALETTE_TABLES {
    const S_JOINT_PALETTE_ENTRY* first = nullptr;
    std::uint32_t firstCount = 0;
    const S_JOINT_PALETTE_ENTRY* second = nullptr;
    std::uint32_t secondCount = 0;
};

constexpr std::uint32_t kBoneMatrixConstant = 13;
constexpr std::uint16_t kExternalJointBit = 0x8000;
constexpr std::uint32_t kSecondJointTable = 10000;

// The palette a joint reference names: bit 15 the external skeleton's tables (the own
// ones when there is no external skeleton), bits 0-14 the joint number. Null when the
// tables or the entry do not exist: the number comes from model data.
const S_JOINT_PALETTE_ENTRY* FindJointPalette(const S_JOINT_PALETTE_TABLES* own,
                                              const S_JOINT_PALETTE_TABLES* external, std::uint16_t jointReference);

// Binds count rows at `rows` to the bone-matrix constant. When the set holds that
// constant its pending range becomes {0, max(old end, count)} and it is marked dirty.
// False when nothing was bound (no set, no such constant, or the bind refused).
bool BindBoneMatrices(CShaderConstantSet* set, std::uint32_t count, const Vector4* rows);

// The palette of a mesh bound to one joint (its joint reference) bound as the bone
// matrices. False, and nothing bound, when no palette exists for the reference.
bool BindPrimitiveJointPalette(const S_JOINT_PALETTE_TABLES* own, const S_JOINT_PALETTE_TABLES* external,
                               CShaderConstantSet* set, const S_MODEL_MESH& mesh);

} // namespace fzgl
