/*
 * Builds a table that says at which register address, and with how many elements, a shader's
 * constants live in each stage. CreateForSets sizes one block from the sets, Reset opens the
 * stages for merging, BeginBuildFromSets prepares the build context, and MergeProgram then checks
 * program records against the entries already placed. An entry has no name: its position follows
 * from the set order (global, masked, own, extra), so counting and placing must walk the sets in
 * the same order. An address of 0 means an entry not yet placed, and the top bit of a stage count
 * marks a stage whose programs disagree.
 */
#include "engine/shader/ShaderRegisterTable.h"

#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "platform/Assert.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace fzgl {

namespace {

constexpr S_ALLOC_INFO kRegisterTableAlloc{6, 0, 0};
// Rounded up to 16 so the entries can follow the header in the same block; a header of 72 bytes
// would take 80.
constexpr std::uint64_t kTableHeaderBytes = (sizeof(CShaderRegisterTable) + 15) & ~std::uint64_t{15};

// Registers per element: a matrix fills four 16-byte registers, other types one.
std::uint32_t PerElement(std::int32_t type) { return type == kShaderMatrix ? 4u : 1u; }

// Whether constant i of a set takes part in a stage: it has a stage index there and,
// for the masked set, its mask bit is set.
bool Takes(const CShaderConstantSet& set, std::uint32_t i, std::uint32_t stage, bool masked, std::uint64_t mask) {
    if (set.Slot(i)->stageIndex[stage] < 0) return false;
    // The test for 64 comes first because shifting a 64-bit mask by 64 or more is undefined; a
    // masked constant past 63 does not take part.
    return !masked || (i < 64 && ((mask >> i) & 1u));
}

std::uint32_t SetStageCount(const CShaderConstantSet* set, std::uint32_t stage, bool masked, std::uint64_t mask) {
    if (!set) return 0;
    if (!masked) return set->GetStageCount(stage);
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < set->GetConstantCount(); ++i) n += Takes(*set, i, stage, true, mask) ? 1u : 0u;
    return n;
}

} // namespace

std::uint16_t CShaderRegisterTable::StageTotal(const S_REGISTER_TABLE_BUILD& c, std::uint32_t stage) {
    std::uint32_t total = 0;
    for (CShaderConstantSet* set : c.globalSets) total += SetStageCount(set, stage, false, 0);
    total += SetStageCount(c.maskedSet, stage, true, c.mask);
    total += SetStageCount(c.ownSet, stage, false, 0);
    for (CShaderConstantSet* set : c.extraSets) total += SetStageCount(set, stage, false, 0);
    // Capped at 0x7FFF because bit 15 of a stored count is the unfixed flag.
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(total, kUnfixed - 1));
}

void CShaderRegisterTable::BeginBuildFromSets(S_REGISTER_TABLE_BUILD* context) {
    for (std::uint32_t s = 0; s < 6; ++s) {
        context->totals[s] = StageTotal(*context, s);
        ClearRegisterMap(&context->maps[s]);
    }
}

CShaderRegisterTable* CShaderRegisterTable::CreateForSets(const S_REGISTER_TABLE_BUILD& context,
                                                          IMemoryAllocator* allocator) {
    std::uint16_t totals[6];
    std::uint32_t sum = 0;
    // The inner assignment keeps the stage's own total while the sum of all six sizes the entry
    // array.
    for (std::uint32_t s = 0; s < 6; ++s) sum += totals[s] = StageTotal(context, s);
    if (sum == 0) return nullptr;
    if (!allocator) {
        CDX11System* system = GetSystem();
        allocator = system ? system->m_allocator : nullptr;
    }
    if (!allocator) return nullptr;
    void* block = allocator->Alloc(kTableHeaderBytes + sizeof(S_REGISTER_TABLE_ENTRY) * sum, kRegisterTableAlloc);
    if (!block) return nullptr;
    auto* table = new (block) CShaderRegisterTable();
    table->m_refCount = 1;
    table->m_allocator = allocator;
    table->m_mask = context.mask;
    // The count sits in the low 15 bits under the flag: 12 constants are stored as 0x800C until
    // Reset makes it 0x000C.
    for (std::uint32_t s = 0; s < 6; ++s) table->m_stageCounts[s] = totals[s] | kUnfixed;
    table->m_entries = reinterpret_cast<S_REGISTER_TABLE_ENTRY*>(static_cast<std::uint8_t*>(block) + kTableHeaderBytes);
    table->m_entryCount = sum;
    std::memset(table->m_entries, 0, sizeof(S_REGISTER_TABLE_ENTRY) * sum);
    return table;
}

void CShaderRegisterTable::Reset() {
    // Only the flag goes; the counts stay, since they give the layout of the entries.
    for (std::uint16_t& count : m_stageCounts) count &= static_cast<std::uint16_t>(~kUnfixed);
    std::memset(m_entries, 0, sizeof(S_REGISTER_TABLE_ENTRY) * m_entryCount);
}

void CShaderRegisterTable::Release() {
    OVT_ASSERT(m_refCount > 0);
    if (--m_refCount == 0) Destroy();
}

void CShaderRegisterTable::Destroy() {
    // Copied out first, because the member is gone once the destructor has run and the block still
    // has to be freed.
    IMemoryAllocator* allocator = m_allocator;
    this->~CShaderRegisterTable();
    allocator->Free(this);
}

// Stages lie one after another in the array: with counts 3 and 5 for stages 0 and 1, stage 2
// starts at entry 8.
std::uint32_t CShaderRegisterTable::StageBase(std::uint32_t stage) const {
    std::uint32_t base = 0;
    for (std::uint32_t s = 0; s < stage; ++s) base += GetStageCount(s);
    return base;
}

const S_REGISTER_TABLE_ENTRY& CShaderRegisterTable::Entry(std::uint32_t stage, std::uint32_t index) const {
    OVT_ASSERT(index < GetStageCount(stage));
    return m_entries[StageBase(stage) + index];
}

// Stops at the first constant that conflicts and returns its index; entries placed before it
// remain.
std::int32_t CShaderRegisterTable::PlaceSet(std::uint32_t stage, const CShaderConstantSet& set, bool masked,
                                            std::uint64_t mask, std::uint32_t position,
                                            const S_SHADER_PROGRAM_RECORD* record, S_REGISTER_MAP* map) {
    S_REGISTER_TABLE_ENTRY* entries = m_entries + StageBase(stage);
    const std::uint32_t stageCount = GetStageCount(stage);
    // Entry position of each taking constant, in set order.
    auto entryOf = [&](std::uint32_t i, std::uint32_t ordinal) {
        // Constants of the masked set are packed by their order among those taking part, the
        // others sit at their stage index.
        return position + (masked ? ordinal : static_cast<std::uint32_t>(set.Slot(i)->stageIndex[stage]));
    };
    auto overlapsOther = [&](std::uint32_t self, std::uint64_t start, std::uint64_t end) {
        std::uint32_t ordinal = 0;
        for (std::uint32_t j = 0; j < set.GetConstantCount(); ++j) {
            if (!Takes(set, j, stage, masked, mask)) continue;
            const std::uint32_t e = entryOf(j, ordinal++);
            if (j == self || e >= stageCount || entries[e].address == 0) continue;
            const std::uint64_t oStart = entries[e].address;
            // Ranges are half-open and in bytes: a matrix array of 2 covers 2 * 4 * 16 = 128
            // bytes.
            const std::uint64_t oEnd = oStart + 16ull * std::max<std::uint32_t>(1, entries[e].count) * PerElement(set.Slot(j)->type);
            if (start < oEnd && oStart < end) return true;
        }
        return false;
    };
    std::uint32_t ordinal = 0;
    for (std::uint32_t i = 0; i < set.GetConstantCount(); ++i) {
        if (!Takes(set, i, stage, masked, mask)) continue;
        const std::uint32_t e = entryOf(i, ordinal++);
        if (!record || e >= record->bindingCount || e >= stageCount) continue;
        const S_SHADER_REGISTER_BINDING& b = record->Bindings()[e];
        // A code of 0 means the program does not hold this constant, so it has no say in the
        // placement.
        if (b.code == 0) continue;
        const S_SHADER_CONSTANT_SLOT& slot = *set.Slot(i);
        const std::uint32_t per = PerElement(slot.type);
        const std::uint32_t n = slot.count > 0 ? b.count : 0;
        const std::uint32_t r = std::max(1u, n) * per;
        S_REGISTER_TABLE_ENTRY& entry = entries[e];
        if (b.address == 0) return static_cast<std::int32_t>(i);
        if (entry.address != 0) {
            if (entry.address != b.address) return static_cast<std::int32_t>(i);
            if (entry.count < n) {
                const std::uint32_t held = std::max<std::uint32_t>(1, entry.count);
                const std::uint32_t from = b.address + 16u * per * held;
                // Only the registers beyond those held are tested: growing a matrix array from 2
                // to 5 starts 128 bytes on and adds 12 registers.
                const std::uint32_t added = (n - held) * per;
                if (added && (TestRegisterRange(map, from, added) || overlapsOther(i, from, from + 16ull * added)))
                    return static_cast<std::int32_t>(i);
                entry.count = static_cast<std::uint16_t>(n);
            }
        } else {
            if (TestRegisterRange(map, b.address, r) || overlapsOther(i, b.address, b.address + 1ull))
                return static_cast<std::int32_t>(i);
            entry.count = static_cast<std::uint16_t>(n);
        }
        entry.address = b.address;
        MarkRegisterRange(map, b.address, r);
    }
    return -1;
}

bool CShaderRegisterTable::MergeProgram(std::uint32_t stage, S_REGISTER_TABLE_BUILD* context,
                                        const S_SHADER_PROGRAM_RECORD* record) {
    // Other totals or another mask would shift the entry positions, so such a context is refused
    // before anything is written.
    if (context->totals[stage] != GetStageCount(stage) || context->mask != m_mask) return false;
    bool placed = true;
    std::uint32_t position = 0;
    auto place = [&](const CShaderConstantSet* set, bool masked) {
        if (!set) return;
        S_REGISTER_MAP map = context->maps[stage];
        if (PlaceSet(stage, *set, masked, context->mask, position, record, &map) >= 0) placed = false;
        // Moves on even when the set failed, so the following sets still meet their own entries.
        position += SetStageCount(set, stage, masked, context->mask);
    };
    for (CShaderConstantSet* set : context->globalSets) place(set, false);
    place(context->maskedSet, true);
    place(context->ownSet, false);
    for (CShaderConstantSet* set : context->extraSets) place(set, false);
    if (!placed) m_stageCounts[stage] |= kUnfixed;
    return placed;
}

} // namespace fzgl
