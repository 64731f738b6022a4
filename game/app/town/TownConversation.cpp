// The conversation routes of the town: greetings, the talk list and its navigation.
#include "game/app/town/TownManager.h"
#include "game/app/town/TownServices.h"
#include "game/data/CharacterIndex.h"
#include "game/data/GameSaveData.h"
#include "game/data/PlayRecord.h"
#include "game/data/TalkFixData.h"
#include "game/main/TrophyManager.h"

namespace {

struct TownFamilyValue {
    std::int32_t family;
    std::int32_t value;
};

// Greeting scripts by the family talked to, for the first and the second protagonist.
constexpr TownFamilyValue kTownGreetingsFirst[] = {{2, 262}, {3, 263},  {4, 264},  {5, 265},  {6, 266},  {7, 267},
                                                   {8, 269}, {9, 268}, {11, 259}, {12, 260}, {13, 261}, {43, 381}};
constexpr TownFamilyValue kTownGreetingsSecond[] = {{0, 270}, {2, 273}, {3, 274},  {4, 275},  {5, 276},  {6, 277},
                                                    {8, 280}, {9, 279}, {7, 278}, {12, 271}, {13, 272}, {43, 382}};
// First talks of the talk-list route by family, with pick flag 1 and pick flag 0.
constexpr TownFamilyValue kTownFirstTalkPick1[] = {{0, 118},  {2, 126},  {3, 128},  {4, 140},  {5, 136},
                                                   {6, 138},  {7, 130},  {8, 132},  {9, 134},  {11, 120},
                                                   {12, 122}, {13, 124}, {43, 2}};
constexpr TownFamilyValue kTownFirstTalkPick0[] = {{0, 117},  {2, 125},  {3, 127},  {4, 139},  {5, 135},
                                                   {6, 137},  {7, 129},  {8, 131},  {9, 133},  {11, 119},
                                                   {12, 121}, {13, 123}, {43, 1}};
// Also used when the family is unknown, since -1 matches no table entry.
constexpr std::int32_t kTownDefaultFirstTalk = 94;
constexpr std::uint32_t kTownGreetingTrophy = 13;
constexpr std::uint32_t kTownGreetedWord = 462 - 461; // word 462 of the play record: words1844[1]

// The length is taken from the array type, so tables of different sizes share one search.
template <std::size_t N>
std::int32_t TownLookup(const TownFamilyValue (&table)[N], std::int32_t family, std::int32_t otherwise) {
    for (const TownFamilyValue& e : table)
        if (e.family == family) return e.value;
    return otherwise;
}

// Gives -1 for a missing service as well as for a slot that holds no unit; callers treat both as
// an unknown family.
std::int32_t TownPartnerFamily(std::uint32_t unitSlot) {
    const STownServices* s = GetTownServices();
    if (s == nullptr || s->getUnitFamilyId == nullptr || unitSlot >= kTownNoUnit) return -1;
    return s->getUnitFamilyId(unitSlot);
}

} // namespace

// Starts the greeting script for the unit's family and sets the talk state for a plain greeting.
// It returns true even when no script fits, so true means the greeting was handled, not that
// something is played.
bool CTownManager::GreetUnit(std::uint32_t unitSlot) {
    m_noEvent = 0;
    const STownServices* s = GetTownServices();
    if (s == nullptr || unitSlot >= kTownNoUnit) return false;
    const std::int32_t family = TownPartnerFamily(unitSlot);
    CGameSaveData* block = GetCurrentGameData();
    // Without save data the first protagonist's greetings are used.
    const bool secondChosen = block != nullptr && block->protagonistChoice != 0;
    const std::int32_t script = family < 0 ? -1
                                : secondChosen ? TownLookup(kTownGreetingsSecond, family, -1)
                                               : TownLookup(kTownGreetingsFirst, family, -1);
    if (script >= 0 && s->startGossipEvent != nullptr) s->startGossipEvent(script, false, -1);
    m_talkResult = 0;
    m_talkMode = -1;
    ResetEventContext();
    // A unit without a character record greets without being counted.
    const CCharacterRecord* record =
        block != nullptr && family >= 0 ? block->GetCharacter(FamilyIdToCharacterIndex(static_cast<std::uint32_t>(family))) : nullptr;
    if (record != nullptr) {
        const std::int32_t index = record->characterIndex;
        if (index < 13) CTrophyManager::RequestUnlock(kTownGreetingTrophy);
        // One bit per character: index 5 sets 0x20. Greeting the same character again changes
        // nothing.
        if (index >= 0 && index <= 15) block->playRecord.words1844[kTownGreetedWord] |= 1u << index;
    }
    return true;
}

// Begins a new list with a single talk chosen by the partner's family. Whatever the list held is
// dropped, and the cursor stands on the new entry at once.
bool CTownManager::StartTalkList(std::uint32_t unitSlot, std::uint8_t pickFlag) {
    m_noEvent = 0;
    if (GetTownServices() == nullptr || unitSlot >= kTownNoUnit) return false;
    const std::int32_t family = TownPartnerFamily(unitSlot);
    for (std::int32_t& t : m_talkList) t = -1;
    m_talkCategory = 3;
    m_talkCursor = 0;
    m_talkResult = 1;
    if (pickFlag != 0) {
        m_talkFlag = 0;
        m_talkList[0] = TownLookup(kTownFirstTalkPick1, family, kTownDefaultFirstTalk);
        // Only this branch clears the talk mode; with pick flag 0 it keeps its earlier value.
        m_talkMode = -1;
    } else {
        m_talkFlag = 1;
        m_talkList[0] = TownLookup(kTownFirstTalkPick0, family, kTownDefaultFirstTalk);
    }
    ResetEventContext();
    return true;
}

// Appends a talk and the talks that follow it through their next ids, up to the end of the list.
// Nothing happens while the manager is quiet or for a category outside 0 to 3.
void CTownManager::ExtendTalkList(std::int32_t category, std::int32_t firstTalk, std::int32_t talkFlag) {
    if (m_quiet != 0 || category < 0 || category > 3) return;
    // Stored before the test below, so a call with first talk -1 still changes the category.
    m_talkCategory = category;
    if (firstTalk == -1) return;
    // The first extension clears old entries and puts the cursor at the start; while the flag
    // stays set, later ones add behind what is there.
    if (m_talkListStarted == 0) {
        for (std::int32_t& t : m_talkList) t = -1;
        m_talkCursor = 0;
        m_talkResult = 1;
        m_talkListStarted = 1;
    }
    std::uint32_t at = 0;
    while (at < kTalkEntries && m_talkList[at] != -1) ++at;
    // Marks where this call's entries begin. The repeat check looks only from here on, so a chain
    // 5, 6, 5 stops after 6, while a talk queued by an earlier call may appear again.
    const std::uint32_t first = at;
    std::int32_t talk = firstTalk;
    while (at < kTalkEntries) {
        bool repeated = false;
        for (std::uint32_t i = first; i < at; ++i) repeated = repeated || m_talkList[i] == talk;
        if (repeated) break;
        m_talkList[at++] = talk;
        const CTalkFixDataCommon* record = GetTalkRecord(static_cast<std::uint32_t>(category), talk);
        // The talk is already in the list here, so one without a record is kept and merely ends
        // the chain.
        if (record == nullptr) break;
        const std::int32_t next = record->GetNextTalkId();
        if (next < 0 || next == talk) break;
        talk = next;
    }
    m_talkFlag = talkFlag == -1 ? 0 : static_cast<std::uint8_t>(talkFlag);
}

// Empties the list and takes the cursor off it. m_talkListStarted is not changed here.
void CTownManager::ResetTalkList() {
    for (std::int32_t& t : m_talkList) t = -1;
    m_talkCategory = -1;
    m_talkCursor = -1;
    m_talkFlag = 0;
    m_talkResult = -1;
}

// Returns the index it stepped to even when that is past the last talk. With two talks and the
// cursor on 1 it returns 2 and sets the cursor to -1, so the end has to be read from the cursor or
// GetCurrentTalk. From -1 the next step leads to entry 0.
std::int32_t CTownManager::NextTalk() {
    const std::int32_t next = m_talkCursor + 1;
    m_talkCursor = next;
    // The range tests come first so that the list is not read outside its bounds.
    if (next >= static_cast<std::int32_t>(kTalkEntries) || next < 0 || m_talkList[next] == -1) m_talkCursor = -1;
    return next;
}

std::int32_t CTownManager::GetCurrentTalk() const {
    return m_talkCursor >= 0 && m_talkCursor < static_cast<std::int32_t>(kTalkEntries) ? m_talkList[m_talkCursor] : -1;
}

// On the first entry, or with the cursor off the list, there is no earlier talk and the result is
// -1.
std::int32_t CTownManager::GetPreviousTalk() const {
    const std::int32_t i = m_talkCursor - 1;
    return i >= 0 && i < static_cast<std::int32_t>(kTalkEntries) ? m_talkList[i] : -1;
}

// Leaves the cursor where it is. With the cursor at -1 this reads entry 0, the talk NextTalk would
// move to.
std::int32_t CTownManager::PeekNextTalk() const {
    const std::int32_t i = m_talkCursor + 1;
    return i >= 0 && i < static_cast<std::int32_t>(kTalkEntries) ? m_talkList[i] : -1;
}
