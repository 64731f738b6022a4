#pragma once
// The AI's think context and the condition lists and events that gate every decision of
// a behaviour tree. A condition list is four 12-byte entries {code, five parameters} and
// three link bytes kept apart (0 AND, else OR), read left to right with no precedence; an
// event entry is {code, transition kind}, the code naming a bit of the army's 32-bit
// raised-event word.
#include <cstdint>

class CAlgArmy;
class CAlgThinker;

// What every condition function is handed: the entry under test and the army.
struct SAlgoConditionCall {
    const std::uint8_t* entry;
    CAlgArmy* army;
};

struct SAlgoConditionTable;
using AlgoConditionFn = bool (*)(const SAlgoConditionCall& call, const std::uint8_t* entry, CAlgThinker* thinker,
                                 const SAlgoConditionTable* table);

inline constexpr std::uint32_t kAlgoConditionCodes = 164;

struct SAlgoConditionTable {
    AlgoConditionFn entries[kAlgoConditionCodes];
};
inline constexpr std::uint32_t kAlgoConditionEntryBytes = 12;
inline constexpr std::uint32_t kAlgoEventEntryBytes = 4;

// The fixed table of condition tests by code.
extern const SAlgoConditionTable AlgoConditionTable;
// Tests put their own table in place; null restores the game's.
void InstallAlgoConditionTable(const SAlgoConditionTable* table);

struct SAlgCommandCall;
class CAlgBehaviourFile;

// Where an army stands in its tree: the entry that led to its node, its leaf entry and
// the index of the running action in the leaf's list (-1 none).
struct SAlgProgramState {
    const std::uint8_t* node = nullptr;
    const std::uint8_t* leaf = nullptr;
    std::int32_t action = -1;
};

using AlgDispatchFn = void (*)(const SAlgCommandCall& call);

class CAlgThinker {
public:
    // Exits that re-enter the element they left fire again inside one think (a leaf
    // whose next-action exit finds no action does so without end): past this many
    // re-checks the state is cleared.
    static constexpr std::int32_t kMaxRechecks = 16;

    CAlgArmy* m_army = nullptr;
    // Every raised bit that matched an event entry during the current think.
    std::uint32_t m_matchedEvents = 0;
    // The tree walks run through this context (for the battle's report).
    std::uint32_t m_thinkCount = 0;
    // Actions begun by those walks (for the same report).
    std::uint32_t m_actionsBegun = 0;
    // Units of the other side the thinks' scans found within the scan radius.
    std::uint32_t m_foesScanned = 0;

    // The events of a leaf or an action: its four entries, then the common events when
    // its flag bit 0 is set, then the default event (26 -> 0) unless flag bit 1 is set.
    // The first match gives the transition (-1 when none); every match adds its bit to
    // *matched when given.
    static bool MatchEvents(const std::uint8_t* events, std::uint32_t raised, std::uint16_t flags,
                            std::int32_t* transition, std::uint32_t* matched);
    // A node's four entries and the default event, never the common events.
    static bool MatchNodeEvents(const std::uint8_t* events, std::uint32_t raised, std::int32_t* transition,
                                std::uint32_t* matched);
    // The bits an element listens for: codes 2..31 of its four entries.
    static std::uint32_t BuildEventMask(const std::uint8_t* events);

    // The think of one army: leave what must be left, descend, run the action.
    void Run(CAlgArmy* army, float dt);
    void Decide();
    // The first eligible child entry of a node record, followed down its subtree; with
    // *leaf the leaf chosen with it (null when none was asked for).
    const std::uint8_t* SelectChild(const std::uint8_t* node, const std::uint8_t** leaf);
    const std::uint8_t* SelectLeaf(const std::uint8_t* node);
    std::int32_t FirstAction(const std::uint8_t* list);
    std::int32_t NextAction(const std::uint8_t* list, std::int32_t current);

    // True when the element must be left; *kind the matched event's transition, or -1
    // when the element's own kind applies.
    bool CheckNodeExit(const std::uint8_t* nodeEntry, std::int32_t* kind);
    bool CheckLeafExit(const std::uint8_t* leaf, std::int32_t* kind);
    bool CheckActionExit(const std::uint8_t* leaf, std::int32_t action, std::int32_t* kind);
    void Transition(SAlgProgramState* state, std::int32_t type, std::int32_t forced);
    void Recheck(SAlgProgramState* state, std::int32_t type);

    void EnterNode(const std::uint8_t* nodeEntry, bool reentry);
    void EnterLeaf(const std::uint8_t* leaf, bool reentry);
    void BeginAction(std::int32_t index, const std::uint8_t* leaf);
    void StartAction(std::int32_t index, const std::uint8_t* leaf);
    void RunActionCommands(std::int32_t index, const std::uint8_t* leaf, AlgDispatchFn dispatcher);

    void ScheduleNextThink();
    void ResetRequests();
    void ScanNearbyEnemies();
    void CheckGridCell();
    void CheckHeightGap();

    // Puts the army at once into the given node entry, leaf entry and action (its current
    // state left first, as a transition would); used by an action on other armies inside
    // a think, so the context the caller's think had is back when it returns.
    void RunWithForcedState(CAlgArmy* army, const std::uint8_t* nodeEntry, const std::uint8_t* leafEntry,
                            std::int32_t actionIndex);

    // The element records behind entries of the army's file.
    const std::uint8_t* NodeRecordOf(const std::uint8_t* nodeEntry) const;
    const std::uint8_t* ListOf(const std::uint8_t* leaf) const;
    static const std::uint8_t* ActionEntry(const std::uint8_t* list, std::int32_t index);
    const std::uint8_t* RecordOf(const std::uint8_t* actionEntry) const;

    // The context takes the army for a think; false when it has nothing to think with
    // (no held behaviour file, AI off, or its unit controlled by a player, which only
    // the flag bit 33 think of allowControlled lets through).
    bool Prepare(CAlgArmy* army, bool allowControlled);

private:
    bool EnterOk(const std::uint8_t* entry, bool exitList);
    bool CostTest(const std::uint8_t* list);
    bool ApproachTest(const std::uint8_t* list);
    bool IsSideHeld() const;
    const std::uint8_t* SelectChildEntry(const std::uint8_t* node, const std::uint8_t** leaf, std::int32_t depth);
    void ClearState(SAlgProgramState* state);
    void EndAction(SAlgProgramState* state);
    void Store(const SAlgProgramState& state);
    SAlgProgramState Load() const;

    CAlgBehaviourFile* m_file = nullptr;
    std::int32_t m_rechecks = 0;
};

// The three dispatchers: code = word 0 of the command, codes above 72 do nothing, else
// the handler of that code in the start, update or end table.
void DispatchStartCommand(const SAlgCommandCall& call);
void DispatchUpdateCommand(const SAlgCommandCall& call);
void DispatchEndCommand(const SAlgCommandCall& call);

// True when the list holds: a null list or links, or a count below 1, hold; code 0 ends
// the list; codes from 164 count as true.
bool EvaluateAlgoConditions(CAlgThinker* thinker, const std::uint8_t* list, const std::uint8_t* links,
                            std::int32_t count);
