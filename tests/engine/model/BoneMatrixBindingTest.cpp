/*
 * Checks how a mesh's joint reference is resolved to rows of bone matrices and bound to the bone
 * constant of a shader constant set. BindingRig supplies the set and palette tables that point
 * into one shared row array, so a bound pointer shows which entry was chosen. The second test
 * calls BindBoneMatrices directly and follows the range of rows marked for update.
 */
#include "engine/model/BoneMatrixBinding.h"
#include "engine/model/ModelRecords.h"
#include "engine/shader/BonePalette.h"
#include "engine/shader/ShaderConstantSet.h"

#include <gtest/gtest.h>

namespace {

using namespace fzgl;

// Constant 13 is the bone matrices; the twelve before it only give it its number.
const S_SHADER_CONSTANT_DESC kBindingNames[14] = {
    {"c0", 1, kShaderFloat4, 0, 0},  {"c1", 1, kShaderFloat4, 0, 0},  {"c2", 1, kShaderFloat4, 0, 0},
    {"c3", 1, kShaderFloat4, 0, 0},  {"c4", 1, kShaderFloat4, 0, 0},  {"c5", 1, kShaderFloat4, 0, 0},
    {"c6", 1, kShaderFloat4, 0, 0},  {"c7", 1, kShaderFloat4, 0, 0},  {"c8", 1, kShaderFloat4, 0, 0},
    {"c9", 1, kShaderFloat4, 0, 0},  {"c10", 1, kShaderFloat4, 0, 0}, {"c11", 1, kShaderFloat4, 0, 0},
    {"c12", 1, kShaderFloat4, 0, 0}, {"vBones", 1, kShaderFloat4, 384, 0}};
// The count of 14 has to match the name array here and the storage size in BindingRig.
const CShaderConstantTable kBindingTable{nullptr, 0, 14, kBindingNames};

// Holds pointers into itself: the set lies in storage, and the palette entries point at rows. A
// copied rig would still refer to the original, so each test builds its own. Members are
// initialised in declaration order, so storage must stay ahead of set.
struct BindingRig {
    alignas(16) std::uint8_t storage[ShaderConstantSetBytes(14)];
    CShaderConstantSet* set = CShaderConstantSet::Attach(storage, &kBindingTable);
    Vector4 rows[8][3] = {};
    S_JOINT_PALETTE_ENTRY ownFirst[4], ownSecond[3], externalFirst[4];
    S_JOINT_PALETTE_TABLES own{ownFirst, 4, ownSecond, 3};
    S_JOINT_PALETTE_TABLES external{externalFirst, 4, nullptr, 0};
    BindingRig() {
        for (std::uint32_t i = 0; i < 4; ++i) ownFirst[i] = {3, rows[i]};
        for (std::uint32_t i = 0; i < 3; ++i) ownSecond[i] = {2 + i, rows[4 + i]};
        for (std::uint32_t i = 0; i < 4; ++i) externalFirst[i] = {1, rows[7]};
        // Starts one row after the own model's entry 3 and has the same count, so only the pointer
        // tells the two skeletons apart.
        externalFirst[3] = {3, rows[3] + 1};
    }
};

TEST(BoneMatrixBinding, TheJointReferenceChoosesTableAndEntry) {
    BindingRig rig;
    // Bit 0x8000 asks for the external skeleton, and the rest is an index; from 10000 up it counts
    // into the second table. So 10002 is entry 2 there, rows[6] with 2 + 2 = 4 rows.
    const struct {
        std::uint16_t reference;
        bool withExternal;
        const Vector4* rows;
        std::uint32_t count;
    } cases[] = {
        {0x8003, true, rig.rows[3] + 1, 3}, // entry 3 of the external skeleton's first table
        {0x8003, false, rig.rows[3], 3},    // no external skeleton: the own model's
        {10002, true, rig.rows[6], 4},      // entry 2 of the own second table
        {2, true, rig.rows[2], 3},
        {4, true, nullptr, 0},              // past the first table
        {10003, true, nullptr, 0},          // past the second table
        {0x8000 + 10000, true, nullptr, 0}, // the external model has no second table
    };
    for (const auto& c : cases) {
        // A new rig for each case keeps an earlier binding from hiding a failed one. The outer rig
        // serves only to turn expected pointers into offsets.
        BindingRig fresh;
        // Compare by offset into the rig's rows, which each case's rig owns afresh.
        const std::ptrdiff_t offset = c.rows != nullptr ? c.rows - &rig.rows[0][0] : -1;
        S_MODEL_MESH mesh{};
        mesh.kind = 1;
        mesh.recordIndex = c.reference;
        const bool bound = BindPrimitiveJointPalette(&fresh.own, c.withExternal ? &fresh.external : nullptr,
                                                     fresh.set, mesh);
        const S_SHADER_CONSTANT_SLOT* slot = fresh.set->Slot(kBoneMatrixConstant);
        EXPECT_EQ(bound, offset >= 0) << c.reference;
        if (offset < 0) {
            EXPECT_EQ(slot->storage, kStorageUnbound) << c.reference;
            continue;
        }
        EXPECT_EQ(slot->storage, kStorageExternal) << c.reference;
        EXPECT_EQ(slot->value.bound.pointer, &fresh.rows[0][0] + offset) << c.reference;
        // The size is in bytes, 16 for each four-float row, so 3 rows give 48.
        EXPECT_EQ(slot->value.bound.size, c.count * 16u) << c.reference;
    }
}

TEST(BoneMatrixBinding, APendingRangeWidensFromRowZero) {
    const struct {
        std::uint16_t first, length;
        std::uint32_t count;
        std::uint16_t afterFirst, afterLength;
    } cases[] = {{4, 10, 8, 0, 14}, {4, 10, 20, 0, 20}, {0, 0, 3, 0, 3}};
    for (const auto& c : cases) {
        BindingRig rig;
        S_SHADER_CONSTANT_SLOT* slot = rig.set->Slot(kBoneMatrixConstant);
        slot->dirtyFirst = c.first;
        slot->dirtyCount = c.length;
        EXPECT_TRUE(BindBoneMatrices(rig.set, c.count, &rig.rows[0][0]));
        EXPECT_EQ(slot->dirtyFirst, c.afterFirst) << c.count;
        EXPECT_EQ(slot->dirtyCount, c.afterLength) << c.count;
        EXPECT_TRUE(rig.set->IsDirty(kBoneMatrixConstant));
    }
    EXPECT_FALSE(BindBoneMatrices(nullptr, 3, nullptr));
}

} // namespace
