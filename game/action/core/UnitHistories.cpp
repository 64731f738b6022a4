/*
 * Keeps recent steps for up to four units in fixed blocks that are claimed on a unit's first Add
 * and released by Clear or Reset. Add writes the newest place, Age shifts it towards the old end,
 * and Get reads by age, so a step added before one Age is found at index 1 after it. An owner of
 * 316 marks a free block. Each method holds the one mutex for its whole run.
 */
#include "game/action/core/UnitHistories.h"

void CVeskUnitHistories::Add(std::int32_t unitId, const SUnitHistoryEntry& entry) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (unitId < 0 || unitId >= 316) return;
    SBlock* target = nullptr;
    for (SBlock& block : m_blocks) {
        if (block.owner == unitId) {
            target = &block;
            break;
        }
    }
    // A free block is claimed only after the search for the unit's own has failed, so a unit never
    // holds two.
    if (target == nullptr) {
        for (SBlock& block : m_blocks) {
            if (block.owner >= 316) {
                target = &block;
                target->owner = unitId;
                break;
            }
        }
    }
    if (target == nullptr) return;
    // Index 0 is overwritten, not pushed: of two adds between two Age calls, the later one stays.
    target->entries[0] = entry;
    target->active = 1;
}

bool CVeskUnitHistories::Get(SUnitHistoryEntry* out, std::int32_t unitId, std::uint32_t index) const {
    std::lock_guard<std::mutex> guard(m_lock);
    out->Empty();
    if (unitId < 0 || unitId >= 316 || index >= kEntries) return false;
    for (const SBlock& block : m_blocks) {
        if (block.owner != unitId) continue;
        if (!block.entries[index].IsValid()) return false;
        *out = block.entries[index];
        return true;
    }
    return false;
}

void CVeskUnitHistories::Clear(std::int32_t unitId) {
    std::lock_guard<std::mutex> guard(m_lock);
    for (SBlock& block : m_blocks) {
        if (block.owner != unitId) continue;
        // active is left as it is; the next Age finds the emptied block's oldest entry not valid
        // and stops it.
        for (SUnitHistoryEntry& entry : block.entries) entry.Empty();
        block.owner = 316;
    }
}

void CVeskUnitHistories::Age() {
    std::lock_guard<std::mutex> guard(m_lock);
    for (SBlock& block : m_blocks) {
        if (block.active == 0) continue;
        // Runs from the oldest end down, so each entry is copied before it is overwritten.
        for (std::uint32_t i = kEntries - 1; i > 0; --i) block.entries[i] = block.entries[i - 1];
        block.entries[0].Empty();
        if (!block.entries[kEntries - 1].IsValid()) block.active = 0;
    }
}

void CVeskUnitHistories::Reset() {
    std::lock_guard<std::mutex> guard(m_lock);
    // Unlike Clear, this also zeroes value and argument, which Empty leaves alone.
    for (SBlock& block : m_blocks) block = SBlock{};
}
