// The collection's grid through OpenGL at 640 x 360 with the generated sheet, font and
// game text, against golden images kept beside this test: a new game (every tile grey,
// no rates), a played game with the cursor on the arms tile and its figures, the
// monster list with its memo card and the arms list with its tabs.
// OVT_UPDATE_GOLDEN=1 writes the images anew; look at them before committing them.
#include "game/action/model/ModelRscManagers.h"
#include "game/data/EquipmentFixData.h"
#include "game/data/GameSaveData.h"
#include "game/data/GameTextSet.h"
#include "game/data/MonsterFixData.h"
#include "game/data/QuestFixData.h"
#include "game/ui/TextDrawer.h"
#include "game/ui/UIPrimPool.h"
#include "game/ui/list/ListElement.h"
#include "game/ui/menu/Collection.h"
#include "game/ui/window/MenuValuePool.h"
#include "tests/game/ui/gl/GeneratedTextGl.h"
#include "tests/game/ui/gl/UiGolden.h"
#include "tools/datagen/FontPageWriter.h"
#include "tools/fixtures/StoredRecords.h"

#include <memory>

namespace {

// Draws the collection's grid and two of its lists and compares each picture with a stored image.
// A test starts the renderer first, then UseEnglish loads text and font, sets up the pools and
// builds the menu; PutPlayedTables adds the records that the rates and lists are counted from. The
// tests set the play record and the menu's fields directly, with no key input, and DrawWindow
// renders one frame. The tables, pools and current save are global, so TearDown clears them for
// the next test.
class CollectionGlTest : public uigltest::UiGlFixture {
protected:
    // Users go before what they use: the menu before the pools, the text drawer before the font
    // texture it was given. This also runs when a test stops early, with only part of the setup
    // done.
    void TearDown() override {
        SetCurrentGameData(nullptr);
        menu.reset();
        CUIPrimPool::Destroy();
        DestroyMenuValuePool();
        ClearListElementPool();
        CTextDrawer::Destroy();
        GameTextSet().Unload();
        ReleaseTexture(&font);
        // CommonSheet only borrows the base fixture's sheet, so it is cleared before the base
        // teardown.
        CommonSheet = nullptr;
        CAllMonsterMemoFixData::Destroy();
        CAllWeaponFixData::Destroy();
        CAllGuardFixData::Destroy();
        UiGlFixture::TearDown();
    }
    // Needs the renderer started, since it creates a texture and takes over the fixture's sheet.
    // The menu is built last, once text, sheet and pools are in place.
    void UseEnglish() {
        SetTextLanguage(kLanguageEnglish);
        GameTextSet().Load(kLanguageEnglish, uigltest::LoadGeneratedTextContainer);
        ASSERT_TRUE(GameTextSet().IsLoaded());
        CTextDrawer* drawer = CTextDrawer::Create();
        ASSERT_NE(drawer, nullptr);
        std::vector<std::uint8_t> file;
        std::string error;
        ASSERT_TRUE(datagen::CachedFontPage(datagen::kLatinFontPageId, &file, error)) << error;
        font = CreateTexContextFromMemory(file.data(), file.size());
        ASSERT_NE(font, nullptr);
        drawer->UseFontTexture(TextureOfList(font, 0));
        CommonSheet = sheet;
        ASSERT_NE(CUIPrimPool::Create(CUIPrimPool::kDefaultSprites), nullptr);
        SetListElementPool(kElements, elements.get());
        ASSERT_TRUE(CreateMenuValuePool(kElements));
        menu = std::make_unique<CMenuCollection>();
        menu->Initialize();
    }
    void DrawGrid(const char* name) { DrawWindow(*menu, name); }
    void DrawWindow(CMenuWindow& window, const char* name) {
        CUIPrimPool::Get()->Open();
        ASSERT_TRUE(BeginSceneRender(15, 0xFF000000u, 1.0f, 0));
        // While layer 0 is the default, what DrawMain queues lands there; DrawLayer then renders
        // it before the frame is presented.
        list->SetDefaultLayer(0);
        window.DrawMain();
        list->DrawLayer(0);
        list->ClearDefaultLayer();
        Present();
        // The rasteriser's edges may move a pixel here and there.
        uigltest::CompareWithGolden(*this, OVT_GOLDEN_DIR, name, 64u);
    }

    // Two memo entries (monsters 0 and 1), weapons 0 and 1 and guard 0.
    void PutPlayedTables() {
        CAllMonsterMemoFixData::Create();
        fixtures::Bytes memos;
        for (std::int16_t monster : {0, 1}) {
            CMonsterMemoFixData m;
            m.Reset();
            m.monsterId = monster;
            m.word1 = static_cast<std::uint16_t>(monster);
            fixtures::Append(memos, fixtures::WriteRecord(m));
        }
        // The memo table is read whole from both records' bytes, while weapons and guards are put
        // in one at a time.
        ASSERT_TRUE(fixtures::ReadInto(*CAllMonsterMemoFixData::GetInstance(), memos));
        for (std::uint16_t id : {0, 1}) {
            CWeaponFixData w;
            w.Reset();
            w.id = id;
            ASSERT_TRUE(fixtures::PutTableRecord<CAllWeaponFixData>(w));
        }
        CGuardFixData g;
        g.Reset();
        g.id = 0;
        ASSERT_TRUE(fixtures::PutTableRecord<CAllGuardFixData>(g));
    }

    static constexpr std::uint32_t kElements = 4096;
    // The list pool gets a bare pointer to this array, so the fixture keeps it alive until
    // TearDown has cleared the pool.
    std::unique_ptr<CListElement[]> elements = std::make_unique<CListElement[]>(kElements);
    TextureList* font = nullptr;
    std::unique_ptr<CMenuCollection> menu;
    std::unique_ptr<CGameSaveData> save = std::make_unique<CGameSaveData>();
};

TEST_F(CollectionGlTest, TheGridOfANewGameAndOfAPlayedOne) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    UseEnglish();
    // A failed ASSERT inside a helper leaves only that helper, so the test has to stop itself
    // here.
    if (HasFatalFailure()) return;
    save->Reset();
    SetCurrentGameData(save.get());
    DrawGrid("collection_new_game");

    // Filled only after the first picture, so the new game is drawn without these records.
    PutPlayedTables();
    if (HasFatalFailure()) return;
    // One of the two memo monsters is defeated, so category 0 gives 1 / 2 = 50 percent.
    save->playRecord.SetDefeatCount(1, 12);
    save->playRecord.SetWeaponObtained(1);
    menu->cursorCategory = 2;
    DrawGrid("collection_played");
    EXPECT_EQ(CMenuCollection::CategoryRate(0), 50);
    // One of three arms is 33.3 percent, which comes out as the whole number 33.
    EXPECT_EQ(CMenuCollection::CategoryRate(2), 33) << "weapon 1 of weapons 0, 1 and guard 0";
}

// The lists as the grid opens them, once their first updates have read the cursor.
TEST_F(CollectionGlTest, TheMonsterListWithItsCardAndTheArmsListWithItsTabs) {
    if (!StartUi()) OVT_GL_CONTEXT_MISSING("the run log says why");
    UseEnglish();
    if (HasFatalFailure()) return;
    PutPlayedTables();
    if (HasFatalFailure()) return;
    save->Reset();
    // Counts 3 and 4: both monsters are above zero, so the list of met ones holds two entries.
    for (std::int32_t m : {0, 1}) save->playRecord.SetDefeatCount(m, 3 + m);
    save->playRecord.SetWeaponObtained(0);
    save->playRecord.SetWeaponObtained(1);
    save->playRecord.SetGuardObtained(0);
    SetCurrentGameData(save.get());
    CMenuCollectMonster& monsters = menu->monsterList;
    monsters.SetListMode(CMenuCollectMonster::kMet);
    monsters.Open(true, true);
    for (int i = 0; i < 4; ++i) monsters.Update();
    ASSERT_EQ(monsters.detail.memoIndex, 0u) << "the card follows the cursor's entry";
    ASSERT_EQ(monsters.list.count, 2u);
    DrawWindow(monsters, "collection_monsters");
    monsters.Open(false, true);

    CMenuCollectGoods& goods = menu->goodsList;
    // Group and sort mode are set by hand, and the order is applied before the list opens.
    goods.group = CMenuCollectGoods::kArms;
    goods.sortMode = 1;
    goods.ApplySortOrder();
    goods.Open(true, true);
    goods.Update();
    // Two weapons and one guard, all obtained above, share the one arms list.
    ASSERT_EQ(goods.list.count, 3u);
    ASSERT_EQ(goods.tabs.tabCount, 3u);
    DrawWindow(goods, "collection_arms");
    goods.Open(false, true);
}

} // namespace
