#pragma once
// Progress-dependent events of the world map and the town: events with a progress
// window, condition groups and effect groups. The evaluators walk the tables in stored
// order.
#include "game/data/FixTable.h"

#include <cstdint>

// Event record of both families: six signed words.
struct CEventRecordFields {
    static constexpr std::uint32_t kStoredSize = 12;
    std::int16_t id;
    std::int16_t progressSlot; // 0..255, else never fires
    std::int16_t lowestValue;
    std::int16_t endValue;     // exclusive
    std::int16_t conditionGroup; // -1: never fires
    std::int16_t effectGroup;    // -1: no effect

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
    // The slot's progress value lies in the window and the slot is one of the 256.
    bool IsInWindow(const std::uint16_t* progress) const;
};

// Condition and map effect records: five signed words, the kind naming a predicate
// (map 0..9, town 0..18) or a map action (0..3); -1 none.
struct CGroupedKindRecord {
    static constexpr std::uint32_t kStoredSize = 10;
    std::int16_t id;
    std::int16_t group;
    std::int16_t kind;
    std::int16_t arguments[2];

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
};

struct CTownEffectData {
    static constexpr std::uint32_t kStoredSize = 18;
    std::int16_t id;
    std::int16_t group;
    std::int16_t kind; // action 0..13, -1 none
    std::int16_t arguments[6];

    void Reset();
    void Serialize(CArchive& ar);
    std::int32_t Id() const { return id; }
};

struct CMapEventData : CEventRecordFields {};
struct CTownEventData : CEventRecordFields {};
struct CMapConditionData : CGroupedKindRecord {};
struct CTownConditionData : CGroupedKindRecord {};
struct CMapEffectData : CGroupedKindRecord {};

OVT_FIX_TABLE(CAllMapEventData, CMapEventData, 256, 256);
OVT_FIX_TABLE(CAllMapConditionData, CMapConditionData, 256, 256);
OVT_FIX_TABLE(CAllMapEffectData, CMapEffectData, 256, 256);
OVT_FIX_TABLE(CAllTownEventData, CTownEventData, 2000, 2000);
OVT_FIX_TABLE(CAllTownConditionData, CTownConditionData, 2000, 2000);
OVT_FIX_TABLE(CAllTownEffectData, CTownEffectData, 3000, 3000);

// The matching rule both evaluators apply. A predicate answers one condition; an empty
// predicate slot counts as holding.
using EventPredicate = bool (*)(void* context, std::int32_t kind, std::int32_t first, std::int32_t second);

// Every condition of group g, in stored order, holds (the first false one ends the
// test); a group no condition names holds; group -1 never does.
template <class ConditionTable>
bool ConditionGroupHolds(const ConditionTable& conditions, std::int32_t group, EventPredicate predicate, void* context) {
    if (group == -1) return false;
    for (const auto& c : conditions) {
        if (c.group != group || c.kind == -1) continue;
        if (!predicate(context, c.kind, c.arguments[0], c.arguments[1])) return false;
    }
    return true;
}
