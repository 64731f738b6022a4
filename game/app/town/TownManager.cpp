/*
 * Runs the town's table-driven rules and resets their state. An entry point writes the context the
 * rules read, such as m_mode, m_partner or m_choice, and normally hands over to
 * EvaluateTownEvents. That pass takes the triggers in table order, checks story window and
 * condition set, runs the action set of those that pass and then clears the context. Talk modes 1
 * and 2 can send a unit to the conversation methods instead. Context must therefore be set before
 * each evaluation, while m_noEvent and m_talkResult outlive it.
 */
#include "game/app/town/TownManager.h"

#include "game/battle/BattleEnv.h"
#include "game/battle/BattleSetting.h"
#include "game/app/story/StoryAdvanceMgr.h"
#include "game/app/town/TownServices.h"
#include "game/data/EventFixData.h"
#include "game/data/GameSaveData.h"

namespace {

constexpr std::uint32_t kTownStorySlots = 256;
constexpr std::uint32_t kTownMarkers = 100;

// Bit 37, for example, is bit 5 of word 1. There is no range check, so callers bound the bit
// themselves.
bool TownBit(const std::uint32_t* words, std::uint32_t bit) { return (words[bit / 32] >> (bit % 32) & 1u) != 0; }

} // namespace

void CTownManager::Initialize() {
    ResetEventContext();
    ClearCollectedLists();
    m_talkMode = -1;
    m_noEvent = 0;
    ResetTalkList();
    for (std::int32_t& a : m_specialAngles) a = 0;
    m_npc38 = {kTownNoUnit, 0, 0};
    m_followA.home[1] = 0.0f;
    ResetFollowA();
    ResetFollowB();
    m_index.Rebuild();
}

void CTownManager::ClearCollectedLists() {
    for (std::int32_t& c : m_townCharacters) c = -1;
    for (std::int32_t& f : m_families) f = -1;
    m_townCharacterCount = 0;
    m_familyCount = 0;
}

// --- entry points ---

bool CTownManager::EvaluateArea(std::uint8_t value) {
    m_mode = 1;
    // A nonzero value mutes talk chains, gossip, setting flags and notices in RunAction, while
    // placements and markers still run.
    m_quiet = value;
    return EvaluateTownEvents();
}

bool CTownManager::EvaluateMode(std::int32_t mode) {
    m_mode = mode;
    const S_BATTLE_SCENARIO_SETUP* record = GetBattleSettingRecord();
    if (mode == 4 && record != nullptr && record->scenarioId == 68) m_collectAll = 1;
    return EvaluateTownEvents();
}

bool CTownManager::TalkToUnit(std::uint32_t unitSlot) {
    m_partner = unitSlot;
    // Talk mode 1 greets the unit directly, without going through the triggers here.
    return m_talkMode == 1 ? GreetUnit(unitSlot) : EvaluateTownEvents();
}

bool CTownManager::SelectUnit(std::uint32_t unitSlot, std::uint8_t value) {
    m_partner = unitSlot;
    m_mode = 5;
    m_modeValue = value;
    const bool happened = m_talkMode == 2 ? StartTalkList(unitSlot, 0) : EvaluateTownEvents();
    if (!happened) m_noEvent = 1;
    return happened;
}

std::int32_t CTownManager::ChooseForUnit(std::uint32_t unitSlot, std::uint8_t choice) {
    m_partner = unitSlot;
    m_choice = choice;
    // Condition kind 6 compares this route together with m_choice, so both are set before
    // evaluating.
    m_talkRoute = m_talkList[0];
    bool happened = false;
    if (m_talkMode == 2)
        happened = choice != 0 ? GreetUnit(unitSlot) : StartTalkList(unitSlot, 1);
    else
        happened = EvaluateTownEvents();
    if (!happened) {
        m_noEvent = 1;
        return -1;
    }
    // The context reset leaves m_talkResult alone, so it can still be read here; setting it back
    // to -1 hands each result out once.
    const std::int32_t result = m_talkResult;
    m_talkResult = -1;
    return result;
}

bool CTownManager::EvaluateMenu(std::int32_t value) {
    // Mode 5 without m_perLine is not a collecting mode, so this flag is what lets every passing
    // trigger run instead of the first alone.
    m_collectAll = 1;
    m_mode = 5;
    m_menuValue = value;
    return EvaluateTownEvents();
}

bool CTownManager::EvaluatePerLine() {
    m_mode = 5;
    // Turns mode 5 into a collecting mode: at most one trigger runs per story slot.
    m_perLine = 1;
    return EvaluateTownEvents();
}

// Leaves m_mode as it stands; condition kind 7 matches the value and the choice together.
bool CTownManager::EvaluateScriptValue(std::int32_t value, std::uint8_t choice) {
    m_scriptValue = value;
    m_choice = choice;
    return EvaluateTownEvents();
}

bool CTownManager::TriggerInWindow(std::int32_t slot, std::int32_t lowest, std::int32_t limit) {
    const CGameSaveData* block = GetCurrentGameData();
    if (block == nullptr || slot < 0 || slot >= static_cast<std::int32_t>(kTownStorySlots)) return false;
    // Unsigned, so that the 0xFFFF of a line that has run out lies above every limit.
    const std::int32_t label = block->storyProgress[slot].value;
    // The window is half open: with lowest 10 and limit 20, label 10 passes and 20 does not.
    return lowest <= label && label < limit;
}

// Applies the same two filters as EvaluateTownEvents but runs no actions. Other context members
// keep their current values and can influence the conditions.
bool CTownManager::HasEventInMode(std::int32_t mode) {
    m_mode = mode;
    bool found = false;
    if (const CAllTownEventData* triggers = CAllTownEventData::GetInstance()) {
        for (const CTownEventData& t : *triggers) {
            if (TriggerInWindow(t.progressSlot, t.lowestValue, t.endValue) && EvaluateConditionSet(t.conditionGroup)) {
                found = true;
                break;
            }
        }
    }
    // Goes back to idle, not to the earlier mode, so a mode set beforehand is lost by asking.
    m_mode = -1;
    return found;
}

bool CTownManager::EvaluateTownEvents() {
    m_noEvent = 0;
    const CAllTownEventData* triggers = CAllTownEventData::GetInstance();
    if (triggers == nullptr || triggers->GetCount() == 0) {
        ResetEventContext();
        m_noEvent = 1;
        return false;
    }
    // In collecting modes the first passing trigger of a story slot blocks later ones of that
    // slot, so table order is priority.
    bool seen[kTownStorySlots] = {};
    bool result = false;
    for (const CTownEventData& t : *triggers) {
        // Must come before seen is indexed with the slot.
        if (t.progressSlot < 0 || t.progressSlot >= static_cast<std::int16_t>(kTownStorySlots)) continue;
        const bool collecting = IsCollectingMode();
        if (collecting && seen[t.progressSlot]) continue;
        if (!TriggerInWindow(t.progressSlot, t.lowestValue, t.endValue)) continue;
        if (!EvaluateConditionSet(t.conditionGroup)) continue;
        RunActionSet(t.effectGroup);
        if (collecting) {
            seen[t.progressSlot] = true;
            // Skips setting result, so a collecting pass returns false and sets m_noEvent even
            // when actions ran.
            continue;
        }
        result = true;
        if (m_collectAll == 0) break;
    }
    // Only after the loop, because conditions and actions of every trigger read this context.
    ResetEventContext();
    if (!result) m_noEvent = 1;
    return result;
}

// All rows must hold. Id -1 fails, whereas an id without rows, or an absent table, passes.
bool CTownManager::EvaluateConditionSet(std::int32_t setId) {
    if (setId == -1) return false;
    const CAllTownConditionData* conditions = CAllTownConditionData::GetInstance();
    if (conditions == nullptr) return true;
    for (std::uint16_t row : m_index.Conditions(setId)) {
        const CTownConditionData* c = conditions->GetByIndex(row);
        if (c != nullptr && !TestCondition(c->kind, c->arguments[0], c->arguments[1])) return false;
    }
    return true;
}

void CTownManager::RunActionSet(std::int32_t setId) {
    if (setId == -1) return;
    const CAllTownEffectData* actions = CAllTownEffectData::GetInstance();
    if (actions == nullptr) return;
    for (std::uint16_t row : m_index.Actions(setId)) {
        const CTownEffectData* a = actions->GetByIndex(row);
        if (a == nullptr) continue;
        // Gossip already met in this non-combat scene is not started again by mode 4.
        if (a->kind == 1 && IsBattleSettingInactive() && m_mode == 4 && IsStoryPlayFlagSet(a->arguments[0])) continue;
        RunAction(*a);
    }
}

// Clears what belongs to one evaluation, including both snapshots. Talk mode, talk result,
// m_noEvent and the collected lists are left as they are.
void CTownManager::ResetEventContext() {
    m_collectAll = 0;
    for (std::uint8_t& p : m_placed) p = 0;
    m_mode = -1;
    m_modeValue = 0;
    m_perLine = 0;
    m_talkRoute = -1;
    m_partner = kTownNoUnit;
    m_quiet = 0;
    m_choice = 0;
    m_scriptValue = -1;
    m_menuValue = -1;
    for (std::uint8_t& f : m_flagSnapshot) f = 0;
    for (std::int32_t& q : m_questSnapshot) q = -1;
    m_talkListStarted = 0;
}

void CTownManager::ApplySavedObjectFlags() {
    const CGameSaveData* block = GetCurrentGameData();
    const STownServices* services = GetTownServices();
    if (block == nullptr || services == nullptr || services->showMarker == nullptr) return;
    // Only shows markers whose saved bit is set; the others are not hidden.
    for (std::uint32_t m = 0; m < kTownMarkers; ++m)
        if (TownBit(block->words6204, m)) services->showMarker(static_cast<std::int32_t>(m));
}

// Keeps the bits as they are now, so that condition kind 10 can later tell a newly set one. Take
// it before the evaluation that compares, since the reset wipes it.
void CTownManager::TakeFlagSnapshot() {
    const CGameSaveData* block = GetCurrentGameData();
    if (block == nullptr) return;
    for (std::uint32_t i = 0; i < kFlagSnapshot; ++i) m_flagSnapshot[i] = TownBit(block->mailRead, i) ? 1 : 0;
}

// Same scheme for quest states, compared by condition kind 16.
void CTownManager::TakeQuestSnapshot() {
    const CGameSaveData* block = GetCurrentGameData();
    if (block == nullptr) return;
    for (std::uint32_t q = 0; q < kQuestSnapshot; ++q) m_questSnapshot[q] = block->GetQuestState(q);
}
