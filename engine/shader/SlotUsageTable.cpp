/*
 * Collects, from a shader file's pass records, the slots its programs use as two bit masks, then
 * uses such a table at draw time to unbind pixel-stage textures the pass does not read. The table
 * is built first and handed over by pointer.
 */
#include "engine/shader/SlotUsageTable.h"

#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/shader/ShaderFile.h"
#include "engine/shader/ShaderStateManager.h"

namespace fzgl {

// Adds to the table without clearing it, so several calls can gather into one. A null `takes`
// accepts every program.
void BuildSlotUsageTable(const CShaderFile& file, bool (*takes)(std::uint32_t program, const void* user),
                         const void* user, S_SLOT_USAGE_TABLE* table) {
    const std::uint32_t passes = file.GetPassCount();
    const std::uint32_t programs = file.GetParameterSetCount();
    if (!table || passes == 0) return;
    // Pass records run through the selections with the parameter set last before the
    // pass, so a record's program is its index over the passes, modulo the sets.
    const std::uint64_t records = file.GetPassRecordCount();
    for (std::uint64_t r = 0; r < records; ++r) {
        // With 2 passes and 3 sets, record 5 is program 5 / 2 = 2, and record 7 is 7 / 2 = 3,
        // which wraps to program 0 of the next selection.
        const std::uint32_t program = programs ? std::uint32_t((r / passes) % programs) : 0;
        if (takes && !takes(program, user)) continue;
        const std::uint32_t samplers = file.GetPassRecord(r).samplerTable;
        std::uint32_t textureSlots = 0, samplerSlots = 0;
        for (std::uint32_t k = 0; k < file.GetSamplerCount(samplers); ++k) {
            const S_SHADER_SAMPLER_RECORD s = file.GetSampler(samplers, k);
            if (s.textureSlot >= 0 && s.textureSlot < kGfxTextureSlots) textureSlots |= 1u << s.textureSlot;
            if (s.samplerSlot >= 0 && s.samplerSlot < kGfxTextureSlots) samplerSlots |= 1u << s.samplerSlot;
        }
        table->AddSlots(textureSlots, samplerSlots);
    }
}

void ApplySlotUsageTable(CShaderStateManager* manager, const S_SLOT_USAGE_TABLE* table) {
    if (!manager) return;
    // The manager keeps the pointer, so the table must live as long as it is set there.
    manager->m_slotUsage = table;
    CDX11SynergisticGraphicsContext* c = manager->m_context;
    if (!table || !c) return;
    for (std::uint32_t slot = 0; slot < std::uint32_t(kGfxTextureSlots); ++slot) {
        if (!table->Reads(slot) && c->m_boundTextures[kGfxPixelStage][slot] != nullptr)
            c->BindTextureCached(kGfxPixelStage, slot, nullptr);
    }
}

}  // namespace fzgl
