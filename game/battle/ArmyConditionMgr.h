#pragma once
// The status conditions the battle's 536 unit slots carry. Each slot has a doubly
// linked list of nodes (newest at the head) drawn from four fixed pools, so a burst of
// conditions on enemy crowds cannot starve the party; conditions of one type compete
// by priority, the weaker ones waiting dormant. The clock is a real-time timer in
// seconds. The nodes live in the manager (800 of them, no allocation after it is
// made). Applications and removals are guarded by the AI phase; every operation also
// takes the manager's re-entrant lock, because the actor layer's jobs apply their
// actors' requests at frame end and read the lists while other jobs do.
#include "game/battle/ConditionNode.h"
#include "source/system/RealTimeUpdater.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class CArmy;
struct CConditionData;

// What a caller fills to apply a condition; also the removal filter.
struct ConditionRequest {
    std::uint32_t mode = 0; // 0 apply; 1 pool operation
    std::int32_t conditionId = -1;
    CArmy* source = nullptr;
    std::uint8_t callerByte = 0;
    std::uint8_t kindFlag = 0;
    std::uint8_t startDormant = 0;         // internal
    CConditionNode* takeOver = nullptr;    // internal
    float factor = 1.0f;
    std::int32_t baseAmount = 0;
    std::int32_t typeFilter = -1;          // removal only; -1 or above 99: any type
    std::uint32_t tag = 0;
    std::int32_t poolAmount = 0;
    std::uint8_t addToPool = 0;
};

struct ConditionQuery {
    const CArmy* unit = nullptr;
    const CArmy* source = nullptr;        // null: any
    const CConditionData* record = nullptr; // null: any
    std::int32_t type = -1;               // -1: any
    std::uint8_t includeDormant = 0;
};

struct SConditionEntry {
    const CConditionNode* node = nullptr;
    float elapsed = 0.0f;
};

// What the immediate effect dealt, and the condition id actually applied.
struct SConditionResult {
    std::int32_t amount = 0;
    std::int32_t second = 0;
    std::int32_t conditionId = -1;
};

// The caller's hit description handed to the damage path: byte 0 flag A, bytes 1 and
// 2 the two hit options.
struct SConditionHitData {
    std::uint8_t bytes[3] = {0, 0, 0};
};

class CArmyConditionMgr {
public:
    static constexpr std::uint32_t kArmyCount = 536;
    static constexpr std::uint32_t kPoolCount = 4;
    static constexpr std::int32_t kPoolSizes[kPoolCount] = {100, 50, 50, 600};
    static constexpr std::uint32_t kNodeCount = 800;
    static constexpr std::int32_t kLastConditionId = 199;
    static constexpr std::int32_t kLastTypeId = 99;
    static constexpr std::int16_t kPoolLimit = 32767;
    static constexpr std::uint32_t kClockKind = 2;

    CArmyConditionMgr();
    ~CArmyConditionMgr();
    CArmyConditionMgr(const CArmyConditionMgr&) = delete;
    CArmyConditionMgr& operator=(const CArmyConditionMgr&) = delete;

    static CArmyConditionMgr* GetInstance() { return s_instance; }
    static void SetInstance(CArmyConditionMgr* manager) { s_instance = manager; }
    // The battle world's singleton, from the system heap.
    static void Create();
    static void Destroy();

    // Resets the pools (releasing nodes still in use) and restarts the clock; Term
    // stops the clock and releases everything.
    void Init();
    void Term();

    // --- application and removal (guarded) ---
    bool AddCondition(CArmy* unit, const ConditionRequest& request, const SConditionHitData* data,
                      SConditionResult* result);
    bool RemoveConditions(CArmy* unit, const ConditionRequest* filter);
    bool RemoveConditionsById(CArmy* unit, std::int32_t id);
    bool RemoveConditionsOfType(CArmy* unit, std::int32_t type);
    void RemoveAllOfUnit(const CArmy* unit);
    bool RemoveCleansableA(CArmy* unit) { return RemoveConditionsByTypeFlags(unit, true, false); }
    bool RemoveCleansableB(CArmy* unit) { return RemoveConditionsByTypeFlags(unit, false, true); }
    bool RemoveConditionsByTypeFlags(CArmy* unit, bool byA, bool byB);
    void OnSourceDefeated(const CArmy* unit);
    void ClearAll();
    void RemoveNode(CConditionNode* node);

    // --- queries ---
    bool CollectConditions(const ConditionQuery* query, SConditionEntry* out, std::uint32_t max,
                           std::uint32_t* count) const;
    bool HasConditionId(const CArmy* unit, std::int32_t id) const;
    bool HasCondition(const CArmy* unit, std::int32_t type) const;
    const CConditionData* FindConditionData(const CArmy* unit, std::int32_t type) const;
    float GetLongestRemainingOfType(const CArmy* unit, std::int32_t type) const;
    float GetLongestElapsedOfType(const CArmy* unit, std::int32_t type) const;
    // The largest request value among the active nodes of the type; 0 when none.
    std::int32_t GetMaxConditionValue(const CArmy* unit, std::int32_t type) const;
    // Whether an active condition of a type with the flag bit (0 or 1) has run at
    // least the time.
    bool HasExpiringConditionOfType(const CArmy* unit, std::uint32_t flagBit, float minimum) const;
    float GetClock() const { return m_clock.elapsedSeconds; }
    std::uint32_t GetPoolIndex(const CArmy* unit) const;
    std::int32_t CountFreeNodes(std::uint32_t pool) const;
    const CConditionNode* GetListHead(std::uint32_t slot) const { return slot < kArmyCount ? m_heads[slot] : nullptr; }

    // --- the frame ---
    // Expires the unit's nodes, runs their ticks and adds the active ones' modifiers to
    // the unit's totals (which the unit's step cleared before).
    void UpdateUnit(CArmy* unit);
    void BeginAlgoPhase() { m_algoPhase.store(1, std::memory_order_release); }
    void EndAlgoPhase() { m_algoPhase.store(0, std::memory_order_release); }

    // --- visuals ---
    // Stores what the effect module started for the node's visual slot (0 or 1).
    void RegisterVisual(CConditionNode* node, std::int32_t effectHandle, std::int32_t effectId, std::int32_t seHandle,
                        std::uint32_t pos);
    // Stops the unit's condition visuals; one-shot ones stay marked started.
    void StopUnitVisuals(const CArmy* unit);

    // --- the actor layer's condition arguments and state columns ---
    void AddConditionArgument(std::uint32_t armySlot, std::int32_t argument);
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
    // The army's display column (0..31); -1 without one.
    std::int32_t GetDisplayColumn(std::uint32_t armySlot) const {
        const std::lock_guard<std::recursive_mutex> guard(m_lock);
        return armySlot < kArmyCount ? static_cast<std::int32_t>(m_displayColumns[armySlot]) - 1 : -1;
    }

    // How many nodes the manager added (tests and the battle log read it).
    std::uint32_t GetAddCount() const { return m_addCount.load(std::memory_order_relaxed); }

    // The immediate effect of the condition's kind; true for an instant condition
    // (type 0), which adds no node.
    bool ApplyImmediateEffect(CArmy* unit, std::int32_t id, CArmy* source, float factor, std::int32_t baseAmount,
                              const SConditionHitData* data, SConditionResult* result);
    // -1 when nothing is applied.
    std::int32_t ResolveConditionId(CArmy* unit, std::int32_t id);

private:
    bool GuardAllows() const;
    CConditionNode* FindNodeByIdAndTag(const CArmy* unit, std::int32_t id, std::uint32_t tag) const;
    CConditionNode* FindDormantOfType(const CArmy* unit, std::int32_t type) const;
    CConditionNode* AllocateNode(std::uint32_t pool);
    void FillNode(CConditionNode* node, const CArmy* unit, const ConditionRequest& request);
    void ReleaseNode(CConditionNode* node);
    void ReleaseFromPool(CConditionNode* node, std::int32_t amount);
    void Unlink(CConditionNode* node);
    void StopNodeVisuals(CConditionNode* node, std::uint32_t pos);
    void NotifyConditionApplied(CArmy* unit, const ConditionRequest& request, const CConditionData* record);
    // The periodic effects and the one-shot link; true when the node's step ends.
    bool RunPeriodicEffect(CConditionNode* node, CArmy* owner, const CConditionData* record);
    void RunSourceTransfer(CConditionNode* node, CArmy* owner, const CConditionData* record);
    void AddStatModifiers(CArmy* owner, const CConditionData* record) const;
    CArmy* SlotArmy(std::int32_t slot) const;
    // The largest value fn gives among the unit's active nodes of the type; 0 when none.
    template <class Fn>
    float LargestOfType(const CArmy* unit, std::int32_t type, Fn fn) const;

    static inline CArmyConditionMgr* s_instance = nullptr;
    static inline CArmyConditionMgr* s_owned = nullptr;
    mutable std::recursive_mutex m_lock;
    CConditionNode m_nodes[kNodeCount];
    CConditionNode* m_pools[kPoolCount] = {};
    SRealTimeTimer m_clock;
    CConditionNode* m_heads[kArmyCount] = {};
    std::atomic<std::uint8_t> m_algoPhase{0};
    std::int32_t m_arguments[kArmyCount] = {};
    // The column plus one; 0 none.
    std::uint8_t m_displayColumns[kArmyCount] = {};
    std::int8_t m_stateRecords[kColumns][kStateRecordSize] = {};
    std::atomic<std::uint32_t> m_addCount{0};
};

// AddCondition with a default request: no source, factor 1.0, no data.
bool ApplyConditionById(CArmy* unit, std::int32_t id);
