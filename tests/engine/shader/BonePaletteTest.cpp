/*
 * Exercises the two steps of a bone palette: storing a matrix in the CPU-side block, and
 * committing a run of matrices to a shader constant slot. Each matrix takes three float4
 * registers, so entry n starts at register 3n and at float 12n of the block. A commit makes the
 * slot point at the block and widens its dirty range to cover the registers of the run. Without a
 * constant set the commit leaves the slot as it was.
 */
#include "engine/shader/BonePalette.h"
#include "engine/shader/ShaderConstantSet.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;

const S_SHADER_CONSTANT_DESC kPaletteDesc[1] = {{"vBones", 1, kShaderFloat4, 384, 0}};
const CShaderConstantTable kPaletteTable{nullptr, 0, 1, kPaletteDesc};

TEST(BonePalette, CommitBindsTheMatricesAndWidensTheDirtyRegisters) {
    struct Case {
        bool withSet;
        // A count of 0 does not cancel dirtyFirst. In the first case matrices 2 to 4 cover
        // registers 6 to 14, yet the range afterwards starts at 3, because the old start still
        // takes part in the merge.
        std::uint16_t first, count;           // dirty before
        std::uint32_t commitFirst, commitCount;
        std::uint16_t afterFirst, afterCount;
    };
    const Case cases[] = {
        {true, 3, 0, 2, 3, 3, 12},   // registers 3 to 14
        {true, 0, 0, 0, 1, 0, 3},    // one matrix: three registers
        {true, 10, 5, 1, 1, 3, 12},  // 3 .. 14 joins 10 .. 14
        {true, 0, 30, 2, 1, 0, 30},  // already inside
        {false, 3, 0, 2, 3, 3, 0},   // no set: nothing happens
    };
    for (const Case& c : cases) {
        alignas(16) std::uint8_t storage[ShaderConstantSetBytes(1)];
        CShaderConstantSet* set = CShaderConstantSet::Attach(storage, &kPaletteTable);
        S_SHADER_CONSTANT_SLOT* slot = set->Slot(0);
        slot->dirtyFirst = c.first;
        slot->dirtyCount = c.count;
        S_BONE_PALETTE_BLOCK block{};
        S_SKINNING_PALETTE palette{c.withSet ? set : nullptr, &block};
        CommitBonePalette(palette, c.commitFirst, c.commitCount);
        EXPECT_EQ(slot->storage, c.withSet ? kStorageExternal : kStorageUnbound);
        EXPECT_EQ(slot->value.bound.pointer, c.withSet ? block.matrices : nullptr);
        EXPECT_EQ(slot->count, 384u) << "6,144 bytes of float4";
        EXPECT_EQ(set->m_dirtyMask, c.withSet ? 1u : 0u);
        EXPECT_EQ(slot->dirtyFirst, c.afterFirst) << c.commitFirst << "+" << c.commitCount;
        EXPECT_EQ(slot->dirtyCount, c.afterCount) << c.commitFirst << "+" << c.commitCount;
    }
}

TEST(BonePalette, AMatrixGoesInAsItsFirstThreeColumns) {
    S_BONE_PALETTE_BLOCK block{};
    S_SKINNING_PALETTE palette{nullptr, &block};
    Matrix44 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = static_cast<float>(10 * r + c);
    SetBonePaletteMatrix(palette, 2, m);
    // With m[r][c] = 10r + c, the first column reads 0, 10, 20, 30 and fills one register. The
    // fourth column is dropped, and entry 2 begins at float 2 x 12 = 24.
    const float expected[12] = {0, 10, 20, 30, 1, 11, 21, 31, 2, 12, 22, 32};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(block.matrices[24 + i], expected[i]) << i;
    for (int i = 0; i < 24; ++i) EXPECT_EQ(block.matrices[i], 0.0f) << "entries 0 and 1 untouched";
    EXPECT_EQ(block.matrices[36], 0.0f);
}

} // namespace
