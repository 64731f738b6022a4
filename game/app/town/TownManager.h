/*
 * Keeps evaluation context, conversation state, follower records and the rule index in one
 * singleton, because conditions and actions read members instead of taking them as parameters.
 * Entry points and setters write the context, EvaluateTownEvents consumes it, and
 * ResetEventContext puts it back to idle. Since the state is shared, an evaluation or a query must
 * not be started while another one still needs its context. The index is a copy of table order, so
 * a table reload must be followed by RebuildRuleIndex.
 */
#pragma once
// The town rules: triggers tie a story line's position to a condition set and an
// action set. A caller sets the context (mode, the unit talked to, a choice, a value)
// and evaluates; every trigger whose line is in its label window and whose conditions
// hold runs its actions. The same tables answer questions without acting. The
// conversation state and the town characters the actions use live here as well.
#include "game/app/town/TownRuleIndex.h"
#include "game/main/Singleton.h"

#include <cstdint>

// A forward declaration is enough, as the row type is only passed by reference here.
struct CTownEffectData;

class CTownManager final : public ISingleton<CTownManager> {
public:
    // Bounds the character list, the family list and the placed flags alike.
    static constexpr std::uint32_t kListCapacity = 100;
    static constexpr std::uint32_t kTalkEntries = 20;
    static constexpr std::uint32_t kSpecialAngles = 11;
    // Condition kind 10 accepts 0 to 199 as a literal range, so the two must change together.
    static constexpr std::uint32_t kFlagSnapshot = 200;
    // Tied in the same way to the 0 to 149 range in condition kind 16.
    static constexpr std::uint32_t kQuestSnapshot = 150;
    static constexpr std::uint32_t kGossipCapacity = 512;
    static constexpr std::int32_t kFollowIdle = 60;

    // State of one walking follower; the manager holds one for NPC slot 43 and one for slot 88.
    struct FollowRecord {
        float home[4];
        // Also written by action kind 8 when it names the follower's NPC slot.
        std::int32_t targetNode;
        std::int32_t lastNode;
        float stepX;
        float stepZ;
        std::int32_t timer;
    };
    struct Npc38Record {
        // Holds kTownNoUnit while no unit is assigned.
        std::uint32_t unitSlot;
        std::int32_t angle;
        std::int32_t counter;
    };

    // If the tables are not loaded yet the index comes out empty, and condition sets then pass for
    // lack of rows until it is rebuilt.
    CTownManager() { Initialize(); }
    // Every member to its idle value; the rule index from the tables as loaded.
    void Initialize();
    // The tables were (re)loaded.
    void RebuildRuleIndex() { m_index.Rebuild(); }

    // --- entry points (each ends with the context reset) ---
    bool EvaluateArea(std::uint8_t value);
    // Modes 1 and 4 collect, so they return false even when actions ran; HasEventInMode4 answers
    // whether something would pass.
    bool EvaluateMode(std::int32_t mode);
    bool TalkToUnit(std::uint32_t unitSlot);
    bool SelectUnit(std::uint32_t unitSlot, std::uint8_t value);
    // Gives -1 when nothing happened, otherwise the pending talk result, which a gossip action
    // sets to 0.
    std::int32_t ChooseForUnit(std::uint32_t unitSlot, std::uint8_t choice);
    bool EvaluateMenu(std::int32_t value);
    bool EvaluatePerLine();
    bool EvaluateScriptValue(std::int32_t value, std::uint8_t choice);
    // These queries run no actions but leave m_mode at -1.
    bool HasEventInMode0() { return HasEventInMode(0); }
    bool HasEventInMode4() { return HasEventInMode(4); }
    bool HasEventInMode2() { return HasEventInMode(2); }
    void ApplySavedObjectFlags();
    void TakeFlagSnapshot();
    void TakeQuestSnapshot();

    // Public, so a caller can fill the context through the setters and evaluate directly.
    bool EvaluateTownEvents();
    bool EvaluateConditionSet(std::int32_t setId);
    void RunActionSet(std::int32_t setId);
    void ResetEventContext();

    // --- conversations ---
    bool GreetUnit(std::uint32_t unitSlot);
    // SelectUnit passes 0 for pickFlag and ChooseForUnit passes 1.
    bool StartTalkList(std::uint32_t unitSlot, std::uint8_t pickFlag);
    // Called by action kind 3 with the first three row arguments, unchecked there.
    void ExtendTalkList(std::int32_t category, std::int32_t firstTalk, std::int32_t talkFlag);
    void ResetTalkList();
    std::int32_t NextTalk();
    std::int32_t GetCurrentTalk() const;
    std::int32_t GetPreviousTalk() const;
    std::int32_t PeekNextTalk() const;

    // --- town characters ---
    void SpawnTownCharacter(std::int32_t family, float x, float y, float z, std::int32_t angle, std::int32_t slot,
                            std::int32_t motion);
    bool UpdateFollows();
    // The slot numbers 43 and 88 are repeated in action kind 8, which sets the targets; keep both
    // places in step.
    bool StepFollowA() { return StepFollow(m_followA, 43); }
    bool StepFollowB() { return StepFollow(m_followB, 88); }
    void ResetFollowA();
    void ResetFollowB();
    void SetFollowB(const float* home);
    void SetFollowTargetA(std::int32_t node) { m_followA.targetNode = node; }
    void SetFollowTargetB(std::int32_t node) { m_followB.targetNode = node; }
    // The list and its count (through count).
    const std::int32_t* CollectSpawnFamilies(std::uint32_t* count);
    const std::int32_t* GetTownCharacters(std::uint32_t* count);
    void CollectGossipEvents(std::int32_t* out, std::uint32_t* count);

    // --- members as the town code reads and sets them ---
    std::int32_t GetMode() const { return m_mode; }
    // Holds until the next context reset or HasEventInMode query, both of which return it to -1.
    void SetMode(std::int32_t mode) { m_mode = mode; }
    std::uint8_t GetCollectAll() const { return m_collectAll; }
    void SetCollectAll(std::uint8_t on) { m_collectAll = on; }
    std::uint8_t GetModeValue() const { return m_modeValue; }
    std::uint8_t GetPerLine() const { return m_perLine; }
    std::int32_t GetTalkRoute() const { return m_talkRoute; }
    void SetTalkRoute(std::int32_t route) { m_talkRoute = route; }
    std::uint32_t GetPartner() const { return m_partner; }
    void SetPartner(std::uint32_t unitSlot) { m_partner = unitSlot; }
    std::uint8_t GetQuiet() const { return m_quiet; }
    void SetQuiet(std::uint8_t quiet) { m_quiet = quiet; }
    std::uint8_t GetChoice() const { return m_choice; }
    void SetChoice(std::uint8_t choice) { m_choice = choice; }
    std::int32_t GetScriptValue() const { return m_scriptValue; }
    std::int32_t GetTalkMode() const { return m_talkMode; }
    void SetTalkMode(std::int32_t mode) { m_talkMode = mode; }
    std::uint8_t GetNoEvent() const { return m_noEvent; }
    // Outside the list it answers -1 instead of reading past the array.
    std::int32_t GetTalkEntry(std::uint32_t i) const { return i < kTalkEntries ? m_talkList[i] : -1; }
    std::int32_t GetTalkCategory() const { return m_talkCategory; }
    std::int32_t GetTalkCursor() const { return m_talkCursor; }
    void SetTalkCursor(std::int32_t cursor) { m_talkCursor = cursor; }
    std::uint8_t GetTalkFlag() const { return m_talkFlag; }
    std::uint8_t GetTalkListStarted() const { return m_talkListStarted; }
    std::int32_t GetTalkResult() const { return m_talkResult; }
    void SetTalkResult(std::int32_t result) { m_talkResult = result; }
    std::int32_t GetMenuValue() const { return m_menuValue; }
    std::int32_t GetSpecialAngle(std::uint32_t i) const { return i < kSpecialAngles ? m_specialAngles[i] : 0; }
    // An index out of range reads as 0, the same as a cleared snapshot.
    std::uint8_t GetFlagSnapshot(std::uint32_t i) const { return i < kFlagSnapshot ? m_flagSnapshot[i] : 0; }
    // An index out of range reads as -1, the same as a cleared snapshot.
    std::int32_t GetQuestSnapshot(std::uint32_t i) const { return i < kQuestSnapshot ? m_questSnapshot[i] : -1; }
    // The flags are wiped with the context, so ask before the evaluation ends.
    bool IsPlaced(std::uint32_t slot) const { return slot < kListCapacity && m_placed[slot] != 0; }
    const Npc38Record& GetNpc38() const { return m_npc38; }
    const FollowRecord& GetFollowA() const { return m_followA; }
    const FollowRecord& GetFollowB() const { return m_followB; }
    // Not part of the context reset: the lists survive an evaluation, and a caller starting a new
    // area pass clears them first.
    void ClearCollectedLists();

private:
    bool HasEventInMode(std::int32_t mode);
    // The trigger's story slot label lies in its window.
    static bool TriggerInWindow(std::int32_t slot, std::int32_t lowest, std::int32_t limit);
    // In these modes one story slot yields at most one trigger per pass. Mode 5 counts only with
    // m_perLine set, so a menu evaluation does not collect.
    bool IsCollectingMode() const { return m_mode == 1 || m_mode == 4 || (m_mode == 5 && m_perLine != 0); }
    // Changes no state, which is what lets HasEventInMode use it for queries.
    bool TestCondition(std::int32_t kind, std::int32_t a, std::int32_t b);
    void RunAction(const CTownEffectData& row);
    void PlaceOtherProtagonist(const CTownEffectData& row);
    bool StepFollow(FollowRecord& follow, std::uint32_t npcSlot);
    static void ResetFollow(FollowRecord& follow, bool clearY);
    bool AddFamily(std::int32_t family);

    // Matters outside the collecting modes: 0 ends the pass at the first passing trigger, nonzero
    // lets it continue.
    std::uint8_t m_collectAll;
    // Cleared entries are -1; m_townCharacterCount goes back to 0 with them.
    std::int32_t m_townCharacters[kListCapacity];
    std::uint32_t m_townCharacterCount;
    std::int32_t m_families[kListCapacity];
    std::uint32_t m_familyCount;
    std::uint8_t m_placed[kListCapacity];
    // Is -1 between evaluations.
    std::int32_t m_mode;
    std::uint8_t m_modeValue;
    std::uint8_t m_perLine;
    std::int32_t m_talkRoute;
    // Is kTownNoUnit when nobody is being talked to; condition kinds 3, 4 and 9 read it.
    std::uint32_t m_partner;
    std::uint8_t m_quiet;
    std::uint8_t m_choice;
    std::int32_t m_scriptValue;
    // Value 1 sends TalkToUnit to a greeting and 2 sends SelectUnit to the talk list; otherwise
    // the triggers decide. Idle is -1.
    std::int32_t m_talkMode;
    // Set when the last evaluation reported no event, which includes collecting passes.
    std::uint8_t m_noEvent;
    std::int32_t m_talkList[kTalkEntries];
    std::int32_t m_talkCategory;
    std::int32_t m_talkCursor;
    std::uint8_t m_talkFlag;
    std::uint8_t m_talkListStarted;
    // Outlives the context reset so that ChooseForUnit can collect it afterwards.
    std::int32_t m_talkResult;
    // Condition kind 10 requires 3 here and kind 16 requires 6.
    std::int32_t m_menuValue;
    std::int32_t m_specialAngles[kSpecialAngles];
    std::uint8_t m_flagSnapshot[kFlagSnapshot];
    std::int32_t m_questSnapshot[kQuestSnapshot];
    Npc38Record m_npc38;
    FollowRecord m_followA;
    FollowRecord m_followB;
    CTownRuleIndex m_index;
};
