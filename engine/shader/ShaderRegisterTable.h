#pragma once
// One register address and count per constant and stage, shared by every program of a
// shader whose programs agree on where each constant lives. Built by merging program
// records; a stage whose programs disagree stays unfixed until the next Reset.
#include "engine/core/Resource.h"
#include "engine/shader/ShaderConstantSet.h"

#include <cstdint>

namespace fzgl {

class IMemoryAllocator;

// What a build merges against: the state manager's four global sets and its masked
// global set, the shader's own set and its four extra sets (any may be null), the
// shader file's global-constant mask, and per stage the totals and occupancy maps.
struct S_REGISTER_TABLE_BUILD {
    CShaderConstantSet* globalSets[4];
    CShaderConstantSet* maskedSet;
    CShaderConstantSet* ownSet;
    CShaderConstantSet* extraSets[4];
    std::uint64_t mask;
    std::uint16_t totals[6];
    S_REGISTER_MAP maps[6];
};

struct S_REGISTER_TABLE_ENTRY {
    std::uint32_t address;
    std::uint16_t count;
    std::uint16_t reserved;
};

class CShaderRegisterTable final : public CResource {
public:
    static constexpr std::uint16_t kUnfixed = 0x8000;

    // A table for the context's sets (every stage unfixed until Reset); null when they
    // have no constant or the allocation fails. The system allocator when none is given.
    static CShaderRegisterTable* CreateForSets(const S_REGISTER_TABLE_BUILD& context, IMemoryAllocator* allocator);
    // Computes the context's per-stage totals from its sets and clears its maps.
    static void BeginBuildFromSets(S_REGISTER_TABLE_BUILD* context);
    static std::uint16_t StageTotal(const S_REGISTER_TABLE_BUILD& context, std::uint32_t stage);

    void Reset();
    bool MergeProgram(std::uint32_t stage, S_REGISTER_TABLE_BUILD* context, const S_SHADER_PROGRAM_RECORD* record);
    bool MergeVertexProgram(S_REGISTER_TABLE_BUILD* c, const S_SHADER_PROGRAM_RECORD* r) { return MergeProgram(0, c, r); }
    bool MergePixelProgram(S_REGISTER_TABLE_BUILD* c, const S_SHADER_PROGRAM_RECORD* r) { return MergeProgram(1, c, r); }
    bool MergeHullProgram(S_REGISTER_TABLE_BUILD* c, const S_SHADER_PROGRAM_RECORD* r) { return MergeProgram(2, c, r); }
    bool MergeDomainProgram(S_REGISTER_TABLE_BUILD* c, const S_SHADER_PROGRAM_RECORD* r) { return MergeProgram(3, c, r); }
    bool MergeGeometryProgram(S_REGISTER_TABLE_BUILD* c, const S_SHADER_PROGRAM_RECORD* r) { return MergeProgram(4, c, r); }
    bool MergeComputeProgram(S_REGISTER_TABLE_BUILD* c, const S_SHADER_PROGRAM_RECORD* r) { return MergeProgram(5, c, r); }
    void EndBuild() {}

    void AddRef() { ++m_refCount; }
    void Release();
    void Destroy() override;

    bool IsFixed(std::uint32_t stage) const { return !(m_stageCounts[stage] & kUnfixed); }
    std::uint16_t GetStageCount(std::uint32_t stage) const { return m_stageCounts[stage] & (kUnfixed - 1); }
    const S_REGISTER_TABLE_ENTRY& Entry(std::uint32_t stage, std::uint32_t index) const;
    std::uint32_t GetEntryAddress(std::uint32_t stage, std::uint32_t index) const { return Entry(stage, index).address; }
    std::uint16_t GetEntryCount(std::uint32_t stage, std::uint32_t index) const { return Entry(stage, index).count; }
    std::uint64_t GetMask() const { return m_mask; }

private:
    CShaderRegisterTable() = default;
    std::uint32_t StageBase(std::uint32_t stage) const;
    // Places one set's constants of the stage from entry `position`; -1 when all fit.
    std::int32_t PlaceSet(std::uint32_t stage, const CShaderConstantSet& set, bool masked, std::uint64_t mask,
                          std::uint32_t position, const S_SHADER_PROGRAM_RECORD* record, S_REGISTER_MAP* map);

    std::uint64_t m_mask = 0;
    IMemoryAllocator* m_allocator = nullptr;
    std::uint16_t m_stageCounts[6] = {};
    S_REGISTER_TABLE_ENTRY* m_entries = nullptr;
    std::uint32_t m_entryCount = 0;
};

} // namespace fzgl
