#pragma once
// The conditions active on each army: the condition record, its value and the battle
// clock when it started. Adds come from the actors' frame ends on the stepping thread;
// the reads also run on the job threads, so every access takes the manager's lock.
#include <cstdint>
#include <mutex>

struct CConditionData;

class CArmyConditionMgr {
public:
    static constexpr std::uint32_t kArmyCount = 536;
    static constexpr std::uint32_t kPerArmy = 16;

    struct SRequest {
        std::int32_t conditionId = -1;
        std::uint32_t giverSlot = 536;
        std::int32_t value = 0;
        float rate = 1.0f;
    };

    static CArmyConditionMgr* GetInstance() { return s_instance; }
    static void SetInstance(CArmyConditionMgr* manager) { s_instance = manager; }

    void SetClock(std::uint32_t clock) { m_clock = clock; }
    // Adds the condition of the table to the army; false for an unknown condition, an
    // army out of range, an army whose list is full or one that holds the condition.
    bool AddCondition(std::uint32_t armySlot, const SRequest& request);
    // The direct add: the request without its rate; it replaces an entry of the same
    // condition the army holds.
    bool AddConditionDirect(std::uint32_t armySlot, const SRequest& request);
    // The argument add: records the argument of conditions 200 and up.
    void AddConditionArgument(std::uint32_t armySlot, std::int32_t argument);
    void RemoveAll(std::uint32_t armySlot);

    bool HasCondition(std::uint32_t armySlot, std::int32_t kind) const;
    // Whether an active condition of the army matches the table's record of the id;
    // false for an id the table lacks.
    bool HasConditionMatching(std::uint32_t armySlot, std::int32_t conditionId) const;
    // The record of the army's first active condition of the kind; null when none.
    const CConditionData* FindConditionData(std::uint32_t armySlot, std::int32_t kind) const;
    std::int32_t GetMaxConditionValue(std::uint32_t armySlot, std::int32_t kind) const;
    std::uint32_t GetMaxConditionAge(std::uint32_t armySlot, std::int32_t kind) const;
    std::int32_t GetLastArgument(std::uint32_t armySlot) const;
    // The display column of an army (0..31; 32 none) and the state record of each
    // column: its bytes 3..5, 6..8 and 9..11 are the three per-state column triples.
    static constexpr std::uint32_t kColumns = 32;
    static constexpr std::uint32_t kStateRecordSize = 12;
    void SetDisplayColumn(std::uint32_t armySlot, std::uint32_t column);
    void SetStateRecord(std::uint32_t column, const std::int8_t (&record)[kStateRecordSize]);
    // Byte 3 + 3 x which + column of the army's record (which 0..2, column 0..2); -1
    // without a display column or outside the triples.
    std::int32_t GetStateColumn(std::uint32_t armySlot, std::uint32_t which, std::int32_t column) const;

    // How many adds the manager took (tests and the battle log read it).
    std::uint32_t GetAddCount() const;

private:
    struct SActive {
        const CConditionData* record = nullptr;
        std::int32_t value = 0;
        std::uint32_t start = 0;
    };
    bool AddLocked(std::uint32_t armySlot, const SRequest& request, bool replace);

    static inline CArmyConditionMgr* s_instance = nullptr;
    mutable std::mutex m_lock;
    SActive m_active[kArmyCount][kPerArmy];
    std::int32_t m_arguments[kArmyCount] = {};
    std::uint32_t m_clock = 0;
    // The column plus one; 0 none.
    std::uint8_t m_displayColumns[kArmyCount] = {};
    std::int8_t m_stateRecords[kColumns][kStateRecordSize] = {};
    std::uint32_t m_addCount = 0;
};
