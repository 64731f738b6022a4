#pragma once
// The stage's gimmicks: one manager owns every gimmick of the current stage in its own
// 0x30000-byte heap, makes each placement's gimmick by type through the creator table,
// files it into the lists that actions, AI, paragraphs and scripts search (by list index,
// bounded; ids below 200 in the id table; ships by group), steps them in slot order and
// tears them down with the stage. Nothing is allocated per step.
#include "engine/core/MemoryHeap.h"
#include "engine/math/MathTypes.h"
#include "game/stage/GimmickBasic.h"

#include <cstdint>

struct SStageObjectGroup;
class CGimmickData;

// A ship group: its kind (-1 none, 0 a chained group holding its ships at their index in
// the group, any other a group without ships), its state (0 idle, 1 its chains solved each
// step, -1 empty) and its ships.
struct SGimmickShipGroup {
    static constexpr std::uint32_t kShips = 64;
    std::int32_t kind;
    std::uint32_t count;
    CGimmickBasic* ships[kShips];
    std::int32_t state;
    std::uint32_t number;
};

class CGimmickManager {
public:
    static constexpr std::uint64_t kHeapBytes = 0x30000;
    static constexpr std::uint32_t kGimmicks = 512;
    static constexpr std::uint32_t kIds = 200;
    static constexpr std::uint32_t kUnitSlots = 4;
    static constexpr std::uint32_t kNoUnit = 536;
    static constexpr std::uint32_t kGates = 64, kLadders = 64, kStandPoints = 80, kBreakables = 32, kLevers = 16,
                                   kMotions = 4, kMovingShips = 16, kShipGroups = 16;
    static constexpr std::uint16_t kAllocTag = 44;

    static bool Create();
    static CGimmickManager* Instance();
    static void Destroy();

    CGimmickManager() = default;
    ~CGimmickManager();
    CGimmickManager(const CGimmickManager&) = delete;
    CGimmickManager& operator=(const CGimmickManager&) = delete;

    // Clear, then a fresh heap block with the id table, the gate and moving-ship lists and
    // the ship group table in it. False when the block cannot be had.
    bool Initialize();
    // Every gimmick's Clear and destructor, the arrays and the block released; twice is
    // harmless.
    void Clear();
    void StartAll();
    // Every live gimmick in slot order, then the ship groups.
    void Update(float dt);
    // Whether the calling thread is inside Update: in a battle the AI worker moves the units
    // and searches the AI's grid meanwhile, so a gimmick leaves its changes to them for the
    // step's end (FinishStageGimmickLogs).
    static bool IsStepping();

    // A constructed gimmick of the type, filed nowhere; null when 512 are live, the type is
    // past the table, has no class or no creator, or the heap is out.
    CGimmickBasic* CreateGimmick(std::uint32_t type);
    // The group's gimmick (type, id, list index and ship place from its definition and
    // placement), initialised from the group and filed; null when none was made. Counts
    // the placement for the stage's log line.
    CGimmickBasic* AddGimmickFromData(SStageObjectGroup* group);
    // The same without a stage record (the group may be null): what the group would give.
    CGimmickBasic* AddGimmick(std::int32_t type, std::int32_t id, std::int32_t listIndex = -1,
                              SStageObjectGroup* group = nullptr, std::int32_t linkGroup = -1,
                              std::int32_t linkIndex = -1);
    void DestroyGimmick(CGimmickBasic* gimmick);
    // Zero-filled, 16-byte aligned memory of the gimmick heap; null when out.
    void* AllocFromHeap(std::uint64_t size);
    void FreeToHeap(void* memory);

    // Placements that named a gimmick type since the last Clear, the gimmicks made of
    // them, and those whose class has no creator yet.
    struct SCreationCounts {
        std::uint32_t placements;
        std::uint32_t created;
        std::uint32_t withoutCreator;
    };
    SCreationCounts GetCreationCounts() const { return m_counts; }
    std::uint64_t GetHeapUsed() { return m_heap.IsInitialized() ? m_heap.GetUsedBytes() : 0; }
    std::uint64_t GetHeapPeak() { return m_heap.IsInitialized() ? m_heap.GetPeakUsedBytes() : 0; }

    std::uint32_t GetCount() const { return m_liveCount; }
    CGimmickBasic* GetGimmick(std::uint32_t slot) const { return slot < kGimmicks ? m_gimmicks[slot] : nullptr; }
    CGimmickBasic* GetGate(std::uint32_t i) const { return m_gates != nullptr && i < kGates ? m_gates[i] : nullptr; }
    CGimmickBasic* GetLadder(std::uint32_t i) const { return i < kLadders ? m_ladders[i] : nullptr; }
    std::uint32_t GetLadderCount() const { return m_ladderCount; }
    CGimmickBasic* GetStandPoint(std::uint32_t i) const { return i < m_standPointCount ? m_standPoints[i] : nullptr; }
    std::uint32_t GetStandPointCount() const { return m_standPointCount; }
    CGimmickBasic* GetBreakableA(std::uint32_t i) const { return i < kBreakables ? m_breakablesA[i] : nullptr; }
    CGimmickBasic* GetBreakableB(std::uint32_t i) const { return i < kBreakables ? m_breakablesB[i] : nullptr; }
    CGimmickBasic* GetLever(std::uint32_t i) const { return i < kLevers ? m_levers[i] : nullptr; }
    CGimmickBasic* GetMotion(std::uint32_t i) const { return i < kMotions ? m_motions[i] : nullptr; }
    // Below the moving-ship list's count only.
    CGimmickBasic* GetMovingShip(std::uint32_t i) const;
    std::uint32_t GetMovingShipCount() const { return m_movingShips != nullptr ? m_movingShips->count : 0; }
    const SGimmickShipGroup* GetShipGroup(std::uint32_t g) const;
    // A group made anew of the kind (its ships forgotten), state 0; false past group 15.
    bool InitShipGroup(std::uint32_t g, std::int32_t kind);
    // Every group of the stage area's 16 kind bytes (signed); null makes every group none.
    void SetupShipGroups(const std::uint8_t* kinds);
    // After filing: empty kind-0 groups -1, every other kind-0 group active.
    void ActivateShipGroups();
    // The chain pairs the last step solved over every group.
    std::uint32_t GetSolvedChainCount() const { return m_solvedChains; }

    // The id table: "the gimmick" is the first filed with the id, "every gimmick" all.
    CGimmickBasic* FindById(std::int32_t id) const;
    bool RequestStateById(std::int32_t id, std::int32_t state);
    bool IsInStateById(std::int32_t id, std::int32_t request) const;
    bool SetRecordValueById(std::int32_t id, std::int32_t value);
    bool SetDurabilityById(std::int32_t id, float value);
    // The group centre of the last gimmick with the id; (0, 0, 0, 1) and false without.
    bool GetCenterById(std::int32_t id, Vector4* out) const;
    bool SetVectorById(std::int32_t id, const Vector4& vector);
    void AttachUnitById(std::int32_t id, std::uint32_t unit);
    std::uint32_t GetAttachedUnit(std::int32_t id, std::uint32_t k) const;
    void DetachUnitsById(std::int32_t id);
    void DetachAllUnits();
    // The id (low 16 bits, signed) and request value (high 16 bits) of entry `index` of
    // the stage's gimmick data id list; past the list both are -1 and match nothing.
    static void ReadIdMap(const CGimmickData* data, std::uint32_t index, std::int32_t* id, std::int32_t* value);
    bool SetDurabilityByDataIndex(std::uint32_t index, float value);
    bool GetCenterByDataIndex(std::uint32_t index, Vector4* out) const;
    bool SetVectorByDataIndex(std::uint32_t index, const Vector4& vector);
    // The slot's gimmick loses the amount: previous = current, current = what is left
    // above 0, else 0.
    void DamageGimmick(std::uint32_t slot, std::uint32_t amount);

private:
    struct SIdTable {
        std::uint32_t count;
        CGimmickBasic* gimmicks[kIds];
        std::uint32_t units[kIds][kUnitSlots];
        void Empty();
    };
    struct SMovingShips {
        CGimmickBasic* ships[kMovingShips];
        std::uint32_t count;
    };
    void File(CGimmickBasic* gimmick);
    template <class F>
    void ForEachWithId(std::int32_t id, F&& f) const;
    std::int32_t IdEntry(std::int32_t id) const;
    const CGimmickData* Data() const;
    void ResetMembers();

    SGimmickShipGroup* m_shipGroups = nullptr;
    SIdTable* m_ids = nullptr;
    CGimmickBasic** m_gates = nullptr;
    SMovingShips* m_movingShips = nullptr;
    void* m_block = nullptr;
    CGimmickBasic* m_gimmicks[kGimmicks] = {};
    // The state (and a tower's level request) each slot's gimmick was last logged in.
    std::int32_t m_seenStates[kGimmicks] = {};
    std::int32_t m_seenLevels[kGimmicks] = {};
    CGimmickBasic* m_ladders[kLadders] = {};
    CGimmickBasic* m_standPoints[kStandPoints] = {};
    CGimmickBasic* m_breakablesA[kBreakables] = {};
    CGimmickBasic* m_breakablesB[kBreakables] = {};
    CGimmickBasic* m_levers[kLevers] = {};
    CGimmickBasic* m_motions[kMotions] = {};
    std::uint32_t m_liveCount = 0;
    std::uint32_t m_solvedChains = 0, m_loggedChains = 0;
    std::uint32_t m_ladderCount = 0;
    std::uint32_t m_standPointCount = 0;
    std::uint32_t m_breakableACount = 0, m_breakableBCount = 0, m_leverCount = 0, m_motionCount = 0;
    SCreationCounts m_counts{};
    fzgl::CMemoryAllocator m_heap;
};

// The battle's event gimmicks are the three-state breakables by list index (0..31).
bool ActivateEventGimmick(std::uint32_t i);
bool DeactivateEventGimmick(std::uint32_t i);
// States 1 and 3.
bool IsThreePartGimmickActive(std::uint32_t i);
// The breakable copies the drop record and shows the part (state 0), or for a part of
// 3 and more is removed (state 3) and shows nothing new.
void SetGimmickPartState(std::uint32_t i, std::int32_t part, const std::uint8_t* dropSource);

// Every tower asked for the level; whether every tower stands at it (false without a
// tower); every tower's move duration.
void RequestAllTowerLevels(std::int32_t request);
bool AreAllTowersAtLevel(std::int32_t request);
void SetAllTowerMoveDuration(float seconds);
// Every gimmick of type 13 placed with the id takes the state.
void SetAppearGimmicksState(std::int32_t gimmickId, std::int32_t state);
