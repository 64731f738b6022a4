#pragma once
// The battle AI's army records, by army index: the group leader's target and command,
// the army's own goal, the grouped flag, the engagement value and the flag word.
#include "game/action/core/ActionWorld.h"

#include <cstdint>

// The record is what the actor layer reads of it, field for field, and the orders the
// battle events give it (flag bit 0: the AI is on).
struct CAlgArmy : IActionWorld::SAlgArmyView {
    std::uint32_t command = 0;
    std::int32_t requestKind = 0;
    std::uint32_t targetSlot = 536;
    Vector4 goalPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    std::uint32_t goalArea = 160;
    float goalFacing = 6.2831855f;

    bool IsAiOn() const { return (flags & 1u) != 0; }
    void SetTargetRequest(std::int32_t kind, std::uint32_t target) {
        requestKind = kind;
        targetSlot = target;
    }
    void SetMoveRequest(std::int32_t kind, std::uint32_t area, const Vector4& position, float facing) {
        requestKind = kind;
        goalArea = area;
        goalPosition = position;
        goalFacing = facing;
    }
    void ClearRequestsAndLinks() {
        requestKind = 0;
        targetSlot = 536;
        goalFacing = 6.2831855f;
    }
};

class CAlgManager {
public:
    static constexpr std::uint32_t kArmyCount = 536;
    static CAlgManager* GetInstance() { return s_instance; }
    static void SetInstance(CAlgManager* manager) { s_instance = manager; }

    // Null for an index of 536 or more.
    CAlgArmy* GetArmy(std::uint32_t index) { return index < kArmyCount ? &m_armies[index] : nullptr; }
    const CAlgArmy* GetArmy(std::uint32_t index) const { return index < kArmyCount ? &m_armies[index] : nullptr; }
    // A unit's record back to its empty state (defeat, removal, a new unit in the slot).
    void ResetArmy(std::uint32_t index) {
        if (index < kArmyCount) m_armies[index] = CAlgArmy{};
    }

    // A unit used an item: its side word, where it stands and its army index.
    struct SItemUse {
        std::int32_t side = 2;
        Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
        std::uint32_t armyIndex = 536;
    };
    void NotifyItemUse(const SItemUse& notice) {
        m_lastItemUse = notice;
        ++m_itemUseCount;
    }
    const SItemUse& GetLastItemUse() const { return m_lastItemUse; }
    // How far the AI has escalated the battle (raises the units' MP budget).
    std::int32_t GetEscalation() const { return m_escalation; }
    void SetEscalation(std::int32_t value) { m_escalation = value; }
    std::uint32_t GetItemUseCount() const { return m_itemUseCount; }

    // The combo sets by id (0..63), whose combos the owner of their bytes keeps alive;
    // an empty view removes one. False for an id outside the table.
    static constexpr std::uint32_t kComboSetCount = 64;
    bool SetComboSet(std::int32_t id, const SAiComboSetView& set) {
        if (id < 0 || static_cast<std::uint32_t>(id) >= kComboSetCount) return false;
        m_comboSets[id] = set;
        return true;
    }
    bool FindComboSet(std::int32_t id, SAiComboSetView* set) const {
        if (id < 0 || static_cast<std::uint32_t>(id) >= kComboSetCount || m_comboSets[id].combos == nullptr) return false;
        *set = m_comboSets[id];
        return true;
    }

private:
    static inline CAlgManager* s_instance = nullptr;
    SAiComboSetView m_comboSets[kComboSetCount];
    SItemUse m_lastItemUse;
    std::uint32_t m_itemUseCount = 0;
    std::int32_t m_escalation = 0;
    CAlgArmy m_armies[kArmyCount];
};
