#pragma once
// The model system's two slot tables of the model function objects: fixed blocks of
// 16-byte entries, with a free-block bit set behind each (bit b set while block b is
// free; the spare bits past the block count stay set, so a scan never finds a block
// past the end and gives the count back).
#include <cstdint>

struct SModelSlotEntry {
    std::uint32_t a;
    std::uint32_t b;
    std::uint64_t c;
};
static_assert(sizeof(SModelSlotEntry) == 16);

template <std::uint32_t Blocks, std::uint32_t Entries> struct SModelSlotTable {
    static constexpr std::uint32_t kBlocks = Blocks;
    static constexpr std::uint32_t kEntries = Entries;
    static constexpr std::uint32_t kWords = (Blocks + 31) / 32;
    SModelSlotEntry entries[Blocks * Entries];
    std::uint32_t freeBits[kWords];
};

// Table A: 16 blocks of 59 entries, one word of bits; table B: 346 blocks of 20, eleven.
using SModelSlotTableA = SModelSlotTable<16, 59>;
using SModelSlotTableB = SModelSlotTable<346, 20>;

// The two tables side by side, as the model system holds them; kind 0 picks table A,
// any other kind table B.
struct SModelSlotTables {
    SModelSlotTableA a;
    SModelSlotTableB b;
};

// Every entry zero and every bit of the bit set on, the spare bits included.
void InitModelSlotTableA(SModelSlotTableA* table);
void InitModelSlotTable(SModelSlotTableB* table);
void ResetModelSlotTableA(SModelSlotTableA* table);
void ResetModelSlotTableB(SModelSlotTableB* table);

// The lowest free block, now taken; -1 with nothing changed when none is free. The
// entries are left as they are.
std::int32_t TakeModelSlotBlock(SModelSlotTables* tables, std::uint32_t kind);
// Frees the block and zeroes its entries; a block past the table's count changes
// nothing (it would set a spare bit, after which a scan hands out a block past the end).
void ReleaseModelSlotBlock(SModelSlotTables* tables, std::int32_t block, std::uint32_t kind);
// The block's first entry; null for a block past the count.
SModelSlotEntry* GetModelSlotBlock(SModelSlotTables* tables, std::int32_t block, std::uint32_t kind);
