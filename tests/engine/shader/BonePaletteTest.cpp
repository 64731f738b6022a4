#include "engine/shader/BonePalette.h"
#include "engine/shader/ShaderConstantSet.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;

TEST(BonePalette, CommitBindsTheMatricesAndWidensTheDirtyRegistersOfAnAttachedSet) {
    struct Case {
        bool attached;
        std::uint16_t first, count;           // dirty before
        std::uint32_t commitFirst, commitCount;
        std::uint16_t afterFirst, afterCount;
    };
    const Case cases[] = {
        {true, 3, 0, 2, 3, 3, 12},   // registers 3 to 14
        {true, 0, 0, 0, 1, 0, 3},    // one matrix: three registers
        {true, 10, 5, 1, 1, 3, 12},  // 3 .. 14 joins 10 .. 14
        {true, 0, 30, 2, 1, 0, 30},  // already inside
        {false, 3, 0, 2, 3, 3, 0},   // detached: only the binding
    };
    for (const Case& c : cases) {
        CShaderConstantSet set;
        ASSERT_EQ(set.AddConstant(0x10000000u, 16, false), 0);
        int owner = 0;
        set.m_attached = c.attached ? &owner : nullptr;
        set.m_dirtyFirst = c.first;
        set.m_dirtyCount = c.count;
        S_BONE_PALETTE_BLOCK block{};
        S_SKINNING_PALETTE palette{&set, &block};
        CommitBonePalette(palette, c.commitFirst, c.commitCount);
        EXPECT_EQ(set.m_constants[0].bindMode, CShaderConstantSet::kBindExternal);
        EXPECT_EQ(set.m_constants[0].memory, block.matrices);
        EXPECT_EQ(set.m_constants[0].count, 384u) << "6,144 bytes of float4";
        EXPECT_EQ(set.m_dirtyFlags, c.attached ? 1u : 0u);
        EXPECT_EQ(set.m_dirtyFirst, c.afterFirst) << c.commitFirst << "+" << c.commitCount;
        EXPECT_EQ(set.m_dirtyCount, c.afterCount) << c.commitFirst << "+" << c.commitCount;
    }
}

TEST(BonePalette, BindingRefusesResourcesAndConstantsBeyondTheSet) {
    CShaderConstantSet set;
    set.AddConstant(1, 16, false);
    set.AddConstant(2, 16, true);
    float memory[8] = {};
    EXPECT_TRUE(set.BindExternal(0, memory, 40));
    EXPECT_EQ(set.m_constants[0].count, 2u) << "whole elements only";
    EXPECT_FALSE(set.BindExternal(1, memory, 32));
    EXPECT_EQ(set.m_constants[1].bindMode, 0u);
    EXPECT_FALSE(set.BindExternal(2, memory, 32));
}

TEST(BonePalette, AMatrixGoesInAsItsFirstThreeColumns) {
    CShaderConstantSet set;
    S_BONE_PALETTE_BLOCK block{};
    S_SKINNING_PALETTE palette{&set, &block};
    Matrix44 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = static_cast<float>(10 * r + c);
    SetBonePaletteMatrix(palette, 2, m);
    const float expected[12] = {0, 10, 20, 30, 1, 11, 21, 31, 2, 12, 22, 32};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(block.matrices[24 + i], expected[i]) << i;
    for (int i = 0; i < 24; ++i) EXPECT_EQ(block.matrices[i], 0.0f) << "entries 0 and 1 untouched";
    EXPECT_EQ(block.matrices[36], 0.0f);
}

} // namespace
