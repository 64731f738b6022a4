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

class CAlgThinker {
public:
    CAlgArmy* m_army = nullptr;
    // Every raised bit that matched an event entry during the current think.
    std::uint32_t m_matchedEvents = 0;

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

    // Puts the army at once into the given node entry, leaf entry and action (its current
    // state left first, as a transition would); used by an action on other armies inside
    // a think, so the caller keeps its own context around it.
    void RunWithForcedState(CAlgArmy* army, const std::uint8_t* nodeEntry, const std::uint8_t* leafEntry,
                            std::int32_t actionIndex);
};

// True when the list holds: a null list or links, or a count below 1, hold; code 0 ends
// the list; codes from 164 count as true.
bool EvaluateAlgoConditions(CAlgThinker* thinker, const std::uint8_t* list, const std::uint8_t* links,
                            std::int32_t count);
