/*
 * Builds the world a story-advance test runs in and takes it down again. SetUp lays the heap
 * first, then the tables and the trophy manager, makes a reset block the current game data and
 * registers the story manager last. TearDown removes the manager before the data it works over and
 * resets the heap at the end. LoadStory and SetScenarioRow change the tables between the two.
 */
#include "StoryWorld.h"
#include "game/ui/flow/BattleEndCtrl.h"

#include "game/data/GameParameterBlocks.h"
#include "game/data/ItemFixData.h"
#include "game/main/TrophyManager.h"
#include "platform/Memory.h"
#include "source/system/BlockHeap.h"
#include "source/system/SystemHeap.h"
#include "tools/fixtures/StoredRecords.h"

void EnsureStoryTestHeap() {
    // Other fixtures of this program reset the heap when they end: lay it anew over
    // the same block for every test.
    constexpr std::size_t kSize = 64u << 20;
    // The static is allocated on the first call and kept for the process, so later tests lay their
    // heap without allocating again.
    static void* const block = plat::AllocateProcessBlock(kSize);
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(SystemHeap::Instance().Initialize(block, kSize));
}

void StoryWorld::SetUp() {
    EnsureStoryTestHeap();
    GameParameterBlocks::Create();
    CTrophyManager::Create();
    CAllStoryAdvanceData::Create();
    for (std::int16_t id = 0; id < 100; ++id) SetScenarioRow(id, 1);
    for (std::uint16_t id = 0; id < 20; ++id) {
        CItemFixData item;
        item.Reset();
        item.id = id;
        item.bag = id < 10 ? 1 : 0;
        PutTableRecord<CAllItemFixData>(item);
    }
    m_block = std::make_unique<CGameSaveData>();
    m_block->Reset();
    SetCurrentGameData(m_block.get());
    CStoryAdvanceMgr::CreateAndRegister();
    ASSERT_NE(CStoryAdvanceMgr::GetInstance(), nullptr);
}

void StoryWorld::TearDown() {
    CStoryAdvanceMgr::UnregisterAndDestroy();
    SetCurrentGameData(nullptr);
    CAllStoryAdvanceData::Destroy();
    // SetUp has no Create for this table or the item table: PutTableRecord makes each one with its
    // first row.
    CAllBtlSnFixData::Destroy();
    CAllItemFixData::Destroy();
    CTrophyManager::Destroy();
    GameParameterBlocks::Destroy();
    CUIBattleEndCtrl::Destroy();
    SystemHeap::Reset();
}

void StoryWorld::LoadStory(const fixtures::StoryTableBuilder& story) {
    ASSERT_TRUE(fixtures::ReadInto(*CAllStoryAdvanceData::GetInstance(), story.Build()));
    ASSERT_EQ(CAllStoryAdvanceData::GetInstance()->GetCount(), 1);
}

void StoryWorld::SetScenarioRow(std::int16_t id, std::uint8_t type) {
    CBtlSnFixData row;
    row.Reset();
    row.id = id;
    row.type = type;
    PutTableRecord<CAllBtlSnFixData>(row);
}
