/*
 * Gives the town manager a world made of plain data. The service table's functions read and write
 * one static recorder: queries answer from its fields, and most commands add a text to its call
 * list. The fixture builds the tables, services and manager on top of the story world, and its row
 * helpers fill the tables with running ids. Since the recorder outlives each test, SetUp clears it
 * before the manager is created.
 */
#include "TownWorld.h"

#include "game/battle/BattleEnv.h"
#include "game/data/UnitKey.h"
#include "tools/fixtures/StoredRecords.h"

#include <algorithm>
#include <cstdio>

namespace {

// Null for a handle past the end of the table, which callers test for. The pointer is good only
// until the next AddUnit, since the vector may move its units.
TownRecorder::Unit* TownUnitAt(std::uint32_t slot) {
    TownRecorder& r = TownRecorder::Get();
    return slot < r.units.size() ? &r.units[slot] : nullptr;
}

// The text has two numbers even when a call has one, so a notice reads "notice 12 0". With %g
// whole numbers print without a fraction, but from seven digits on they may turn into exponent
// form: 1000000 gives "1e+06".
std::string TownText(const char* name, double a = 0, double b = 0) {
    char text[96];
    std::snprintf(text, sizeof text, "%s %g %g", name, a, b);
    return text;
}

// Filled by position, so the functions must keep the order in which STownServices declares its
// members.
const STownServices kTownRecordingServices = {
    [](std::uint32_t npc) { return npc < kTownNpcSlots ? TownRecorder::Get().npcUnits[npc] : kTownNoUnit; },
    [](std::uint32_t npc, std::uint32_t unit) {
        TownRecorder::Get().npcUnits[npc] = unit;
        TownRecorder::Get().Call(TownText("npc", npc, unit));
    },
    [](std::uint32_t unit) {
        const TownRecorder::Unit* u = TownUnitAt(unit);
        // An unknown unit answers -1, the same as a unit without a family, so having no partner
        // matches a condition on family -1.
        return u != nullptr ? u->family : -1;
    },
    [](std::int32_t family, CUnitKey* key) {
        const std::vector<std::int32_t>& known = TownRecorder::Get().knownFamilies;
        // A family outside the list has no unit type: the answer is false and the key stays as it
        // was.
        if (std::find(known.begin(), known.end(), family) == known.end()) return false;
        *key = CUnitKey::Make(static_cast<std::uint16_t>(family), CUnitKey::kFamilyMember);
        return true;
    },
    [](const CUnitKey& key, const float* position, float angle) {
        TownRecorder& r = TownRecorder::Get();
        // Works with the index and not a reference, because adding the unit may move the vector.
        // The key's id is taken as the family.
        const std::uint32_t slot = r.AddUnit(key.id);
        for (int i = 0; i < 3; ++i) r.units[slot].position[i] = position[i];
        r.units[slot].angle = angle;
        r.Call(TownText("create", key.id, angle));
        return slot;
    },
    [](std::uint32_t unit, float* position) {
        const TownRecorder::Unit* u = TownUnitAt(unit);
        // On false the caller's position is left untouched.
        if (u == nullptr) return false;
        for (int i = 0; i < 3; ++i) position[i] = u->position[i];
        return true;
    },
    [](std::uint32_t unit, const float* position) {
        if (TownRecorder::Unit* u = TownUnitAt(unit))
            for (int i = 0; i < 3; ++i) u->position[i] = position[i];
    },
    [](std::uint32_t unit) {
        const TownRecorder::Unit* u = TownUnitAt(unit);
        return u != nullptr ? u->actor : kTownNoActor;
    },
    [](std::uint32_t unit, std::uint32_t target) {
        // The target is stored only for a known unit, but the call is recorded either way.
        if (TownRecorder::Unit* u = TownUnitAt(unit)) u->routeTarget = target;
        TownRecorder::Get().Call(TownText("route", unit, target));
    },
    [](std::uint32_t unit, std::int32_t motion) {
        // Kept on the unit without a recorded call, so tests read idleMotion instead of looking in
        // the call list.
        if (TownRecorder::Unit* u = TownUnitAt(unit)) u->idleMotion = motion;
    },
    [](std::int32_t table, std::int32_t talk) { TownRecorder::Get().Call(TownText("talkchain", table, talk)); },
    [](std::int32_t script, bool fromTalk, std::int32_t variant) {
        // Folds the flag into the number to keep two values per text: variant 11 from a talk is
        // written as 1011, otherwise as 11.
        TownRecorder::Get().Call(TownText("gossip", script, fromTalk ? variant + 1000 : variant));
    },
    [](std::int32_t* ids, std::uint32_t capacity) {
        const std::vector<std::int32_t>& g = TownRecorder::Get().gossipCharacters;
        // Copies no more than the caller has room for, and the returned count is the number
        // written.
        const std::uint32_t n = std::min<std::uint32_t>(capacity, static_cast<std::uint32_t>(g.size()));
        std::copy(g.begin(), g.begin() + n, ids);
        return n;
    },
    [] { return TownRecorder::Get().paragraphState; },
    [](std::int32_t notice) { TownRecorder::Get().Call(TownText("notice", notice)); },
    [] { return TownRecorder::Get().playLogId; },
    [](std::int32_t marker) { TownRecorder::Get().Call(TownText("show", marker)); },
    [](std::int32_t marker) { TownRecorder::Get().Call(TownText("hide", marker)); },
    [](float, float) { return TownRecorder::Get().fieldHeight; },
    [](std::uint32_t actor, float* position, float* yaw) {
        // Actors are found by a search through the units, and the first match answers. With no
        // match the outputs stay unwritten.
        for (TownRecorder::Unit& u : TownRecorder::Get().units) {
            if (u.actor != actor) continue;
            for (int i = 0; i < 3; ++i) position[i] = u.position[i];
            *yaw = u.yaw;
            return true;
        }
        return false;
    },
    [](std::uint32_t actor, const float* position, float yaw) {
        for (TownRecorder::Unit& u : TownRecorder::Get().units) {
            // Goes on after a match, so units that share an actor all move together.
            if (u.actor != actor) continue;
            for (int i = 0; i < 3; ++i) u.position[i] = position[i];
            u.yaw = yaw;
        }
    },
    [](std::uint32_t actor) {
        for (const TownRecorder::Unit& u : TownRecorder::Get().units)
            if (u.actor == actor) return u.node;
        return -1;
    },
};

} // namespace

// Shared by the constructor, SetUp and tests that run several cases. It restores the defaults that
// answer "nothing there": no npc units, and -1 for the paragraph state and the play log.
void TownRecorder::Clear() {
    units.clear();
    for (std::uint32_t& u : npcUnits) u = kTownNoUnit;
    calls.clear();
    gossipCharacters.clear();
    paragraphState = -1;
    playLogId = -1;
    fieldHeight = 0.0f;
    knownFamilies = {0, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 43};
}

// The returned index is the unit's handle. It stays valid until Clear, since units are only added
// at the end.
std::uint32_t TownRecorder::AddUnit(std::int32_t family) {
    Unit u;
    u.family = family;
    units.push_back(u);
    return static_cast<std::uint32_t>(units.size() - 1);
}

// Compares whole texts, so "notice 55" doesn't find "notice 55 0".
bool TownRecorder::Called(const std::string& text) const { return std::find(calls.begin(), calls.end(), text) != calls.end(); }

TownRecorder& TownRecorder::Get() {
    static TownRecorder recorder;
    return recorder;
}

const STownServices& TownRecorder::Services() { return kTownRecordingServices; }

// The story world comes first and the manager last, so the tables and services are in place when
// it is created. If the assertion fails, the test body is skipped but TearDown still runs.
void TownWorld::SetUp() {
    StoryWorld::SetUp();
    CAllTownEventData::Create();
    CAllTownConditionData::Create();
    CAllTownEffectData::Create();
    Rec().Clear();
    SetTownServices(&TownRecorder::Services());
    CTownManager::Create();
    ASSERT_NE(CTownManager::GetInstance(), nullptr);
}

// Takes the manager down while its tables and services still exist, then removes them, with the
// story world last. The battle record is unhooked as well, because tests install their own.
void TownWorld::TearDown() {
    CTownManager::Destroy();
    SetTownServices(nullptr);
    CBattleEnv::SetInstance(nullptr);
    CAllTownEventData::Destroy();
    CAllTownConditionData::Destroy();
    CAllTownEffectData::Destroy();
    StoryWorld::TearDown();
}

// Adds the row without rebuilding the rule index, which Condition and Action do after each of
// theirs.
void TownWorld::Trigger(std::int16_t slot, std::int16_t lowest, std::int16_t limit, std::int16_t conditionSet,
                        std::int16_t actionSet) {
    CTownEventData t;
    t.Reset();
    t = {};
    // Only the shared base part gets values; whatever the trigger type adds to it stays zero.
    static_cast<CEventRecordFields&>(t) = {m_nextTrigger++, slot, lowest, limit, conditionSet, actionSet};
    PutTableRecord<CAllTownEventData>(t);
}

// The id comes from a counter that tests may set back to 0 to start the table over. The manager
// must already exist, since the rebuild goes through Town().
void TownWorld::Condition(std::int16_t set, std::int16_t kind, std::int16_t a, std::int16_t b) {
    CTownConditionData c;
    static_cast<CGroupedKindRecord&>(c) = {m_nextCondition++, set, kind, {a, b}};
    PutTableRecord<CAllTownConditionData>(c);
    Town().RebuildRuleIndex();
}

void TownWorld::Action(std::int16_t set, std::int16_t kind, std::int16_t p0, std::int16_t p1, std::int16_t p2,
                       std::int16_t p3, std::int16_t p4, std::int16_t p5) {
    CTownEffectData e{m_nextAction++, set, kind, {p0, p1, p2, p3, p4, p5}};
    PutTableRecord<CAllTownEffectData>(e);
    Town().RebuildRuleIndex();
}

// Writes the progress straight into the save block without running a story. A line of -1 makes the
// slot inactive, and the default 0 makes it active.
void TownWorld::SetSlotLabel(std::uint32_t slot, std::uint16_t label, std::int8_t line) {
    Block().storyProgress[slot].value = label;
    Block().storyProgress[slot].ownIndex = line;
}
