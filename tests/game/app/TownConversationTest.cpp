/*
 * Drives the town manager through its talks, its placed characters and its follow records, and
 * compares its state and the calls that reach the recorder with what each test laid out. Talk
 * rows, triggers, conditions and actions are written by the tests themselves, so an expected list
 * can be traced from the rows above it. The manager keeps its talk mode, list, cursor and flag
 * from one call to the next. The order of calls within a test is therefore part of the case, and
 * moving one changes the results after it.
 */
#include "TownWorld.h"

#include "game/app/town/TownBarHooks.h"
#include "game/battle/BarManager.h"
#include "game/battle/BattleEnv.h"
#include "game/data/CharacterIndex.h"
#include "game/data/TalkFixData.h"
#include "game/main/TrophyManager.h"
#include "source/system/FrameStep.h"
#include "tools/fixtures/StoredRecords.h"

namespace {

// Adds the talk tables to the town's world. They are created after the base fixture is up and
// destroyed before it goes down.
class TownTalk : public TownWorld {
protected:
    void SetUp() override {
        TownWorld::SetUp();
        CAllTalkFixDataManager::Create();
    }
    void TearDown() override {
        CAllTalkFixDataManager::Destroy();
        TownWorld::TearDown();
    }
    // A camp generic talk and the talk after it.
    void Talk(std::int16_t id, std::int16_t next) {
        // The table takes rows from an archive, so the record is written to its stored bytes and
        // read back from them. A row with an id already present is replaced.
        CTalkFixData t;
        t.Reset();
        t.id = id;
        t.nextId = next;
        fixtures::Bytes stored = fixtures::WriteRecord(t);
        CArchive ar;
        ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(stored.size()), stored.data());
        ASSERT_GE(CAllTalkFixDataManager::GetInstance()->CampGeneric().ReadOneInsertOrReplace(ar), 0);
    }
    // Copies the talk list up to its first -1, or all kTalkEntries when it is full, so a test can
    // compare the whole list at once.
    std::vector<std::int32_t> List() {
        std::vector<std::int32_t> out;
        for (std::uint32_t i = 0; i < CTownManager::kTalkEntries && Town().GetTalkEntry(i) != -1; ++i)
            out.push_back(Town().GetTalkEntry(i));
        return out;
    }
};

struct TownGreetingCase {
    std::int32_t family;
    std::uint8_t choice;
    std::int32_t script; // -1 none
};

TEST_F(TownTalk, GreetingsStartTheFamilysScriptForTheProtagonistChosen) {
    // The protagonist's choice picks the script as much as the family does: family 43 has 381 for
    // choice 0 and 382 for choice 1, while family 11 has 259 for choice 0 and none for choice 1.
    const TownGreetingCase cases[] = {
        {2, 0, 262}, {8, 0, 269}, {9, 0, 268}, {11, 0, 259}, {43, 0, 381}, {0, 0, -1},
        {0, 1, 270}, {7, 1, 278}, {13, 1, 272}, {43, 1, 382}, {11, 1, -1}, {1, 0, -1}, {-1, 0, -1},
    };
    for (const TownGreetingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "family " << c.family << " choice " << int(c.choice));
        Rec().calls.clear();
        Block().protagonistChoice = c.choice;
        const std::uint32_t unit = Rec().AddUnit(c.family);
        // Talking leaves the mode at -1, so each case sets it again.
        Town().SetTalkMode(1);
        EXPECT_TRUE(Town().TalkToUnit(unit));
        if (c.script >= 0)
            EXPECT_EQ(Rec().calls, (std::vector<std::string>{"gossip " + std::to_string(c.script) + " -1"}));
        else
            EXPECT_TRUE(Rec().calls.empty());
        // The talk is over at once with or without a script: mode -1, result 0 and no partner, and
        // TalkToUnit still answers true.
        EXPECT_EQ(Town().GetTalkMode(), -1);
        EXPECT_EQ(Town().GetTalkResult(), 0);
        EXPECT_EQ(Town().GetPartner(), kTownNoUnit);
    }
    EXPECT_FALSE(Town().GreetUnit(kTownNoUnit));
}

TEST_F(TownTalk, AGreetingCountsTheCharacterTalkedTo) {
    const std::int32_t index = FamilyIdToCharacterIndex(12);
    ASSERT_GE(index, 0);
    // The character's record is given its own index before the greeting, so that there is a record
    // for the greeting to count.
    Block().characters[index].characterIndex = static_cast<std::int16_t>(index);
    CTrophyManager::GetInstance()->ClearRequests();
    EXPECT_TRUE(Town().GreetUnit(Rec().AddUnit(12)));
    // The request depends on where the family lands in the character index: below 13 it is made,
    // from 13 on it is not. The bit in the play record is set either way.
    EXPECT_EQ(CTrophyManager::GetInstance()->IsRequested(13), index < 13);
    EXPECT_EQ(Block().playRecord.words1844[1], 1u << index);
    // A monster has no record: greeted, not counted.
    CTrophyManager::GetInstance()->ClearRequests();
    EXPECT_TRUE(Town().GreetUnit(Rec().AddUnit(-1)));
    EXPECT_FALSE(CTrophyManager::GetInstance()->IsRequested(13));
    EXPECT_EQ(Block().playRecord.words1844[1], 1u << index);
}

TEST_F(TownTalk, TalkListsStartFromTheFamilysFirstTalk) {
    // Rows 500 to 511 link each to the next and the last ends with -1, which gives a list of
    // twelve entries for the selection below to replace.
    for (std::int16_t i = 0; i < 12; ++i) Talk(static_cast<std::int16_t>(500 + i), static_cast<std::int16_t>(i == 11 ? -1 : 501 + i));
    Town().ExtendTalkList(3, 500, 1);
    ASSERT_EQ(List().size(), 12u);
    Town().SetTalkMode(2);
    EXPECT_TRUE(Town().SelectUnit(Rec().AddUnit(11), 0));
    // The old twelve are gone. Talk 119 has no row here, so the chain stops after that one entry.
    EXPECT_EQ(List(), (std::vector<std::int32_t>{119}));
    EXPECT_EQ(Town().GetTalkFlag(), 1);
    EXPECT_EQ(Town().GetTalkMode(), 2);
    EXPECT_EQ(Town().GetTalkCategory(), 3);
    EXPECT_EQ(Town().GetCurrentTalk(), 119);
    // Stepping past the single entry answers 1, the index after it, and leaves the cursor at -1.
    EXPECT_EQ(Town().NextTalk(), 1);
    EXPECT_EQ(Town().GetTalkCursor(), -1);
    // Choosing without a choice takes the pick-flag-1 column and answers the talk result.
    EXPECT_EQ(Town().ChooseForUnit(Rec().AddUnit(43), 0), 1);
    EXPECT_EQ(List(), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(Town().GetTalkMode(), -1);
    EXPECT_EQ(Town().GetTalkResult(), -1);
    Town().SetTalkMode(2);
    EXPECT_EQ(Town().ChooseForUnit(Rec().AddUnit(60), 0), 1);
    EXPECT_EQ(List(), (std::vector<std::int32_t>{94}));
    // No battle: nothing to talk to.
    SetTownServices(nullptr);
    Town().SetTalkMode(2);
    EXPECT_EQ(Town().ChooseForUnit(0, 0), -1);
    EXPECT_EQ(Town().GetNoEvent(), 1);
}

TEST_F(TownTalk, ChainsStopAtARepeatASelfLinkAMissingRowOrTheListsEnd) {
    Talk(1, 2);
    Talk(2, 3);
    Talk(3, 1); // back to the start of this call
    Talk(10, 10); // links to itself
    Talk(20, 21); // 21 has no row
    Talk(30, -1);
    for (std::int16_t i = 40; i < 70; ++i) Talk(i, static_cast<std::int16_t>(i + 1));
    Town().ExtendTalkList(3, 1, -1);
    // The chain runs 1, 2, 3 and stops when 3 links back to 1, which this call has already added.
    EXPECT_EQ(List(), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(Town().GetTalkFlag(), 0);
    EXPECT_EQ(Town().GetTalkListStarted(), 1);
    Town().ExtendTalkList(3, 1, 2); // a later call may repeat earlier entries once
    Town().ExtendTalkList(3, 10, 2);
    Town().ExtendTalkList(3, 20, 2);
    Town().ExtendTalkList(3, 30, 2);
    // The second call adds 1, 2, 3 again, since a repeat is looked for within one call. Talk 10
    // goes in once despite its self-link, and 21 is listed although it has no row: the missing row
    // ends the chain after the entry, not before it.
    EXPECT_EQ(List(), (std::vector<std::int32_t>{1, 2, 3, 1, 2, 3, 10, 20, 21, 30}));
    EXPECT_EQ(Town().GetTalkFlag(), 2);
    Town().ExtendTalkList(3, 40, 0);
    // Ten entries were there and the chain from 40 is longer than the ten places left, so it is
    // cut: places 10 to 19 take 40 to 49.
    EXPECT_EQ(List().size(), 20u);
    EXPECT_EQ(Town().GetTalkEntry(19), 49);
    // Categories outside 0..3 and quiet areas change nothing; -1 only sets the category.
    Town().ExtendTalkList(4, 1, 1);
    Town().ExtendTalkList(-1, 1, 1);
    EXPECT_EQ(Town().GetTalkCategory(), 3);
    Town().ExtendTalkList(2, -1, 1);
    EXPECT_EQ(Town().GetTalkCategory(), 2);
    // This is the 0 passed with talk 40; the 1 passed along with talk -1 was not taken.
    EXPECT_EQ(Town().GetTalkFlag(), 0);
    // A context reset starts the list afresh on the next extension.
    Town().ResetEventContext();
    Town().ExtendTalkList(3, 30, 1);
    EXPECT_EQ(List(), (std::vector<std::int32_t>{30}));
}

TEST_F(TownTalk, NavigationWalksTheFilledEntries) {
    Talk(1, 2);
    Talk(2, 3);
    Talk(3, -1);
    Town().ExtendTalkList(3, 1, 0);
    EXPECT_EQ(Town().GetTalkCursor(), 0);
    EXPECT_EQ(Town().GetPreviousTalk(), -1);
    EXPECT_EQ(Town().PeekNextTalk(), 2);
    // NextTalk answers the index it moves to, not the talk found there: index 1 holds talk 2.
    EXPECT_EQ(Town().NextTalk(), 1);
    EXPECT_EQ(Town().GetCurrentTalk(), 2);
    EXPECT_EQ(Town().GetPreviousTalk(), 1);
    EXPECT_EQ(Town().NextTalk(), 2);
    EXPECT_EQ(Town().PeekNextTalk(), -1);
    EXPECT_EQ(Town().NextTalk(), 3); // the last filled entry: the index, cursor -1
    EXPECT_EQ(Town().GetTalkCursor(), -1);
    EXPECT_EQ(Town().GetCurrentTalk(), -1);
    // Place 19 is the list's last and is empty here, as the list has three entries. Stepping from
    // it answers 20 and clears the cursor without reading past the end.
    Town().SetTalkCursor(19);
    EXPECT_EQ(Town().PeekNextTalk(), -1);
    EXPECT_EQ(Town().NextTalk(), 20);
    EXPECT_EQ(Town().GetTalkCursor(), -1);
    Town().ResetTalkList();
    EXPECT_EQ(Town().GetTalkEntry(0), -1);
    EXPECT_EQ(Town().GetTalkCategory(), -1);
    EXPECT_EQ(Town().GetTalkResult(), -1);
}

// --- town characters ---

TEST_F(TownWorld, TownCharactersTakeFreeSlotsOfKnownFamilies) {
    CBattleEnv record;
    record.SetScenarioId(129);
    record.SetScenarioSetupWord(0); // a town: villager motions
    CBattleEnv::SetInstance(&record);
    Town().SpawnTownCharacter(3, 1, 2, 3, 90, 38, 9);
    Town().SpawnTownCharacter(4, 0, 0, 0, 45, 38, 1);  // slot already placed
    Town().SpawnTownCharacter(100, 0, 0, 0, 0, 5, 1);  // family past 99
    Town().SpawnTownCharacter(60, 0, 0, 0, 0, 5, 1);   // no unit type
    Town().SpawnTownCharacter(4, 0, 0, 0, 0, 100, 1);  // slot past 99
    Town().SpawnTownCharacter(5, 0, 0, 0, -135, 33, 4);
    // Of the six calls the first and the last placed a unit; the four between were refused.
    ASSERT_EQ(Rec().units.size(), 2u);
    EXPECT_EQ(Rec().units[0].idleMotion, 0); // 9 is no motion
    EXPECT_EQ(Rec().units[1].idleMotion, 4);
    EXPECT_EQ(Town().GetNpc38().unitSlot, 0u);
    EXPECT_EQ(Town().GetNpc38().angle, 90);
    // Character 33's angle is kept under index 9, not under its slot number.
    EXPECT_EQ(Town().GetSpecialAngle(9), -135);
    EXPECT_TRUE(Town().IsPlaced(38));
    Town().ResetEventContext();
    EXPECT_FALSE(Town().IsPlaced(38));
    // The same call was refused above while slot 38 was taken. The reset freed the slot, so now it
    // places a third unit.
    Town().SpawnTownCharacter(4, 0, 0, 0, 45, 38, 1);
    EXPECT_EQ(Rec().units.size(), 3u);
}

TEST_F(TownWorld, TheBarsSeatOfTheSecondFollowerBecomesItsHome) {
    InstallTownBarHooks();
    GetBarHooks().SetFollowerSeat({9263.0f, 0.0f, 12886.0f, 1.0f});
    EXPECT_FLOAT_EQ(Town().GetFollowB().home[0], 9263.0f);
    EXPECT_FLOAT_EQ(Town().GetFollowB().home[2], 12886.0f);
    EXPECT_EQ(Town().GetFollowB().timer, CTownManager::kFollowIdle);
    RemoveTownBarHooks();
    GetBarHooks().SetFollowerSeat({1.0f, 0.0f, 1.0f, 1.0f});
    EXPECT_FLOAT_EQ(Town().GetFollowB().home[0], 9263.0f) << "the neutral hooks tell nobody";
}

TEST_F(TownWorld, FollowRecordsWalkTheirNpcHomeFromTheTargetNode) {
    SetFrameStep(1);
    // The place where character 43 is put, x 6 and z 12, becomes the home of follow record A.
    Town().SpawnTownCharacter(43, 6, 0, 12, 0, 43, 0);
    ASSERT_EQ(Rec().units.size(), 1u);
    TownRecorder::Unit& unit = Rec().units[0];
    EXPECT_FLOAT_EQ(Town().GetFollowA().home[0], 6.0f);
    EXPECT_EQ(Town().GetFollowA().timer, CTownManager::kFollowIdle);
    EXPECT_FALSE(Town().StepFollowA()); // no actor yet
    unit.actor = 5;
    // The unit stands 60 from home in x and 120 in z. Spread over 60 steps that gives the step of
    // -1 and -2 checked below.
    unit.position[0] = 66;
    unit.position[2] = 132;
    Trigger(0, 0, 10, -2, 0);
    Action(0, 8, 43, 7); // the route target is also follow A's target node
    ASSERT_TRUE(Town().EvaluateMode(0));
    EXPECT_EQ(Town().GetFollowA().targetNode, 7);
    // The walk home begins at the target node: at node 3 nothing starts, at node 7 it does.
    unit.node = 3;
    EXPECT_FALSE(Town().StepFollowA());
    unit.node = 7;
    // Record B has no NPC: its step fails unless the battle setting holds it back.
    CBattleEnv record;
    record.SetScenarioId(3);
    record.SetScenarioSetupWord(1);
    record.SetFlags(0x100000);
    CBattleEnv::SetInstance(&record);
    EXPECT_TRUE(Town().UpdateFollows());
    EXPECT_EQ(Town().GetFollowA().timer, 0);
    EXPECT_FLOAT_EQ(Town().GetFollowA().stepX, -1.0f);
    EXPECT_FLOAT_EQ(Town().GetFollowA().stepZ, -2.0f);
    // Each step answers false while the walk goes on. After sixty of them x is 66 - 60 = 6 and z
    // is 132 - 120 = 12, and the timer is idle again.
    for (int i = 0; i < 60; ++i) EXPECT_FALSE(Town().StepFollowA());
    EXPECT_FLOAT_EQ(unit.position[0], 6.0f);
    EXPECT_FLOAT_EQ(unit.position[2], 12.0f);
    EXPECT_EQ(Town().GetFollowA().timer, CTownManager::kFollowIdle);
    Town().ResetFollowA();
    EXPECT_EQ(Town().GetFollowA().targetNode, -1);
    EXPECT_FLOAT_EQ(Town().GetFollowA().home[0], 0.0f);
    const float home[3] = {1, 2, 3};
    Town().SetFollowB(home);
    EXPECT_FLOAT_EQ(Town().GetFollowB().home[2], 3.0f);
    // Three values were passed; the fourth is filled in as 1.
    EXPECT_FLOAT_EQ(Town().GetFollowB().home[3], 1.0f);
}

TEST_F(TownWorld, SpawnFamiliesAndTownCharactersAreCollectedOnce) {
    Trigger(0, 0, 10, -2, 0);
    Trigger(0, 0, 10, -2, 1); // the same story slot: passed over
    Trigger(1, 0, 10, -2, 2);
    Trigger(2, 0, 10, 5, 3);  // its condition does not hold
    Condition(5, 11);
    Action(0, 2, 7);
    Action(0, 6);
    Action(1, 2, 8);
    Action(2, 2, 7);
    Action(2, 2, 150);
    Action(3, 2, 9);
    std::uint32_t count = 0;
    const std::int32_t* families = Town().CollectSpawnFamilies(&count);
    // Family 7 comes once although action sets 0 and 2 both name it. Family 8 sits behind the
    // trigger passed over, 9 behind the condition that fails, and 150 is not taken.
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(families[0], 7);
    EXPECT_EQ(families[1], 11);
    EXPECT_EQ(Town().GetMode(), 1);
    // Collecting looks at the actions without carrying them out, so the recorder has heard
    // nothing.
    EXPECT_TRUE(Rec().calls.empty());
    Rec().gossipCharacters = {11, 30};
    const std::int32_t* characters = Town().GetTownCharacters(&count);
    // The gossip's characters come first, then the collected families not yet listed: 11 is in
    // both and appears once, which leaves 11, 30 and 7.
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(characters[0], 11);
    EXPECT_EQ(characters[1], 30);
    EXPECT_EQ(characters[2], 7);
}

} // namespace
