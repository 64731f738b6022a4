/*
 * Checks how the register bindings of several shader programs merge into one table that keeps an
 * address and a count for each constant in each stage. RegisterRig builds three constant sets and
 * a table over them, and Vertex and Pixel make the binding records the tests merge. A record lists
 * its bindings in the order global, masked, own, leaving out constants of the other stage and
 * those the mask drops. Reset has to come before merging, since a new table starts unfixed.
 */
#include "engine/core/MemoryHeap.h"
#include "engine/shader/ShaderRegisterTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace fzgl;

// The second field says which stages use a constant: 1 vertex, 2 pixel, 3 both. That is why vEye
// appears in both kinds of record.
const S_SHADER_CONSTANT_DESC kGlobalDesc[] = {{"mView", 1, kShaderMatrix, 0, 0}, {"vEye", 3, kShaderFloat4, 0, 0}};
const S_SHADER_CONSTANT_DESC kMaskedDesc[] = {
    {"vG0", 1, kShaderFloat4, 0, 0}, {"vG1", 1, kShaderFloat4, 0, 0}, {"vG2", 2, kShaderFloat4, 0, 0}};
const S_SHADER_CONSTANT_DESC kOwnDesc[] = {{"litPos", 2, kShaderFloat4, 8, 0}, {"fX", 1, kShaderFloat, 0, 0}};
const CShaderConstantTable kGlobal{nullptr, 0, 2, kGlobalDesc};
const CShaderConstantTable kMasked{nullptr, 0, 3, kMaskedDesc};
const CShaderConstantTable kOwn{nullptr, 0, 2, kOwnDesc};

// Merging is given only the address of head, so the bindings must follow it directly. Four is the
// longest list used, the vertex one.
struct RegRecord {
    S_SHADER_PROGRAM_RECORD head{};
    S_SHADER_REGISTER_BINDING bindings[4]{};
};

struct RegisterRig {
    alignas(16) std::uint8_t global[ShaderConstantSetBytes(2)];
    alignas(16) std::uint8_t masked[ShaderConstantSetBytes(3)];
    alignas(16) std::uint8_t own[ShaderConstantSetBytes(2)];
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(1 << 16);
    CMemoryAllocator heap;
    S_REGISTER_TABLE_BUILD build{};
    CShaderRegisterTable* table = nullptr;
    RegisterRig() {
        heap.Initialize(memory.data(), memory.size(), 4, 4, 16);
        build.globalSets[0] = CShaderConstantSet::Attach(global, &kGlobal);
        build.maskedSet = CShaderConstantSet::Attach(masked, &kMasked);
        build.ownSet = CShaderConstantSet::Attach(own, &kOwn);
        build.mask = 0x5; // vG0 (vertex) and vG2 (pixel)
        // The sets and the mask must be in place first, because they decide the entries. Mask 0x5
        // has bit 1 clear, so vG1 gets none.
        table = CShaderRegisterTable::CreateForSets(build, &heap);
        CShaderRegisterTable::BeginBuildFromSets(&build);
    }
    ~RegisterRig() {
        // Runs before the members are destroyed, so the heap and its memory are still there for
        // the table.
        if (table) table->Release();
    }
};

// Vertex bindings: mView, vEye, vG0, fX; pixel: vEye, vG2, litPos.
RegRecord Vertex(std::uint32_t fxAddress, std::uint32_t eyeAddress = 0x140) {
    // The default addresses leave no overlap: mView covers 0x100 to 0x13F, vEye starts at 0x140
    // and vG0 at 0x150.
    RegRecord r;
    r.head.bindingCount = 4;
    r.bindings[0] = {0x10000100u, 0x100, 1, 0};
    r.bindings[1] = {0x10000000u | eyeAddress, eyeAddress, 1, 0};
    r.bindings[2] = {0x10000150u, 0x150, 1, 0};
    r.bindings[3] = {0x10000000u | fxAddress, fxAddress, 1, 0};
    return r;
}

RegRecord Pixel(std::uint16_t litCount) {
    RegRecord r;
    r.head.bindingCount = 3;
    r.bindings[1] = {0x10000200u, 0x200, 1, 0};
    // The code carries the count above the address: a litCount of 6 gives 0x10060300.
    r.bindings[2] = {0x10000300u | (std::uint32_t{litCount} << 16), 0x300, litCount, 0};
    return r;
}

TEST(ShaderRegisterTable, AgreeingProgramsFixEveryStage) {
    RegisterRig rig;
    ASSERT_NE(rig.table, nullptr);
    CShaderRegisterTable& t = *rig.table;
    EXPECT_EQ(t.GetStageCount(0), 4u);
    EXPECT_EQ(t.GetStageCount(1), 3u);
    EXPECT_EQ(t.GetStageCount(5), 0u);
    EXPECT_FALSE(t.IsFixed(0)) << "unfixed until Reset";
    t.Reset();
    EXPECT_TRUE(t.IsFixed(0));
    const RegRecord v = Vertex(0x160);
    EXPECT_TRUE(t.MergeVertexProgram(&rig.build, &v.head));
    EXPECT_TRUE(t.MergeVertexProgram(&rig.build, &v.head)) << "the same record again";
    const std::uint32_t addresses[4] = {0x100, 0x140, 0x150, 0x160};
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(t.GetEntryAddress(0, i), addresses[i]) << i;
    EXPECT_TRUE(t.IsFixed(0));
    // Pixel: vEye unused (code 0) keeps its entry empty; litPos grows from 4 to 6.
    const RegRecord p4 = Pixel(4), p6 = Pixel(6);
    EXPECT_TRUE(t.MergePixelProgram(&rig.build, &p4.head));
    EXPECT_EQ(t.GetEntryAddress(1, 0), 0u);
    EXPECT_EQ(t.GetEntryAddress(1, 1), 0x200u);
    EXPECT_EQ(t.GetEntryCount(1, 2), 4u);
    EXPECT_TRUE(t.MergePixelProgram(&rig.build, &p6.head));
    EXPECT_EQ(t.GetEntryCount(1, 2), 6u);
    EXPECT_TRUE(t.IsFixed(1));
}

TEST(ShaderRegisterTable, DisagreementUnfixesAStageForGood) {
    RegisterRig rig;
    CShaderRegisterTable& t = *rig.table;
    t.Reset();
    // Only the address of fX differs, 0x160 against 0x170.
    const RegRecord v = Vertex(0x160), moved = Vertex(0x170);
    EXPECT_TRUE(t.MergeVertexProgram(&rig.build, &v.head));
    EXPECT_FALSE(t.MergeVertexProgram(&rig.build, &moved.head));
    EXPECT_FALSE(t.IsFixed(0));
    EXPECT_EQ(t.GetEntryAddress(0, 3), 0x160u) << "the earlier entry stays";
    // The return value speaks for this record alone, while IsFixed speaks for all merges since
    // Reset.
    EXPECT_TRUE(t.MergeVertexProgram(&rig.build, &v.head));
    EXPECT_FALSE(t.IsFixed(0)) << "until the next Reset";
    EXPECT_TRUE(t.IsFixed(1));
    // Inside another constant's registers of the same set: vEye inside mView. Sets
    // are placed apart, so fX (own set) there is no conflict.
    t.Reset();
    // 0x120 falls within mView's 0x100 to 0x13F.
    const RegRecord inside = Vertex(0x160, 0x120);
    EXPECT_FALSE(t.MergeVertexProgram(&rig.build, &inside.head));
    t.Reset();
    const RegRecord otherSet = Vertex(0x120);
    EXPECT_TRUE(t.MergeVertexProgram(&rig.build, &otherSet.head));
    // Past 32 KiB no register can be had.
    t.Reset();
    // 0x8000 is 32768, the first address beyond the limit.
    const RegRecord far = Vertex(0x8000);
    EXPECT_FALSE(t.MergeVertexProgram(&rig.build, &far.head));
}

TEST(ShaderRegisterTable, AnotherMaskFailsWithoutChange) {
    RegisterRig rig;
    CShaderRegisterTable& t = *rig.table;
    t.Reset();
    // The table was made for mask 0x5, so the build no longer describes the same constants.
    rig.build.mask = 0x1;
    CShaderRegisterTable::BeginBuildFromSets(&rig.build);
    const RegRecord v = Vertex(0x160);
    EXPECT_FALSE(t.MergeVertexProgram(&rig.build, &v.head));
    // Unlike a disagreement over addresses, this refusal leaves the stage fixed and writes no
    // entry; a merge would have put 0x100 in the first.
    EXPECT_TRUE(t.IsFixed(0));
    EXPECT_EQ(t.GetEntryAddress(0, 0), 0u);
    S_REGISTER_TABLE_BUILD empty{};
    EXPECT_EQ(CShaderRegisterTable::CreateForSets(empty, &rig.heap), nullptr) << "no constant";
}

} // namespace
