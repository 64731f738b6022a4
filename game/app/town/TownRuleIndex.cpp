/*
 * Builds, for each rule table, a list of row numbers sorted by set id, so that a set is one
 * contiguous range found by binary search.
 */
#include "game/app/town/TownRuleIndex.h"

#include "game/data/EventFixData.h"

#include <algorithm>

namespace {

template <class Table, class Entry>
std::uint32_t TownIndexTable(Entry* entries, std::uint16_t* rows, std::uint32_t capacity) {
    const Table* table = Table::GetInstance();
    if (table == nullptr) return 0;
    // Rows beyond the capacity are left out of the index.
    const std::uint32_t count = std::min<std::uint32_t>(static_cast<std::uint32_t>(table->GetCount()), capacity);
    for (std::uint32_t i = 0; i < count; ++i)
        entries[i] = {table->GetByIndex(static_cast<std::int32_t>(i))->group, static_cast<std::uint16_t>(i)};
    // Stability matters: rows of one set must stay in table order, since actions run in that
    // order.
    std::stable_sort(entries, entries + count, [](const Entry& a, const Entry& b) { return a.setId < b.setId; });
    for (std::uint32_t i = 0; i < count; ++i) rows[i] = entries[i].row;
    return count;
}

} // namespace

void CTownRuleIndex::Rebuild() {
    m_conditionCount = TownIndexTable<CAllTownConditionData>(m_conditions, m_conditionRows, kMaxConditions);
    m_actionCount = TownIndexTable<CAllTownEffectData>(m_actions, m_actionRows, kMaxActions);
}

CTownRuleIndex::Range CTownRuleIndex::Find(const Entry* entries, std::uint32_t count, std::int32_t setId) const {
    const Entry* end = entries + count;
    // For ids 3, 5, 5, 8 and set 5, first is at 1 and last at 3, giving two rows. A missing id
    // gives an empty range.
    const Entry* first = std::lower_bound(entries, end, setId, [](const Entry& e, std::int32_t id) { return e.setId < id; });
    const Entry* last = std::upper_bound(first, end, setId, [](std::int32_t id, const Entry& e) { return id < e.setId; });
    const std::uint16_t* rows = entries == m_conditions ? m_conditionRows : m_actionRows;
    return Range{rows + (first - entries), static_cast<std::uint32_t>(last - first)};
}
