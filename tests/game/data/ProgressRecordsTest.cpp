// Progress records: scenario and quest states, marks, quest slots and their requirement
// counters, the mailbox and the last-battle record.
#include "game/data/BattleFixData.h"
#include "game/data/BattleTally.h"
#include "game/data/GameSaveData.h"
#include "game/data/ItemFixData.h"
#include "game/data/QuestFixData.h"
#include "game/data/RewardItem.h"
#include "game/data/StoryAdvanceHooks.h"

#include "SaveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using savetest::SaveWorld;

// The second argument of each record decides the rule. Types 4 and 7 refuse a lower state, so 100
// keeps 3 when 0 is set, and 101 goes from 2 to 3 but not to 1. Scenario 260 is type 4 as well,
// yet falls to 0 because its id lies in 250 to 399. Type 1 and ids without a record may fall
// freely.
TEST(ProgressRecords, ScenarioStatesOnlyRiseForDungeonsOutside250To399) {
    SaveWorld world;
    CGameSaveData& b = world.Block();
    world.Put(savetest::Scenario(100, 4));
    world.Put(savetest::Scenario(260, 4));
    world.Put(savetest::Scenario(101, 7));
    world.Put(savetest::Scenario(102, 1));
    struct Case {
        std::int32_t id;
        std::uint8_t stored;
        std::uint32_t state;
        std::int32_t after;
    };
    const Case cases[] = {
        {260, 3, 0, 0}, {100, 3, 0, 3}, {101, 2, 1, 2}, {101, 2, 3, 3}, {102, 3, 1, 1}, {103, 3, 0, 0}, // no record
        {102, 1, 4, 1},                                                                                  // state above 3
    };
    for (const Case& c : cases) {
        // The start state is written straight into the array, since the setter under test could
        // refuse it.
        b.scenarioStates[c.id] = c.stored;
        b.SetScenarioState(c.id, c.state);
        EXPECT_EQ(b.GetScenarioState(static_cast<std::uint32_t>(c.id)), c.after) << c.id << " " << c.state;
    }
    // Ids outside the table are ignored by the setter. Reading 500 gives -1, which cannot be
    // mistaken for state 0.
    b.SetScenarioState(500, 1);
    b.SetScenarioState(-1, 1);
    EXPECT_EQ(b.GetScenarioState(500), -1);

    // The mark keeps the highest value given, so the later 3 leaves the 5 in place.
    b.RaiseHighWater(5);
    b.RaiseHighWater(3);
    EXPECT_EQ(b.headBytes6196[1], 5);
}

TEST(ProgressRecords, SeenMarksClearTheirUnseenBits) {
    SaveWorld world;
    CGameSaveData& b = world.Block();
    b.scenarioUnseen[15] = 0xFFFFFFFFu;
    b.scenarioSeen[15] = 0x00010001u;
    b.marks10Unseen[0] = 0x3FF;
    b.marks10Seen[0] = 0x200;
    b.questUnseenHigh[1] = 0;
    b.questSeenHigh[1] = 0x1;   // quest 132 seen
    b.questUnseenHigh[0] = 0x4; // quest 102 unseen
    // Each unseen word loses the bits set in its seen word: 0x3FF without 0x200 is 0x1FF.
    b.ClearSeenMarks();
    EXPECT_EQ(b.scenarioUnseen[15], 0xFFFEFFFEu);
    EXPECT_EQ(b.marks10Unseen[0], 0x1FFu);
    // The first word covers quests 100 to 131 and fills completely. The second starts at 132 and
    // ends at 149, so it has 18 valid bits, 0x3FFFF. Bit 0 is dropped for the seen quest 132, and
    // the bits above 149 stay clear.
    b.MarkNewQuestsUnseen();
    EXPECT_EQ(b.questUnseenHigh[0], 0xFFFFFFFFu);
    EXPECT_EQ(b.questUnseenHigh[1], 0x3FFFEu); // quests 133..149; 132 was seen
}

// One row holds the requirement's kind and parameter, its count before the battle and the count
// expected after it.
struct KindCase {
    const char* what;
    std::uint8_t kind;
    std::int16_t parameter;
    std::int16_t current;
    std::int16_t after;
};

// The values are chosen so that one tally can serve each row of the table below. A rate is three
// floats, read as value, minimum and maximum.
SBattleTally HandTally() {
    SBattleTally t{};
    t.value0 = 9;
    t.value4 = 0;
    t.value8 = 10;
    t.rateA[0] = 0.75f; // (0.75 - 0.5) / (1.0 - 0.5) = 50 %
    t.rateA[1] = 0.5f;
    t.rateA[2] = 1.0f;
    t.rateB[0] = t.rateB[1] = t.rateB[2] = 1.0f; // no range: 0 %
    t.value36 = 0;
    t.value40 = 12;
    t.perMonster[3] = 7;
    // Read as a signed number this would be -1 and lower the count. The row for monster 199
    // expects saturation instead.
    t.perMonster[199] = 0xFFFFFFFFu;
    t.perSlot[1] = 5;
    t.flags[4] = 1;
    return t;
}

TEST(ProgressRecords, RequirementKindsCountTheTally) {
    SaveWorld world;
    // Counts are 16-bit, so additions stop at 32767. Kinds 0, 1, 9 and 10 add an amount from the
    // tally, such as 30000 + 12, while the kinds that test a condition add 1 when it holds. Kinds
    // 11 and 15 leave the count alone here.
    const KindCase cases[] = {
        {"defeats of monster 3", 0, 3, 0, 7},
        {"same, kind 1", 1, 3, 2, 9},
        {"huge count saturates", 0, 199, 5, 32767},
        {"near the top saturates", 1, 3, 32765, 32767},
        {"negative monster id reads nothing", 0, -1, 4, 4},
        {"monster id 200", 0, 200, 4, 4},
        {"kind 2 counts nothing", 2, 0, 1, 1},
        {"u32 at 8 not above p", 3, 10, 0, 1},
        {"u32 at 8 above p", 3, 9, 0, 0},
        {"u32 at 8 above a negative p", 3, -1, 0, 0},
        {"slot 2 empty", 4, 2, 0, 1},
        {"slot 1 counted", 4, 1, 0, 0},
        {"negative slot is no slot", 4, -1, 0, 1},
        {"u32 at 36 zero", 5, 0, 3, 4},
        {"rate 50 reaches 50", 6, 50, 0, 1},
        {"rate 50 short of 51", 6, 51, 0, 0},
        {"empty range rates 0", 7, 0, 0, 1},
        {"empty range short of 1", 7, 1, 0, 0},
        {"flag 4 set", 8, 4, 0, 1},
        {"flag 100 out of range", 8, 100, 0, 0},
        {"negative flag", 8, -1, 0, 0},
        {"slot count 1 added", 9, 1, 1, 6},
        {"negative slot adds nothing", 9, -1, 1, 1},
        {"u16 at 40 added", 10, 0, 30000, 30012},
        {"kind 11 only measures", 11, 3, 2, 2},
        {"kind 15", 15, 3, 2, 2},
        {"battle 9 without loss", 16, 9, 0, 1},
        {"another battle", 16, 8, 0, 0},
    };
    const SBattleTally tally = HandTally();
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.what);
        world.Put(savetest::Requirement(20, c.kind));
        // The fields are record id, parameter, needed amount and current count. Three are needed
        // in each row.
        CQuestProgress::Requirement r{20, c.parameter, 3, c.current, {}};
        const bool met = CountRequirement(r, tally);
        EXPECT_EQ(r.current, c.after);
        // The result compares the count with the need after the update. A requirement that already
        // stood at 4 is therefore met even if this battle adds nothing.
        EXPECT_EQ(met, c.after >= 3);
    }
    // Rates that are no number never reach a positive parameter.
    SBattleTally odd = tally;
    odd.rateA[0] = NAN;
    world.Put(savetest::Requirement(20, 6));
    CQuestProgress::Requirement r{20, 1, 1, 0, {}};
    CountRequirement(r, odd);
    EXPECT_EQ(r.current, 0);
    odd.rateA[0] = INFINITY;
    CountRequirement(r, odd);
    EXPECT_EQ(r.current, 0);
    // No requirement: met at once; a missing record: not met.
    CQuestProgress::Requirement none{-1, 0, 5, 0, {}};
    EXPECT_TRUE(CountRequirement(none, tally));
    // A missing record is refused before the counts are compared, since 0 of 0 would otherwise
    // pass as met.
    CQuestProgress::Requirement missing{21, 0, 0, 0, {}};
    EXPECT_FALSE(CountRequirement(missing, tally));
}

TEST(ProgressRecords, PossessionKindsMeasureTheBags) {
    SaveWorld world;
    CGameSaveData& b = world.Block();
    world.Put(savetest::Item(40, 0));
    world.Put(savetest::Item(41, 1));
    b.AddItemById(40, 6);
    b.AddItemById(41, 2);
    b.AddWeaponById(7);
    b.AddWeaponById(7);
    struct Case {
        std::uint8_t kind;
        std::int16_t parameter;
        std::int16_t after;
    };
    // Measuring replaces the count and does not add to it: the 9 becomes 6 for item 40 and 0 for
    // kinds 13 and 14, which find nothing. Item 42 has no record and kind 0 is not a possession
    // kind, so both keep the 9.
    for (const Case& c : {Case{11, 40, 6}, Case{11, 41, 2}, Case{11, 42, 9}, Case{12, 7, 2}, Case{13, 7, 0}, Case{14, 7, 0}, Case{0, 3, 9}}) {
        world.Put(savetest::Requirement(30, c.kind));
        CQuestProgress::Requirement r{30, c.parameter, 2, 9, {}};
        EXPECT_EQ(MeasureRequirement(r), c.after >= 2) << int(c.kind) << " " << c.parameter;
        EXPECT_EQ(r.current, c.after) << int(c.kind) << " " << c.parameter;
    }
}

// The hooks are lambdas without captures, so they record through function statics. These outlive a
// test, which is why the list is cleared before use.
std::vector<std::uint32_t>& StoryEvents() {
    static std::vector<std::uint32_t> events;
    return events;
}

std::vector<std::int32_t>& GrantedRewards() {
    static std::vector<std::int32_t> granted;
    return granted;
}

TEST(ProgressRecords, QuestSlotsAcceptCompleteAndAbandon) {
    SaveWorld world;
    CGameSaveData& b = world.Block();
    // The second hook adds 1000, so the list tells accepting quest 120 (120) from completing it
    // (1120).
    const SStoryAdvanceHooks story{[](std::uint32_t q) { return StoryEvents().push_back(q), true; },
                                   [](std::uint32_t q) { return StoryEvents().push_back(1000 + q), true; }};
    // Two rewards are made from the table number, so table 33 must lead to grants of 33 and 34 in
    // that order.
    const SRewardHooks rewards{[](std::int32_t table, CRewardItem* out, const std::int32_t*) {
                                   out[0].kind = 0;
                                   out[0].amount = table;
                                   out[1].kind = 5;
                                   out[1].amount = table + 1;
                                   return 2u;
                               },
                               [](CRewardItem& item) { return GrantedRewards().push_back(item.amount), 1; }};
    StoryEvents().clear();
    GrantedRewards().clear();
    SetStoryAdvanceHooks(&story);
    SetRewardHooks(&rewards);

    world.Put(savetest::Requirement(1, 5));                // no damage taken: needs 1
    world.Put(savetest::Requirement(2, 11, 40, 3));        // hand in 3 of item 40
    world.Put(savetest::Scenario(77, 4));
    world.Put(savetest::Item(40));
    for (std::uint16_t q = 0; q < 9; ++q) world.Put(savetest::Quest(q, 1, 0xFF, -1, -1));
    // Quest 120 uses requirements 1 and 2, letter 150, scenario 77 and reward table 33. The checks
    // below find each of them again.
    world.Put(savetest::Quest(120, 1, 2, 150, 77, 33));

    EXPECT_FALSE(AcceptQuest(140)); // no record
    ASSERT_TRUE(AcceptQuest(120));
    EXPECT_EQ(b.GetQuestState(120), 2);
    EXPECT_EQ(b.GetScenarioState(77), 1);
    EXPECT_EQ(StoryEvents(), (std::vector<std::uint32_t>{120}));
    EXPECT_EQ(FindSlotOfQuest(120), 0);
    const CQuestProgress* slot = GetQuestProgressSlot(0);
    EXPECT_EQ(slot->requirements[1].parameter, 40);
    EXPECT_EQ(slot->requirements[1].needed, 3);

    EXPECT_FALSE(CompleteQuest(0)); // nothing counted yet
    // A zeroed tally satisfies kind 5, which counts a battle when value36 is 0. This meets the
    // first requirement; the second needs the bag to be filled and then measured.
    SBattleTally tally{};
    UpdateFromBattle(tally);
    b.AddItemById(40, 5);
    UpdateFromPossessions();
    ASSERT_TRUE(GetQuestProgressSlot(0)->IsComplete());

    // A full mailbox holds the quest open: its letter could carry a reward.
    for (std::uint32_t i = 0; i < 300; ++i) ASSERT_TRUE(b.mailBox.Add(i % 200));
    // The refusal comes before any side effect: the state stays 2, all five items remain and
    // nothing is granted.
    EXPECT_FALSE(CompleteQuest(0));
    EXPECT_EQ(b.GetQuestState(120), 2);
    EXPECT_EQ(b.materialBag.CountHeldItems(40), 5u);
    EXPECT_TRUE(GrantedRewards().empty());
    // One free place is enough. The letters move up, so the new one lands in the last entry, 299.
    b.mailBox.Remove(0);

    ASSERT_TRUE(CompleteQuest(0));
    EXPECT_EQ(b.GetQuestState(120), 3);
    // Completion takes the three items asked for and leaves the other two of the five.
    EXPECT_EQ(b.materialBag.CountHeldItems(40), 2u);
    EXPECT_EQ(GrantedRewards(), (std::vector<std::int32_t>{33, 34}));
    EXPECT_EQ(b.mailBox.entries[299].mailId, 150);
    EXPECT_EQ(StoryEvents().back(), 1120u);
    EXPECT_EQ(CountQuestProgressSlots(), 0);

    // Eight slots in use: the ninth is refused and no state changes.
    for (std::int32_t q = 0; q < 8; ++q) ASSERT_TRUE(AcceptQuest(q));
    EXPECT_TRUE(AreSlotsFull());
    EXPECT_FALSE(AcceptQuest(8));
    EXPECT_EQ(b.GetQuestState(8), 0);

    // Removing slot 0 moves the later slots down.
    RemoveSlot(7);
    // Removing from the top down keeps the lower indexes unchanged, which leaves quests 0, 1 and 2
    // in slots 0 to 2.
    RemoveSlot(6);
    RemoveSlot(5);
    RemoveSlot(4);
    RemoveSlot(3);
    ASSERT_EQ(CountQuestProgressSlots(), 3);
    ASSERT_TRUE(RemoveSlot(0));
    EXPECT_EQ(GetQuestProgressSlot(0)->questId, 1);
    EXPECT_EQ(GetQuestProgressSlot(1)->questId, 2);
    EXPECT_EQ(GetQuestProgressSlot(2)->questId, -1);
    EXPECT_EQ(GetQuestProgressSlot(8), nullptr);

    // The argument is a slot index, not a quest id. Slot 1 holds quest 2 by now, so it is quest 2
    // that goes back to state 1.
    ASSERT_TRUE(AbandonQuest(1));
    EXPECT_EQ(b.GetQuestState(2), 1);
    EXPECT_EQ(CountQuestProgressSlots(), 1);
    EXPECT_FALSE(AbandonQuest(5));
    MarkQuestAvailable(149);
    EXPECT_EQ(b.GetQuestState(149), 1);

    // Both hook tables are locals of this test, so the global pointers must be cleared before it
    // returns.
    SetStoryAdvanceHooks(nullptr);
    SetRewardHooks(nullptr);
    // Without a story manager the events are skipped.
    EXPECT_TRUE(AcceptQuest(8));
}

TEST(ProgressRecords, MailboxKeepsLettersInFront) {
    CMailBox box{};
    box.Reset();
    for (std::uint32_t i = 0; i < 6; ++i) ASSERT_TRUE(box.Add(10 + i));
    EXPECT_FALSE(box.Add(200));
    box.entries[2].byte4 = 1;
    // The new flag goes only where byte4 is set, so entry 3 keeps its flag.
    box.ClearNewFlags();
    EXPECT_EQ(box.entries[2].newFlag, 0);
    EXPECT_EQ(box.entries[3].newFlag, 1);
    ASSERT_TRUE(box.Remove(5));
    EXPECT_EQ(box.count, 5);
    EXPECT_EQ(box.entries[4].mailId, 14);
    EXPECT_EQ(box.entries[5].mailId, -1);
    // Removing from the middle closes the gap: letter 12 takes the place of 11, and the freed last
    // entry reads -1. Four letters remain, so index 4 is refused afterwards.
    ASSERT_TRUE(box.Remove(1));
    EXPECT_EQ(box.entries[1].mailId, 12);
    EXPECT_EQ(box.entries[4].mailId, -1);
    EXPECT_FALSE(box.Remove(4));
    while (box.GetCount() < 300) ASSERT_TRUE(box.Add(1));
    EXPECT_FALSE(box.Add(1));
    EXPECT_TRUE(box.IsValid());
}

TEST(ProgressRecords, LastBattleItemsFillFreePositions) {
    CWorldProgress w{};
    w.Reset();
    const CBagItem potion = CBagItem::Make(CBagItem::kItem, 3, 1);
    // The search runs from nextItem to the end and does not wrap. Once 254 is filled the next add
    // fails, although the positions before it are free.
    w.nextItem = 254;
    EXPECT_TRUE(w.AddObtainedItem(potion));
    EXPECT_EQ(w.items[254].id, 3);
    EXPECT_FALSE(w.AddObtainedItem(potion));
    // A negative start is treated as 0. Positions 0 and 1 are taken, so the item goes to 2 and
    // nextItem becomes 3.
    w.nextItem = -7;
    w.items[0] = potion;
    w.items[1] = potion;
    EXPECT_TRUE(w.AddObtainedItem(potion));
    EXPECT_EQ(w.nextItem, 3);
    EXPECT_TRUE(w.MarkBit(199));
    EXPECT_FALSE(w.MarkBit(200));
    EXPECT_TRUE(w.TestBit(199));
    EXPECT_FALSE(w.HasScenario());
    EXPECT_TRUE(w.IsValid());
    // A single bad slot type in one item makes the whole record invalid.
    w.items[9].slots[1].type = 0x80;
    EXPECT_FALSE(w.IsValid());
}

} // namespace
