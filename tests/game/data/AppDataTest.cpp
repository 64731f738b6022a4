/*
 * Builds a packed container in memory and runs it through the load of the application's fixed-data
 * tables, checking both the records and the links made between them afterwards. Small helpers
 * write raw records byte by byte, Container119 places them at fixed sub-file indexes, and the
 * fixture's Load attaches the result and calls LoadFixDataFromContainer. The fixture creates the
 * application data before a test and destroys it afterwards, so every fixture test starts with
 * fresh singletons. Text language, quit flag and exclusion flags are global and outlive the
 * fixture, so the tests that touch them restore them or rely on no other test caring.
 */
#include "game/data/AppData.h"
#include "game/data/SaveDataManager.h"

#include "game/data/FixTableList.h"
#include "game/data/TextLanguage.h"
#include "game/data/IdExclusion.h"
#include "game/main/Main.h"
#include "game/main/PackedContainer.h"
#include "source/system/Settings.h"

#include "TableTestSupport.h"
#include "tools/fixtures/ByteWriter.h"
#include "tools/fixtures/PackedContainerWriter.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace tabletest;

Bytes Records(std::initializer_list<Bytes> records) {
    Bytes all;
    for (const Bytes& r : records) Append(all, r);
    return all;
}

Bytes Actor(std::int16_t id, std::int16_t family) {
    fixtures::ByteWriter w;
    w.I16(id).I16(family).I16(2).U8(0).U8(1);
    return w.Take();
}

// A 14-byte record with the scenario id at offset 8. That field is what the post-load step follows
// to link a scenario back to its quest.
Bytes StoredQuest(std::uint16_t id, std::int16_t scenario) {
    fixtures::ByteWriter w;
    w.U16(id).U16(0).I16(-1).I16(-1).I16(scenario).U8(1).U8(0).U8(255).U8(0);
    return w.Take();
}

// 38 bytes: five words, 20 filler bytes that read as -1 in signed fields, then the type at offset
// 30. Dungeon and type together decide whether the dungeon gets marked after loading.
Bytes StoredScenario(std::int16_t id, std::int16_t dungeon, std::uint8_t type) {
    fixtures::ByteWriter w;
    w.I16(id).I16(0).I16(0).I16(-1).I16(dungeon).Fill(20, 0xFF).U8(type).Fill(7);
    return w.Take();
}

Bytes Trophy(std::uint8_t id) { return Bytes{id, 0, 0, 0}; }

// Container 119 with `count` sub-files; the ones this test knows hold small tables.
Bytes Container119(std::int32_t count) {
    std::map<std::int32_t, Bytes> files = {
        {60, Records({Actor(4, 9), Actor(5, 12)})},
        {47, Records({StoredQuest(7, 10)})},
        {48, Records({StoredScenario(10, 2, 4), StoredScenario(11, 3, 1)})},
        {42, Bytes(18 * 3, 0)},                 // three memo entries
        {32, Bytes(32, 0)},                     // one ally record (id 0)
        {63, Records({Trophy(1), Trophy(2)})},
        {62, Bytes(5, 0xAB)},                   // a table that does not exist yet
        {0, Bytes(35, 0)},                      // not a whole record: refused
    };
    fixtures::PackedContainerWriter w(0);
    // Position in the container is the sub-file index, so every gap needs an empty entry to keep
    // the later ones in place. A count of 60 ends at index 59 and drops 60, 62 and 63.
    for (std::int32_t i = 0; i < count; ++i) w.Add(files.count(i) ? files[i] : Bytes{});
    return w.Build();
}

class AppData : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureSystemHeap();
        CAppData::Create();
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_NE(CAppData::GetInstance(), nullptr);
    }
    void TearDown() override {
        CAppData::Destroy();
        // Every table and manager goes with the application data.
        EXPECT_EQ(CAllQuestFixData::GetInstance(), nullptr);
        EXPECT_EQ(CAllBattleEntryFixData::GetInstance(), nullptr);
        EXPECT_EQ(CQuestManager::GetInstance(), nullptr);
        EXPECT_EQ(CSaveDataManager::GetInstance(), nullptr);
        EXPECT_EQ(GetCurrentGameData(), nullptr);
    }

    void Load(const Bytes& bytes) {
        // The copy lives in the fixture, so the memory handed to Attach stays put until the next
        // Load.
        m_bytes = bytes;
        CPackedContainer c;
        c.Attach(0, m_bytes.data(), m_bytes.size());
        LoadFixDataFromContainer(c);
    }

    Bytes m_bytes;
};

TEST_F(AppData, CreatesEveryTableOfTheList) {
    int entries = 0, created = 0;
    ForEachFixTable(FixTableList{}, [&]<class Entry>() {
        // Latin-only entries are left out of both counts when the current language uses another
        // script, so the comparison holds for whichever language is set.
        if (Entry::kLatinOnly && !IsLatinScriptLanguage()) return;
        ++entries;
        created += Entry::Table::GetInstance() != nullptr;
    });
    EXPECT_EQ(created, entries);
    EXPECT_NE(CHermeticManager::GetInstance(), nullptr);
}

TEST_F(AppData, ContainerLoadFillsTablesAndRunsThePostLoadSteps) {
    Load(Container119(67));
    EXPECT_EQ(CAllActorFixData::GetInstance()->GetCount(), 2);
    EXPECT_EQ(CAllTrophyFixData::GetInstance()->GetCount(), 2);
    EXPECT_EQ(CAllAccessoryFixData::GetInstance()->GetCount(), 0);
    // Family 12 is carried by the second actor record, whose id is 5.
    EXPECT_EQ(CAllFamilyData::GetInstance()->GetActorId(12), 5u);
    // Quest 7 names scenario 10, so the link runs backwards from scenario to quest. Scenario 10
    // has type 4 and marks dungeon 2; scenario 11 has type 1 and leaves dungeon 3 unmarked.
    EXPECT_EQ(CAllBtlSnFixData::GetInstance()->GetById(10)->questLink, 7);
    EXPECT_TRUE(CAllDungeonFixData::GetInstance()->HasDungeonScenario(2));
    EXPECT_FALSE(CAllDungeonFixData::GetInstance()->HasDungeonScenario(3));
    EXPECT_EQ(CAllMonsterMemoFixData::GetInstance()->GetCollectableCount(), 3);
    EXPECT_EQ(CAllAllyMonsterData::GetInstance()->validCount, 1u);

    // Loading again gives the same tables.
    const Bytes actors = Snapshot(*CAllActorFixData::GetInstance());
    const Bytes scenarios = Snapshot(*CAllBtlSnFixData::GetInstance());
    Load(Container119(67));
    EXPECT_EQ(Snapshot(*CAllActorFixData::GetInstance()), actors);
    EXPECT_EQ(Snapshot(*CAllBtlSnFixData::GetInstance()), scenarios);
    EXPECT_EQ(CAllBtlSnFixData::GetInstance()->GetById(10)->questLink, 7);
}

TEST_F(AppData, ShortContainerLeavesTheLaterTablesEmpty) {
    Load(Container119(60));
    // Actors (60) and trophies (63) lie past the end, while quests (47) are still inside. With no
    // actors loaded, the family lookup falls back to kNoActor.
    EXPECT_EQ(CAllActorFixData::GetInstance()->GetCount(), 0);
    EXPECT_EQ(CAllTrophyFixData::GetInstance()->GetCount(), 0);
    EXPECT_EQ(CAllQuestFixData::GetInstance()->GetCount(), 1);
    EXPECT_EQ(CAllFamilyData::GetInstance()->GetActorId(12), CAllFamilyData::kNoActor);
}

TEST_F(AppData, MissingArchiveLoadsNothing) {
    CAppData::GetInstance()->Initialize();
    EXPECT_EQ(CAllQuestFixData::GetInstance()->GetCount(), 0);
    EXPECT_EQ(CAllBattleEntryFixData::GetInstance()->GetCount(), 0);
    // The save data is reset all the same: a new game on the alternate block.
    CSaveDataManager* save = CSaveDataManager::GetInstance();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(GetCurrentGameData(), &save->GetAlternate());
    EXPECT_EQ(save->GetAlternate().mailBox.GetCount(), 1);
}

TEST(AppDataLanguage, KoreanAndTraditionalChineseAreAsian) {
    // The language is global, so it is put back after the loop.
    const std::uint32_t saved = GetTextLanguage();
    for (std::uint32_t language = 0; language < 7; ++language) {
        SetTextLanguage(language);
        EXPECT_EQ(IsAsianLanguage(), language == 4 || language == 6) << language;
    }
    SetTextLanguage(saved);
}

// The quit flag never goes back to 0; no other test depends on it.
TEST_F(AppData, QuitRequestedBeforeInitialisationDoesNothing) {
    // Serves as a marker: an initialisation that got as far as clearing the flags would wipe it.
    // The mailbox count of 0 below is the second sign, since a completed reset leaves one mail.
    g_questExclusionFlags[5] = 1;
    CMain::Instance()->SetQuitFlag(1);
    CAppData::GetInstance()->Initialize();
    EXPECT_EQ(g_questExclusionFlags[5], 1); // not even the flags were cleared
    EXPECT_EQ(CSaveDataManager::GetInstance()->GetAlternate().mailBox.GetCount(), 0);
    ClearIdExclusionFlags();
}

} // namespace
