// The counters' choice window: each kind's width, rows, entries and the bottom edge
// kept from the anchor.
#include "game/data/GameSaveData.h"
#include "game/data/QuestFixData.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/window/ShopOperateWnd.h"
#include "tests/source/system/PadFixture.h"
#include "tools/fixtures/StoredRecords.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ShopOperateWndTest : public PadManagerTest {
protected:
    void SetUp() override {
        PadManagerTest::SetUp();
        SetListElementPool(64, pool);
        block = std::make_unique<CGameSaveData>();
        SetCurrentGameData(block.get());
    }
    void TearDown() override {
        SetCurrentGameData(nullptr);
        block.reset();
        ClearListElementPool();
        PadManagerTest::TearDown();
    }
    std::unique_ptr<CGameSaveData> block;
    static inline CListElement pool[64];
};

TEST_F(ShopOperateWndTest, EachKindSizesAndFillsTheWindow) {
    // The fixture's text language is English: a Latin-script one.
    struct Case {
        std::int32_t kind;
        bool churchOption;
        float width;
        std::uint32_t entries;
        float height, top; // from the anchor (1140, 760)
    } const cases[] = {
        {0, false, 192, 2, 128, 764},  // kind 0 keeps its bottom at anchor + 132
        {1, false, 224, 2, 128, 760},
        {2, false, 352, 2, 128, 760},
        {5, false, 448, 3, 176, 712},
        {6, false, 352, 4, 224, 664},
        {7, false, 352, 3, 176, 712},
        {8, false, 384, 1, 128, 764},  // two rows whatever its entries
        {9, false, 256, 1, 80, 808},
        {10, false, 488, 1, 80, 808},
        {10, true, 488, 2, 128, 760},  // the church option adds entry 0
        {13, false, 416, 1, 80, 808},
    };
    for (const Case& c : cases) {
        // The church option is game flag 7, the word the cure-stone shelf reads too.
        block->flagWords3388[0] = c.churchOption ? 1u << 7 : 0u;
        CUIShopOperateWnd window;
        window.Setup(c.kind, 1140.0f, 760.0f);
        EXPECT_EQ(window.kind, c.kind);
        EXPECT_EQ(window.width, c.width) << c.kind;
        EXPECT_EQ(window.height, c.height) << c.kind;
        EXPECT_EQ(window.position[0], 1140.0f);
        EXPECT_EQ(window.position[1], c.top) << c.kind;
        EXPECT_EQ(window.list.count, c.entries) << c.kind;
    }
    // Kind 9's one entry is entry 1; its value is its index.
    CUIShopOperateWnd window;
    window.Setup(9, 0.0f, 0.0f);
    ASSERT_NE(window.list.GetCursorData(), nullptr);
    EXPECT_EQ(static_cast<const MenuValueRecord*>(window.list.GetCursorData())->value, 1);
    const MenuValueRecord outside{0, 3};
    EXPECT_STREQ(window.GetItemText(&outside), "");
    window.Setup(42, 0.0f, 0.0f);
    EXPECT_EQ(window.list.count, 0u);
}

TEST_F(ShopOperateWndTest, KindEightOffersTheStoryQuestEntryOnlyWhileOneWaits) {
    CQuestFixData quest;
    quest.Reset();
    quest.id = 5;
    quest.battleScenarioId = 14;
    quest.requirementIds[0] = 1;
    CAllQuestFixData::Create();
    ASSERT_TRUE(fixtures::ReadInto(*CAllQuestFixData::GetInstance(), fixtures::WriteRecord(quest)));
    CUIShopOperateWnd window;
    window.Setup(8, 1140.0f, 760.0f);
    EXPECT_EQ(window.list.count, 1u);
    block->SetQuestState(5, 1);
    window.Setup(8, 1140.0f, 760.0f);
    ASSERT_EQ(window.list.count, 2u);
    EXPECT_EQ(window.height, 128.0f) << "still two rows";
    window.list.cursor = 1;
    ASSERT_NE(window.list.GetCursorData(), nullptr);
    EXPECT_EQ(static_cast<const MenuValueRecord*>(window.list.GetCursorData())->value, 1);
    CAllQuestFixData::Destroy();
}

} // namespace
