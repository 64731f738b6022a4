#pragma once
// Which texture and sampler slots a pass reads: a shader with many programs in one pass
// (the terrain's, one per item kind) gathers the slots of every program the pass may
// select once, at set-up, and hands the table to the state manager at each pass. The
// manager lets go of every texture bound at a slot the pass never reads, so a texture
// left by an earlier draw (perhaps the target being drawn to now) does not stay bound
// under the pass.
#include <cstdint>

namespace fzgl {

class CShaderFile;
class CShaderStateManager;

// Pixel-stage slots, where the shaders bind their textures: bit n is slot n.
struct S_SLOT_USAGE_TABLE {
    std::uint32_t textures = 0;
    std::uint32_t samplers = 0;

    bool Reads(std::uint32_t slot) const { return slot < 32 && (((textures | samplers) >> slot) & 1u) != 0; }
    void AddSlots(std::uint32_t textureSlots, std::uint32_t samplerSlots) {
        textures |= textureSlots;
        samplers |= samplerSlots;
    }
};

// Adds the slots named by the sampler tables of every pass record of the file (every
// technique and variant combination) whose program `takes` accepts; a program is a
// parameter set of the file, by index. Slots past 15 are not slots of a stage and are
// left out.
void BuildSlotUsageTable(const CShaderFile& file, bool (*takes)(std::uint32_t program, const void* user),
                         const void* user, S_SLOT_USAGE_TABLE* table);

// Marks the slots the current pass reads (null: no pass marks any, nothing is let go of)
// and unbinds, on the pixel stage, every texture bound at a slot the table does not read.
void ApplySlotUsageTable(CShaderStateManager* manager, const S_SLOT_USAGE_TABLE* table);

}  // namespace fzgl
