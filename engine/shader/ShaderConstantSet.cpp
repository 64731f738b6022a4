/*
 * Keeps a table-described set of shader constants in slots and turns the changed ones into
 * constant commands on a graphics context. A set is laid over a block of storage, its slots take
 * registers per stage from program records or a register table, writers store values and mark
 * slots dirty, and a commit walks a mask and emits the writes. A slot either holds its value
 * inline or points at bound memory. The used and dirty masks have 64 bits indexed modulo 64, and
 * address 0 or code 0 means no register. Embedded sets also carry an active list, which the listed
 * variants walk.
 */
#include "engine/shader/ShaderConstantSet.h"

#include "engine/core/DebugLog.h"
#include "engine/core/MemoryAllocator.h"
#include "engine/core/System.h"
#include "engine/graphics/GraphicsCommand.h"
#include "engine/graphics/SynergisticContext.h"
#include "engine/shader/ShaderRegisterTable.h"
#include "platform/Assert.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace fzgl {

namespace {

constexpr S_ALLOC_INFO kConstantSetAlloc{6, 0, 0};
// Rounded up to 16 bytes so that the slots start at a 16-byte offset from the set; a 100-byte
// header would take 112. StorageSize and Attach both build on this value and have to agree on
// where the slots begin.
constexpr std::uint64_t kSetHeaderBytes = (sizeof(CShaderConstantSet) + 15) & ~std::uint64_t{15};

// Constant commands by stage order (vertex, pixel, hull, domain, geometry, compute).
constexpr std::uint32_t kRegisterOp[6] = {kGfxSetVsConstants, kGfxSetPsConstants, kGfxSetHsConstants,
                                          kGfxSetDsConstants, kGfxSetGsConstants, kGfxSetCsConstants};
// Indexed by stage number, like kRegisterOp.
constexpr std::uint32_t kArrayOp[6] = {kGfxSetVsConstantArray, kGfxSetPsConstantArray, kGfxSetHsConstantArray,
                                       kGfxSetDsConstantArray, kGfxSetGsConstantArray, kGfxSetCsConstantArray};
// The array commands do not follow stage order: geometry is stage 4 but its command is 0x40, not
// 0x3E + 4. A stage's command therefore has to come from the tables and cannot be computed from
// the first one.
static_assert(kGfxSetVsConstants == 0x38 && kGfxSetCsConstants == 0x3D && kGfxSetVsConstantArray == 0x3E &&
              kGfxSetGsConstantArray == 0x40 && kGfxSetCsConstantArray == 0x43);

// A matrix fills four 16-byte registers. Any other element takes a whole register, even a single
// float.
std::uint32_t PerElementRegisters(std::int32_t type) { return type == kShaderMatrix ? 4u : 1u; }

// Where a slot's values are read: the value area, the bound storage, or nowhere.
const std::uint8_t* SlotData(const S_SHADER_CONSTANT_SLOT& slot) {
    if (slot.storage == kStorageSlot) return slot.value.bytes;
    if (slot.storage == kStorageUnbound) return nullptr;
    return static_cast<const std::uint8_t*>(slot.value.bound.pointer);
}

// Elements of `size` bytes that the slot's storage holds.
std::uint32_t SlotCapacity(const S_SHADER_CONSTANT_SLOT& slot, std::uint32_t size) {
    // Unknown types have element size 0, and this check keeps them from dividing by zero below.
    if (size == 0) return 0;
    // The inline area counts as 16 bytes: four ints, one float3 (16 / 12), but no matrix (16 / 64
    // is 0).
    if (slot.storage == kStorageSlot) return 16 / size;
    if (slot.storage == kStorageUnbound || !slot.value.bound.pointer) return 0;
    return slot.value.bound.size / size;
}

// Visits the base tables first by recursing before the call. Initialize depends on that order,
// since it numbers slots as it goes and the numbers must match each table's `first`.
void VisitChain(const CShaderConstantTable* node, void (*visit)(void*, const CShaderConstantTable*), void* context) {
    if (!node) return;
    VisitChain(node->base, visit, context);
    visit(context, node);
}

// Reserves and fills a per-register write of n words.
void PutRegisterWrite(CDX11SynergisticGraphicsContext* context, std::uint32_t stage, std::uint32_t reg,
                      const void* data, std::uint32_t n) {
    // Two words precede the data: the command with its word count, then the register. If no room
    // can be reserved the write is silently dropped.
    std::uint32_t* p = context->Reserve(n + 2);
    if (!p) return;
    p[0] = GfxWord(kRegisterOp[stage], n);
    p[1] = reg;
    std::memcpy(p + 2, data, 4u * n);
    context->Commit(p + 2 + n);
}

void PutArrayWrite(CDX11SynergisticGraphicsContext* context, std::uint32_t stage, std::uint32_t reg,
                   std::uint32_t size, std::uint32_t count, const void* data) {
    // The command word carries the element size in bytes and the third word the element count in
    // its upper half. Three float4 elements give 3 * 16 / 4 = 12 data words and a reservation of
    // 15. Counts reach here from 16-bit slot fields, so the shift loses nothing.
    const std::uint32_t words = count * size / 4;
    std::uint32_t* p = context->Reserve(3 + words);
    if (!p) return;
    p[0] = GfxWord(kArrayOp[stage], size);
    p[1] = reg;
    p[2] = count << 16;
    std::memcpy(p + 3, data, 4u * words);
    context->Commit(p + 3 + words);
}

void LogUnbound(const CShaderConstantSet* set, std::uint32_t index) {
    const S_SHADER_CONSTANT_DESC* d = set->GetDescriptor(index);
    DebugLogPrint(10, false, __FILE__, __LINE__, __func__, "shader constant %s has no storage: write dropped\n",
                  d && d->name ? d->name : "?");
}

} // namespace

std::uint32_t ShaderElementSize(std::int32_t type) {
    // Indexed by the type's number. Type 0 and anything out of range give 0, which the commit code
    // takes as nothing to send.
    static constexpr std::uint32_t kSizes[8] = {0, 4, 8, 12, 16, 4, 4, 64};
    return type >= 0 && type < 8 ? kSizes[type] : 0;
}

// Count 0 means a single value, not an array. Single non-matrix values and int or bool arrays of
// up to four elements fit in the slot; a float array needs bound storage even with one element,
// and so does a matrix.
bool ShaderValueInSlot(std::int32_t type, std::uint32_t count) {
    if (type == kShaderMatrix) return false;
    return count == 0 || ((type == kShaderInt || type == kShaderBool) && count <= 4);
}

// ---- register map ------------------------------------------------------------------
// Only buffer-0 addresses below 32 KiB have registers in the map; a range reaching past
// its 2048 registers counts as taken, so that it is never placed.
void ClearRegisterMap(S_REGISTER_MAP* map) { std::memset(map->words, 0, sizeof map->words); }

// Registers are 16 bytes wide, so byte address 0x120 is register 18, which is bit 18 of word 0.
// The sum is made in 64 bits so that a huge count cannot wrap round and look like a free range.
bool TestRegisterRange(const S_REGISTER_MAP* map, std::uint32_t address, std::uint32_t count) {
    const std::uint32_t first = (address >> 4) & 0xFFF;
    if (address >= 32768 || first + static_cast<std::uint64_t>(count) > 2048) return true;
    for (std::uint32_t r = first; r < first + count; ++r) {
        if ((map->words[r >> 6] >> (r & 63)) & 1u) return true;
    }
    return false;
}

// Registers past the map's end are skipped rather than recorded, so callers must ask
// TestRegisterRange first to learn that such a range cannot be placed.
void MarkRegisterRange(S_REGISTER_MAP* map, std::uint32_t address, std::uint32_t count) {
    const std::uint32_t first = (address >> 4) & 0xFFF;
    if (address >= 32768) return;
    for (std::uint32_t r = first; r < first + count && r < 2048; ++r) map->words[r >> 6] |= std::uint64_t{1} << (r & 63);
}

// Bits carry no owner: clearing a range frees it for whichever constants had marked it.
void UnmarkRegisterRange(S_REGISTER_MAP* map, std::uint32_t address, std::uint32_t count) {
    const std::uint32_t first = (address >> 4) & 0xFFF;
    if (address >= 32768) return;
    for (std::uint32_t r = first; r < first + count && r < 2048; ++r) map->words[r >> 6] &= ~(std::uint64_t{1} << (r & 63));
}

// ---- tables -------------------------------------------------------------------------
std::uint32_t CShaderConstantTable::FindIndex(const CShaderConstantTable* head, const char* name) {
    // The search runs from the newest table towards its bases, so a name declared again in a later
    // table hides the base's constant. The result is the index over the whole chain, not within
    // one table.
    for (const CShaderConstantTable* node = head; node; node = node->base) {
        for (std::uint32_t i = 0; i < node->count; ++i) {
            if (std::strcmp(node->descriptors[i].name, name) == 0) return node->first + i;
        }
    }
    return 0xFFFFFFFFu;
}

// Same search order as FindIndex, but the id is made from both numbers: the index over the chain
// and the index within the table that declares the name.
std::uint32_t CShaderConstantTable::FindId(const CShaderConstantTable* head, const char* name) {
    for (const CShaderConstantTable* node = head; node; node = node->base) {
        for (std::uint32_t i = 0; i < node->count; ++i) {
            if (std::strcmp(node->descriptors[i].name, name) == 0) return CShaderConstantSet::MakeId(node->first + i, i);
        }
    }
    return 0xFFFFFFFFu;
}

// ---- sets ---------------------------------------------------------------------------
std::uint64_t CShaderConstantSet::StorageSize(const CShaderConstantTable* table) {
    // A null table still needs room for the header, so a set without constants is valid.
    return kSetHeaderBytes + sizeof(S_SHADER_CONSTANT_SLOT) * (table ? table->Total() : 0);
}

// Returns the registers of one element and puts the sum in `total`, where count 0 counts as one
// element. A matrix array of 3 returns 4 with a total of 12.
std::uint32_t CShaderConstantSet::RegistersNeeded(std::int32_t type, std::uint32_t count, std::uint32_t* total) {
    const std::uint32_t per = PerElementRegisters(type);
    if (total) *total = per * std::max(1u, count);
    return per;
}

// Besides filling the slots, this gives each constant its running number within every stage that
// uses it. With stage masks 1, 3 and 2, the vertex numbers are 0, 1, -1 and the pixel numbers -1,
// 0, 1. These numbers later pick the entries in a program record. m_stageCounts is only
// incremented here, so it must be zero on entry.
void CShaderConstantSet::Initialize(const CShaderConstantTable* table, S_SHADER_CONSTANT_SLOT* slots) {
    m_table = table;
    m_slots = slots;
    m_refCount = 1;
    m_constantCount = table ? table->Total() : 0;
    struct Walk {
        CShaderConstantSet* set;
        std::uint32_t index;
    } walk{this, 0};
    VisitChain(table, [](void* context, const CShaderConstantTable* node) {
        auto* w = static_cast<Walk*>(context);
        for (std::uint32_t k = 0; k < node->count; ++k) {
            const S_SHADER_CONSTANT_DESC& d = node->descriptors[k];
            S_SHADER_CONSTANT_SLOT& slot = w->set->m_slots[w->index++];
            // Zero is meaningful in every field: no code, no address, an empty dirty range and an
            // inline value of 0.
            std::memset(&slot, 0, sizeof slot);
            slot.type = d.type;
            slot.count = d.count;
            slot.storage = ShaderValueInSlot(d.type, d.count) ? kStorageSlot : kStorageUnbound;
            for (std::uint32_t s = 0; s < 6; ++s) {
                slot.stageIndex[s] = (d.stageMask >> s & 1u) ? static_cast<std::int16_t>(w->set->m_stageCounts[s]++) : -1;
            }
        }
    }, &walk);
    // The storage was sized from Total, so a walk that met a different number of constants would
    // have left slots unfilled or run past the block.
    OVT_ASSERT(walk.index == m_constantCount);
}

// The storage must hold at least StorageSize(table) bytes and outlive the set. No allocator is
// recorded here, which is how Release tells a set living in someone else's block from one made by
// Create.
CShaderConstantSet* CShaderConstantSet::Attach(void* storage, const CShaderConstantTable* table) {
    auto* set = new (storage) CShaderConstantSet();
    set->Initialize(table, reinterpret_cast<S_SHADER_CONSTANT_SLOT*>(static_cast<std::uint8_t*>(storage) + kSetHeaderBytes));
    return set;
}

// The extra bytes lie behind the last slot, at StorageSize(table) from the start of the block. A
// null allocator selects the system's; the result is null when there is neither or the allocation
// fails.
CShaderConstantSet* CShaderConstantSet::Create(IMemoryAllocator* allocator, const CShaderConstantTable* table,
                                               std::uint32_t extraBytes) {
    if (!allocator) {
        CDX11System* system = GetSystem();
        allocator = system ? system->m_allocator : nullptr;
    }
    if (!allocator) return nullptr;
    void* block = allocator->Alloc(StorageSize(table) + extraBytes, kConstantSetAlloc);
    if (!block) return nullptr;
    CShaderConstantSet* set = Attach(block, table);
    set->m_allocator = allocator;
    return set;
}

void CShaderConstantSet::Release() {
    OVT_ASSERT(m_refCount > 0);
    // A set without an allocator is left as it is at zero, since its memory belongs to whoever
    // attached it.
    if (--m_refCount || !m_allocator) return;
    // Read before the destructor runs, because the member may not be used afterwards.
    IMemoryAllocator* allocator = m_allocator;
    this->~CShaderConstantSet();
    allocator->Free(this);
}

// With a base of 3 constants and a derived table of 2 starting at 3, index 4 is the derived
// table's descriptor 1, index 2 is the base's descriptor 2, and index 5 gives null.
const S_SHADER_CONSTANT_DESC* CShaderConstantSet::GetDescriptor(std::uint32_t index) const {
    const CShaderConstantTable* node = m_table;
    while (node && node->first > index) node = node->base;
    return node && index < node->Total() ? &node->descriptors[index - node->first] : nullptr;
}

// Keeps a single range covering the old and the new one, gaps included. An empty range still has
// its start: after a commit has reset it to 0, writing elements 5 and 6 gives 0 to 7, not 5 to 7.
void CShaderConstantSet::WidenDirty(std::uint32_t index, std::uint32_t first, std::uint32_t count) {
    S_SHADER_CONSTANT_SLOT& slot = m_slots[index];
    const std::uint32_t newFirst = std::min<std::uint32_t>(slot.dirtyFirst, first);
    const std::uint32_t newEnd = std::max<std::uint32_t>(slot.dirtyFirst + slot.dirtyCount, first + count);
    slot.dirtyFirst = static_cast<std::uint16_t>(newFirst);
    slot.dirtyCount = static_cast<std::uint16_t>(std::min<std::uint32_t>(newEnd - newFirst, 0xFFFF));
}

// Points a slot at caller memory without copying it, so the memory must stay valid while bound.
// False means the constant lives in its slot and takes no binding; unbinding returns true. Binding
// does not mark the slot dirty: the new contents go out once a writer, a register change or
// MarkAllDirty does so.
bool CShaderConstantSet::Bind(std::uint32_t index, void* pointer, std::uint32_t bytes, std::uint16_t storage) {
    OVT_ASSERT(index < m_constantCount);
    S_SHADER_CONSTANT_SLOT& slot = m_slots[index];
    const S_SHADER_CONSTANT_DESC* d = GetDescriptor(index);
    // Asks with the declared count, because slot.count is rewritten below. An int array of 10
    // bound to 8 bytes has slot.count 2, which would wrongly look like an inline value.
    if (ShaderValueInSlot(slot.type, d->count)) return false;
    if (!pointer || bytes == 0) {
        slot.storage = kStorageUnbound;
        std::memset(slot.value.bytes, 0, sizeof slot.value.bytes);
        // The declared count comes back so that the slot is an array of its full length again.
        slot.count = d->count;
        m_dirtyMask &= ~(std::uint64_t{1} << (index & 63));
        return true;
    }
    slot.value.bound.pointer = pointer;
    slot.value.bound.size = bytes;
    slot.storage = storage;
    if (slot.count > 0) {
        const std::uint32_t size = ShaderElementSize(slot.type);
        // An array's count becomes the number of whole elements in the memory: 40 bytes hold 2
        // float4 values. The pending dirty range is then cut to it, so a range of 1 to 5 becomes 1
        // to 2 and the commit does not read past the memory.
        slot.count = static_cast<std::uint16_t>(size ? std::min<std::uint32_t>(bytes / size, 0xFFFF) : 0);
        const std::uint32_t first = std::min<std::uint32_t>(slot.dirtyFirst, slot.count);
        const std::uint32_t end = std::min<std::uint32_t>(slot.dirtyFirst + slot.dirtyCount, slot.count);
        slot.dirtyFirst = static_cast<std::uint16_t>(first);
        slot.dirtyCount = static_cast<std::uint16_t>(end - first);
    }
    return true;
}

// The const is dropped only to store the pointer, yet SetBoundArray and SetMatrix write through it
// for any bound storage. Memory that must not change should not back a constant that is set
// through them.
bool CShaderConstantSet::BindExternal(std::uint32_t index, const void* memory, std::uint32_t bytes) {
    return Bind(index, const_cast<void*>(memory), bytes, kStorageExternal);
}

bool CShaderConstantSet::BindExternalStatic(std::uint32_t index, const void* memory, std::uint32_t bytes) {
    return Bind(index, const_cast<void*>(memory), bytes, kStorageStatic);
}

// A ring is {u32 block size, u32, u32 current block, u32, blocks}; the constant reads
// the current block, whose byte size is the ring's block size.
bool CShaderConstantSet::BindRingBlock(std::uint32_t index, const void* block) {
    if (!block) return Bind(index, nullptr, 0, kStorageRing);
    const auto* ring = static_cast<const std::uint8_t*>(block);
    std::uint32_t size = 0;
    std::uint32_t current = 0;
    std::memcpy(&size, ring, 4);
    std::memcpy(&current, ring + 8, 4);
    // Skips the 16-byte header and the blocks before the current one: size 256 and current 2 give
    // offset 528. The address is worked out once, so after the ring moves on the constant has to
    // be bound again.
    return Bind(index, const_cast<std::uint8_t*>(ring) + 16 + static_cast<std::uint64_t>(size) * current, size,
                kStorageRing);
}

// Vertex and pixel use shows in the code and address fields, use by the four later stages in
// extendedFlags, which TakeAddress sets and BindStage clears.
void CShaderConstantSet::RecomputeUsed(std::uint32_t index) {
    const S_SHADER_CONSTANT_SLOT& slot = m_slots[index];
    const bool used = slot.code[0] || slot.code[1] || slot.address[0] || slot.address[1] || slot.extendedFlags;
    const std::uint64_t bit = std::uint64_t{1} << (index & 63);
    m_usedMask = used ? (m_usedMask | bit) : (m_usedMask & ~bit);
}

// Makes the next commit resend every constant that has storage. An array of 8 elements with 5
// vertex and 3 pixel registers gets the range 0 to 5. A single value has count 0 and an empty
// range, which is enough because the writers send it whole.
void CShaderConstantSet::MarkAllDirty() {
    for (std::uint32_t i = 0; i < m_constantCount; ++i) {
        S_SHADER_CONSTANT_SLOT& slot = m_slots[i];
        if (slot.storage == kStorageUnbound) continue;
        MarkDirty(i);
        slot.dirtyFirst = 0;
        slot.dirtyCount = std::min<std::uint16_t>(slot.count, std::max(slot.registerCount[0], slot.registerCount[1]));
    }
}

template <class F>
void CShaderConstantSet::Visit(bool listed, F&& visit) {
    // The unlisted walk also meets the inactive constants of an embedded set.
    if (!listed) {
        for (std::uint32_t i = 0; i < m_constantCount; ++i) visit(i);
        return;
    }
    OVT_ASSERT(m_embedded);
    for (std::uint32_t k = 0; k < m_embedded->activeCount; ++k) visit(static_cast<std::uint32_t>(m_embedded->active[k]));
}

// Gives a slot its register address and element count in one stage and decides what has to be
// resent. `m` is the part of the array that has both values and registers.
void CShaderConstantSet::TakeAddress(std::uint32_t i, std::uint32_t stage, std::uint32_t address, std::uint32_t n,
                                     bool rebind) {
    S_SHADER_CONSTANT_SLOT& slot = m_slots[i];
    const std::uint32_t m = std::min<std::uint32_t>(n, slot.count);
    // Same address: the registers already held keep their values, so only the newly gained
    // elements become dirty. With 8 elements, 2 held and 5 wanted, a clean slot gets the range 2
    // to 5; a range already pending from 1 is stretched to 1 to 5.
    if (!rebind && slot.address[stage] != 0 && address == slot.address[stage]) {
        if (slot.registerCount[stage] < n) {
            if (slot.dirtyCount == 0) slot.dirtyFirst = std::min(slot.count, slot.registerCount[stage]);
            slot.dirtyCount = static_cast<std::uint16_t>(m > slot.dirtyFirst ? m - slot.dirtyFirst : 0);
            // Equal values mean that the extra registers have no elements behind them, as when a
            // 2-element array already holding 2 registers is offered 5.
            if (m != slot.dirtyFirst) MarkDirty(i);
        }
    } else {
        // A new address, a first one or a forced rebind: the registers there hold nothing of this
        // constant, so the whole array is sent again.
        slot.dirtyFirst = 0;
        slot.dirtyCount = static_cast<std::uint16_t>(m);
        // An unbound slot has no data to send.
        if (slot.storage != kStorageUnbound) MarkDirty(i);
        slot.address[stage] = address;
    }
    // Hull, domain, geometry and compute take bits 0 to 3.
    if (stage >= 2) slot.extendedFlags |= static_cast<std::uint16_t>(1u << (stage - 2));
    slot.registerCount[stage] = static_cast<std::uint16_t>(n);
}

void CShaderConstantSet::BindStageRegisters(std::uint32_t stage, const S_SHADER_PROGRAM_RECORD* record,
                                            std::uint32_t firstBinding, bool rebind) {
    BindStage(stage, record, firstBinding, rebind, false);
}

void CShaderConstantSet::BindStageRegistersListed(std::uint32_t stage, const S_SHADER_PROGRAM_RECORD* record,
                                                  std::uint32_t firstBinding, bool rebind) {
    BindStage(stage, record, firstBinding, rebind, true);
}

void CShaderConstantSet::BindStage(std::uint32_t stage, const S_SHADER_PROGRAM_RECORD* record,
                                   std::uint32_t firstBinding, bool rebind, bool listed) {
    // A null record stands for no program, and every constant of the stage then loses its
    // registers.
    CDX11ShaderConstTable* program = record ? record->program : nullptr;
    const std::uint16_t extended = stage >= 2 ? static_cast<std::uint16_t>(1u << (stage - 2)) : 0;
    // No constant uses this stage, so only the program is remembered.
    if (m_stageCounts[stage] == 0) {
        m_boundPrograms[stage] = program;
        return;
    }
    const bool bound = program && record->bindingCount > firstBinding;
    Visit(listed, [&](std::uint32_t i) {
        S_SHADER_CONSTANT_SLOT& slot = m_slots[i];
        if (slot.stageIndex[stage] < 0) return;
        // The bindings of several sets can follow one another in one record; firstBinding is where
        // this set's part starts and the stage number picks the entry within it.
        const std::uint64_t at = static_cast<std::uint64_t>(firstBinding) + static_cast<std::uint32_t>(slot.stageIndex[stage]);
        // A binding past the record's end reads as unused.
        const S_SHADER_REGISTER_BINDING none{};
        const S_SHADER_REGISTER_BINDING& b = bound && at < record->bindingCount ? record->Bindings()[at] : none;
        slot.code[stage] = b.code;
        // Code 0 means the program does not use the constant. Its registers in this stage are
        // forgotten, and the used bit stays only if another stage still needs it.
        if (b.code == 0) {
            slot.address[stage] = 0;
            slot.extendedFlags &= static_cast<std::uint16_t>(~extended);
            slot.registerCount[stage] = 0;
            RecomputeUsed(i);
            return;
        }
        // A single value passes 0 elements; the writers recognise it by that and send the value
        // without looking at the dirty range.
        TakeAddress(i, stage, b.address, slot.count > 0 ? b.count : 0, rebind);
        m_usedMask |= std::uint64_t{1} << (i & 63);
    });
    m_boundPrograms[stage] = program;
    // Constants that were active earlier may still have their used bit set, and the listed walk no
    // longer reaches them to clear it.
    if (listed) m_usedMask &= m_embedded->activeMask;
}

// The stage numbers below must match the bit order of a descriptor's stageMask and the order of
// the command tables.
void CShaderConstantSet::BindVertexRegisters(const S_SHADER_PROGRAM_RECORD* r, std::uint32_t f, bool rebind) { BindStageRegisters(0, r, f, rebind); }
void CShaderConstantSet::BindPixelRegisters(const S_SHADER_PROGRAM_RECORD* r, std::uint32_t f, bool rebind) { BindStageRegisters(1, r, f, rebind); }
void CShaderConstantSet::BindHullRegisters(const S_SHADER_PROGRAM_RECORD* r, std::uint32_t f, bool rebind) { BindStageRegisters(2, r, f, rebind); }
void CShaderConstantSet::BindDomainRegisters(const S_SHADER_PROGRAM_RECORD* r, std::uint32_t f, bool rebind) { BindStageRegisters(3, r, f, rebind); }
void CShaderConstantSet::BindGeometryRegisters(const S_SHADER_PROGRAM_RECORD* r, std::uint32_t f, bool rebind) { BindStageRegisters(4, r, f, rebind); }
void CShaderConstantSet::BindComputeRegisters(const S_SHADER_PROGRAM_RECORD* r, std::uint32_t f, bool rebind) { BindStageRegisters(5, r, f, rebind); }

std::int32_t CShaderConstantSet::PlaceStageRegisters(std::uint32_t stage, const S_SHADER_PROGRAM_RECORD* record,
                                                     std::uint32_t firstBinding, S_REGISTER_MAP* map) {
    return PlaceStage(stage, record, firstBinding, map, false);
}

std::int32_t CShaderConstantSet::PlaceStageRegistersListed(std::uint32_t stage, const S_SHADER_PROGRAM_RECORD* record,
                                                           std::uint32_t firstBinding, S_REGISTER_MAP* map) {
    return PlaceStage(stage, record, firstBinding, map, true);
}

// Reserves the record's addresses in `map` for one stage and returns the index of the first
// constant that cannot have its place, or -1. Constants placed before the conflict keep their
// addresses and marks. No value is sent or marked dirty here, and unlike BindStage, an unused or
// absent binding leaves the slot as it was.
std::int32_t CShaderConstantSet::PlaceStage(std::uint32_t stage, const S_SHADER_PROGRAM_RECORD* record,
                                            std::uint32_t firstBinding, S_REGISTER_MAP* map, bool listed) {
    // [start, end) of a placed constant's registers as byte addresses.
    auto overlapsOther = [&](std::uint32_t self, std::uint64_t start, std::uint64_t end) {
        // Looks at all constants of the set, also in the listed case, since an inactive one may
        // still hold an address.
        for (std::uint32_t j = 0; j < m_constantCount; ++j) {
            const S_SHADER_CONSTANT_SLOT& o = m_slots[j];
            if (j == self || o.stageIndex[stage] < 0 || o.address[stage] == 0) continue;
            const std::uint64_t oStart = o.address[stage];
            const std::uint64_t oEnd =
                oStart + 16ull * std::max<std::uint32_t>(1, o.registerCount[stage]) * PerElementRegisters(o.type);
            // The ends are exclusive: 0x40 to 0x80 and 0x80 to 0x90 touch but do not overlap.
            if (start < oEnd && oStart < end) return true;
        }
        return false;
    };
    std::int32_t conflict = -1;
    Visit(listed, [&](std::uint32_t i) {
        // Visit cannot be stopped, so the remaining constants are passed over once a conflict is
        // known.
        if (conflict >= 0) return;
        S_SHADER_CONSTANT_SLOT& slot = m_slots[i];
        if (slot.stageIndex[stage] < 0) return;
        const std::uint64_t at = static_cast<std::uint64_t>(firstBinding) + static_cast<std::uint32_t>(slot.stageIndex[stage]);
        if (!record || at >= record->bindingCount) return;
        const S_SHADER_REGISTER_BINDING& b = record->Bindings()[at];
        if (b.code == 0) return;
        const std::uint32_t per = PerElementRegisters(slot.type);
        const std::uint32_t n = slot.count > 0 ? b.count : 0;
        const std::uint32_t r = std::max(1u, n) * per;
        // A used constant at address 0 cannot be placed, because 0 is the slot's sign for having
        // no address.
        if (b.address == 0) {
            conflict = static_cast<std::int32_t>(i);
            return;
        }
        if (slot.address[stage] != 0) {
            // A slot has one address per stage, so a program that wants it elsewhere conflicts
            // with the placement already made.
            if (slot.address[stage] != b.address) {
                conflict = static_cast<std::int32_t>(i);
                return;
            }
            const std::uint32_t held = slot.registerCount[stage];
            if (held < n) {
                // Only the registers being added are tested, as the held ones are marked by this
                // very constant. A matrix at 0x100 growing from 1 to 3 elements tests 8 registers
                // from 0x140. Holding 0 counts as 1, because a single value also occupies its
                // place.
                const std::uint32_t from = b.address + 16u * per * std::max(1u, held);
                const std::uint32_t added = (n - std::max(1u, held)) * per;
                if (added && (TestRegisterRange(map, from, added) || overlapsOther(i, from, from + 16ull * added))) {
                    conflict = static_cast<std::int32_t>(i);
                    return;
                }
                slot.registerCount[stage] = static_cast<std::uint16_t>(n);
            }
        } else {
            if (TestRegisterRange(map, b.address, r) || overlapsOther(i, b.address, b.address + 1ull)) {
                conflict = static_cast<std::int32_t>(i);
                return;
            }
            slot.registerCount[stage] = static_cast<std::uint16_t>(n);
        }
        slot.address[stage] = b.address;
        // Marks the full range even when part of it was held; setting a bit twice changes nothing.
        MarkRegisterRange(map, b.address, r);
    });
    return conflict;
}

// ---- embedded sets ---------------------------------------------------------------------
CShaderConstantSet* CShaderConstantSet::AttachEmbedded(void* embedding, const CShaderConstantTable* table) {
    // The block holds the header, padding to 16 bytes, then an ordinary attached set, so it must
    // have room for all three. The mask is cleared first because SetActiveMask reads the previous
    // one.
    auto* header = static_cast<S_EMBEDDED_CONSTANT_HEADER*>(embedding);
    header->activeMask = 0;
    header->activeCount = 0;
    constexpr std::uint64_t kHeaderBytes = (sizeof(S_EMBEDDED_CONSTANT_HEADER) + 15) & ~std::uint64_t{15};
    CShaderConstantSet* set = Attach(static_cast<std::uint8_t*>(embedding) + kHeaderBytes, table);
    set->m_embedded = header;
    // Attach counted every constant into the stages, but none takes part yet: without
    // this a first shader whose mask is 0 never renumbers the set, and the sets bound
    // after it start past the whole global set instead of right after the eye set.
    set->SetActiveMask(0);
    return set;
}

// Chooses which constants take part and renumbers them without gaps in each stage. If constants 1
// and 3 are the active vertex constants, they become vertex numbers 0 and 1 and the stage count is
// 2. Registers must be bound again afterwards, as the numbers select different record entries.
void CShaderConstantSet::SetActiveMask(std::uint64_t mask) {
    OVT_ASSERT(m_embedded);
    S_EMBEDDED_CONSTANT_HEADER& h = *m_embedded;
    const std::uint64_t previous = h.activeMask;
    h.activeMask = mask;
    h.activeCount = 0;
    for (std::uint32_t s = 0; s < 6; ++s) m_stageCounts[s] = 0;
    for (std::uint32_t i = 0; i < m_constantCount && i < 64; ++i) {
        if (!((mask >> i) & 1u)) continue;
        // The list has a fixed length; constants beyond it get no entry and no new number.
        if (h.activeCount == S_EMBEDDED_CONSTANT_HEADER::kMaxActive) break;
        h.active[h.activeCount++] = static_cast<std::uint8_t>(i);
        S_SHADER_CONSTANT_SLOT& slot = m_slots[i];
        // A constant that was inactive forgets its addresses, so TakeAddress treats the next one
        // as new and sends the whole value.
        if (!((previous >> i) & 1u)) std::memset(slot.address, 0, sizeof slot.address);
        for (std::uint32_t s = 0; s < 6; ++s) {
            // The sign records whether the stage uses the constant at all, so a -1 is kept and
            // only valid numbers are replaced.
            if (slot.stageIndex[s] >= 0) slot.stageIndex[s] = static_cast<std::int16_t>(m_stageCounts[s]++);
        }
    }
}

// Matches constants to table entries by order: the k-th constant using a stage takes entry
// firstEntry + k, so with firstEntry 4 the third one gets entry 6. Stages that the table does not
// fix are left untouched.
void CShaderConstantSet::BindRegisterTable(const CShaderRegisterTable* table, const std::uint32_t firstEntry[6],
                                           const bool rebind[6]) {
    std::uint32_t bound[6] = {};
    // An embedded set binds its active constants, any other set all of them.
    Visit(m_embedded != nullptr, [&](std::uint32_t i) {
        S_SHADER_CONSTANT_SLOT& slot = m_slots[i];
        for (std::uint32_t s = 0; s < 6; ++s) {
            if (slot.stageIndex[s] < 0 || !table->IsFixed(s)) continue;
            // A code would take precedence at commit, so it is cleared to make the address count.
            slot.code[s] = 0;
            const std::uint32_t e = firstEntry[s] + bound[s]++;
            if (e >= table->GetStageCount(s)) continue;
            TakeAddress(i, s, table->GetEntryAddress(s, e), table->GetEntryCount(s, e), rebind[s]);
        }
        RecomputeUsed(i);
    });
}

// ---- writers --------------------------------------------------------------------------
namespace {

// Writes an inline value and marks the slot only when the bytes differ, so repeating a value costs
// no command. A slot that was bound turns inline and its former memory is not touched. A new slot
// holds 0, so setting 0 first marks nothing; taking an address still gets it sent.
void SetSlotValue(CShaderConstantSet* set, std::uint32_t index, const void* value, std::uint32_t bytes) {
    S_SHADER_CONSTANT_SLOT* slot = set->Slot(index);
    if (slot->storage == kStorageSlot && std::memcmp(slot->value.bytes, value, bytes) == 0) return;
    set->MarkDirty(index);
    std::memcpy(slot->value.bytes, value, bytes);
    slot->storage = kStorageSlot;
}

// Copies elements into the bound storage, clamped to what it holds.
void SetBoundArray(CShaderConstantSet* set, std::uint32_t index, std::uint32_t first, std::uint32_t count,
                   const void* values, std::uint32_t size) {
    S_SHADER_CONSTANT_SLOT* slot = set->Slot(index);
    // Inline slots are refused here by counting as capacity 0, which ends in the log message.
    const std::uint32_t capacity = slot->storage == kStorageSlot ? 0 : SlotCapacity(*slot, size);
    if (capacity == 0) {
        LogUnbound(set, index);
        return;
    }
    if (first >= capacity || count == 0) return;
    // The tail is cut off: capacity 10, first 8 and count 5 write 2 elements. Nothing is compared,
    // so each call that gets this far marks the slot dirty.
    const std::uint32_t n = std::min(count, capacity - first);
    set->MarkDirty(index);
    // The range counts elements of `size` bytes while the commit counts elements of the slot's
    // type, so the writer used must fit the declared type.
    set->WidenDirty(index, first, n);
    std::memcpy(static_cast<std::uint8_t*>(slot->value.bound.pointer) + static_cast<std::uint64_t>(first) * size, values,
                static_cast<std::uint64_t>(n) * size);
}

void SetWordArray(CShaderConstantSet* set, std::uint32_t index, std::uint32_t first, std::uint32_t count,
                  const void* values) {
    S_SHADER_CONSTANT_SLOT* slot = set->Slot(index);
    // Tested with the declared count, since Bind may have shortened the slot's own.
    if (!ShaderValueInSlot(slot->type, set->GetDescriptor(index)->count)) {
        SetBoundArray(set, index, first, count, values, 4);
        return;
    }
    slot->storage = kStorageSlot;
    if (first >= 4) return;
    // The inline area has 4 words, so first 2 with count 4 writes words 2 and 3.
    const std::uint32_t n = std::min(count, 4 - first);
    std::uint8_t* at = slot->value.bytes + 4 * first;
    if (std::memcmp(at, values, 4u * n) == 0) return;
    std::memcpy(at, values, 4u * n);
    set->MarkDirty(index);
    set->WidenDirty(index, first, n);
}

// Returns true when the stored matrix already equals the new one, false both after a write and
// when there is no storage. An array's element 0 is the one written.
bool SetMatrix(CShaderConstantSet* set, std::uint32_t index, const Matrix44& matrix) {
    S_SHADER_CONSTANT_SLOT* slot = set->Slot(index);
    if (SlotCapacity(*slot, 64) == 0 || slot->storage == kStorageSlot) {
        LogUnbound(set, index);
        return false;
    }
    auto* stored = static_cast<Matrix44*>(slot->value.bound.pointer);
    Matrix44 current;
    // Copied out byte by byte, so the bound memory need not be aligned for a matrix.
    std::memcpy(&current, stored, sizeof current);
    if (MatrixEquals(current, matrix)) return true;
    std::memcpy(stored, &matrix, sizeof matrix);
    set->MarkDirty(index);
    // Only arrays are sent by range; a single matrix has count 0 and goes out whole.
    if (slot->count > 0) set->WidenDirty(index, 0, 1);
    return false;
}

} // namespace

void SetShaderParamFloat(CShaderConstantSet* set, std::uint32_t index, float value) { SetSlotValue(set, index, &value, 4); }
void SetShaderParamFloat2(CShaderConstantSet* set, std::uint32_t index, const float value[2]) { SetSlotValue(set, index, value, 8); }
void SetShaderParamFloat3(CShaderConstantSet* set, std::uint32_t index, const float value[3]) { SetSlotValue(set, index, value, 12); }
void SetShaderParamBool(CShaderConstantSet* set, std::uint32_t index, std::uint32_t value) { SetSlotValue(set, index, &value, 4); }
void SetConstantVectorCached(CShaderConstantSet* set, std::uint32_t index, const float value[4]) { SetSlotValue(set, index, value, 16); }
void SetShaderParamInt(CShaderConstantSet* set, std::uint32_t index, std::int32_t value) { SetSlotValue(set, index, &value, 4); }

std::uint32_t SetShaderParamMatrix(CShaderConstantSet* set, std::uint32_t index, const Matrix44& matrix) {
    return SetMatrix(set, index, matrix) ? 1u : 0u;
}
void SetConstantMatrixIfChanged(CShaderConstantSet* set, std::uint32_t index, const Matrix44& matrix) {
    SetMatrix(set, index, matrix);
}

// Compares as floats, unlike the byte comparison of the inline writers: 0 equals -0, and a matrix
// holding a NaN never equals anything, so it is written each time.
bool MatrixEquals(const Matrix44& a, const Matrix44& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.m[r][c] != b.m[r][c]) return false;
    return true;
}

// The last argument is the element size in bytes. Values are tightly packed, so float3 elements
// follow each other every 12 bytes and are spread over registers only at commit.
void SetShaderParamFloatArray(CShaderConstantSet* s, std::uint32_t i, std::uint32_t f, std::uint32_t n, const float* v) { SetBoundArray(s, i, f, n, v, 4); }
void SetShaderParamFloat2Array(CShaderConstantSet* s, std::uint32_t i, std::uint32_t f, std::uint32_t n, const float* v) { SetBoundArray(s, i, f, n, v, 8); }
void SetShaderParamFloat3Array(CShaderConstantSet* s, std::uint32_t i, std::uint32_t f, std::uint32_t n, const float* v) { SetBoundArray(s, i, f, n, v, 12); }
void SetShaderParamVectorArray(CShaderConstantSet* s, std::uint32_t i, std::uint32_t f, std::uint32_t n, const float* v) { SetBoundArray(s, i, f, n, v, 16); }
void SetShaderParamMatrixArray(CShaderConstantSet* s, std::uint32_t i, std::uint32_t f, std::uint32_t n, const Matrix44* v) { SetBoundArray(s, i, f, n, v, 64); }
void SetShaderParamIntArray(CShaderConstantSet* s, std::uint32_t i, std::uint32_t f, std::uint32_t n, const std::int32_t* v) { SetWordArray(s, i, f, n, v); }
void SetShaderParamBoolArray(CShaderConstantSet* s, std::uint32_t i, std::uint32_t f, std::uint32_t n, const std::uint32_t* v) { SetWordArray(s, i, f, n, v); }

void SetShaderParamDwords(CShaderConstantSet* set, std::uint32_t index, std::uint32_t first, std::uint32_t count,
                          const std::uint32_t* values) {
    S_SHADER_CONSTANT_SLOT* slot = set->Slot(index);
    // The declared count alone decides: more than 4 words go to bound memory, up to 4 stay in the
    // slot.
    if (set->GetDescriptor(index)->count > 4) {
        // Long parameters live outside the block and are copied without comparing;
        // the write is cut at what the storage holds.
        const std::uint32_t capacity = slot->storage == kStorageSlot ? 0 : SlotCapacity(*slot, 4);
        if (capacity == 0) {
            LogUnbound(set, index);
            return;
        }
        if (first >= capacity) return;
        const std::uint32_t n = std::min(count, capacity - first);
        if (n) std::memcpy(static_cast<std::uint8_t*>(slot->value.bound.pointer) + 4ull * first, values, 4ull * n);
        set->MarkDirty(index);
        set->WidenDirty(index, first, n);
        return;
    }
    slot->storage = kStorageSlot;
    if (first >= 4) return;
    const std::uint32_t n = std::min(count, 4 - first);
    std::uint8_t* at = slot->value.bytes + 4 * first;
    // The zero test keeps an empty write from marking the slot dirty.
    if (n == 0 || std::memcmp(at, values, 4u * n) == 0) return;
    std::memcpy(at, values, 4u * n);
    set->MarkDirty(index);
    set->WidenDirty(index, first, n);
}

// The caller's type chooses the element size and the slot's type is not consulted; types outside
// the known range are ignored.
void CShaderConstantSet::SetArray(std::uint32_t index, std::int32_t type, std::uint32_t first, std::uint32_t count,
                                  const void* values) {
    if (type < kShaderFloat || type > kShaderMatrix) return;
    if (type == kShaderInt || type == kShaderBool) SetWordArray(this, index, first, count, values);
    else SetBoundArray(this, index, first, count, values, ShaderElementSize(type));
}

void CShaderConstantSet::SetValue(std::uint32_t index, std::int32_t type, const void* values) {
    switch (type) {
    case kShaderFloat: case kShaderInt: case kShaderBool: SetSlotValue(this, index, values, 4); break;
    case kShaderFloat2: SetSlotValue(this, index, values, 8); break;
    case kShaderFloat3: SetSlotValue(this, index, values, 12); break;
    case kShaderFloat4: SetSlotValue(this, index, values, 16); break;
    case kShaderMatrix: {
        Matrix44 m;
        // The source is only a raw pointer, so the matrix is copied to a properly aligned local
        // before use.
        std::memcpy(&m, values, sizeof m);
        SetConstantMatrixIfChanged(this, index, m);
        break;
    }
    default: break;
    }
}

// The hint is an index from an earlier lookup and saves the search while it still carries the
// name. It then wins even if a later table declares the same name. A null name returns the hint
// unchecked, and a name not found gives -1.
std::int32_t FindShaderParameterByName(const CShaderConstantSet* set, std::int32_t hint, const char* name) {
    if (!name) return hint;
    if (hint >= 0 && static_cast<std::uint32_t>(hint) < set->GetConstantCount()) {
        const S_SHADER_CONSTANT_DESC* d = set->GetDescriptor(static_cast<std::uint32_t>(hint));
        if (d && std::strcmp(d->name, name) == 0) return hint;
    }
    const std::uint32_t index = CShaderConstantTable::FindIndex(set->m_table, name);
    return index == 0xFFFFFFFFu ? -1 : static_cast<std::int32_t>(index);
}

// ---- commit ----------------------------------------------------------------------------
namespace {

// The per-stage writers and commits below are one body each, taking the stage.
void WriteStageConstantByCode(CDX11SynergisticGraphicsContext* context, std::uint32_t stage,
                              const S_SHADER_CONSTANT_SLOT& slot) {
    const std::uint32_t size = ShaderElementSize(slot.type);
    const std::uint8_t* data = SlotData(slot);
    if (size == 0 || !data) return; // no storage, nothing to send
    const std::uint32_t code = slot.code[stage];
    const std::uint32_t held = slot.registerCount[stage];
    // No element count: a single value, sent whole whatever the dirty range says.
    if (held == 0) {
        if (SlotCapacity(slot, size) == 0) return;
        PutRegisterWrite(context, stage, code, data, size / 4);
        return;
    }
    // The code names the start of the array and no offset is added to it, so the write begins at
    // element 0 and runs to the end of the dirty range. A range of 3 to 5 sends elements 0 to 4.
    const std::uint32_t n = std::min({held, static_cast<std::uint32_t>(slot.dirtyFirst) + slot.dirtyCount,
                                      SlotCapacity(slot, size)});
    if (n) PutArrayWrite(context, stage, code, size, n, data);
}

void WriteStageConstantByAddress(CDX11SynergisticGraphicsContext* context, std::uint32_t stage,
                                 const S_SHADER_CONSTANT_SLOT& slot) {
    const std::uint32_t size = ShaderElementSize(slot.type);
    const std::uint8_t* data = SlotData(slot);
    if (size == 0 || !data) return;
    const std::uint32_t address = slot.address[stage];
    const std::uint32_t held = slot.registerCount[stage];
    // With no element count one value is sent, its word count chosen by type and storage.
    if (held == 0) {
        if (slot.type == kShaderMatrix) {
            if (SlotCapacity(slot, 64)) PutRegisterWrite(context, stage, address, data, 16);
        } else if (slot.type == kShaderInt || slot.type == kShaderBool) {
            PutRegisterWrite(context, stage, address, data, 1);
        } else if (slot.storage == kStorageSlot) {
            // An inline value goes out with its full 16 bytes, so a float2 also carries whatever
            // the last 8 bytes of the slot hold.
            PutRegisterWrite(context, stage, address, data, 4);
        } else if (SlotCapacity(slot, size)) {
            // Bound memory may end right after the element, so it is padded with zeros instead of
            // reading 16 bytes.
            std::uint32_t words[4] = {};
            std::memcpy(words, data, size);
            PutRegisterWrite(context, stage, address, words, 4);
        }
        return;
    }
    // Registers left from the first dirty element on; none when the range starts past what the
    // program holds.
    const std::int32_t k = static_cast<std::int32_t>(held) - slot.dirtyFirst;
    if (k <= 0) return;
    const std::uint32_t capacity = SlotCapacity(slot, size);
    if (slot.dirtyFirst >= capacity) return;
    // The least of registers, dirty elements and stored elements. With 6 held, range 2 to 7 and
    // storage for 5, these are 4, 5 and 3, so elements 2 to 4 are sent.
    const std::uint32_t n = std::min({static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(slot.dirtyCount),
                                      capacity - slot.dirtyFirst});
    if (n == 0) return;
    const std::uint8_t* from = data + static_cast<std::uint64_t>(slot.dirtyFirst) * size;
    switch (slot.type) {
    case kShaderFloat:
    case kShaderFloat2:
    case kShaderFloat3:
        // Source elements are packed but each needs its own 16-byte register, hence one write per
        // element. Element 3 of an array at 0x100 goes to 0x130.
        for (std::uint32_t j = 0; j < n; ++j) {
            float v[4] = {};
            std::memcpy(v, from + j * size, size);
            // An array float is repeated in all four components, whereas a float2 or float3 is
            // filled up with zeros.
            if (slot.type == kShaderFloat) v[1] = v[2] = v[3] = v[0];
            PutRegisterWrite(context, stage, address + 16u * (slot.dirtyFirst + j), v, 4);
        }
        break;
    case kShaderFloat4: PutArrayWrite(context, stage, address + 16u * slot.dirtyFirst, 16, n, from); break;
    // The source advances 4 bytes per element, the register address 16.
    case kShaderInt:
    case kShaderBool: PutArrayWrite(context, stage, address + 16u * slot.dirtyFirst, 4, n, from); break;
    case kShaderMatrix: PutArrayWrite(context, stage, address + 64u * slot.dirtyFirst, 64, n, from); break;
    default: break;
    }
}

void CommitSlotStage(CDX11SynergisticGraphicsContext* context, std::uint32_t stage, const S_SHADER_CONSTANT_SLOT& slot) {
    // A code wins over an address; a stage with neither gets nothing.
    if (slot.code[stage]) WriteStageConstantByCode(context, stage, slot);
    else if (slot.address[stage]) WriteStageConstantByAddress(context, stage, slot);
}

} // namespace

namespace {

// Each constant of the mask, once, its range reset after `commit`: every constant whose
// bit (index mod 64) is set, or (listed) the active ones in list order.
template <class F>
void CommitEach(CShaderConstantSet* set, std::uint64_t mask, bool listed, F&& commit) {
    // An empty mask leaves the dirty ranges alone as well. The set's own dirty mask is not changed
    // in this function, so clearing it is up to the caller.
    if (!mask) return;
    auto one = [&](std::uint32_t i) {
        S_SHADER_CONSTANT_SLOT& slot = *set->Slot(i);
        commit(slot);
        // All stages share one range, so it is reset only after `commit` has written every stage
        // it serves.
        slot.dirtyFirst = 0;
        slot.dirtyCount = 0;
    };
    if (!listed) {
        // Sets above 64 constants share bits: all of them are visited, not the first 64.
        for (std::uint32_t i = 0; i < set->GetConstantCount(); ++i) {
            // Constants 3 and 67 share bit 3, so both are visited when either changed. For the
            // unchanged one a single value is sent again, while an array with an empty range sends
            // nothing.
            if ((mask >> (i & 63)) & 1u) one(i);
        }
        return;
    }
    const S_EMBEDDED_CONSTANT_HEADER* h = set->Embedded();
    OVT_ASSERT(h);
    // Bits of inactive constants are ignored. Handled bits are removed so that the loop can stop
    // as soon as the mask is empty.
    for (std::uint32_t k = 0; k < h->activeCount && mask; ++k) {
        const std::uint64_t bit = std::uint64_t{1} << h->active[k];
        if (!(mask & bit)) continue;
        mask &= ~bit;
        one(h->active[k]);
    }
}

void CommitAllStages(CDX11SynergisticGraphicsContext* context, const S_SHADER_CONSTANT_SLOT& slot) {
    CommitSlotStage(context, 0, slot);
    CommitSlotStage(context, 1, slot);
    // Zero when none of the last four stages holds registers, which spares those checks.
    if (slot.extendedFlags) {
        for (std::uint32_t s : {2u, 3u, 4u, 5u}) CommitSlotStage(context, s, slot);
    }
}

} // namespace

void CommitFull(CShaderConstantSet* set, CDX11SynergisticGraphicsContext* context, std::uint64_t mask) {
    CommitEach(set, mask, false, [&](const S_SHADER_CONSTANT_SLOT& slot) { CommitAllStages(context, slot); });
}

void CommitListed(CShaderConstantSet* set, CDX11SynergisticGraphicsContext* context, std::uint64_t mask) {
    CommitEach(set, mask, true, [&](const S_SHADER_CONSTANT_SLOT& slot) { CommitAllStages(context, slot); });
}

namespace {

// Writes one stage, and only constants that have a code there; those placed by address go out
// through CommitFull or CommitListed.
void CommitStageByCode(CShaderConstantSet* set, CDX11SynergisticGraphicsContext* context, std::uint32_t stage,
                       std::uint64_t mask, bool listed) {
    CommitEach(set, mask, listed, [&](const S_SHADER_CONSTANT_SLOT& slot) {
        if (slot.code[stage]) WriteStageConstantByCode(context, stage, slot);
    });
}

} // namespace

// Each use defines four functions for one stage; `index` goes straight to the command tables and
// the slot's per-stage fields, so it must be the stage number that matches the name.
#define OVT_STAGE_CONSTANT_WRITERS(Stage, index)                                                              \
    void Write##Stage##ConstantByCode(CDX11SynergisticGraphicsContext* context,                               \
                                      const S_SHADER_CONSTANT_SLOT& slot) {                                   \
        WriteStageConstantByCode(context, index, slot);                                                       \
    }                                                                                                         \
    void Write##Stage##ConstantByAddress(CDX11SynergisticGraphicsContext* context,                            \
                                         const S_SHADER_CONSTANT_SLOT& slot) {                                \
        WriteStageConstantByAddress(context, index, slot);                                                    \
    }                                                                                                         \
    void Commit##Stage##Constants(CShaderConstantSet* set, CDX11SynergisticGraphicsContext* context,          \
                                  std::uint64_t mask) {                                                       \
        CommitStageByCode(set, context, index, mask, false);                                                  \
    }                                                                                                         \
    void Commit##Stage##ConstantsListed(CShaderConstantSet* set, CDX11SynergisticGraphicsContext* context,    \
                                        std::uint64_t mask) {                                                 \
        CommitStageByCode(set, context, index, mask, true);                                                   \
    }
OVT_STAGE_CONSTANT_WRITERS(Vertex, 0)
OVT_STAGE_CONSTANT_WRITERS(Pixel, 1)
OVT_STAGE_CONSTANT_WRITERS(Hull, 2)
OVT_STAGE_CONSTANT_WRITERS(Domain, 3)
OVT_STAGE_CONSTANT_WRITERS(Geometry, 4)
OVT_STAGE_CONSTANT_WRITERS(Compute, 5)
#undef OVT_STAGE_CONSTANT_WRITERS

} // namespace fzgl
