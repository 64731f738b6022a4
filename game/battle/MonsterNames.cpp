/*
 * Picks a name number from 0 to 29 for a battle slot and remembers it there. AssignName finds the
 * monster's memo row, starts at that row's cursor and walks the shared order until it meets a name
 * that no other active unit in slots 464 to 487 holds. The order and the per-row cursors live in
 * one instance, so each assignment moves the starting point for the next monster of the same row.
 */
#include "game/battle/MonsterNames.h"

#include "game/battle/Battle.h"
#include "game/data/QuestFixData.h"
#include "source/system/Random.h"

namespace {
constexpr std::uint32_t kNamedFirst = 464;
constexpr std::uint32_t kNamedLast = 487;

bool IsNamedMonster(const CArmy& army) { return army.IsActive() && army.IsOnSide() && army.IsMonster(); }
} // namespace

CMonsterNameManager& CMonsterNameManager::Get() {
    static CMonsterNameManager manager;
    // The arrays have no initial values of their own, so the first call must fill them before the
    // manager is handed out.
    if (!manager.m_ready) manager.Reset();
    return manager;
}

void CMonsterNameManager::Reset() {
    for (std::int16_t& name : m_names) name = -1;
    for (std::int16_t& name : m_secondNames) name = -1;
    for (std::uint8_t& cursor : m_cursors) cursor = 0;
    for (std::int32_t i = 0; i < kNames; ++i) m_order[i] = static_cast<std::uint8_t>(i);
    m_ready = true;
}

void CMonsterNameManager::Shuffle() {
    // Swapping whole entries keeps each of the 30 names in the order exactly once, and drawing the
    // same position twice changes nothing.
    for (int swap = 0; swap < 50; ++swap) {
        const std::uint32_t a = RandomInt(kNames);
        const std::uint32_t b = RandomInt(kNames);
        const std::uint8_t kept = m_order[a];
        m_order[a] = m_order[b];
        m_order[b] = kept;
    }
}

std::int32_t CMonsterNameManager::GetName(std::uint32_t slot) const { return slot < kSlots ? m_names[slot] : -1; }

void CMonsterNameManager::SetName(std::uint32_t slot, std::int32_t name) {
    if (slot < kSlots) m_names[slot] = static_cast<std::int16_t>(name);
}

std::int32_t CMonsterNameManager::AssignName(std::uint32_t slot) {
    CBattle* world = CBattle::GetInstance();
    const CArmy* army = world != nullptr ? world->GetArmyOrNull(slot) : nullptr;
    if (slot >= kSlots || army == nullptr || !IsNamedMonster(*army)) return -1;
    const CAllMonsterMemoFixData* memo = CAllMonsterMemoFixData::GetInstance();
    const std::int32_t row = memo != nullptr ? memo->FindMonsterEntry(static_cast<std::int16_t>(army->GetKey().id)) : -1;
    if (row < 0 || row >= static_cast<std::int32_t>(kMemoRows)) return -1;

    const std::int32_t start = m_cursors[row];
    m_cursors[row] = static_cast<std::uint8_t>((start + 1) % kNames);
    bool inUse[kNames] = {};
    for (std::uint32_t other = kNamedFirst; other <= kNamedLast; ++other) {
        const CArmy* unit = world->GetArmyOrNull(other);
        // The slot's own earlier name is left out, so it does not block itself.
        if (other == slot || unit == nullptr || !unit->IsActive() || !unit->IsOnSide()) continue;
        const std::int32_t name = m_names[other];
        if (name >= 0 && name < kNames) inUse[name] = true;
    }
    // With every name in use the last position tried is taken anyway.
    std::int32_t name = m_order[(start + kNames - 1) % kNames];
    // With start 28 and the names at positions 28 and 29 in use, k = 2 gives position 0, and the
    // row's cursor becomes 1.
    for (std::int32_t k = 0; k < kNames; ++k) {
        const std::int32_t position = (start + k) % kNames;
        if (inUse[m_order[position]]) continue;
        name = m_order[position];
        m_cursors[row] = static_cast<std::uint8_t>((position + 1) % kNames);
        break;
    }
    m_names[slot] = static_cast<std::int16_t>(name);
    return name;
}
