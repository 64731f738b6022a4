/*
 * Answers two questions for a behaviour tree: whether a raised-event word matches an element's
 * event entries, and whether a condition list holds. An element's own four entries are tried
 * before the shared ones; the first match fixes the transition and later ones only add bits.
 * Conditions run through a table indexed by code, reached by a swappable global pointer; while
 * that is null the fixed table serves.
 */
#include "game/battle/ai/behaviour/AlgThinker.h"

#include "game/battle/ai/behaviour/AlgFileBytes.h"

#include <atomic>

namespace {

std::atomic<const SAlgoConditionTable*> g_conditionTable{nullptr};


struct SEvent {
    std::uint16_t code;
    std::uint16_t transition;
};

constexpr SEvent kCommonEvents[4] = {{7, 0}, {18, 2}, {8, 2}, {0, 0}};
constexpr SEvent kDefaultEvent = {26, 0};

// An event code names a bit of a 32-bit word: codes from 32 name none and never match.
bool Matches(SEvent event, std::uint32_t raised, std::int32_t* transition, std::uint32_t* matched) {
    // Code 0 marks an unused entry. The upper bound also keeps the shift legal, as shifting a
    // 32-bit word by 32 or more is undefined.
    if (event.code == 0 || event.code >= 32) return false;
    const std::uint32_t bit = 1u << event.code;
    if ((raised & bit) == 0) return false;
    if (matched != nullptr) *matched |= bit;
    if (*transition == -1) *transition = event.transition;
    return true;
}

bool MatchOwn(const std::uint8_t* events, std::uint32_t raised, std::int32_t* transition, std::uint32_t* matched) {
    bool any = false;
    for (std::uint32_t i = 0; i < 4; ++i) {
        const std::uint8_t* e = events + kAlgoEventEntryBytes * i;
        // Matches stands left of the || so that it runs even after a hit; otherwise later matches
        // would not reach *matched.
        any = Matches(SEvent{algfile::U16(e), algfile::U16(e + 2)}, raised, transition, matched) || any;
    }
    return any;
}

} // namespace

void InstallAlgoConditionTable(const SAlgoConditionTable* table) { g_conditionTable.store(table, std::memory_order_release); }

bool CAlgThinker::MatchEvents(const std::uint8_t* events, std::uint32_t raised, std::uint16_t flags,
                              std::int32_t* transition, std::uint32_t* matched) {
    *transition = -1;
    bool any = MatchOwn(events, raised, transition, matched);
    // With flag bit 0 set, no own entries and bits 7 and 18 raised, code 7 gives transition 0 and
    // *matched gains 0x40080.
    if ((flags & 1u) != 0)
        for (const SEvent& e : kCommonEvents) any = Matches(e, raised, transition, matched) || any;
    if ((flags & 2u) == 0) any = Matches(kDefaultEvent, raised, transition, matched) || any;
    return any;
}

bool CAlgThinker::MatchNodeEvents(const std::uint8_t* events, std::uint32_t raised, std::int32_t* transition,
                                  std::uint32_t* matched) {
    *transition = -1;
    bool any = MatchOwn(events, raised, transition, matched);
    return Matches(kDefaultEvent, raised, transition, matched) || any;
}

std::uint32_t CAlgThinker::BuildEventMask(const std::uint8_t* events) {
    std::uint32_t mask = 0;
    for (std::uint32_t i = 0; i < 4; ++i) {
        const std::uint16_t code = algfile::U16(events + kAlgoEventEntryBytes * i);
        // Code 1 can match in a think but stays out of the mask: codes 7, 18, 1 and 0 give
        // 0x40080.
        if (code >= 2 && code < 32) mask |= 1u << code;
    }
    return mask;
}

bool EvaluateAlgoConditions(CAlgThinker* thinker, const std::uint8_t* list, const std::uint8_t* links,
                            std::int32_t count) {
    if (list == nullptr || links == nullptr || count < 1) return true;
    // Loaded once, so a table installed midway cannot mix with the old one inside a list.
    const SAlgoConditionTable* installed = g_conditionTable.load(std::memory_order_acquire);
    const SAlgoConditionTable* table = installed != nullptr ? installed : &AlgoConditionTable;
    bool result = true;
    bool first = true;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = list + kAlgoConditionEntryBytes * static_cast<std::uint32_t>(i);
        const std::uint16_t code = algfile::U16(entry);
        // The list ends at its first empty entry.
        if (code == 0) break;
        if (first) {
            first = false;
        } else if (links[i - 1] == 0) {
            if (!result) continue; // a false before AND skips the entry, uncalled
        } else if (result) {
            // With links {1, 0} and a true first entry the list ends here as true; the third entry
            // is not called, although an AND precedes it.
            break; // a true before OR ends the list
        }
        if (code >= kAlgoConditionCodes) {
            result = true;
            continue;
        }
        const SAlgoConditionCall call{entry, thinker != nullptr ? thinker->m_army : nullptr};
        result = table->entries[code](call, entry, thinker, table);
    }
    return result;
}
