#pragma once
// The battle AI's army records, by army index: the group leader's target and command,
// the army's own goal, the grouped flag, the engagement value and the flag word.
#include "game/action/core/ActionWorld.h"
#include "game/battle/ai/navigation/NavGrid.h"
#include "game/battle/ai/navigation/PathSearchPool.h"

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
    // One-shot control bits the think step reads and clears (bit 3: snap onto the
    // area's navigation points); the event word (bit 14: the army hit a unit) with its
    // last victim, and the last unit that hit the army.
    std::uint32_t controlFlags = 0;
    std::uint32_t eventWord = 0;
    std::uint32_t lastVictimSlot = 536;
    std::uint32_t lastAttackerSlot = 536;
    // The unit whose aura last reached this one: the AI's aggressor (536 none).
    std::uint32_t aggressorSlot = 536;
    // The formation group the unit marches in (128 none); its leader has flag bit 25.
    std::uint32_t groupIndex = 128;
    // Two lists of areas the unit's moves keep to (160 a free entry).
    std::uint32_t areaLists[2][8] = {{160, 160, 160, 160, 160, 160, 160, 160}, {160, 160, 160, 160, 160, 160, 160, 160}};
    // Into the first free entry of list 0 or 1; false when it is full.
    bool AddArea(std::uint32_t list, std::uint32_t area) {
        if (list > 1) return false;
        for (std::uint32_t& entry : areaLists[list]) {
            if (entry != 160) continue;
            entry = area;
            return true;
        }
        return false;
    }
    // The army's AI data record (byte 17 its crowd weight), null without one.
    const std::uint8_t* algoRecord = nullptr;

    bool IsAiOn() const { return (flags & 1u) != 0; }
    void NoteAttacker(std::uint32_t attackerSlot) { lastAttackerSlot = attackerSlot; }
    bool TakeControlFlag(std::uint32_t bit) {
        const bool set = (controlFlags >> bit & 1u) != 0;
        controlFlags &= ~(1u << bit);
        return set;
    }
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

// An AI formation group: a leader (member 0) and up to seven followers keeping one of
// the five formation kinds; 536 marks a free member place.
struct CAlgGroup {
    static constexpr std::uint32_t kMembers = 8;
    static constexpr std::uint32_t kNoSlot = 536;

    void Init(std::uint32_t groupIndex) {
        index = groupIndex;
        flags = 0;
        leaderTypeId = -1;
        for (std::uint32_t& member : members) member = kNoSlot;
        formation = -1;
    }
    // The leader's type id is its key's id for a monster, else -1.
    void Form(std::uint32_t leaderSlot, std::int32_t formationKind, std::int32_t leaderType) {
        members[0] = leaderSlot;
        flags |= 1u;
        formation = formationKind;
        leaderTypeId = leaderType;
    }
    // Into the first free place; a full group ignores it.
    bool AddMember(std::uint32_t slot) {
        for (std::uint32_t& member : members) {
            if (member != kNoSlot) continue;
            member = slot;
            return true;
        }
        return false;
    }
    bool IsActive() const { return (flags & 1u) != 0; }
    std::uint32_t GetMember(std::uint32_t i) const { return i < kMembers ? members[i] : kNoSlot; }
    // The place of the slot among the members; -1 when absent.
    std::int32_t FindMember(std::uint32_t slot) const {
        for (std::uint32_t i = 0; i < kMembers; ++i) {
            if (members[i] == slot) return static_cast<std::int32_t>(i);
        }
        return -1;
    }

    std::uint32_t index = 0;
    std::uint64_t flags = 0;
    std::int32_t leaderTypeId = -1;
    std::uint32_t members[kMembers] = {kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot, kNoSlot};
    std::int32_t formation = -1;
};

class CAlgManager {
public:
    static constexpr std::uint32_t kArmyCount = 536;
    static CAlgManager* GetInstance() { return s_instance; }
    static void SetInstance(CAlgManager* manager) { s_instance = manager; }

    // Null for an index of 536 or more.
    CAlgArmy* GetArmy(std::uint32_t index) { return index < kArmyCount ? &m_armies[index] : nullptr; }
    const CAlgArmy* GetArmy(std::uint32_t index) const { return index < kArmyCount ? &m_armies[index] : nullptr; }
    static constexpr std::uint32_t kGroupCount = 128;
    CAlgManager() {
        for (std::uint32_t i = 0; i < kGroupCount; ++i) m_groups[i].Init(i);
    }
    // Null for an index of 128 or more.
    CAlgGroup* GetGroup(std::uint32_t index) { return index < kGroupCount ? &m_groups[index] : nullptr; }
    // The first group not in use; null when all 128 are.
    CAlgGroup* FindFreeGroup() {
        for (CAlgGroup& group : m_groups) {
            if (!group.IsActive()) return &group;
        }
        return nullptr;
    }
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
    // An aura of the owner reached the unit: its AI takes the owner as aggressor.
    void NotifyAura(std::uint32_t index, std::uint32_t ownerSlot) {
        if (index < kArmyCount) m_armies[index].aggressorSlot = ownerSlot;
    }
    // How far the AI has escalated the battle (raises the units' MP budget).
    std::int32_t GetEscalation() const { return m_escalation; }
    void SetEscalation(std::int32_t value) { m_escalation = value; }
    std::uint32_t GetItemUseCount() const { return m_itemUseCount; }
    // Counts the AI's updates; units without actors move when their slot mod 3 meets it.
    std::uint32_t GetStepCounter() const { return m_stepCounter; }
    void CountStep() { ++m_stepCounter; }

    // The navigation layers and the path-search pool of the battle.
    CAlgNavGrid m_pathHelper;
    CAlgPathSearchPool m_pathSearch;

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
    std::uint32_t m_stepCounter = 0;
    std::int32_t m_escalation = 0;
    CAlgArmy m_armies[kArmyCount];
    CAlgGroup m_groups[kGroupCount];
};
