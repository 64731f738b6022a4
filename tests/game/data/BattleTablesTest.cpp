/*
 * Exercises the battle tables: scenarios, their entries, the links from quests and dungeons, and
 * the rates of special monsters. Helper functions write records in stored layout, which are read
 * either singly or into a table singleton. Linking works across tables, so the scenario and quest
 * tables must be filled before LinkQuests and FlagDungeonScenarios run. Tables and parameter
 * blocks are process-wide, so each test that creates them also destroys them.
 */
#include "game/data/BattleFixData.h"
#include "game/data/GameParameterBlocks.h"
#include "game/data/QuestFixData.h"

#include "TableTestSupport.h"
#include "source/system/Random.h"
#include "tools/fixtures/ByteWriter.h"

#include <gtest/gtest.h>

namespace {

using namespace tabletest;

// 38 bytes: fifteen words, then eight bytes with the type at offset 30 and the special monster
// rank at offset 36. The words 11 and 12 are the two guest ids.
Bytes Scenario(std::int16_t id, std::int16_t dungeon, std::uint8_t type, std::int8_t rank = -1) {
    fixtures::ByteWriter w;
    w.I16(id).I16(0).I16(0).I16(-1).I16(dungeon).U16(3).U16(0).I16(5).I16(-1).I16(11).I16(12).U16(0).U16(0).I16(0).I16(0);
    w.U8(type).U8(0).I8(0).U8(0).U8(0).U8(0).I8(rank).U8(0);
    return w.Take();
}

// A 12-byte record. The kind decides which sort of unit key comes out, and role 1 makes the entry
// the leader below.
Bytes Entry(std::int16_t id, std::int16_t scenario, std::int16_t unit, std::int8_t kind, std::uint8_t role = 0) {
    fixtures::ByteWriter w;
    w.I16(id).I16(scenario).I16(unit).I8(kind).U8(role).I8(0).I8(0).I8(1).U8(0);
    return w.Take();
}

Bytes ScenarioQuest(std::uint16_t id, std::int16_t scenario, std::uint8_t requirement = 0) {
    fixtures::ByteWriter w;
    w.U16(id).U16(0).I16(-1).I16(-1).I16(scenario).U8(1).U8(requirement).U8(255).U8(0);
    return w.Take();
}

TEST(BattleTables, ScenarioFileIdsAndGuests) {
    CBtlSnFixData s = ReadRecord<CBtlSnFixData>(Scenario(1, 0, 1));
    // Two ranges with different bases: 249 gives 4644 + 249 = 4893, while 250 and 399 add 7059,
    // giving 7309 and 7458. Numbers outside, here 400, 0 and -1, fall back to 4644.
    for (auto [number, file] : {std::pair{249, 4893u}, std::pair{250, 7309u}, std::pair{399, 7458u}, std::pair{400, 4644u},
                                std::pair{-1, 4644u}, std::pair{0, 4644u}}) {
        s.fileNumber = static_cast<std::int16_t>(number);
        EXPECT_EQ(s.GetScenarioFileId(), file) << number;
    }
    EXPECT_EQ(s.GetScenarioGuestIndex(11), 0);
    EXPECT_EQ(s.GetScenarioGuestIndex(12), 1);
    // 2 is one past the two guest slots and means no match.
    EXPECT_EQ(s.GetScenarioGuestIndex(13), 2);
    EXPECT_EQ(s.stageNumber, 3);
    EXPECT_EQ(s.questLink, -1);
}

TEST(BattleTables, EntryKeysByKind) {
    EXPECT_EQ(ReadRecord<CBattleEntryFixData>(Entry(0, 0, 3, 2)).GetUnitKey().kind, CUnitKey::kArms);
    const CUnitKey monster = ReadRecord<CBattleEntryFixData>(Entry(0, 0, 7, 1)).GetUnitKey();
    EXPECT_EQ(monster.id, 7);
    EXPECT_EQ(monster.kind, CUnitKey::kEnemyMonster);
    EXPECT_EQ(monster.partySlot, 0xFF);
    CBattleEntryFixData empty;
    empty.Reset();
    EXPECT_TRUE(empty.GetUnitKey().IsEmpty());
}

TEST(BattleTables, ScenarioEntriesCollectTheFirst32InLoadOrder) {
    EnsureSystemHeap();
    CAllBattleEntryFixData::Create();
    auto& t = *CAllBattleEntryFixData::GetInstance();
    Bytes stored;
    Append(stored, Entry(0, 7, 43, 0, 1));
    Append(stored, Entry(1, 7, 99, 3)); // kind 3: never loaded
    for (std::int16_t i = 2; i < 41; ++i) Append(stored, Entry(i, 7, i, 1));
    Append(stored, Entry(50, 8, 43, 0));
    ASSERT_TRUE(ReadInto(t, stored));
    // 42 records are stored and the one of kind 3 is dropped: 1 + 39 + 1 = 41.
    EXPECT_EQ(t.GetCount(), 41);

    EXPECT_TRUE(t.CollectScenarioEntries(7));
    EXPECT_EQ(t.GetScenarioEntryCount(), 32);
    EXPECT_EQ(t.GetScenarioEntry(0)->id, 0);
    // Id 1 was never loaded, so the 32 collected entries are id 0 followed by ids 2 to 32.
    EXPECT_EQ(t.GetScenarioEntry(31)->id, 32);
    EXPECT_EQ(t.GetScenarioEntry(32), nullptr);
    EXPECT_EQ(t.GetScenarioEntry(-1), nullptr);
    const CUnitKey leader = t.GetLeaderKey();
    EXPECT_EQ(leader.id, 43);
    EXPECT_EQ(leader.kind, CUnitKey::kFamilyMember);
    EXPECT_EQ(t.FindScenarioEntryByKey(CUnitKey::Make(5, CUnitKey::kEnemyMonster))->id, 5);
    // The party slot is part of the key: these entries carry 0xFF, so slot 0 does not match.
    EXPECT_EQ(t.FindScenarioEntryByKey(CUnitKey::Make(5, CUnitKey::kEnemyMonster, 0)), nullptr);
    // These lookups search the whole table, not the collected list: one entry belongs to scenario
    // 8, and id 40 lies beyond the first 32.
    EXPECT_EQ(t.FindFamilyEntry(8, 43)->id, 50);
    EXPECT_EQ(t.FindMonsterEntry(7, 40)->id, 40);
    EXPECT_EQ(t.FindMonsterEntry(8, 40), nullptr);

    // A scenario without entries still counts as success and empties the list left by the previous
    // call.
    EXPECT_TRUE(t.CollectScenarioEntries(9));
    EXPECT_EQ(t.GetScenarioEntryCount(), 0);
    EXPECT_TRUE(t.GetLeaderKey().IsEmpty());
    CAllBattleEntryFixData::Destroy();
}

TEST(BattleTables, PostLoadStepsLinkQuestsAndMarkDungeons) {
    EnsureSystemHeap();
    CAllBtlSnFixData::Create();
    CAllQuestFixData::Create();
    CAllDungeonFixData::Create();
    Bytes scenarios;
    Append(scenarios, Scenario(10, 49, 4));
    Append(scenarios, Scenario(11, 3, 7));
    Append(scenarios, Scenario(12, 5, 1));
    // Dungeon 50 is one past the last valid number, so its type 4 must not set a mark.
    Append(scenarios, Scenario(13, 50, 4));
    ASSERT_TRUE(ReadInto(*CAllBtlSnFixData::GetInstance(), scenarios));
    Bytes quests;
    Append(quests, ScenarioQuest(1, 10));
    Append(quests, ScenarioQuest(2, 10)); // the later quest wins
    Append(quests, ScenarioQuest(3, 99)); // no such scenario
    Append(quests, ScenarioQuest(4, 12, 127));
    ASSERT_TRUE(ReadInto(*CAllQuestFixData::GetInstance(), quests));

    CAllBtlSnFixData& s = *CAllBtlSnFixData::GetInstance();
    s.LinkQuests();
    EXPECT_EQ(s.GetById(10)->questLink, 2);
    EXPECT_EQ(s.GetById(11)->questLink, -1);
    EXPECT_EQ(s.GetById(12)->questLink, 4);

    CAllDungeonFixData& d = *CAllDungeonFixData::GetInstance();
    d.FlagDungeonScenarios();
    // One bit per dungeon in 32-bit words: 49 = 32 + 17 is bit 17 of word 1. Types 4 and 7 set a
    // mark; type 1, used for dungeon 5, does not.
    EXPECT_EQ(d.scenarioMarks[1], 1u << 17);
    EXPECT_EQ(d.scenarioMarks[0], 1u << 3);
    EXPECT_TRUE(d.HasDungeonScenario(49));
    EXPECT_FALSE(d.HasDungeonScenario(5));
    EXPECT_FALSE(d.HasDungeonScenario(50));
    CAllDungeonFixData::Destroy();
    CAllQuestFixData::Destroy();
    CAllBtlSnFixData::Destroy();
}

TEST(BattleTables, SpecialMonstersFollowTheRankedRates) {
    EnsureSystemHeap();
    GameParameterBlocks::Create();
    CBtlSnFixData s = ReadRecord<CBtlSnFixData>(Scenario(1, 0, 1, 2));
    // Without archive files every rate is 0: nothing joins, yet each draw advances.
    EXPECT_EQ(s.GetSpecialMonsterRate(24), 0);
    // A fixed state makes the draws repeatable and lets the check below see that they advanced it.
    SetRandomState(1);
    EXPECT_EQ(s.RollSpecialMonster(0), -1);
    EXPECT_NE(GetRandomState(), 1u);

    auto* block1 = const_cast<std::int32_t*>(GameParameterBlocks::GetInstance()->GetBlock(1));
    ASSERT_NE(block1, nullptr);
    block1[56 + 2] = 100; // monster 44 at rank 2
    block1[44 + 2] = 30;  // monster 24
    EXPECT_EQ(s.GetSpecialMonsterRate(44), 100);
    EXPECT_EQ(s.GetSpecialMonsterRate(24), 30);
    EXPECT_EQ(s.GetSpecialMonsterRate(54), 0);
    EXPECT_EQ(s.GetSpecialMonsterRate(25), 0);
    EXPECT_TRUE(s.HasSpecialMonster(44));
    EXPECT_EQ(s.RollSpecialMonster(0), 44);
    // The two rows start 12 words apart, at 44 and 56. Rank 12 for monster 24 would therefore land
    // on the first word of monster 44's row, so a rank that high gives rate 0.
    s.specialMonsterRank = 12;
    EXPECT_EQ(s.GetSpecialMonsterRate(44), 0);
    EXPECT_EQ(s.RollSpecialMonster(50), -1);
    GameParameterBlocks::Destroy();
}

} // namespace
