/*
 * Resolves a mesh's joint reference to a palette entry and binds that entry's rows as a draw's
 * bone matrices. The lookup bounds-checks the number and yields a pointer into the caller's
 * tables, which the binding half passes on together with the widened upload range.
 */
#include "engine/model/BoneMatrixBinding.h"

#include "engine/model/ModelRecords.h"
#include "engine/shader/ShaderConstantSet.h"

#include <algorithm>

namespace fzgl {

const S_JOINT_PALETTE_ENTRY* FindJointPalette(const S_JOINT_PALETTE_TABLES* own,
                                              const S_JOINT_PALETTE_TABLES* external, std::uint16_t jointReference) {
    const S_JOINT_PALETTE_TABLES* tables = (jointReference & kExternalJointBit) != 0 && external != nullptr ? external : own;
    if (tables == nullptr) return nullptr;
    const std::uint32_t joint = jointReference & 0x7FFFu;
    if (joint < kSecondJointTable) return tables->first != nullptr && joint < tables->firstCount ? &tables->first[joint] : nullptr;
    // Second-table numbers are rebased to index from 0: reference 0xA712 has bit 15 set and joint
    // 10002, so it names entry 2 of the external second table.
    const std::uint32_t entry = joint - kSecondJointTable;
    return tables->second != nullptr && entry < tables->secondCount ? &tables->second[entry] : nullptr;
}

bool BindBoneMatrices(CShaderConstantSet* set, std::uint32_t count, const Vector4* rows) {
    if (set == nullptr || kBoneMatrixConstant >= set->GetConstantCount()) return false;
    // The pending range is read before the bind, which trims it to the bound size: the
    // upload after a rebind starts at row 0 and still covers what was pending.
    S_SHADER_CONSTANT_SLOT* slot = set->Slot(kBoneMatrixConstant);
    // Summed in 32 bits so the 16-bit fields cannot wrap. Pending rows 8 to 11 with count 6 give
    // end 12, hence range {0, 12}.
    const std::uint32_t end = std::max<std::uint32_t>(std::uint32_t{slot->dirtyFirst} + slot->dirtyCount, count);
    if (!set->BindExternal(kBoneMatrixConstant, rows, count * 16u)) return false;
    slot->dirtyFirst = 0;
    // Clamped before narrowing, since 65536 would otherwise become an empty range.
    slot->dirtyCount = static_cast<std::uint16_t>(std::min<std::uint32_t>(end, 0xFFFFu));
    set->MarkDirty(kBoneMatrixConstant);
    return true;
}

bool BindPrimitiveJointPalette(const S_JOINT_PALETTE_TABLES* own, const S_JOINT_PALETTE_TABLES* external,
                               CShaderConstantSet* set, const S_MODEL_MESH& mesh) {
    const S_JOINT_PALETTE_ENTRY* palette = FindJointPalette(own, external, mesh.recordIndex);
    return palette != nullptr && BindBoneMatrices(set, palette->rowCount, palette->rows);
}

} // namespace fzgl
