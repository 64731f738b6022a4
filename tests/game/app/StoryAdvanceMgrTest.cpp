/*
 * Drives the story manager with small hand-built tables and checks what its events leave behind in
 * the save block. A test fills a table with condition and command rows, hands it over with
 * LoadStory, starts a line and then posts events or jumps. Commands run in label order until the
 * line meets a group of conditions, where it waits; its slot in the block keeps the label, the
 * owning line and the condition bits. Pending scenarios, pending jumps and notifications live in
 * the manager instead, so ResetRuntime drops them while the slots go on. Most tests therefore load
 * the table first, then start the line.
 */
#include "StoryWorld.h"

#include "game/battle/BattleEnv.h"
#include "game/data/Archive.h"
#include "game/data/CharacterIndex.h"
#include "game/data/SaveDataManager.h"
#include "game/data/StoryAdvanceHooks.h"

#include <cstring>
#include <functional>
#include <vector>

namespace {

using Story = fixtures::StoryTableBuilder;
constexpr std::int8_t kAny = Story::kAny;
constexpr std::int8_t kAll = Story::kAll;

// --- starting lines ---

TEST_F(StoryWorld, StartRunsTheLabelZeroCommandsAndWaitsAtTheFirstGroup) {
    Story s;
    s.Command(0, 0, 12).Command(0, 1, 17, 42, 0, 7, 1); // byte 6201 = 1, counter 42, flag 7
    // The two conditions at labels 2 and 3 form one group, closed by the second row's default
    // link. The counter step at label 4 lies behind the group, so the counter must still read 42
    // after the start.
    s.Condition(0, 2, 4, 5, kAll).Condition(0, 3, 4, 6).Command(0, 4, 11);
    LoadStory(s);
    ASSERT_TRUE(Mgr().StartLine(0));
    EXPECT_EQ(Slot(0).ownIndex, 0);
    // A waiting line's value is the label of the group's first condition, not of the last command
    // run.
    EXPECT_EQ(Slot(0).value, 2);
    // Bits 0 and 1 of the two-row group wait; positions without a condition hold.
    EXPECT_EQ(Slot(0).byte3, 0xFC);
    EXPECT_EQ(Block().headBytes6196[5], 1);
    EXPECT_EQ(Block().descriptionIndex, 42u);
    EXPECT_TRUE(StoryFlag(7));
    EXPECT_TRUE(Mgr().IsLineActive(0));
    EXPECT_FALSE(Mgr().IsLineFinished(0));
    // Starting an active line fails and changes nothing.
    Block().descriptionIndex = 3;
    EXPECT_FALSE(Mgr().StartLine(0));
    EXPECT_EQ(Block().descriptionIndex, 3u);
}

// Line numbers are matched against a signed 8-bit field, so 128 would wrap to -128 and find the
// rows planted here. The refusal has to come before the lookup: byte 6201 and the counter staying
// 0 show that none of those commands ran.
TEST_F(StoryWorld, LinesAbove127AreRefusedBeforeAnyCommandRuns) {
    Story s;
    s.Command(-128, 0, 12).Command(-128, 1, 17, 9).Condition(-128, 2, 4, 1); // line 128 read as i8
    s.Command(127, 0, 21, 5).Condition(127, 1, 4, 1);
    LoadStory(s);
    EXPECT_FALSE(Mgr().StartLine(128));
    EXPECT_FALSE(Mgr().StartLine(255));
    EXPECT_FALSE(Mgr().ReevaluateEntry(255));
    EXPECT_EQ(Block().headBytes6196[5], 0);
    EXPECT_EQ(Block().descriptionIndex, 0u);
    EXPECT_FALSE(Slot(128).IsInUse());
    // 127 is the highest line the signed field can hold, and it starts normally.
    EXPECT_TRUE(Mgr().StartLine(127));
    EXPECT_EQ(Block().headBytes6196[6], 5);
}

TEST_F(StoryWorld, ALineThatRunsOutAtOnceLeavesItsSlotCleared) {
    Story s;
    s.Command(3, 0, 17, 8);
    LoadStory(s);
    EXPECT_FALSE(Mgr().StartLine(3));
    EXPECT_EQ(Block().descriptionIndex, 8u); // its commands did run
    EXPECT_EQ(Slot(3).ownIndex, -1);
    EXPECT_EQ(Slot(3).value, 0);
    EXPECT_EQ(Slot(3).byte3, 0);
    EXPECT_FALSE(Mgr().StartLine(4)); // no rows at all
}

// --- groups and events ---

// Line 0 waits on a group; each test delivers events and reads where it stands.
struct StoryGroupCase {
    const char* name;
    std::int8_t firstLink;
    std::uint32_t conditions;
    std::vector<std::int32_t> scriptEvents; // parameters of kind-4 events, in turn
    bool advanced;
};

TEST_F(StoryWorld, GroupsCombineTheirConditionsAsTheFirstLinkSays) {
    const StoryGroupCase cases[] = {
        {"single condition, its event", -1, 1, {10}, true},
        {"single condition, another event", -1, 1, {11}, false},
        {"all of three, two events", kAll, 3, {10, 11}, false},
        {"all of three, three events", kAll, 3, {10, 12, 11}, true},
        {"any of three, one event", kAny, 3, {12}, true},
        {"any of three, no match", kAny, 3, {13}, false},
    };
    for (const StoryGroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Story s;
        s.Command(0, 0, 16);
        for (std::uint32_t k = 0; k < c.conditions; ++k) {
            const bool last = k + 1 == c.conditions;
            // Conditions take labels 1, 2, 3 and wait for parameters 10, 11, 12. The first row's
            // link decides between all and any, and the last row closes the group. A single
            // condition is both first and last, so it gets the closing link and the case's
            // firstLink goes unused.
            s.Condition(0, static_cast<std::int16_t>(1 + k), 4, static_cast<std::int16_t>(10 + k),
                        last ? Story::kLastCondition : (k == 0 ? c.firstLink : kAll));
        }
        // A second group at label 20 catches a line that advances, so that it stands at a known
        // label instead of finishing. The gap after label 3 is harmless, as labels need only
        // ascend.
        s.Condition(0, 20, 4, 99).Command(0, 21, 16);
        LoadStory(s);
        ASSERT_TRUE(Mgr().StartLine(0));
        for (std::int32_t e : c.scriptEvents) Mgr().PostScriptEvent(e);
        EXPECT_EQ(Slot(0).value, c.advanced ? 20 : 1);
    }
}

// Both conditions wait for the same event, yet one event fills only one of them. The first 7 sets
// bit 0 and the line stays at label 1; the second 7 sets bit 1, the group holds, and the line
// moves to label 3.
TEST_F(StoryWorld, AnEventSetsTheFirstMatchingConditionOnly) {
    Story s;
    s.Command(0, 0, 16).Condition(0, 1, 4, 7, kAll).Condition(0, 2, 4, 7).Condition(0, 3, 4, 99);
    LoadStory(s);
    ASSERT_TRUE(Mgr().StartLine(0));
    Mgr().PostScriptEvent(7);
    EXPECT_EQ(Slot(0).value, 1);
    EXPECT_TRUE(Mgr().TestConditionBit(0, 0));
    EXPECT_FALSE(Mgr().TestConditionBit(0, 1));
    EXPECT_TRUE(Mgr().TestConditionBit(0, 2)); // no third condition: counts as held
    Mgr().PostScriptEvent(7);
    EXPECT_EQ(Slot(0).value, 3);
}

// After one matching event the line keeps going through groups whose conditions can be read from
// the block, and stops at the first that needs an event of its own. Here quest 30 carries it from
// label 1 past 3 and 5 to 7.
TEST_F(StoryWorld, OneEventCarriesALineThroughGroupsThatAlreadyHold) {
    Story s;
    s.Command(0, 0, 16);
    s.Condition(0, 1, 6, 30).Command(0, 2, 1, 5);   // quest 30 accepted: scenario 5 -> 1
    s.Condition(0, 3, 0, 40).Command(0, 4, 17, 12); // scenario 40 cleared (a state)
    s.Condition(0, 5, 1, 300).Command(0, 6, 3, 5);  // play flag 300 (a state)
    s.Condition(0, 7, 5, 30).Command(0, 8, 16);     // quest 30 result: needs an event
    LoadStory(s);
    Block().scenarioStates[40] = 3;
    // Play flags are packed 32 to a word: flag 300 is bit 12 of word 9.
    Block().playRecord.words4976[300 / 32] |= 1u << (300 % 32);
    ASSERT_TRUE(Mgr().StartLine(0));
    Mgr().PostQuestAccepted(31);
    EXPECT_EQ(Slot(0).value, 1);
    Mgr().PostQuestAccepted(30);
    EXPECT_EQ(Slot(0).value, 7);
    // The command at label 2 set this state to 1 and the one at label 6 then set it to 3, so both
    // ran, in label order.
    EXPECT_EQ(Block().scenarioStates[5], 3);
    EXPECT_EQ(Block().descriptionIndex, 12u);
    // Quest results reach the line through the save data's hook.
    EXPECT_TRUE(NotifyQuestCompleted(30));
    EXPECT_TRUE(Mgr().IsLineFinished(0));
}

// Writing a state straight into the block moves no line; the group is looked at again only when an
// event arrives. The after-battle event matches neither condition here, but it is enough to make
// the line notice both cleared scenarios.
TEST_F(StoryWorld, StateConditionsPassOnTheNextEventOfAnyKind) {
    Story s;
    s.Command(0, 0, 16).Condition(0, 1, 0, 50, kAll).Condition(0, 2, 0, 51).Command(0, 3, 17, 4).Condition(0, 4, 4, 1);
    LoadStory(s);
    ASSERT_TRUE(Mgr().StartLine(0));
    Block().scenarioStates[50] = 3;
    Block().scenarioStates[51] = 3;
    Mgr().PostAfterBattle();
    EXPECT_EQ(Slot(0).value, 4);
    EXPECT_EQ(Block().descriptionIndex, 4u);
}

TEST_F(StoryWorld, EventEntryPointsCheckTheirScenarioRowsAndRanges) {
    Story s;
    // Each group waits for a different entry point, so the label shows which call was accepted: a
    // failed scenario 61 leads to 4, battle 62 to 6, battle 68 to 8, the after-battle event to 10,
    // and play flag 511 to the end.
    s.Command(0, 0, 16).Condition(0, 1, 0, 60, kAny).Condition(0, 2, 3, 61).Command(0, 3, 16).Condition(0, 4, 2, 62);
    s.Command(0, 5, 16).Condition(0, 6, 2, 68).Command(0, 7, 16).Condition(0, 8, 7, -1).Command(0, 9, 16).Condition(0, 10, 1, 511);
    LoadStory(s);
    // The second argument is the scenario's type; 0 marks a scene without combat.
    SetScenarioRow(62, 0);
    SetScenarioRow(68, 0);
    SetScenarioRow(69, 0);
    ASSERT_TRUE(Mgr().StartLine(0));
    Mgr().SetScenarioResult(69, true); // a non-combat scene: refused
    EXPECT_EQ(Block().scenarioStates[69], 0);
    Mgr().SetScenarioResult(200, true); // no row: refused
    EXPECT_EQ(Block().scenarioStates[200], 0);
    Mgr().SetScenarioResult(61, false);
    // A failed result is stored as state 2. The group at label 1 accepts any of its conditions, so
    // this alone advances the line though scenario 60 was never cleared.
    EXPECT_EQ(Block().scenarioStates[61], 2);
    EXPECT_EQ(Slot(0).value, 4);
    Mgr().PostBattleFinished(62); // type 0 and not 68: refused
    EXPECT_EQ(Slot(0).value, 4);
    SetScenarioRow(62, 1);
    Mgr().PostBattleFinished(62);
    EXPECT_EQ(Slot(0).value, 6);
    Mgr().PostBattleFinished(68); // type 0 but scenario 68 counts
    EXPECT_EQ(Slot(0).value, 8);
    Mgr().PostAfterBattle();
    EXPECT_EQ(Slot(0).value, 10);
    // Flags run from 0 to 511, so 512 must neither be stored nor wake the waiting line.
    Mgr().SetPlayFlag(512);
    EXPECT_EQ(Slot(0).value, 10);
    Mgr().SetPlayFlag(511);
    EXPECT_TRUE(IsStoryPlayFlagSet(511));
    EXPECT_TRUE(Mgr().IsLineFinished(0));
    // Popping hands back a finished line once; with none left the answer is -1.
    EXPECT_EQ(Mgr().PopFinishedLine(), 0);
    EXPECT_EQ(Mgr().PopFinishedLine(), -1);
}

// With no current block the entry points do nothing and the queries give their "none" answers. The
// table does hold a kind-4 condition at label 1, so the -1 from FindConditionLabel comes from the
// absent block and not from an absent row.
TEST_F(StoryWorld, NothingHappensWithoutGameData) {
    Story s;
    s.Command(0, 0, 17, 5).Condition(0, 1, 4, 1);
    LoadStory(s);
    SetCurrentGameData(nullptr);
    EXPECT_FALSE(Mgr().StartLine(0));
    Mgr().PostScriptEvent(1);
    Mgr().SetPlayFlag(3);
    EXPECT_EQ(Mgr().GetPendingScenario(), kStoryNoScenario);
    EXPECT_EQ(Mgr().PopFinishedLine(), -1);
    EXPECT_EQ(Mgr().FindConditionLabel(0, 4, -1), -1);
    SetCurrentGameData(m_block.get());
    EXPECT_EQ(Block().descriptionIndex, 0u);
}

// --- commands ---

struct StoryCommandCase {
    const char* name;
    std::int16_t type, p1, p2;
    std::function<bool(CGameSaveData&)> changed; // what the row must have done
};

// Every command type on a new game's block; a row out of its range must leave the
// whole block as it was.
TEST_F(StoryWorld, CommandRowsChangeTheirFieldsAndOutOfRangeRowsNothing) {
    const auto bagHas = [](CGameSaveData& b, std::int32_t id) { return b.importantBag.FindItemIndex(id) >= 0; };
    const StoryCommandCase changing[] = {
        {"0: scenario state 0", 0, 7, 0, [](CGameSaveData& b) { return b.scenarioStates[7] == 0; }},
        {"2: scenario state 2", 2, 7, 0, [](CGameSaveData& b) { return b.scenarioStates[7] == 2; }},
        {"3: scenario state 3", 3, 99, 0, [](CGameSaveData& b) { return b.scenarioStates[99] == 3; }},
        {"7: progress byte", 7, 9, 0, [](CGameSaveData& b) { return b.headBytes6196[1] == 9; }},
        {"11: counter + 1", 11, 0, 0, [](CGameSaveData& b) { return b.descriptionIndex == 1; }},
        {"12: byte 6201", 12, 0, 0, [](CGameSaveData& b) { return b.headBytes6196[5] == 1; }},
        {"13: gauge level", 13, 3, 0, [](CGameSaveData& b) { return b.headBytes6196[0] == 3; }},
        {"14: quest 20 available", 14, 20, 0, [](CGameSaveData& b) { return b.questStates[20] == 1; }},
        {"14: quest 120 available", 14, 120, 0, [](CGameSaveData& b) { return b.questStatesHigh[20] == 1; }},
        {"15: mail 199", 15, 199, 0, [](CGameSaveData& b) { return b.mailBox.entries[b.mailBox.GetCount() - 1].mailId == 199; }},
        {"17: counter 99", 17, 99, 0, [](CGameSaveData& b) { return b.descriptionIndex == 99; }},
        {"18: item 4 to the second bag", 18, 4, 0, [=](CGameSaveData& b) { return bagHas(b, 4) && b.worldProgress.items[0].id == 4 && b.worldProgress.items[0].kind == 3; }},
        {"19: gauge level from 13", 19, 13, -1, [](CGameSaveData& b) { return b.headBytes6196[0] == 3; }},
        {"20: music 239", 20, 239, 0, [](CGameSaveData& b) { return b.locationValue == 239; }},
        {"21: byte 6202", 21, 12, 0, [](CGameSaveData& b) { return b.headBytes6196[6] == 12; }},
        {"22: byte 6220", 22, 2, 0, [](CGameSaveData& b) { return b.bytes6220[0] == 2; }},
    };
    // Most of these sit just outside an accepted range, such as counter 100 against 99 or music
    // 240 against 239, so a limit moved by one shows up here or in the table above.
    const StoryCommandCase refused[] = {
        {"0: scenario 500", 0, 500, 0, nullptr},
        {"1: negative scenario", 1, -1, 0, nullptr},
        {"3: scenario without a row", 3, 150, 0, nullptr},
        {"4: character 100", 4, 100, 0, nullptr},
        {"7: negative progress", 7, -3, 0, nullptr},
        {"8: character -1", 8, -1, 0, nullptr},
        {"9: character 998", 9, 998, 0, nullptr},
        {"14: quest 150", 14, 150, 0, nullptr},
        {"14: negative quest", 14, -2, 0, nullptr},
        {"15: mail 200", 15, 200, 0, nullptr},
        {"15: negative mail", 15, -1, 0, nullptr},
        {"16: nothing", 16, 1, 1, nullptr},
        {"17: counter 100", 17, 100, 0, nullptr},
        {"18: item 150", 18, 150, 0, nullptr},
        {"18: item of the first bag", 18, 12, 0, nullptr},
        {"18: negative item", 18, -5, 0, nullptr},
        {"19: no text, parameter 15", 19, 15, -1, nullptr},
        {"20: music 240", 20, 240, 0, nullptr},
        {"20: negative music", 20, -1, 0, nullptr},
        {"21: byte 6202 13", 21, 13, 0, nullptr},
        {"22: byte 6220 3", 22, 3, 0, nullptr},
        {"23: unknown type", 23, 1, 1, nullptr},
    };
    // Serializing before and after the row compares every stored field at once, so a stray write
    // is caught without naming the field it hit.
    std::vector<std::uint8_t> before(CGameSaveData::kStoredSize), after(CGameSaveData::kStoredSize);
    const auto image = [&](std::vector<std::uint8_t>& out) {
        CArchive ar;
        ar.Open(ArchiveMode::Write, static_cast<std::uint32_t>(out.size()), out.data());
        Block().Serialize(ar);
    };
    for (const StoryCommandCase& c : changing) {
        SCOPED_TRACE(c.name);
        Block().Reset();
        Block().importantBag.ResetBag(CBagSaveData::kImportant);
        // State 1 differs from the 0, 2 and 3 that the scenario commands write, so each of them
        // has something visible to change.
        Block().scenarioStates[7] = 1;
        CStoryStep row{};
        row.group = 0;
        row.triggerKind = -1;
        row.commandKind = c.type;
        row.commandArguments[0] = c.p1;
        row.commandArguments[1] = c.p2;
        // A follow-up of -1 means the row touches no story flag.
        row.followUp = -1;
        EXPECT_TRUE(Mgr().Thread(0).RunCommandRow(Mgr(), row));
        EXPECT_TRUE(c.changed(Block()));
    }
    for (const StoryCommandCase& c : refused) {
        SCOPED_TRACE(c.name);
        Block().Reset();
        Block().importantBag.ResetBag(CBagSaveData::kImportant);
        image(before);
        CStoryStep row{};
        row.triggerKind = -1;
        row.commandKind = c.type;
        row.commandArguments[0] = c.p1;
        row.commandArguments[1] = c.p2;
        row.followUp = 255; // beyond the 255 story flags: ignored as well
        row.followUpArgument = 1;
        // A refused row still returns true: the result does not tell whether the command took
        // effect, and the line carries on past it.
        EXPECT_TRUE(Mgr().Thread(0).RunCommandRow(Mgr(), row));
        image(after);
        EXPECT_TRUE(before == after);
        EXPECT_EQ(Mgr().Thread(0).pendingScenario, -1);
    }
}

// Parameter 999 is no index but stands for the protagonist the player did not choose, here family
// id 11. Command 9 gives that character the chosen one's experience, 4321, and command 4 adds them
// to the party; repeating it must not add a second member.
TEST_F(StoryWorld, CharacterCommandsReachTheFamilyAndTheProtagonistNotChosen) {
    CGameSaveData& b = Block();
    const std::int32_t other = FamilyIdToCharacterIndex(11);
    const std::int32_t chosen = FamilyIdToCharacterIndex(0);
    ASSERT_GE(other, 0);
    ASSERT_GE(chosen, 0);
    b.characters[chosen].experience = 4321;
    CStoryStep row{};
    row.triggerKind = -1;
    row.followUp = -1;
    row.commandKind = 9;
    row.commandArguments[0] = 999;
    Mgr().Thread(0).RunCommandRow(Mgr(), row);
    EXPECT_EQ(b.characters[other].experience, 4321u);
    row.commandKind = 4;
    Mgr().Thread(0).RunCommandRow(Mgr(), row);
    EXPECT_TRUE(b.party.HasCharacter(other));
    const std::int32_t members = b.party.CountMembers();
    Mgr().Thread(0).RunCommandRow(Mgr(), row); // already in the party
    EXPECT_EQ(b.party.CountMembers(), members);
    // A carried-over game keeps the joining character's own experience.
    b.carriedOver = 1;
    b.characters[other].experience = 7;
    row.commandKind = 9;
    Mgr().Thread(0).RunCommandRow(Mgr(), row);
    EXPECT_EQ(b.characters[other].experience, 7u);
}

TEST_F(StoryWorld, PendingScenarioNotificationsAndStoryFlags) {
    Story s;
    s.Command(0, 0, 5, 600, 1).Condition(0, 1, 4, 1); // 600: not a scenario the flow takes
    s.Command(1, 0, 5, 42, 1, 3, 1).Command(1, 1, 19, 20, 77).Condition(1, 2, 4, 1).Command(1, 3, 16, 0, 0, 3, 0);
    LoadStory(s);
    EXPECT_EQ(Mgr().GetPendingScenario(), kStoryNoScenario);
    ASSERT_TRUE(Mgr().StartLine(0));
    EXPECT_EQ(Mgr().GetPendingScenario(), kStoryNoScenario);
    EXPECT_EQ(Mgr().GetPendingScenarioFlag(), 0);
    ASSERT_TRUE(Mgr().StartLine(1));
    EXPECT_EQ(Mgr().GetPendingScenario(), 42u);
    EXPECT_EQ(Mgr().GetPendingScenarioFlag(), 1);
    EXPECT_TRUE(StoryFlag(3));
    EXPECT_TRUE(IsStoryFlagSet(3));
    ASSERT_EQ(Mgr().Notifications().GetCount(), 1u);
    // Appends 100 to 124 behind the 77 already queued. A full queue drops the newcomers and keeps
    // the oldest entries, which is why 77 and then 100 come out.
    for (std::int32_t i = 0; i < 25; ++i) Mgr().Notifications().Append(100 + i);
    EXPECT_EQ(Mgr().Notifications().GetCount(), CStoryNotifications::kCapacity);
    EXPECT_EQ(Mgr().Notifications().PopOldest(), 77);
    EXPECT_EQ(Mgr().Notifications().PopOldest(), 100);
    Mgr().ResetRuntime();
    EXPECT_EQ(Mgr().GetPendingScenario(), kStoryNoScenario);
    EXPECT_EQ(Mgr().Notifications().PopOldest(), CStoryNotifications::kEmpty);
    Mgr().PostScriptEvent(1); // line 1's consequence clears flag 3
    EXPECT_FALSE(StoryFlag(3));
}

// --- jumps ---

TEST_F(StoryWorld, APendingJumpMovesTheLineAndPassesOverScenarioRequests) {
    Story s;
    s.Command(0, 0, 16).Condition(0, 1, 4, 1).Command(0, 2, 6, 10);
    s.Condition(0, 3, 4, 2).Command(0, 4, 17, 50);
    s.Command(0, 10, 5, 30, 0).Command(0, 11, 17, 60).Condition(0, 12, 4, 3);
    LoadStory(s);
    ASSERT_TRUE(Mgr().StartLine(0));
    Mgr().PostScriptEvent(1);
    // The jump command at label 2 sends the line to label 10, past the group at 3 and its counter
    // value 50. Commands from there run up to the group at 12, except that the request for
    // scenario 30 is passed over.
    EXPECT_EQ(Slot(0).value, 12);
    EXPECT_EQ(Block().descriptionIndex, 60u);
    EXPECT_EQ(Mgr().GetPendingScenario(), kStoryNoScenario);
    EXPECT_EQ(Mgr().GetThread(0).forcedJump, 0);
    // -2 is the idle value; a label left here would move the line again on its next advance.
    EXPECT_EQ(Mgr().GetThread(0).pendingJumpLabel, -2);
}

// Two rows share label 2: one adds 1 to the counter, the other jumps back to the group at 1, which
// still holds. The counter thus tells the number of rounds, 100, after which the line is left
// waiting and active.
TEST_F(StoryWorld, AJumpBackToAGroupThatHoldsStopsAfterTheAdvanceLimit) {
    Story s;
    s.Command(0, 0, 16).Condition(0, 1, 0, 5).Command(0, 2, 11).Command(0, 2, 6, 1).Condition(0, 3, 4, 9);
    LoadStory(s);
    ASSERT_TRUE(Mgr().StartLine(0));
    Block().scenarioStates[5] = 3;
    Mgr().PostAfterBattle(); // would loop for ever
    EXPECT_EQ(Slot(0).value, 1);
    EXPECT_EQ(Block().descriptionIndex, 100u);
    EXPECT_TRUE(Mgr().IsLineActive(0));
}

// Jumping ahead has to leave the block as if the passed stretch had been played. From label 1 to
// 7, scenario 20 is marked cleared (3) and scenario 22 gets state 2, and the commands behind them
// run. The failure group at 3 is passed along with its command, so scenario 21 and byte 6201 stay
// 0.
TEST_F(StoryWorld, JumpToLabelRunsTheSkippedRowsAndMarksTheirScenarios) {
    Story s;
    s.Command(0, 0, 16).Condition(0, 1, 0, 20).Command(0, 2, 17, 11);
    s.Condition(0, 3, 3, 21).Command(0, 4, 12); // the failure branch: skipped
    s.Condition(0, 5, 2, 22).Command(0, 6, 21, 7);
    s.Condition(0, 7, 4, 1).Command(0, 8, 16);
    LoadStory(s);
    ASSERT_TRUE(Mgr().StartLine(0));
    // A parameter of -1 matches any parameter of that kind; otherwise both must match, as 22 and
    // 23 show.
    EXPECT_EQ(Mgr().FindConditionLabel(0, 4, -1), 7);
    EXPECT_EQ(Mgr().FindConditionLabel(0, 2, 22), 5);
    EXPECT_EQ(Mgr().FindConditionLabel(0, 2, 23), -1);
    EXPECT_EQ(Mgr().FindConditionLabel(1, 2, -1), -1);
    Mgr().JumpLine(0, 7);
    EXPECT_EQ(Slot(0).value, 7);
    EXPECT_EQ(Block().scenarioStates[20], 3);
    EXPECT_EQ(Block().scenarioStates[22], 2);
    EXPECT_EQ(Block().scenarioStates[21], 0);
    EXPECT_EQ(Block().headBytes6196[5], 0);
    EXPECT_EQ(Block().headBytes6196[6], 7);
    EXPECT_EQ(Block().descriptionIndex, 11u);
    Mgr().PostScriptEvent(1);
    EXPECT_TRUE(Mgr().IsLineFinished(0));
}

TEST_F(StoryWorld, AJumpDuringACombatScenarioWritesTheWorkingBlock) {
    Story s;
    s.Command(0, 0, 16).Condition(0, 1, 4, 1).Command(0, 2, 17, 33).Condition(0, 3, 4, 2);
    LoadStory(s);
    CSaveDataManager::Create();
    CSaveDataManager& saves = *CSaveDataManager::GetInstance();
    saves.Reset();
    ASSERT_TRUE(saves.LoadSlot(0, false));
    // The load works the slot's missing entries out again: line 0 starts with it.
    ASSERT_TRUE(GetCurrentGameData()->storyProgress[0].IsInUse());
    EXPECT_FALSE(Mgr().StartLine(0));
    CBattleEnv record;
    record.SetScenarioId(5);
    record.SetScenarioSetupWord(1);
    CBattleEnv::SetInstance(&record);
    saves.SetTemporaryGameData(true);
    ASSERT_EQ(GetCurrentGameData(), &saves.GetAlternate());
    // The alternate block is current at this moment, yet the jump must also reach the working
    // block, or the progress would be lost once the temporary data is dropped. Both end at label
    // 3, and the temporary mode stays on.
    Mgr().JumpLine(0, 3);
    EXPECT_TRUE(saves.IsTemporary());
    EXPECT_EQ(saves.GetWorking().storyProgress[0].value, 3);
    EXPECT_EQ(saves.GetWorking().descriptionIndex, 33u);
    EXPECT_EQ(GetCurrentGameData()->storyProgress[0].value, 3);
    saves.SetTemporaryGameData(false);
    // The record is a local variable, so the global pointer to it has to be cleared before the
    // test returns.
    CBattleEnv::SetInstance(nullptr);
    CSaveDataManager::Destroy();
    // The fixture's own block becomes current again, since the test had switched to the save
    // manager's blocks.
    SetCurrentGameData(m_block.get());
}

// --- finished lines and the saved slots ---

TEST_F(StoryWorld, PoppingAFinishedLineMovesTheLaterThreadsDown) {
    Story s;
    for (std::int16_t line = 9; line <= 12; ++line) s.Condition(line, 0, 4, line).Command(line, 1, 16);
    LoadStory(s);
    for (std::uint32_t line = 9; line <= 12; ++line) ASSERT_TRUE(Mgr().StartLine(line));
    Mgr().Thread(11).pendingScenario = 77;
    // Fills the last slot, which has no successor to be copied from when the others move down.
    Block().storyProgress[255] = {5, 3, 0, {1, 2, 3, 4}};
    Mgr().PostScriptEvent(10);
    ASSERT_TRUE(Mgr().IsLineFinished(10));
    EXPECT_EQ(Mgr().PopFinishedLine(), 10);
    EXPECT_EQ(Slot(10).ownIndex, 11);
    EXPECT_EQ(Mgr().GetThread(10).pendingScenario, 77);
    EXPECT_EQ(Slot(11).ownIndex, 12);
    EXPECT_EQ(Slot(255).ownIndex, 3);
    EXPECT_EQ(Slot(254).ownIndex, 3); // slot 255 was copied down and kept
    EXPECT_FALSE(Mgr().IsLineActive(10));
    EXPECT_TRUE(Mgr().IsLineActive(12));
}

// A scripted play stored and read back through the block's own stream continues as
// the original does.
TEST_F(StoryWorld, SlotsSurviveTheSaveStreamAndPlayOnIdentically) {
    Story s;
    s.Command(0, 0, 14, 3).Condition(0, 1, 6, 3).Command(0, 2, 5, 8, 1).Condition(0, 3, 0, 8).Command(0, 4, 6, 9);
    s.Condition(0, 5, 5, 3).Command(0, 6, 16).Command(0, 9, 17, 9).Condition(0, 10, 4, 4).Command(0, 11, 15, 3);
    s.Command(1, 0, 16).Condition(1, 1, 1, 7).Command(1, 2, 20, 17);
    LoadStory(s);
    ASSERT_TRUE(Mgr().StartLine(0));
    ASSERT_TRUE(Mgr().StartLine(1));
    ASSERT_TRUE(NotifyQuestAccepted(3));
    EXPECT_EQ(Mgr().GetPendingScenario(), 8u);
    Mgr().SetScenarioResult(8, true);
    Mgr().JumpLine(1, 1);

    std::vector<std::uint8_t> stored(CGameSaveData::kStoredSize);
    CArchive out;
    out.Open(ArchiveMode::Write, static_cast<std::uint32_t>(stored.size()), stored.data());
    Block().Serialize(out);
    ASSERT_FALSE(out.HasError());
    auto reloaded = std::make_unique<CGameSaveData>();
    reloaded->Reset();
    CArchive in;
    in.Open(ArchiveMode::Read, static_cast<std::uint32_t>(stored.size()), stored.data());
    reloaded->Serialize(in);
    ASSERT_FALSE(in.HasError());
    for (std::uint32_t i = 0; i < 256; ++i) {
        EXPECT_EQ(reloaded->storyProgress[i].value, Slot(i).value);
        EXPECT_EQ(reloaded->storyProgress[i].ownIndex, Slot(i).ownIndex);
        EXPECT_EQ(reloaded->storyProgress[i].byte3, Slot(i).byte3);
    }

    // Plays the same events on whichever block is current and returns its stored image. The
    // runtime is reset first because it is not part of the stream: a leftover thread state would
    // give the first run something the reloaded block cannot have.
    const auto playOn = [&] {
        Mgr().ResetRuntime();
        Mgr().PostQuestResult(3);
        Mgr().PostScriptEvent(4);
        Mgr().SetPlayFlag(7);
        std::vector<std::uint8_t> image(CGameSaveData::kStoredSize);
        CArchive ar;
        ar.Open(ArchiveMode::Write, static_cast<std::uint32_t>(image.size()), image.data());
        GetCurrentGameData()->Serialize(ar);
        return image;
    };
    const std::vector<std::uint8_t> original = playOn();
    // The reloaded block was read before the first run, so both runs set out from the same stored
    // state.
    SetCurrentGameData(reloaded.get());
    const std::vector<std::uint8_t> again = playOn();
    SetCurrentGameData(m_block.get());
    EXPECT_TRUE(original == again);
    EXPECT_TRUE(Mgr().IsLineFinished(0));
    EXPECT_EQ(Block().locationValue, 17);
    EXPECT_EQ(Block().mailBox.entries[Block().mailBox.GetCount() - 1].mailId, 3);
}

} // namespace
