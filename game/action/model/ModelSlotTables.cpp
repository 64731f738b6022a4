/*
 * Hands out, frees and addresses fixed blocks of slot entries in two tables of different shape.
 * The templates hold the logic once for both shapes, and the exported functions choose a table
 * from the kind. The block number a take returns is the handle for the other two calls, which must
 * be given the same kind.
 */
#include "game/action/model/ModelSlotTables.h"

#include "engine/math/MathBits.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

template <class Table> void ResetSlotTable(Table* table) {
    std::fill(std::begin(table->entries), std::end(table->entries), SModelSlotEntry{0, 0, 0});
    std::fill(std::begin(table->freeBits), std::end(table->freeBits), 0xFFFFFFFFu);
}

template <class Table> std::int32_t TakeSlotBlock(Table* table) {
    // The scan covers spare bits too: with all 346 blocks of table B taken it stops at bit 346,
    // and the range test turns that into -1.
    const std::uint32_t b = FindFirstSetBit(table->freeBits, Table::kWords);
    if (b >= Table::kBlocks) return -1;
    table->freeBits[b / 32] &= ~(1u << (b % 32));
    return static_cast<std::int32_t>(b);
}

template <class Table> void ReleaseSlotBlock(Table* table, std::int32_t block) {
    // The sign is tested before the cast, so the -1 of a failed take is ignored here.
    if (block < 0 || static_cast<std::uint32_t>(block) >= Table::kBlocks) return;
    const auto b = static_cast<std::uint32_t>(block);
    table->freeBits[b / 32] |= 1u << (b % 32);
    std::fill_n(&table->entries[b * Table::kEntries], Table::kEntries, SModelSlotEntry{0, 0, 0});
}

template <class Table> SModelSlotEntry* SlotBlockOf(Table* table, std::int32_t block) {
    if (block < 0 || static_cast<std::uint32_t>(block) >= Table::kBlocks) return nullptr;
    // Block 3 of table B starts at entry 60 and runs to entry 79.
    return &table->entries[static_cast<std::uint32_t>(block) * Table::kEntries];
}

} // namespace

void InitModelSlotTableA(SModelSlotTableA* table) { ResetSlotTable(table); }
void InitModelSlotTable(SModelSlotTableB* table) { ResetSlotTable(table); }
void ResetModelSlotTableA(SModelSlotTableA* table) { ResetSlotTable(table); }
void ResetModelSlotTableB(SModelSlotTableB* table) { ResetSlotTable(table); }

std::int32_t TakeModelSlotBlock(SModelSlotTables* tables, std::uint32_t kind) {
    return kind == 0 ? TakeSlotBlock(&tables->a) : TakeSlotBlock(&tables->b);
}

void ReleaseModelSlotBlock(SModelSlotTables* tables, std::int32_t block, std::uint32_t kind) {
    if (kind == 0) ReleaseSlotBlock(&tables->a, block);
    else ReleaseSlotBlock(&tables->b, block);
}

SModelSlotEntry* GetModelSlotBlock(SModelSlotTables* tables, std::int32_t block, std::uint32_t kind) {
    return kind == 0 ? SlotBlockOf(&tables->a, block) : SlotBlockOf(&tables->b, block);
}
