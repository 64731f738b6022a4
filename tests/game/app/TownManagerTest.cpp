/*
 * Checks the town manager from the outside: rows go into the trigger, condition and action tables,
 * an Evaluate or HasEvent call runs, and the texts in the recorder show which services were
 * reached and in what order. A trigger runs when its story slot's label lies in its window and its
 * condition set holds, and its action set then does the work. The save block, the recorder and the
 * installed CBattleEnv are shared with the manager, so tests change them directly between
 * evaluations and clear the recorded calls before each new expectation.
 */
#include "TownWorld.h"

#include "game/battle/BattleEnv.h"
#include "game/data/CharacterIndex.h"
#include "game/main/TrophyManager.h"
#include "game/ui/UIPlayLog.h"

#include <functional>

namespace {

// --- trigger windows and modes ---

struct TownWindowCase {
    const char* name;
    // The window is half open: a label runs the trigger when lowest <= label < limit, so 5 to 9
    // takes 5 but not 9, and 5 to 5 takes nothing.
    std::int16_t lowest, limit;
    // Compared without sign. 0x8001 is 32769 and lies past the limit 32767; read as signed it
    // would be -32767 and fall inside the window from -32768.
    std::uint16_t label;
    std::int8_t line; // -1: a cleared, inactive slot
    bool runs;
};

TEST_F(TownWorld, TriggersRunWhileTheirSlotLabelLiesInTheWindow) {
    const TownWindowCase cases[] = {
        {"empty window", 5, 5, 5, 0, false},
        {"label at the lowest", 5, 9, 5, 0, true},
        {"label at the limit", 5, 9, 9, 0, false},
        {"line run out", 0, 0x7FFF, 0xFFFF, 0, false},
        {"inactive slot at label 0", 0, 1, 0, -1, true},
        {"active line at label 0", 0, 1, 0, 3, true},
        {"label above 32767 read unsigned", -32768, 32767, 0x8001, 0, false},
    };
    // Kind 19 holds whatever its operands are, so the window alone decides each case. Action kind
    // 7 leaves a visible trace, "notice 55 0".
    Condition(0, 19);
    Action(0, 7, 55);
    for (const TownWindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case's trigger the id 0, so the cases share one row instead of adding one
        // each.
        m_nextTrigger = 0;
        Trigger(4, c.lowest, c.limit, 0, 0);
        SetSlotLabel(4, c.label, c.line);
        Rec().calls.clear();
        EXPECT_EQ(Town().EvaluateMode(0), c.runs);
        EXPECT_EQ(Rec().Called("notice 55 0"), c.runs);
        // The no-event flag is the reverse of the answer here, and the mode is back at -1 after
        // the call whether or not a trigger ran.
        EXPECT_EQ(Town().GetNoEvent(), c.runs ? 0 : 1);
        EXPECT_EQ(Town().GetMode(), -1);
    }
}

TEST_F(TownWorld, CollectingModesRunOneTriggerPerSlotAndAnswerFalse) {
    // Two triggers share slot 2 and one has slot 3, and each has its own action set, so the notice
    // number tells which trigger ran.
    Trigger(2, 0, 10, 0, 1);
    Trigger(2, 0, 10, 0, 2);
    Trigger(3, 0, 10, 0, 3);
    Condition(0, 19);
    Action(1, 7, 1);
    Action(2, 7, 2);
    Action(3, 7, 3);
    // Slot 2 is used up by its first trigger, so notice 2 is missing. The answer is false and the
    // no-event flag is 1 although two action sets ran, so callers can't tell from them that
    // something happened.
    EXPECT_FALSE(Town().EvaluateArea(0));
    EXPECT_EQ(Rec().calls, (std::vector<std::string>{"notice 1 0", "notice 3 0"}));
    EXPECT_EQ(Town().GetNoEvent(), 1);
    EXPECT_EQ(Town().GetQuiet(), 0); // reset with the context

    Rec().calls.clear();
    EXPECT_TRUE(Town().EvaluateMode(0)); // not collecting: the first trigger ends it
    EXPECT_EQ(Rec().calls, (std::vector<std::string>{"notice 1 0"}));
    Rec().calls.clear();
    // Collect-all lifts the limit of one trigger per slot, which gives three notices instead of
    // two. It lasts for one evaluation and reads 0 afterwards.
    Town().SetCollectAll(1);
    EXPECT_TRUE(Town().EvaluateMode(0));
    EXPECT_EQ(Rec().calls.size(), 3u);
    EXPECT_EQ(Town().GetCollectAll(), 0);

    // Mode 4 collects all only in scenario 68.
    CBattleEnv record;
    record.SetScenarioId(68);
    record.SetScenarioSetupWord(1);
    // The record stays owned by the test and is used through this pointer, so it must outlive the
    // evaluations below.
    CBattleEnv::SetInstance(&record);
    Rec().calls.clear();
    EXPECT_FALSE(Town().EvaluateMode(4));
    // Two calls from three triggers: the limit of one per slot holds here as it does for an area.
    EXPECT_EQ(Rec().calls.size(), 2u);
    Rec().calls.clear();
    EXPECT_FALSE(Town().EvaluatePerLine());
    EXPECT_EQ(Rec().calls.size(), 2u);
    // Quiet areas run the placing actions but no notices.
    Rec().calls.clear();
    EXPECT_FALSE(Town().EvaluateArea(1));
    EXPECT_TRUE(Rec().calls.empty());
}

TEST_F(TownWorld, AnEmptyTriggerTableAndMissingSetsAnswerNoEvent) {
    EXPECT_FALSE(Town().EvaluateMode(0));
    EXPECT_EQ(Town().GetNoEvent(), 1);
    // This row and the slot 300 row both name action set 0, so a wrong run of either would show up
    // as notice 9. The true answer comes from the row between them, since a trigger that holds
    // counts as an event even when it has no actions.
    Trigger(0, 0, 10, -1, 0);  // condition set -1 never holds
    Trigger(0, 0, 10, 7, -1);  // no condition rows of set 7: holds; action set -1: nothing
    Trigger(300, 0, 10, 7, 0); // story slot outside 0..255
    Action(0, 7, 9);
    EXPECT_TRUE(Town().EvaluateMode(0));
    EXPECT_TRUE(Rec().calls.empty());
    // The tables are unchanged, so the false answer comes from the lack of game data alone.
    SetCurrentGameData(nullptr);
    EXPECT_FALSE(Town().EvaluateMode(0));
    SetCurrentGameData(m_block.get());
}

TEST_F(TownWorld, HasEventInModeRunsNoActionAndLeavesTheModeIdle) {
    Trigger(0, 0, 10, 0, 0);
    Condition(0, 0, -1, 4); // no battle setting (-1) and mode 4
    Action(0, 7, 1);
    // The condition compares its b with the mode being asked about, so one row answers false for
    // modes 0 and 2 and true for 4. The action set would give a notice, which makes the empty call
    // list proof that only conditions were read.
    EXPECT_FALSE(Town().HasEventInMode0());
    EXPECT_EQ(Town().GetMode(), -1);
    EXPECT_TRUE(Town().HasEventInMode4());
    EXPECT_EQ(Town().GetMode(), -1);
    EXPECT_FALSE(Town().HasEventInMode2());
    EXPECT_TRUE(Rec().calls.empty());
}

// --- conditions ---

struct TownConditionCase {
    const char* name;
    // The kind picks the test to make; a and b are its operands, and for several kinds b is the
    // value that the looked-up state must equal.
    std::int16_t kind, a, b;
    // Runs after the row is in place and just before the set is evaluated. Null leaves the cleared
    // state as it is.
    std::function<void(TownWorld&, CTownManager&, CGameSaveData&, TownRecorder&)> setup;
    bool holds;
};

class TownConditions : public TownWorld {
public:
    // Evaluates one condition row from a clean start, so that the order of the cases doesn't
    // matter.
    void Run(const TownConditionCase& c) {
        SCOPED_TRACE(c.name);
        // A new manager drops the partner, mode, talk route and choice that an earlier case may
        // have set.
        CTownManager::Destroy();
        CTownManager::Create();
        Block().Reset();
        Rec().Clear();
        CBattleEnv::SetInstance(nullptr);
        // With the table emptied and the ids restarted, set 0 holds this case's row and no other.
        CAllTownConditionData::GetInstance()->Clear();
        m_nextCondition = 0;
        Condition(0, c.kind, c.a, c.b);
        if (c.setup) c.setup(*this, Town(), Block(), Rec());
        EXPECT_EQ(Town().EvaluateConditionSet(0), c.holds);
    }
    // A member, because the setup closures install its address and the evaluation comes after they
    // have returned.
    CBattleEnv record;
};

TEST_F(TownConditions, EveryKindAnswersFromItsState) {
    // The inner closure copies the family, since it is called long after this function's parameter
    // is gone.
    const auto partner = [](std::int32_t family) {
        return [=](TownWorld&, CTownManager& t, CGameSaveData&, TownRecorder& r) { t.SetPartner(r.AddUnit(family)); };
    };
    const auto withRecord = [this](std::uint32_t id, std::uint32_t second) {
        return [this, id, second](TownWorld&, CTownManager&, CGameSaveData&, TownRecorder&) {
            record.SetScenarioId(id);
            // The setup is read, changed in one field and written back, so its other fields keep
            // their values. Kind 15 compares a with entryMode and asks b for the outcome: with 3
            // against 3, b 1 holds and b 0 doesn't.
            S_BATTLE_SCENARIO_SETUP setup = record.GetSetup();
            setup.entryMode = second;
            record.SetScenarioSetupUnchecked(setup);
            record.SetScenarioSetupWord(1);
            CBattleEnv::SetInstance(&record);
        };
    };
    // The characters array goes by character index, not by family id, so family 7 has to be
    // converted first.
    const std::int32_t idx7 = FamilyIdToCharacterIndex(7);
    // Many rows sit on the edge of a range. Flag 1023 is bit 31 of word 31 (1023 / 32 = 31,
    // remainder 31), while 1024 and -5 lie outside and read as 0, so b 0 holds and b 1 fails.
    // Quest 120 is entry 20 of the high array, which starts at 100; quest 150 is past the end and
    // reads as -1. An npc slot out of range reads as no unit, which equals having no partner.
    const TownConditionCase cases[] = {
        {"0: no record is scenario -1", 0, -1, -1, nullptr, true},
        {"0: scenario and mode", 0, 30, 5, [&](TownWorld& w, CTownManager& t, CGameSaveData& b, TownRecorder& r) { withRecord(30, 0)(w, t, b, r); t.SetMode(5); }, true},
        {"0: other mode", 0, 30, 4, withRecord(30, 0), false},
        {"1: mode value clear", 1, 0, 0, nullptr, false},
        {"2: family 7 not joined", 2, 7, 0, [&](TownWorld&, CTownManager&, CGameSaveData& b, TownRecorder&) { b.characters[idx7].joined = 0; }, true},
        {"2: family 7 joined", 2, 7, 1, [&](TownWorld&, CTownManager&, CGameSaveData& b, TownRecorder&) { b.characters[idx7].joined = 1; }, true},
        {"2: family without a record", 2, 60, 0, nullptr, false},
        {"2: family 8, paragraph state 0", 2, 8, 2, [](TownWorld&, CTownManager&, CGameSaveData&, TownRecorder& r) { r.paragraphState = 0; }, true},
        {"2: family 8, bit 9", 2, 8, 2, [](TownWorld&, CTownManager&, CGameSaveData& b, TownRecorder&) { b.flagWords3428[0] = 1u << 9; }, true},
        {"2: family 9, state 0", 2, 9, 2, [](TownWorld&, CTownManager&, CGameSaveData&, TownRecorder& r) { r.paragraphState = 0; }, false},
        {"2: other b", 2, 7, 3, nullptr, false},
        {"3: partner family", 3, 12, 0, partner(12), true},
        {"3: no partner", 3, -1, 0, nullptr, true},
        {"4: any", 4, -1, 0, nullptr, true},
        {"4: slot out of range, no partner", 4, 100, 0, nullptr, true},
        {"4: partner in npc slot 5", 4, 5, 0, [](TownWorld&, CTownManager& t, CGameSaveData&, TownRecorder& r) { r.npcUnits[5] = r.AddUnit(3); t.SetPartner(r.npcUnits[5]); }, true},
        {"4: partner elsewhere", 4, 5, 0, partner(3), false},
        {"5: first protagonist", 5, 0, 0, nullptr, true},
        {"5: second protagonist", 5, 1, 0, [](TownWorld&, CTownManager&, CGameSaveData& b, TownRecorder&) { b.protagonistChoice = 1; }, true},
        {"6: route and choice", 6, 40, 1, [](TownWorld&, CTownManager& t, CGameSaveData&, TownRecorder&) { t.SetTalkRoute(40); t.SetChoice(1); }, true},
        {"7: script value -1", 7, -1, 0, nullptr, true},
        {"8: flag bit clear", 8, 1023, 0, nullptr, true},
        {"8: flag bit set", 8, 1023, 1, [](TownWorld&, CTownManager&, CGameSaveData& b, TownRecorder&) { b.words3460[31] = 1u << 31; }, true},
        {"8: bit out of range asks b 0", 8, 1024, 0, nullptr, true},
        {"8: negative bit asks b 0", 8, -5, 1, nullptr, false},
        {"9: partner is the other protagonist", 9, 0, 0, partner(11), true},
        {"9: partner is the chosen one", 9, 0, 0, partner(0), false},
        {"10: menu 3 without the snapshot bit", 10, 150, 0, nullptr, false},
        {"11: per-line flag clear", 11, 0, 0, nullptr, false},
        {"12: play log id", 12, 77, 0, [](TownWorld&, CTownManager&, CGameSaveData&, TownRecorder& r) { r.playLogId = 77; }, true},
        {"13: out of range holds", 13, 500, 0, nullptr, true},
        {"13: scenario state", 13, 9, 2, [](TownWorld&, CTownManager&, CGameSaveData& b, TownRecorder&) { b.scenarioStates[9] = 2; }, true},
        {"13: negative scenario", 13, -1, 0, nullptr, false},
        {"14: story flag 13", 14, 0, 0, [](TownWorld&, CTownManager&, CGameSaveData& b, TownRecorder&) { b.flagWords3388[0] = 1u << 13; }, true},
        {"14: story flag clear", 14, 0, 0, nullptr, false},
        {"15: no record", 15, 3, 1, nullptr, true},
        {"15: second id equal", 15, 3, 1, withRecord(10, 3), true},
        {"15: second id differs", 15, 3, 0, withRecord(10, 3), false},
        {"16: menu value not 6", 16, 4, 1, nullptr, false},
        {"17: quest status", 17, 120, 2, [](TownWorld&, CTownManager&, CGameSaveData& b, TownRecorder&) { b.questStatesHigh[20] = 2; }, true},
        {"17: quest out of range asks b -1", 17, 150, -1, nullptr, true},
        {"17: negative quest", 17, -1, 0, nullptr, false},
        {"18: talk mode", 18, -1, 0, nullptr, true},
        {"19: empty", 19, 5, 5, nullptr, true},
        {"-3: no function", -3, 0, 0, nullptr, true},
        {"25: no function", 25, 0, 0, nullptr, true},
    };
    for (const TownConditionCase& c : cases) Run(c);
}

TEST_F(TownWorld, MenuConditionsCompareWithTheSnapshots) {
    // Both triggers are open in either menu; their conditions separate them, because kind 10 needs
    // menu value 3 and kind 16 needs 6.
    Trigger(0, 0, 10, 0, 0);
    Trigger(0, 0, 10, 1, 1);
    Condition(0, 10, 150);
    Condition(1, 16, 40, 2);
    Action(0, 7, 10);
    Action(1, 7, 16);
    // The snapshot must come before the change, since kind 10 looks for a bit that is set now and
    // was clear then. Bit 150 is bit 22 of word 4.
    Town().TakeFlagSnapshot();
    Block().mailRead[150 / 32] |= 1u << (150 % 32); // newly set after the snapshot
    EXPECT_TRUE(Town().EvaluateMenu(3));
    EXPECT_EQ(Rec().calls, (std::vector<std::string>{"notice 10 0"}));
    // This snapshot already contains the bit, so nothing counts as new and menu 3 finds no event.
    Town().TakeFlagSnapshot();
    EXPECT_EQ(Town().GetFlagSnapshot(150), 1);
    EXPECT_FALSE(Town().EvaluateMenu(3)); // the snapshot was reset with the context
    Rec().calls.clear();
    Town().TakeQuestSnapshot();
    EXPECT_EQ(Town().GetQuestSnapshot(40), 0);
    // The status moves from 0 in the snapshot to 2, the value that the condition's b asks for.
    Block().questStates[40] = 2;
    EXPECT_TRUE(Town().EvaluateMenu(6));
    EXPECT_EQ(Rec().calls, (std::vector<std::string>{"notice 16 0"}));
}

// --- actions ---

TEST_F(TownWorld, ActionsReachTheirServicesAndFields) {
    CBattleEnv record;
    record.SetScenarioId(3);
    record.SetScenarioSetupWord(1);
    CBattleEnv::SetInstance(&record);
    // Condition set -2 has no rows and holds, unlike set -1, so the whole action set runs in one
    // evaluation.
    Trigger(0, 0, 10, -2, 0);
    // The recorder gives this height for any place, so it becomes the y of each unit created
    // below.
    Rec().fieldHeight = 2.5f;
    Action(0, 0, 2, 300);       // talk chain
    Action(0, 0, 4, 300);       // talk table 4: nothing
    Action(0, 1, 20, 1);        // gossip 20, variant 11
    Action(0, 1, 600, 0);       // gossip past 511: nothing
    Action(0, 2, 5, 10, 20, 5, 7, 3); // family 5 at (10, 2.5, 20), 225 degrees -> -135
    // Family 6 is known to the recorder, so the missing second create is due to the slot and not
    // to the family.
    Action(0, 2, 6, 0, 0, 0, 7, 0);   // slot 7 already placed in this evaluation
    Action(0, 4);
    Action(0, 5);
    Action(0, 6, 4, 8, 2, 0, 1); // the other protagonist (family 11 in slot 1), 90 degrees
    Action(0, 7, 12);
    // The recorded number is the unit's handle, not its npc slot: slot 7 holds unit 0 and the
    // protagonist is unit 1.
    Action(0, 8, 7, 99);    // route target of the unit in slot 7
    Action(0, 10, 44);      // route target of the other protagonist
    Action(0, 11, 7, 3);    // slot 7 moves up by 3
    // Has to stand before the action for marker 6, whose guard reads this same bit.
    Action(0, 12, 1023);
    Action(0, 12, 1024);    // past the set: nothing
    Action(0, 9, 5, 1, -1); // marker 5 shown and saved
    Action(0, 9, 6, 1, 1023); // guarded by a set flag bit: stays hidden
    Action(0, 9, 0, 1, -1); // the chosen protagonist's own marker: nothing
    Action(0, 9, 100, 1, -1); // past the 100-bit set: nothing
    Action(0, 13, 1, -1);   // the other protagonist's marker 1
    Action(0, 3, 3, -1, 5); // category 3, no talk
    Action(0, 14);
    ASSERT_TRUE(Town().EvaluateMode(2));
    // The order is that of the rows. Actions marked as doing nothing must leave no entry, so an
    // extra text fails the test as much as a missing one.
    const std::vector<std::string> expected = {
        "talkchain 2 300", "gossip 20 1011", "create 5 -135", "npc 7 0", "create 11 90", "npc 1 1",
        "notice 12 0",     "route 0 99",      "route 1 44",    "show 5 0", "show 1 0",
    };
    EXPECT_EQ(Rec().calls, expected);
    ASSERT_EQ(Rec().units.size(), 2u);
    EXPECT_FLOAT_EQ(Rec().units[0].position[0], 10.0f);
    EXPECT_FLOAT_EQ(Rec().units[0].position[1], 2.5f + 3.0f);
    EXPECT_FLOAT_EQ(Rec().units[0].position[2], 20.0f);
    EXPECT_EQ(Rec().units[0].idleMotion, -1); // combat scenario: no villager motion
    EXPECT_EQ(record.GetFlags(), 0x30u);
    EXPECT_TRUE((Block().words3460[31] >> 31 & 1u) != 0);
    // Bits 5 and 1 are the markers that were shown; 6, 0 and 100 left no bit.
    EXPECT_EQ(Block().words6204[0], (1u << 5) | (1u << 1));
    EXPECT_EQ(Town().GetTalkCategory(), 3);
    EXPECT_EQ(Town().GetTalkResult(), 0);
    EXPECT_EQ(Town().GetSpecialAngle(0), 0);
    Rec().calls.clear();
    // Replays the saved bits in ascending order, so marker 1 comes before 5 although 5 was shown
    // first.
    Town().ApplySavedObjectFlags();
    EXPECT_EQ(Rec().calls, (std::vector<std::string>{"show 1 0", "show 5 0"}));
}

TEST_F(TownWorld, ModeFourSkipsGossipAlreadyFlaggedInANonCombatScene) {
    Trigger(0, 0, 10, -2, 0);
    Action(0, 1, 30, 0);
    // Gossip 30 is bit 30 of word 0.
    Block().playRecord.words4976[0] |= 1u << 30;
    CBattleEnv record;
    record.SetScenarioId(129);
    record.SetScenarioSetupWord(0);
    CBattleEnv::SetInstance(&record);
    // Mode 4 answers false with or without gossip here, so only the recorded calls tell the two
    // cases apart.
    EXPECT_FALSE(Town().EvaluateMode(4));
    EXPECT_TRUE(Rec().calls.empty());
    // Changing the installed record is enough. With setup word 1 the flag no longer holds the
    // gossip back, though its bit is still set.
    record.SetScenarioSetupWord(1);
    EXPECT_FALSE(Town().EvaluateMode(4));
    EXPECT_EQ(Rec().calls, (std::vector<std::string>{"gossip 30 10"}));
}

// --- gossip collection ---

TEST_F(TownWorld, GossipEventsAreCollectedOnceUpToTheListsEnd) {
    fixtures::StoryTableBuilder s;
    s.Condition(0, 0, 4, 1).Command(0, 1, 16).Condition(0, 5, 0, 12).Command(0, 6, 16);
    LoadStory(s);
    ASSERT_TRUE(Mgr().StartLine(0)); // waits at label 0; its next kind-0 condition is at label 5
    Trigger(0, 5, 6, -1, 0);  // lowest 5 <= next 5 and limit 6 > 0: collected
    Trigger(0, 6, 9, -1, 1);  // lowest above the next condition: not collected
    Trigger(0, 0, 5, -1, 2);  // repeats are dropped
    Action(0, 1, 100);
    // A notice sits between two gossip actions to show that other kinds are passed over without
    // ending the set.
    Action(0, 7, 101);
    Action(0, 1, 102);
    Action(1, 1, 200);
    Action(2, 1, 102);
    Action(2, 1, 103);
    // The list comes in with one entry, 7, and new ids go after it: 7, 100, 102, 103. The repeated
    // 102 of set 2 is dropped.
    std::int32_t out[CTownManager::kGossipCapacity] = {7};
    std::uint32_t count = 1;
    Town().CollectGossipEvents(out, &count);
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(out[1], 100);
    EXPECT_EQ(out[2], 102);
    EXPECT_EQ(out[3], 103);
    // One place is left, and the filler ids from 1000 up match no gossip id. So 100 takes the last
    // place, and 102 and 103 are dropped without writing past the array.
    count = CTownManager::kGossipCapacity - 1;
    for (std::uint32_t i = 0; i < count; ++i) out[i] = 1000 + static_cast<std::int32_t>(i);
    Town().CollectGossipEvents(out, &count);
    EXPECT_EQ(count, CTownManager::kGossipCapacity);
    EXPECT_EQ(out[count - 1], 100);
}

} // namespace

// Calls the real function instead of the recorder's playLogId, which the condition tests use.
TEST_F(TownWorld, ThePlayLogIdAnInstallerGivesIsTheNextBattle) {
    EXPECT_EQ(GetTownPlayLogId(), -1) << "no play log";
    CUIPlayLog* log = CUIPlayLog::Create();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(GetTownPlayLogId(), -1) << "a new play log names no battle";
    log->nextBattleId = 77;
    EXPECT_EQ(GetTownPlayLogId(), 77);
    // The log is a singleton, so it is removed here to keep it out of later tests.
    CUIPlayLog::Destroy();
}
