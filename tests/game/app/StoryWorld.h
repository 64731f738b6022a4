#pragma once
// A new game's block as the current game data, the story, scenario and item tables,
// and the story-advance manager over them. Scenario ids 0..99 have rows of type 1
// (a combat scenario) unless a test changes them; items 0..9 go to the second bag.
#include "game/app/story/StoryAdvanceMgr.h"
#include "game/data/BattleFixData.h"
#include "game/data/GameSaveData.h"
#include "tools/fixtures/StoredRecords.h"
#include "tools/fixtures/StoryTableBuilder.h"

#include <gtest/gtest.h>

#include <memory>

class StoryWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the story table from the builder's stored bytes.
    void LoadStory(const fixtures::StoryTableBuilder& story);
    void SetScenarioRow(std::int16_t id, std::uint8_t type);
    CStoryAdvanceMgr& Mgr() { return *CStoryAdvanceMgr::GetInstance(); }
    CGameSaveData& Block() { return *m_block; }
    const StoryProgressEntry& Slot(std::uint32_t i) { return m_block->storyProgress[i]; }
    bool StoryFlag(std::uint32_t i) const { return (m_block->flagWords3388[i / 32] >> (i % 32) & 1u) != 0; }

    std::unique_ptr<CGameSaveData> m_block;
};

// Lays a system heap over a private block of the test program.
void EnsureStoryTestHeap();

// Adds or replaces a record of a fixed table through its stored form, creating the
// table when missing.
template <class Table>
void PutTableRecord(const typename Table::Record& r) {
    if (Table::GetInstance() == nullptr) Table::Create();
    fixtures::Bytes stored = fixtures::WriteRecord(r);
    CArchive ar;
    ar.Open(ArchiveMode::Read, static_cast<std::uint32_t>(stored.size()), stored.data());
    ASSERT_GE(Table::GetInstance()->ReadOneInsertOrReplace(ar), 0);
}
